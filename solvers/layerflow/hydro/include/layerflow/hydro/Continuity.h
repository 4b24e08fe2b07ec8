#pragma once

// The continuity stage of a step: the vertical velocities between the layers
// from the balance of the layers below the surface, the Galerkin volume
// balance of the surface layer and the lumped water-level update with its
// thickness floor.

#include "layerflow/core/Conditions.h"
#include "layerflow/core/Constants.h"
#include "layerflow/core/ModelArrays.h"
#include "layerflow/mesh/Grid.h"

namespace layerflow {

// What CORRECT_LAYER_FLUX reads and how it starts. The defaults are
// layerflow's: U_VEL, V_VEL, and W_VEL kept where nothing is computed.
// layerflow_zonewind passes its copies on the present layers
// (U_VEL_LAYER, V_VEL_LAYER) and clears W_VEL first. Each table given has
// the extents of U_VEL.
struct LayerFluxInputs {
    const solver::FArray<double, 2>* U = nullptr; // horizontal velocities, x (nullptr: U_VEL)
    const solver::FArray<double, 2>* V = nullptr; // horizontal velocities, y (nullptr: V_VEL)
    bool clearAll = false;                        // W_VEL := 0 at every node and layer before anything else
};

// CORRECT_LAYER_FLUX: from the bed up, W_VEL(n, c) = -(Galerkin divergence
// of layer c + 1 at n, less the flow through its lower face as W_VEL(:,
// c + 1) of this call gives it) / LUMPED_MASS(n, c + 1), for c =
// 1..NODE_NLAYER(n) - 1 where the node has a lumped area in layer c + 1
// (a corner that the walls switched off in that layer included: its
// balance goes up through the face above it); elsewhere W_VEL keeps its
// value, or holds 0 with clearAll. The nodes of the discharge groups are
// no exception: the water their lower layers take in goes up to the
// surface layer as at any node. Every
// layer below the surface then keeps its volume, and the surface layer
// takes the whole column's balance through W_VEL(:, 1).
void CORRECT_LAYER_FLUX(ModelArrays& m, const GlobalConditions& gc, const LayerFluxInputs& in = {});

// ASSEMBLE_CONTINUITY: adds to CONT_RHS(n) the integral of N_n div(h1 u1)
// over the surface triangles (h1 = LAYER_THICK(:, 1) through
// ELEM_NODE_THICK and THICK_SLOPE of layer 1) less the flow through the
// lower face of the surface layer, W_VEL(n, 1) times the lumped weights
// (row sums of the element matrices) of the triangles with a second layer,
// the weights from which CORRECT_LAYER_FLUX formed it: the surface takes
// the balance of the column below it node by node.
void ASSEMBLE_CONTINUITY(ModelArrays& m, const GlobalConditions& gc);

// UPDATE_WATER_LEVEL: H_SURF -= (CONT_RHS + CONT_RHS_EXTRA) * DT /
// LUMPED_MASS(:, 1) at the active nodes with a lumped area; a node that
// would fall below HSURF_MIN is set to it and its deficit volume (deficit
// times its active area) is taken from the nodes of NODE_RING2_LIST deeper
// than HMIN_WET (pass 1: active ones; pass 2: any, for what pass 1 pushed
// below the floor), then from all wet triangles (pass 3, floored). What
// finds no receiver is lost. SURF_RATE = (new - old) / DT at the updated
// nodes, 0 elsewhere.
void UPDATE_WATER_LEVEL(const Grid& grid, ModelArrays& m, const GlobalConditions& gc, const Constants& c);

} // namespace layerflow
