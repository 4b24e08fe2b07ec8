#pragma once

// The routines of the time step's list `step` (in src/StepStages.cpp) that
// the start-up and the pass take too or that the tests check: the node
// speeds, the water level, the progress line and the divergence test.

#include "layerflow/driver/Run.h"
#include "layerflow/hydro/OpenBoundaries.h"

#include <cstdint>
#include <utility>

namespace layerflow {

// The node speeds of the present node layers (0 where inactive or at rest).
void nodeSpeeds(ModelArrays& m, std::int32_t nnode, std::int32_t nlayer);

// WATER_LEVEL = Z_BOT(:, 1) + H_SURF at every node.
void surfaceWaterLevel(ModelArrays& m, std::int32_t nnode);

// WATER_LEVEL = Z_BOT(:, 1) + H_SURF, LEVEL_RISE = WATER_LEVEL - REF_LEVEL,
// at every node.
void refreshWaterLevel(ModelArrays& m, std::int32_t nnode);

// The flow boundaries before continuity (first pass: LAYER_THICK(:, 1) is
// kept in RunState::weightSurface first, the surface thickness continuity's
// weights of the step were formed from) or after the pressure correction
// (second pass: the H-Q boundary before the walls). `carried`: what the
// water of a discharge group's level rule carries besides the fields.
void flowBoundaries(Run& r, bool afterCorrection, const CarriedScalars& carried = {});

// The level boundaries after the level update: tide, level series (with
// `carried` as above) and H-Q groups.
void levelBoundaries(Run& r, const CarriedScalars& carried = {});

// The 77-character progress line of step n, made without allocating.
struct ProgressText {
    char text[80];
};
ProgressText progressLine(std::int32_t n, std::int32_t surfaceElems, std::int32_t vary);

// The divergence test: the first node layer (node order, then layer order)
// with a velocity component above 100 m/s or not a finite number, as
// (node, layer); (0, 0) when there is none.
std::pair<std::int32_t, std::int32_t> divergentNodeLayer(const ModelArrays& m, std::int32_t nnode);

} // namespace layerflow
