#pragma once

// The layering of layerflow_zonewind: the shared layer routines called with
// the variant's inputs and records, and its SETLY2, which re-layers the flow
// and every scalar field in one call.
//
// The other layer routines of the variant are the shared ones as they are:
// INIT_LAYER_LEVELS, SET_LAYER_TARGETS, UPDATE_WATER_LEVEL, the scalar
// remaps and the interface kernels (whose vertical velocity is
// W_VEL_LAYER).

#include "layerflow/core/Conditions.h"
#include "layerflow/core/Constants.h"
#include "layerflow/core/ModelArrays.h"
#include "layerflow/mesh/Grid.h"
#include "layerflow/zonewind/ZonewindArrays.h"

namespace layerflow::zonewind {

// CORRECT_LAYER_FLUX of the variant: W_VEL cleared at every node and layer,
// then computed from U_VEL_LAYER and V_VEL_LAYER by the shared routine (the
// column from the bed up).
void CORRECT_LAYER_FLUX(ModelArrays& m, const ZonewindArrays& z, const GlobalConditions& gc);

// SETLY1 of the variant: the shared routine with the variant's record of a
// failed list check ("SETLY1", positions filled, triangle count).
void SETLY1(const Grid& grid, ModelArrays& m, const GlobalConditions& gc);

// SETLY2 of the variant: the new layering of every wet node towards
// TARGET_LEVEL with the velocities mapped onto it (REMAP_FLOW_LAYERS), the
// fields of the scalar models that are on mapped the same way (density,
// the water-quality model, suspended sediment), then the new layering
// installed and the levels, wet flags, triangle lists, ACTIVE_LAYER and
// boundary face areas rebuilt (SETLY2 with the variant's record of a
// duplicate layer list, " IEL1(L) .NE. IEL0(L)"). The scalar remaps read the
// layering from before its installation, as the flow remap does, so the
// scalars move with the interfaces.
void SETLY2(const Grid& grid, ModelArrays& m, const GlobalConditions& gc, const Constants& c);

} // namespace layerflow::zonewind
