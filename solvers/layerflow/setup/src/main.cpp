// layerflow: the layered finite-element flow solver.
#include "layerflow/setup/SolverMain.h"

#include <solver/Stop.h>

int main(int argc, char** argv)
{
    // The time loop joins here once the solver routine exists; until then
    // the program checks and sizes a run and ends.
    return solver::runSolverMain([&] { return layerflow::SOLVER_MAIN(argc, argv, {}); });
}
