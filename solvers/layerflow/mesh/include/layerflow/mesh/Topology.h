#pragma once

// Mesh adjacency tables, built once at start.

#include "layerflow/core/Constants.h"
#include "layerflow/core/ModelArrays.h"
#include "layerflow/mesh/Grid.h"

#include <cstdint>

namespace layerflow {

// Widths the adjacency tables need for a mesh (the largest row of each).
struct TopologyWidths {
    std::int32_t NODE_ELEM_W = 0; // ring entries (neighbours + 2) and NODE_NNBR
    std::int32_t NODE_ADJ_W2 = 0; // NODE_RING2_COUNT
    std::int32_t NODE_ADJ_W3 = 0; // NODE_ELEM_COUNT
    std::int32_t ELEM_ADJ_W1 = 0; // STENCIL1_NNODE
    std::int32_t ELEM_ADJ_W2 = 0; // ELEM_RING_COUNT
    std::int32_t ELEM_ADJ_W3 = 0; // RING4_NELEM
};

// Computes the widths without writing any table.
TopologyWidths topologyWidths(const Grid& grid, const solver::FArray<std::int32_t, 1>& NODE_CODE, const Constants& c);

// MESH_TOPOLOGY: fills NODE_RING_COUNT/NODE_RING (with NODE_RING_DIST,
// NODE_RING_SIN, NODE_RING_COS, NODE_RING_REACH), RING4_NELEM/LIST,
// NODE_ELEM_COUNT/LIST, STENCIL1_NNODE/NODES, ELEM_RING_COUNT/NODES,
// NODE_NNBR/NODE_NBRS and NODE_RING2_COUNT/LIST from the grid and
// NODE_CODE. NODE_RING_SIN/COS are filled only when they hold every node
// and ring entry, ELEM_RING_NODES only when it holds every triangle. A row that does not fit its table stops the run with a
// message naming the node or triangle. A node in no triangle gets empty
// rows (its ring count is 0, its neighbourhood the node alone).
void MESH_TOPOLOGY(const Grid& grid, ModelArrays& m, const Constants& c);

} // namespace layerflow
