// Test driver: the main program of layerflow, layerflow_zonewind or
// layerflow_eddy4 with the test hook that looks at the run at the end of
// the start-up and after every step, writing one line each to OUT: the
// time, the surface layer's velocity (u, v) at NODE and the energy of the
// water (kinetic plus potential, FlowBudget.h); with a file of node
// weights (one number a node, in node order) and the chlorinities LOW and
// HIGH of two water bodies, also the sum of the weights times the height
// of their interface at each node (the bed plus the height of the heavier
// water in the column: the thickness of every layer times the share of
// HIGH in its chlorinity), and the densities of the surface layer and of
// the lowest layer at node 1. With --levels, every EVERY steps (and at the
// end of the start-up) one line of the time and the water level of every
// node in node order, "nan" where its surface layer is dry.
//   layerflow_probe_driver PROGRAM FILE OUT NODE [WEIGHTS LOW HIGH]
//   layerflow_probe_driver PROGRAM FILE OUT --levels EVERY
#include "layerflow/testsupport/FlowBudget.h"
#include "layerflow/testsupport/HookedProgram.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// The interface height of node n: the bed plus the thickness of every layer
// times (C - low) / (high - low).
double interfaceHeight(const layerflow::ModelArrays& m, std::int64_t n, double low, double high)
{
    const std::int32_t layers = m.NODE_NLAYER(n);
    if (layers < 1) return 0.0;
    double top = m.Z_BOT(n, 1) + m.H_SURF(n), height = m.Z_BOT(n, layers);
    for (std::int32_t k = 1; k <= layers; ++k) {
        const double bottom = m.Z_BOT(n, k);
        height += (top - bottom) * (m.CHLORINITY(n, k) - low) / (high - low);
        top = bottom;
    }
    return height;
}

} // namespace

int main(int argc, char** argv)
{
    namespace lf = layerflow;
    const bool levels = argc == 6 && std::string(argv[4]) == "--levels";
    if (argc != 5 && argc != 8 && !levels) {
        std::fprintf(stderr, "usage: layerflow_probe_driver PROGRAM FILE OUT NODE [WEIGHTS LOW HIGH]\n"
                             "       layerflow_probe_driver PROGRAM FILE OUT --levels EVERY\n");
        return 2;
    }
    const std::string program = argv[1];
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(std::fopen(argv[3], "w"), &std::fclose);
    if (!out) return 2;
    if (levels) {
        const long every = std::atol(argv[5]);
        if (every < 1) return 2;
        long calls = 0;
        return lftest::runHookedProgram(program, argv[0], argv[2], [&](const lf::Run& r) {
            if (calls++ % every != 0) return;
            const lf::ModelArrays& m = r.m;
            std::fprintf(out.get(), "%.17g", r.gc.TIME);
            for (std::int64_t n = 1; n <= m.H_SURF.extent(1); ++n) {
                if (m.WET_LAYER(n, 1) == 1)
                    std::fprintf(out.get(), " %.10g", m.Z_BOT(n, 1) + m.H_SURF(n));
                else
                    std::fputs(" nan", out.get());
            }
            std::fputc('\n', out.get());
        });
    }
    const std::int64_t node = std::atoll(argv[4]);
    std::vector<double> weights;
    double low = 0.0, high = 1.0;
    if (argc == 8) {
        std::ifstream in(argv[5]);
        for (double w; in >> w;) weights.push_back(w);
        low = std::atof(argv[6]);
        high = std::atof(argv[7]);
    }
    std::unique_ptr<lftest::BudgetProbe> probe;
    const auto afterStep = [&](const lf::Run& r) {
        const lf::ModelArrays& m = r.m;
        if (node < 1 || node > m.U_VEL.extent(1)) return;
        if (!probe) probe = std::make_unique<lftest::BudgetProbe>(r.gc.GRAVITY);
        std::fprintf(out.get(), "%.17g %.17g %.17g %.17g", r.gc.TIME, m.U_VEL(node, 1), m.V_VEL(node, 1),
                     (*probe)(m).total());
        if (!weights.empty()) {
            double sum = 0.0;
            for (std::size_t n = 1; n <= weights.size() && static_cast<std::int64_t>(n) <= m.H_SURF.extent(1); ++n)
                sum += weights[n - 1] * interfaceHeight(m, static_cast<std::int64_t>(n), low, high);
            std::fprintf(out.get(), " %.17g %.17g %.17g", sum, m.DENSITY(1, 1), m.DENSITY(1, m.NODE_NLAYER(1)));
        }
        std::fputc('\n', out.get());
    };
    return lftest::runHookedProgram(program, argv[0], argv[2], afterStep);
}
