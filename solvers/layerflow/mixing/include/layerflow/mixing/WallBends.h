#pragma once

// The water continuity moves across the walls at their bends, and the
// scalars it carries there.
//
// At a bend of a layer's wall (the boundary of the layer's listed
// triangles) the velocity the walls keep at the bend's node n carries no
// water out of the layer across its two wall edges taken together
// (WALL_TANGENT), but across each edge on its own it does: water leaves the
// layer across one edge and enters across the other. Continuity's Galerkin
// balance counts that flow at n and at its two wall neighbours a and b
// (the integrals of N_c h u_n.n over the two edges, c = a, n, b), while the
// advection operator of the transport leaves wall flows out (its column
// sums are continuity's divergence less them): the water leaving at one of
// the three nodes took its own value out and the water entering at another
// brought in the value of its node, so the scalar's content changed with
// every difference between the two (a closed lake under wind lost 4e-5 of
// its salt a day at the two corners of its rectangle that one diagonal
// splits into two triangles).
//
// wallBendExchange gives each node layer that takes in such water the
// value of the water that left: the mean of the values of the node layers
// it left, weighted by their flows, in the advective form of the transport
// (term += inflow (c - that mean)). What one node layer loses the other
// gains, a uniform field stays uniform, and each value moves only towards
// values around it.

#include "layerflow/core/ModelArrays.h"
#include "layerflow/mixing/VerticalTransport.h"

#include <cstdint>
#include <vector>

namespace layerflow {

// The wall flows of the bend at node n of one layer: the flow out of the
// layer counted at each of n and its two wall neighbours a, b (negative
// where water enters), from the velocity of n, in the layer's listed
// triangles of that layer (positions from 1) that hold the two wall edges.
struct BendFlows {
    std::int32_t nodes[3] = {0, 0, 0}; // a, n, b
    double out[3] = {0.0, 0.0, 0.0};
};

// The flows of every bend of layer k whose node is not on an open
// boundary (node codes 2 and 3), from the velocities U, V (U_VEL, V_VEL
// where not given) and the integrals of N h continuity takes
// (ELEM_NODE_THICK); a bend whose flows do not balance (the node's velocity
// leaves the layer across its two edges together, as at an open boundary)
// is left out.
void wallBendFlows(const ModelArrays& m, std::int32_t k, std::vector<BendFlows>& flows,
                   const solver::FArray<double, 2>* U = nullptr, const solver::FArray<double, 2>* V = nullptr);

// Adds to the terms of every scalar of `s` (its first `nodes` nodes) the
// exchange of the water the bends of every listed layer let across the
// walls (above), on the velocities U, V continuity took.
void wallBendExchange(const ModelArrays& m, std::int32_t nodes, const std::vector<TransportScalar>& s,
                      const solver::FArray<double, 2>& U, const solver::FArray<double, 2>& V);

} // namespace layerflow
