// The runner on random points: in process against the helper program.
#include <meshworker/MeshWorker.h>
#include <meshworker/TriangleProcess.h>

#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <cstring>
#include <random>
#include <vector>

namespace {

// The four corners of the square come first, so an argument of 100,000 gives 100,004 points.
std::vector<double> randomPoints(int n) { return bench::randomSquarePoints(n, 77); }

void runRunner(benchmark::State& state, bool sameProcess)
{
    const std::vector<double> pts = randomPoints(static_cast<int>(state.range(0)));
    // The outline of the square as index pairs; it relies on the corners being points 0 to 3, in
    // order around the square.
    const std::vector<int> segs = {0, 1, 1, 2, 2, 3, 3, 0};
    for (auto _ : state) {
        triangleio_t out;
        std::memset(&out, 0, sizeof(out));
        meshworker::TriangleProcess::execute("epjzQ", pts, {}, segs, {}, {}, {}, &out, sameProcess);
        benchmark::DoNotOptimize(out.trianglelist);
        // The arrays are freed inside the timed loop, so both ways of running carry that cost.
        meshworker::MeshWorker::freeTriangleIo(&out);
    }
}

void BM_RunnerInProcess(benchmark::State& state) { runRunner(state, true); }
void BM_RunnerHelper(benchmark::State& state) { runRunner(state, false); }

} // namespace

BENCHMARK(BM_RunnerInProcess)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunnerHelper)->Arg(100000)->Unit(benchmark::kMillisecond);
