#pragma once

// The two numbers that bound the explicit step, reported by every layered
// program: at start-up the largest gravity-wave Courant number of the mesh
// and the largest time step that keeps it under the limit the runs keep,
// at a divergence stop the numbers of the node and layer it names and the
// setting to change.

#include "layerflow/driver/Run.h"

#include <cstdint>
#include <string>
#include <vector>

namespace layerflow {

// The largest gravity-wave Courant number sqrt(g h) DT / (smallest height of
// a node's triangles) that runs keep: the bundled estuary refined to 641 x
// 41 nodes ran an hour at 1.74 and stopped with "DO NOT CONVERGE" at 1.78
// (after 2218 s), 1.81 (944 s) and 1.88 (57 s); the estuary itself ran its
// 15.5 hours at 1.97 and stopped at 1.99 (solvers/layerflow/docs/running.md).
constexpr double kCourantLimit = 1.7;

// The explicit vertical diffusion of a scalar is stable while DT (r_k +
// r_k+1) of each interface stays at or below 2 (r: the interface's rate of
// each of the two layers, its weights over the node-layer volume).
constexpr double kVerticalDiffusionLimit = 2.0;

// The smallest height of the triangles around each node (1-based; 0 for a
// node of no triangle): twice the area over the longest side.
std::vector<double> nodeTriangleHeights(const Grid& grid);

// The water depth of node i: its present layers' thicknesses added up.
double nodeDepth(const ModelArrays& m, std::int32_t i);

// sqrt(g h) DT / height; 0 where the depth or the height is not positive.
double courantNumber(double gravity, double depth, double height, double dt);

struct CourantPeak {
    double number = 0.0;      // the largest Courant number over the nodes
    std::int32_t node = 0;    // its node (the first in node order), 0 when none is positive
    double largestStep = 0.0; // the time step that puts it at kCourantLimit (0 when none)
};
CourantPeak courantPeak(const Run& r);

// The start-up lines: the Courant number and the largest step, then a
// warning when the number is above kCourantLimit.
std::vector<std::string> courantLines(const CourantPeak& peak, double dt);

// The start-up stage: the lines on the console and, when it is open, on the
// print file.
void courantReport(Run& r);

// DT (r_k + r_k+1) of the interfaces above and below layer k of node i, the
// larger of the two, with the vertical diffusivities (EDDY_DIFF_V) the last
// scalar transport took; 0 without a scalar model or with one layer.
double verticalDiffusionNumber(const Run& r, std::int32_t i, std::int32_t k);

// The line after the divergence record: the node and layer, their Courant
// and vertical diffusion numbers and the setting to change.
std::string divergenceAdvice(std::int32_t i, std::int32_t k, double courant, double diffusion, double dt);

// The same for node i, layer k of the run (the node's start-up depth, its
// depth now where it was dry at start-up).
std::string divergenceAdvice(const Run& r, std::int32_t i, std::int32_t k);

} // namespace layerflow
