// One call of the water-quality kinetics on a triangulated rectangle of
// 317 x 317 nodes (about 100k nodes, 200k triangles), 10 layers, all wet:
// WQ10_KINETICS with 6 + 6 plankton groups beside a plain loop making the
// same number of std::exp calls over the same node layers (53 per node
// layer, 2 per node) in the same run; WQ1_KINETICS and WQ6_KINETICS beside
// them; the losses accumulate over the calls. Only the arrays these routines use are allocated; the element
// matrices are those of the rectangle's 50 m2 triangles with layers 2 m
// thick.

#include "../mixing/Rectangle.h"
#include "BenchSupport.h"

#include "layerflow/core/Conditions.h"
#include "layerflow/core/Constants.h"
#include "layerflow/core/ModelArrays.h"
#include "layerflow/quality/Kinetics.h"

#include "layerflow/testsupport/DetailedRates.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

using namespace layerflow;

namespace {

// Times the water-quality kinetics on one synthetic case that the benchmarks here share. The
// constructor of QualityCase allocates the arrays, lays out geometry and node state, and then
// calls parameters() and fillFields(); sharedCase() runs it once, on first use and outside the
// timed loops. Scalar settings live in the object behind conditions(), which the kinetics calls
// also receive. The fields are not reset between benchmarks, so each one carries on with the
// arrays the previous one left.
constexpr int kSide = 317, kLayers = 10, kPhyto = 6, kZoo = 6;
constexpr double kArea = 50.0, kThick = 2.0;

// m is created by its member initialiser, before the constructor body runs, so constituents() can
// already hand out pointers into it. Those pointers are valid as long as the case lives.
struct QualityCase {
    std::unique_ptr<ModelArrays> m = std::make_unique<ModelArrays>();
    double allocatedMb = 0;
    std::int32_t nn = 0, ne = 0;

