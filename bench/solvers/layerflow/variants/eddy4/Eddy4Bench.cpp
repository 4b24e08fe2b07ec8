// The eddy-viscosity methods of layerflow_eddy4 on the mixing benchmarks'
// case (a triangulated rectangle of 317 x 317 nodes, about 200k triangles,
// 10 layers): the whole EDDY_VISCOSITY call with ICON_09 = 2, 3 and 4, the
// method stage alone, the pressure-option terms, the velocity correction
// and the Richardson diffusivity in layerflow's and layerflow_eddy4's forms,
// each against the others in the same run.

#include "BenchSupport.h"
#include "MixingCase.h"

#include "layerflow/eddy4/Viscosity.h"
#include "layerflow/hydro/VelocityCorrection.h"
#include "layerflow/mixing/EddyViscosity.h"
#include "layerflow/mixing/Richardson.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

namespace {

using namespace layerflow;

// The case with Parameter A = 0.1, a pressure field and the squared spans.
struct Eddy4Case {
    lfbench::Case& c;
    eddy4::Eddy4Arrays e;
    EddyOptions options;

    Eddy4Case() : c(lfbench::sharedCase(317, 10))
    {
        ModelArrays& m = *c.m;
        const std::int32_t nelem = c.grid.nelem(), nnode = c.grid.nnode(), nlayer = conditions().NLAYER;
        e.ELEM_XSPAN_SQ.allocate(nelem);
        e.ELEM_YSPAN_SQ.allocate(nelem);
        e.VISC_LIST_ELEM.allocate(nelem);
        for (std::int32_t t = 1; t <= nelem; ++t) {
            e.ELEM_XSPAN_SQ(t) = m.ELEM_SPAN_X(t) * m.ELEM_SPAN_X(t);
            e.ELEM_YSPAN_SQ(t) = m.ELEM_SPAN_Y(t) * m.ELEM_SPAN_Y(t);
            for (std::int32_t k = 1; k <= nlayer; ++k) m.EDY_PAR_H(t, k) = m.EDY_PAR_A(t, k) = 0.1;
        }
        for (std::int32_t n = 1; n <= nnode; ++n)
            for (std::int32_t k = 1; k <= nlayer; ++k)
                m.POISSON_PRESSURE(n, k) = 9.8 * k + 1e-3 * c.grid.NODE_X(n) - 2e-3 * c.grid.NODE_Y(n);
        options = eddy4::eddyOptions(e);
        // The velocity correction: lumped areas of every layer, a level
        // rate, and the rim of the rectangle as the layer-edge nodes of
        // every layer.
        double x0 = c.grid.NODE_X(1), x1 = x0, y0 = c.grid.NODE_Y(1), y1 = y0;
        for (std::int32_t n = 1; n <= nnode; ++n) {
            x0 = std::min(x0, c.grid.NODE_X(n)), x1 = std::max(x1, c.grid.NODE_X(n));
            y0 = std::min(y0, c.grid.NODE_Y(n)), y1 = std::max(y1, c.grid.NODE_Y(n));
            m.SURF_RATE(n) = 1e-5 * std::sin(1e-3 * c.grid.NODE_X(n));
        }
        m.LUMPED_AREA.fill(0.0);
        for (std::int32_t i = 1; i <= nelem; ++i)
            for (std::int32_t k = 1; k <= nlayer; ++k)
                for (int j = 1; j <= 3; ++j) m.LUMPED_AREA(m.ELEM_LIST_NODES(i, j), k) += m.ELEM_AREA3(m.ELEM_LIST(i));
        for (std::int32_t k = 1; k <= nlayer; ++k) {
            std::int32_t count = 0;
            for (std::int32_t n = 1; n <= nnode; ++n) {
                const double x = c.grid.NODE_X(n), y = c.grid.NODE_Y(n);
                if (x == x0 || x == x1 || y == y0 || y == y1) m.LAYER_EDGE_NODE(++count, k) = n;
            }
            m.LAYER_EDGE_COUNT(k) = count;
        }
    }
};

Eddy4Case& shared()
{
    static Eddy4Case c;
    return c;
}

void report(benchmark::State& state, double before) { state.counters["growth_MB"] = bench::peakMegabytes() - before; }

void BM_EddyViscosity(benchmark::State& state)
{
    Eddy4Case& c = shared();
    GlobalConditions gc = conditions();
    gc.icon(6) = 0;
    gc.PRSS_FRX = 0;
    gc.icon(9) = static_cast<int>(state.range(0));
    ModelArrays& m = *c.c.m;
    const double before = bench::peakMegabytes();
    for (auto _ : state) {
        m.MOM_RHS_U.fill(0.0);
        m.MOM_RHS_V.fill(0.0);
        EDDY_VISCOSITY(m, gc, constants(), c.options);
        benchmark::ClobberMemory();
    }
    report(state, before);
}

void BM_Method(benchmark::State& state)
{
    Eddy4Case& c = shared();
    GlobalConditions gc = conditions();
    gc.icon(9) = static_cast<int>(state.range(0));
    const double before = bench::peakMegabytes();
    for (auto _ : state) {
        eddyViscosityMethod(*c.c.m, gc, constants(), c.options);
        benchmark::ClobberMemory();
    }
    report(state, before);
}

// The pressure terms of the pressure option (both programs).
void BM_PressureTerms(benchmark::State& state)
{
    Eddy4Case& c = shared();
    ModelArrays& m = *c.c.m;
    const double before = bench::peakMegabytes();
    for (auto _ : state) {
        EDDY_PRSS_TERMS(m, conditions());
        benchmark::ClobberMemory();
    }
    report(state, before);
}

// The velocity correction: range 0 layerflow's form, 1 layerflow_eddy4's
// (held rim nodes).
void BM_VelocityCorrection(benchmark::State& state)
{
    Eddy4Case& c = shared();
    ModelArrays& m = *c.c.m;
    GlobalConditions gc = conditions();
    gc.PRSS_FRX = 1;
    const CorrectionForm form = state.range(0) == 0 ? CorrectionForm::FreeNodes : CorrectionForm::HeldNodes;
    VELOCITY_CORRECTION(m, gc, constants(), form); // sizes the kept work arrays
    const double before = bench::peakMegabytes();
    for (auto _ : state) {
        VELOCITY_CORRECTION(m, gc, constants(), form);
        benchmark::ClobberMemory();
    }
    report(state, before);
}

// The Richardson diffusivity: range 0 the speed form, 1 the vector form.
void BM_Richardson(benchmark::State& state)
{
    Eddy4Case& c = shared();
    ModelArrays& m = *c.c.m;
    const RichardsonShear shear = state.range(0) == 0 ? RichardsonShear::Speed : RichardsonShear::Vector;
    const double before = bench::peakMegabytes();
    for (auto _ : state) {
        RICHARDSON_KZ(m, conditions(), constants(), shear);
        benchmark::ClobberMemory();
    }
    report(state, before);
}

BENCHMARK(BM_EddyViscosity)->Arg(2)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Method)->Arg(2)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PressureTerms)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VelocityCorrection)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Richardson)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
