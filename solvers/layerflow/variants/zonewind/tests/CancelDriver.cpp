// Test driver: layerflow_zonewind that puts a "cancel" file beside the
// calculation file after its tenth step, as the host does when its stop
// button is pressed, so that the next step sees the stop request.
#include "layerflow/driver/SolverMain.h"
#include "layerflow/driver/TimeLoop.h"
#include "layerflow/zonewind/RunSolver.h"

#include <solver/Stop.h>

#include <filesystem>
#include <fstream>

int main(int argc, char** argv)
{
    std::filesystem::path cancel;
    if (argc == 2) cancel = std::filesystem::absolute(argv[1]).parent_path() / "cancel";
    const auto afterStep = [&](const layerflow::Run& r) {
        if (r.state.step == 10) std::ofstream(cancel).put('\n');
    };
    return solver::runSolverMain([&] {
        return layerflow::SOLVER_MAIN(
            argc, argv, [&](layerflow::RunInput& in) { layerflow::zonewind::runSolver(in, afterStep); },
            layerflow::zonewind::mainOptions());
    });
}
