#pragma once

// What the kinetics tests of the detailed water-quality model share: its
// fixed half-saturation, zooplankton and pool decomposition rates, the
// rates of a phytoplankton and a zooplankton group, the start fields of the
// nutrient pools and oxygen, and the basin's phosphorus and nitrogen.

#include "layerflow/core/Conditions.h"
#include "layerflow/core/Constants.h"
#include "layerflow/core/ModelArrays.h"
#include "layerflow/testsupport/LayeredModel.h"

namespace lftest {

inline void detailedFixedRates(layerflow::GlobalConditions& gc)
{
    const double day = 1.0 / 86400.0;
    gc.SAT_RIN_FIX10 = 0.005;
    gc.SAT_TNT_FIX10 = 0.05;
    gc.SAT_DO_FIX10 = 0.5;
    gc.DIF_ZPN_IVL = 0.02;
    gc.DIF_ZPN_ZSC = 5.0;
    gc.ZPN10_EGEST = 0.3;
    gc.ZPN10_EXCRETE = 0.4;
    gc.PCYA_RIN10_FIX = 0.1 * day;
    gc.PCYB_RIN10_FIX = 0.07;
    gc.PCYE_RIN10_FIX = 0.2;
    gc.DCYA_RIN10_FIX = 0.05 * day;
    gc.DCYB_RIN10_FIX = 0.07;
    gc.PCYA_TNT10_FIX = 0.08 * day;
    gc.PCYB_TNT10_FIX = 0.06;
    gc.PCYE_TNT10_FIX = 30.0;
    gc.DCYA_TNT10_FIX = 0.04 * day;
    gc.DCYB_TNT10_FIX = 0.06;
    for (int i = 0; i < 4; ++i) gc.DO10_RATIOS[i] = 1.0 + i;
}

// Phytoplankton group g: growth `growth` a day at its optimal temperature
// `optimum`, death, respiration, light, excretion and oxygen ratio the same
// in every test.
inline void phytoplanktonRates(layerflow::ModelArrays& m, int g, double growth, double optimum)
{
    const double day = 1.0 / 86400.0;
    m.PRCA10_CHL(g) = growth * day;
    m.PRCB10_CHL(g) = 0.03;
    m.DTCA10_CHL(g) = 0.05 * day;
    m.DTCB10_CHL(g) = 0.04;
    m.BRTA10_CHL(g) = 0.1 * day;
    m.BRTB10_CHL(g) = 0.05;
    m.BTM10_CHL(g) = optimum;
    m.FIS10_CHL(g) = 80.0;
    m.EXR10_CHL(g) = 0.1;
    m.RAT_DOCHL10(g) = 1.2;
}

// Zooplankton group q: grazing (0.4 + 0.1 q) a day, death and oxygen ratio
// the same in every test.
inline void zooplanktonRates(layerflow::ModelArrays& m, int q)
{
    const double day = 1.0 / 86400.0;
    m.ALZE_ZPN10(q) = (0.4 + 0.1 * q) * day;
    m.BTZE_ZPN10(q) = 0.05;
    m.ALZD_ZPN10(q) = 0.05 * day;
    m.BTZD_ZPN10(q) = 0.03;
    m.RAT_DOZP10(q) = 0.8;
}

// The nutrient pools (varying over the basin and its layers) and the oxygen
// (8) at the start.
inline void detailedNutrientFields(LayeredModel& lm)
{
    layerflow::ModelArrays& m = *lm.m;
    lm.setField(m.RIN10, [](double x, double, int k) { return 0.01 + 1e-5 * x + 0.002 * k; });
    lm.setField(m.RPO10, [](double, double y, int) { return 0.02 + 1e-4 * y; });
    m.RDO10.fill(0.015);
    lm.setField(m.TNI10, [](double x, double y, int) { return 0.2 + 1e-4 * (x + y); });
    m.TNPO10.fill(0.1);
    lm.setField(m.TNDO10, [](double, double, int k) { return 0.05 * k; });
    m.DO10.fill(8.0);
}

// The basin's content of a nutrient over its first `layers` layers
// (NODE_VOLUME times the value): its three pools and the plankton of every
// group with their 0.001 / ratio terms (0.001 in single precision, as the
// kinetics turn plankton into nutrient).
inline double nutrientContent(const LayeredModel& lm, const solver::FArray<double, 2>& in,
                              const solver::FArray<double, 2>& part, const solver::FArray<double, 2>& diss,
                              const solver::FArray<double, 1>& rtpc, const solver::FArray<double, 1>& rtpz, int layers)
{
    const layerflow::ModelArrays& m = *lm.m;
    const double milli = layerflow::widen(0.001f);
    const int nphyto = static_cast<int>(m.CHL10.extent(3)), nzoo = static_cast<int>(m.ZPN10.extent(3));
    double s = 0.0;
    for (int k = 1; k <= layers; ++k) {
        for (int n = 1; n <= lm.nnode(); ++n) {
            double v = in(n, k) + part(n, k) + diss(n, k);
            for (int g = 1; g <= nphyto; ++g) v += milli * m.CHL10(n, k, g) / rtpc(g);
            for (int q = 1; q <= nzoo; ++q) v += milli * m.ZPN10(n, k, q) / rtpz(q);
            s += m.NODE_VOLUME(n, k) * v;
        }
    }
    return s;
}

inline double totalPhosphorus(const LayeredModel& lm, int layers)
{
    const layerflow::ModelArrays& m = *lm.m;
    return nutrientContent(lm, m.RIN10, m.RPO10, m.RDO10, m.RTPC_RIN10, m.RTPZ_RIN10, layers);
}

inline double totalNitrogen(const LayeredModel& lm, int layers)
{
    const layerflow::ModelArrays& m = *lm.m;
    return nutrientContent(lm, m.TNI10, m.TNPO10, m.TNDO10, m.RTPC_TNT10, m.RTPZ_TNT10, layers);
}

} // namespace lftest
