#pragma once

// The fixed half-saturation, zooplankton and pool decomposition rates of the
// detailed water-quality model that its kinetics tests share.

#include "layerflow/core/Conditions.h"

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

} // namespace lftest
