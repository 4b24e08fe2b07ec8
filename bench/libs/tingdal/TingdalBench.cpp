// Importing a 2000 x 2000 GeoTIFF, next to a plain loop that adds the same
// 4M points with PointSet::addPoint. Peak memory of each is measured in a
// child process of its own.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <gdal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tin/core/PointSet.h"
#include "tingdal/GdalPointSetImporter.h"

namespace {

// Both benchmarks fill a set with the same 4M points, one by importing a generated temporary
// GeoTIFF, the other by computing each point directly from value(). The raster is written on the
// first call of rasterFile(), and later calls only return its path. measure() times a function in
// this process, then runs it once more in a forked child for the memory figure.
const int SIZE = 2000;
const double X0 = 30000, Y0 = -20000, CELL = 5;

double value(int r, int c) { return 20 + 10 * std::sin(r * 0.01) + 5 * std::cos(c * 0.013); }

const std::string& rasterFile()
{
    static const std::string path = [] {
        GDALAllRegister();
        const std::string p =
            (std::filesystem::temp_directory_path() / ("tingdal_bench_" + std::to_string(::getpid()) + ".tif"))
                .string();
        GDALDatasetH ds = GDALCreate(GDALGetDriverByName("GTiff"), p.c_str(), SIZE, SIZE, 1, GDT_Float32, nullptr);
        // GDAL's order: origin x, cell width, rotation, origin y, rotation, cell height. The
        // height is negative because rows run southwards from the upper left corner.
        double gt[6] = {X0, CELL, 0, Y0, 0, -CELL};
        GDALSetGeoTransform(ds, gt);
        std::vector<float> row(SIZE);
        for (int r = 0; r < SIZE; ++r) {
            for (int c = 0; c < SIZE; ++c) row[c] = static_cast<float>(value(r, c));
            if (GDALRasterIO(GDALGetRasterBand(ds, 1), GF_Write, 0, r, SIZE, 1, row.data(), SIZE, 1, GDT_Float32, 0,
                             0) != CE_None) {
                std::abort();
            }
        }
        GDALClose(ds);
        std::atexit([] { std::remove(rasterFile().c_str()); });
        return p;
    }();
    return path;
}

size_t importRaster()
{
    return tingdal::GdalPointSetImporter().importPointSet(rasterFile().c_str()).allPoints().size();
}

size_t plainLoop()
{
    tin::core::PointSet set;
    for (int r = 0; r < SIZE; ++r) {
        for (int c = 0; c < SIZE; ++c) {
            // Cell centres and float heights match what the raster holds: row 0, column 0 gives x
            // 30002.5, y -20002.5.
            set.addPoint(
                tin::core::Point(X0 + (c + 0.5) * CELL, Y0 - (r + 0.5) * CELL, static_cast<float>(value(r, c))));
        }
    }
    return set.allPoints().size();
}

// Peak resident memory of a child process that runs f once, in MB.
double childPeakMegabytes(size_t (*f)())
{
    const pid_t pid = fork();
    if (pid == 0) {
        f();
        // _exit skips the atexit handlers; a normal exit here would delete the raster while the
        // parent still needs it.
        _exit(0);
    }
    int status = 0;
    struct rusage usage;
    wait4(pid, &status, 0, &usage);
    // Linux reports ru_maxrss in kilobytes.
    return usage.ru_maxrss / 1024.0;
}

// Times f and measures its peak memory.
void measure(benchmark::State& state, size_t (*f)())
{
    size_t points = 0;
    for (auto _ : state) points = f();
    state.counters["points"] = static_cast<double>(points);
    state.counters["peak_MB"] = childPeakMegabytes(f);
}

void BM_GdalImport(benchmark::State& state)
{
    // Writes the raster before the timed loop, so that its creation isn't counted as import time.
    rasterFile();
    measure(state, importRaster);
}

void BM_PlainLoop(benchmark::State& state) { measure(state, plainLoop); }

} // namespace

BENCHMARK(BM_PlainLoop)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_GdalImport)->Unit(benchmark::kMillisecond)->Iterations(2);
