// convertCleanPointSet on random points in a square against the raw engine
// run ("pjzQ") on the same points with the square's sides as segments; and
// the quality conversion (which tries 40 degrees first and settles for the
// best bound the engine reaches) against one engine run at 33 degrees
// ("pjzQq33"): at most 3 times its time.
// peak_rss_MB is the process peak: run each benchmark in its own process.
#include <cmath>
#include <memory>
#include <random>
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
