#pragma once

// The flow quantities that drive the bed at every node: the depth-mean
// velocity and its direction, the bed slopes along and across it, the
// friction velocity by Manning's law, the near-bed flow deflected by the
// secondary flow of curved streamlines, and the dimensionless shear of
// every grain class.

#include "layerflow/core/Conditions.h"
#include "layerflow/core/Constants.h"
#include "layerflow/core/Dimensions.h"
#include "layerflow/core/ModelArrays.h"
#include "layerflow/mesh/Grid.h"

#include <solver/FArray.h>

#include <cstdint>

namespace layerflow {

// What BED_SHEAR leaves for the bedload and the entrainment of one bed
// step, per node (NNODE rows; nodes 1 .. NNODE_SED are filled) and, for
// TAU_STAR, per node and class.
struct BedShearFields {
    solver::FArray<double, 1> DEPTH_MEAN_U, DEPTH_MEAN_V, DEPTH_MEAN_SPEED; // depth-mean velocity and speed
    solver::FArray<double, 1> TRANS_DIR_X, TRANS_DIR_Y;   // unit vector across the flow (flow turned clockwise)
    solver::FArray<double, 1> BED_SLOPE_N, BED_SLOPE_S;   // sine of the bed inclination across and along the flow
    solver::FArray<double, 1> NEAR_BED_SPEED;             // speed of the near-bed flow
    solver::FArray<double, 1> NEAR_BED_COS, NEAR_BED_SIN; // its angle to the depth-mean flow (sine towards TRANS_DIR)
    solver::FArray<double, 1> STREAM_CURVATURE;           // curvature of the streamlines (1/m, anticlockwise > 0)
    solver::FArray<double, 1> TAN_DEFLECT;                // tangent of the near-bed deflection, within -0.5 .. 0.5
    solver::FArray<double, 1> FLOW_DEPTH;                 // depth of the layers above the bottom layer used
    solver::FArray<std::int32_t, 1> BOTTOM_LAYER;         // lowest flow layer of the depth mean
    solver::FArray<double, 2> TAU_STAR;                   // USTAR^2 / GRAIN_SGD per node and class

    // Allocates every array (zero-filled) for the extents of d.
    void allocate(const Dimensions& d);
};

// Manning's friction velocity U n sqrt(g) h^(-1/6), area-weighted over the
// active layer-1 triangles around each node: ustar (0 on entry) gathers
// ELEM_AREA3 * speed * sqrt(ELEM_GN2 * depth^(-1/3)) at the corners of
// every listed triangle, then nodes 1 .. n are divided by LUMPED_AREA(i, 1)
// (0 at inactive nodes and nodes without area). A corner without speed adds
// nothing, so a dry corner of zero depth gives no infinity.
void FRICTION_VELOCITY(const ModelArrays& m, std::int32_t n, solver::FArray<double, 1>& ustar,
                       const solver::FArray<double, 1>& speed, const solver::FArray<double, 1>& depth,
                       const Constants& c);

// Fills f, USTAR, VEL_BOTTOM_X/Y and (with ICON(12) = 1) the u*/w0 ratios
// SEDIMENT_TRANSPORT_A78 at the active nodes of 1 .. NNODE_SED; the other
// nodes get 0. TAU_STAR is not cleared (the bed step clears it).
void BED_SHEAR(const Dimensions& d, const Grid& grid, ModelArrays& m, BedShearFields& f, const GlobalConditions& gc,
               const Constants& c);

} // namespace layerflow
