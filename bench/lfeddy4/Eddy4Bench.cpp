// The eddy-viscosity methods of layerflow_eddy4 on the mixing benchmarks'
// case (a triangulated rectangle of 317 x 317 nodes, about 200k triangles,
// 10 layers): the whole EDDY_VISCOSITY call with ICON_09 = 2, 3 and 4, the
// method stage alone, and the pressure-option terms of both forms, each
// against the others in the same run.

#include "BenchSupport.h"
#include "MixingCase.h"

#include "layerflow/eddy4/Viscosity.h"
#include "layerflow/mixing/EddyViscosity.h"

#include <benchmark/benchmark.h>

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
        for (std::int32_t t = 1; t <= nelem; ++t) {
            e.ELEM_XSPAN_SQ(t) = m.ELEM_SPAN_X(t) * m.ELEM_SPAN_X(t);
            e.ELEM_YSPAN_SQ(t) = m.ELEM_SPAN_Y(t) * m.ELEM_SPAN_Y(t);
            for (std::int32_t k = 1; k <= nlayer; ++k) m.EDY_PAR_H(t, k) = m.EDY_PAR_A(t, k) = 0.1;
        }
        for (std::int32_t n = 1; n <= nnode; ++n)
            for (std::int32_t k = 1; k <= nlayer; ++k)
                m.POISSON_PRESSURE(n, k) = 9.8 * k + 1e-3 * c.grid.NODE_X(n) - 2e-3 * c.grid.NODE_Y(n);
        options = eddy4::eddyOptions(e);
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

// The pressure terms: range 0 layerflow's form, 1 layerflow_eddy4's.
void BM_PressureTerms(benchmark::State& state)
{
    Eddy4Case& c = shared();
    ModelArrays& m = *c.c.m;
    const double before = bench::peakMegabytes();
    for (auto _ : state) {
        if (state.range(0) == 0) {
            EDDY_PRSS_TERMS(m, conditions());
        } else {
            eddy4::EDDY_PRSS_TERMS(m, conditions());
        }
        benchmark::ClobberMemory();
    }
    report(state, before);
}

BENCHMARK(BM_EddyViscosity)->Arg(2)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Method)->Arg(2)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PressureTerms)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
