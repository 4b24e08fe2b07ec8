#pragma once

// The run of a program after its condition readers: the start-up of the
// mesh geometry and of the model state, the time loop, the wet/dry and
// re-layering pass, each running the program's stage list (Stages.h), and
// the stages they share: the output schedules, the host's stop request and
// the divergence stop.

#include "layerflow/driver/Run.h"

#include <chrono>
#include <cstdint>
#include <utility>

namespace layerflow {

// Stops the run on a layer-interface mode ("LAY_FRX") other than 0, 1 or 2.
void checkLayerMode(const GlobalConditions& gc);

// Stops the run at start-up when the pressure option ("PRSS_FRX" = 1) is
// set with open boundary groups or inflow points: its one explicit
// correction per step keeps a closed basin, but flowing water through open
// boundaries diverges within minutes.
void checkPressureOption(const GlobalConditions& gc);

// Start-up after the condition readers (the list `mesh`): the depth
// thresholds, the output counters, the initial scalars and boundary groups,
// the mesh checks and the element integrals, the mesh geometry, topology,
// boundary normals, the initial layer levels, and the plot file with the
// mesh files (RunFiles.h).
void startUpMesh(Run& r);

// The rest of the start-up (the list `state`): step intervals and per-node
// step limits, the echo of the conditions, the start-time rule and restart
// input (RunFiles.h), the start-up layer set-up, wind, boundary and inflow
// values, the layer lists, the start-up coefficients, and the loop set-up.
void startUpState(Run& r);

// The start-up layer set-up of the layer-level groups ("LAY_FRX" = 1 with
// two or more layers): section checks, targets, remap and SETLY2.
void startupLayerSetup(Run& r);

// One time step, number r.state.step (the list `step`, timed by r.clock when
// set).
void timeStep(Run& r);

// Steps 1..r.state.nstep; the record's afterStep hook, when set, runs before
// the first and after every step.
void runTimeLoop(Run& r);

// The wet/dry and re-layering pass (the list `pass`); ends with
// RELAYER_COUNT = 0.
void relayeringPass(Run& r);

// WATER_LEVEL = Z_BOT(:, 1) + H_SURF, LEVEL_RISE = WATER_LEVEL - REF_LEVEL,
// at every node.
void refreshWaterLevel(ModelArrays& m, std::int32_t nnode);

// REF_SLOPE_X/Y(k) = GRAVITY * gradient of REF_LEVEL over the k-th triangle
// of the surface-layer list.
void referenceSlopes(ModelArrays& m, const GlobalConditions& gc);

// NODE_STEP_CAP of a time step DT: the steps of 60 s in hundreds, rounded
// (a fraction of 0.49 or more rounds up), times 100, at least 100.
std::int32_t nodeStepCap(double DT);

// The 77-character progress line of step n, made without allocating.
struct ProgressText {
    char text[80];
};
ProgressText progressLine(std::int32_t n, std::int32_t surfaceElems, std::int32_t vary);

// The divergence test: the first node layer (node order, then layer order)
// with a velocity component above 100 m/s or not a finite number, as
// (node, layer); (0, 0) when there is none.
std::pair<std::int32_t, std::int32_t> divergentNodeLayer(const ModelArrays& m, std::int32_t nnode);

// ---- Stages of the lists, shared by the programs' own entries ----

// The start-up layer set-up's section checks: a level group's section
// without its left or right reference node, or with a node number 0, stops
// the run.
void layerSectionChecks(const ModelArrays& m, const GlobalConditions& gc);

// The echo of the run conditions with the variant's options.
void startupEcho(Run& r);

// The vegetation coefficients of ICON(15) = 1 (halved) or 2 (GRAVITY / c^2).
void vegetationCoefficients(Run& r);

// ELEM_GN2 = GRAVITY n^2 of every triangle (roughness modes 1 and 2).
void manningFactors(Run& r);

// The host's stop request: a `cancel` file stops the run with its message.
void checkCancel(Run& r);

// NODE_STEP_CAP and the per-node step limits and counters.
void nodeStepLimits(Run& r);

// The closed-boundary list and the positions of the inflow points in it.
void inflowPositions(Run& r, const solver::FArray<std::int32_t, 1>& nodes, std::int32_t count,
                     solver::FArray<std::int32_t, 1>& pos, bool series);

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

// U = V = 0 at every node layer that takes part in no active triangle.
void clearInactiveVelocities(ModelArrays& m, std::int32_t nnode, std::int32_t nlayer);

// The node speeds of the present node layers (0 where inactive or at rest).
void nodeSpeeds(ModelArrays& m, std::int32_t nnode, std::int32_t nlayer);

// The wet/dry hold counters of the nodes, counted and reset at their limit.
void nodeStepCounters(ModelArrays& m, std::int32_t nnode);

// The surface-layer lumped weights over the current surface list.
void surfaceLumpedWeights(Run& r);

// The roughness of roughness modes 3 and 4 by position of the surface list
// (kept in BED_FRICTION, which the friction stage leaves alone for them).
void activeRoughness(Run& r);

// The progress line of step r.state.step on standard output.
void progressReport(Run& r);

// The result, print, plot and restart outputs of step r.state.step.
void stepOutputs(Run& r);

// The divergence test at the end of a step: stops with the divergence
// record at the first offending node layer.
void endStepCheck(Run& r);
[[noreturn]] void divergenceStop(Run& r, std::int32_t i, std::int32_t k);

} // namespace layerflow
