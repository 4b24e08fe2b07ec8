// timeavg3d's read-and-add loop over ten stored solutions of an n^3 grid with
// every row in use, against a plain loop that reads the same arrays through
// the same entry points into one buffer.

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "BenchSupport.h"
#include "timeavg3d/TimeAverage.h"
#include "umbolib/CalcFile.h"
#include "umbolib/umbolib.h"

namespace {

// Measures what averaging costs on top of reading. A temporary result file of ten solutions is
// written first, outside the timed loops, and both benchmarks then open it and go through its
// solutions in order. One hands each solution to readAndAdd, the other reads the same arrays into
// buffers it overwrites, so the gap between them is the work beyond plain reading.
constexpr int kSolutions = 10;

// Keeps one file at a time: a call with the same n returns the existing path, another n replaces
// the file.
std::string resultFile(int n)
{
    static std::string path;
    static int made = 0;
    // The result file is a few GB: it goes when the program ends.
    static const struct Remover {
        // Statics are destroyed in reverse order of construction, so path, declared first, is
        // still alive here.
        ~Remover()
        {
            if (!path.empty()) std::filesystem::remove(path);
        }
    } remover;
    if (made == n) return path;
    // The process id keeps two runs at the same time from writing to one file.
    path =
        (std::filesystem::temp_directory_path() / ("timeavg3d_bench_" + std::to_string(::getpid()) + ".cgn")).string();
    std::filesystem::remove(path);
    const std::size_t nn = std::size_t(n) * n * n;
    std::vector<double> x(nn), y(nn), z(nn), v(nn);
    // The first index runs fastest. For n = 50, i = 2603 gives x = 3, y = 2 and z = 1.
    for (std::size_t i = 0; i < nn; ++i) {
        x[i] = double(i % n);
        y[i] = double((i / n) % n);
        z[i] = double(i / (std::size_t(n) * n));
    }
    umbolib::CalcFile f(path, umbolib::OpenMode::Create);
    f.writeInteger(umbolib::Scope::top(), "m_bed", 1);
    f.writeInteger(umbolib::Scope::top(), "i_SED", 3);
    f.writeInteger(umbolib::Scope::top(), "i_DRIFT", 1);
    f.writeStructuredGrid3d(n, n, n, x, y, z);
    for (int s = 1; s <= kSolutions; ++s) {
        f.startSolution();
        f.writeSolutionTime(10.0 * s);
        f.writeSolutionCoordinates(x.data(), y.data(), z.data(), nn);
        for (const auto& row : timeavg3d::averagedFields()) {
            // Values differ by node and solution: s = 3 and i = 2000 give 5.0. The plain mean over
            // the ten solutions is 5.5 + 0.001 * i.
            for (std::size_t i = 0; i < nn; ++i) v[i] = s + 0.001 * double(i);
            f.writeSolutionValues(row.name, umbolib::Location::Node, v.data(), nn);
        }
        f.writeBaseIterative("Q", 1.0 * s, false);
        f.endSolution();
    }
    f.close();
    made = n;
    return path;
}

int openRead(const std::string& path)
{
    int mode = UMBO_MODE_READ, fid = 0, ier = 0;
    // The entry point follows the Fortran convention: arguments go by pointer, and the string's
    // length follows as a value at the end.
    CG_UMBO_OPEN_F2C(path.c_str(), &mode, &fid, &ier, int(path.size()));
    return fid;
}

void BM_ReadAndAdd(benchmark::State& state)
{
    const int n = int(state.range(0));
    const std::string path = resultFile(n);
    const int fid = openRead(path);
    // The program allocates its arrays once per run, as here.
    timeavg3d::AverageState avg;
    // The same 1, 3, 1 that resultFile writes as m_bed, i_SED and i_DRIFT.
    avg.sw = {1, 3, 1};
    for (auto _ : state) {
        avg.allocate(n, n, n);
        for (int s = 1; s <= kSolutions; ++s) {
            avg.time = 10.0 * s;
            ++avg.itime;
            timeavg3d::readAndAdd(avg, fid, s);
        }
        benchmark::DoNotOptimize(avg.sumX.data());
    }
    int ier = 0;
    CG_UMBO_CLOSE_F2C(&fid, &ier);
    state.counters["peak_MB"] = bench::peakMegabytes();
}

void BM_PlainReads(benchmark::State& state)
{
    const int n = int(state.range(0));
    const std::string path = resultFile(n);
    const int fid = openRead(path);
    const std::size_t nn = std::size_t(n) * n * n;
    // Allocated outside the timed loop, unlike the arrays of BM_ReadAndAdd; v is reused for every
    // field.
    std::vector<double> x(nn), y(nn), z(nn), v(nn);
    for (auto _ : state) {
        int ier = 0;
        for (int s = 1; s <= kSolutions; ++s) {
            CG_UMBO_READ_SOL_GRID3D_COORDS_F2C(&fid, &s, x.data(), y.data(), z.data(), &ier);
            for (const auto& row : timeavg3d::averagedFields())
                CG_UMBO_READ_SOL_NODE_REAL_F2C(&fid, &s, row.name, v.data(), &ier, int(std::strlen(row.name)));
            double q = 0;
            CG_UMBO_READ_SOL_BASEITERATIVE_REAL_F2C(&fid, &s, "Q", &q, &ier, 1);
            benchmark::DoNotOptimize(q);
        }
        benchmark::DoNotOptimize(v.data());
    }
    int ier = 0;
    CG_UMBO_CLOSE_F2C(&fid, &ier);
}

// Wall time is used because waiting for the disk does not show up in processor time.
BENCHMARK(BM_PlainReads)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadAndAdd)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
