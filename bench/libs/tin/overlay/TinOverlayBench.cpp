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

// n x n unit cells from (x0, y0), two triangles per cell.
std::unique_ptr<Tin> grid(double x0, double y0, int n, const std::function<double(double, double)>& z)
{
    std::unique_ptr<Tin> t(new Tin());
    auto at = [&](int i, int j) { return Point(x0 + i, y0 + j, z(x0 + i, y0 + j)); };
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            t->addTriangle(at(i, j), at(i + 1, j), at(i + 1, j + 1));
            t->addTriangle(at(i, j), at(i + 1, j + 1), at(i, j + 1));
        }
    }
    return t;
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
    bool ok = false;
    std::size_t size = 0;
    for (auto _ : state) {
        std::unique_ptr<Tin> result(new Tin(tin::util::TinModifier::add(*s.terrain, *s.patch, &ok)));
        size = result->allTriangles().size();
        benchmark::DoNotOptimize(size);
        // An editor keeps the replaced surface for undo; freeing a result
        // is not part of the edit.
        state.PauseTiming();
        result.reset();
        state.ResumeTiming();
    }
    if (!ok) state.SkipWithError("overlay failed");
    state.counters["terrainTriangles"] = static_cast<double>(s.terrain->allTriangles().size());
    state.counters["resultTriangles"] = static_cast<double>(size);
}

} // namespace

// 224 x 224 x 2 = 100352 and 707 x 707 x 2 = 999698 triangles; the patch has
// 71 x 71 x 2 = 10082.
BENCHMARK(BM_AddPatch)->Arg(224)->Arg(707)->Unit(benchmark::kMillisecond)->Iterations(3);
