// One re-layering chain (targets, flow remap, one scalar remap, SETLY2,
// SETLY1, the three edge-list routines and both wall routines) on an
// n x n node mesh with 10 layers, all present, next to a plain loop over
// the same bytes.

#include "layerflow/hydro/EdgeLists.h"
#include "layerflow/hydro/LayerLists.h"
#include "layerflow/hydro/Relayering.h"
#include "layerflow/testsupport/Startup.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

using namespace layerflow;

namespace {

constexpr int kLayers = 10;

// n x n nodes 10 m apart, interior nodes jittered, two triangles per cell.
lftest::Mesh squareMesh(int n)
{
    lftest::Mesh m;
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> jitter(-2.0, 2.0);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const bool inner = i > 0 && j > 0 && i < n - 1 && j < n - 1;
            m.x.push_back(10.0 * i + (inner ? jitter(rng) : 0.0));
            m.y.push_back(10.0 * j + (inner ? jitter(rng) : 0.0));
        }
    for (int j = 0; j < n - 1; ++j)
        for (int i = 0; i < n - 1; ++i) {
            const int a = j * n + i + 1, b = a + 1, c = a + n, d = c + 1;
            m.triangles.insert(m.triangles.end(), {a, b, d, a, d, c});
        }
    return m;
}

struct Chain {
    std::unique_ptr<lftest::Startup> s;
    solver::FArray<double, 2> scalar;
    std::int64_t bytes = 0; // what one chain must touch at least once

    explicit Chain(int n)
    {
        lftest::StartupInput in;
        in.mesh = squareMesh(n);
        in.depth.assign(static_cast<std::size_t>(in.mesh.nnode()), 12.0);
        in.layerDepths.assign(kLayers - 1, 1.0);
        in.lean = true;
        in.sectionsPerGroup = 2;
        s = lftest::startUp(in);
        ModelArrays& m = *s->m;
        const int nn = s->grid.nnode();
        // One layer group with a section on each side of the square.
        s->gc.NLAY_AREA = 1;
        m.GROUP_NSECTION(1) = 2;
        m.SECTION_LEFT_NODE(1, 1) = 1 + (n - 1) * n;
        m.SECTION_RIGHT_NODE(1, 1) = 1;
        m.SECTION_LEFT_NODE(1, 2) = n * n;
        m.SECTION_RIGHT_NODE(1, 2) = n;
        for (int sec = 1; sec <= 2; ++sec) m.LAY_DM_PAR(1, sec) = 1;
        for (int i = 1; i <= nn; ++i) m.LAY_AREA(i) = 1;
        SECTION_LAYER_LEVELS(s->grid, m, s->gc);
        scalar.allocate(nn, kLayers);
        std::mt19937 rng(5);
        std::uniform_real_distribution<double> u(-0.5, 0.5);
        for (int k = 1; k <= kLayers; ++k)
            for (int i = 1; i <= nn; ++i) {
                m.U_VEL(i, k) = u(rng);
                m.V_VEL(i, k) = u(rng);
                scalar(i, k) = 10.0 + u(rng);
            }
        const std::int64_t nodeLayer = std::int64_t(nn) * kLayers;
        // Node x layer: 8 real fields (velocities, thickness, levels, heights,
        // depths, pending thickness, scalar), 4 integer flags (wet, active,
        // bottom lists, edge flags); the ring table; the triangle list.
        bytes = nodeLayer * (8 * 8 + 4 * 4) + m.NODE_RING.size() * 4 + s->grid.nelem() * (4 * 5);
    }

    void run(double level)
    {
        ModelArrays& m = *s->m;
        const GlobalConditions& gc = s->gc;
        const Constants& c = s->c;
        m.LAY_DM_LV(1, 1) = level;
        m.LAY_DM_LV(1, 2) = level;
        SET_LAYER_TARGETS(m, gc);
        REMAP_FLOW_LAYERS(m, gc, c);
        REMAP_WQ1_LAYERS(m, scalar, gc, c);
        SETLY2(s->grid, m, gc, c);
        LAYER_SHORE_NODES(s->grid, m, gc, c);
        WALL_TANGENT_LOWER(s->grid, m, m.U_VEL, m.V_VEL, gc, c);
        SETLY1(s->grid, m, gc);
        FIND_SHORE_NODES(s->grid, m, gc, c);
        WALL_TANGENT(s->grid, m, m.U_VEL, m.V_VEL, gc, c);
        LAYER_EDGE_DIRECTIONS(s->grid, m, gc, c);
        const int nn = s->grid.nnode();
        for (int i = 1; i <= nn; ++i) m.WATER_LEVEL(i) = m.Z_BOT(i, 1) + m.H_SURF(i);
    }
};

void BM_RelayeringChain(benchmark::State& state)
{
    Chain chain(static_cast<int>(state.range(0)));
    int pass = 0;
    for (auto _ : state) {
        // The interfaces move up and down by 0.1 m in turn.
        chain.run(12.0 + ((pass++ & 1) ? 0.1 : -0.1));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * chain.bytes);
    state.counters["nodes"] = chain.s->grid.nnode();
    state.counters["MB"] = chain.bytes / 1e6;
}

// The same bytes read and written once by a plain loop.
void BM_PlainLoop(benchmark::State& state)
{
    Chain chain(static_cast<int>(state.range(0)));
    std::vector<double> a(static_cast<std::size_t>(chain.bytes / 8), 1.0);
    for (auto _ : state) {
        for (double& v : a) v = v * 0.5 + 1.0;
        benchmark::DoNotOptimize(a.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * chain.bytes);
}

} // namespace

BENCHMARK(BM_RelayeringChain)->Arg(317)->Arg(633)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainLoop)->Arg(317)->Arg(633)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
