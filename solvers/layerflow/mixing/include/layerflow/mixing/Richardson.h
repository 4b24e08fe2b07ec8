#pragma once

// Vertical eddy diffusivity of the scalars, damped by stratification.

#include "layerflow/core/Conditions.h"
#include "layerflow/core/Constants.h"
#include "layerflow/core/ModelArrays.h"

namespace layerflow {

// The diffusivity of one interface: 1e-4 * x^-1.5 for
// x = 1 - 3.33 (drho g / dz) / (rhoMean s^2) above 1, else 1e-4 (also for
// a quotient that is not a number); 0 when dz is 0.
double richardsonDiffusivity(double rhoUpper, double rhoLower, double speedUpper, double speedLower, double dz,
                             double gravity);

// The same diffusivity from the velocity vectors (layerflow_eddy4): the
// squared shear s^2 = (du / dz)^2 + (dv / dz)^2, so that layers flowing in
// opposite directions mix, and the cube taken as 1e-4 r r r with
// r = 1 / sqrt(x).
double richardsonVectorDiffusivity(double rhoUpper, double rhoLower, double du, double dv, double dz, double gravity);

// The shear of RICHARDSON_KZ: the difference of the speeds NODE_SPEED
// (layerflow) or of the velocity vectors U_VEL, V_VEL (layerflow_eddy4).
enum class RichardsonShear { Speed, Vector };

// RICHARDSON_KZ: KZ_NODE per node and interface from LAYER_THICK, DENSITY
// and the shear (0 below a node's last layer), then EDDY_DIFF_V(i, k) =
// the mean over the triangle's three nodes for the listed positions and
// their layers. Without the density model (DENSITY of one row) the water
// counts as uniform.
void RICHARDSON_KZ(ModelArrays& m, const GlobalConditions& gc, const Constants& c,
                   RichardsonShear shear = RichardsonShear::Speed);

} // namespace layerflow
