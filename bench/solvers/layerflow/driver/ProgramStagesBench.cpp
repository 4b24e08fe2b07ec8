// The step of each of the three programs, stage by stage, on the step
// benchmarks' basin (ModelBasin.h: 100,489 nodes, 199,712 triangles, 10
// layers, density and water quality off, one core): layerflow,
// layerflow_eddy4 (ICON_09 = 2 as in layerflow) and layerflow_zonewind (a
// uniform wind of 10 m/s held on every triangle). Each program runs its own
// stage lists (Variant::stages); one step first (the routines' work arrays
// reach their size), then `kTimed` steps with the stage clock, which gives
// the ms per step of every stage of the program's list (counters
// "ms_<stage>") and of the whole step.

#include "Eddy4Basin.h"

#include "layerflow/core/ArrayListSupport.h"
#include "layerflow/eddy4/RunSolver.h"
#include "layerflow/zonewind/Stages.h"
#include "layerflow/zonewind/Wind.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace layerflow;

constexpr int kTimed = 5;

enum Program { Layerflow = 0, Eddy4 = 1, Zonewind = 2 };

// The record of a program on its own arrays.
Variant programVariant(Program p, eddy4::Eddy4Arrays& e, zonewind::ZonewindArrays& z)
{
    if (p == Eddy4) return eddy4::variant(e);
    Variant v;
    if (p == Zonewind) v.stages = [&z](RunStages& lists) { zonewind::editStages(lists, z); };
    return v;
}

struct ProgramBasin {
    Program program;
    eddy4::Eddy4Arrays e;
    zonewind::ZonewindArrays z;
    lfbench::ModelBasin basin;

    explicit ProgramBasin(Program p)
        : program(p), basin(0, programVariant(p, e, z), [this](lftest::Startup& s) {
              s.gc.icon(9) = 2;
              lfbench::eddyCoefficients(s);
              if (program == Eddy4) lfbench::eddy4Arrays(s, e);
              if (program == Zonewind) {
                  const char* current = nullptr;
                  z.allocate(ArrayExtents(s.d, FieldRows::Full), current);
                  s.gc.icon(14) = 1;
                  z.ELEM_WIND_SPEED.fill(10.0);
                  z.ELEM_WIND_DIR.fill(90.0);
                  zonewind::elementWindStress(s.d, z, s.gc, constants());
              }
          })
    {}
};

// Argument: the program (0 layerflow, 1 layerflow_eddy4, 2 layerflow_zonewind).
void BM_ProgramStages(benchmark::State& state)
{
    const auto program = static_cast<Program>(state.range(0));
    ProgramBasin p(program);
    for (auto _ : state) p.basin.timedSteps(kTimed);
    for (const StageClock::Entry& s : p.basin.clock.stages) {
        if (s.calls > 0) state.counters["ms_" + s.name] = s.seconds * 1e3 / kTimed;
    }
    state.counters["ms_step"] = p.basin.clock.total() * 1e3 / kTimed;
    state.SetLabel(program == Layerflow ? "layerflow" : program == Eddy4 ? "layerflow_eddy4" : "layerflow_zonewind");
}

} // namespace

BENCHMARK(BM_ProgramStages)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(1);
