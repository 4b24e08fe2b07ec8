// Reader driver of layerflow: the main program with a solver routine that
// runs the start-up (arrays, constants, condition readers) and writes the
// state it leaves to the file named by the second argument.
#include "RunDump.h"

#include "layerflow/core/Conditions.h"
#include "layerflow/driver/RunSolver.h"
#include "layerflow/driver/SolverMain.h"

#include <solver/Stop.h>

#include <memory>

int main(int argc, char** argv)
{
    const std::string out = argc == 3 ? argv[2] : "";
    return solver::runSolverMain([&] {
        return layerflow::SOLVER_MAIN(argc == 3 ? 2 : argc, argv, [&](layerflow::RunInput& in) {
            auto m = std::make_unique<layerflow::ModelArrays>();
            layerflow::startUpRun(in, *m, layerflow::conditions(), layerflow::constants());
            lftest::DumpWriter dump(out);
            dump.modelRecord(*m);
            dump.conditionFields(layerflow::conditions());
        });
    });
}
