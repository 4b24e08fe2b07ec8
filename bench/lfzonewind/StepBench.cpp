// 100 time steps (one re-layering pass) of layerflow_zonewind and of
// layerflow on the same basin of 317 x 317 nodes (100,489 nodes, 199,712
// triangles) with 10 layers, all present, a uniform wind of 10 m/s, the
// scalar models off, one core; beside them the variant's copy refreshes of
// one step and a plain memcpy of the same bytes, in the same run; and, with
// the arrays of the density model, the driver's own density work of one
// stage (rate arrays cleared, the three copies refreshed, ELEM_GRAV_DENSITY)
// against a memcpy of the copies' bytes.

#include "layerflow/core/ArrayListSupport.h"
#include "layerflow/driver/ModelStages.h"
#include "layerflow/driver/TimeLoop.h"
#include "layerflow/testsupport/Startup.h"
#include "layerflow/zonewind/TimeLoop.h"
#include "layerflow/zonewind/Wind.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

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
        zonewind::elementWindStress(s->d, *z, gc);
        zonewind::startUpState(*run, *z);
    }
};

void BM_HundredSteps(benchmark::State& state)
{
    const bool zoned = state.range(0) == 1;
    Basin b(zoned);
    Run& r = *b.run;
    for (auto _ : state) {
        r.state.nstep = kSteps;
        if (zoned) {
            zonewind::runTimeLoop(r, *b.z);
        } else {
            runTimeLoop(r);
        }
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

// The driver's own work of one density stage, and memcpy of the bytes of
// its three copies.
void BM_DensityDriverWork(benchmark::State& state)
{
    Basin b(true, true);
    ModelArrays& m = *b.s->m;
    m.TEMPERATURE.fill(15.0);
    m.CHLORINITY.fill(10.0);
    m.DENSITY.fill(1012.0);
    for (auto _ : state) {
        clearDensityRates(*b.run);
        zonewind::refreshDensityCopies(m, *b.z);
        elementGravityDensity(*b.run, m.DENSITY);
        benchmark::ClobberMemory();
    }
}

void BM_DensityMemcpy(benchmark::State& state)
{
    Basin b(true, true);
    ModelArrays& m = *b.s->m;
    ZonewindArrays& z = *b.z;
    const std::size_t n = static_cast<std::size_t>(m.TEMPERATURE.size()) * sizeof(double);
    for (auto _ : state) {
        std::memcpy(z.TEMPERATURE_PREV.data(), m.TEMPERATURE.data(), n);
        std::memcpy(z.CHLORINITY_PREV.data(), m.CHLORINITY.data(), n);
        std::memcpy(z.DENSITY_PREV.data(), m.DENSITY.data(), n);
        benchmark::ClobberMemory();
    }
}

} // namespace

BENCHMARK(BM_HundredSteps)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CopyRefreshes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DensityDriverWork)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DensityMemcpy)->Unit(benchmark::kMillisecond);
