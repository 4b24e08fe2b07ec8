// Result writing: outputs of node arrays through the solver entry points,
// against the same bytes written with plain HDF5.
#include "umbolib/CalcFile.h"
#include "umbolib/umbolib.h"

#include <benchmark/benchmark.h>
#include <hdf5.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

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
