#pragma once

// The updates of the water-quality models: each applies the one update rule
// (advanceScalars, Density.h) to its constituents, every loss array lowering
// and every gain array raising its constituent, floored at 0. They write
// only the concentrations; the driver clears the rate arrays (see
// clearLosses, clearGains). They change the node layers of `layers`
// (UpdateLayers, Density.h); the three programs take every present layer
// with a volume, as their density update does.

#include "layerflow/core/ModelArrays.h"
#include "layerflow/core/Switches.h"
#include "layerflow/mixing/Density.h"

namespace layerflow {

// WQ1_UPDATE: COD with COD_LOSS and COD_GAIN.
void WQ1_UPDATE(ModelArrays& m, UpdateLayers layers = UpdateLayers::Active);

// WQ6_UPDATE: COD, RIN6, RON6, TIN6, TON6 with their loss and gain arrays,
// DO6 with DO6_LOSS alone.
void WQ6_UPDATE(ModelArrays& m, UpdateLayers layers = UpdateLayers::Active);

// WQ10_UPDATE: every phytoplankton group of CHL10 and zooplankton group of
// ZPN10 with their loss and gain arrays, RIN10, RPO10, RDO10, TNI10,
// TNPO10, TNDO10 and SS10 with theirs, DO10 with DO10_LOSS alone. A group
// count of 0 leaves that kind of plankton alone.
void WQ10_UPDATE(ModelArrays& m, UpdateLayers layers = UpdateLayers::Active);

// The rate arrays of the water-quality model set to 0: its
// loss arrays at the start of its block, its gain arrays right after its
// update, so that the load terms that its boundary routine writes after the
// update reach the next update.
void clearLosses(ModelArrays& m, WaterQualityModel model);
void clearGains(ModelArrays& m, WaterQualityModel model);

} // namespace layerflow
