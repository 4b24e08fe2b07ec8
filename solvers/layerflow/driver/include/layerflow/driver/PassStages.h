#pragma once

// The routines of the wet/dry and re-layering pass's list `pass`, beside
// the list in src/PassStages.cpp: the arrays kept by position of the
// surface list (reference slopes, roughness, lumped weights) and the
// velocities of inactive node layers; the start-up takes them too.

#include "layerflow/driver/Run.h"

#include <cstdint>

namespace layerflow {

// U = V = 0 at every node layer that takes part in no active triangle.
void clearInactiveVelocities(ModelArrays& m, std::int32_t nnode, std::int32_t nlayer);

// REF_SLOPE_X/Y(k) = GRAVITY * gradient of REF_LEVEL over the k-th triangle
// of the surface-layer list.
void referenceSlopes(ModelArrays& m, const GlobalConditions& gc);

// The surface-layer lumped weights over the current surface list
// (LUMPED_MASS(:, 1)).
void surfaceLumpedWeights(Run& r);

// The surface-layer lumped areas of the pressure correction over the current
// surface list (LUMPED_AREA(:, 1)).
void surfaceLumpedAreas(Run& r);

// The roughness of roughness modes 3 and 4 by position of the surface list
// (kept in BED_FRICTION, which the friction stage leaves alone for them).
void activeRoughness(Run& r);

} // namespace layerflow
