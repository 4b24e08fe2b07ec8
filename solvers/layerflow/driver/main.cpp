// layerflow: the layered finite-element flow solver.
#include "layerflow/driver/RunSolver.h"
#include "layerflow/driver/SolverMain.h"
#include "layerflow/core/ThreadDefaults.h"

#include <common/process/FileSizeLimit.h>
#include <common/process/StandardDescriptors.h>
#include <solver/Stop.h>

// Sets up the process, then runs the whole simulation through runSolverMain, whose result becomes
// the exit status.
int main(int argc, char** argv)
{
    // Comes before any file is opened, since a file could otherwise take a closed descriptor 1 and
    // receive console output.
    common::process::openClosedStandardDescriptors();
    common::process::failWritesPastFileSizeLimit();
    layerflow::applyThreadDefaults(argv);
    return solver::runSolverMain(
        [&] { return layerflow::SOLVER_MAIN(argc, argv, [](layerflow::RunInput& in) { layerflow::RUN_SOLVER(in); }); });
}
