// One time step of layerflow_eddy4 against one of layerflow on the step
// benchmarks' basin of the driver (bench/solvers/layerflow/driver/ModelBasin.h: 100,489
// nodes, 199,712 triangles, 10 layers, one core): with ICON_09 = 2 in both
// programs, layerflow_eddy4 with ICON_09 = 4 (Smagorinsky, A = 0.1), and
// both with the density model on and the pressure option (PRSS_FRX = 1).
// Each case runs one step first (the routines' work arrays reach their
// size), then times `kTimed` steps stage by stage (ms per step). The list
// runs twice, to show the spread of the figures on a shared machine.

#include "Eddy4Basin.h"

#include "layerflow/eddy4/RunSolver.h"

#include <benchmark/benchmark.h>

namespace {

using namespace layerflow;

constexpr int kTimed = 3;

// A program on the basin: layerflow, or layerflow_eddy4 with its own
// arrays; the eddy-viscosity method `icon9` with Parameter A = 0.1 and the
// pressure option `prssFrx`.
struct ProgramBasin {
    eddy4::Eddy4Arrays e;
    lfbench::ModelBasin basin;

    ProgramBasin(bool eddy4, int icon9, int models, int prssFrx)
        : basin(models, eddy4 ? eddy4::variant(e) : Variant{}, [&](lftest::Startup& s) {
              s.gc.icon(9) = icon9;
              s.gc.PRSS_FRX = prssFrx;
              lfbench::eddyCoefficients(s);
              if (eddy4) lfbench::eddy4Arrays(s, e);
          })
    {}
};

// Arguments: layerflow_eddy4 (1) or layerflow (0), ICON_09, the density
// model (0 off, 1 on) and PRSS_FRX.
void BM_Step(benchmark::State& state)
{
    ProgramBasin p(state.range(0) == 1, static_cast<int>(state.range(1)), static_cast<int>(state.range(2)),
                   static_cast<int>(state.range(3)));
    for (auto _ : state) p.basin.timedSteps(kTimed);
    state.counters["ms_step"] = p.basin.clock.total() * 1e3 / kTimed;
    state.counters["ms_eddy_viscosity"] = p.basin.clock.seconds("eddy viscosity") * 1e3 / kTimed;
}

} // namespace

BENCHMARK(BM_Step)
    ->Args({0, 2, 0, 0})
    ->Args({1, 2, 0, 0})
    ->Args({1, 4, 0, 0})
    ->Args({0, 2, 1, 1})
    ->Args({1, 2, 1, 1})
    ->Args({0, 2, 0, 0})
    ->Args({1, 2, 0, 0})
    ->Args({1, 4, 0, 0})
    ->Args({0, 2, 1, 1})
    ->Args({1, 2, 1, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
