#pragma once

// The stages of layerflow_zonewind that differ from layerflow's, as edits
// of the base stage lists: its start-up order, its time step on the
// half-step clock with the working copies on the present layers, its
// re-layering pass and its end-of-step bookkeeping. Every stage that is
// the same as layerflow's stays the base list's entry.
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
void refreshQualityCopies(const ModelArrays& m, ZonewindArrays& z, WaterQualityModel model);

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
void waterQualityStage(Run& r, ZonewindArrays& z, WaterQualityModel model);

// The working copies of the start state: LAYER_THICK_STEP, the velocity
// copies, the density copies (startupDensityCopies) and the water-quality
// copies of the models that are on.
void startupWorkingCopies(Run& r, ZonewindArrays& z);

// The program's edits of the base stage lists (driver/Stages.h), its own
// entries working on z: its initial scalars; its start-up state (its
// interface levels without the base's remaps, density field without
// clearing temperature and chlorinity at dry layers, the output sums, the
// node wind speeds, the return state of the water-quality groups, its layer
// lists, the working copies of the start state, its start-up coefficients
// and layer fluxes, its continuation); its step on the half-step clock with
// the working copies; its pass.
void editStages(RunStages& s, ZonewindArrays& z);

} // namespace layerflow::zonewind
