// Adding a patch of about 10k triangles onto terrains of 100k and 1M
// triangles with the same cell size: the work should follow the patch, not
// the terrain.
#include <cmath>
#include <functional>
#include <map>
#include <memory>

#include <benchmark/benchmark.h>

#include "tin/core/Point.h"
#include "tin/core/Tin.h"
#include "tin/util/TinModifier.h"

using tin::core::Point;
using tin::core::Tin;

namespace {

const int PATCH_CELLS = 71;

// n x n cells with the corners at(i, j), two triangles per cell.
std::unique_ptr<Tin> cells(int n, const std::function<Point(int, int)>& at)
{
    std::unique_ptr<Tin> t(new Tin());
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            t->addTriangle(at(i, j), at(i + 1, j), at(i + 1, j + 1));
            t->addTriangle(at(i, j), at(i + 1, j + 1), at(i, j + 1));
        }
    }
    return t;
}

// n x n unit cells from (x0, y0).
std::unique_ptr<Tin> grid(double x0, double y0, int n, const std::function<double(double, double)>& z)
{
    return cells(n, [&](int i, int j) { return Point(x0 + i, y0 + j, z(x0 + i, y0 + j)); });
}

// Times op; the result is freed outside the timing, as an editor keeps the
// replaced surface for undo. Returns the result's triangle count.
std::size_t timeOverlay(benchmark::State& state, const std::function<Tin(bool*)>& op)
{
    bool ok = false;
    std::size_t size = 0;
    for (auto _ : state) {
        std::unique_ptr<Tin> result(new Tin(op(&ok)));
        size = result->allTriangles().size();
        benchmark::DoNotOptimize(size);
        state.PauseTiming();
        result.reset();
        state.ResumeTiming();
    }
    if (!ok) state.SkipWithError("overlay failed");
    state.counters["resultTriangles"] = static_cast<double>(size);
    return size;
}

struct Scene {
    std::unique_ptr<Tin> terrain;
    std::unique_ptr<Tin> patch;
};

const Scene& scene(int cells)
{
    static std::map<int, Scene> scenes;
    auto found = scenes.find(cells);
    if (found != scenes.end()) return found->second;
    Scene s;
    s.terrain = grid(0, 0, cells, [](double x, double y) { return 2 * std::sin(0.05 * x) + 1.5 * std::cos(0.07 * y); });
    // A dome in the middle, offset by a fraction of a cell so that its edges
    // cross the terrain's; it rises above the terrain in its centre only.
    const double origin = cells / 2 - PATCH_CELLS / 2 + 0.37;
    const double centre = origin + PATCH_CELLS / 2.0;
    s.patch = grid(origin, origin, PATCH_CELLS,
                   [centre](double x, double y) { return 4.0 - 0.15 * std::hypot(x - centre, y - centre); });
    // Spatial indexes are made once, as in an editor session.
    bool ok = false;
    tin::util::TinModifier::add(*s.terrain, *s.patch, &ok);
    return scenes.emplace(cells, std::move(s)).first->second;
}

void BM_AddPatch(benchmark::State& state)
{
    const Scene& s = scene(static_cast<int>(state.range(0)));
    timeOverlay(state, [&](bool* ok) { return tin::util::TinModifier::add(*s.terrain, *s.patch, ok); });
    state.counters["terrainTriangles"] = static_cast<double>(s.terrain->allTriangles().size());
}

// Two TINs of 224 x 224 cells (100352 triangles each), the second turned by
// 0.1 rad about the first's centre so that sides cross everywhere, with
// surfaces that cross along many lines.
void BM_AddTwoLarge(benchmark::State& state)
{
    const int n = 224;
    static std::unique_ptr<Tin> first, second;
    if (!first) {
        first = grid(0, 0, n, [](double x, double y) { return 2 * std::sin(0.05 * x) + 1.5 * std::cos(0.07 * y); });
        const double c = std::cos(0.1), s = std::sin(0.1), m = n / 2.0;
        second = cells(n, [&](int i, int j) {
            const double x = m + (i - m) * c - (j - m) * s, y = m + (i - m) * s + (j - m) * c;
            return Point(x, y, 1.8 * std::sin(0.06 * y + 0.5) + 0.01 * (x - m));
        });
    }
    timeOverlay(state, [&](bool* ok) {
        return state.range(0) == 0 ? tin::util::TinModifier::add(*first, *second, ok)
                                   : tin::util::TinModifier::sub(*first, *second, ok);
    });
}

} // namespace

BENCHMARK(BM_AddTwoLarge)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

// 224 x 224 x 2 = 100352 and 707 x 707 x 2 = 999698 triangles; the patch has
// 71 x 71 x 2 = 10082.
BENCHMARK(BM_AddPatch)->Arg(224)->Arg(707)->Unit(benchmark::kMillisecond)->Iterations(3);
