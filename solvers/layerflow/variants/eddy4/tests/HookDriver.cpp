// Test driver of the eddy4 program tests: the main program of layerflow or
// layerflow_eddy4 with a test hook of RUN_SOLVER.
//   layerflow_eddy4_hook_driver sediment-base|sediment-eddy4 FILE
//     the sediment model switched on by the driver's test hook (three grain
//     classes, bed and suspended load);
//   layerflow_eddy4_hook_driver cancel FILE
//     layerflow_eddy4 whose tenth momentum stage puts a "cancel" file beside
//     the calculation file, as the host does when its stop button is
//     pressed;
//   layerflow_eddy4_hook_driver pressure-base|pressure-eddy4 FILE
//     the program, writing the largest magnitude of POISSON_PRESSURE after
//     any velocity correction of the run to "pressure.txt" beside the
//     calculation file when the run ends.
#include "layerflow/driver/Run.h"
#include "layerflow/driver/RunSolver.h"
#include "layerflow/driver/SolverMain.h"
#include "layerflow/driver/Variant.h"
#include "layerflow/eddy4/RunSolver.h"

#include <solver/Stop.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

int main(int argc, char** argv)
{
    namespace lf = layerflow;
    const std::string mode = argc == 3 ? argv[1] : "";
    char* args[] = {argv[0], argc == 3 ? argv[2] : nullptr};
    lf::eddy4::Eddy4Arrays e;
    const bool base = mode == "sediment-base" || mode == "pressure-base";
    lf::Variant variant = base ? lf::Variant{} : lf::eddy4::variant(e);
    if (mode.rfind("sediment", 0) == 0) variant.sedimentTest = {true, true, 3};
    int calls = 0;
    // The program's stage edits, then a look after one of its stages.
    auto after = [&variant](const char* list, const char* name, std::function<void(lf::Run&)> look) {
        variant.stages = [edits = variant.stages, list = std::string(list), name = std::string(name),
                          look](lf::RunStages& s) {
            if (edits) edits(s);
            lf::RunStage& stage = lf::findStage(list == "step" ? s.step : s.state, name);
            stage.run = [run = stage.run, look](lf::Run& r) {
                run(r);
                look(r);
            };
        };
    };
    if (mode == "cancel") {
        const std::filesystem::path cancel = std::filesystem::absolute(argv[2]).parent_path() / "cancel";
        after("step", "eddy viscosity", [&calls, cancel](lf::Run&) {
            if (++calls == 10) std::ofstream(cancel).put('\n');
        });
    }
    double largest = 0.0;
    if (mode.rfind("pressure", 0) == 0) {
        after("step", "pressure correction", [&largest](lf::Run& r) {
            const lf::ModelArrays& m = r.m;
            for (std::int64_t n = 1; n <= m.NODE_NLAYER.extent(1); ++n)
                for (std::int32_t k = 1; k <= m.NODE_NLAYER(n); ++k)
                    largest = std::max(largest, std::fabs(m.POISSON_PRESSURE(n, k)));
        });
    }
    const int status = solver::runSolverMain([&] {
        return lf::SOLVER_MAIN(argc == 3 ? 2 : 1, args, [&](lf::RunInput& in) { lf::RUN_SOLVER(in, variant); });
    });
    if (mode.rfind("pressure", 0) == 0)
        std::ofstream(std::filesystem::absolute(argv[2]).parent_path() / "pressure.txt") << largest << "\n";
    return status;
}
