// layerflow_eddy4: the layered solver with five eddy-viscosity methods.
#include "layerflow/driver/SolverMain.h"
#include "layerflow/eddy4/RunSolver.h"
#include "layerflow/core/ThreadDefaults.h"

#include <common/process/FileSizeLimit.h>
#include <common/process/StandardDescriptors.h>
#include <solver/Stop.h>

int main(int argc, char** argv)
{
    // The process-wide settings come first, so they already hold when SOLVER_MAIN starts and opens
    // its work. What runSolverMain returns becomes the exit status of the program.
    common::process::openClosedStandardDescriptors();
    common::process::failWritesPastFileSizeLimit();
    layerflow::applyThreadDefaults(argv);
    return solver::runSolverMain([&] { return layerflow::SOLVER_MAIN(argc, argv, layerflow::eddy4::RUN_SOLVER); });
}
