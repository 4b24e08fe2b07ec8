#pragma once

// The surface-following target of the re-layering with "LAY_FRX" = 2.

#include "layerflow/core/Conditions.h"
#include "layerflow/core/ModelArrays.h"

namespace layerflow {

// SMOOTH_NODE_VALUES: TARGET_LEVEL(i) = max(BED_ELEV(i), a - LAY_DEP(1)) at
// every node wet in layer 1, with a half the sum of WATER_LEVEL(i) and the
// mean WATER_LEVEL of the wet nodes of NODE_RING2_LIST(i, 2..) (the node's
// own level when it has none); a dry node's target is its bed.
void SMOOTH_NODE_VALUES(ModelArrays& m, const GlobalConditions& gc);

} // namespace layerflow
