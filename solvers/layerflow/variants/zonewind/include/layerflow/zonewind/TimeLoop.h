#pragma once

// The run of layerflow_zonewind after its condition readers: its own
// start-up order, its time step on the half-step clock with the working
// copies on the present layers, its re-layering pass and its end-of-step
// bookkeeping. Every stage that is the same as layerflow's is the base
// driver's function (driver/TimeLoop.h), called.
//
// The clock advances by DT / 2 at the head of a step and by the other half
// right before the continuity stage: friction, momentum, the boundary
// velocities and the scalar stages see the mid-step time; continuity, the
// levels, the layer fluxes and the outputs see the end of the step.

#include "layerflow/core/ModelArrays.h"
#include "layerflow/driver/TimeLoop.h"
#include "layerflow/zonewind/ZonewindArrays.h"

#include <solver/FArray.h>

#include <cstdint>
#include <functional>

namespace layerflow::zonewind {

// Stops the run after its readers on a layer-interface mode ("LAY_FRX")
// other than 0, 1 or 2; every model and run file of the program runs.
void refuseUnbuiltModels(const GlobalConditions& gc);

// The copy of a field on the present layers: copy := 0 at every node of the
// copy's rows and every layer, then copy(i, k) := field(i, k) for
// k = 1..NODE_NLAYER(i) - below (below = 1 for the interfaces of
// W_VEL_LAYER).
void refreshPresentLayers(const solver::FArray<double, 2>& field, solver::FArray<double, 2>& copy,
                          const solver::FArray<std::int32_t, 1>& NODE_NLAYER, std::int32_t below = 0);
// The same for every group of a (node, layer, group) field.
void refreshPresentLayers(const solver::FArray<double, 3>& field, solver::FArray<double, 3>& copy,
                          const solver::FArray<std::int32_t, 1>& NODE_NLAYER);

// U_VEL_LAYER, V_VEL_LAYER from U_VEL, V_VEL; W_VEL_LAYER from W_VEL on the
// present interfaces.
void refreshVelocityCopies(const ModelArrays& m, ZonewindArrays& z);
void refreshVerticalCopy(const ModelArrays& m, ZonewindArrays& z);

// The *_PREV copies of the water-quality model of ICON(7).
void refreshQualityCopies(const ModelArrays& m, ZonewindArrays& z, int model);

// TEMPERATURE_PREV, CHLORINITY_PREV, DENSITY_PREV from their fields.
void refreshDensityCopies(const ModelArrays& m, ZonewindArrays& z);

// The density stage (ICON(6) = 1): the transport of the copies of
// temperature and chlorinity, their update on every present layer with the
// density, the boundary values, the copies refreshed, ELEM_GRAV_DENSITY.
void densityStage(Run& r, ZonewindArrays& z);

// The density copies of the start-up: temperature and chlorinity copied on
// the present layers, DENSITY_PREV from the two copies (Knudsen), then
// ELEM_GRAV_DENSITY from DENSITY_PREV.
void startupDensityCopies(Run& r, ZonewindArrays& z);

// The output fields of the water-quality model at start-up: OUT_COD (and
// OUT_TP, OUT_TN of models 2 and 3) derived with the plankton COD divided
// by the group ratios on the wet layers, 0 on the others.
void startupQualityOutput(Run& r);

// The water-quality stage of model 1, 2 or 3: the loss arrays cleared (and
// USTAR of model 3), the transport and kinetics terms, the update of every
// present layer, the gain arrays cleared (so that the loads the boundary
// routine writes reach the next update), the variant's boundary routine,
// the copies refreshed.
void waterQualityStage(Run& r, ZonewindArrays& z, int model);

// The start-up after the mesh (startUpMesh): step limits, echo, start time,
// the layer set-up of the level groups, the initial boundary values with
// the return state of the water-quality groups, the inflow points, the
// layer lists, the working copies, the start-up coefficients and the first
// layer fluxes.
void startUpState(Run& r, ZonewindArrays& z);

// The wet/dry and re-layering pass; ends with RELAYER_COUNT = 0.
void relayeringPass(Run& r, ZonewindArrays& z);

// One time step, number r.state.step.
void timeStep(Run& r, ZonewindArrays& z);

// Steps 1..r.state.nstep (none when NSTEP <= 0); the variant's afterStep
// hook, when set, runs before the first and after every step.
void runTimeLoop(Run& r, ZonewindArrays& z);

} // namespace layerflow::zonewind
