// The layering of layerflow_zonewind against the base chain of layerflow
// on one state, in the same run: the re-layering chain (surface-following
// targets, the flow and scalar remaps with the installation of the new
// layers, the surface list) with the density model and the detailed
// ecosystem model on, and CORRECT_LAYER_FLUX with and without the clearing
// of W_VEL; a triangulated square of about 116k nodes and 232k triangles
// with 10 layers of 1 m over random depths of 3 to 12 m.

#include "BenchSupport.h"
#include "CountingNew.h"

#include "layerflow/core/ArrayListSupport.h"
#include "layerflow/hydro/Continuity.h"
#include "layerflow/hydro/LayerLists.h"
#include "layerflow/hydro/Relayering.h"
#include "layerflow/mixing/StepCoefficients.h"
#include "layerflow/testsupport/Startup.h"
#include "layerflow/zonewind/Layering.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include <time.h>

using namespace layerflow;

namespace {

constexpr int kLayers = 10;

struct Case {
    std::unique_ptr<lftest::Startup> s;
    std::unique_ptr<zonewind::ZonewindArrays> z = std::make_unique<zonewind::ZonewindArrays>();
    std::vector<std::function<void()>> restore; // puts the start state back

    template <typename A>
    void keep(A& a)
    {
        auto copy = std::make_shared<std::vector<std::decay_t<decltype(*a.data())>>>(a.begin(), a.end());
        restore.push_back([&a, copy] { std::copy(copy->begin(), copy->end(), a.begin()); });
    }

