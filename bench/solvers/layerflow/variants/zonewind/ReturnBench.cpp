// The water-quality boundary routine of the detailed model with four return
// groups of 1,000 nodes each on 100k nodes, 10 layers, 6 + 6 plankton
// groups: layerflow_zonewind's return groups against layerflow's
// relaxation on the same state, in the same run, with the group nodes
// consecutive or 7 apart. Only the arrays the
// routine reads and writes are allocated.

#include "BenchSupport.h"

#include "layerflow/mixing/ScalarBoundary.h"
#include "layerflow/zonewind/Scalars.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace layerflow;

namespace {

// Nodes are numbered from 1. The largest group node, at stride 7, is (4 - 1) * 20000 + 7 * 1000 =
// 67000, so kNodes must stay at least that large if the groups or the stride grow.
constexpr int kNodes = 100000, kLayers = 10, kGroups = 4, kGroupNodes = 1000, kPlankton = 6;

// Owns everything one call of either routine works on. The base routine gets m and gc, the variant
// also z, so both run on the same boundary nodes and fields.
struct ReturnCase {
    ModelArrays m;
    zonewind::ZonewindArrays z;
    GlobalConditions gc;
    int flip = 0;

    // Group g takes the nodes (g - 1) 20000 + stride i, i = 1..1000.
    explicit ReturnCase(int stride)
    {
        gc.NBOUND = kGroups;
        gc.NLAYER = kLayers;
        gc.icon(7) = 3;
        m.NODE_NLAYER.allocate(kNodes);
        // Full columns, and below every layer wet and active, so the columns have the same depth
        // at all nodes.
        m.NODE_NLAYER.fill(kLayers);
        m.H_SURF.allocate(kNodes);
        m.H_SURF.fill(1.0);
        for (auto* a : {&m.U_VEL, &m.V_VEL}) a->allocate(kNodes, kLayers);
        for (auto* a : {&m.WET_LAYER, &m.ACTIVE_LAYER}) {
            a->allocate(kNodes, kLayers);
            a->fill(1);
        }
        m.BND_NNODE.allocate(kGroups);
        m.BND_NNODE.fill(kGroupNodes);
        m.BND_NODES.allocate(kGroups, kGroupNodes);
        for (auto* a : {&m.BND_NX, &m.BND_NY, &m.BND_SEG_LEN}) a->allocate(kGroups, kGroupNodes);
        for (auto* a : {&m.BND_AREA_PREV, &m.BND_AREA_NEXT}) a->allocate(kGroups, kGroupNodes, kLayers);
        for (int g = 1; g <= kGroups; ++g)
            for (int i = 1; i <= kGroupNodes; ++i) {
                // With stride 7, group 2 runs from node 20007 to 27000. Groups start 20000 apart,
                // so a stride of up to 20 keeps them from sharing a node.
                m.BND_NODES(g, i) = (g - 1) * 20000 + stride * i;
                // Even groups have their normal along x, odd ones along y. Since turn() gives U
                // and V the same value, the velocity along the normal is that value in every
                // group, and all groups reverse together.
                m.BND_NX(g, i) = g % 2 == 0 ? 1.0 : 0.0;
                m.BND_NY(g, i) = g % 2 == 0 ? 0.0 : 1.0;
                m.BND_SEG_LEN(g, i) = 10.0;
            }
        m.WQ_BND_TYPE.allocate(kGroups);
        m.WQ_BND_TYPE.fill(7);
        m.WQ_BND_RATE.allocate(kGroups);
        m.WQ_BND_RATE.fill(0.8);
        m.WQ_BND_NPT.allocate(kGroups);
        m.WQ_BND_TIME.allocate(kGroups, 2);
        for (auto* a : {&m.RIN10,       &m.RPO10,       &m.RDO10,       &m.TNI10,       &m.TNPO10,     &m.TNDO10,
                        &m.DO10,        &m.SS10,        &m.RIN10_INIT,  &m.RPO10_INIT,  &m.RDO10_INIT, &m.TNI10_INIT,
                        &m.TNPO10_INIT, &m.TNDO10_INIT, &m.DO10_INIT,   &m.SS10_INIT,   &m.RIN10_GAIN, &m.RPO10_GAIN,
                        &m.RDO10_GAIN,  &m.TNI10_GAIN,  &m.TNPO10_GAIN, &m.TNDO10_GAIN, &m.SS10_GAIN}) {
            a->allocate(kNodes, kLayers);
            a->fill(1.0);
        }
        for (auto* a :
             {&m.BC_IP10, &m.BC_NOP10, &m.BC_DOP10, &m.BC_IN10, &m.BC_NON10, &m.BC_PON10, &m.BC_DO10, &m.BC_SS10})
            a->allocate(kGroups, kLayers);
        for (auto* a : {&m.BL_IP10, &m.BL_POP10, &m.BL_NOP10, &m.BL_IN10, &m.BL_DON10, &m.BL_NON10, &m.BL_SS10})
            a->allocate(kGroups, 2);
        for (auto* a : {&m.CHL10, &m.ZPN10, &m.CHL10_INIT, &m.ZPN10_INIT}) {
            a->allocate(kNodes, kLayers, kPlankton);
            a->fill(2.0);
        }
        for (auto* a : {&m.BC_CHL10, &m.BC_ZPN10}) a->allocate(kGroups, kLayers, kPlankton);
        m.INFLOW_DO10.allocate(1);
        m.INFLOW_CHL10.allocate(1, kPlankton);
        m.INFLOW_ZPN10.allocate(1, kPlankton);
        m.WQ_INFLOW_NODE.allocate(1);
        m.INFLOW_WQ_NROW.allocate(1);
        m.INFLOW_WQ_TIME.allocate(1, 2);
        z.BND_FLOW_DIR.allocate(kGroups, kGroupNodes, kLayers);
        for (auto* a : {&z.BND_RETURN_RIN10, &z.BND_RETURN_RPO10, &z.BND_RETURN_RDO10, &z.BND_RETURN_TNI10,
                        &z.BND_RETURN_TNPO10, &z.BND_RETURN_TNDO10, &z.BND_RETURN_DO10, &z.BND_RETURN_SS10})
            a->allocate(kGroups, kGroupNodes, kLayers);
        for (auto* a : {&z.BND_RETURN_CHL10, &z.BND_RETURN_ZPN10})
            a->allocate(kGroups, kGroupNodes, kLayers, kPlankton);
        // Must stay last: it is handed the arrays, group nodes and fields that the lines above
        // size and fill.
        zonewind::setupReturnState(m, z, gc);
    }

