#pragma once

// The routines of the start-up lists `mesh` (the depth thresholds, the
// output counters, the initial scalars and boundary groups, the mesh checks
// and the element integrals, the mesh geometry, topology, boundary normals,
// the initial layer levels, and the plot file with the mesh files) and
// `state` (step intervals and per-node step limits, the echo of the
// conditions, the start-time rule and restart input, the start-up layer
// set-up, wind, boundary and inflow values, the layer lists, the start-up
// coefficients, and the loop set-up), beside the lists in
// src/StartUpStages.cpp.

#include "layerflow/driver/Run.h"

#include <solver/FArray.h>

#include <cstdint>

namespace layerflow {

// The start of the layer set-up of the layer-level groups ("LAY_FRX" = 1
// with two or more layers): the active layers of the wet ones, the section
// checks, the section spans and the layer targets (the list's next stages
// remap onto them and set the interface levels).
void startupLayerSetup(Run& r);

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

// NODE_STEP_CAP and the per-node step limits and counters.
void nodeStepLimits(Run& r);

// NODE_STEP_CAP of a time step DT: the steps of 60 s in hundreds, rounded
// (a fraction of 0.49 or more rounds up), times 100, at least 100.
std::int32_t nodeStepCap(double DT);

// The closed-boundary list and the positions of the inflow points in it.
void inflowPositions(Run& r, const solver::FArray<std::int32_t, 1>& nodes, std::int32_t count,
                     solver::FArray<std::int32_t, 1>& pos, bool series);

} // namespace layerflow
