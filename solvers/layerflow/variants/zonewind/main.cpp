// layerflow_zonewind: the layered solver with constant wind held per
// triangle, uniform or zoned.
#include "layerflow/driver/SolverMain.h"
#include "layerflow/zonewind/RunSolver.h"
#include "layerflow/core/ThreadDefaults.h"

#include <common/process/FileSizeLimit.h>
#include <common/process/StandardDescriptors.h>
#include <solver/Stop.h>

int main(int argc, char** argv)
{
    common::process::openClosedStandardDescriptors();
    common::process::failWritesPastFileSizeLimit();
    layerflow::applyThreadDefaults(argv);
    return solver::runSolverMain([&] {
        return layerflow::SOLVER_MAIN(argc, argv, layerflow::zonewind::RUN_SOLVER, layerflow::zonewind::mainOptions());
    });
}
