/*
 * Times spatial containers, the point and edge factories and a polygon query on generated points.
 * The container benchmarks are templates run once for the quadtree and once for the STR-tree kind;
 * fixed seeds give both the same points and query boxes. Random points are made before the timed
 * loops, but a container, point list or edge list declared inside a loop is also filled and
 * destroyed on the clock.
 */
#include <memory>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "tin/core/Edge.h"
#include "tin/core/PointFactory.h"
#include "tin/core/PointSet.h"
#include "tin/core/SpatialIndexContainer.h"

using namespace tin::core;

namespace {

std::vector<std::shared_ptr<Point>> randomPoints(std::size_t n, unsigned seed)
{
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> pos(0, 10000);
    std::vector<std::shared_ptr<Point>> points;
    points.reserve(n);
    // The two draws are function arguments, whose order of evaluation is unspecified: a build
    // repeats its own points, but another compiler may swap x and y.
    for (std::size_t i = 0; i < n; ++i) points.push_back(std::make_shared<Point>(pos(rng), pos(rng), 0.0));
    return points;
}

template <class Container>
void boxQueries(benchmark::State& state)
{
    auto points = randomPoints(static_cast<std::size_t>(state.range(0)), 1);
    Container c;
    for (const auto& p : points) c.add(p);
    std::mt19937_64 rng(2);
    std::uniform_real_distribution<double> pos(0, 10000);
    for (auto _ : state) {
        double x = pos(rng), y = pos(rng);
        // A 50 x 50 box covers 1/40,000 of the square, so a query finds about 25 of 1,000,000
        // points and mostly none of 10,000. The generator runs on between passes, so the boxes
        // keep changing.
        benchmark::DoNotOptimize(c.findIntersectRect(Rect(x, y, x + 50, y + 50)));
    }
}
BENCHMARK_TEMPLATE(boxQueries, QuadtreeContainerT<Point>)->Arg(10000)->Arg(1000000);
BENCHMARK_TEMPLATE(boxQueries, STRtreeContainerT<Point>)->Arg(10000)->Arg(1000000);

template <class Container>
void addAfterQuery(benchmark::State& state)
{
    auto points = randomPoints(static_cast<std::size_t>(state.range(0)), 3);
    for (auto _ : state) {
        Container c;
        for (const auto& p : points) {
            c.add(p);
            // A query after every add leaves no room to put off indexing work: 20,000 points mean
            // 20,000 queries on a growing container.
            benchmark::DoNotOptimize(c.findIntersectRect(p->boundingRect()));
        }
    }
}
BENCHMARK_TEMPLATE(addAfterQuery, QuadtreeContainerT<Point>)->Arg(20000);
BENCHMARK_TEMPLATE(addAfterQuery, STRtreeContainerT<Point>)->Arg(20000);

// Points added one at a time with a query every 1,000 adds: both kinds
// close to n log n, the STR-tree kind within 2 times the quadtree kind.
template <class Container>
void addOneAtATime(benchmark::State& state)
{
    auto points = randomPoints(static_cast<std::size_t>(state.range(0)), 5);
    for (auto _ : state) {
        Container c;
        for (std::size_t i = 0; i < points.size(); ++i) {
            c.add(points[i]);
            // Queries follow adds 1,000, 2,000 and so on, which makes 100 of them for 100,000
            // points.
            if (i % 1000 == 999) benchmark::DoNotOptimize(c.findIntersectRect(points[i]->boundingRect()));
        }
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK_TEMPLATE(addOneAtATime, QuadtreeContainerT<Point>)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_TEMPLATE(addOneAtATime, STRtreeContainerT<Point>)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void pointRegistry(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        std::vector<std::shared_ptr<Point>> keep;
        keep.reserve(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            // Column and row come from i, so no two points coincide: 1,000,000 calls cover a 1000
            // x 1000 grid. The vector holds every point until the pass ends.
            keep.push_back(PointFactory::instance().factory(Point(i % 1000, i / 1000, 1.0), false));
        }
    }
}
BENCHMARK(pointRegistry)->Arg(1000000)->Unit(benchmark::kMillisecond);

void edgeRegistryBuildAndDrop(benchmark::State& state)
{
    const std::size_t n = static_cast<std::size_t>(state.range(0));
    auto points = randomPoints(n + 1, 4);
    for (auto _ : state) {
        std::vector<std::shared_ptr<Edge>> edges;
        edges.reserve(n);
        // Consecutive points form a chain, so n edges need n + 1 points and neighbouring edges
        // share one.
        for (std::size_t i = 0; i < n; ++i) edges.push_back(EdgeFactory::instance().factory(points[i], points[i + 1]));
    }
    // Read after the last pass has dropped its edge list, so it shows what the registry still
    // counts then.
    state.counters["registered"] = static_cast<double>(EdgeFactory::instance().registeredCount());
}
BENCHMARK(edgeRegistryBuildAndDrop)->Arg(1000000)->Unit(benchmark::kMillisecond);

void polygonQueryOnGrid(benchmark::State& state)
{
    PointSet set;
    for (int i = 0; i < 500; ++i) {
        for (int j = 0; j < 500; ++j) set.addPoint(std::make_shared<Point>(i, j, 0.0));
    }
    // The polygon has an area of 122,750, so it takes in about half of the 250,000 unit-spaced
    // points.
    Polygon polygon{{10, 10}, {400, 30}, {300, 450}, {20, 300}};
    for (auto _ : state) benchmark::DoNotOptimize(set.findPointsInPolygon(polygon));
}
BENCHMARK(polygonQueryOnGrid)->Unit(benchmark::kMillisecond);

} // namespace
