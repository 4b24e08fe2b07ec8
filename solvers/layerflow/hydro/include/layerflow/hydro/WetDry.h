#pragma once

// Wet and dry nodes of the surface layer, decided in the re-layering pass.

#include "layerflow/core/Conditions.h"
#include "layerflow/core/Constants.h"
#include "layerflow/core/ModelArrays.h"
#include "layerflow/mesh/Grid.h"

namespace layerflow {

// WET_DRY_UPDATE: a dry node free of its hold (NODE_STEP_COUNT = 0) turns
// wet when two free wet ring neighbours that share a triangle with it stand
// at least HMIN_WET above its bed; it gets H_SURF = LAYER_THICK(:, 1) =
// HMIN, no velocity and, in layer 1, the mean scalars of its wet
// neighbours. A free wet node turns dry when no such pair (of wet
// neighbours, levels more than HMIN above its bed) is left; its layers are
// cleared. Changed nodes get one layer and NODE_STEP_COUNT = 1. The volume
// of the triangles that turn wet is drawn from the deep triangles around
// them (RING4_ELEMS), that of the triangles that turn dry returned to the
// active ones around them whose corners stay wet, through CONT_RHS_EXTRA,
// the volume rate the next level update subtracts; volumes and rates take
// the lumped weights (ELEM_MATRIX_ROWSUM) that update divides by, so that
// it moves exactly the volume the changed triangles gain or lose.
void WET_DRY_UPDATE(const Grid& grid, ModelArrays& m, const GlobalConditions& gc, const Constants& c);

} // namespace layerflow
