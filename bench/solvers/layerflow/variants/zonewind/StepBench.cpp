// 100 time steps (one re-layering pass) of layerflow_zonewind and of
// layerflow on the same basin of 317 x 317 nodes (100,489 nodes, 199,712
// triangles) with 10 layers, all present, a uniform wind of 10 m/s, the
// scalar models off, one core; beside them the variant's copy refreshes of
// one step and a plain memcpy of the same bytes, in the same run. Then the
// variant's steps on the same basin with the density model and the detailed
// water-quality model of 6 + 6 plankton groups (BM_ModelThreeSteps): the
// step, the allocations made inside the loop, and on the same state the
// driver's own scalar work of a step (rate, loss and gain arrays cleared,
// the density and water-quality copies refreshed, ELEM_GRAV_DENSITY)
// against a memcpy of the copies' bytes.

#include "CountingNew.h"
#include "ModelBasin.h"

#include "layerflow/core/ArrayListSupport.h"
#include "layerflow/driver/ModelStages.h"
#include "layerflow/driver/TimeLoop.h"
#include "layerflow/mixing/ScalarUpdate.h"
#include "layerflow/testsupport/Startup.h"
#include "layerflow/zonewind/Stages.h"
#include "layerflow/zonewind/Wind.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include <time.h>

using namespace layerflow;
using layerflow::zonewind::ZonewindArrays;

namespace {

constexpr int kSide = 317, kLayers = 10, kSteps = 100;

struct Basin {
    std::unique_ptr<lftest::Startup> s;
    std::unique_ptr<ZonewindArrays> z;
    Variant variant;
    std::unique_ptr<Run> run;

    explicit Basin(bool zoned, bool density = false)
    {
        lftest::StartupInput in;
        if (density) {
            in.dimensions = [](Dimensions& d) {
                d.NNODE_DEN = d.NNODE;
                d.NELEM_DEN = d.NELEM;
            };
        }
        in.mesh = lftest::gridMesh(kSide, kSide, 10.0, 10.0);
        const std::size_t nn = static_cast<std::size_t>(in.mesh.nnode());
        in.bed.assign(nn, -12.0);
        in.depth.resize(nn);
        // A surface tilted by 2 cm over the basin sets the water moving.
        for (std::size_t i = 0; i < nn; ++i) in.depth[i] = 12.0 + 0.02 * in.mesh.x[i] / (10.0 * (kSide - 1));
        in.layerDepths.assign(kLayers - 1, 1.0);
        s = lftest::startUp(in);
        ModelArrays& m = *s->m;
        GlobalConditions& gc = s->gc;
        gc.ICON[0] = 1; // no print file
        gc.ROUGH_MODE = 1;
        gc.LAYER_MODE = 2;
        gc.DT = 0.5;
        gc.NSTEP = kSteps;
        gc.RES_STEP1 = gc.RES_STEPN = kSteps + 1; // no result step
        gc.RES_DSTEP = 1;
        for (int e = 1; e <= s->grid.nelem(); ++e) {
            m.ELEM_MANNING(e) = 0.03;
            for (int k = 1; k <= kLayers; ++k) m.INTER_STRESS_COEF(e, k) = 0.01;
        }
        for (int k = 1; k <= kLayers; ++k) m.DEN_INT(k) = 1000.0;
        run.reset(new Run{s->grid, s->d, m, gc, s->c, variant, 0, 0, RunState{}, nullptr, nullptr});
        if (!zoned) {
            startUpState(*run);
            return;
        }
        z = std::make_unique<ZonewindArrays>();
        const char* current = nullptr;
        z->allocate(ArrayExtents(s->d, FieldRows::Full), current);
        gc.icon(14) = 1;
        z->ELEM_WIND_SPEED.fill(10.0);
        z->ELEM_WIND_DIR.fill(90.0);
        zonewind::elementWindStress(s->d, *z, gc, constants());
        variant.stages = [this](RunStages& lists) { zonewind::editStages(lists, *z); };
        startUpState(*run);
    }
};

void BM_HundredSteps(benchmark::State& state)
{
    const bool zoned = state.range(0) == 1;
    Basin b(zoned);
    Run& r = *b.run;
    for (auto _ : state) {
        r.state.nstep = kSteps;
        runTimeLoop(r);
        benchmark::ClobberMemory();
    }
    state.counters["ms_step"] =
        benchmark::Counter(static_cast<double>(kSteps) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetLabel(zoned ? "layerflow_zonewind" : "layerflow");
}

// The copies of one step without the scalar models (U, V twice, W and the
// surface thickness) against memcpy of the same bytes.
void BM_CopyRefreshes(benchmark::State& state)
{
    Basin b(true);
    ModelArrays& m = *b.s->m;
    ZonewindArrays& z = *b.z;
    for (auto _ : state) {
        zonewind::refreshVelocityCopies(m, z);
        zonewind::refreshVerticalCopy(m, z);
        zonewind::refreshPresentLayers(m.LAYER_THICK, z.LAYER_THICK_STEP, m.NODE_NLAYER);
        benchmark::ClobberMemory();
    }
    const double bytes = 4.0 * static_cast<double>(m.U_VEL.size()) * 8.0;
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes * static_cast<double>(state.iterations())));
}

