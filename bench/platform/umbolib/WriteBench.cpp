// Result writing: outputs of node arrays through the solver entry points,
// against the same bytes written with plain HDF5.
#include "umbolib/CalcFile.h"
#include "umbolib/umbolib.h"

#include <benchmark/benchmark.h>
#include <hdf5.h>

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The time that the process spends in fdatasync (the commits' syncs) and
// the count of calls, counted by the definition below.
std::atomic<long long> g_syncNanoseconds{0};
std::atomic<long> g_syncs{0};

} // namespace

// umbolib's commits sync through this; it counts them and their time.
extern "C" int fdatasync(int fd)
{
    static const auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fdatasync"));
    const auto start = std::chrono::steady_clock::now();
    const int rc = real(fd);
    g_syncNanoseconds +=
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
    ++g_syncs;
    return rc;
}

// A commit with writes in place hides HDF5's signature (8 bytes at offset
// 0) before them and shows it after: the time in between, summed, is the
// window within which a cut leaves the file for umbolib to make whole.
std::atomic<long long> g_windowNanoseconds{0};
std::atomic<long> g_windows{0};
std::chrono::steady_clock::time_point g_hiddenAt;

extern "C" ssize_t pwrite(int fd, const void* buf, size_t n, off_t at)
{
    static const auto real = reinterpret_cast<ssize_t (*)(int, const void*, size_t, off_t)>(dlsym(RTLD_NEXT, "pwrite"));
    const bool signature = at == 0 && n == 8;
    const bool shown = signature && std::memcmp(buf, "\211HDF", 4) == 0;
    if (shown) {
        const ssize_t rc = real(fd, buf, n, at);
        g_windowNanoseconds +=
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - g_hiddenAt).count();
        ++g_windows;
        return rc;
    }
    if (signature) g_hiddenAt = std::chrono::steady_clock::now();
    return real(fd, buf, n, at);
}

namespace {

std::string tempFile(const char* name)
{
    return (std::filesystem::temp_directory_path() / (std::string("umbolib_bench_") + name)).string();
}

// A grid of about nodes nodes: a strip of nx by ny nodes split into triangles.
void writeGrid(const std::string& path, int nodes)
{
    int nx = 400, ny = std::max(2, nodes / nx);
    std::vector<double> x, y;
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            x.push_back(i);
            y.push_back(j);
        }
    std::vector<int> tri;
    for (int j = 0; j + 1 < ny; ++j)
        for (int i = 0; i + 1 < nx; ++i) {
            int a = j * nx + i + 1, b = a + 1, c = a + nx, d = c + 1;
            tri.insert(tri.end(), {a, b, d, a, d, c});
        }
    umbolib::CalcFile f(path, umbolib::OpenMode::Create);
    f.writeUnstructuredGrid2d(x, y, tri);
}

std::string arrayName(int k)
{
    char name[64];
    std::snprintf(name, sizeof name, "Dissolved Oxygen(%2dth_lay (g_m**3)", k + 1);
    return name;
}

void BM_UmbolibWrite(benchmark::State& state)
{
    int outputs = int(state.range(0)), arrays = int(state.range(1)), nodes = int(state.range(2));
    std::string path = tempFile("calc.cgn");
    std::size_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        writeGrid(path, nodes);
        int mode = UMBO_MODE_MODIFY, fid = 0, ier = 0, count = 0;
        CG_UMBO_OPEN_F2C(path.c_str(), &mode, &fid, &ier, int(path.size()));
        CG_UMBO_READ_GRID_NODECOUNT_F2C(&fid, &count, &ier);
        std::vector<double> values(std::size_t(count), 1.5);
        state.ResumeTiming();
        for (int s = 0; s < outputs; ++s) {
            double t = 60.0 * s;
            CG_UMBO_WRITE_SOL_START_F2C(&fid, &ier);
            CG_UMBO_WRITE_SOL_TIME_F2C(&fid, &t, &ier);
            for (int k = 0; k < arrays; ++k) {
                std::string name = arrayName(k);
                CG_UMBO_WRITE_SOL_NODE_REAL_F2C(&fid, name.c_str(), values.data(), &ier, int(name.size()));
            }
            CG_UMBO_WRITE_SOL_END_F2C(&fid, &ier);
            if (ier != 0) state.SkipWithError("write failed");
        }
        CG_UMBO_CLOSE_F2C(&fid, &ier);
        bytes += std::size_t(outputs) * std::size_t(arrays) * values.size() * sizeof(double);
    }
    state.SetBytesProcessed(int64_t(bytes));
    std::filesystem::remove(path);
}

