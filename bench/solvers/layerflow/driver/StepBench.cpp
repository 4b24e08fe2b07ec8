// 100 time steps of layerflow (one re-layering pass) on a basin of 317 x 317
// nodes (100,489 nodes, 199,712 triangles; LFBENCH_SIDE sets the side) with
// 10 layers, all present, density and water quality off, on the threads
// OMP_NUM_THREADS gives, with a timer around every stage
// of the step; beside it a streaming triad over the bytes one step must
// move at least once, estimated stage by stage, measured in the same run.
// Then steps of the same basin with the density model off, on, and on with
// the detailed water-quality model of 6 + 6 plankton groups
// (BM_ModelSteps): the step, the scalar stages next to the sum of their
// routines timed alone on the same state, the driver's own work (rate-array
// clearing, stage dispatch, the pass's density and dry-layer clearing per
// step), the allocations made inside the loop and the growth of the peak
// memory.

#include "layerflow/driver/ModelStages.h"
#include "layerflow/driver/TimeLoop.h"
#include "layerflow/mixing/Density.h"
#include "layerflow/mixing/HeatBudget.h"
#include "layerflow/mixing/ScalarBoundary.h"
#include "layerflow/mixing/ScalarDiffusion.h"
#include "layerflow/mixing/ScalarUpdate.h"
#include "layerflow/quality/Kinetics.h"
#include "layerflow/testsupport/Startup.h"

#include "CountingNew.h"
#include "ModelBasin.h"

#include <benchmark/benchmark.h>

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

using namespace layerflow;

namespace {

using lfbench::basinSide;
using lfbench::kLayers;
using lfbench::ModelBasin;
constexpr int kSteps = 100;

struct Basin {
    std::unique_ptr<lftest::Startup> s;
    Variant variant;
    std::unique_ptr<Run> run;
    StageClock clock;
    std::map<std::string, double> stageBytes; // by stage name
    double stepBytes = 0;

    Basin()
    {
        s = lftest::startUp(lfbench::basinInput());
        ModelArrays& m = *s->m;
        GlobalConditions& gc = s->gc;
        const int nodes = s->grid.nnode(), elems = s->grid.nelem();
        gc.ICON[0] = 1; // no print file
        gc.ROUGH_MODE = 1;
        gc.LAYER_MODE = 2;
        gc.DT = 0.5; // a Courant number of about 0.5 at 12 m depth
        gc.NSTEP = kSteps;
        gc.RES_STEP1 = gc.RES_STEPN = kSteps + 1; // no result step
        gc.RES_DSTEP = 1;
        for (int e = 1; e <= elems; ++e) {
            m.ELEM_MANNING(e) = 0.03;
            for (int k = 1; k <= kLayers; ++k) m.INTER_STRESS_COEF(e, k) = 0.01;
        }
        for (int k = 1; k <= kLayers; ++k) m.DEN_INT(k) = 1000.0;
        run.reset(new Run{s->grid, s->d, m, gc, s->c, variant, 0, 0, RunState{}, nullptr, nullptr});
        startUpState(*run);
        estimateBytes(nodes, elems);
    }

