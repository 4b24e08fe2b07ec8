// convertCleanPointSet on random points in a square against the raw engine
// run ("pjzQ") on the same points with the square's sides as segments; and
// the quality conversion (which tries 40 degrees first and settles for the
// best bound the engine reaches) against one engine run at 33 degrees
// ("pjzQq33"): at most 3 times its time. A quality build that no mesh within
// its bound can finish (a breakline crossing a side at a shallow angle, or
// running close beside it) is refused in under 0.1 s, against the plain
// conversion of the same set.
// peak_rss_MB is the process peak: run each benchmark in its own process.
#include <cmath>
#include <cstddef>
#include <exception>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include "TinBenchSupport.h"

#include "BenchSupport.h"
#include <sys/resource.h>

#include "tin/core/PointRing.h"
#include "tin/core/PointSet.h"
#include "tin/core/Tin.h"
#include "tin/util/PointSetToTin.h"

namespace {

std::vector<double> randomPoints(int n) { return bench::randomSquarePoints(n); }

void BM_ConvertCleanPointSet(benchmark::State& state)
{
    const std::vector<double> xy = randomPoints(static_cast<int>(state.range(0)));
    tin::core::PointSet set;
    for (std::size_t i = 0; i < xy.size(); i += 2) {
        set.addPoint(tin::core::Point(xy[i], xy[i + 1], 0.25 * xy[i] - 0.1 * xy[i + 1]));
    }
    const double before = bench::peakMegabytes();
    for (auto _ : state) {
        std::unique_ptr<tin::core::Tin> tin(
            new tin::core::Tin(tin::util::PointSetToTin::convertCleanPointSet(set, false, false)));
        benchmark::DoNotOptimize(tin->allTriangles().size());
        state.counters["result_rss_MB"] = bench::residentMegabytes();
        bench::releaseApart(state, tin);
    }
    state.counters["peak_rss_MB"] = bench::peakMegabytes();
    state.counters["set_peak_rss_MB"] = before;
}

// The random points with a wavy, non-convex region ring of 400 corners
// around the middle of the square and 2,000 short breaklines in rows, of
// which those near the ring cross it.
void BM_ConvertWithBreaklines(benchmark::State& state)
{
    const std::vector<double> xy = randomPoints(static_cast<int>(state.range(0)));
    auto z = [](double x, double y) { return 0.25 * x - 0.1 * y; };
    tin::core::PointSet set;
    for (std::size_t i = 0; i < xy.size(); i += 2)
        set.addPoint(tin::core::Point(xy[i], xy[i + 1], z(xy[i], xy[i + 1])));
    std::vector<std::shared_ptr<tin::core::Point>> ring;
    const int corners = 400;
    for (int k = 0; k < corners; ++k) {
        const double a = 2 * M_PI * k / corners;
        const double r = 430 + 40 * std::sin(8 * a);
        const double x = 500 + r * std::cos(a), y = 500 + r * std::sin(a);
        ring.push_back(set.addPoint(tin::core::Point(x, y, z(x, y))));
    }
    ring.push_back(ring.front());
    set.addRegion(std::make_shared<tin::core::PointRing>(ring));
    for (int row = 0; row < 40; ++row) {
        for (int k = 0; k < 50; ++k) {
            const double y = 13.3 + 24.4 * row, x = 7.1 + 19.8 * k;
            set.addBreakline(set.addPoint(tin::core::Point(x, y, z(x, y) + 1)),
                             set.addPoint(tin::core::Point(x + 15, y, z(x + 15, y) + 1)), true);
        }
    }
    for (auto _ : state) {
        std::unique_ptr<tin::core::Tin> tin(
            new tin::core::Tin(tin::util::PointSetToTin::convertCleanPointSet(set, false, false)));
        benchmark::DoNotOptimize(tin->allTriangles().size());
        state.counters["triangles"] = static_cast<double>(tin->allTriangles().size());
        bench::releaseApart(state, tin);
    }
    state.counters["peak_rss_MB"] = bench::peakMegabytes();
}

void BM_QualityConversion(benchmark::State& state)
{
    const std::vector<double> xy = randomPoints(static_cast<int>(state.range(0)));
    tin::core::PointSet set;
    for (std::size_t i = 0; i < xy.size(); i += 2) {
        set.addPoint(tin::core::Point(xy[i], xy[i + 1], 0.25 * xy[i] - 0.1 * xy[i + 1]));
    }
    for (auto _ : state) {
        double reached = 0;
        tin::core::Tin tin = tin::util::PointSetToTin::convertCleanPointSet(set, false, true, &reached);
        benchmark::DoNotOptimize(tin.allTriangles().size());
        state.counters["reached_deg"] = reached;
        state.counters["points"] = tin.pointCount();
    }
}

// A 40 m square region with random points 1 m or more inside it, and a
// breakline from a to b (x along the bottom side, y above it) that no
// quality mesh within the bound can resolve, and the build refuses it.
tin::core::PointSet nearSideSet(int n, std::pair<double, double> a, std::pair<double, double> b)
{
    tin::core::PointSet set;
    std::vector<std::shared_ptr<tin::core::Point>> ring;
    for (const auto& xy : std::vector<std::pair<double, double>>{{0, 0}, {40, 0}, {40, 40}, {0, 40}}) {
        ring.push_back(set.addPoint(tin::core::Point(xy.first, xy.second, 10 + 0.05 * xy.first)));
    }
    ring.push_back(ring.front());
    set.addRegion(std::make_shared<tin::core::PointRing>(ring));
    const std::vector<double> xy = randomPoints(n);
    for (std::size_t i = 8; i < xy.size(); i += 2) {
        const double x = 1 + 0.038 * xy[i], y = 1 + 0.038 * xy[i + 1];
        set.addPoint(tin::core::Point(x, y, 10 + 0.025 * x - 0.01 * y));
    }
    set.addBreakline(set.addPoint(tin::core::Point(a.first, a.second, 9.5)),
                     set.addPoint(tin::core::Point(b.first, b.second, 10.5)), true);
    return set;
}

// A breakline 10 m long that crosses the bottom side at 4e-8 rad, from 2e-7
// m outside it to 2e-7 m inside. (At survey coordinates the engine meets
// the rounding of the coordinates within milliseconds and gives up; at the
// origin it refines until its cap.)
tin::core::PointSet shallowCrossingSet(int n) { return nearSideSet(n, {15, -2e-7}, {25, 2e-7}); }

// A breakline 1 m long that runs the given number of micrometres beside the
// bottom side, inside.
tin::core::PointSet besideSideSet(int n, int micrometres)
{
    return nearSideSet(n, {15, 1e-6 * micrometres}, {16, 1e-6 * micrometres});
}

// The quality build within 100 times the plain triangles, as the caller's
// bound (the default rises to what the channels need, up to a million
// triangles, and builds these layouts in seconds).
void qualityRefused(benchmark::State& state, const tin::core::PointSet& set)
{
    const std::size_t bound =
        100 * tin::util::PointSetToTin::convertCleanPointSet(set, false, false).allTriangles().size();
    for (auto _ : state) {
        bool refused = false;
        try {
            benchmark::DoNotOptimize(tin::util::PointSetToTin::convertCleanPointSet(set, false, true, nullptr, bound));
        } catch (const std::exception&) {
            refused = true;
        }
        state.counters["refused"] = refused;
    }
}

void plain(benchmark::State& state, const tin::core::PointSet& set)
{
    for (auto _ : state) {
        tin::core::Tin tin = tin::util::PointSetToTin::convertCleanPointSet(set, false, false);
        benchmark::DoNotOptimize(tin.allTriangles().size());
        state.counters["triangles"] = static_cast<double>(tin.allTriangles().size());
    }
}

void BM_QualityRefusedAtAShallowCrossing(benchmark::State& state)
{
    qualityRefused(state, shallowCrossingSet(static_cast<int>(state.range(0))));
}

void BM_PlainAtAShallowCrossing(benchmark::State& state)
{
    plain(state, shallowCrossingSet(static_cast<int>(state.range(0))));
}

void BM_QualityRefusedBesideASide(benchmark::State& state)
{
    qualityRefused(state, besideSideSet(static_cast<int>(state.range(0)), static_cast<int>(state.range(1))));
}

void BM_PlainBesideASide(benchmark::State& state)
{
    plain(state, besideSideSet(static_cast<int>(state.range(0)), static_cast<int>(state.range(1))));
}

void engineRun(benchmark::State& state, const char* switches)
{
    const std::vector<double> xy = randomPoints(static_cast<int>(state.range(0)));
    const std::vector<int> segments = {0, 1, 1, 2, 2, 3, 3, 0};
    for (auto _ : state) {
        bench::runEngine(switches, xy, segments);
    }
    state.counters["peak_rss_MB"] = bench::peakMegabytes();
}

void BM_EngineOnly(benchmark::State& state) { engineRun(state, "pjzQ"); }
void BM_EngineQ33(benchmark::State& state) { engineRun(state, "pjzQq33"); }

} // namespace

BENCHMARK(BM_ConvertCleanPointSet)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ConvertWithBreaklines)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_EngineOnly)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_QualityConversion)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_EngineQ33)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_QualityRefusedAtAShallowCrossing)->Arg(400)->Arg(2000)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_PlainAtAShallowCrossing)->Arg(400)->Arg(2000)->Unit(benchmark::kMillisecond)->Repetitions(5);
// 10 micrometres beside the side with 400 points, 2 with 2,000 (whose bound
// is five times as large).
BENCHMARK(BM_QualityRefusedBesideASide)
    ->Args({400, 10})
    ->Args({2000, 2})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5);
BENCHMARK(BM_PlainBesideASide)->Args({400, 10})->Args({2000, 2})->Unit(benchmark::kMillisecond)->Repetitions(5);
