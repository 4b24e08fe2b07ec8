// "pjzQ" on random points in a square with its four sides as segments:
// our engine (create + copy out) against a plain CGAL constrained Delaunay
// triangulation of the same points: at most 1.5 times its time. growth_MB is
// the peak resident growth of one run; peak_rss_MB is the process peak.
#include <triangle.h>

#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>

#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <sys/resource.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

typedef CGAL::Exact_predicates_inexact_constructions_kernel K;
// The kernel decides orientation tests exactly but keeps coordinates as doubles. The tag also lets
// constraints cross, though here the four sides meet only at corners.
typedef CGAL::Constrained_Delaunay_triangulation_2<K, CGAL::Default, CGAL::Exact_predicates_tag> PlainCdt;

std::vector<double> randomPoints(int n) { return bench::randomSquarePoints(n); }

void BM_EnginePjzQ(benchmark::State& state)
{
    std::vector<double> pts = randomPoints(static_cast<int>(state.range(0)));
    // Pairs of zero-based point indices, matching the z switch: 0-1, 1-2, 2-3 and 3-0 close the
    // ring. They rely on the first four points being the corners of the square in ring order.
    std::vector<int> segs = {0, 1, 1, 2, 2, 3, 3, 0};
    for (auto _ : state) {
        state.PauseTiming();
        const double base = bench::startGrowth();
        state.ResumeTiming();
        triangleio_t in, out;
        // Both structs start as all null and zero, so optional inputs count as absent and the free
        // loop below never reads an uninitialised pointer.
        std::memset(&in, 0, sizeof(in));
        std::memset(&out, 0, sizeof(out));
        in.pointlist = pts.data();
        // The list holds x and y in turn, two doubles per point.
        in.numberofpoints = static_cast<int>(pts.size() / 2);
        in.segmentlist = segs.data();
        in.numberofsegments = 4;
        triangle_context* ctx = triangle_context_create();
        triangle_context_options(ctx, "pjzQ");
        // The copy runs only when the mesh was created.
        if (triangle_mesh_create(ctx, &in) != TRI_OK || triangle_mesh_copy(ctx, &out, 1, 1) != TRI_OK) {
            state.SkipWithError("engine failed");
        }
        benchmark::DoNotOptimize(out.trianglelist);
        state.PauseTiming();
        // Read while the context and the copied arrays are both still alive, so the growth covers
        // both. Each iteration overwrites the counter.
        state.counters["growth_MB"] = bench::growthSince(base);
        state.ResumeTiming();
        // The copied arrays are released one by one, apart from the context. This clean-up is
        // timed, as is the destruction of the triangulation in BM_PlainCgalCdt.
        for (void* p : {(void*)out.pointlist, (void*)out.trianglelist, (void*)out.neighborlist, (void*)out.segmentlist,
                        (void*)out.segmentmarkerlist, (void*)out.edgelist, (void*)out.edgemarkerlist}) {
            triangle_free(p);
        }
        triangle_context_destroy(ctx);
    }
    state.counters["peak_rss_MB"] = bench::peakMegabytes();
}

void BM_PlainCgalCdt(benchmark::State& state)
{
    std::vector<double> raw = randomPoints(static_cast<int>(state.range(0)));
    // Converted before the loop, so the timed part holds CGAL's work only.
    std::vector<K::Point_2> pts;
    for (size_t i = 0; i < raw.size(); i += 2) {
        pts.emplace_back(raw[i], raw[i + 1]);
    }
    for (auto _ : state) {
        state.PauseTiming();
        const double base = bench::startGrowth();
        state.ResumeTiming();
        PlainCdt cdt;
        cdt.insert(pts.begin(), pts.end());
        for (int k = 0; k < 4; ++k) {
            // The modulo closes the ring: k = 3 joins point 3 to point 0.
            cdt.insert_constraint(pts[k], pts[(k + 1) % 4]);
        }
        benchmark::DoNotOptimize(cdt.number_of_faces());
        state.PauseTiming();
        state.counters["growth_MB"] = bench::growthSince(base);
        state.ResumeTiming();
    }
    state.counters["peak_rss_MB"] = bench::peakMegabytes();
}

} // namespace

BENCHMARK(BM_EnginePjzQ)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainCgalCdt)->Arg(1000000)->Unit(benchmark::kMillisecond);
