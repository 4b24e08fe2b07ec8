// Start-up mesh passes on a 1M-node, 2M-triangle mesh and the per-step
// element kernels on 100k triangles x 10 layers.

#include "layerflow/core/Constants.h"
#include "layerflow/core/ModelArrays.h"
#include "layerflow/mesh/Geometry.h"
#include "layerflow/mesh/Kernels.h"
#include "layerflow/mesh/MeshChecks.h"
#include "layerflow/mesh/Topology.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <type_traits>
#include <vector>

using namespace layerflow;

namespace {

// n x n nodes, each cell split into two counter-clockwise triangles.
Grid squareGrid(int n)
{
    Grid g;
    g.NODE_X.allocate(std::int64_t(n) * n);
    g.NODE_Y.allocate(std::int64_t(n) * n);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            g.NODE_X(j * n + i + 1) = i;
            g.NODE_Y(j * n + i + 1) = j;
        }
    const std::int64_t ne = 2 * std::int64_t(n - 1) * (n - 1);
    g.ELEM_N1.allocate(ne);
    g.ELEM_N2.allocate(ne);
    g.ELEM_N3.allocate(ne);
    std::int64_t e = 0;
    for (int j = 0; j < n - 1; ++j)
        for (int i = 0; i < n - 1; ++i) {
            const int a = j * n + i + 1, b = a + 1, c = a + n, d = c + 1;
            ++e;
            g.ELEM_N1(e) = a;
            g.ELEM_N2(e) = b;
            g.ELEM_N3(e) = d;
            ++e;
            g.ELEM_N1(e) = a;
            g.ELEM_N2(e) = d;
            g.ELEM_N3(e) = c;
        }
    return g;
}

