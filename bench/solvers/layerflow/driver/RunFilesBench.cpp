// The run files of layerflow on 100,000 nodes and 10 layers: one plot record
// (1M wet flags and 4M E12.5 values) against the kit's Layout::format of the
// same values, and the restart output and input of the same state (the flow
// state and the run state after it) against a plain fwrite / fread of as
// many bytes as the file holds, in the same run.

#include "RunFilesState.h"

#include <solver/Format.h>
#include <solver/TextFile.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace layerflow;
using namespace lfbench;

namespace {

void BM_PlotRecord(benchmark::State& bs)
{
    State& s = state();
    const std::string path = kDir + "/lfdriver_bench_plot.txt";
    for (auto _ : bs) {
        bs.PauseTiming();
        s.run->plotFile = std::make_unique<solver::TextFile>();
        s.run->plotFile->openReplace(path);
        bs.ResumeTiming();
        writePlotRecord(*s.run);
        s.run->plotFile->close();
    }
    const double values = 5.0 * kNodes * kLayers;
    bs.counters["values_per_s"] =
        benchmark::Counter(values * static_cast<double>(bs.iterations()), benchmark::Counter::kIsRate);
    // The real arrays of the record, byte for byte as Layout::format writes
    // them (the thicknesses with H_SURF in the first layer).
    std::string expected = solver::Layout("(F10.2)").format({s.gc.TIME});
    solver::FormatValues wet;
    wet.addAll(s.m.WET_LAYER.data(), static_cast<std::size_t>(s.m.WET_LAYER.size()));
    expected += solver::Layout("(12I10)").format(wet);
    solver::FArray<double, 2> thick = s.m.LAYER_THICK;
    for (int i = 1; i <= kNodes; ++i) thick(i, 1) = s.m.H_SURF(i);
    for (auto* a : {&thick, &s.m.U_VEL, &s.m.V_VEL, &s.m.W_VEL}) {
        solver::FormatValues v;
        v.addAll(a->data(), static_cast<std::size_t>(a->size()));
        expected += solver::Layout("(10E12.5)").format(v);
    }
    expected +=
        solver::Layout("(I10)").format({0}) + solver::Layout("(I10)").format({0}) + solver::Layout("(I10)").format({0});
    std::FILE* f = std::fopen(path.c_str(), "rb");
    std::string got(expected.size() + 1, '\0');
    got.resize(f ? std::fread(got.data(), 1, got.size(), f) : 0);
    if (f) std::fclose(f);
    bs.counters["identical"] = got == expected ? 1 : 0;
    std::remove(path.c_str());
}
BENCHMARK(BM_PlotRecord)->Unit(benchmark::kMillisecond)->Iterations(3);

// The kit's engine on the same 4M reals and 1M integers.
void BM_PlotRecordLayout(benchmark::State& bs)
{
    State& s = state();
    for (auto _ : bs) {
        std::size_t bytes = 0;
        solver::FormatValues wet;
        wet.addAll(s.m.WET_LAYER.data(), static_cast<std::size_t>(s.m.WET_LAYER.size()));
        bytes += solver::Layout("(12I10)").format(wet).size();
        for (auto* a : {&s.m.LAYER_THICK, &s.m.U_VEL, &s.m.V_VEL, &s.m.W_VEL}) {
            solver::FormatValues v;
            v.addAll(a->data(), static_cast<std::size_t>(a->size()));
            bytes += solver::Layout("(10E12.5)").format(v).size();
        }
        benchmark::DoNotOptimize(bytes);
    }
    bs.counters["values_per_s"] =
        benchmark::Counter(5.0 * kNodes * kLayers * static_cast<double>(bs.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlotRecordLayout)->Unit(benchmark::kMillisecond)->Iterations(1);

// The restart output against fwrite of the same bytes over the file of the
// last call, as the output replaces the file it wrote before.
void BM_RestartWrite(benchmark::State& bs)
{
    State& s = state();
    const std::string path = kDir + "/lfdriver_bench_state.rst";
    s.gc.ICON[3] = 21;
    s.gc.OR_FILE = path;
    restartOutput(*s.run);
    timeRestartOutput(bs, *s.run, path);
}
BENCHMARK(BM_RestartWrite)->Apply(restartOutputCases);

// The restart input of a continuation against fread of the file. Large
// blocks are taken from the system and given back at every call, so each
// input pays for its new memory as the one input of a run does.
void BM_RestartRead(benchmark::State& bs)
{
    freshLargeBlocks();
    State& s = state();
    const std::string path = kDir + "/lfdriver_bench_state.rst";
    s.gc.ICON[2] = 20;
    s.gc.IR_FILE = path;
    s.gc.START_TIME = 3600.0;
    if (s.m.BED_ELEV.size() == 0) s.m.BED_ELEV.allocate(kNodes);
    // The file of the output benchmark (removed after each read benchmark).
    if (!std::filesystem::exists(path)) {
        s.gc.ICON[3] = 21;
        s.gc.OR_FILE = path;
        restartOutput(*s.run);
    }
    timeRestartInput(bs, *s.run, path);
}
BENCHMARK(BM_RestartRead)->Apply(restartInputCases);

} // namespace
