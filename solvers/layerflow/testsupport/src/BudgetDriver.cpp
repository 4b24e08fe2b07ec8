// Test driver: the main program of layerflow, layerflow_zonewind or
// layerflow_eddy4 with the test hook that looks at the run at the end of
// the start-up and after every step, writing one line each to BUDGET:
// the time, the volume, the kinetic and the potential energy
// (FlowBudget.h); with a file of node weights (one number a node, in node
// order), also the sum of the weights times the water levels; with
// --contents, then the contents of temperature, chlorinity and COD
// (scalarContent, 0 for a field the run does not hold at every node); with
// --extremes, then the smallest and largest temperature, chlorinity and COD
// of the wet node layers (scalarRange); with --heat, then the heat the
// surface has given the water since the start (surfaceHeatInput, summed
// step by step).
//   layerflow_budget_driver layerflow|layerflow_zonewind|layerflow_eddy4 FILE BUDGET [WEIGHTS] [--contents]
//                           [--extremes] [--heat]
#include "layerflow/testsupport/FlowBudget.h"
#include "layerflow/testsupport/HookedProgram.h"

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    namespace lf = layerflow;
    if (argc < 4 || argc > 8) {
        std::fprintf(
            stderr,
            "usage: layerflow_budget_driver PROGRAM FILE BUDGET [WEIGHTS] [--contents] [--extremes] [--heat]\n");
        return 2;
    }
    const std::string program = argv[1];
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(std::fopen(argv[3], "w"), &std::fclose);
    if (!out) return 2;
    std::vector<double> weights;
    bool contents = false, extremes = false, heat = false;
    for (int a = 4; a < argc; ++a) {
        const std::string flag = argv[a];
        if (flag == "--contents" || flag == "--extremes" || flag == "--heat") {
            (flag == "--contents" ? contents : flag == "--extremes" ? extremes : heat) = true;
            continue;
        }
        std::ifstream in(argv[a]);
        for (double w; in >> w;) weights.push_back(w);
    }
    std::unique_ptr<lftest::BudgetProbe> probe;
    double heatGiven = 0.0;
    const auto afterStep = [&](const lf::Run& r) {
        // The first call comes at the end of the start-up, before any step.
        if (!probe)
            probe = std::make_unique<lftest::BudgetProbe>(r.gc.GRAVITY);
        else
            heatGiven += lftest::surfaceHeatInput(r.m, r.gc);
        const lftest::FlowBudget b = (*probe)(r.m);
        std::fprintf(out.get(), "%.17g %.17g %.17g %.17g", r.gc.TIME, b.volume, b.kinetic, b.potential);
        if (!weights.empty()) {
            double sum = 0.0;
            for (std::size_t n = 1; n <= weights.size() && static_cast<std::int64_t>(n) <= r.m.H_SURF.extent(1); ++n)
                sum += weights[n - 1] *
                       (r.m.Z_BOT(static_cast<std::int64_t>(n), 1) + r.m.H_SURF(static_cast<std::int64_t>(n)));
            std::fprintf(out.get(), " %.17g", sum);
        }
        if (contents)
            for (const auto* c : {&r.m.TEMPERATURE, &r.m.CHLORINITY, &r.m.COD})
                std::fprintf(out.get(), " %.17g", lftest::scalarContent(r.m, *c));
        if (extremes)
            for (const auto* c : {&r.m.TEMPERATURE, &r.m.CHLORINITY, &r.m.COD}) {
                const lftest::ScalarRange range = lftest::scalarRange(r.m, *c);
                std::fprintf(out.get(), " %.17g %.17g", range.low, range.high);
            }
        if (heat) std::fprintf(out.get(), " %.17g", heatGiven);
        std::fputc('\n', out.get());
    };
    return lftest::runHookedProgram(program, argv[0], argv[2], afterStep);
}