    QualityCase()
    {
        resetConditions();
        GlobalConditions& gc = conditions();
        gc.DT = 1.0;
        gc.NLAYER = kLayers;
        gc.GRAVITY = widen(9.8f);
        const Grid g = lfbench::rectangle(kSide);
        // g holds 317 * 317 = 100,489 nodes and 2 * 316 * 316 = 199,712 triangles. It is local to
        // the constructor, so its connectivity is copied into ELEM_LIST_NODES below.
        nn = static_cast<std::int32_t>(g.nnode());
        ne = static_cast<std::int32_t>(g.nelem());
        const std::int32_t nl = kLayers;
        ModelArrays& a = *m;
        a.ELEM_LIST.allocate(ne);
        a.ELEM_LIST_NODES.allocate(ne, 3);
        a.ACTIVE_ELEM_NLAYER.allocate(ne);
        a.LAYER_NELEM.allocate(nl);
        a.NODE_NLAYER.allocate(nn);
        a.WET_LAYER.allocate(nn, nl);
        a.ELEM_AREA.allocate(ne);
        a.LAYER_ELEM_MASS.allocate(ne, 6, nl);
        a.ELEM_NODE_THICK.allocate(ne, 3, nl);
        a.ELEM_AREA3.allocate(ne);
        a.WQ10_BED_WEIGHT.allocate(ne, 3);
        a.USTAR.allocate(nn);
        for (auto* t : {&a.TEMPERATURE, &a.CHLORINITY, &a.DENSITY, &a.LAYER_BOT_DEPTH}) t->allocate(nn, nl);
        // Single substance and simple model.
        for (auto* t : {&a.COD, &a.COD_LOSS, &a.COD_GAIN, &a.RIN6, &a.RON6, &a.TIN6, &a.TON6, &a.DO6, &a.RIN6_LOSS,
                        &a.RON6_LOSS, &a.TIN6_LOSS, &a.TON6_LOSS, &a.DO6_LOSS})
            t->allocate(nn, nl);
        for (auto* t : {&a.DCY_COD, &a.WSC_COD, &a.PRC_COD, &a.PRC_RIN6, &a.PRC_TNT6, &a.PRC_DO6, &a.DCY_RIN6,
                        &a.WSC_RIN6, &a.DCY_TNT6, &a.WSC_TNT6, &a.DCY_DO6})
            t->allocate(ne, nl);
        for (auto* t : {&a.BRG_COD, &a.BRG_RIN6, &a.BRG_TNT6, &a.CNB_DO6}) t->allocate(ne);
        // Detailed model with its kept work arrays.
        for (auto* t : {&a.CHL10, &a.CHL10_LOSS, &a.PHY_RATE, &a.PHY_SETTLE_DIV}) t->allocate(nn, nl, kPhyto);
        for (auto* t : {&a.ZPN10, &a.ZPN10_LOSS, &a.ZOO_NET_RATE}) t->allocate(nn, nl, kZoo);
        for (auto* t : constituents()) t->allocate(nn, nl);
        for (auto* t : {&a.RIN10_LOSS, &a.RPO10_LOSS, &a.RDO10_LOSS, &a.TNI10_LOSS, &a.TNPO10_LOSS, &a.TNDO10_LOSS,
                        &a.DO10_LOSS, &a.SS10_LOSS})
            t->allocate(nn, nl);
        a.WQ10_NET_RATE.allocate(nn, nl, 7);
        a.WQ10_SETTLE_DIV.allocate(nn, nl, 3);
        a.WQ10_BED_TERMS.allocate(nn, 6);
        for (auto* t :
             {&a.PRCA10_CHL, &a.PRCB10_CHL, &a.DTCA10_CHL, &a.DTCB10_CHL, &a.BRTA10_CHL, &a.BRTB10_CHL, &a.BTM10_CHL,
              &a.FIS10_CHL, &a.WSC10_CHL, &a.EXR10_CHL, &a.RTCL10_CHL, &a.RTPC_RIN10, &a.RTPC_TNT10, &a.RAT_DOCHL10})
            t->allocate(kPhyto);
        for (auto* t :
             {&a.ALZE_ZPN10, &a.BTZE_ZPN10, &a.ALZD_ZPN10, &a.BTZD_ZPN10, &a.RTPZ_RIN10, &a.RTPZ_TNT10, &a.RAT_DOZP10})
            t->allocate(kZoo);
        for (auto* t : {&a.WSCD_RIN10, &a.BRG_RIN10, &a.SPO_RIN10, &a.WSCD_TNT10, &a.BRG_TNT10, &a.SPO_TNT10})
            t->allocate(nn);
        allocatedMb = allocatedBytes(a) / 1048576.0;
        // Mass matrix of a linear triangle for unit area; its nine entries add up to 1. ELEM_AREA
        // is bound here before it is filled, so the loop below sets ELEM_AREA(e) ahead of the
        // first read of ELEM_MATRIX(e, r, s).
        const double m2[9] = {2.0 / 12.0, 1.0 / 12.0, 1.0 / 12.0, 1.0 / 12.0, 2.0 / 12.0,
                              1.0 / 12.0, 1.0 / 12.0, 1.0 / 12.0, 2.0 / 12.0};
        a.ELEM_MATRIX.bind(a.ELEM_AREA, m2);

        for (std::int32_t e = 1; e <= ne; ++e) {
            a.ELEM_LIST(e) = e;
            a.ELEM_LIST_NODES(e, 1) = g.ELEM_N1(e);
            a.ELEM_LIST_NODES(e, 2) = g.ELEM_N2(e);
            a.ELEM_LIST_NODES(e, 3) = g.ELEM_N3(e);
            a.ACTIVE_ELEM_NLAYER(e) = nl;
            a.ELEM_AREA3(e) = kArea / 3.0;
            a.ELEM_AREA(e) = kArea;
            for (int r = 1; r <= 3; ++r) {
                a.WQ10_BED_WEIGHT(e, r) = 1e-6;
                // s starts at r, which gives the six pairs from (1, 1) to (3, 3) once each, one
                // per slot. A diagonal entry comes to 2 * 50 * 2 / 12 = 16.67 and the others to
                // 8.33, so a full matrix row adds up to 33.33, the value stored in
                // ELEM_NODE_THICK.
                for (int s = r; s <= 3; ++s) {
                    for (std::int32_t k = 1; k <= nl; ++k)
                        a.LAYER_ELEM_MASS(e, symmetricSlot(r, s), k) = kThick * a.ELEM_MATRIX(e, r, s);
                }
                for (std::int32_t k = 1; k <= nl; ++k) a.ELEM_NODE_THICK(e, r, k) = kThick * kArea / 3.0;
            }
        }
        for (std::int32_t k = 1; k <= nl; ++k) a.LAYER_NELEM(k) = ne;
        for (std::int32_t n = 1; n <= nn; ++n) {
            a.NODE_NLAYER(n) = nl;
            a.USTAR(n) = 0.02 + 0.01 * (n % 7);
            for (std::int32_t k = 1; k <= nl; ++k) {
                a.WET_LAYER(n, k) = 1;
                a.LAYER_BOT_DEPTH(n, k) = (k - 1) * kThick;
                // Temperature falls from 21.5 in layer 1 to 17.0 in layer 10, while the density
                // below rises from 1003.1 to 1004.0.
                a.TEMPERATURE(n, k) = 22.0 - 0.5 * k;
                a.CHLORINITY(n, k) = 5.0;
                a.DENSITY(n, k) = 1003.0 + 0.1 * k;
            }
        }
        // Both need the arrays allocated. parameters() also reads the GRAVITY set at the top, and
        // fillFields() divides by nn.
        parameters();
        fillFields();
    }