void BM_PlainHdf5Write(benchmark::State& state)
{
    int outputs = int(state.range(0)), arrays = int(state.range(1)), nodes = int(state.range(2));
    int count = 400 * std::max(2, nodes / 400);
    std::string path = tempFile("plain.h5");
    std::vector<double> values(std::size_t(count), 1.5);
    std::size_t bytes = 0;
    for (auto _ : state) {
        hid_t file = H5Fcreate(path.c_str(), H5F_ACC_TRUNC, H5P_DEFAULT, H5P_DEFAULT);
        hsize_t dim = hsize_t(count);
        hid_t space = H5Screate_simple(1, &dim, nullptr);
        for (int s = 0; s < outputs; ++s) {
            std::string gname = "Output" + std::to_string(s + 1);
            hid_t group = H5Gcreate2(file, gname.c_str(), H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
            for (int k = 0; k < arrays; ++k) {
                std::string name = arrayName(k);
                hid_t set =
                    H5Dcreate2(group, name.c_str(), H5T_NATIVE_DOUBLE, space, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
                H5Dwrite(set, H5T_NATIVE_DOUBLE, H5S_ALL, H5S_ALL, H5P_DEFAULT, values.data());
                H5Dclose(set);
            }
            H5Gclose(group);
            H5Fflush(file, H5F_SCOPE_GLOBAL);
        }
        H5Sclose(space);
        H5Fclose(file);
        bytes += std::size_t(outputs) * std::size_t(arrays) * values.size() * sizeof(double);
    }
    state.SetBytesProcessed(int64_t(bytes));
    std::filesystem::remove(path);
}

// Output history: many outputs of one small array, as long runs write them.
// The file size and the time per output should stay flat as outputs grow.
void BM_UmbolibHistory(benchmark::State& state)
{
    int outputs = int(state.range(0));
    std::string path = tempFile("history.cgn");
    std::uintmax_t fileBytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            umbolib::CalcFile f(path, umbolib::OpenMode::Create);
            f.writeUnstructuredGrid2d({0, 1, 1, 0}, {0, 0, 1, 1}, {1, 2, 3, 1, 3, 4});
        }
        int mode = UMBO_MODE_MODIFY, fid = 0, ier = 0;
        CG_UMBO_OPEN_F2C(path.c_str(), &mode, &fid, &ier, int(path.size()));
        std::vector<double> values = {1.0, 2.0, 3.0, 4.0};
        state.ResumeTiming();
        for (int s = 0; s < outputs; ++s) {
            double t = 60.0 * s, q = 0.5 * s;
            CG_UMBO_WRITE_SOL_START_F2C(&fid, &ier);
            CG_UMBO_WRITE_SOL_TIME_F2C(&fid, &t, &ier);
            CG_UMBO_WRITE_SOL_NODE_REAL_F2C(&fid, "Depth", values.data(), &ier, 5);
            CG_UMBO_WRITE_SOL_BASEITERATIVE_REAL_F2C(&fid, "Discharge", &q, &ier, 9);
            CG_UMBO_WRITE_SOL_END_F2C(&fid, &ier);
            if (ier != 0) state.SkipWithError("write failed");
        }
        CG_UMBO_CLOSE_F2C(&fid, &ier);
        fileBytes = std::filesystem::file_size(path);
    }
    state.counters["file_bytes"] = double(fileBytes);
    state.counters["bytes_per_output"] = double(fileBytes) / outputs;
    std::filesystem::remove(path);
}

