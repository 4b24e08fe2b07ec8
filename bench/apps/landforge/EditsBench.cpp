// A path edit (a 200 m straight path, the trapezoid mold L -3, -1, 1, 3,
// H 0, 1, 1, 0) applied to flat terrains of 1 m cells with about 100k and
// 1M triangles; then the edit taken out (undo) and put back (redo) through
// its recorded triangles. The terrain's spatial index is built before the
// timing, as the editor's first paint builds it.

#include "BenchApp.h"

#include "edits/GeoEditSurfaceItem.h"

#include "tin/core/PointFactory.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <map>
#include <memory>

namespace {

using tin::core::Tin;

const Tin& flat(int n)
{
    static std::map<int, std::unique_ptr<Tin>> cache;
    auto& slot = cache[n];
    if (!slot) {
        slot = std::make_unique<Tin>();
        auto& factory = tin::core::PointFactory::instance();
        std::vector<std::shared_ptr<tin::core::Point>> points;
        for (int j = 0; j <= n; ++j) {
            for (int i = 0; i <= n; ++i) {
                points.push_back(factory.factory(tin::core::Point(i, j, 0.0), false));
            }
        }
        auto at = [&](int i, int j) { return points[static_cast<std::size_t>(j * (n + 1) + i)]; };
        for (int j = 0; j < n; ++j) {
            for (int i = 0; i < n; ++i) {
                slot->addTriangle(at(i, j), at(i + 1, j), at(i + 1, j + 1));
                slot->addTriangle(at(i, j), at(i + 1, j + 1), at(i, j + 1));
            }
        }
    }
    return *slot;
}

void replace(Tin* tin, const Tin& out, const Tin& in)
{
    for (const auto& t : out.allTriangles()) {
        tin->removeTriangle(t);
    }
    for (const auto& t : in.allTriangles()) {
        tin->addTriangle(t);
    }
}

// state.range(0): cells per side. Reports apply, undo and redo seconds.
void BM_PathEdit(benchmark::State& state)
{
    landforgebench::app();
    const int n = static_cast<int>(state.range(0));
    const double y = n / 2 + 0.37;
    const double x0 = n / 2 - 100 + 0.21;
    const std::vector<tin::core::Point> path{{x0, y, 0.0}, {x0 + 200, y, 0.0}};
    const mold::core::Mold mold(mold::core::Mold::Add, {-3, -1, 1, 3}, {0, 1, 1, 0}, 0, 0);
    double apply = 0, undo = 0, redo = 0;
    for (auto _ : state) {
        Tin tin(flat(n));
        landforge::GeoEditSurfaceItem edit(QStringLiteral("bench"), path, false, QStringLiteral("m"), mold, nullptr);
        // The editor's TIN has its spatial index from the first paint.
        tin.findTrianglesIntersectRect(tin::core::Rect(0, 0, 1, 1));
        auto t0 = std::chrono::steady_clock::now();
        bool ok = false;
        edit.mergeInto(tin, &ok);
        replace(&tin, *edit.removedTin(), *edit.addedTin());
        auto t1 = std::chrono::steady_clock::now();
        replace(&tin, *edit.addedTin(), *edit.removedTin());
        auto t2 = std::chrono::steady_clock::now();
        replace(&tin, *edit.removedTin(), *edit.addedTin());
        auto t3 = std::chrono::steady_clock::now();
        if (!ok) {
            state.SkipWithError("merge failed");
        }
        apply += std::chrono::duration<double>(t1 - t0).count();
        undo += std::chrono::duration<double>(t2 - t1).count();
        redo += std::chrono::duration<double>(t3 - t2).count();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    const double k = static_cast<double>(state.iterations());
    state.counters["apply_s"] = apply / k;
    state.counters["undo_s"] = undo / k;
    state.counters["redo_s"] = redo / k;
    state.counters["triangles"] = 2.0 * n * n;
}

} // namespace

BENCHMARK(BM_PathEdit)->Arg(224)->Arg(707)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