    std::vector<solver::FArray<double, 2>*> constituents()
    {
        ModelArrays& a = *m;
        return {&a.RIN10, &a.RPO10, &a.RDO10, &a.TNI10, &a.TNPO10, &a.TNDO10, &a.DO10, &a.SS10};
    }

    void parameters()
    {
        ModelArrays& a = *m;
        GlobalConditions& gc = conditions();
        // Turns a rate per day into one per second: 1.6 per day, the PRCA10_CHL of group 1,
        // becomes about 1.85e-5.
        const double day = 1.0 / 86400.0;
        for (int g = 1; g <= kPhyto; ++g) {
            a.PRCA10_CHL(g) = (1.5 + 0.1 * g) * day;
            a.PRCB10_CHL(g) = 0.03;
            a.DTCA10_CHL(g) = 0.05 * day;
            a.DTCB10_CHL(g) = 0.04;
            a.BRTA10_CHL(g) = 0.1 * day;
            a.BRTB10_CHL(g) = 0.05;
            a.BTM10_CHL(g) = 18.0 + g;
            a.FIS10_CHL(g) = 80.0;
            a.WSC10_CHL(g) = 0.1 * day;
            a.EXR10_CHL(g) = 0.1;
            a.RTCL10_CHL(g) = 40.0;
            a.RTPC_RIN10(g) = 2.0;
            a.RTPC_TNT10(g) = 0.3;
            a.RAT_DOCHL10(g) = 1.2;
        }
        for (int q = 1; q <= kZoo; ++q) {
            a.ALZE_ZPN10(q) = 0.5 * day;
            a.BTZE_ZPN10(q) = 0.05;
            a.ALZD_ZPN10(q) = 0.05 * day;
            a.BTZD_ZPN10(q) = 0.03;
            a.RTPZ_RIN10(q) = 2.0;
            a.RTPZ_TNT10(q) = 0.3;
            a.RAT_DOZP10(q) = 0.8;
        }
        a.WSCD_RIN10.fill(0.5 * day);
        a.WSCD_TNT10.fill(0.5 * day);
        a.BRG_RIN10.fill(1e-8);
        a.BRG_TNT10.fill(1e-7);
        a.SPO_RIN10.fill(0.01);
        a.SPO_TNT10.fill(0.05);
        gc.SOLAR_RAD = 60.0;
        lftest::detailedFixedRates(gc);
        // Set after detailedFixedRates(), so these values hold whatever that helper stores in the
        // same conditions.
        gc.BRGBT_RIN10_FIX = 0.05;
        gc.BRGBT_TNT10_FIX = 0.05;
        gc.PADM_DO = 0.5 * day;
        for (int i = 0; i < 4; ++i) gc.TOC6_RATIOS[i] = 1.0 + i;
        // Fine solids by Rubey's formula.
        const double d = 0.05e-3, nu = widen(1.0e-6f);
        gc.CNB_SS_DPAI10 = 0.05;
        gc.CNB_SS_SGM10 = 2650.0;
        gc.DIF_SS_FORM = 0;
        // The parts of the settling formulas that depend only on grain size, gravity and viscosity
        // are worked out once. With d = 5e-5 and nu = 1e-6 the three values come to about 1.36e-3,
        // 4.9e-4 and 1.225; a new d changes all of them.
        gc.SS_STOKES_COEF = (gc.GRAVITY * d * d) / (18.0 * nu);
        gc.SS_GD = gc.GRAVITY * d;
        gc.SS_RUBEY_COEF = (d * d * d * gc.GRAVITY) / (nu * nu);
        for (auto* t : {&a.DCY_COD, &a.DCY_RIN6, &a.DCY_TNT6, &a.DCY_DO6}) t->fill(0.1 * day);
        for (auto* t : {&a.WSC_COD, &a.WSC_RIN6, &a.WSC_TNT6}) t->fill(0.5 * day);
        for (auto* t : {&a.PRC_COD, &a.PRC_RIN6, &a.PRC_TNT6, &a.PRC_DO6}) t->fill(0.01 * day);
        for (auto* t : {&a.BRG_COD, &a.BRG_RIN6, &a.BRG_TNT6, &a.CNB_DO6}) t->fill(1e-8);
    }

