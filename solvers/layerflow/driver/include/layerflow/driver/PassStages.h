#pragma once

// The routines of the wet/dry and re-layering pass's list `pass` (in
// src/PassStages.cpp) that the start-up takes too: the reference slopes
// kept by position of the surface list and the velocities of inactive node
// layers.

#include "layerflow/driver/Run.h"

#include <cstdint>

namespace layerflow {

// U = V = 0 at every node layer that takes part in no active triangle.
void clearInactiveVelocities(ModelArrays& m, std::int32_t nnode, std::int32_t nlayer);

// REF_SLOPE_X/Y(k) = GRAVITY * gradient of REF_LEVEL over the k-th triangle
// of the surface-layer list.
void referenceSlopes(ModelArrays& m, const GlobalConditions& gc);

} // namespace layerflow
