#pragma once

// Inflow and outflow points: single closed-boundary nodes that take in or
// give off the discharge of their series INFLOW_QTIME/INFLOW_Q (positive
// into the domain), with the temperature and chlorinity of the entering
// water.
//
// The closed-boundary list (entries c = 1..gc.BND_LIST_COUNT, ascending
// node): BND_NODE_LIST(c), its neighbours along the boundary BND_PREV(c)
// and BND_NEXT(c) (the node itself where no triangle gives one; BND_NEXT is
// the node itself at an end of an open group, code 3), the direction
// BND_PREV -> BND_NEXT in BND_COS/BND_SIN (each 0 below 1e-12) and the
// distances BND_DPREV/BND_DNEXT to the two neighbours.

#include "layerflow/core/Conditions.h"
#include "layerflow/core/Constants.h"
#include "layerflow/core/ModelArrays.h"
#include "layerflow/mesh/Grid.h"

namespace layerflow {

// INFLOW_NODE_DIRECTIONS: builds the closed-boundary list of the nodes of
// code 1 and 3 from the corners of the triangles at each node.
void INFLOW_NODE_DIRECTIONS(const Grid& grid, ModelArrays& m, GlobalConditions& gc, const Constants& c);

// The driver's match after INFLOW_NODE_DIRECTIONS: pos(i) = the entry of
// the closed-boundary list of node nodes(i), i = 1..count. A node that is
// not in the list (not a closed-boundary node) stops the run naming the
// point and its node; so do series times that decrease (INFLOW_QTIME,
// checked when `series` is set).
void matchInflowPoints(const ModelArrays& m, const GlobalConditions& gc, const solver::FArray<std::int32_t, 1>& nodes,
                       std::int32_t count, solver::FArray<std::int32_t, 1>& pos, bool series);

// SET_INFLOW_POINTS: for each point within its series' time window, the
// discharge Q of the last interval that holds gc.TIME; on the re-layering
// step with Q > 0 the point's node and neighbours below HMIN are wetted to
// HMIN; then, where the node has water and the half segments next to it
// have a flow area A, the normal component of the surface velocity becomes
// Q / A (the tangential one is kept) and, with the density model, the node
// takes the point's temperature and chlorinity when its item gives them.
void SET_INFLOW_POINTS(ModelArrays& m, const GlobalConditions& gc, const Constants& c);

} // namespace layerflow
