#pragma once

// Horizontal eddy viscosity of momentum and the explicit momentum terms of
// each step. Every stage adds its node contributions to MOM_RHS_U and
// MOM_RHS_V (a positive value decelerates a positive velocity), which the
// driver clears before EDDY_VISCOSITY. The pressure terms take g / 1000 as
// the constant GRAVITY / 1000 in every use.

#include "layerflow/core/Conditions.h"
#include "layerflow/core/Constants.h"
#include "layerflow/core/ModelArrays.h"

namespace layerflow {

// KEPS_VISCOSITY: the simplified k-epsilon viscosity (ICON(9) = 1) of every
// listed triangle and layer into EDDY_VISC_X/Y.
void KEPS_VISCOSITY(ModelArrays& m, const Constants& c = constants());

// MOMENTUM_FORCING: LEVEL_SLOPE_X/Y, the initial-slope force (REF_SLOPE_X/Y),
// bed friction of the bottom layer (BED_FRICTION_FX/FY), wind on the surface
// layer (ICON(14) >= 1) and Coriolis.
void MOMENTUM_FORCING(ModelArrays& m, const GlobalConditions& gc = conditions());

// EDDY_PRSS_TERMS: the gradient of POISSON_PRESSURE (PRSS_FRX = 1).
void EDDY_PRSS_TERMS(ModelArrays& m, const GlobalConditions& gc = conditions());

// EDDY_DENSITY_TERMS: the hydrostatic pressure of the density field
// (density model on): the surface part in every layer, then the internal
// part of the layers above, one position at a time.
void EDDY_DENSITY_TERMS(ModelArrays& m, const GlobalConditions& gc = conditions());

// VERTICAL_SHEAR: DU_IFACE, DV_IFACE, SHEAR_MAG and the interface shear
// stress between adjacent layers.
void VERTICAL_SHEAR(ModelArrays& m);

// EDDY_ELEMENT_TERMS: ELEM_ADV_MAT, then advection and horizontal viscosity.
void EDDY_ELEMENT_TERMS(ModelArrays& m);

// EDDY_VISCOSITY: EDDY_VISC_X/Y by the method of ICON(9) (1 k-epsilon,
// 2 zero-equation, other direct input), then the stages in order: forcing,
// vegetation drag (ICON(15) = 1, 2), pressure (Poisson, density or uniform
// form), interface shear and vertical exchange (two or more layers), and the
// element terms.
void EDDY_VISCOSITY(ModelArrays& m, const GlobalConditions& gc = conditions(), const Constants& c = constants());

} // namespace layerflow
