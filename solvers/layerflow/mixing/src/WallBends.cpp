#include "layerflow/mixing/WallBends.h"

#include "layerflow/core/Extents.h"

#include <algorithm>
#include <cmath>

namespace layerflow {

namespace {

using I32 = std::int32_t;

// A wall edge of a layer: the listed position holding it and the corner
// (1 .. 3) across from it.
struct WallEdge {
    I32 position = 0, across = 0;
};

// A bend: its node, its two wall neighbours and the edges to them.
struct Bend {
    I32 node = 0, a = 0, b = 0;
    WallEdge toA, toB;
};

// The bends of every layer of the lists they were found in, kept between
// calls and found again for another list generation (on every call when
// the lists carry none).
struct KeptBends {
    std::uint64_t generation = 0;
    const I32* list = nullptr;
    I32 nact = 0;
    std::vector<std::vector<Bend>> layers; // layer k at k - 1
    // Work of the search: the triangles' sides by their two nodes, and the
    // ends of each layer's wall edges by node.
    struct Side {
        I32 lo, hi, position, across;
    };
    std::vector<Side> sides;
    struct End {
        I32 node, other;
        WallEdge edge;
    };
    std::vector<std::vector<End>> ends;
};

KeptBends& keptBends()
{
    thread_local KeptBends k;
    return k;
}

// The bends of every layer: the nodes with exactly two wall edges, an edge
// of one listed triangle of the layer that no other one of the layer has.
// A side of two listed triangles with l1 <= l2 layers is a wall edge of the
// layers l1 + 1 .. l2, a side of one with l layers of the layers 1 .. l.
void findBends(const ModelArrays& m, I32 nact, I32 layers, KeptBends& kb)
{
    kb.sides.clear();
    for (I32 i = 1; i <= nact; ++i)
        for (I32 r = 1; r <= 3; ++r) {
            const I32 s = m.ELEM_LIST_NODES(i, r % 3 + 1), t = m.ELEM_LIST_NODES(i, (r + 1) % 3 + 1);
            kb.sides.push_back({std::min(s, t), std::max(s, t), i, r});
        }
    std::sort(kb.sides.begin(), kb.sides.end(), [](const KeptBends::Side& x, const KeptBends::Side& y) {
        return x.lo != y.lo ? x.lo < y.lo : x.hi != y.hi ? x.hi < y.hi : x.position < y.position;
    });
    kb.ends.resize(static_cast<std::size_t>(layers));
    for (auto& e : kb.ends) e.clear();
    const auto wall = [&](const KeptBends::Side& w, I32 k) {
        std::vector<KeptBends::End>& e = kb.ends[static_cast<std::size_t>(k - 1)];
        e.push_back({w.lo, w.hi, {w.position, w.across}});
        e.push_back({w.hi, w.lo, {w.position, w.across}});
    };
    for (std::size_t j = 0; j < kb.sides.size();) {
        std::size_t e = j + 1;
        while (e < kb.sides.size() && kb.sides[e].lo == kb.sides[j].lo && kb.sides[e].hi == kb.sides[j].hi) ++e;
        const KeptBends::Side& w = kb.sides[j];
        const I32 lj = std::min(m.ACTIVE_ELEM_NLAYER(w.position), layers);
        if (e == j + 1) {
            for (I32 k = 1; k <= lj; ++k) wall(w, k);
        } else if (e == j + 2) {
            const KeptBends::Side& v = kb.sides[j + 1];
            const I32 lv = std::min(m.ACTIVE_ELEM_NLAYER(v.position), layers);
            for (I32 k = std::min(lj, lv) + 1; k <= std::max(lj, lv); ++k) wall(lj > lv ? w : v, k);
        }
        j = e;
    }
    kb.layers.assign(static_cast<std::size_t>(layers), {});
    for (I32 k = 1; k <= layers; ++k) {
        std::vector<KeptBends::End>& ends = kb.ends[static_cast<std::size_t>(k - 1)];
        std::sort(ends.begin(), ends.end(), [](const KeptBends::End& x, const KeptBends::End& y) {
            return x.node != y.node ? x.node < y.node : x.other < y.other;
        });
        std::vector<Bend>& bends = kb.layers[static_cast<std::size_t>(k - 1)];
        for (std::size_t j = 0; j < ends.size();) {
            std::size_t e = j + 1;
            while (e < ends.size() && ends[e].node == ends[j].node) ++e;
            const I32 n = ends[j].node, code = m.NODE_CODE(n);
            if (e == j + 2 && code != 2 && code != 3)
                bends.push_back({n, ends[j].other, ends[j + 1].other, ends[j].edge, ends[j + 1].edge});
            j = e;
        }
    }
}

// The bends of layer k of the present lists.
const std::vector<Bend>& layerBends(const ModelArrays& m, I32 k)
{
    KeptBends& kb = keptBends();
    const I32 nact = m.LAYER_NELEM.extent(1) >= 1 ? m.LAYER_NELEM(1) : 0;
    const I32 layers = static_cast<I32>(m.LAYER_NELEM.extent(1));
    const bool same = m.listGeneration != 0 && kb.generation == m.listGeneration && kb.list == m.ELEM_LIST.data() &&
                      kb.nact == nact && static_cast<I32>(kb.layers.size()) == layers;
    if (!same) {
        kb.generation = 0;
        kb.list = m.ELEM_LIST.data();
        kb.nact = nact;
        findBends(m, nact, layers, kb);
        kb.generation = m.listGeneration;
    }
    return kb.layers[static_cast<std::size_t>(k - 1)];
}

// What the velocity (u, v) of node n carries out across the wall edge of
// `edge` to its neighbour `other`, counted at the neighbour and at n: with
// nt the integrals of N h of the triangle's corners (ELEM_NODE_THICK) and g
// = u.grad N of the corner across from the edge, -g (nt_other + nt_n -
// nt_across) and -2 g (2 nt_n - nt_across) (the integrals of N_other N_n h
// and N_n N_n h along the edge times u.n: nt = area (2 h_c + h_d + h_e) /
// 12 gives the nodal thicknesses).
void edgeFlows(const ModelArrays& m, I32 k, I32 n, I32 other, const WallEdge& edge, double u, double v, double& atOther,
               double& atNode)
{
    const I32 i = edge.position, e = m.ELEM_LIST(i);
    double ntNode = 0.0, ntOther = 0.0;
    for (I32 r = 1; r <= 3; ++r) {
        if (m.ELEM_LIST_NODES(i, r) == n) ntNode = m.ELEM_NODE_THICK(i, r, k);
        if (m.ELEM_LIST_NODES(i, r) == other) ntOther = m.ELEM_NODE_THICK(i, r, k);
    }
    const double ntAcross = m.ELEM_NODE_THICK(i, edge.across, k);
    const double g = u * m.ELEM_DNDX(e, edge.across) + v * m.ELEM_DNDY(e, edge.across);
    atOther = -g * (ntOther + ntNode - ntAcross);
    atNode = -2.0 * g * (2.0 * ntNode - ntAcross);
}

} // namespace

void wallBendFlows(const ModelArrays& m, std::int32_t k, std::vector<BendFlows>& flows,
                   const solver::FArray<double, 2>* U, const solver::FArray<double, 2>* V)
{
    flows.clear();
    const solver::FArray<double, 2>&uu = U ? *U : m.U_VEL, &vv = V ? *V : m.V_VEL;
    const std::vector<Bend>& bends = layerBends(m, k);
    for (const Bend& bd : bends) {
        const double u = uu(bd.node, k), v = vv(bd.node, k);
        if (u == 0.0 && v == 0.0) continue;
        BendFlows f;
        f.nodes[0] = bd.a;
        f.nodes[1] = bd.node;
        f.nodes[2] = bd.b;
        double nodeA = 0.0, nodeB = 0.0;
        edgeFlows(m, k, bd.node, bd.a, bd.toA, u, v, f.out[0], nodeA);
        edgeFlows(m, k, bd.node, bd.b, bd.toB, u, v, f.out[2], nodeB);
        f.out[1] = nodeA + nodeB;
        // The bend's rule keeps the three in balance to their rounding.
        const double size = std::fabs(f.out[0]) + std::fabs(f.out[1]) + std::fabs(f.out[2]);
        if (!(std::fabs(f.out[0] + f.out[1] + f.out[2]) <= 1e-9 * size) || !(size > 0.0)) continue;
        flows.push_back(f);
    }
}

void wallBendExchange(const ModelArrays& m, std::int32_t nodes, const std::vector<TransportScalar>& s,
                      const solver::FArray<double, 2>& U, const solver::FArray<double, 2>& V)
{
    const I32 nact = m.LAYER_NELEM.extent(1) >= 1 ? m.LAYER_NELEM(1) : 0;
    if (nact < 1 || s.empty() || nodes < 1) return;
    const ListExtent x = listExtent(m, nact, true);
    requireTable(m.ELEM_NODE_THICK, "ELEM_NODE_THICK", nact, x.maxLayer);
    requireTable(m.ELEM_DNDX, "ELEM_DNDX", x.maxElem, 3);
    requireTable(m.ELEM_DNDY, "ELEM_DNDY", x.maxElem, 3);
    requireTable(U, "U_VEL", x.maxNode, x.maxLayer);
    requireTable(V, "V_VEL", x.maxNode, x.maxLayer);
    requireTable(m.NODE_CODE, "NODE_CODE", x.maxNode);
    if (x.maxNode > nodes) return;
    for (const TransportScalar& c : s) {
        requireTable(*c.field, "scalar", nodes, x.maxLayer);
        requireTable(*c.terms, "scalar terms", nodes, x.maxLayer);
    }
    thread_local std::vector<BendFlows> flows;
    for (I32 k = 1; k <= x.maxLayer; ++k) {
        wallBendFlows(m, k, flows, &U, &V);
        for (const BendFlows& f : flows) {
            double left = 0.0;
            for (int j = 0; j < 3; ++j) left += std::max(f.out[j], 0.0);
            for (const TransportScalar& c : s) {
                const solver::FArray<double, 2>& field = *c.field;
                double carried = 0.0;
                for (int j = 0; j < 3; ++j)
                    if (f.out[j] > 0.0) carried += f.out[j] * field(f.nodes[j], k);
                const double mean = carried / left;
                for (int j = 0; j < 3; ++j)
                    if (f.out[j] < 0.0) (*c.terms)(f.nodes[j], k) -= f.out[j] * (field(f.nodes[j], k) - mean);
            }
        }
    }
}

} // namespace layerflow
