// Overlays of two TINs that cross everywhere, at 10k, 100k, 300k and 1M
// triangles each, against the building of the same pair from their points
// (PointSetToTin) in the same run. The first TIN covers a square, the second
// the same square turned by 0.1 rad about its centre; both are Delaunay
// networks of random points at one point per unit area, so their sides cross
// everywhere. The second surface differs from the first by a wave of short
// period in both directions on a longer wave: the surfaces cross along
// closed loops (islands) and along lines that wind through the whole
// overlap, at the same density per triangle at every size.
//
// Argument 0 is the operation (0 the yardstick, building both TINs from
// their points; 1 to 7 add, sub, addOver, subOver, overwrite,
// overwrite_deleteLonelyRegions, cut and fill), argument 1 the triangles of
// each TIN. us_per_nlogn is the CPU time of one call over n log2 n (n the
// triangles of one TIN); x_yardstick its CPU time over that of building the
// pair when it was made; peak_growth_MB the peak resident growth of the
// call. The pair is built once per size and kept for that size's cases; run
// the sizes in separate processes for their own peak_rss_MB, the 1M size
// under flock (several GB); the 300k and 1M sizes are registered only with
// TINOVERLAY_BENCH_LARGE=1.
#include <time.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include "tin/core/PointSet.h"
#include "tin/core/Tin.h"
#include "tin/util/PointSetToTin.h"
#include "tin/util/TinModifier.h"

using tin::core::Point;
using tin::core::PointSet;
using tin::core::Tin;
using tin::util::PointSetToTin;
using tin::util::TinModifier;

namespace {

const double TURN = 0.1;

double firstSurface(double x, double y) { return 2 * std::sin(0.05 * x) + 1.5 * std::cos(0.07 * y); }

// Islands on a wave of period 23 by 19, on a long wave that joins them into
// winding strips where it is low.
double secondSurface(double x, double y)
{
    const double twoPi = 2 * M_PI;
    return firstSurface(x, y) + std::sin(twoPi * x / 23) * std::sin(twoPi * y / 19) +
           0.3 * std::sin(twoPi * (x - 0.5 * y) / 61);
}

// Random points in the square [0, side]^2 with its corners, turned by angle
// about the square's centre.
PointSet pointSet(int points, double side, double angle, unsigned seed, const std::function<double(double, double)>& z)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> d(0.0, side);
    const double c = std::cos(angle), s = std::sin(angle), m = side / 2;
    PointSet set;
    auto add = [&](double u, double v) {
        const double x = m + (u - m) * c - (v - m) * s, y = m + (u - m) * s + (v - m) * c;
        set.addPoint(Point(x, y, z(x, y)));
    };
    add(0, 0);
    add(side, 0);
    add(side, side);
    add(0, side);
    for (int i = 0; i < points; ++i) {
        const double u = d(gen);
        add(u, d(gen));
    }
    return set;
}

double cpuSeconds()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec + 1e-9 * t.tv_nsec;
}

struct Pair {
    int triangles = 0;
    // CPU seconds of building both TINs from their points.
    double buildSeconds = 0;
    PointSet firstPoints;
    PointSet secondPoints;
    std::unique_ptr<Tin> first;
    std::unique_ptr<Tin> second;
};

// The pair of about `triangles` triangles each; one size is kept at a time.
Pair& pair(int triangles)
{
    static std::unique_ptr<Pair> kept;
    if (kept && kept->triangles == triangles) return *kept;
    kept.reset();
    std::unique_ptr<Pair> p(new Pair);
    p->triangles = triangles;
    const int points = triangles / 2;
    const double side = std::sqrt(static_cast<double>(points));
    p->firstPoints = pointSet(points, side, 0, 1, firstSurface);
    p->secondPoints = pointSet(points, side, TURN, 2, secondSurface);
    const double start = cpuSeconds();
    p->first.reset(new Tin(PointSetToTin::convertCleanPointSet(p->firstPoints, false, false)));
    p->second.reset(new Tin(PointSetToTin::convertCleanPointSet(p->secondPoints, false, false)));
    p->buildSeconds = cpuSeconds() - start;
    // Spatial indexes are made once, as in an editor session.
    double z = 0;
    p->first->interpolatedElevation(Point(side / 2, side / 2, 0), &z);
    p->second->interpolatedElevation(Point(side / 2, side / 2, 0), &z);
    kept = std::move(p);
    return *kept;
}

