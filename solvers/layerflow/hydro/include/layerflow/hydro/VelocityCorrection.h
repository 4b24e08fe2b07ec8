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
//
// CorrectionForm::HeldNodes (layerflow_eddy4): the potential is 0 at the
// layer-edge nodes of each layer (LAYER_EDGE_NODE) and at every node of
// every open-boundary group in every layer; the pressure is lowered by
// phi / DT; at those nodes and layers (up to NLAYER) the pressure becomes
// the hydrostatic profile (hydrostaticPressure) and U, V keep their values
// on entry (0 in the layers above the node's last).
enum class CorrectionForm { Density, HeldNodes };
void VELOCITY_CORRECTION(ModelArrays& m, const GlobalConditions& gc = conditions(), const Constants& c = constants(),
                         CorrectionForm form = CorrectionForm::Density);

// The hydrostatic pressure of node n in layers 1..nlayer into P(1..nlayer):
// P(1) = DENSITY(n, 1) GRAVITY LEVEL_RISE(n); the step of layer k >= 2 is
// DENSITY(n, k - 1) GRAVITY LAYER_THICK(n, k - 1), that of layer 1 is P(1),
// and P(k) = step(1) + ... + step(k - 1) for k >= 2 (so P(2) = P(1)). The
// steps go to `steps` where given. P and steps point at layer 1.
void hydrostaticPressure(const ModelArrays& m, double gravity, std::int32_t n, std::int32_t nlayer, double* P,
                         double* steps = nullptr);

} // namespace layerflow
