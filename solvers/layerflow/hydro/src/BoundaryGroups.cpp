/*
 * Puts the nodes of every open-boundary group into boundary order and gives each mesh node a code:
 * 0 inside, 1 on the closed boundary, 2 within an open group, 3 at its end. SETUP_BOUNDARY_GROUPS
 * first checks the node numbers, then orders the groups in place in BND_NODES, since the coding
 * reads each group's first and last entry as its ends. Closed-boundary nodes come last and fill
 * only codes still 0. Bad input stops the run.
 */
#include "layerflow/hydro/BoundaryGroups.h"

#include "layerflow/core/Messages.h"
#include "layerflow/hydro/MeshEdges.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace layerflow {

namespace {

using I32 = std::int32_t;

[[noreturn]] void badGroup(I32 g, const char* what)
{
    stopWith({" OPEN BOUNDARY GROUP" + iw(g, 6) + ": " + what + "; ITS BOUNDARY ORDER CANNOT BE SET."});
}

// Puts the n nodes of group g in boundary order. The start node is the
// first node (in input order) that no boundary edge from another group
// node enters; each next node is the first group node (in input order)
// that a boundary edge leaves the previous node for.
void orderGroup(const DirectedEdges& edges, ModelArrays& m, I32 g, I32 n)
{
    std::unordered_map<I32, I32> pos; // node -> first input position
    std::vector<I32> c(static_cast<std::size_t>(n) + 1);
    for (I32 j = 1; j <= n; ++j) {
        c[static_cast<std::size_t>(j)] = m.BND_NODES(g, j);
        // emplace keeps the first position of a node listed twice.
        pos.emplace(c[static_cast<std::size_t>(j)], j);
    }
    std::vector<char> hasPred(static_cast<std::size_t>(n) + 1, 0);
    for (I32 j = 1; j <= n; ++j) {
        const I32 a = c[static_cast<std::size_t>(j)];
        for (I32 b : edges.targets(a)) {
            if (b == a || !edges.isBoundary(a, b)) continue;
            const auto it = pos.find(b);
            if (it != pos.end()) hasPred[static_cast<std::size_t>(it->second)] = 1;
        }
    }
    // Input 12, 10, 11 with boundary edges 10 -> 11 and 11 -> 12 marks positions 1 and 3 as
    // entered, so the walk starts at position 2 and gives 10, 11, 12.
    I32 start = 0;
    for (I32 f = 1; f <= n && start == 0; ++f)
        if (!hasPred[static_cast<std::size_t>(f)]) start = f;
    if (start == 0) badGroup(g, "ITS NODES FORM A CLOSED RING");

    std::vector<I32> o(static_cast<std::size_t>(n) + 1);
    std::vector<char> placed(static_cast<std::size_t>(n) + 1, 0);
    o[1] = c[static_cast<std::size_t>(start)];
    placed[static_cast<std::size_t>(start)] = 1;
    for (I32 i = 2; i <= n; ++i) {
        const I32 h = o[static_cast<std::size_t>(i - 1)];
        I32 best = 0;
        for (I32 b : edges.targets(h)) {
            if (b == h || !edges.isBoundary(h, b)) continue;
            const auto it = pos.find(b);
            if (it != pos.end() && (best == 0 || it->second < best)) best = it->second;
        }
        // No successor means the chain broke before all n nodes were placed; a placed one means
        // the walk has run back into itself.
        if (best == 0 || placed[static_cast<std::size_t>(best)])
            badGroup(g, "ITS NODES DO NOT FORM ONE CHAIN ALONG BOUNDARY EDGES");
        placed[static_cast<std::size_t>(best)] = 1;
        o[static_cast<std::size_t>(i)] = c[static_cast<std::size_t>(best)];
    }
    for (I32 j = 1; j <= n; ++j) m.BND_NODES(g, j) = o[static_cast<std::size_t>(j)];
}

} // namespace

void SETUP_BOUNDARY_GROUPS(const Grid& grid, ModelArrays& m, const GlobalConditions& gc)
{
    const I32 nnode = grid.nnode();
    const I32 nelem = grid.nelem();
    const I32 nbound = gc.NBOUND;
    for (I32 i = 1; i <= nnode; ++i) m.NODE_CODE(i) = 0;

    // Must precede the ordering and coding, which use these numbers as node indices.
    for (I32 g = 1; g <= nbound; ++g)
        for (I32 j = 1; j <= m.BND_NNODE(g); ++j)
            if (m.BND_NODES(g, j) < 1 || m.BND_NODES(g, j) > nnode)
                stopWith({" OPEN BOUNDARY GROUP" + iw(g, 6) + ": NODE" + iw(m.BND_NODES(g, j), 10) +
                          " IS NOT A NODE OF THE MESH."});

    const DirectedEdges edges(grid);
    for (I32 g = 1; g <= nbound; ++g) {
        const I32 n = m.BND_NNODE(g);
        if (n >= 2) orderGroup(edges, m, g, n);
    }

    for (I32 g = 1; g <= nbound; ++g) {
        const I32 n = m.BND_NNODE(g);
        if (n < 1) continue;
        const I32 first = m.BND_NODES(g, 1);
        const I32 last = m.BND_NODES(g, n);
        // INFLOW_NODE_DIRECTIONS lists nodes of code 1 and 3, so the end of an open group also
        // counts as a closed-boundary node there, while code 2 is left out.
        m.NODE_CODE(first) = 3;
        m.NODE_CODE(last) = 3;
        for (I32 l = 2; l <= nbound; ++l) {
            const I32 nl = m.BND_NNODE(l);
            if (nl < 1) continue;
            if (first == m.BND_NODES(l, nl)) m.NODE_CODE(first) = 2;
            if (last == m.BND_NODES(l, 1)) m.NODE_CODE(last) = 2;
        }
        // Empty for groups of one or two nodes, which have no inner node.
        for (I32 j = 2; j <= n - 1; ++j) m.NODE_CODE(m.BND_NODES(g, j)) = 2;
    }

    for (I32 k = 1; k <= nelem; ++k) {
        const I32 v[3] = {grid.ELEM_N1(k), grid.ELEM_N2(k), grid.ELEM_N3(k)};
        for (int s = 0; s < 3; ++s) {
            const I32 a = v[s], b = v[(s + 1) % 3];
            if (!edges.isBoundary(a, b)) continue;
            // The test for 0 keeps codes 2 and 3, as the edges of open groups are boundary edges
            // too.
            if (m.NODE_CODE(a) == 0) m.NODE_CODE(a) = 1;
            if (m.NODE_CODE(b) == 0) m.NODE_CODE(b) = 1;
        }
    }
}

} // namespace layerflow