    // Smooth positive fields.
    void fillFields()
    {
        ModelArrays& a = *m;
        // q % nn is the place within a column of nn values and q / nn, an integer division, the
        // number of the column. CHL10 has 60 columns, so with base 3.0 it goes from 3.0 at the
        // start to about 3 * (1 + 0.1 + 0.59) = 5.07 at the end.
        auto fill = [&](double* p, std::int64_t count, double base) {
            for (std::int64_t q = 0; q < count; ++q)
                p[q] = base * (1.0 + 0.1 * static_cast<double>(q % nn) / nn + 0.01 * static_cast<double>(q / nn));
        };
        fill(a.CHL10.data(), a.CHL10.size(), 3.0);
        fill(a.ZPN10.data(), a.ZPN10.size(), 1.0);
        for (auto* t : constituents()) fill(t->data(), t->size(), 0.1);
        // DO10 and SS10 are also in constituents(), so these uniform values must be written after
        // that loop.
        a.DO10.fill(8.0);
        a.SS10.fill(5.0);
        for (auto* t : {&a.COD, &a.RIN6, &a.RON6, &a.TIN6, &a.TON6}) fill(t->data(), t->size(), 0.5);
        a.DO6.fill(8.0);
    }
};

QualityCase& sharedCase()
{
    // A function-local static is built on the first call. The benchmarks call this before they
    // read the starting peak, so the set-up is in neither the time nor growth_MB.
    static QualityCase c;
    return c;
}

void report(benchmark::State& state, const QualityCase& c, double before)
{
    state.counters["alloc_MB"] = c.allocatedMb;
    state.counters["peak_MB"] = bench::peakMegabytes();
    // A peak does not fall, so the growth is 0 when a benchmark stays below the highest use so
    // far.
    state.counters["growth_MB"] = bench::peakMegabytes() - before;
}

void BM_WQ10Kinetics(benchmark::State& state)
{
    QualityCase& c = sharedCase();
    const double before = bench::peakMegabytes();
    for (auto _ : state) {
        WQ10_KINETICS(*c.m, conditions());
        // Makes the compiler treat the arrays as read at this point, so their writes cannot be
        // dropped.
        benchmark::ClobberMemory();
    }
    report(state, c, before);
}

// The reference: std::exp as often as WQ10_KINETICS calls it on the same
// node layers (6 per phytoplankton group, 2 per zooplankton group, the
// Ivlev factor and 4 decompositions; 2 bed releases per node), its
// arguments read from the temperature field.
void BM_ExpReference(benchmark::State& state)
{
    QualityCase& c = sharedCase();
    const ModelArrays& a = *c.m;
    // 36 + 12 + 1 + 4 = 53. With ten layers and the two bed calls a node costs 532 calls, which is
    // about 53.5 million per iteration.
    const int perLayer = 6 * kPhyto + 2 * kZoo + 1 + 4;
    const double before = bench::peakMegabytes();
    for (auto _ : state) {
        double s = 0.0;
        for (std::int32_t n = 1; n <= c.nn; ++n) {
            for (std::int32_t k = 1; k <= kLayers; ++k) {
                const double t = a.TEMPERATURE(n, k) * 1e-3;
                // The q term gives each call its own argument, so that one result cannot serve for
                // the whole inner loop. The sum goes to DoNotOptimize below, without which the
                // loop could be removed.
                for (int q = 0; q < perLayer; ++q) s += std::exp(t + 1e-3 * q);
            }
            s += std::exp(a.TEMPERATURE(n, kLayers) * 0.05) + std::exp(a.TEMPERATURE(n, kLayers) * 0.04);
        }
        benchmark::DoNotOptimize(s);
    }
    report(state, c, before);
}

void BM_WQ1Kinetics(benchmark::State& state)
{
    QualityCase& c = sharedCase();
    const double before = bench::peakMegabytes();
    for (auto _ : state) {
        WQ1_KINETICS(*c.m, conditions());
        benchmark::ClobberMemory();
    }
    report(state, c, before);
}

void BM_WQ6Kinetics(benchmark::State& state)
{
    QualityCase& c = sharedCase();
    const double before = bench::peakMegabytes();
    for (auto _ : state) {
        WQ6_KINETICS(*c.m, conditions());
        benchmark::ClobberMemory();
    }
    report(state, c, before);
}

} // namespace

BENCHMARK(BM_WQ10Kinetics)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ExpReference)->Unit(benchmark::kMillisecond)->UseRealTime();
// The same function is registered again with a fixed 100 iterations, beside the run above whose
// count the library chooses. UseRealTime bases the figures on wall time instead of CPU time.
BENCHMARK(BM_WQ10Kinetics)->Iterations(100)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WQ1Kinetics)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WQ6Kinetics)->Unit(benchmark::kMillisecond)->UseRealTime();
