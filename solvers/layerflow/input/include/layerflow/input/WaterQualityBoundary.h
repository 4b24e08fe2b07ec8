#pragma once

// READ_WQ_BOUNDARY: read once at start-up when a water-quality model is on,
// after the kinetic parameters: the water-quality condition of every
// "IPON_PARM" group ("IBCON_07"), which must be a kind of the chosen model:
// concentrations per layer (mode 1), load series (mode 2) or a dilution
// coefficient (mode 7). Every check that fails ends the run.

#include "layerflow/core/Conditions.h"
#include "layerflow/core/Dimensions.h"
#include "layerflow/core/ModelArrays.h"

namespace layerflow {

// Writes WQ_BND_TYPE (the mode 1, 2 or 7), WQ_BND_RATE ("IPON_RATE" of a
// dilution group, else 1.0), WQ_BND_NPT, the per-layer values BC_COD ..
// BC_SS10, BC_CHL10 (NPHYTO groups) and BC_ZPN10 (NZOO groups), and the load
// series WQ_BND_TIME, BL_COD .. BL_SS10 (NSERIES points per row) of groups
// 1 .. gc.NBOUND. Each group's per-layer values start at 0. A load series
// longer than a row of the series arrays stops with its row-count message,
// a table smaller than what the reader must write with a message naming it.
void READ_WQ_BOUNDARY(const Dimensions& d, ModelArrays& m, int fid, int& ier, GlobalConditions& gc);

} // namespace layerflow