void BM_Memcpy(benchmark::State& state)
{
    Basin b(true);
    ModelArrays& m = *b.s->m;
    ZonewindArrays& z = *b.z;
    const std::size_t n = static_cast<std::size_t>(m.U_VEL.size()) * sizeof(double);
    for (auto _ : state) {
        std::memcpy(z.U_VEL_LAYER.data(), m.U_VEL.data(), n);
        std::memcpy(z.V_VEL_LAYER.data(), m.V_VEL.data(), n);
        std::memcpy(z.W_VEL_LAYER.data(), m.W_VEL.data(), n);
        std::memcpy(z.LAYER_THICK_STEP.data(), m.LAYER_THICK.data(), n);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(
        static_cast<std::int64_t>(4.0 * static_cast<double>(n) * static_cast<double>(state.iterations())));
}

// A record with the variant's stage lists on its arrays z.
Variant zonewindStages(ZonewindArrays& z)
{
    Variant v;
    v.stages = [&z](RunStages& lists) { zonewind::editStages(lists, z); };
    return v;
}

// The variant on the basin of the driver's step benchmarks with the density
// model and the detailed water-quality model of 6 + 6 groups, a uniform
// wind of 10 m/s.
struct ModelThreeBasin {
    ZonewindArrays z;
    lfbench::ModelBasin basin;

    ModelThreeBasin()
        : basin(3, zonewindStages(z), [&](lftest::Startup& s) {
              const char* current = nullptr;
              z.allocate(ArrayExtents(s.d, FieldRows::Full), current);
              z.ELEM_WIND_SPEED.fill(10.0);
              z.ELEM_WIND_DIR.fill(90.0);
              zonewind::elementWindStress(s.d, z, s.gc, constants());
          })
    {}
};

// Wall and thread CPU time (ms).
struct Took {
    double wall = 0, cpu = 0;
};

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// The time of one call of f.
template <typename F>
Took timed(F&& f)
{
    const auto t0 = std::chrono::steady_clock::now();
    const double c0 = threadCpuMs();
    f();
    return {std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count(),
            threadCpuMs() - c0};
}

// The medians of the wall and CPU times of the turns.
Took median(std::vector<Took> v)
{
    const std::size_t mid = v.size() / 2;
    std::sort(v.begin(), v.end(), [](const Took& a, const Took& b) { return a.wall < b.wall; });
    Took t;
    t.wall = v[mid].wall;
    std::sort(v.begin(), v.end(), [](const Took& a, const Took& b) { return a.cpu < b.cpu; });
    t.cpu = v[mid].cpu;
    return t;
}

// Argument: the steps timed after the first (100: the re-layering pass
// falls on the last of them; 10: a quick run without it).
void BM_ModelThreeSteps(benchmark::State& state)
{
    const int steps = static_cast<int>(state.range(0));
    ModelThreeBasin b;
    Run& r = *b.basin.run;
    ModelArrays& m = *b.basin.s->m;
    ZonewindArrays& z = b.z;
    long firstAllocations = 0, allocations = 0;
    Took step;
    for (auto _ : state) {
        r.state.nstep = steps + 1;
        // The first step: the routines' work tables reach their size.
        long a0 = bench::allocationCount();
        r.state.step = 1;
        timeStep(r);
        firstAllocations = bench::allocationCount() - a0;
        a0 = bench::allocationCount();
        step = timed([&] {
            for (int n = 2; n <= steps + 1; ++n) {
                r.state.step = n;
                timeStep(r);
            }
        });
        step.wall /= steps;
        step.cpu /= steps;
        allocations = bench::allocationCount() - a0;
    }
    // Values that are not finite, per field that holds any.
    auto nonFinite = [&](const char* name, const double* begin, const double* end) {
        const auto n = std::count_if(begin, end, [](double v) { return !std::isfinite(v); });
        if (n > 0) state.counters[std::string("nonfinite_") + name] = static_cast<double>(n);
    };
    for (const auto& [name, a] : {std::pair<const char*, const solver::FArray<double, 2>*>{"U_VEL", &m.U_VEL},
                                  {"V_VEL", &m.V_VEL},
                                  {"TEMPERATURE", &m.TEMPERATURE},
                                  {"CHLORINITY", &m.CHLORINITY},
                                  {"DENSITY", &m.DENSITY},
                                  {"RIN10", &m.RIN10},
                                  {"RPO10", &m.RPO10},
                                  {"RDO10", &m.RDO10},
                                  {"TNI10", &m.TNI10},
                                  {"TNPO10", &m.TNPO10},
                                  {"TNDO10", &m.TNDO10},
                                  {"DO10", &m.DO10},
                                  {"SS10", &m.SS10}})
        nonFinite(name, a->begin(), a->end());
    nonFinite("CHL10", m.CHL10.begin(), m.CHL10.end());
    nonFinite("ZPN10", m.ZPN10.begin(), m.ZPN10.end());

    // The driver's own scalar work of a step on the state the steps left,
    // and memcpy of the copies' bytes, in turns (medians of the turns).
    auto copies = [&] {
        zonewind::refreshDensityCopies(m, z);
        zonewind::refreshQualityCopies(m, z, WaterQualityModel::Detailed);
    };
    auto clearing = [&] {
        clearDensityRates(r);
        clearLosses(m, WaterQualityModel::Detailed);
        clearGains(m, WaterQualityModel::Detailed);
    };
    std::vector<std::pair<const solver::FArray<double, 2>*, solver::FArray<double, 2>*>> pairs2 = {
        {&m.TEMPERATURE, &z.TEMPERATURE_PREV},
        {&m.CHLORINITY, &z.CHLORINITY_PREV},
        {&m.DENSITY, &z.DENSITY_PREV},
        {&m.RIN10, &z.RIN10_PREV},
        {&m.RPO10, &z.RPO10_PREV},
        {&m.RDO10, &z.RDO10_PREV},
        {&m.TNI10, &z.TNI10_PREV},
        {&m.TNPO10, &z.TNPO10_PREV},
        {&m.TNDO10, &z.TNDO10_PREV},
        {&m.DO10, &z.DO10_PREV},
        {&m.SS10, &z.SS10_PREV}};
    double copyBytes = 0;
    for (const auto& p : pairs2) copyBytes += static_cast<double>(p.first->size()) * sizeof(double);
    copyBytes += static_cast<double>(m.CHL10.size() + m.ZPN10.size()) * sizeof(double);
    auto plainCopy = [&] {
        for (const auto& p : pairs2)
            std::memcpy(p.second->data(), p.first->data(), static_cast<std::size_t>(p.first->size()) * sizeof(double));
        std::memcpy(z.CHL10_PREV.data(), m.CHL10.data(), static_cast<std::size_t>(m.CHL10.size()) * sizeof(double));
        std::memcpy(z.ZPN10_PREV.data(), m.ZPN10.data(), static_cast<std::size_t>(m.ZPN10.size()) * sizeof(double));
    };
    const int turns = 9;
    std::vector<Took> copyMs, memcpyMs, clearMs, gravityMs;
    for (auto* v : {&copyMs, &memcpyMs, &clearMs, &gravityMs}) v->reserve(turns);
    const long a0 = bench::allocationCount();
    for (int turn = 0; turn < turns; ++turn) {
        copyMs.push_back(timed(copies));
        memcpyMs.push_back(timed(plainCopy));
        clearMs.push_back(timed(clearing));
        gravityMs.push_back(timed([&] { elementGravityDensity(r, m.DENSITY); }));
    }
    const long ownAllocations = bench::allocationCount() - a0;
    // A step refreshes every copy once, and the pass once more every 100
    // steps (its density recomputation is the base's stage, not counted).
    const Took copy = median(copyMs), plain = median(memcpyMs), clear = median(clearMs), gravity = median(gravityMs);
    const double own = 1.01 * (copy.wall + gravity.wall) + clear.wall;
    const double ownCpu = 1.01 * (copy.cpu + gravity.cpu) + clear.cpu;
    state.counters["ms_step"] = step.wall;
    state.counters["ms_step_cpu"] = step.cpu;
    state.counters["ms_own_copies"] = 1.01 * copy.wall;
    state.counters["ms_own_clearing"] = clear.wall;
    state.counters["ms_own_grav_density"] = 1.01 * gravity.wall;
    state.counters["ms_own"] = own;
    state.counters["ms_own_cpu"] = ownCpu;
    state.counters["own_share"] = own / step.wall;
    state.counters["own_share_cpu"] = ownCpu / step.cpu;
    state.counters["ms_memcpy"] = plain.wall;
    state.counters["copies_to_memcpy"] = copy.wall / plain.wall;
    state.counters["copies_to_memcpy_cpu"] = copy.cpu / plain.cpu;
    state.counters["copy_GB"] = copyBytes / 1e9;
    state.counters["allocs_first_step"] = static_cast<double>(firstAllocations);
    state.counters["allocs_per_step"] = static_cast<double>(allocations) / steps;
    state.counters["allocs_own_work"] = static_cast<double>(ownAllocations);
}

} // namespace

BENCHMARK(BM_HundredSteps)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CopyRefreshes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);
// Quick: --benchmark_filter=BM_ModelThreeSteps/10.
BENCHMARK(BM_ModelThreeSteps)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(1);