    Case()
    {
        lftest::StartupInput in;
        in.mesh = lftest::meshPolygon({{0, 0}, {3000, 0}, {3000, 3000}, {0, 3000}}, 62.0);
        std::mt19937 rng(11);
        std::uniform_real_distribution<double> depth(3.0, 12.0);
        for (int n = 0; n < in.mesh.nnode(); ++n) {
            const double d = depth(rng);
            in.depth.push_back(d);
            in.bed.push_back(-d);
        }
        in.layerDepths.assign(kLayers - 1, 1.0);
        in.dimensions = [](Dimensions& d) {
            d.NNODE_DEN = d.NNODE;
            d.NELEM_DEN = d.NELEM;
            d.NNODE_WQ = d.NNODE_WQ10 = d.NNODE;
            d.NELEM_WQ = d.NELEM_WQ10 = d.NELEM;
            d.NPHYTO = 3;
            d.NZOO = 3;
        };
        s = lftest::startUp(in);
        const char* current = nullptr;
        z->allocate(ArrayExtents(s->d, FieldRows::Full), current);
        ModelArrays& m = *s->m;
        GlobalConditions& gc = s->gc;
        gc.ROUGH_MODE = 1;
        gc.icon(6) = 1;
        gc.icon(7) = 3;
        for (int e = 1; e <= s->grid.nelem(); ++e) {
            m.ELEM_MANNING(e) = 0.03;
            m.ELEM_GN2(e) = gc.GRAVITY * 0.0009;
            for (int k = 1; k <= kLayers; ++k) m.INTER_STRESS_COEF(e, k) = 0.01;
        }
        for (int k = 1; k <= kLayers; ++k) m.DEN_INT(k) = 1000.0;
        m.DENSITY.fill(1000.0);
        INIT_STEP_COEFFICIENTS(s->grid, m, gc, s->c);
        std::uniform_real_distribution<double> u(-0.3, 0.3), c(0.5, 2.0);
        for (int n = 1; n <= s->grid.nnode(); ++n) {
            // Every other node rises, the others sink.
            m.H_SURF(n) += n % 2 == 0 ? 0.7 : -0.45;
            for (int k = 1; k <= m.NODE_NLAYER(n); ++k) {
                m.U_VEL(n, k) = z->U_VEL_LAYER(n, k) = u(rng);
                m.V_VEL(n, k) = z->V_VEL_LAYER(n, k) = u(rng);
                if (k < m.NODE_NLAYER(n)) m.W_VEL(n, k) = z->W_VEL_LAYER(n, k) = 1e-4 * u(rng);
                m.TEMPERATURE(n, k) = 20.0 - 0.3 * k;
                m.CHLORINITY(n, k) = c(rng);
                for (auto* f : {&m.RIN10, &m.RPO10, &m.RDO10, &m.TNI10, &m.TNPO10, &m.TNDO10, &m.DO10, &m.SS10})
                    (*f)(n, k) = c(rng);
                for (int g = 1; g <= 3; ++g) {
                    m.CHL10(n, k, g) = c(rng);
                    m.ZPN10(n, k, g) = c(rng);
                }
            }
        }
        keep(m.H_SURF);
        keep(m.LAYER_THICK);
        keep(m.Z_BOT);
        keep(m.COLUMN_HEIGHT);
        keep(m.LAYER_BOT_DEPTH);
        keep(m.NODE_NLAYER);
        keep(m.WET_LAYER);
        keep(m.ACTIVE_LAYER);
        keep(m.U_VEL);
        keep(m.V_VEL);
        keep(m.ELEM_LIST);
        keep(m.ELEM_LIST_NODES);
        keep(m.ACTIVE_ELEM_NLAYER);
        keep(m.LAYER_NELEM);
        keep(m.LAYER_BOT_NNODE);
        keep(m.LAYER_BOT_NODES);
        keep(m.TEMPERATURE);
        keep(m.CHLORINITY);
        keep(m.CHL10);
        keep(m.ZPN10);
        for (auto* f : {&m.RIN10, &m.RPO10, &m.RDO10, &m.TNI10, &m.TNPO10, &m.TNDO10, &m.DO10, &m.SS10}) keep(*f);
    }
};

Case& mainCase()
{
    static Case c;
    return c;
}

// One re-layering pass on the state of c: the surface-following targets
// (one standard thickness below the level), then the base chain or the
// variant's.
void relayerChain(Case& c, bool variant)
{
    ModelArrays& m = *c.s->m;
    const GlobalConditions& gc = c.s->gc;
    const Grid& grid = c.s->grid;
    for (std::int32_t n = 1; n <= grid.nnode(); ++n) {
        m.WATER_LEVEL(n) = m.Z_BOT(n, 1) + m.H_SURF(n);
        m.TARGET_LEVEL(n) = m.WET_LAYER(n, 1) == 1 ? m.WATER_LEVEL(n) - m.LAY_DEP(1) : m.BED_ELEV(n);
    }
    if (variant) {
        zonewind::SETLY2(grid, m, gc, c.s->c);
        zonewind::SETLY1(grid, m, gc);
        return;
    }
    REMAP_FLOW_LAYERS(m, gc, c.s->c);
    REMAP_DENSITY_LAYERS(m, m.TEMPERATURE, m.CHLORINITY, gc, c.s->c);
    REMAP_WQ10_LAYERS(m, m.CHL10, m.ZPN10, m.RIN10, m.RPO10, m.RDO10, m.TNI10, m.TNPO10, m.TNDO10, m.DO10, m.SS10, gc,
                      c.s->c);
    SETLY2(grid, m, gc, c.s->c);
    SETLY1(grid, m, gc);
}

void relayer(benchmark::State& state, bool variant)
{
    Case& c = mainCase();
    const double before = bench::peakMegabytes();
    long allocs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (auto& r : c.restore) r();
        state.ResumeTiming();
        const long start = bench::allocationCount();
        relayerChain(c, variant);
        allocs += bench::allocationCount() - start;
        benchmark::ClobberMemory();
    }
    state.counters["allocs_per_call"] = static_cast<double>(allocs) / static_cast<double>(state.iterations());
    state.counters["triangles"] = c.s->grid.nelem();
    state.counters["growth_MB"] = bench::peakMegabytes() - before;
}

void BM_RelayerBase(benchmark::State& state) { relayer(state, false); }
void BM_RelayerZonewind(benchmark::State& state) { relayer(state, true); }

