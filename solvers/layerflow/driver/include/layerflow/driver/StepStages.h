#pragma once

// The routines of the time step's list `step`, beside the list in
// src/StepStages.cpp: the host's stop request, the node volumes and the
// velocity update, the node speeds and hold counters, the water level, the
// progress line, the output schedules and the divergence stop.

#include "layerflow/driver/Run.h"

#include <cstdint>
#include <utility>

namespace layerflow {

// The host's stop request: a `cancel` file stops the run with its message.
void checkCancel(Run& r);

// CONT_RHS = 0, the surface-layer node volumes NODE_VOLUME(:, 1) from the
// row sums of LAYER_ELEM_MASS over the surface list, NODE_DT_VOLUME(:, 1).
void surfaceNodeVolumes(ModelArrays& m, const GlobalConditions& gc, std::int32_t nnode);

// The explicit velocity update of the present node layers (0 where the
// node layer has no volume or is not active). With halfTurn = CORIOLIS *
// DT / 2 not 0 the Coriolis force, which the momentum terms take from the
// velocities of the step's start, is taken as the mean of the start's and
// the end's (trapezoidal): a uniform current turns by 2 atan(halfTurn) a
// step and keeps its speed, where the start's force alone raised it by
// sqrt(1 + (CORIOLIS DT)^2) a step; no current gains energy from it.
// Without rotation (halfTurn 0) the update is the plain explicit one.
void explicitVelocityUpdate(ModelArrays& m, std::int32_t nnode, std::int32_t nlayer, double halfTurn = 0.0);

// The node speeds of the present node layers (0 where inactive or at rest).
void nodeSpeeds(ModelArrays& m, std::int32_t nnode, std::int32_t nlayer);

// The wet/dry hold counters of the nodes, counted and reset at their limit.
void nodeStepCounters(ModelArrays& m, std::int32_t nnode);

// WATER_LEVEL = Z_BOT(:, 1) + H_SURF at every node.
void surfaceWaterLevel(ModelArrays& m, std::int32_t nnode);

// WATER_LEVEL = Z_BOT(:, 1) + H_SURF, LEVEL_RISE = WATER_LEVEL - REF_LEVEL,
// at every node.
void refreshWaterLevel(ModelArrays& m, std::int32_t nnode);

// The progress line of step r.state.step on standard output.
void progressReport(Run& r);

// The 77-character progress line of step n, made without allocating.
struct ProgressText {
    char text[80];
};
ProgressText progressLine(std::int32_t n, std::int32_t surfaceElems, std::int32_t vary);

// The divergence test at the end of a step: stops with the divergence
// record at the first offending node layer.
void endStepCheck(Run& r);
[[noreturn]] void divergenceStop(Run& r, std::int32_t i, std::int32_t k);

// The divergence test: the first node layer (node order, then layer order)
// with a velocity component above 100 m/s or not a finite number, as
// (node, layer); (0, 0) when there is none.
std::pair<std::int32_t, std::int32_t> divergentNodeLayer(const ModelArrays& m, std::int32_t nnode);

} // namespace layerflow