// Times body once per iteration; what it leaves behind is freed apart.
void timed(benchmark::State& state, const Pair& p, const std::function<std::unique_ptr<Tin>()>& body)
{
    const double n = static_cast<double>(p.first->allTriangles().size());
    double cpu = 0;
    double growth = 0;
    std::size_t size = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const double base = bench::startGrowth();
        state.ResumeTiming();
        const double start = cpuSeconds();
        std::unique_ptr<Tin> result = body();
        cpu += cpuSeconds() - start;
        state.PauseTiming();
        growth = std::max(growth, bench::growthSince(base));
        size = result ? result->allTriangles().size() : 0;
        result.reset();
        state.ResumeTiming();
    }
    cpu /= static_cast<double>(state.iterations());
    state.counters["triangles"] = n;
    state.counters["resultTriangles"] = static_cast<double>(size);
    state.counters["us_per_nlogn"] = 1e6 * cpu / (n * std::log2(n));
    state.counters["x_yardstick"] = cpu / p.buildSeconds;
    state.counters["peak_growth_MB"] = growth;
    state.counters["peak_rss_MB"] = bench::peakMegabytes();
}

enum Operation { BUILD, ADD, SUB, ADD_OVER, SUB_OVER, OVERWRITE, OVERWRITE_LONELY, CUT_AND_FILL };

const char* const OPERATION_NAMES[] = {"build pair (yardstick)", "add",       "sub", "addOver", "subOver", "overwrite",
                                       "overwriteDeleteLonely",  "cutAndFill"};

// Argument 0 the operation, 1 the triangles of each TIN. The yardstick,
// BUILD, makes both TINs of the pair from their points.
void BM_Overlay(benchmark::State& state)
{
    const Operation op = static_cast<Operation>(state.range(0));
    Pair& p = pair(static_cast<int>(state.range(1)));
    state.SetLabel(OPERATION_NAMES[op]);
    bool ok = true;
    double above = 0, below = 0;
    timed(state, p, [&]() {
        std::unique_ptr<Tin> result;
        switch (op) {
        case BUILD: {
            result.reset(new Tin(PointSetToTin::convertCleanPointSet(p.firstPoints, false, false)));
            const Tin second = PointSetToTin::convertCleanPointSet(p.secondPoints, false, false);
            benchmark::DoNotOptimize(second.allTriangles().size());
            break;
        }
        case ADD: result.reset(new Tin(TinModifier::add(*p.first, *p.second, &ok))); break;
        case SUB: result.reset(new Tin(TinModifier::sub(*p.first, *p.second, &ok))); break;
        case ADD_OVER: result.reset(new Tin(TinModifier::addOver(*p.first, *p.second, &ok))); break;
        case SUB_OVER: result.reset(new Tin(TinModifier::subOver(*p.first, *p.second, &ok))); break;
        case OVERWRITE: result.reset(new Tin(TinModifier::overwrite(*p.first, *p.second, &ok))); break;
        case OVERWRITE_LONELY:
            result.reset(new Tin(TinModifier::overwrite_deleteLonelyRegions(*p.first, *p.second, &ok)));
            break;
        case CUT_AND_FILL: TinModifier::calculateDifferences(*p.first, *p.second, &ok, &above, &below); break;
        }
        return result;
    });
    if (!ok) state.SkipWithError("overlay failed");
    if (op == CUT_AND_FILL) {
        state.counters["above"] = above;
        state.counters["below"] = below;
    }
}

// Size by size, the yardstick first, then every operation on the same pair;
// the small sizes are run more than once (the mean is reported).
int iterationsFor(int op, int n)
{
    if (n <= 10000) return op == BUILD ? 20 : 3;
    if (n <= 100000) return op == BUILD ? 5 : 1;
    return 1;
}

// The 300k and 1M sizes (3 and 8 GB, minutes each) only on request
// (TINOVERLAY_BENCH_LARGE=1), so that a plain run stays quick.
void registerAll()
{
    std::vector<int> sizes{10000, 100000};
    const char* large = std::getenv("TINOVERLAY_BENCH_LARGE");
    if (large && std::strcmp(large, "1") == 0) sizes.insert(sizes.end(), {300000, 1000000});
    for (int n : sizes) {
        for (int op = BUILD; op <= CUT_AND_FILL; ++op) {
            benchmark::RegisterBenchmark("BM_Overlay", BM_Overlay)
                ->Args({op, n})
                ->Unit(benchmark::kMillisecond)
                ->Iterations(iterationsFor(op, n));
        }
    }
}

const bool REGISTERED = (registerAll(), true);

} // namespace
