#pragma once

// What the kinetics passes share over the active list: the list check and
// the rows of the element matrices applied to a node field.

#include "layerflow/core/Extents.h"
#include "layerflow/quality/Kinetics.h"

namespace layerflow::kinetics {

using Real2 = solver::FArray<double, 2>;

// Checks the list and the element tables a kinetics pass reads and
// returns the listed extent.
inline ListExtent checkList(const ModelArrays& m, std::int32_t nnode, std::int32_t nelemModel)
{
    const std::int32_t nact = m.LAYER_NELEM(1);
    const ListExtent x = listExtent(m, nact, true);
    requireTable(m.ELEM_MATRIX, "ELEM_MATRIX", x.maxElem, 3);
    requireTable(m.LAYER_ELEM_MASS, "LAYER_ELEM_MASS", nact, x.maxLayer);
    if (x.maxElem > nelemModel) {
        stopWith({" The active list names triangle" + iw(x.maxElem, 10) + " beyond the" + iw(nelemModel, 10) +
                  " triangles of the water-quality parameters."});
    }
    if (x.maxNode > nnode) {
        stopWith({" The active list names node" + iw(x.maxNode, 10) + " beyond the" + iw(nnode, 10) +
                  " nodes of the water-quality fields."});
    }
    return x;
}

// The three nodes of a list entry.
struct Corners {
    std::int32_t n[3];
};

// (M v)_r over the 3x3 matrix M(e, r, s) of a triangle, v a node value
// v(n), summed over s in order.
template <typename V>
inline double massRowOf(const ScaledTable<3>& M, std::int32_t e, int r, const Corners& cn, const V& v)
{
    return M(e, r, 1) * v(cn.n[0]) + M(e, r, 2) * v(cn.n[1]) + M(e, r, 3) * v(cn.n[2]);
}

// The same over the matrix B(i, r, s, k) of list entry i in layer k.
template <typename V>
inline double layerRowOf(const solver::FArray<double, 3>& B, std::int32_t i, int r, std::int32_t k, const Corners& cn,
                         const V& v)
{
    return B(i, symmetricSlot(r, 1), k) * v(cn.n[0]) + B(i, symmetricSlot(r, 2), k) * v(cn.n[1]) +
           B(i, symmetricSlot(r, 3), k) * v(cn.n[2]);
}

inline double massRow(const ScaledTable<3>& M, std::int32_t e, int r, const Real2& c, const Corners& cn, std::int32_t k)
{
    return massRowOf(M, e, r, cn, [&](std::int32_t n) { return c(n, k); });
}

inline double layerRow(const solver::FArray<double, 3>& B, std::int32_t i, int r, const Real2& c, const Corners& cn,
                       std::int32_t k)
{
    return layerRowOf(B, i, r, k, cn, [&](std::int32_t n) { return c(n, k); });
}

inline Corners corners(const ModelArrays& m, std::int32_t i)
{
    return {{m.ELEM_LIST_NODES(i, 1), m.ELEM_LIST_NODES(i, 2), m.ELEM_LIST_NODES(i, 3)}};
}

} // namespace layerflow::kinetics
