#pragma once

// Edge nodes of every layer's active region with their tangents, and the
// wall condition on them.
//
// Edge list of layer L (column L; entries 1..LAYER_EDGE_COUNT(L), ascending
// node): LAYER_EDGE_NODE, the ring neighbours LAYER_EDGE_END1 (last active
// one before the inactive arc, counter-clockwise) and LAYER_EDGE_END2
// (first active one after it), and the unit tangent END1 -> END2 in
// LAYER_EDGE_COS/SIN; LAYER_EDGE_FLAG(n, L) = 1 for a listed node.

#include "layerflow/core/Conditions.h"
#include "layerflow/core/Constants.h"
#include "layerflow/core/ModelArrays.h"
#include "layerflow/mesh/Grid.h"

namespace layerflow {

// LAYER_EDGE_DIRECTIONS: builds the lists of layers 1..NLAYER, then
// switches the sharp-corner nodes of layers 2..NLAYER off in ACTIVE_LAYER.
void LAYER_EDGE_DIRECTIONS(const Grid& grid, ModelArrays& m, const GlobalConditions& gc, const Constants& c);

// LAYER_SHORE_NODES: rebuilds the lists of layers 2..NLAYER.
void LAYER_SHORE_NODES(const Grid& grid, ModelArrays& m, const GlobalConditions& gc, const Constants& c);

// FIND_SHORE_NODES: rebuilds the list of layer 1 and sets the wet/dry hold
// limit NODE_STEP_LIMIT of each shore node from the time the surface flow
// of its inner neighbours takes to reach it (at most gc.NODE_STEP_CAP).
void FIND_SHORE_NODES(const Grid& grid, ModelArrays& m, const GlobalConditions& gc, const Constants& c);

// The entry of node n in the edge list of layer L (the lists hold their
// nodes in ascending order), or 0.
std::int32_t edgeEntry(const ModelArrays& m, std::int32_t n, std::int32_t L);

// Entry j of layer L ends at its node itself: the node is an end of an
// open-boundary group, whose open neighbour the ring scan replaced by the
// node, so that its tangent runs along the wall edge next to it.
bool endsAtItsNode(const ModelArrays& m, std::int32_t j, std::int32_t L);

// The velocity (u, v) of node layer (n, L) as WALL_TANGENT leaves it where
// n is an end of an open-boundary group (its entry ends at n): along the
// entry's stored tangent. Such an entry is never a corner (its end n has
// an open-boundary code) and the bend form keeps its stored tangent (its
// edge from n to n has no length), so that WALL_TANGENT takes the stored
// tangent there, as this does (the same projection). False, nothing
// changed, where n has no such entry in layer L. SET_DISCHARGE_BC takes it
// at the ends of its groups before it forms what their faces carry.
bool alongGroupEndWall(const ModelArrays& m, std::int32_t n, std::int32_t L, double& u, double& v);

// WALL_TANGENT: at every edge node of layers 1..NLAYER keeps the velocity
// (U, V) along the tangent; at a sharp corner sets it to 0. The two nodes
// of a discharge group of two nodes (both its ends) keep their velocity:
// the group's discharge enters across them along the inward normal of its
// chord (SET_DISCHARGE_BC), the only direction that carries it.
void WALL_TANGENT(const Grid& grid, ModelArrays& m, solver::FArray<double, 2>& U, solver::FArray<double, 2>& V,
                  const GlobalConditions& gc, const Constants& c);

// WALL_TANGENT_LOWER: the same on layers 2..NLAYER (with the same two-node
// discharge ends); a corner node is also switched off in ACTIVE_LAYER.
void WALL_TANGENT_LOWER(const Grid& grid, ModelArrays& m, solver::FArray<double, 2>& U, solver::FArray<double, 2>& V,
                        const GlobalConditions& gc, const Constants& c);

} // namespace layerflow
