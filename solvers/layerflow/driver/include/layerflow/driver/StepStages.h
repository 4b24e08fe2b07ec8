#pragma once

// The routines of the time step's list `step` (in src/StepStages.cpp) that
// the start-up and the pass take too or that the tests check: the node
// speeds, the water level, the progress line and the divergence test.

#include "layerflow/driver/Run.h"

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

// Keeps LAYER_THICK(:, 1) in `surface` (RunState::weightSurface): at the
// start of the step's flow boundaries it is the surface thickness that
// continuity's weights of the step were formed from.
void keepWeightSurface(const ModelArrays& m, solver::FArray<double, 1>& surface);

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
