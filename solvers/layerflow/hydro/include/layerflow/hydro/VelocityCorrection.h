#pragma once

// The velocity and pressure correction of the Poisson pressure option.

#include "layerflow/core/Conditions.h"
#include "layerflow/core/Constants.h"
#include "layerflow/core/ModelArrays.h"

namespace layerflow {

// VELOCITY_CORRECTION: one explicit pass, one Jacobi sweep of the Poisson
// equation of a potential phi whose gradient takes the divergence out of
// the layer velocities. For every surface triangle and each of its layers
// the divergence D = sum_j (U gx_j + V gy_j) + mean_j dW/dz over its
// corners j (dW/dz = (upper face - lower face) / LAYER_THICK, the upper
// face of layer 1 being SURF_RATE; 0 where the thickness is 0; a node
// without the layer enters with no velocity) goes, times ELEM_AREA3, to
// every corner, and beside it the corner's entry of the stiffness diagonal
// 36 ELEM_AREA3 ELEM_GRADMASSj (the area times |grad N_j|^2); phi of a node
// layer is the first sum over the second (0 where the node lacks the
// layer, at inactive node layers and where LUMPED_AREA is 0). U, V += the
// gradient of phi over each triangle of the node layer, weighted by
// ELEM_AREA3, over LUMPED_AREA; POISSON_PRESSURE, the pressure beyond the
// hydrostatic one in pascals, -= DENSITY / DT * phi. W_VEL is not changed.
// A divergence-free flow is left as it is. The velocities on entry, those
// continuity took, stay in U_ENTRY, V_ENTRY and W_ENTRY (every node, the
// layers any node or listed triangle has): the scalar transport of the step carries the
// water continuity moved on them. The work arrays are kept between calls
// (no allocation once sized).
//
// CorrectionForm::HeldNodes (layerflow_eddy4): phi is 0 at every node of
// every open-boundary group in every layer; at those nodes and layers (up
// to NLAYER) the pressure is 0 and U, V keep their values on entry (0 in
// the layers above the node's last). The layer-edge nodes are not held:
// so held, the walls of a closed basin of two layers feed its seiche.
enum class CorrectionForm { FreeNodes, HeldNodes };
void VELOCITY_CORRECTION(ModelArrays& m, const GlobalConditions& gc, const Constants& c,
                         CorrectionForm form = CorrectionForm::FreeNodes);

// The hydrostatic pressure of node n in layers 1..nlayer into P(1..nlayer)
// (layerflow_eddy4 keeps its steps at start-up):
// P(1) = DENSITY(n, 1) GRAVITY LEVEL_RISE(n); the step of layer k >= 2 is
// DENSITY(n, k - 1) GRAVITY LAYER_THICK(n, k - 1), that of layer 1 is P(1),
// and P(k) = step(1) + ... + step(k - 1) for k >= 2 (so P(2) = P(1)). The
// steps go to `steps` where given. P and steps point at layer 1.
void hydrostaticPressure(const ModelArrays& m, double gravity, std::int32_t n, std::int32_t nlayer, double* P,
                         double* steps = nullptr);

} // namespace layerflow
