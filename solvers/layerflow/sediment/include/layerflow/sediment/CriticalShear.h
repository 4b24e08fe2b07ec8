#pragma once

// Threshold of motion of the grain-size classes: the Iwagaki critical
// friction velocity of a uniform grain, and the per-node thresholds of the
// graded bed without hiding (CRIT_SHEAR_DM) and with the Egiazaroff hiding
// function (CRIT_SHEAR_EGIAZAROFF). Only the exchange layer (bed layer 1)
// of BED_FRACTION is read; it holds volume fractions.

#include "layerflow/core/Conditions.h"
#include "layerflow/core/Constants.h"
#include "layerflow/core/Dimensions.h"
#include "layerflow/core/ModelArrays.h"

namespace layerflow {

// The marker of TAUSTAR_CM at a node without sediment.
constexpr double kNoSedimentMarker = 99999.0;

// Iwagaki's critical friction velocity squared (m2/s2) of a grain of
// diameter d (m) and submerged specific gravity s under gravity g, with the
// kinematic viscosity nu; 0 when the grain Reynolds number is NaN.
double CRIT_SHEAR_IWAGAKI(double s, double d, double g, double nu);

// Per node of 1 .. NNODE_SED and class of 1 .. NGRAIN: TAUSTAR_CK = TAUSTAR_C,
// TAUSTAR_CM from the node's MEAN_DIAM, DIAM_RATIO = d / MEAN_DIAM and
// EXPOSURE = min(1, DIAM_RATIO * sorting factor); one class gives 1 and 1, a
// node with MEAN_DIAM not above 0 the marker and zero ratios.
void CRIT_SHEAR_DM(const Dimensions& d, ModelArrays& m, const GlobalConditions& gc, const Constants& c);

// The same with the Egiazaroff hiding function: TAUSTAR_CK = the critical
// shear of the mean diameter times K (log 19 / log 19K)^2 (0.85 for
// K <= 0.4), held within 0.02 .. 0.14; a node with MEAN_DIAM not above 0
// takes TAUSTAR_C, the marker and zero ratios.
void CRIT_SHEAR_EGIAZAROFF(const Dimensions& d, ModelArrays& m, const GlobalConditions& gc, const Constants& c);

} // namespace layerflow
