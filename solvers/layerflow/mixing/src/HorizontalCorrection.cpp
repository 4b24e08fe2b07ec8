#include "layerflow/mixing/HorizontalCorrection.h"

#include "layerflow/core/Extents.h"
#include "layerflow/mesh/Kernels.h"
#include "layerflow/mesh/Lanes.h"

#include <algorithm>

namespace layerflow {

namespace {

using I32 = std::int32_t;
using RealArray2 = solver::FArray<double, 2>;

using lanes::gather;
using lanes::LaneType;
using lanes::larger;
using lanes::load;
using lanes::put;
using lanes::smaller;
using lanes::splat;

// The work of one layer, kept between calls: for a group of scalars side by
// side, node by node, the value after the other terms, the sums of the
// fluxes that raise and lower it (then the shares of them it admits) and
// the corrections of its terms; pair by pair the fluxes.
struct LayerWork {
    std::vector<double> flux, vertical, after, up, down, change;

    void size(I32 nodes, int width)
    {
        for (auto* v : {&after, &up, &down, &change})
            v->resize((static_cast<std::size_t>(nodes) + 1) * static_cast<std::size_t>(width));
    }
};

// The vertical pairs' tables: the listed positions with two or more layers
// (the first `positions`), the interfaces 1 .. top - 1, and for node n
// (1-based) the last interface it takes.
struct VerticalPart {
    I32 positions = 0, top = 0;
    const I32* last = nullptr;
};

// The consistent part of the vertical diffusion the lumped weights left
// out, as pair fluxes in layer j: for each listed triangle with two or more
// layers, interface l of it next to layer j (l = j above, j - 1 below) and
// pair of its corners a, b that both take interface l (`last`), with D_ab
// the interface's matrix entry (the mean of ELEM_MASS_INVH of layers l and
// l + 1) and U the vertical differences c(., l) - c(., l + 1): g = KV D_ab
// (U_a - U_b) raising c_a and lowering c_b in the upper layer, the opposite
// in the lower one. Lanes before `fromLane` take none (no vertical
// diffusion). Each triangle's three fluxes at 3 (position - 1) + pair in
// w.vertical; the gains and losses summed into up and down.
template <int W>
inline __attribute__((always_inline)) void verticalPairsT(const ModelArrays& m, const VerticalPart& vp, I32 j,
                                                          const TransportScalar* s, int fromLane, LayerWork& w)
{
    using V = typename LaneType<W>::type;
    const std::size_t nw = static_cast<std::size_t>(W);
    double *up = w.up.data(), *down = w.down.data();
    w.vertical.resize(static_cast<std::size_t>(vp.positions) * 3 * nw);
    double* flux = w.vertical.data();
    V mask = splat<W>(1.0);
    for (int q = 0; q < fromLane && q < W; ++q) {
        if constexpr (W == 1)
            mask = 0.0;
        else
            mask[q] = 0.0;
    }
    const I32* layers = m.ACTIVE_ELEM_NLAYER.data();
    const I32* corner[3] = {&m.ELEM_LIST_NODES(1, 1), &m.ELEM_LIST_NODES(1, 2), &m.ELEM_LIST_NODES(1, 3)};
    const int pairA[3] = {0, 0, 1}, pairB[3] = {1, 2, 2};
    // The interfaces next to layer j, the one below it (l = j, where layer j
    // is the upper layer) after the one above it (l = j - 1).
    struct Side {
        I32 l;
        double sign;
        const double* kv;
        const double *upper[3], *lower[3];
        const double* u[W];
    } side[2];
    int sides = 0;
    for (const I32 l : {j - 1, j}) {
        if (l < 1 || l >= vp.top) continue;
        Side& sd = side[sides++];
        sd.l = l;
        sd.sign = l == j ? 1.0 : -1.0;
        sd.kv = &m.EDDY_DIFF_V(1, l);
        for (int p = 0; p < 3; ++p) {
            sd.upper[p] = &m.ELEM_MASS_INVH(1, symmetricSlot(pairA[p] + 1, pairB[p] + 1), l);
            sd.lower[p] = &m.ELEM_MASS_INVH(1, symmetricSlot(pairA[p] + 1, pairB[p] + 1), l + 1);
        }
        for (int q = 0; q < W; ++q) sd.u[q] = &(*s[q].diffs)(1, l) - 1;
    }
    const V zero = splat<W>(0.0);
    for (I32 i = 0; i < vp.positions; ++i) {
        if (layers[i] < 2 || layers[i] < j) continue;
        for (int p = 0; p < 3; ++p) {
            const I32 a = corner[pairA[p]][i], b = corner[pairB[p]][i];
            V g = zero;
            for (int e = 0; e < sides; ++e) {
                const Side& sd = side[e];
                if (layers[i] <= sd.l || vp.last[a] < sd.l || vp.last[b] < sd.l) continue;
                const double d = sd.sign * (sd.kv[i] * (0.5 * (sd.upper[p][i] + sd.lower[p][i])));
                g = g + mask * (splat<W>(d) * (gather<W>(sd.u, a) - gather<W>(sd.u, b)));
            }
            put<W>(flux + (static_cast<std::size_t>(i) * 3 + static_cast<std::size_t>(p)) * nw, g);
            const std::size_t ka = static_cast<std::size_t>(a) * nw, kb = static_cast<std::size_t>(b) * nw;
            const V rise = larger(g, zero), fall = larger(-g, zero);
            put<W>(up + ka, load<W>(up + ka) + rise);
            put<W>(down + ka, load<W>(down + ka) + fall);
            put<W>(up + kb, load<W>(up + kb) + fall);
            put<W>(down + kb, load<W>(down + kb) + rise);
        }
    }
}

// The shares of the pair fluxes of verticalPairsT, as for the horizontal
// ones: each pair the smaller share its corners admit.
template <int W>
inline __attribute__((always_inline)) void admitVerticalPairsT(const ModelArrays& m, const VerticalPart& vp, I32 j,
                                                               LayerWork& w)
{
    using V = typename LaneType<W>::type;
    const std::size_t nw = static_cast<std::size_t>(W);
    const double *up = w.up.data(), *down = w.down.data(), *flux = w.vertical.data();
    double* change = w.change.data();
    const I32* layers = m.ACTIVE_ELEM_NLAYER.data();
    const I32* corner[3] = {&m.ELEM_LIST_NODES(1, 1), &m.ELEM_LIST_NODES(1, 2), &m.ELEM_LIST_NODES(1, 3)};
    const int pairA[3] = {0, 0, 1}, pairB[3] = {1, 2, 2};
    const V zero = splat<W>(0.0);
    for (I32 i = 0; i < vp.positions; ++i) {
        if (layers[i] < 2 || layers[i] < j) continue;
        for (int p = 0; p < 3; ++p) {
            const std::size_t ka = static_cast<std::size_t>(corner[pairA[p]][i]) * nw,
                              kb = static_cast<std::size_t>(corner[pairB[p]][i]) * nw;
            const V g = load<W>(flux + (static_cast<std::size_t>(i) * 3 + static_cast<std::size_t>(p)) * nw);
            const V share = g > zero ? smaller(load<W>(up + ka), load<W>(down + kb))
                                     : smaller(load<W>(down + ka), load<W>(up + kb));
            const V f = share * g;
            put<W>(change + ka, load<W>(change + ka) - f);
            put<W>(change + kb, load<W>(change + kb) + f);
        }
    }
}

// The limited fluxes of the W scalars s[0 .. W - 1] in layer j; with `vp`,
// the vertical pairs of lanes fromLane .. W - 1 as well.
template <int W>
inline __attribute__((always_inline)) void
correctGroupT(const ModelArrays& m, const ScatterExchanges& x, const RealArray2& rates, I32 nodes, I32 j,
              const TransportScalar* s, const VerticalPart* vp, int fromLane, LayerWork& w)
{
    using V = typename LaneType<W>::type;
    const std::size_t nw = static_cast<std::size_t>(W);
    const double* rate = &rates(1, j) - 1;
    double *after = w.after.data(), *up = w.up.data(), *down = w.down.data(), *change = w.change.data();
    const double* c[W];
    double* t[W];
    for (int q = 0; q < W; ++q) {
        c[q] = &(*s[q].field)(1, j) - 1;
        t[q] = &(*s[q].terms)(1, j) - 1;
    }
    for (I32 n = 1; n <= nodes; ++n) {
        const std::size_t k = static_cast<std::size_t>(n) * nw;
        for (int q = 0; q < W; ++q) {
            after[k + q] = c[q][n] - rate[n] * t[q][n];
            up[k + q] = down[k + q] = change[k + q] = 0.0;
        }
    }
    // The fluxes, g = d (c_a - c_b) raising c_a and lowering c_b, summed
    // into up (raising) and down (lowering).
    const bool held = static_cast<std::size_t>(j) < x.start.size();
    const std::size_t p0 = held ? static_cast<std::size_t>(x.start[static_cast<std::size_t>(j - 1)]) : 0,
                      np = held ? static_cast<std::size_t>(x.start[static_cast<std::size_t>(j)]) - p0 : 0;
    const I32* pair = x.pair.data() + p0;
    const double* exchange = x.exchange.data() + p0;
    // The corners of pair k of a position i (0-based): corner[k][i], corner[k + 3][i].
    const I32* corner[6] = {&m.ELEM_LIST_NODES(1, 1), &m.ELEM_LIST_NODES(1, 1), &m.ELEM_LIST_NODES(1, 2),
                            &m.ELEM_LIST_NODES(1, 2), &m.ELEM_LIST_NODES(1, 3), &m.ELEM_LIST_NODES(1, 3)};
    const auto corners = [&](std::size_t p, I32& a, I32& b) {
        const I32 i = pair[p] >> 2, k = pair[p] & 3;
        a = corner[k][i];
        b = corner[k + 3][i];
    };
    w.flux.resize(np * nw);
    double* flux = w.flux.data();
    const V zero = splat<W>(0.0), one = splat<W>(1.0);
    for (std::size_t p = 0; p < np; ++p) {
        I32 a, b;
        corners(p, a, b);
        const std::size_t ka = static_cast<std::size_t>(a) * nw, kb = static_cast<std::size_t>(b) * nw;
        const V g = splat<W>(exchange[p]) * (gather<W>(c, a) - gather<W>(c, b));
        put<W>(flux + p * nw, g);
        const V rise = larger(g, zero), fall = larger(-g, zero);
        put<W>(up + ka, load<W>(up + ka) + rise);
        put<W>(down + ka, load<W>(down + ka) + fall);
        put<W>(up + kb, load<W>(up + kb) + fall);
        put<W>(down + kb, load<W>(down + kb) + rise);
    }
    const bool vertical = vp && fromLane < W;
    if (vertical) verticalPairsT<W>(m, *vp, j, s, fromLane, w);
    // The bounds, the largest and smallest value after the other terms of
    // the node and its ring neighbours that take part in the layer, and the
    // shares: what keeps the value within them, at most all; none without a
    // rate.
    const I32* ringCount = m.NODE_RING_COUNT.data() - 1;
    const std::int64_t rows = m.NODE_RING.extent(1);
    const I32* ring = m.NODE_RING.data() - 1 - rows; // entry (n, r) at n + r rows
    for (I32 n = 1; n <= nodes; ++n) {
        const std::size_t k = static_cast<std::size_t>(n) * nw;
        if (!(rate[n] > 0.0)) {
            put<W>(up + k, zero);
            put<W>(down + k, zero);
            continue;
        }
        const V a = load<W>(after + k);
        V hi = a, lo = a;
        const I32 count = ringCount[n];
        for (I32 r = 2; r <= count - 1; ++r) {
            const I32 v = ring[n + r * rows];
            if (!(rate[v] > 0.0)) continue;
            const V av = load<W>(after + static_cast<std::size_t>(v) * nw);
            hi = larger(hi, av);
            lo = smaller(lo, av);
        }
        const V rn = splat<W>(rate[n]);
        const V pu = rn * load<W>(up + k), pd = rn * load<W>(down + k);
        V su = pu > zero ? (hi - a) / pu : zero, sd = pd > zero ? (a - lo) / pd : zero;
        su = smaller(su > zero ? su : zero, one);
        sd = smaller(sd > zero ? sd : zero, one);
        put<W>(up + k, su);
        put<W>(down + k, sd);
    }
    // Each pair takes the smaller share its corners admit.
    for (std::size_t p = 0; p < np; ++p) {
        I32 a, b;
        corners(p, a, b);
        const std::size_t ka = static_cast<std::size_t>(a) * nw, kb = static_cast<std::size_t>(b) * nw;
        const V g = load<W>(flux + p * nw);
        const V share =
            g > zero ? smaller(load<W>(up + ka), load<W>(down + kb)) : smaller(load<W>(down + ka), load<W>(up + kb));
        const V f = share * g;
        put<W>(change + ka, load<W>(change + ka) - f);
        put<W>(change + kb, load<W>(change + kb) + f);
    }
    if (vertical) admitVerticalPairsT<W>(m, *vp, j, w);
    for (I32 n = 1; n <= nodes; ++n) {
        const std::size_t k = static_cast<std::size_t>(n) * nw;
        for (int q = 0; q < W; ++q) t[q][n] += change[k + q];
    }
}

// The group widths; four scalars also built for AVX2 where the machine has
// it (the values are the same).
void correctGroup1(const ModelArrays& m, const ScatterExchanges& x, const RealArray2& rates, I32 nodes, I32 j,
                   const TransportScalar* s, const VerticalPart* vp, int fromLane, LayerWork& w)
{
    correctGroupT<1>(m, x, rates, nodes, j, s, vp, fromLane, w);
}
void correctGroup2(const ModelArrays& m, const ScatterExchanges& x, const RealArray2& rates, I32 nodes, I32 j,
                   const TransportScalar* s, const VerticalPart* vp, int fromLane, LayerWork& w)
{
    correctGroupT<2>(m, x, rates, nodes, j, s, vp, fromLane, w);
}
__attribute__((target_clones("avx2", "default"))) void correctGroup4(const ModelArrays& m, const ScatterExchanges& x,
                                                                     const RealArray2& rates, I32 nodes, I32 j,
                                                                     const TransportScalar* s, const VerticalPart* vp,
                                                                     int fromLane, LayerWork& w)
{
    correctGroupT<4>(m, x, rates, nodes, j, s, vp, fromLane, w);
}

// The interfaces each node takes in the explicit vertical diffusion, node n
// at last[n] (1-based): those above its last layer, none in the implicit
// columns (ascending).
void explicitInterfaces(const ModelArrays& m, I32 nodes, I32 top, const std::vector<std::int32_t>& implicitColumns,
                        std::vector<I32>& last)
{
    last.assign(static_cast<std::size_t>(nodes) + 1, 0);
    for (I32 n = 1; n <= nodes; ++n) last[static_cast<std::size_t>(n)] = std::min(m.NODE_NLAYER(n), top) - 1;
    for (const I32 n : implicitColumns)
        if (n >= 1 && n <= nodes) last[static_cast<std::size_t>(n)] = 0;
}

} // namespace

void correctHorizontalTerms(const ModelArrays& m, const ScatterExchanges& x, const RealArray2& rates,
                            std::int32_t nodes, const std::vector<TransportScalar>& s,
                            const ConsistentVerticalDiffusion* vertical)
{
    if (nodes < 1 || s.empty() || x.start.size() < 2) return;
    const I32 layers = static_cast<I32>(x.start.size()) - 1;
    requireTable(rates, "transport rates", nodes, layers);
    requireTable(m.NODE_RING_COUNT, "NODE_RING_COUNT", nodes);
    requireTable(m.NODE_RING, "NODE_RING", nodes);
    // Every ring entry the bounds read is a node of the scalars (the mesh's
    // nodes, unless the scalars have fewer).
    const bool fewer = nodes < m.NODE_RING_COUNT.extent(1);
    for (I32 n = 1; n <= nodes; ++n) {
        if (m.NODE_RING_COUNT(n) > m.NODE_RING.extent(2))
            requireExtent(m.NODE_RING, "NODE_RING", 2, m.NODE_RING_COUNT(n));
        for (I32 r = 2; fewer && r <= m.NODE_RING_COUNT(n) - 1; ++r)
            if (m.NODE_RING(n, r) < 1 || m.NODE_RING(n, r) > nodes)
                stopWith({" The ring of node" + iw(n, 8) + " holds node" + iw(m.NODE_RING(n, r), 8) +
                          ", beyond the scalars'" + iw(nodes, 8) + " nodes."});
    }
    for (const TransportScalar& c : s) {
        requireTable(*c.field, "scalar", nodes, layers);
        requireTable(*c.terms, "scalar terms", nodes, layers);
    }
    // The listed positions' corners are nodes of the scalars, as the ring
    // entries are: a list beyond them stops the run like a ring beyond them.
    const I32 nact = m.LAYER_NELEM.extent(1) >= 1 ? m.LAYER_NELEM(1) : 0;
    const I32 reach = listExtent(m, nact, true).maxNode;
    if (reach > nodes)
        stopWith({" The triangle list holds node" + iw(reach, 8) + ", beyond the scalars'" + iw(nodes, 8) + " nodes."});

    // The vertical pairs, where some scalar diffuses vertically across an
    // interface of the listed triangles.
    thread_local std::vector<I32> last;
    VerticalPart part;
    const VerticalPart* vp = nullptr;
    const I32 n2 = m.LAYER_NELEM.extent(1) >= 2 ? std::min(nact, m.LAYER_NELEM(2)) : 0;
    if (vertical && vertical->first < s.size() && n2 >= 1 && std::min(vertical->top, layers) >= 2) {
        part.top = std::min(vertical->top, layers);
        part.positions = n2;
        const ListExtent x2 = listExtent(m, n2, false);
        const I32 reached = std::min(x2.maxLayer, part.top);
        requireTable(m.EDDY_DIFF_V, "EDDY_DIFF_V", n2, reached - 1);
        requireTable(m.ELEM_MASS_INVH, "ELEM_MASS_INVH", n2, reached);
        requireTable(m.NODE_NLAYER, "NODE_NLAYER", nodes);
        for (std::size_t q = vertical->first; q < s.size(); ++q)
            requireTable(*s[q].diffs, "vertical differences", nodes, part.top - 1);
        part.top = reached;
        explicitInterfaces(m, nodes, part.top,
                           vertical->implicitColumns ? *vertical->implicitColumns : std::vector<I32>{}, last);
        part.last = last.data();
        if (part.top >= 2) vp = &part;
    }

    thread_local LayerWork w;
    w.size(nodes, static_cast<int>(std::min<std::size_t>(s.size(), 4)));
    for (I32 j = 1; j <= layers; ++j) {
        const bool pairs = x.start[static_cast<std::size_t>(j)] != x.start[static_cast<std::size_t>(j - 1)];
        if (!pairs && !(vp && j <= vp->top)) continue;
        // The scalars four, then two, then one at a time; the lanes before
        // the first that diffuses vertically take no vertical pairs.
        for (std::size_t q0 = 0; q0 < s.size();) {
            const std::size_t left = s.size() - q0;
            const std::size_t first = vertical ? vertical->first : s.size();
            const int fromLane = static_cast<int>(std::min<std::size_t>(first > q0 ? first - q0 : 0, 4));
            if (left >= 4) {
                correctGroup4(m, x, rates, nodes, j, &s[q0], vp, fromLane, w);
                q0 += 4;
            } else if (left >= 2) {
                correctGroup2(m, x, rates, nodes, j, &s[q0], vp, fromLane, w);
                q0 += 2;
            } else {
                correctGroup1(m, x, rates, nodes, j, &s[q0], vp, fromLane, w);
                q0 += 1;
            }
        }
    }
}

} // namespace layerflow
