#pragma once

// The start-up lists `mesh` (the depth thresholds, the output counters,
// the initial scalars and boundary groups, the mesh checks and the element
// integrals, the mesh geometry, topology, boundary normals, the initial
// layer levels, and the plot file with the mesh files) and `state` (step
// intervals and per-node step limits, the echo of the conditions, the
// start-time rule and restart input, the start-up layer set-up, wind,
// boundary and inflow values, the layer lists, the start-up coefficients,
// and the loop set-up) live beside their stages in src/StartUpStages.cpp;
// this header holds the cap of the per-node step limits.

#include <cstdint>

namespace layerflow {

// NODE_STEP_CAP of a time step DT: the steps of 60 s in hundreds, rounded
// (a fraction of 0.49 or more rounds up), times 100, at least 100.
std::int32_t nodeStepCap(double DT);

} // namespace layerflow
