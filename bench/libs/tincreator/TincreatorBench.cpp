// createTin against the reference: the same triangles built from precomputed
// section points, registered through PointFactory and added with
// Tin::addTriangle. Each pair runs on one input; compare their times.
#include <cmath>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "MoldSweep.h"
#include "tin/core/PointFactory.h"
#include "tin/core/Tin.h"
#include "tincreator/util/TinFromMoldPathCreator.h"

namespace {

using tin::core::Point;
using tincreator::util::TinFromMoldPathCreator;

// A winding path of n vertices, 5 m apart, turning a few degrees at each.
std::vector<Point> windingPath(int n)
{
    std::vector<Point> path;
    double x = 0, y = 0, heading = 0;
    for (int i = 0; i < n; ++i) {
        path.emplace_back(x, y, 10 + 0.01 * i);
        heading += 0.08 * std::sin(i * 0.05);
        x += 5 * std::cos(heading);
        y += 5 * std::sin(heading);
    }
    return path;
}

// A staircase of 10 m treads and 0.5 m risers: every riser is too short for
// its corners and collapses.
std::vector<Point> staircase(int n)
{
    std::vector<Point> path;
    for (int i = 0; i < n; ++i) path.emplace_back(10.0 * ((i + 1) / 2), 0.5 * (i / 2), 0.0);
    return path;
}

mold::core::Mold wideMold(int n)
{
    std::vector<double> l, h;
    for (int i = 0; i < n; ++i) {
        l.push_back(-10 + 20.0 * i / (n - 1));
        h.push_back(std::cos(l.back() / 4));
    }
    return mold::core::Mold(mold::core::Mold::Add, l, h, 0, 0);
}

const mold::core::Mold& moldFor(int pathKind)
{
    static const mold::core::Mold wide = wideMold(50);
    static const mold::core::Mold narrow(mold::core::Mold::Add, {-3, 0, 3}, {-1, 1, 1}, 0, 0);
    return pathKind == 0 ? wide : narrow;
}

std::vector<Point> pathFor(int pathKind, int n) { return pathKind == 0 ? windingPath(n) : staircase(n); }

tin::core::Tin referenceBuild(const std::vector<tincreator::util::Section>& sections)
{
    tin::core::PointFactory& factory = tin::core::PointFactory::instance();
    tin::core::Tin tin;
    std::vector<std::shared_ptr<Point>> previous, current;
    for (std::size_t k = 0; k < sections.size(); ++k) {
        current.clear();
        for (const Point& p : sections[k]) current.push_back(factory.factory(p, false));
        if (k > 0) {
            for (std::size_t i = 0; i + 1 < current.size(); ++i) {
                tin.addTriangle(previous[i], current[i], current[i + 1]);
                tin.addTriangle(previous[i + 1], current[i + 1], previous[i]);
            }
        }
        previous.swap(current);
    }
    return tin;
}

// Times build(); releasing the TIN is left out of the time.
template <class Build>
void timeBuilds(benchmark::State& state, Build build)
{
    std::size_t triangles = 0;
    for (auto _ : state) {
        auto tin = std::make_unique<tin::core::Tin>(build());
        triangles = tin->allTriangles().size();
        state.PauseTiming();
        tin.reset();
        state.ResumeTiming();
    }
    state.counters["triangles"] = static_cast<double>(triangles);
}

// Arguments: path kind (0 winding with a 50-vertex mold, 1 staircase with a
// 3-vertex mold) and the number of path vertices.
void BM_CreateTin(benchmark::State& state)
{
    const int kind = static_cast<int>(state.range(0));
    TinFromMoldPathCreator creator(moldFor(kind), pathFor(kind, static_cast<int>(state.range(1))));
    timeBuilds(state, [&] { return creator.createTin(false, {}, TinFromMoldPathCreator::None); });
}

void BM_Reference(benchmark::State& state)
{
    const int kind = static_cast<int>(state.range(0));
    const auto sections =
        tincreator::util::sweepMold(moldFor(kind), pathFor(kind, static_cast<int>(state.range(1))), false, {});
    timeBuilds(state, [&] { return referenceBuild(sections); });
}

// The sweep alone, to show that settling a long staircase stays linear.
void BM_Sweep(benchmark::State& state)
{
    const int kind = static_cast<int>(state.range(0));
    const std::vector<Point> path = pathFor(kind, static_cast<int>(state.range(1)));
    for (auto _ : state) benchmark::DoNotOptimize(tincreator::util::sweepMold(moldFor(kind), path, false, {}));
    state.SetComplexityN(state.range(1));
}

} // namespace

BENCHMARK(BM_Reference)->Args({0, 1000})->Args({1, 10000})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CreateTin)->Args({0, 1000})->Args({1, 10000})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sweep)->Args({1, 10000})->Args({1, 40000})->Args({1, 160000})->Unit(benchmark::kMillisecond);
