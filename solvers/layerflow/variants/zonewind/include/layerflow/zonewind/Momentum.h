#pragma once

// The explicit momentum terms of layerflow_zonewind and the coefficient
// passes they read. The variant's flow stages read the working copies
// U_VEL_LAYER, V_VEL_LAYER, W_VEL_LAYER, LAYER_THICK_STEP and DENSITY_PREV
// where layerflow reads U_VEL, V_VEL, W_VEL, LAYER_THICK and DENSITY; the
// wind loads WIND_FORCE_X/Y are held by triangle number. The surface layer
// takes its slope force from the water level itself (no initial-slope
// force) and the layers below take theirs weighted with LAYER_GRAV_RATIO
// (density model off) or with the surface-layer density (on). The force
// sums MOM_RHS_U/V are cleared by the driver and only added to here.

#include "layerflow/core/Conditions.h"
#include "layerflow/core/Constants.h"
#include "layerflow/core/ModelArrays.h"
#include "layerflow/mesh/Grid.h"
#include "layerflow/zonewind/ZonewindArrays.h"

namespace layerflow::zonewind {

// The wind loads of every triangle e = 1..NELEM, by triangle number:
// WIND_FORCE_X(e, r) = ELEM_MATRIX_ROWSUM(e, r) * ELEM_WIND_TAU_X(e), and
// likewise y.
void elementWindLoads(ModelArrays& m, const ZonewindArrays& z);

// INIT_STEP_COEFFICIENTS, the variant's start-up pass: the base pass's
// formulas on LAYER_THICK_STEP, the wind loads by triangle number (ICON(14)
// > 0), no LUMPED_AREA, DU_IFACE/DV_IFACE from U_VEL_LAYER/V_VEL_LAYER;
// with two or more layers the interface friction, then ELEM_TENSOR4_H of
// every layer (density model on) or LAYER_GRAV_RATIO (layer 1: 0) and
// PRESS_WEIGHT of layers 2.. of the triangles of layer 2 (off). The heat
// budget from its constants as the base program's start-up forms it (by
// night as by day).
void INIT_STEP_COEFFICIENTS(const Grid& grid, ModelArrays& m, ZonewindArrays& z, GlobalConditions& gc,
                            const Constants& c);

// STRAIN_RATES: ELEM_SLOPE_X/Y of WATER_LEVEL per listed triangle; GRAVITY
// * slope * ELEM_NODE_THICK of layer 1 into layer 1; the bed friction of the
// bottom layer (loads kept in ELEM_BED_LOADX/Y); the wind loads subtracted
// in layer 1 (ICON(14) > 0); Coriolis of every layer on U_VEL_LAYER,
// V_VEL_LAYER.
void STRAIN_RATES(ModelArrays& m, ZonewindArrays& z, const GlobalConditions& gc);

// EDDY_DENSITY_TERMS (density model on, two or more layers): with
// D(a, b, k) = ELEM_GRAV_DENSITY(i, k) * sum_c ELEM_TENSOR4_H(i, a, b, c, k),
// layers 2..K of the triangles of layer 2 take D applied to the surface
// density times ELEM_SLOPE_X/Y; then every layer k of every listed triangle
// takes the pressure at its middle: the sum over j = 1..k - 1 of the
// density gradient of layer j times D of layer k applied to the node
// thicknesses of layer j, plus half that term of layer k. Formed one triangle
// at a time in a few values per layer (nothing is allocated per call);
// ELEM_TENSOR4_H of LAYER_THICK_STEP block by block where it is read
// (tensor4Block, contracted over the second corner index).
void EDDY_DENSITY_TERMS(ModelArrays& m, ZonewindArrays& z);

// EDDY_VISCOSITY of layerflow_zonewind: the viscosity of ICON(9), then
// STRAIN_RATES, the vegetation drag (bottom-layer loads kept in
// ELEM_VEG_LOADX/Y), and with two or more layers VERTICAL_SHEAR and the
// interface exchange on the working copies followed by EDDY_DENSITY_TERMS
// (density model on) or SCATTER_LUMPED_LAYERS of ELEM_SLOPE_X/Y times
// PRESS_WEIGHT into layers 2.. (off); EDDY_ELEMENT_TERMS last.
void EDDY_VISCOSITY(ModelArrays& m, ZonewindArrays& z, const GlobalConditions& gc, const Constants& c);

} // namespace layerflow::zonewind
