#pragma once

// READ_SEDIMENT: read once at start-up when the sediment model is on
// (ICON(13) = 1), after the water-quality readers: the switches and bed
// constants of the graded-sediment model, the non-erodible bed, the
// grain-size distributions of the exchange, transition and substrate
// layers with the per-class properties and settling velocities, the
// suspended-sediment options and diffusion coefficients (ICON(12) = 1),
// and the sediment conditions of the "IPON_PARM" boundary groups.

#include "layerflow/core/Conditions.h"
#include "layerflow/core/Constants.h"
#include "layerflow/core/Dimensions.h"
#include "layerflow/core/ModelArrays.h"

namespace layerflow {

// Writes the sediment options of gc (IFCS_00 .. NSUPPLY_NODES, NGRAIN,
// NSUS_CLASS) and, over the sediment extents of d, SUS_DIFF_H, SUS_DIFF_H2,
// SUS_DIFF_V, MOVABLE_DEPTH (the non-erodible level relative to the bed, 0
// or negative; -20 DDM outside every fixed-bed group), FIXED_BED_TYPE,
// BED_ANGLE and EROSION_ANGLE (as the grid gives them), GRAIN_DIAM (m) and
// the per-class values, BED_FRACTION (bed layers 1 to 3, in percent), the
// supply list SUPPLY_NODES / BED_BND_RATIO with SUPPLY_NODE_FLAG and
// BND_SUPPLY_RATIO (percent), and the suspended-sediment boundary kinds
// BND_SUS_TYPE, BND_SUS_CONC, BND_QPS_SS, BND_IQS_SS, BND_LINN_ES and
// SUS_BND_RATIO. BED_ELEV, BND_NNODE and BND_NODES are read.
//
// Stops the run with a message on: a "GRAIN_SIZE_EX" group count outside
// 1 .. 100000 (the one message of the model), a node or triangle group
// number outside 1 .. the group count of its condition, more distributions
// of one kind than bed layers, a distribution or a "VVS_ES" table with
// more rows than grain classes, a "LINN_ES" outside 1 .. NBOUND, and
// "DTYPE_SUS" = 3 without the density model.
void READ_SEDIMENT(const Dimensions& d, ModelArrays& m, int fid, int& ier, GlobalConditions& gc, const Constants& c);

} // namespace layerflow