// CPU time of this thread, in ms.
double threadMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// The two chains in turn on the same restored state, each timed on this
// thread's CPU clock, so that the load of a shared machine falls on both
// alike: base_ms, zonewind_ms and their ratio.
void BM_RelayerInTurn(benchmark::State& state)
{
    Case& c = mainCase();
    double base = 0.0, variant = 0.0;
    for (auto _ : state) {
        for (double* total : {&base, &variant}) {
            for (auto& r : c.restore) r();
            const double t0 = threadMs();
            relayerChain(c, total == &variant);
            *total += threadMs() - t0;
        }
        benchmark::ClobberMemory();
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["base_ms"] = base / n;
    state.counters["zonewind_ms"] = variant / n;
    state.counters["ratio"] = variant / base;
}

// The variant's inputs of CORRECT_LAYER_FLUX without the clearing.
LayerFluxInputs copiesWithoutClearing(const Case& c)
{
    LayerFluxInputs in;
    in.U = &c.z->U_VEL_LAYER;
    in.V = &c.z->V_VEL_LAYER;
    return in;
}

// CORRECT_LAYER_FLUX on the variant's inputs without and with the clearing,
// in turn: plain_ms, clearing_ms and their ratio.
void BM_LayerFluxInTurn(benchmark::State& state)
{
    Case& c = mainCase();
    for (auto& r : c.restore) r();
    ModelArrays& m = *c.s->m;
    const LayerFluxInputs in = copiesWithoutClearing(c);
    double plain = 0.0, clearing = 0.0;
    for (auto _ : state) {
        double t0 = threadMs();
        CORRECT_LAYER_FLUX(m, c.s->gc, in);
        plain += threadMs() - t0;
        t0 = threadMs();
        zonewind::CORRECT_LAYER_FLUX(m, *c.z, c.s->gc);
        clearing += threadMs() - t0;
        benchmark::ClobberMemory();
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["plain_ms"] = plain / n;
    state.counters["clearing_ms"] = clearing / n;
    state.counters["ratio"] = clearing / plain;
}

// 0: layerflow's form (U_VEL, V_VEL, W_VEL, nothing cleared); 1: the
// variant's inputs without the clearing; 2: the variant's call.
void BM_LayerFlux(benchmark::State& state)
{
    Case& c = mainCase();
    for (auto& r : c.restore) r();
    ModelArrays& m = *c.s->m;
    const LayerFluxInputs in = copiesWithoutClearing(c);
    const double before = bench::peakMegabytes();
    const long start = bench::allocationCount();
    for (auto _ : state) {
        if (state.range(0) == 0) CORRECT_LAYER_FLUX(m, c.s->gc);
        if (state.range(0) == 1) CORRECT_LAYER_FLUX(m, c.s->gc, in);
        if (state.range(0) == 2) zonewind::CORRECT_LAYER_FLUX(m, *c.z, c.s->gc);
        benchmark::ClobberMemory();
    }
    state.counters["allocs_per_call"] =
        static_cast<double>(bench::allocationCount() - start) / static_cast<double>(state.iterations());
    state.counters["growth_MB"] = bench::peakMegabytes() - before;
}

const bool registered = [] {
    const auto ms = benchmark::kMillisecond;
    benchmark::RegisterBenchmark("BM_RelayerBase", BM_RelayerBase)->Unit(ms);
    benchmark::RegisterBenchmark("BM_RelayerZonewind", BM_RelayerZonewind)->Unit(ms);
    benchmark::RegisterBenchmark("BM_LayerFlux", BM_LayerFlux)->Arg(0)->Arg(1)->Arg(2)->Unit(ms);
    benchmark::RegisterBenchmark("BM_RelayerInTurn", BM_RelayerInTurn)->Iterations(10)->Unit(ms);
    benchmark::RegisterBenchmark("BM_LayerFluxInTurn", BM_LayerFluxInTurn)->Iterations(20)->Unit(ms);
    return true;
}();

} // namespace
