// The plot record of layerflow_zonewind on 100,000 nodes and 10 layers
// (1M wet flags and 10.3M E12.5 values) against layerflow's plot record of
// the same state (5M values) in values per second, and byte for byte against
// the kit's Layout::format of the same values. The restart output and input
// (layerflow's functions) of the same state with the density model and the
// simple water-quality model on, against a plain fwrite / fread of the same
// bytes in the same run.

#include "../../driver/RunFilesState.h"

#include "layerflow/zonewind/RunFiles.h"

#include <solver/Format.h>
#include <solver/TextFile.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

using namespace layerflow;
using namespace lfbench;

namespace {

// The arrays of the variant's record besides the flow state.
State& zonewindState()
{
    State& s = state();
    if (s.m.SUS_LOAD.size() == 0) {
        for (auto* a :
             {&s.m.TEMPERATURE, &s.m.CHLORINITY, &s.m.OUT_COD, &s.m.OUT_TP, &s.m.OUT_TN, &s.m.DO6, &s.m.SUS_LOAD})
            a->allocate(kNodes, kLayers);
        for (auto* a : {&s.m.BED_ELEV, &s.m.BEDLOAD_X, &s.m.BEDLOAD_Y}) a->allocate(kNodes);
        for (int k = 1; k <= kLayers; ++k) {
            for (int i = 1; i <= kNodes; ++i) {
                s.m.TEMPERATURE(i, k) = 15.0 + 0.001 * (i % 991) - 0.3 * k;
                s.m.DO6(i, k) = 8.0 - 1e-5 * i;
                s.m.SUS_LOAD(i, k) = 1e-4 * std::sin(0.003 * i + k);
            }
        }
        for (int i = 1; i <= kNodes; ++i) {
            s.m.BED_ELEV(i) = -5.0 + 1e-4 * i;
            s.m.BEDLOAD_X(i) = 1e-6 * (i % 13);
        }
    }
    return s;
}

template <typename Write>
void plotRecord(benchmark::State& bs, const std::string& path, Write write, double values)
{
    State& s = zonewindState();
    for (auto _ : bs) {
        bs.PauseTiming();
        s.run->plotFile = std::make_unique<solver::TextFile>();
        s.run->plotFile->openReplace(path);
        bs.ResumeTiming();
        write(*s.run);
        s.run->plotFile->close();
    }
    bs.counters["values_per_s"] =
        benchmark::Counter(values * static_cast<double>(bs.iterations()), benchmark::Counter::kIsRate);
}

void BM_ZonewindPlotRecord(benchmark::State& bs)
{
    const std::string path = kDir + "/lfzonewind_bench_plot.txt";
    plotRecord(bs, path, zonewind::writePlotRecord, 10.0 * kNodes * kLayers + 3.0 * kNodes + kNodes * kLayers);
    // The record as Layout::format writes the same values.
    State& s = zonewindState();
    std::string expected = solver::Layout("(F10.2)").format({s.gc.TIME});
    solver::FormatValues wet;
    wet.addAll(s.m.WET_LAYER.data(), static_cast<std::size_t>(s.m.WET_LAYER.size()));
    expected += solver::Layout("(12I10)").format(wet);
    auto reals = [&expected](const double* v, std::size_t n) {
        solver::FormatValues f;
        f.addAll(v, n);
        expected += solver::Layout("(10E12.5)").format(f);
    };
    // The thicknesses with H_SURF in the first layer.
    solver::FArray<double, 2> thick = s.m.LAYER_THICK;
    for (int i = 1; i <= kNodes; ++i) thick(i, 1) = s.m.H_SURF(i);
    for (auto* a : {&thick, &s.m.U_VEL, &s.m.V_VEL, &s.m.W_VEL, &s.m.TEMPERATURE, &s.m.CHLORINITY, &s.m.OUT_COD,
                    &s.m.OUT_TP, &s.m.OUT_TN, &s.m.DO6})
        reals(a->data(), static_cast<std::size_t>(a->size()));
    reals(s.m.BED_ELEV.data(), kNodes);
    std::vector<double> pairs;
    for (int i = 1; i <= kNodes; ++i) {
        pairs.push_back(s.m.BEDLOAD_X(i));
        pairs.push_back(s.m.BEDLOAD_Y(i));
    }
    reals(pairs.data(), pairs.size());
    reals(s.m.SUS_LOAD.data(), static_cast<std::size_t>(s.m.SUS_LOAD.size()));
    std::FILE* f = std::fopen(path.c_str(), "rb");
    std::string got(expected.size() + 1, '\0');
    got.resize(f ? std::fread(got.data(), 1, got.size(), f) : 0);
    if (f) std::fclose(f);
    bs.counters["identical"] = got == expected ? 1 : 0;
    std::remove(path.c_str());
}
BENCHMARK(BM_ZonewindPlotRecord)->Unit(benchmark::kMillisecond)->Iterations(3);

// layerflow's record of the same state: the flow arrays and three flags.
void BM_BasePlotRecord(benchmark::State& bs)
{
    const std::string path = kDir + "/lfzonewind_bench_base_plot.txt";
    plotRecord(
        bs, path, [](Run& r) { writePlotRecord(r); }, 5.0 * kNodes * kLayers);
    std::remove(path.c_str());
}
BENCHMARK(BM_BasePlotRecord)->Unit(benchmark::kMillisecond)->Iterations(3);

// The restart file of the variant's state with the density model (its block
// and DENSITY, ELEM_GRAV_DENSITY in the run state) and model 2 (its six
// fields and gains) on.
State& restartState(const std::string& path)
{
    State& s = zonewindState();
    if (s.m.COD.size() == 0) {
        for (auto* a : {&s.m.COD, &s.m.TIN6, &s.m.TON6, &s.m.RIN6, &s.m.RON6, &s.m.DENSITY, &s.m.COD_GAIN,
                        &s.m.TIN6_GAIN, &s.m.TON6_GAIN, &s.m.RIN6_GAIN, &s.m.RON6_GAIN})
            a->allocate(kNodes, kLayers);
        s.m.ELEM_GRAV_DENSITY.allocate(2 * kNodes, kLayers);
        for (int k = 1; k <= kLayers; ++k) {
            for (int i = 1; i <= kNodes; ++i) {
                s.m.COD(i, k) = 2.0 + 1e-5 * i;
                s.m.DENSITY(i, k) = 1000.0 + 0.01 * k;
            }
        }
    }
    s.gc.ICON[5] = 1;
    s.gc.ICON[6] = 2;
    s.c.DEN_FLAG = 1;
    s.c.WQ_FLAG = 2;
    s.gc.OR_FILE = path;
    s.gc.IR_FILE = path;
    s.gc.START_TIME = s.gc.TIME;
    if (!std::filesystem::exists(path)) restartOutput(*s.run);
    return s;
}

// The density and water-quality models off again, for the plot records.
void modelsOff(State& s)
{
    s.gc.ICON[5] = 0;
    s.gc.ICON[6] = 0;
}

// The restart output against fwrite of as many bytes over the file of the
// last call.
void BM_ZonewindRestartWrite(benchmark::State& bs)
{
    const std::string path = kDir + "/lfzonewind_bench_state.rst";
    State& s = restartState(path);
    timeRestartOutput(bs, *s.run, path);
    modelsOff(s);
}
BENCHMARK(BM_ZonewindRestartWrite)->Apply(restartOutputCases);

// The restart input of a continuation against fread of the file; large
// blocks come from the system at every call, as in the one input of a run.
void BM_ZonewindRestartRead(benchmark::State& bs)
{
    freshLargeBlocks();
    const std::string path = kDir + "/lfzonewind_bench_state.rst";
    State& s = restartState(path);
    s.gc.ICON[2] = 20;
    timeRestartInput(bs, *s.run, path);
    modelsOff(s);
}
BENCHMARK(BM_ZonewindRestartRead)->Apply(restartInputCases);

} // namespace