void BM_StartupChecksAndAdjacency(benchmark::State& state)
{
    const Grid g = squareGrid(1001);
    Constants c;
    setConstantsBlock(c);
    solver::FArray<std::int32_t, 1> code(g.nnode());
    for (auto _ : state) {
        GlobalConditions gc;
        CHECK_NODE_CODES(g.NODE_X, g.NODE_Y, code, gc);
        benchmark::DoNotOptimize(findSameElements(g));
        const TopologyWidths w = topologyWidths(g, code, c);
        benchmark::DoNotOptimize(w);
    }
}
BENCHMARK(BM_StartupChecksAndAdjacency)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same mesh with every adjacency table written (only those tables are
// allocated), as at start-up.
void BM_StartupTablesWritten(benchmark::State& state)
{
    const Grid g = squareGrid(1001);
    Constants c;
    setConstantsBlock(c);
    auto m = std::make_unique<ModelArrays>();
    m->NODE_CODE.allocate(g.nnode());
    const TopologyWidths w = topologyWidths(g, m->NODE_CODE, c);
    const std::int64_t nn = g.nnode(), ne = g.nelem();
    m->NODE_RING_COUNT.allocate(nn);
    m->NODE_RING.allocate(nn, w.NODE_ELEM_W);
    m->NODE_RING_DIST.allocate(nn, w.NODE_ELEM_W);
    m->NODE_RING_SIN.allocate(nn, w.NODE_ELEM_W);
    m->NODE_RING_COS.allocate(nn, w.NODE_ELEM_W);
    m->NODE_RING_REACH.allocate(nn);
    m->NODE_NNBR.allocate(nn);
    m->NODE_NBRS.allocate(nn, w.NODE_ELEM_W);
    m->NODE_RING2_COUNT.allocate(nn);
    m->NODE_RING2_LIST.allocate(nn, w.NODE_ADJ_W2);
    m->NODE_ELEM_COUNT.allocate(nn);
    m->NODE_ELEM_LIST.allocate(nn, w.NODE_ADJ_W3);
    m->RING4_NELEM.allocate(ne);
    m->RING4_ELEMS.allocate(ne, w.ELEM_ADJ_W3);
    m->STENCIL1_NNODE.allocate(ne);
    m->STENCIL1_NODES.allocate(ne, w.ELEM_ADJ_W1);
    m->ELEM_RING_COUNT.allocate(ne);
    m->ELEM_RING_NODES.allocate(ne, w.ELEM_ADJ_W2);
    for (auto _ : state) {
        GlobalConditions gc;
        CHECK_NODE_CODES(g.NODE_X, g.NODE_Y, m->NODE_CODE, gc);
        benchmark::DoNotOptimize(findSameElements(g));
        MESH_TOPOLOGY(g, *m, c);
    }
    state.counters["tableMB"] = static_cast<double>(allocatedBytes(*m)) / (1024.0 * 1024.0);
}
BENCHMARK(BM_StartupTablesWritten)->Unit(benchmark::kMillisecond)->Iterations(1);

// Fifteen transported scalars of one step on 100k triangles x 10 layers,
// each with its own node field, accumulator and horizontal diffusivity
// (H); the element tables, the second weight G, W_VEL and the interface
// coefficient are shared, as in the diffusion routines. The routines pass
// the scalars that share element tables in one batch: measured here as
// one batch of all 15, as batches of two (the density routine's pair), and
// as one plain call per scalar.
void BM_KernelsPerStep(benchmark::State& state)
{
    const int ne = 100000, nn = 51000, nl = 10, nscalar = 15;
    IntArray1 nelem(nl), nlayer(ne), list(ne);
    IntArray2 nodes(ne, 3);
    nelem.fill(ne);
    for (int i = 1; i <= ne; ++i) {
        nlayer(i) = nl;
        list(i) = i;
        for (int k = 1; k <= 3; ++k) nodes(i, k) = 1 + (i / 2 + k * 97) % nn;
    }
    std::vector<RealArray2> acc(nscalar, RealArray2(nn, nl)), field(nscalar, RealArray2(nn, nl)),
        h(nscalar, RealArray2(ne, nl));
    for (int s = 0; s < nscalar; ++s) {
        field[s].fill(1.0 + 0.01 * s);
        h[s].fill(0.5 + 0.01 * s);
    }
    RealArray2 gg(ne, nl), kv(ne, nl), wvel(nn, nl);
    gg.fill(0.25);
    kv.fill(1e-3);
    wvel.fill(1e-4);
    RealArray4 r(ne, 3, 3, nl), p(ne, 3, 3, nl), q(ne, 3, 3, nl), mass3(ne, 3, 3, 3);
    r.fill(1.0);
    p.fill(0.1);
    q.fill(0.2);
    mass3.fill(0.01);
    std::vector<ScatterTerms> scatter;
    std::vector<InterfaceTerms> interface;
    std::vector<ExchangeTerms> exchange;
    for (int s = 0; s < nscalar; ++s) {
        scatter.push_back({&acc[s], &field[s], &h[s], &gg});
        interface.push_back({&acc[s], &field[s], &wvel});
        exchange.push_back({&acc[s], &field[s], &kv});
    }
    const int which = static_cast<int>(state.range(0));
    const int batch = static_cast<int>(state.range(1));
    // Batches of the given size (the last one smaller); 0: one plain call per scalar.
    auto part = [&](const auto& all, int from) {
        return std::decay_t<decltype(all)>(all.begin() + from, all.begin() + std::min(nscalar, from + batch));
    };
    for (auto _ : state) {
        if (batch > 0) {
            for (int from = 0; from < nscalar; from += batch) {
                if (which == 0 || which == 1)
                    SCATTER_ELEMENT_PRODUCTS(nelem, nlayer, nodes, part(scatter, from), r, p, q);
                if (which == 0 || which == 2)
                    BUILD_LAYER_ELEMENT_MATRICES(nelem, nlayer, list, nodes, part(interface, from), mass3);
                if (which == 0 || which == 3) SUM_LAYER_NODE_WEIGHTS(nelem, nlayer, nodes, part(exchange, from), r);
            }
        } else {
            for (int s = 0; s < nscalar; ++s) {
                if (which == 0 || which == 1)
                    SCATTER_ELEMENT_PRODUCTS(nelem, nlayer, nodes, acc[s], field[s], h[s], gg, r, p, q);
                if (which == 0 || which == 2)
                    BUILD_LAYER_ELEMENT_MATRICES(nelem, nlayer, list, nodes, acc[s], field[s], wvel, mass3);
                if (which == 0 || which == 3) SUM_LAYER_NODE_WEIGHTS(nelem, nlayer, nodes, acc[s], field[s], kv, r);
            }
        }
        for (auto& a : acc) benchmark::DoNotOptimize(a.data());
    }
}
// First argument 0: the three kernels of one step; 1, 2, 3: each kernel
// alone. Second argument: batch size (0: one plain call per scalar).
BENCHMARK(BM_KernelsPerStep)
    ->ArgsProduct({{0, 1, 2, 3}, {15, 2, 0}})
    ->ArgNames({"kernel", "batch"})
    ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
