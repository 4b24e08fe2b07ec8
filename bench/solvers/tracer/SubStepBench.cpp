// One motion phase of the primary tracers (a sub-step: cell, depth and
// velocity, random walk, walls) on grids of 61 columns and 21, 51, 101 and
// 201 rows with 10,000 tracers each. A sub-step costs the same per tracer
// on every grid: the counter vs_21_rows is the processor time per tracer
// step against that of the 21-row grid, measured earlier in the same run.
#include "TracerCase.h"

#include <tracer/Engine.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <ctime>
#include <map>
#include <memory>

namespace {

constexpr int kColumns = 61, kTracers = 10000, kSubSteps = 10, kReferenceRows = 21;
constexpr double kDdt = 0.1;

tracerbench::TracerCase& gridCase(int rows)
{
    static std::map<int, std::unique_ptr<tracerbench::TracerCase>> cases;
    auto& c = cases[rows];
    if (!c) c = std::make_unique<tracerbench::TracerCase>(kColumns, rows, kTracers, kDdt);
    return *c;
}

double threadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

void BM_SubStep(benchmark::State& state)
{
    static double referencePerStep = 0.0;
    const int rows = static_cast<int>(state.range(0));
    tracerbench::TracerCase& c = gridCase(rows);
    double seconds = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        c.reset();
        state.ResumeTiming();
        const double start = threadSeconds();
        for (int s = 0; s < kSubSteps; ++s) tracer::moveTracers(c.m, tracer::Group::Primary, 0, 0.0, 0, kDdt);
        seconds += threadSeconds() - start;
    }
    const double steps = static_cast<double>(state.iterations()) * kTracers * kSubSteps;
    const double perStep = seconds / steps;
    if (rows == kReferenceRows) referencePerStep = perStep;
    state.counters["ns_per_tracer_step"] = perStep * 1e9;
    if (referencePerStep > 0.0) state.counters["vs_21_rows"] = perStep / referencePerStep;
    state.SetItemsProcessed(static_cast<std::int64_t>(steps));
}
BENCHMARK(BM_SubStep)->Arg(kReferenceRows)->Arg(51)->Arg(101)->Arg(201)->Unit(benchmark::kMillisecond);

} // namespace
