#pragma once

// Helpers of the TIN benchmarks: one triangulation engine run with its
// output freed, and a TIN released with the timing paused.

#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>
#include <meshworker/TriangleProcess.h>

namespace bench {

// Runs the engine in process with the given switches on the points (x, y
// pairs) and segments (index pairs), and frees every output array.
inline void runEngine(const char* switches, const std::vector<double>& xy, const std::vector<int>& segments)
{
    triangleio_t out;
    std::memset(&out, 0, sizeof(out));
    meshworker::TriangleProcess::execute(switches, xy, {}, segments, {}, {}, {}, &out, true);
    benchmark::DoNotOptimize(out.trianglelist);
    for (void* p : {(void*)out.pointlist, (void*)out.trianglelist, (void*)out.neighborlist, (void*)out.segmentlist,
                    (void*)out.segmentmarkerlist, (void*)out.edgelist, (void*)out.edgemarkerlist}) {
        if (p) triangle_free(p);
    }
}

// Drops the object with the timing paused and records how long that took
// (release_ms): releasing a result is the caller's matter.
template <class T>
void releaseApart(benchmark::State& state, std::unique_ptr<T>& object)
{
    state.PauseTiming();
    const auto start = std::chrono::steady_clock::now();
    object.reset();
    state.counters["release_ms"] =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    state.ResumeTiming();
}

} // namespace bench
