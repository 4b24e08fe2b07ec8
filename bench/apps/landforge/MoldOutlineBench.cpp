// The validity test of a mold swept along a path, run on every path change:
// a 500-vertex meandering path and a five-vertex mold, against the plain
// pairwise GEOS test of the same outline in the same run.

#include "molds/MoldItem.h"

#include "tin/core/Point.h"
#include "tincreator/util/TinFromMoldPathCreator.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

namespace {

// A sine wave of 60 m amplitude with 10 m between vertices along x. The argument reaches 19.96, so
// the path makes a little over three full waves.
std::vector<tin::core::Point> meander()
{
    std::vector<tin::core::Point> path;
    for (int i = 0; i < 500; ++i) {
        path.emplace_back(10.0 * i, 60.0 * std::sin(0.04 * i), 100.0);
    }
    return path;
}

const landforge::MoldItem& mold()
{
    static const landforge::MoldItem item(QStringLiteral("bench"), mold::core::Mold::Add, {-4.5, -1.5, 0, 1.5, 4.5},
                                          {-1, 1, 1.5, 1, -1}, 0, 0, nullptr);
    return item;
}

struct Sides {
    std::vector<tin::core::Point> a, b;
};

// Builds both sides of the outline; the two calls differ only in the first flag. The pairwise test
// takes finished sides, so this work stays out of its time.
Sides sides()
{
    tincreator::util::TinFromMoldPathCreator creator(*mold().mold(), meander());
    return {creator.createOutlineSide(true, false), creator.createOutlineSide(false, false)};
}

// Carries the pairwise time from the first benchmark to the second. It stays 0 if a filter leaves
// the first one out.
double g_pairwiseSeconds = 0;

void BM_OutlinePairwiseGeos(benchmark::State& state)
{
    const Sides s = sides();
    bool valid = false;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        valid = landforge::outlineSidesSimplePairwise(s.a, s.b, false);
        g_pairwiseSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["valid"] = valid;
    state.counters["outline_points"] = static_cast<double>(s.a.size() + s.b.size());
}
BENCHMARK(BM_OutlinePairwiseGeos)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_CreateMoldOutlineSides(benchmark::State& state)
{
    const std::vector<tin::core::Point> path = meander();
    const Sides s = sides();
    // The expected answer, computed once outside the timed loop.
    const bool reference = landforge::outlineSidesSimplePairwise(s.a, s.b, false);
    bool valid = false;
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // Starts from the mold and the path, not from finished sides as the pairwise test does.
        valid = landforge::createMoldOutlineSides(mold(), path, false);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    // A fast test is worth nothing if its answer is wrong, so a difference from the pairwise
    // answer makes the run an error.
    if (valid != reference) {
        state.SkipWithError("the answer differs from the pairwise test");
    }
    state.counters["valid"] = valid;
    // Guards the division: the ratio is left out if the pairwise time was not measured in this
    // run. Otherwise it is the mean time per call over that time.
    if (g_pairwiseSeconds > 0) {
        state.counters["ratio_to_pairwise"] = total / state.iterations() / g_pairwiseSeconds;
    }
}
BENCHMARK(BM_CreateMoldOutlineSides)->Unit(benchmark::kMillisecond);

} // namespace