    // Bytes each stage must read or write at least once (8-byte reals,
    // 4-byte integers; P list positions = triangles, L layers, N nodes).
    // The element matrices of the geometry (ELEM_MATRIX, ELEM_MASS3, the
    // gradient products) and the pressure weights are formed where they are
    // read from the triangle tables (area, bed area, area third, gradients)
    // and ELEM_NODE_THICK, so only those count.
    void estimateBytes(double N, double P)
    {
        const double L = kLayers, d = 8, i4 = 4;
        auto at = [&](const char* name) -> double& { return stageBytes[name]; };
        // Momentum right-hand sides cleared, column heights.
        at("cleared terms") = N * L * 2 * d + N * 3 * d;
        // Friction: U, V, speed read and QX, QY written per node layer; the
        // two velocity peaks by position and layer (the friction terms and
        // velocity ranges that only an eddy method of Parameter A reads are
        // not formed); the layer-1 slice of the 3 x 3 mass table; the areas
        // the element mass tables are formed from; list and corners.
        at("friction") = N * L * 5 * d + P * L * 2 * d + P * 9 * d + P * 2 * d + P * 4 * i4;
        // Layer-1 mass slice, node volumes and quotients, CONT_RHS.
        at("node volumes") = P * 9 * d + N * 3 * d + P * 3 * i4;
        // The momentum terms: the (position, 3, 3, layer) mass table (the
        // diffusion matrices are formed from the triangle tables, the
        // advection matrices kept only where a scalar is transported), the
        // node thicknesses (position, 3, layer; the pressure weights are
        // formed from them) and about fifteen (position, layer) tables, ten
        // node-layer arrays read or written, the triangle tables (the three
        // areas the element matrices are formed from and about twenty more
        // values).
        at("eddy viscosity") =
            P * 9 * L * d + P * 3 * L * d + P * L * 15 * d + N * L * 10 * d + P * (3 + 20) * d + P * 4 * i4;
        // U, V, right-hand sides, quotients read; U, V written; volumes, flags.
        at("velocity update") = N * L * (8 * d + 2 * i4);
        // Walls: the edge nodes of every layer (the 4 sides of the basin).
        at("flow boundaries") = 4 * basinSide() * L * 6 * d;
        // Lower layers: U, V, W, lumped mass, flags; the divergence tables;
        // the gradients, row sums and area.
        at("layer flux") = N * L * (4 * d + i4) + P * L * 3 * 3 * d + P * (6 + 1) * d;
        at("continuity") = N * 3 * d + P * (1 + 6 + 3 * 3) * d + P * 4 * i4;
        at("water level") = N * 8 * d + N * i4;
        at("thickness hand-off") = N * 3 * d;
        at("level refresh") = N * 6 * d;
        at("node speeds") = N * L * (3 * d + i4) + N * 3 * i4;
        at("divergence") = N * L * 2 * d + N * i4;
        stepBytes = 0;
        for (const auto& b : stageBytes) stepBytes += b.second;
    }
};

Basin& basin()
{
    static Basin b;
    return b;
}

// The milliseconds per step of the named stages of `clock`, summed; a name
// that is not in the step list ends the benchmark with an error (the clock
// holds every listed stage, also one whose condition never held), so that
// a renamed stage cannot leave a counter at 0.
double msPerStep(benchmark::State& state, const StageClock& clock, std::initializer_list<const char*> names, int steps)
{
    double seconds = 0;
    for (const char* n : names) {
        const bool listed = std::any_of(clock.stages.begin(), clock.stages.end(),
                                        [&](const StageClock::Entry& e) { return e.name == n; });
        if (!listed) state.SkipWithError((std::string("no stage named ") + n).c_str());
        seconds += clock.seconds(n);
    }
    return seconds * 1e3 / steps;
}

void BM_HundredSteps(benchmark::State& state)
{
    Basin& b = basin();
    Run& r = *b.run;
    for (auto _ : state) {
        b.clock = StageClock{};
        r.clock = &b.clock;
        r.state.nstep = kSteps;
        runTimeLoop(r);
        benchmark::ClobberMemory();
    }
    double all = 0;
    for (const StageClock::Entry& e : b.clock.stages) {
        const double ms = e.seconds * 1e3 / kSteps;
        all += ms;
        state.counters["ms_" + e.name] = ms;
    }
    const double inline_ =
        msPerStep(state, b.clock,
                  {"stop request", "clock", "counters", "cleared terms", "density rates", "node volumes",
                   "velocity update", "thickness hand-off", "level refresh", "node speeds", "divergence"},
                  kSteps);
    const double eddy = msPerStep(state, b.clock, {"eddy viscosity"}, kSteps);
    state.counters["ms_step"] = all;
    state.counters["ms_without_eddy"] = all - eddy;
    state.counters["ms_inline"] = inline_;
    state.counters["step_MB"] = b.stepBytes / 1e6;
    state.counters["nodes"] = b.s->grid.nnode();
    state.counters["triangles"] = b.s->grid.nelem();
    state.counters["model_MB"] = static_cast<double>(allocatedBytes(*b.s->m)) / 1e6;
}

// The peak resident memory of the process (MiB).
double peakMiB()
{
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return 0;
    char line[256];
    double kb = 0;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmHWM:", 6) == 0) kb = std::atof(line + 6);
    std::fclose(f);
    return kb / 1024.0;
}

// Mean wall time of f over `times` calls (ms).
double timed(int times, const std::function<void()>& f)
{
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < times; ++i) f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / times;
}

