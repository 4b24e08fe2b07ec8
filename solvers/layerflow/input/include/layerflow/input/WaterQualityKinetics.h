#pragma once

// READ_WQ_KINETICS: read once at start-up when a water-quality model is on,
// between READ_WQ_INITIAL and READ_WQ_BOUNDARY: the kinetic parameters of
// the model of ICON(7), per second and gram (rates per day times PER_DAY,
// bed release and consumption times 0.001 PER_DAY, percentages times
// 0.01, the factors being single-precision constants), each per layer for
// the whole domain or per grid-attribute group; and, for every model, the
// settling constants of suspended solids. Every check that fails ends the
// run.

#include "layerflow/core/Conditions.h"
#include "layerflow/core/Constants.h"
#include "layerflow/core/Dimensions.h"
#include "layerflow/core/ModelArrays.h"

namespace layerflow {

// Writes the parameter arrays of the model (single substance: DCY_COD,
// WSC_COD, PRC_COD, BRG_COD; simple ecosystem: PRC/DCY/WSC_RIN6,
// PRC/DCY/WSC_TNT6, PRC_DO6, DCY_DO6, BRG_RIN6, BRG_TNT6, CNB_DO6 and
// DCY_COD, WSC_COD, BRG_COD; detailed: the phytoplankton and zooplankton
// group arrays, CHL_COD_RATIO, ZPN_COD_RATIO and the per-node arrays
// WSCD/BRG/SPO_RIN10, WSCD/BRG/SPO_TNT10, BED_DO_NODE) and the global values
// of gc it owns (WQ_GROUP_MODE, the suspended-solids constants, the ratio
// keys and their products). Bed rates are stored per unit area. The
// detailed model's per-node group values: a node whose triangles all lie
// in one group of "DIF_PARA_10" takes that group's value; a node between
// groups takes the mean of its triangles' group values weighted by one
// third of each triangle's area (group 1 counting as 0), the triangles
// being read from the calculation file's grid. GRAVITY comes from gc,
// PER_DAY, KIN_VISCOSITY and ONE_THIRD from k.
void READ_WQ_KINETICS(const Dimensions& d, ModelArrays& m, int fid, int& ier, GlobalConditions& gc = conditions(),
                      const Constants& k = constants());

} // namespace layerflow
