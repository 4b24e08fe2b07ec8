// Test driver: layerflow with its thread set-up, every sweep of the step on
// the threads of the runtime however short, so that a small case meets the
// threads a thread variable asks for.
#include "layerflow/core/LoopThreads.h"
#include "layerflow/core/ThreadDefaults.h"
#include "layerflow/driver/RunSolver.h"
#include "layerflow/driver/SolverMain.h"

#include <common/process/StandardDescriptors.h>
#include <solver/Stop.h>

int main(int argc, char** argv)
{
    common::process::openClosedStandardDescriptors();
    layerflow::applyThreadDefaults(argv);
    layerflow::setThreadedItems(1);
    return solver::runSolverMain(
        [&] { return layerflow::SOLVER_MAIN(argc, argv, [](layerflow::RunInput& in) { layerflow::RUN_SOLVER(in); }); });
}
