// One step of the eddy viscosity with all its momentum terms on a
// triangulated rectangle, against one batched two-scalar element scatter on
// the same tables in the same run; the node-layer passes of the step
// beside it. Arguments: nodes per side, layers.

#include "BenchSupport.h"
#include "MixingCase.h"

#include "layerflow/core/Conditions.h"
#include "layerflow/core/Constants.h"
#include "layerflow/core/ModelArrays.h"
#include "layerflow/mesh/BoundaryNormals.h"
#include "layerflow/mesh/Geometry.h"
#include "layerflow/mesh/Kernels.h"
#include "layerflow/mesh/MeshChecks.h"
#include "layerflow/mixing/Density.h"
#include "layerflow/mixing/EddyViscosity.h"
#include "layerflow/mixing/HeatBudget.h"
#include "layerflow/mixing/Richardson.h"
#include "layerflow/mixing/StepCoefficients.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <utility>

using namespace layerflow;
using lfbench::Case;
using lfbench::sharedCase;

namespace {

void report(benchmark::State& state, const Case& c, double before)
{
    state.counters["model_MB"] = c.modelMb;
    state.counters["peak_MB"] = bench::peakMegabytes();
    state.counters["growth_MB"] = bench::peakMegabytes() - before;
}

void eddyViscosity(benchmark::State& state, bool density)
{
    Case& c = sharedCase(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    conditions().icon(6) = density ? 1 : 0;
    const double before = bench::peakMegabytes();
    for (auto _ : state) {
        c.m->MOM_RHS_U.fill(0.0);
        c.m->MOM_RHS_V.fill(0.0);
        EDDY_VISCOSITY(*c.m, conditions(), constants());
        benchmark::ClobberMemory();
    }
    conditions().icon(6) = 1;
    report(state, c, before);
}

void BM_EddyViscosityDensity(benchmark::State& state) { eddyViscosity(state, true); }
void BM_EddyViscosityUniform(benchmark::State& state) { eddyViscosity(state, false); }

void BM_ScatterTwoScalars(benchmark::State& state)
{
    Case& c = sharedCase(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    ModelArrays& m = *c.m;
    const std::vector<ScatterTerms> scalars = {{&m.TEMPERATURE_LOSS, &m.TEMPERATURE, &m.DEN_DIFF_EX, &m.DEN_DIFF_EY},
                                               {&m.CHLORINITY_LOSS, &m.CHLORINITY, &m.DEN_DIFF_EX, &m.DEN_DIFF_EY}};
    // The kernel's three tables in full (a run's transport forms their rows
    // where it reads them and holds one entry of each).
    const std::int64_t positions = m.ELEM_LIST.extent(1), layers = m.LAYER_NELEM.extent(1);
    for (auto* t : {&m.ELEM_ADV_MAT, &m.ELEM_DIFF_MAT_X, &m.ELEM_DIFF_MAT_Y})
        if (t->extent(1) < positions) t->allocate(positions, 3, 3, layers);
    layerNodeWeights(m, 1, static_cast<std::int32_t>(layers));
    scalarAdvectionMatrices(m);
    const double before = bench::peakMegabytes();
    for (auto _ : state) {
        SCATTER_ELEMENT_PRODUCTS(m.LAYER_NELEM, m.ACTIVE_ELEM_NLAYER, m.ELEM_LIST_NODES, scalars, m.ELEM_ADV_MAT,
                                 m.ELEM_DIFF_MAT_X, m.ELEM_DIFF_MAT_Y);
        benchmark::ClobberMemory();
    }
    report(state, c, before);
}

void BM_RichardsonKz(benchmark::State& state)
{
    Case& c = sharedCase(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) RICHARDSON_KZ(*c.m, conditions(), constants());
}

void BM_SurfaceHeatExchange(benchmark::State& state)
{
    Case& c = sharedCase(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) SURFACE_HEAT_EXCHANGE(*c.m, conditions(), constants());
}

void BM_KnudsenDensityField(benchmark::State& state)
{
    Case& c = sharedCase(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) KNUDSEN_DENSITY_FIELD(*c.m);
}

// About 100k nodes and 200k triangles at 10 layers, then 10k nodes at 100
// layers; every benchmark of one case runs before the next case is built.
const bool registered = [] {
    struct Entry {
        const char* name;
        void (*fn)(benchmark::State&);
    };
    const Entry entries[] = {
        {"BM_EddyViscosityDensity", BM_EddyViscosityDensity}, {"BM_EddyViscosityUniform", BM_EddyViscosityUniform},
        {"BM_ScatterTwoScalars", BM_ScatterTwoScalars},       {"BM_RichardsonKz", BM_RichardsonKz},
        {"BM_SurfaceHeatExchange", BM_SurfaceHeatExchange},   {"BM_KnudsenDensityField", BM_KnudsenDensityField}};
    for (auto [n, layers] : {std::pair<int, int>{317, 10}, std::pair<int, int>{100, 100}})
        for (const Entry& e : entries)
            benchmark::RegisterBenchmark(e.name, e.fn)->Args({n, layers})->Unit(benchmark::kMillisecond);
    return true;
}();

} // namespace
