#pragma once

// READ_WQ_INITIAL: read once at start-up when a water-quality model is on
// (ICON(7) = 1, 2 or 3), after the density conditions: how the constituents
// diffuse (WQ_DIFF_HX, WQ_DIFF_HY, WQ_DIFF_V per triangle and layer, by
// the option IDHP_PARA: per-layer values, one value, or cell groups of
// "DIFF_CO") and what they start from (the initial-value arrays of the
// chosen model, per-layer constants or node groups of "DIF_INT", by
// WQ_INIT_MODE). Writes IDHP_PARA, IDVP_PARA and WQ_INIT_MODE of the global
// conditions. Every check that fails ends the run.

#include "layerflow/core/Conditions.h"
#include "layerflow/core/Dimensions.h"
#include "layerflow/core/ModelArrays.h"

#include <solver/FloatingPoint.h>

namespace layerflow {

// What a program's reader differs in. The default vertical ratio stands in
// two places: for "DIFF_RAT_V" under IDHP_PARA 0 or 2 when IDVP_PARA is
// neither 1 nor 2, and for a "DIFF_CO" group's ratio in a layer whose
// horizontal value is exactly 0 (group 1 included). The fill of any other
// IDHP_PARA keeps 1.0E-4 in every program. layerflow: 1.0E-4;
// layerflow_zonewind: 1.0E-3 (both single-precision constants).
struct WqInitialOptions {
    double defaultVerticalRatio = solver::single(1.0e-4f);
};

// Writes WQ_DIFF_HX/HY/V (NELEM_WQ x NLAYER) and the initial values of the
// model of ICON(7): COD_INIT (models 1 and 2), RIN6_INIT .. DO6_INIT
// (model 2), RIN10_INIT .. SS10_INIT, CHL10_INIT (NPHYTO groups) and
// ZPN10_INIT (NZOO groups) (model 3), with the extents of d. NLAYER and the
// switches come from gc. Besides the checks of the conditions themselves,
// the run stops on a functional of more than 100 rows, a group number of a
// grid attribute outside 1 .. the group count, a source switch other than
// 0 or 1, IDVP_PARA = 3 without the density model, and tables smaller
// than what the reader must write.
void READ_WQ_INITIAL(const Dimensions& d, ModelArrays& m, int fid, int& ier, GlobalConditions& gc,
                     const WqInitialOptions& options = {});

} // namespace layerflow
