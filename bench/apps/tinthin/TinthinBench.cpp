// Thinning of a 1M-facet terrain against the TIN library's own read of the
// input and write of the result, in the same run.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "BenchSupport.h"
#include "tin/io/StlTinExporter.h"
#include "tin/io/StlTinImporter.h"
#include "tinshrink/tinshrink.h"

namespace fs = std::filesystem;

namespace {

// The process id in the name keeps runs going on at the same time out of each other's files.
const fs::path folder = fs::temp_directory_path() / ("tinthin-bench-" + std::to_string(::getpid()));

// Binary STL of z = 10 sin(x/50) cos(y/50) over 1 km, 707 x 707 cells of two
// facets (999 698 facets).
const std::string& terrain()
{
    // The initializer runs on the first call only, so both benchmarks read one file. The stream
    // closes as the lambda returns, which puts the whole file on disk before a caller gets the
    // path.
    static const std::string path = [] {
        fs::create_directories(folder);
        const std::string p = (folder / "terrain.stl").string();
        const int n = 707;
        std::ofstream out(p, std::ios::binary);
        char header[80] = "terrain";
        out.write(header, 80);
        const std::uint32_t count = 2u * n * n;
        out.write(reinterpret_cast<const char*>(&count), 4);
        // Coordinates come from the integer grid indices alone, so facets that meet at a corner
        // get bit-identical floats for it. Index 707 gives exactly 1000.
        auto corner = [&](int i, int j, float* v) {
            const double x = 1000.0 * i / n;
            const double y = 1000.0 * j / n;
            v[0] = static_cast<float>(x);
            v[1] = static_cast<float>(y);
            v[2] = static_cast<float>(10 * std::sin(x / 50) * std::cos(y / 50));
        };
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < n; ++j) {
                // Both facets use the diagonal from (0, 0) to (1, 1) and run counter-clockwise
                // seen from above, in agreement with the upward normal.
                const int facets[2][3][2] = {{{0, 0}, {1, 0}, {1, 1}}, {{0, 0}, {1, 1}, {0, 1}}};
                for (const auto& f : facets) {
                    float record[12] = {0, 0, 1};
                    // Floats 0 to 2 hold the normal; the corners start at 3, 6 and 9.
                    for (int k = 0; k < 3; ++k) corner(i + f[k][0], j + f[k][1], record + 3 + 3 * k);
                    out.write(reinterpret_cast<const char*>(record), 48);
                    // The two attribute bytes complete the 50-byte record of binary STL.
                    out.write("\0\0", 2);
                }
            }
        }
        return p;
    }();
    return path;
}

std::string thinned() { return (folder / "thinned.stl").string(); }

void BM_Thinning(benchmark::State& state)
{
    const std::string input = terrain();
    for (auto _ : state) {
        const int result = tinshrink_main(input, thinned(), 1, 1, 0, 0.2, 5, 135, nullptr);
        if (result != TINSHRINK_OK) state.SkipWithError("thinning failed");
    }
    state.counters["peak_MB"] = bench::peakMegabytes();
}

void BM_LibraryReadAndWrite(benchmark::State& state)
{
    const std::string input = terrain();
    // When this benchmark is run alone, the thinned file is made here, untimed. The arguments must
    // match those in BM_Thinning for both to concern the same result.
    if (!fs::exists(thinned())) tinshrink_main(input, thinned(), 1, 1, 0, 0.2, 5, 135, nullptr);
    const tin::core::Tin result = tin::io::StlTinImporter().importTin(thinned().c_str());
    const std::string copy = (folder / "copy.stl").string();
    for (auto _ : state) {
        const tin::core::Tin tin = tin::io::StlTinImporter().importTin(input.c_str());
        tin::io::StlTinExporter().exportTin(copy.c_str(), result);
        benchmark::DoNotOptimize(tin.pointCount());
    }
    state.counters["peak_MB"] = bench::peakMegabytes();
}

struct Cleanup {
    // folder is defined earlier in this source file, so it is destroyed later and is still valid
    // here.
    ~Cleanup() { fs::remove_all(folder); }
} cleanup;

} // namespace

BENCHMARK(BM_Thinning)->Unit(benchmark::kSecond)->Iterations(2);
BENCHMARK(BM_LibraryReadAndWrite)->Unit(benchmark::kSecond)->Iterations(2);