// One output as a solver writes it: four node arrays, a cell array and two
// base-iterative values.
void writeRunOutput(int fid, int s, const std::vector<double>& nodes, const std::vector<double>& cells, int& ier)
{
    double t = 10.0 * s, q = 0.5 * s;
    CG_UMBO_WRITE_SOL_START_F2C(&fid, &ier);
    CG_UMBO_WRITE_SOL_TIME_F2C(&fid, &t, &ier);
    for (const char* name : {"Depth", "Elevation", "VelocityX", "VelocityY"})
        CG_UMBO_WRITE_SOL_NODE_REAL_F2C(&fid, name, nodes.data(), &ier, int(std::strlen(name)));
    CG_UMBO_WRITE_SOL_CELL_REAL_F2C(&fid, "Shear", cells.data(), &ier, 5);
    CG_UMBO_WRITE_SOL_BASEITERATIVE_REAL_F2C(&fid, "Discharge", &q, &ier, 9);
    CG_UMBO_WRITE_SOL_BASEITERATIVE_INTEGER_F2C(&fid, "Iterations", &s, &ier, 10);
    CG_UMBO_WRITE_SOL_END_F2C(&fid, &ier);
}

struct RunTimes {
    double open = 0;       // the open of the file
    double twoOutputs = 0; // from the open's end to the end of the second output
    double whole = 0;      // open to close
};

// A run of `outputs` outputs on path. A rerun first hands the earlier
// results over.
void timedRun(const std::string& path, int outputs, bool rerun, RunTimes& times, int& ier)
{
    using Clock = std::chrono::steady_clock;
    const std::vector<double> nodes(800, 1.5), cells(399 * 2, 0.25);
    const auto start = Clock::now();
    int mode = UMBO_MODE_MODIFY, fid = 0;
    CG_UMBO_OPEN_F2C(path.c_str(), &mode, &fid, &ier, int(path.size()));
    const auto opened = Clock::now();
    times.open = std::chrono::duration<double>(opened - start).count();
    if (rerun) {
        const double all = -HUGE_VAL;
        CG_UMBO_REMOVE_SOL_AFTER_F2C(&fid, &all, &ier);
    }
    for (int s = 1; s <= outputs && ier == 0; ++s) {
        writeRunOutput(fid, s, nodes, cells, ier);
        if (s == 2) times.twoOutputs = std::chrono::duration<double>(Clock::now() - opened).count();
    }
    CG_UMBO_CLOSE_F2C(&fid, &ier);
    times.whole = std::chrono::duration<double>(Clock::now() - start).count();
}

// A finished file run again unchanged: the rerun's removal of the earlier
// outputs (its first two outputs, which carry the removal and the reading of
// the CGNS library's tree after it, against the first run's) per removed
// output, the open of the finished file, the rerun against the first run,
// and what the rerun adds to the file against what the first run's outputs
// take (the space of the removed outputs reused).
void BM_UmbolibRerun(benchmark::State& state)
{
    const int outputs = int(state.range(0));
    const std::string path = tempFile("rerun.cgn");
    RunTimes first, rerun;
    double growth = 0;
    for (auto _ : state) {
        writeGrid(path, 800);
        const double empty = double(std::filesystem::file_size(path));
        int ier = 0;
        timedRun(path, outputs, false, first, ier);
        const double finished = double(std::filesystem::file_size(path));
        timedRun(path, outputs, true, rerun, ier);
        if (ier != 0) state.SkipWithError("write failed");
        growth = (double(std::filesystem::file_size(path)) - finished) / (finished - empty);
    }
    state.counters["rerun_growth_over_outputs"] = growth;
    state.counters["first_s"] = first.whole;
    state.counters["rerun_s"] = rerun.whole;
    state.counters["rerun_over_first"] = rerun.whole / first.whole;
    state.counters["rerun_open_s"] = rerun.open;
    state.counters["removal_us_per_output"] = 1e6 * std::max(0.0, rerun.twoOutputs - first.twoOutputs) / outputs;
    std::filesystem::remove(path);
}

