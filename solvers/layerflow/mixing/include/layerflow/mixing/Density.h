#pragma once

// Water density from temperature and chlorinity (Knudsen), and the density
// update of each step.

#include "layerflow/core/ModelArrays.h"

#include <solver/FArray.h>

#include <cstdint>

namespace layerflow {

// KNUDSEN_DENSITY: density (kg/m3) of water at temperature T (degrees C)
// and chlorinity Cl (per mille); no clipping of the inputs.
double KNUDSEN_DENSITY(double T, double Cl);

// The update of a transported scalar: for nodes n = 1..nnode and layers
// k = 1..NODE_NLAYER(n) where NODE_VOLUME(n, k) is not 0 and
// ACTIVE_LAYER(n, k) is 1, C(n, k) -= terms(n, k) * NODE_DT_VOLUME(n, k),
// floored at 0 when floorAtZero. Other node layers keep their values.
void advanceScalar(const ModelArrays& m, std::int32_t nnode, solver::FArray<double, 2>& C,
                   const solver::FArray<double, 2>& terms, bool floorAtZero);

// KNUDSEN_DENSITY_FIELD: moves CHLORINITY (floored at 0) and TEMPERATURE
// by their terms (CHLORINITY_LOSS, TEMPERATURE_LOSS), then, for every node
// and its present layers, sets a chlorinity below 1e-15 to 0 and DENSITY
// from the two.
void KNUDSEN_DENSITY_FIELD(ModelArrays& m);

} // namespace layerflow