    // The flow of the group nodes turns every other call.
    void turn()
    {
        // The counter is raised before the test, so the first call gives -0.2, the second 0.2, and
        // so on. Only velocities at group nodes are written.
        const double u = (++flip % 2 == 0) ? 0.2 : -0.2;
        for (int g = 1; g <= kGroups; ++g)
            for (int i = 1; i <= kGroupNodes; ++i)
                for (int k = 1; k <= kLayers; ++k) {
                    m.U_VEL(m.BND_NODES(g, i), k) = u;
                    m.V_VEL(m.BND_NODES(g, i), k) = u;
                }
    }
};

// Keeps a single case and rebuilds it when the stride changes, which ends the life of the object
// behind any reference returned earlier. Benchmarks with the same stride share it, including the
// fields and the flip count left by the previous one.
ReturnCase& theCase(int stride)
{
    static std::unique_ptr<ReturnCase> c;
    static int made = 0;
    if (!c || made != stride) {
        // Frees the old case before the new one is built, so that the two large sets of arrays
        // never exist together and raise the peak memory.
        c.reset();
        c = std::make_unique<ReturnCase>(stride);
        made = stride;
    }
    return *c;
}

void BM_Wq10BoundaryRelaxBase(benchmark::State& state)
{
    ReturnCase& c = theCase(static_cast<int>(state.range(0)));
    // Read after the case exists, so its arrays do not count as growth.
    const double before = bench::peakMegabytes();
    for (auto _ : state) {
        state.PauseTiming();
        // Rewrites 4 * 1000 * 10 = 40,000 velocity pairs, hence the paused timer.
        c.turn();
        state.ResumeTiming();
        WQ10_BOUNDARY(c.m, c.gc);
        benchmark::ClobberMemory();
    }
    state.counters["growth_MB"] = bench::peakMegabytes() - before;
}

void BM_Wq10BoundaryReturnZonewind(benchmark::State& state)
{
    ReturnCase& c = theCase(static_cast<int>(state.range(0)));
    const double before = bench::peakMegabytes();
    for (auto _ : state) {
        state.PauseTiming();
        c.turn();
        state.ResumeTiming();
        // z lives on between iterations, so whatever the routine stores there in one call is
        // present in the next, when the flow has the opposite sign.
        zonewind::WQ10_BOUNDARY(c.m, c.z, c.gc);
        benchmark::ClobberMemory();
    }
    state.counters["growth_MB"] = bench::peakMegabytes() - before;
}

// The initializer runs during static initialization, which registers the benchmarks before main
// starts.
const bool registered = [] {
    const auto us = benchmark::kMicrosecond;
    // The node stride: 1 (consecutive group nodes) or 7 (a cache line of
    // every field column per node).
    for (int stride : {1, 7}) {
        // Both routines are registered for one stride before the next, so in this order theCase
        // builds just two cases.
        benchmark::RegisterBenchmark("BM_Wq10BoundaryRelaxBase", BM_Wq10BoundaryRelaxBase)->Arg(stride)->Unit(us);
        benchmark::RegisterBenchmark("BM_Wq10BoundaryReturnZonewind", BM_Wq10BoundaryReturnZonewind)
            ->Arg(stride)
            ->Unit(us);
    }
    return true;
}();

} // namespace