// A first run of `outputs` outputs (the rerun benchmark's outputs) on a new
// file: its time, the time of the commits' syncs within it (the journal's
// cost: the record and the writes in place each synced) and their count, the
// run's time against the run less those syncs, and the window with HDF5's
// signature hidden (a commit's mean, and its share of the run).
void BM_UmbolibFirstRun(benchmark::State& state)
{
    const int outputs = int(state.range(0));
    const std::string path = tempFile("first.cgn");
    RunTimes first;
    double syncSeconds = 0;
    long syncs = 0;
    for (auto _ : state) {
        writeGrid(path, 800);
        g_syncNanoseconds = 0;
        g_syncs = 0;
        g_windowNanoseconds = 0;
        g_windows = 0;
        int ier = 0;
        timedRun(path, outputs, false, first, ier);
        syncSeconds = 1e-9 * double(g_syncNanoseconds);
        syncs = g_syncs;
        if (ier != 0) state.SkipWithError("write failed");
    }
    state.counters["first_s"] = first.whole;
    state.counters["sync_s"] = syncSeconds;
    state.counters["syncs_per_output"] = double(syncs) / outputs;
    state.counters["first_over_without_syncs"] = first.whole / std::max(1e-9, first.whole - syncSeconds);
    state.counters["windows_per_output"] = double(g_windows) / outputs;
    state.counters["window_ms"] = g_windows > 0 ? 1e-6 * double(g_windowNanoseconds) / double(g_windows) : 0.0;
    state.counters["window_share"] = 1e-9 * double(g_windowNanoseconds) / first.whole;
    std::filesystem::remove(path);
}

// A first run and five reruns of it: the file's size after them against its
// size after the first run, and the median rerun against the first run.
void BM_UmbolibFiveReruns(benchmark::State& state)
{
    const int outputs = int(state.range(0));
    const std::string path = tempFile("five.cgn");
    double sizeRatio = 0, median = 0;
    for (auto _ : state) {
        writeGrid(path, 800);
        int ier = 0;
        RunTimes first, rerun;
        timedRun(path, outputs, false, first, ier);
        const double size = double(std::filesystem::file_size(path));
        std::vector<double> reruns;
        for (int k = 0; k < 5 && ier == 0; ++k) {
            timedRun(path, outputs, true, rerun, ier);
            reruns.push_back(rerun.whole / first.whole);
        }
        if (ier != 0) state.SkipWithError("write failed");
        std::sort(reruns.begin(), reruns.end());
        median = reruns.empty() ? 0 : reruns[reruns.size() / 2];
        sizeRatio = double(std::filesystem::file_size(path)) / size;
    }
    state.counters["size_after_five_over_first"] = sizeRatio;
    state.counters["median_rerun_over_first"] = median;
    std::filesystem::remove(path);
}

// Files of 1,000 and 4,000 outputs as well, when asked for
// (UMBOLIB_BENCH_LARGE=1): they take about a minute.
int registerLargeReruns()
{
    const char* large = std::getenv("UMBOLIB_BENCH_LARGE");
    if (large && std::strcmp(large, "1") == 0) {
        benchmark::RegisterBenchmark("BM_UmbolibRerun", BM_UmbolibRerun)
            ->Arg(1000)
            ->Arg(4000)
            ->Iterations(1)
            ->Unit(benchmark::kSecond)
            ->UseRealTime();
    }
    return 0;
}
const int g_largeReruns = registerLargeReruns();

} // namespace

// 100 outputs of 30 arrays on a 100k-node grid.
BENCHMARK(BM_UmbolibWrite)->Args({100, 30, 100000})->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_PlainHdf5Write)->Args({100, 30, 100000})->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
// 500 to 4000 outputs of one array on a 4-node grid.
BENCHMARK(BM_UmbolibHistory)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// A first run of 1,000 outputs and its syncs; five reruns of 250 outputs.
BENCHMARK(BM_UmbolibFirstRun)->Arg(1000)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_UmbolibFiveReruns)->Arg(250)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
// A rerun of a file of 250 outputs (more with UMBOLIB_BENCH_LARGE=1, above).
BENCHMARK(BM_UmbolibRerun)->Arg(250)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
