#pragma once

// The velocity and pressure correction of the Poisson pressure option.

#include "layerflow/core/Conditions.h"
#include "layerflow/core/Constants.h"
#include "layerflow/core/ModelArrays.h"

namespace layerflow {

// VELOCITY_CORRECTION: one explicit pass. At each corner j of every surface
// triangle and each of its layers, s = U gx_j + V gy_j + dW/dz of the
// corner's own node (dW/dz = (upper face - lower face) / LAYER_THICK, the
// upper face of layer 1 being SURF_RATE; 0 where the thickness is 0) gives
// (s / ELEM_GRADMASSj) * ONE_THIRD; its area-weighted mean over the
// triangles of the layer at the node is the potential phi (0 at inactive
// node layers and where LUMPED_AREA is 0). POISSON_PRESSURE -= DENSITY / DT
// * phi; U, V += the lumped slopes (gx_j, gy_j) * ELEM_AREA3 * phi of the
// node's own shape function over LUMPED_AREA. W_VEL is not changed. The
// work arrays are kept between calls (no allocation once sized).
void VELOCITY_CORRECTION(ModelArrays& m, const GlobalConditions& gc = conditions(), const Constants& c = constants());

} // namespace layerflow
