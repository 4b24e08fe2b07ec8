#pragma once

// Water density from temperature and chlorinity (Knudsen), and the density
// update of each step.

#include "layerflow/core/Conditions.h"
#include "layerflow/core/ModelArrays.h"

#include <solver/FArray.h>

#include <cstdint>
#include <vector>

namespace layerflow {

// KNUDSEN_DENSITY: density (kg/m3) of water at temperature T (degrees C)
// and chlorinity Cl (per mille); no clipping of the inputs.
double KNUDSEN_DENSITY(double T, double Cl);

// One scalar of the update: its field, its loss (terms) array, its gain
// array (none: nullptr) and whether the result is floored at 0.
struct ScalarRates {
    solver::FArray<double, 2>* C;
    const solver::FArray<double, 2>* loss;
    const solver::FArray<double, 2>* gain;
    bool floorAtZero;
};

// The update of transported scalars, the one rule of every scalar model:
// for nodes n = 1..nnode and layers k = 1..NODE_NLAYER(n) where
// NODE_VOLUME(n, k) is not 0 and ACTIVE_LAYER(n, k) is 1, with
// f = NODE_DT_VOLUME(n, k), C(n, k) := C(n, k) - (loss(n, k) - gain(n, k)) f
// (C(n, k) - loss(n, k) f without a gain array), replaced by 0 when floored
// and below 0 (a NaN stays NaN). Other node layers are not written. The
// scalars are independent of each other; the test of a node layer is made
// once for all of them.
// Which node layers the update changes.
enum class UpdateLayers {
    Active, // present layers with a volume and ACTIVE_LAYER = 1 (layerflow)
    Present // every present layer with a volume, whatever ACTIVE_LAYER (layerflow_zonewind)
};

void advanceScalars(const ModelArrays& m, std::int32_t nnode, const std::vector<ScalarRates>& scalars,
                    UpdateLayers layers = UpdateLayers::Active);

// The same for one scalar without a gain array.
void advanceScalar(const ModelArrays& m, std::int32_t nnode, solver::FArray<double, 2>& C,
                   const solver::FArray<double, 2>& terms, bool floorAtZero,
                   UpdateLayers layers = UpdateLayers::Active);

// KNUDSEN_DENSITY_FIELD: moves CHLORINITY (floored at 0) and TEMPERATURE
// by their terms (CHLORINITY_LOSS, TEMPERATURE_LOSS) on the node layers of
// `layers`, then, for every node and its present layers, sets a chlorinity
// below 1e-15 to 0 and DENSITY from the two.
void KNUDSEN_DENSITY_FIELD(ModelArrays& m, UpdateLayers layers = UpdateLayers::Active);

// SUS_UPDATE: SUS_CONC(n, c, k) = max(0, SUS_CONC - SUS_LOSS(n, c, k) *
// NODE_DT_VOLUME(n, k)) for the classes c = 1..NSUS_CLASS on the node
// layers of `layers` (nodes 1..rows of SUS_CONC); the rest keep their
// values.
void SUS_UPDATE(ModelArrays& m, const GlobalConditions& gc, UpdateLayers layers = UpdateLayers::Active);

} // namespace layerflow
