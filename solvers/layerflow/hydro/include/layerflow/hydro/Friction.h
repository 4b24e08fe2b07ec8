#pragma once

// The per-triangle coefficients that depend on the layer thicknesses: those
// of the surface layer with the friction factors every step, those of the
// layers below after each re-layering. Both run the start-up pass's
// per-layer formulas (layerflow/mixing/StepCoefficients.h) on their layers,
// so that the three places give the same tables.

#include "layerflow/core/Conditions.h"
#include "layerflow/core/Constants.h"
#include "layerflow/core/ModelArrays.h"

namespace layerflow {

// COMPUTE_FRICTION: at the start of every step, from LAYER_THICK(:, 1) (the
// surface layer of the last step), COLUMN_HEIGHT(:, 1) (total depth) and the
// velocities:
// - layer 1 of ELEM_LAYER_THICK_SUM, ELEM_LAYER_THICK, ELEM_NODE_THICK,
//   LAYER_ELEM_MASS, ELEM_MASS_INVH, ELEM_GRADH_*, ELEM_DIFF_MAT_*,
//   THICK_SLOPE_X/Y; ELEM_DEPTH, and BED_FRICTION = g n^2 / depth^(1/3) for
//   ROUGH_MODE 1, 2 (3, 4: as the driver keeps it);
// - QX_SPEED, QY_SPEED = U, V * NODE_SPEED at every present node layer and
//   FRIC_X/Y(i, k) = sqrt(BED_FRICTION) / 3 * the sum of sqrt|QX|, sqrt|QY|
//   over the corners, for every layer of the triangle;
// - IFACE_FRICTION of interface 1 (NLAYER >= 2, LAY_FRC_PARA = 0) from the
//   stored IFACE_FRICTION_BASE;
// - ELEM_URANGE/VRANGE (velocity range over the STENCIL1 nodes active in
//   the layer times ELEM_SPAN_X/Y) and ELEM_UPEAK/VPEAK (largest corner
//   speed times the span), every layer of the triangle;
// - VEG_HEIGHT(e, 1) with vegetation on (ICON(15) = 1, 2).
//
// What the friction stage reads where another program keeps it elsewhere:
// the velocities of the friction products and the node thicknesses of the
// surface layer (layerflow_zonewind: U_VEL_LAYER, V_VEL_LAYER and
// LAYER_THICK_STEP). The velocity ranges always read U_VEL, V_VEL.
struct FrictionInputs {
    const solver::FArray<double, 2>* U = nullptr;     // U_VEL unless given
    const solver::FArray<double, 2>* V = nullptr;     // V_VEL unless given
    const solver::FArray<double, 2>* thick = nullptr; // LAYER_THICK unless given
};

void COMPUTE_FRICTION(ModelArrays& m, const GlobalConditions& gc, const Constants& c, const FrictionInputs& in = {});

// ELEMENT_LAYER_THICKNESS: after SETLY2, layers 2..L of the triangles with
// two or more layers: the same thickness tables as COMPUTE_FRICTION, every
// interface friction (IFACE_FRICTION cleared first), NODE_VOLUME,
// LUMPED_MASS, NODE_DT_VOLUME and (PRSS_FRX = 1) LUMPED_AREA of layers 2..,
// ELEM_TENSOR4_H (density model; contracted over the second corner index)
// or PRESS_WEIGHT of every layer (without it; cleared with it), and the
// vegetated heights of layers 2..L (layer 1 cleared, left to
// COMPUTE_FRICTION).
void ELEMENT_LAYER_THICKNESS(ModelArrays& m, const GlobalConditions& gc, const Constants& c);

} // namespace layerflow
