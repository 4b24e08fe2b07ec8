#pragma once

// The state of the run-file benchmarks: 100,000 nodes in 10 layers with
// moving water, and the run state on 200,000 triangles that the restart
// file carries after the flow state.

#include "layerflow/driver/RunFiles.h"
#include "layerflow/driver/TimeLoop.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace lfbench {

using namespace layerflow;

inline constexpr int kNodes = 100000, kLayers = 10;
inline const std::string kDir = "/tmp";

struct State {
    Grid grid;
    Dimensions d;
    ModelArrays m;
    GlobalConditions gc;
    Constants c;
    Variant variant;
    std::unique_ptr<Run> run;

    State()
    {
        d.NNODE = kNodes;
        d.NLAYER = kLayers;
        m.H_SURF.allocate(kNodes);
        m.NODE_NLAYER.allocate(kNodes);
        for (auto* a : {&m.U_VEL, &m.V_VEL, &m.W_VEL, &m.LAYER_THICK}) a->allocate(kNodes, kLayers);
        m.WET_LAYER.allocate(kNodes, kLayers);
        for (int k = 1; k <= kLayers; ++k) {
            for (int i = 1; i <= kNodes; ++i) {
                m.U_VEL(i, k) = 0.3 * std::sin(0.001 * i + k);
                m.V_VEL(i, k) = -0.2 * std::cos(0.0007 * i - k);
                m.W_VEL(i, k) = 1e-4 * std::sin(0.01 * i * k);
                m.LAYER_THICK(i, k) = 1.0 + 0.001 * (i % 997);
                m.WET_LAYER(i, k) = (i + k) % 7 != 0;
            }
            m.H_SURF.fill(1.5);
            m.NODE_NLAYER.fill(kLayers);
        }
        // The run state that follows the flow state in the restart file, on
        // 200,000 triangles.
        const int nelem = 2 * kNodes;
        for (auto* a : {&m.NODE_STEP_COUNT, &m.NODE_STEP_LIMIT, &m.REMAP_NLAYER}) a->allocate(kNodes);
        for (auto* a : {&m.TARGET_LEVEL, &m.SURF_RATE, &m.REMAP_NODE_WORK}) a->allocate(kNodes);
        for (auto* a : {&m.ACTIVE_LAYER, &m.LAYER_BOT_NODES, &m.LAYER_EDGE_NODE, &m.LAYER_EDGE_END1, &m.LAYER_EDGE_END2,
                        &m.LAYER_EDGE_FLAG})
            a->allocate(kNodes, kLayers);
        for (auto* a : {&m.COLUMN_HEIGHT, &m.Z_BOT, &m.LUMPED_MASS, &m.LUMPED_AREA, &m.LAYER_BOT_DEPTH,
                        &m.LAYER_EDGE_COS, &m.LAYER_EDGE_SIN, &m.REMAP_THICK})
            a->allocate(kNodes, kLayers);
        for (auto* a : {&m.LAYER_NELEM, &m.LAYER_BOT_NNODE, &m.LAYER_EDGE_COUNT}) a->allocate(kLayers);
        for (auto* a : {&m.ELEM_LIST, &m.ACTIVE_ELEM_NLAYER}) a->allocate(nelem);
        m.ELEM_LIST_NODES.allocate(nelem, 3);
        for (auto* a : {&m.REF_SLOPE_X, &m.REF_SLOPE_Y, &m.BOTTOM_VOLUME}) a->allocate(nelem);
        for (auto* a : {&m.IFACE_FRICTION, &m.IFACE_FRICTION_BASE}) a->allocate(nelem, kLayers);
        for (auto* a : {&m.CONT_RHS_EXTRA, &m.WATER_LEVEL, &m.LEVEL_RISE}) a->allocate(kNodes);
        m.NODE_SPEED.allocate(kNodes, kLayers);
        for (auto* a : {&m.EDDY_VISC_X, &m.EDDY_VISC_Y}) a->allocate(nelem, kLayers);
        gc.ICON[0] = 1;
        gc.TIME = 3600.0;
        run.reset(new Run{grid, d, m, gc, c, variant, 0, 0, RunState{}, nullptr, nullptr});
    }
};

// Blocks of 1 MB and more come from the system at every allocation and go
// back to it when freed (glibc would otherwise raise its threshold after the
// first free and keep them), so that every call of a benchmark pays for its
// new memory as the one call of a run does.
inline void freshLargeBlocks() { mallopt(M_MMAP_THRESHOLD, 1 << 20); }

// The restart output of a run (arg 0) against fwrite of as many bytes over
// "<path>.raw" (arg 1); the file at path is the run's last output. Each case
// runs once before the timing.
inline void timeRestartOutput(benchmark::State& bs, Run& run, const std::string& path)
{
    const std::size_t bytes = static_cast<std::size_t>(std::filesystem::file_size(path));
    std::vector<char> raw(bytes, 1);
    auto output = [&] {
        if (bs.range(0) == 0) {
            restartOutput(run);
            return;
        }
        std::FILE* f = std::fopen((path + ".raw").c_str(), "wb");
        std::fwrite(raw.data(), 1, raw.size(), f);
        std::fclose(f);
    };
    output();
    for (auto _ : bs) output();
    bs.SetBytesProcessed(static_cast<std::int64_t>(bytes) * static_cast<std::int64_t>(bs.iterations()));
}

// The restart input of a continuation from path, checking pass included
// (arg 0), against fread of the file into a buffer of its size (arg 1); arg
// 2: the input and the put-back at the end of the start-up
// (restartRunState), which reads the state once more. Each case runs once
// before the timing, so that both destinations have been written before (the
// first write into a page costs far more than the read on some virtual
// machines). After the last case (arg 2) the files are removed.
inline void timeRestartInput(benchmark::State& bs, Run& run, const std::string& path)
{
    const std::size_t bytes = static_cast<std::size_t>(std::filesystem::file_size(path));
    std::vector<char> raw(bytes, 1);
    auto input = [&] {
        if (bs.range(0) == 1) {
            std::FILE* f = std::fopen(path.c_str(), "rb");
            benchmark::DoNotOptimize(std::fread(raw.data(), 1, raw.size(), f));
            std::fclose(f);
            return;
        }
        restartStage(run);
        if (bs.range(0) == 2) restartRunState(run, true);
    };
    input();
    for (auto _ : bs) input();
    bs.SetBytesProcessed(static_cast<std::int64_t>(bytes) * static_cast<std::int64_t>(bs.iterations()));
    if (bs.range(0) == 2) {
        std::remove(path.c_str());
        std::remove((path + ".raw").c_str());
    }
}

// The cases of the two timing routines, each twice, as both benchmarks of a
// program register them.
inline void restartOutputCases(benchmark::internal::Benchmark* b)
{
    b->Arg(0)->Arg(1)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(10);
}
inline void restartInputCases(benchmark::internal::Benchmark* b)
{
    b->Arg(0)->Arg(1)->Arg(2)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(20);
}

inline State& state()
{
    static State s;
    return s;
}

} // namespace lfbench
