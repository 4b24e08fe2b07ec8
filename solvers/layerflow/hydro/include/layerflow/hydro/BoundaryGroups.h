#pragma once

// Open-boundary groups in boundary order and the node codes of the mesh.

#include "layerflow/core/Conditions.h"
#include "layerflow/core/ModelArrays.h"
#include "layerflow/mesh/Grid.h"

namespace layerflow {

// SETUP_BOUNDARY_GROUPS: rewrites BND_NODES(g, 1..BND_NNODE(g)) of every
// group g = 1..NBOUND so that consecutive nodes are joined by a boundary
// edge and the domain lies on the left, and sets NODE_CODE of every node
// (0 interior, 1 closed boundary, 2 open boundary, 3 end of an open group).
// A group whose nodes form a closed ring, or that is not one chain of
// boundary edges, stops the run with a message naming the group.
void SETUP_BOUNDARY_GROUPS(const Grid& grid, ModelArrays& m, const GlobalConditions& gc);

} // namespace layerflow
