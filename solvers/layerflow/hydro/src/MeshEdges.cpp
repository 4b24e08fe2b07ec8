/*
 * Turns the grid's triangles into a compressed table of directed edges, counted in one pass over
 * the elements and filled in a second, then read as one contiguous slice per start node.
 */
#include "layerflow/hydro/MeshEdges.h"

namespace layerflow {

DirectedEdges::DirectedEdges(const Grid& grid)
{
    const std::int32_t nnode = grid.nnode(), nelem = grid.nelem();
    // Node a is counted at a + 1, so the running sum bounds its slice by start_[a] and start_[a +
    // 1]: counts 2, 0, 1 give 0, 0, 2, 2, 3.
    start_.assign(static_cast<std::size_t>(nnode) + 2, 0);
    auto corners = [&](std::int32_t e, std::int32_t v[3]) {
        v[0] = grid.ELEM_N1(e);
        v[1] = grid.ELEM_N2(e);
        v[2] = grid.ELEM_N3(e);
    };
    std::int32_t v[3];
    for (std::int32_t e = 1; e <= nelem; ++e) {
        corners(e, v);
        for (int s = 0; s < 3; ++s)
            if (v[s] >= 1 && v[s] <= nnode) ++start_[static_cast<std::size_t>(v[s]) + 1];
    }
    for (std::size_t i = 1; i < start_.size(); ++i) start_[i] += start_[i - 1];
    to_.assign(static_cast<std::size_t>(start_.back()), 0);
    // The cursors are a copy because advancing start_ itself would lose the slice bounds.
    std::vector<std::int64_t> fill(start_.begin(), start_.end() - 1);
    for (std::int32_t e = 1; e <= nelem; ++e) {
        corners(e, v);
        for (int s = 0; s < 3; ++s)
            if (v[s] >= 1 && v[s] <= nnode)
                to_[static_cast<std::size_t>(fill[static_cast<std::size_t>(v[s])]++)] = v[(s + 1) % 3];
    }
}

DirectedEdges::Range DirectedEdges::targets(std::int32_t a) const
{
    if (a < 1 || static_cast<std::size_t>(a) + 1 >= start_.size()) return {nullptr, nullptr};
    const std::int32_t* base = to_.data();
    return {base + start_[static_cast<std::size_t>(a)], base + start_[static_cast<std::size_t>(a) + 1]};
}

// Order matters: triangle 1, 2, 3 alone gives 3 to 1, not 1 to 3.
bool DirectedEdges::has(std::int32_t a, std::int32_t b) const
{
    for (std::int32_t t : targets(a))
        if (t == b) return true;
    return false;
}

} // namespace layerflow
