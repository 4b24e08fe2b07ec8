#pragma once

// The two eddy-viscosity methods of layerflow_eddy4 beside those of
// layerflow (ICON(9) = 3 and 4) and the EDDY_VISCOSITY options that add
// them.

#include "layerflow/core/Constants.h"
#include "layerflow/core/ModelArrays.h"
#include "layerflow/eddy4/Eddy4Arrays.h"
#include "layerflow/mixing/EddyViscosity.h"

namespace layerflow::eddy4 {

// For every listed position i (triangle e = ELEM_LIST(i)) and layer k, with
// the measure S of the velocities U_VEL, V_VEL at the three nodes and
// A = EDY_PAR_H(e, k): where A is not 0, EDDY_VISC_X(i, k) =
// ELEM_XSPAN_SQ(e) S A raised by the multiplicative cell-Peclet factor of
// the advective scale ELEM_URANGE(i, k) (y likewise with ELEM_YSPAN_SQ and
// ELEM_VRANGE); where A is 0, each direction keeps its previous value nu
// raised additively, nu + a L(a / nu). The previous value is the
// triangle's own: a position that holds another triangle than in the last
// call (the re-layering pass rebuilt the list) starts from 0 in every layer
// (VISC_LIST_ELEM of e records the triangle of each position).
//
// MIXING_LENGTH_VISCOSITY (ICON(9) = 3): S = 1/3 sum_j |v_j dN_j/dx -
// u_j dN_j/dy|, each nodal term taken in absolute value.
void MIXING_LENGTH_VISCOSITY(ModelArrays& m, Eddy4Arrays& e, const Constants& c);

// SMAGORINSKY_VISCOSITY (ICON(9) = 4): S = sqrt(2 a^2 + 2 b^2 + c^2) with
// a = 1/3 sum u_j dN_j/dx, b = 1/3 sum v_j dN_j/dy and
// c = 1/3 sum (u_j dN_j/dy + v_j dN_j/dx).
void SMAGORINSKY_VISCOSITY(ModelArrays& m, Eddy4Arrays& e, const Constants& c);

// The options of EDDY_VISCOSITY that run the two methods on the squared
// spans of e and keep EDDY_VISC_MIN (EDDY_VISCOSITY_A31) after every
// method.
EddyOptions eddyOptions(Eddy4Arrays& e);

} // namespace layerflow::eddy4
