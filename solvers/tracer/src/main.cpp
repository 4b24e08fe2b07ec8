// tracer_solver: tracers, trajectories, wind-map traces and fish on the
// stored results of a two-dimensional flow solver.
#include "tracer/Routines.h"

#include <common/process/FileSizeLimit.h>
#include <common/process/StandardDescriptors.h>
#include <solver/FloatingPoint.h>
#include <solver/Stop.h>

int main(int argc, char** argv)
{
    common::process::openClosedStandardDescriptors();
    common::process::failWritesPastFileSizeLimit();
    solver::enableFlushToZero();
    return solver::runSolverMain([&] {
        static tracer::Model model;
        return tracer::TRACER_MAIN(model, argc, argv);
    });
}
