/*
 * Times four kinds of TIN work on synthetic surfaces: inserting a point, tracing the outline,
 * converting to and from point sets, and refining. The inputs come from one smooth sine and cosine
 * surface over a regular grid, so runs are repeatable and differ only in the size given by Arg.
 * Inputs are built before the timing loop; the insertion benchmark keeps changing its one TIN,
 * while the others start each iteration from the same source.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "tin/core/PointSet.h"
#include "tin/core/Tin.h"
#include "tin/util/PointSetToTin.h"
#include "tin/util/TinModifier.h"
#include "tin/util/TinToPointSet.h"

using namespace tin::core;
using tin::util::PointSetToTin;
using tin::util::TinModifier;
using tin::util::TinToPointSet;

namespace {

double surface(double x, double y) { return std::sin(0.3 * x) * std::cos(0.2 * y) * 5; }

Tin grid(int n)
{
    Tin tin;
    auto p = [](int i, int j) { return Point(i, j, surface(i, j)); };
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            // Both triangles run counterclockwise and share the diagonal from (i, j) to (i + 1, j
            // + 1), so n cells a side give 2 * n * n triangles: 800 for n = 20.
            tin.addTriangle(p(i, j), p(i + 1, j), p(i + 1, j + 1));
            tin.addTriangle(p(i, j), p(i + 1, j + 1), p(i, j + 1));
        }
    }
    return tin;
}

PointSet gridPoints(int n)
{
    PointSet set;
    // The bounds are inclusive because n cells have n + 1 nodes a side: n = 30 gives 961 points.
    for (int i = 0; i <= n; ++i) {
        for (int j = 0; j <= n; ++j) set.addPoint(Point(i, j, surface(i, j)));
    }
    return set;
}

} // namespace

// One insertion with re-triangulation of its neighbourhood: the cost should
// not grow with the size of the TIN.
static void BM_DivideTriangleAndNeighbors(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    Tin tin = grid(n);
    tin.boundingRect();
    double x = 0.3;
    for (auto _ : state) {
        state.PauseTiming();
        x += 0.731;
        // Wrapping keeps x within (0, n - 1], inside the grid. For n = 20 the first pass has x =
        // 1.031 and y = fmod(7.5263, 19) + 0.2 = 7.7263.
        if (x > n - 1) x -= n - 1;
        const double y = std::fmod(x * 7.3, n - 1.0) + 0.2;
        std::shared_ptr<Triangle> target;
        double z = 0;
        // The search for the triangle under (x, y) is linked to the TIN's size, so it stays in the
        // paused part. If several triangles accept the point, the last one wins.
        for (const auto& t : tin.findTrianglesIntersectRect(Point2D(x, y).boundingRect())) {
            if (t->interpolateElevation(Point2D(x, y), &z, false)) target = t;
        }
        // The new point sits 1 above the interpolated surface, so the insertion changes the shape.
        auto p = std::make_shared<Point>(x, y, z + 1);
        state.ResumeTiming();
        if (target) TinModifier::divideTriangleAndNeighbors(&tin, target, p);
    }
}
BENCHMARK(BM_DivideTriangleAndNeighbors)->Arg(20)->Arg(80)->Arg(200);

// The outline of a fresh copy (the outline is cached); the copy and its
// destruction are not timed.
static void BM_Outline(benchmark::State& state)
{
    const Tin source = grid(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto tin = std::make_unique<Tin>(source);
        state.ResumeTiming();
        benchmark::DoNotOptimize(tin->geosMultiPolygon());
        state.PauseTiming();
        tin.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Outline)->Arg(50)->Arg(150);

static void BM_TinToPointSet(benchmark::State& state)
{
    const Tin tin = grid(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(TinToPointSet::convert(tin));
}
BENCHMARK(BM_TinToPointSet)->Arg(50)->Arg(150);

static void BM_Refine(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    Tin tin;
    // Nodes lie 5 apart, so the triangles have legs of 5 and Arg(10) covers a 50 by 50 square with
    // 200 triangles.
    auto p = [](int i, int j) { return Point(5.0 * i, 5.0 * j, surface(5.0 * i, 5.0 * j)); };
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            tin.addTriangle(p(i, j), p(i + 1, j), p(i + 1, j + 1));
            tin.addTriangle(p(i, j), p(i + 1, j + 1), p(i, j + 1));
        }
    }
    bool ok = false;
    for (auto _ : state) benchmark::DoNotOptimize(TinModifier::refine(tin, &ok));
}
BENCHMARK(BM_Refine)->Arg(10)->Arg(40);

// Greedy insertion to a fixed number of points from sets of growing size.
static void BM_SimplifyToPointCount(benchmark::State& state)
{
    const PointSet set = gridPoints(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(PointSetToTin::convertToSimplifiedTin(set, 200));
}
BENCHMARK(BM_SimplifyToPointCount)->Arg(30)->Arg(60)->Arg(120)->Unit(benchmark::kMillisecond);
