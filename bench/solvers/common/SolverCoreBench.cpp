// Throughput of the kit's hot paths: plot-file records, survey reads and
// restart records of model-sized arrays.

#include "solver/FArray.h"
#include "solver/Format.h"
#include "solver/ListReader.h"
#include "solver/RecordFile.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

// Counts single values, not records, as items. The value list is refilled in every pass, so
// gathering the values is timed along with formatting them.
void BM_PlotRecordE12(benchmark::State& state)
{
    const std::int64_t n = state.range(0);
    solver::FArray<double, 1> a(n);
    // For n = 10000 the values run from -7.499 through about zero at i = 7500 up to 2.5, so both
    // signs are formatted.
    for (std::int64_t i = 1; i <= n; ++i) a(i) = 1.0e-3 * static_cast<double>(i) - 7.5;
    // Built once outside the timed loop, so the cost of making the layout stays out of the result.
    const solver::Layout layout("(10E12.5)");
    for (auto _ : state) {
        solver::FormatValues v;
        v.addAll(a.data(), static_cast<std::size_t>(n));
        benchmark::DoNotOptimize(layout.format(v));
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_PlotRecordE12)->Arg(10000)->Arg(1000000);

void BM_NodeTableF(benchmark::State& state)
{
    const solver::Layout layout("(I5,2F15.3,2F10.3,I5)");
    int i = 0;
    for (auto _ : state) {
        ++i;
        benchmark::DoNotOptimize(layout.format({i, 12345.678 + i, -2345.5, 12.25, 0.5, i % 4}));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NodeTableF);

// The same record with the layout given as text at every call.
void BM_NodeTableFromText(benchmark::State& state)
{
    int i = 0;
    for (auto _ : state) {
        ++i;
        // The values match those of BM_NodeTableF pass for pass, so the two results differ only by
        // how the layout is given; change both together.
        benchmark::DoNotOptimize(
            solver::formatRecord("(I5,2F15.3,2F10.3,I5)", {i, 12345.678 + i, -2345.5, 12.25, 0.5, i % 4}));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NodeTableFromText);

void BM_SurveyRead(benchmark::State& state)
{
    const int rows = static_cast<int>(state.range(0));
    std::string text = "title\n";
    // Row r = 3 becomes "  1.500000, 10.030000".
    for (int r = 0; r < rows; ++r)
        text += "  " + std::to_string(r * 0.5) + ", " + std::to_string(10.0 + r * 0.01) + "\n";
    for (auto _ : state) {
        // Each pass reads the text to its last row, so it needs a new reader, whose construction
        // is timed too.
        solver::ListReader reader = solver::ListReader::fromText(text);
        // Steps past the title line, which holds no numbers for the reads below.
        reader.readLine();
        double d = 0, z = 0;
        for (int r = 0; r < rows; ++r) reader.read(d, z);
        benchmark::DoNotOptimize(z);
    }
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_SurveyRead)->Arg(100000);

void BM_RestartRecord(benchmark::State& state)
{
    const std::int64_t nodes = state.range(0);
    const int layers = 10;
    solver::FArray<double, 2> u(nodes, layers), v(nodes, layers), w(nodes, layers), h(nodes, layers);
    solver::FArray<std::int32_t, 2> wet(nodes, layers);
    solver::FArray<std::int32_t, 1> nl(nodes);
    const std::string path = "/tmp/solvercore_bench_" + std::to_string(getpid()) + ".bin";
    for (auto _ : state) {
        solver::RecordFile f;
        f.open(path, solver::RecordFile::Mode::Write);
        f.write(nl, u, v, w, h, wet);
        f.close();
        f.open(path, solver::RecordFile::Mode::Read);
        // Must name the arrays in the order and with the types of the write above.
        f.read(nl, u, v, w, h, wet);
        f.close();
    }
    std::remove(path.c_str());
    // Per node 4 bytes of nl; per node and layer four doubles and one 32-bit integer, 36 bytes.
    // Doubled for write and read, 100000 nodes give 72.8 million bytes a pass.
    state.SetBytesProcessed(state.iterations() * 2 * (4 * nodes + 36 * nodes * layers));
}
BENCHMARK(BM_RestartRecord)->Arg(100000);

} // namespace
