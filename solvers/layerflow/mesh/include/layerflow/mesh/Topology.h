#pragma once

// Mesh adjacency tables, built once at start.

#include "layerflow/core/Constants.h"
#include "layerflow/core/ModelArrays.h"
#include "layerflow/mesh/Grid.h"

#include <algorithm>
#include <cstdint>
#include <vector>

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
// NODE_RING_SIN, NODE_RING_COS, NODE_RING_REACH), RING4_NELEM/ELEMS,
// NODE_ELEM_COUNT/LIST, STENCIL1_NNODE/NODES, ELEM_RING_COUNT/NODES,
// NODE_NNBR/NODE_NBRS and NODE_RING2_COUNT/LIST from the grid and
// NODE_CODE. NODE_RING_SIN/COS are filled only when they hold every node
// and ring entry; RING4_ELEMS, STENCIL1_NODES and ELEM_RING_NODES only when
// they hold every triangle (a run keeps one entry of the first two, which
// no routine reads: the wet/dry pass forms the rings it needs with
// TriangleRing4, and a row that does not fit them is left out). A row that
// does not fit another table stops the run with a message naming the node
// or triangle. A node in no triangle gets empty rows (its ring count
// is 0, its neighbourhood the node alone). The rows are built on the
// threads, each row its own (the same tables with any thread count).
void MESH_TOPOLOGY(const Grid& grid, ModelArrays& m, const Constants& c);

// Membership marks over items 1..n that need no clearing between rows.
struct StampMarks {
    std::vector<std::uint32_t> stamp;
    std::uint32_t now = 0;
    void reset(std::size_t n)
    {
        stamp.assign(n + 1, 0);
        now = 0;
    }
    void next()
    {
        if (++now == 0) {
            std::fill(stamp.begin(), stamp.end(), 0);
            now = 1;
        }
    }
    bool test(std::int32_t v) const { return stamp[static_cast<std::size_t>(v)] == now; }
    void set(std::int32_t v) { stamp[static_cast<std::size_t>(v)] = now; }
};

// The triangles within four steps of a triangle through shared corners, in
// the order of its RING4_ELEMS row, formed from the grid's corners and the
// triangles at each node (NODE_ELEM_COUNT/LIST): what the wet/dry pass
// reads where the run keeps no RING4_ELEMS table.
class TriangleRing4 {
public:
    const std::vector<std::int32_t>& of(const Grid& grid, const ModelArrays& m, std::int32_t e);

private:
    StampMarks mark_, nodeDone_;
    std::vector<std::int32_t> ring_, row_;
};

} // namespace layerflow
