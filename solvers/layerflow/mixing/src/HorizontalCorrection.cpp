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
    std::vector<double> flux, after, up, down, change;

    void size(I32 nodes, int width)
    {
        for (auto* v : {&after, &up, &down, &change})
            v->resize((static_cast<std::size_t>(nodes) + 1) * static_cast<std::size_t>(width));
    }
};

// The limited fluxes of the W scalars s[0 .. W - 1] in layer j.
template <int W>
inline __attribute__((always_inline)) void correctGroupT(const ModelArrays& m, const ScatterExchanges& x,
                                                         const RealArray2& rates, I32 nodes, I32 j,
                                                         const TransportScalar* s, LayerWork& w)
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
    const std::size_t p0 = static_cast<std::size_t>(x.start[static_cast<std::size_t>(j - 1)]),
                      np = static_cast<std::size_t>(x.start[static_cast<std::size_t>(j)]) - p0;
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
    for (I32 n = 1; n <= nodes; ++n) {
        const std::size_t k = static_cast<std::size_t>(n) * nw;
        for (int q = 0; q < W; ++q) t[q][n] += change[k + q];
    }
}

// The group widths; four scalars also built for AVX2 where the machine has
// it (the values are the same).
void correctGroup1(const ModelArrays& m, const ScatterExchanges& x, const RealArray2& rates, I32 nodes, I32 j,
                   const TransportScalar* s, LayerWork& w)
{
    correctGroupT<1>(m, x, rates, nodes, j, s, w);
}
void correctGroup2(const ModelArrays& m, const ScatterExchanges& x, const RealArray2& rates, I32 nodes, I32 j,
                   const TransportScalar* s, LayerWork& w)
{
    correctGroupT<2>(m, x, rates, nodes, j, s, w);
}
__attribute__((target_clones("avx2", "default"))) void correctGroup4(const ModelArrays& m, const ScatterExchanges& x,
                                                                     const RealArray2& rates, I32 nodes, I32 j,
                                                                     const TransportScalar* s, LayerWork& w)
{
    correctGroupT<4>(m, x, rates, nodes, j, s, w);
}

} // namespace

void correctHorizontalTerms(const ModelArrays& m, const ScatterExchanges& x, const RealArray2& rates,
                            std::int32_t nodes, const std::vector<TransportScalar>& s)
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

    thread_local LayerWork w;
    w.size(nodes, static_cast<int>(std::min<std::size_t>(s.size(), 4)));
    for (I32 j = 1; j <= layers; ++j) {
        if (x.start[static_cast<std::size_t>(j)] == x.start[static_cast<std::size_t>(j - 1)]) continue;
        // The scalars four, then two, then one at a time.
        for (std::size_t q0 = 0; q0 < s.size();) {
            const std::size_t left = s.size() - q0;
            if (left >= 4) {
                correctGroup4(m, x, rates, nodes, j, &s[q0], w);
                q0 += 4;
            } else if (left >= 2) {
                correctGroup2(m, x, rates, nodes, j, &s[q0], w);
                q0 += 2;
            } else {
                correctGroup1(m, x, rates, nodes, j, &s[q0], w);
                q0 += 1;
            }
        }
    }
}

} // namespace layerflow
