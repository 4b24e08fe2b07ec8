#pragma once

// The variant forms of the friction stage and of the re-layering's
// coefficient pass: the shared per-layer formulas on LAYER_THICK_STEP, the
// friction products on U_VEL_LAYER, V_VEL_LAYER.

#include "layerflow/core/Conditions.h"
#include "layerflow/core/Constants.h"
#include "layerflow/core/ModelArrays.h"
#include "layerflow/zonewind/ZonewindArrays.h"

namespace layerflow::zonewind {

// COMPUTE_FRICTION of layerflow_zonewind: the base stage with the friction
// products QX_SPEED, QY_SPEED from U_VEL_LAYER, V_VEL_LAYER and the surface
// layer's thicknesses from LAYER_THICK_STEP(:, 1) (the velocity ranges keep
// U_VEL, V_VEL).
void COMPUTE_FRICTION(ModelArrays& m, ZonewindArrays& z, const GlobalConditions& gc, const Constants& c);

// ELEMENT_LAYER_THICKNESS of layerflow_zonewind, after a re-layering (two
// or more layers): refreshes columns 2.. of LAYER_THICK_STEP from
// LAYER_THICK (0 below a node's layer count) and builds from it the tables
// of layers 2..; IFACE_FRICTION of every interface of the triangles of
// layer 2 with IFACE_FRICTION_BASE refilled from INTER_STRESS_COEF of the
// triangle now at each position (so that an interface the start-up layering
// did not have gets its friction); NODE_VOLUME, LUMPED_MASS and
// NODE_DT_VOLUME of layers 2..; ELEM_TENSOR4_H of layers 2.. (density model
// on) or PRESS_WEIGHT of layers 2.. of the triangles of layer 2 (off; layer
// 1 left alone); the vegetated heights of layers 2... No pressure-option
// block.
void ELEMENT_LAYER_THICKNESS(ModelArrays& m, ZonewindArrays& z, const GlobalConditions& gc, const Constants& c);

} // namespace layerflow::zonewind
