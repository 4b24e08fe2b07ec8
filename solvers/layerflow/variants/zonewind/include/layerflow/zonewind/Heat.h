#pragma once

// The surface heat exchange of layerflow_zonewind: the base exchange with
// the wind speed of each node, from the constant wind of its triangles.

#include "layerflow/core/Conditions.h"
#include "layerflow/core/Constants.h"
#include "layerflow/core/ModelArrays.h"
#include "layerflow/mesh/Grid.h"
#include "layerflow/zonewind/ZonewindArrays.h"

namespace layerflow::zonewind {

// NODE_WIND_SPEED, once at start-up: at each node the mean ELEM_WIND_SPEED
// of the triangles that contain it, weighted by their areas; exactly their
// common speed where they all carry the same one (so a uniform wind gives
// its own speed), 0 at a node of no triangle.
void nodeWindSpeeds(const Grid& grid, const ModelArrays& m, ZonewindArrays& z);

// SURFACE_HEAT_EXCHANGE of layerflow_zonewind: HEAT_FLUX_NODE from
// TEMPERATURE_PREV, DENSITY_PREV and NODE_WIND_SPEED, HEAT_FORCE of the
// listed surface triangles, and (two or more layers) the surface layer of
// ELEM_TENSOR4_H from LAYER_THICK_STEP.
void SURFACE_HEAT_EXCHANGE(ModelArrays& m, const ZonewindArrays& z, const GlobalConditions& gc, const Constants& c);

} // namespace layerflow::zonewind
