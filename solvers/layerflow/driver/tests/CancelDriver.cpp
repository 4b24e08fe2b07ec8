// Test driver: layerflow whose tenth momentum stage puts a "cancel" file
// beside the calculation file, as the host does when its stop button is
// pressed, so that the next step sees the stop request.
#include "layerflow/driver/Run.h"
#include "layerflow/driver/RunSolver.h"
#include "layerflow/driver/SolverMain.h"
#include "layerflow/driver/Variant.h"
#include "layerflow/mixing/EddyViscosity.h"

#include <solver/Stop.h>

#include <filesystem>
#include <fstream>

int main(int argc, char** argv)
{
    layerflow::Variant variant;
    int calls = 0;
    std::filesystem::path cancel;
    if (argc == 2) cancel = std::filesystem::absolute(argv[1]).parent_path() / "cancel";
    variant.stages = [&](layerflow::RunStages& s) {
        layerflow::replaceStage(s.step, "eddy viscosity", [&](layerflow::Run& r) {
            layerflow::EDDY_VISCOSITY(r.m, r.gc, r.c);
            if (++calls == 10) std::ofstream(cancel).put('\n');
        });
    };
    return solver::runSolverMain([&] {
        return layerflow::SOLVER_MAIN(argc, argv, [&](layerflow::RunInput& in) { layerflow::RUN_SOLVER(in, variant); });
    });
}