void BM_ModelSteps(benchmark::State& state)
{
    const int models = static_cast<int>(state.range(0)), steps = static_cast<int>(state.range(1));
    ModelBasin b(models);
    Run& r = *b.run;
    ModelArrays& m = *b.s->m;
    GlobalConditions& gc = b.s->gc;
    double peakBefore = 0, peakAfter = 0;
    long allocations = 0;
    for (auto _ : state) {
        // One step first: the routines' work arrays reach their size.
        r.state.nstep = 1;
        runTimeLoop(r);
        b.clock = StageClock{};
        r.clock = &b.clock;
        peakBefore = peakMiB();
        const long a0 = bench::allocationCount();
        for (int n = 1; n <= steps; ++n) {
            r.state.step = n + 1;
            timeStep(r);
        }
        allocations = bench::allocationCount() - a0;
        peakAfter = peakMiB();
        r.clock = nullptr;
    }
    const double all = b.clock.total();
    // The stages of a routine split over several entries of the list, summed.
    auto stages = [&](std::initializer_list<const char*> names) { return msPerStep(state, b.clock, names, steps); };
    const double scalars =
        stages({"scalar matrices", "density", "single substance", "simple ecosystem", "detailed ecosystem"});
    const double heat = stages({"heat budget", "surface heat"});
    state.counters["ms_step"] = all * 1e3 / steps;
    state.counters["ms_eddy_viscosity"] = stages({"eddy viscosity"});
    state.counters["ms_friction"] = stages({"friction", "surface density weights", "surface level weights"});
    state.counters["ms_scalars"] = scalars;
    state.counters["ms_surface_heat"] = heat;
    state.counters["allocs_per_step"] = static_cast<double>(allocations) / steps;
    state.counters["peak_growth_MiB"] = peakAfter - peakBefore;
    state.counters["peak_MiB"] = peakAfter;
    // The stage routines alone on the same state, and the driver's own work.
    double routines = 0, own = 0;
    const int reps = 3;
    if (models >= 1) {
        routines += timed(reps, [&] { DEN_DIFFUSION(m, gc); });
        routines += timed(reps, [&] { KNUDSEN_DENSITY_FIELD(m); });
        routines += timed(reps, [&] { DEN_BOUNDARY(m, gc); });
        state.counters["ms_heat_exchange_alone"] = timed(reps, [&] { SURFACE_HEAT_EXCHANGE(m, gc, b.s->c); });
        own += timed(reps, [&] { clearDensityRates(r); });
        own += timed(reps, [&] { passDensity(r); }) / 100.0; // once per 100 steps
    }
    if (models == 3) {
        routines += timed(reps, [&] { WQ10_DIFFUSION(m, gc); });
        routines += timed(reps, [&] { WQ10_KINETICS(m, gc); });
        routines += timed(reps, [&] { WQ10_UPDATE(m); });
        routines += timed(reps, [&] { WQ10_BOUNDARY(m, gc); });
        own += timed(reps, [&] {
            clearLosses(m, WaterQualityModel::Detailed);
            clearGains(m, WaterQualityModel::Detailed);
        });
        own += timed(reps, [&] { passWaterQualityDryLayers(r); }) / 100.0;
    }
    state.counters["ms_scalar_routines_alone"] = routines;
    state.counters["ms_driver_own"] = own;
    state.counters["ms_dispatch"] = scalars - routines - own; // what the stage functions add around the routines
}

// Steps of the basin on one thread and on `threads` threads (the argument),
// alternating: after one step on the new count (its thread shares are
// built), `kSpeedSteps` timed steps each, three turns; the counters are the
// shortest turn of each (ms per step), their ratio and the load average at
// the start and the end.
constexpr int kSpeedSteps = 10;

double loadAverageNow()
{
    double load[1] = {0.0};
    return ::getloadavg(load, 1) == 1 ? load[0] : -1.0;
}

void BM_ThreadSpeedUp(benchmark::State& state)
{
    Basin& b = basin();
    Run& r = *b.run;
    const int threads = static_cast<int>(state.range(0));
    const int before = omp_get_max_threads();
    auto msPerStep = [&](int count) {
        omp_set_num_threads(count);
        r.state.step = 2;
        timeStep(r);
        const auto t0 = std::chrono::steady_clock::now();
        for (int n = 1; n <= kSpeedSteps; ++n) {
            r.state.step = n + 2;
            timeStep(r);
        }
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / kSpeedSteps;
    };
    double one = 1e30, many = 1e30;
    state.counters["load_start"] = loadAverageNow();
    for (auto _ : state) {
        for (int turn = 0; turn < 3; ++turn) {
            one = std::min(one, msPerStep(1));
            many = std::min(many, msPerStep(threads));
        }
    }
    omp_set_num_threads(before);
    state.counters["load_end"] = loadAverageNow();
    state.counters["threads"] = threads;
    state.counters["ms_one_thread"] = one;
    state.counters["ms_threads"] = many;
    state.counters["speed_up"] = one / many;
}

// A triad a = b + s c over three arrays that hold the bytes of one step.
void BM_StreamOneStep(benchmark::State& state)
{
    const double total = basin().stepBytes;
    const std::size_t n = static_cast<std::size_t>(total / 24.0);
    std::vector<double> a(n, 0.0), b(n, 1.0), c(n, 2.0);
    for (auto _ : state) {
        for (std::size_t i = 0; i < n; ++i) a[i] = b[i] + 0.5 * c[i];
        benchmark::DoNotOptimize(a.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * total));
    state.counters["MB"] = total / 1e6;
}

} // namespace

BENCHMARK(BM_HundredSteps)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_StreamOneStep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThreadSpeedUp)->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(1);
// Arguments: the models (0 off, 1 density, 3 density and detailed water
// quality with 6 + 6 groups) and the number of steps timed.
BENCHMARK(BM_ModelSteps)->Args({0, 10})->Args({1, 10})->Args({3, 10})->Unit(benchmark::kMillisecond)->Iterations(1);
