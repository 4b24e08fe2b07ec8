#include "layerflow/mixing/VerticalTransport.h"

#include "layerflow/core/Extents.h"
#include "layerflow/mixing/ScalarVolumes.h"

#include <algorithm>
#include <cmath>

namespace layerflow {

namespace {

using RealArray2 = solver::FArray<double, 2>;
using I32 = std::int32_t;

I32 positionsWithTwoLayers(const ModelArrays& m)
{
    if (m.LAYER_NELEM.extent(1) < 2) return 0;
    return std::min(m.LAYER_NELEM(1), m.LAYER_NELEM(2));
}

// The layers' rates of node n's column, rates[1 .. nl].
void columnRates(const ModelArrays& m, I32 n, I32 nl, std::vector<double>& rates)
{
    rates.resize(static_cast<std::size_t>(nl) + 1);
    for (I32 k = 1; k <= nl; ++k) rates[static_cast<std::size_t>(k)] = transportRate(m, n, k);
}

} // namespace

void verticalDiffusionWeights(const ModelArrays& m, std::int32_t nodes, std::int32_t top, RealArray2& W)
{
    if (top < 2 || nodes < 1) return;
    requireTable(W, "vertical diffusion weights", nodes, top - 1);
    for (I32 j = 1; j < top; ++j) std::fill_n(&W(1, j), nodes, 0.0);
    const I32 n2 = positionsWithTwoLayers(m);
    const ListExtent x = listExtent(m, n2, false);
    requireTable(m.EDDY_DIFF_V, "EDDY_DIFF_V", n2, std::min(x.maxLayer, top) - 1);
    requireTable(m.ELEM_MASS_INVH, "ELEM_MASS_INVH", n2, std::min(x.maxLayer, top));
    if (n2 < 1) return;
    // Along the columns of the tables: the interface's matrix by its nine
    // entries of the two layers.
    const I32* layers = m.ACTIVE_ELEM_NLAYER.data();
    const I32* corner[3] = {&m.ELEM_LIST_NODES(1, 1), &m.ELEM_LIST_NODES(1, 2), &m.ELEM_LIST_NODES(1, 3)};
    for (I32 j = 1; j < std::min(top, x.maxLayer); ++j) {
        const double* kv = &m.EDDY_DIFF_V(1, j);
        double* w = &W(1, j) - 1;
        const double *upper[3][3], *lower[3][3];
        for (int c = 0; c < 3; ++c)
            for (int q = 0; q < 3; ++q) {
                upper[c][q] = &m.ELEM_MASS_INVH(1, symmetricSlot(c + 1, q + 1), j);
                lower[c][q] = &m.ELEM_MASS_INVH(1, symmetricSlot(c + 1, q + 1), j + 1);
            }
        for (I32 i = 0; i < n2; ++i) {
            if (layers[i] <= j) continue;
            for (int c = 0; c < 3; ++c) {
                const I32 n = corner[c][i];
                if (n < 1 || n > nodes) continue;
                double row = 0.0;
                for (int q = 0; q < 3; ++q) row += 0.5 * (upper[c][q][i] + lower[c][q][i]);
                w[n] += row * kv[i];
            }
        }
    }
}

void implicitDiffusionColumns(const ModelArrays& m, const RealArray2& W, const RealArray2& rates, std::int32_t nodes,
                              std::int32_t top, std::vector<std::int32_t>& columns)
{
    columns.clear();
    if (top < 2 || nodes < 1) return;
    requireTable(W, "vertical diffusion weights", nodes, top - 1);
    requireTable(rates, "transport rates", nodes, top);
    // Layer by layer, the nodes with a number above 1 marked.
    thread_local std::vector<char> swings;
    swings.assign(static_cast<std::size_t>(nodes), 0);
    const I32* nl = m.NODE_NLAYER.data();
    for (I32 k = 1; k <= top; ++k) {
        const double *r = &rates(1, k), *above = k > 1 ? &W(1, k - 1) : nullptr, *below = k < top ? &W(1, k) : nullptr;
        for (I32 n = 0; n < nodes; ++n) {
            const I32 layers = std::min(nl[n], top);
            if (layers < 2 || k > layers) continue;
            const double w = (k > 1 ? above[n] : 0.0) + (k < layers ? below[n] : 0.0);
            swings[static_cast<std::size_t>(n)] |= r[n] * w > 1.0;
        }
    }
    for (I32 n = 0; n < nodes; ++n)
        if (swings[static_cast<std::size_t>(n)]) columns.push_back(n + 1);
}

void explicitVerticalDiffusion(const ModelArrays& m, const RealArray2& W, std::int32_t nodes, std::int32_t top,
                               const std::vector<std::int32_t>& columns, const std::vector<TransportScalar>& s)
{
    if (top < 2 || nodes < 1 || s.empty()) return;
    requireTable(W, "vertical diffusion weights", nodes, top - 1);
    // The interfaces each node takes: those above its last layer, none in
    // the implicit columns.
    thread_local std::vector<I32> last;
    last.resize(static_cast<std::size_t>(nodes));
    for (I32 n = 0; n < nodes; ++n) last[static_cast<std::size_t>(n)] = std::min(m.NODE_NLAYER.data()[n], top) - 1;
    for (const I32 n : columns) last[static_cast<std::size_t>(n - 1)] = 0;
    for (const TransportScalar& c : s) {
        RealArray2& t = *c.terms;
        const RealArray2& d = *c.diffs;
        for (I32 k = 1; k < top; ++k) {
            const double *wk = &W(1, k), *dk = &d(1, k);
            double *tk = &t(1, k), *tl = &t(1, k + 1);
            for (I32 n = 0; n < nodes; ++n) {
                if (k > last[static_cast<std::size_t>(n)]) continue;
                const double f = wk[n] * dk[n];
                tk[n] += f;
                tl[n] -= f;
            }
        }
    }
}

void implicitVerticalDiffusion(const ModelArrays& m, const std::vector<std::int32_t>& columns, const RealArray2& W,
                               const std::vector<TransportScalar>& s)
{
    // The column's matrix: layer k takes r_k (W_k-1 (x_k - x_k-1) + W_k (x_k -
    // x_k+1)) + x_k = c_k - r_k t_k, factored once for all scalars (Thomas:
    // the diagonal is at least the sum of the off-diagonals, no pivots).
    thread_local std::vector<double> rates, lower, upper, pivot, x;
    for (const I32 n : columns) {
        const I32 nl = m.NODE_NLAYER(n);
        columnRates(m, n, nl, rates);
        const std::size_t size = static_cast<std::size_t>(nl) + 1;
        for (auto* v : {&lower, &upper, &pivot, &x}) v->resize(size);
        for (I32 k = 1; k <= nl; ++k) {
            const std::size_t kk = static_cast<std::size_t>(k);
            const double r = rates[kk];
            lower[kk] = k > 1 ? -r * W(n, k - 1) : 0.0;
            upper[kk] = k < nl ? -r * W(n, k) : 0.0;
            const double diagonal = 1.0 - lower[kk] - upper[kk];
            pivot[kk] = diagonal - (k > 1 ? lower[kk] * upper[kk - 1] / pivot[kk - 1] : 0.0);
        }
        for (const TransportScalar& c : s) {
            const RealArray2& field = *c.field;
            RealArray2& t = *c.terms;
            for (I32 k = 1; k <= nl; ++k) {
                const std::size_t kk = static_cast<std::size_t>(k);
                const double rhs = field(n, k) - rates[kk] * t(n, k);
                x[kk] = (rhs - (k > 1 ? lower[kk] * x[kk - 1] : 0.0)) / pivot[kk];
            }
            for (I32 k = nl - 1; k >= 1; --k) {
                const std::size_t kk = static_cast<std::size_t>(k);
                x[kk] -= upper[kk] * x[kk + 1] / pivot[kk];
            }
            for (I32 k = 1; k <= nl; ++k) {
                const std::size_t kk = static_cast<std::size_t>(k);
                if (rates[kk] > 0.0) t(n, k) = (field(n, k) - x[kk]) / rates[kk];
            }
        }
    }
}

namespace {

constexpr I32 kColumnBlock = 256;

// A block of node columns, nodes n0 .. n0 + nb - 1: their layer counts, the
// layers' rates (0 below a node's last layer) and the interfaces' fluxes (0
// from its last layer down), layer or interface k at (k - 1) kColumnBlock.
struct ColumnBlock {
    I32 n0 = 0, nb = 0, top = 0;
    std::vector<I32> nl;
    std::vector<double> rate, flux;

    void fill(const ModelArrays& m, const RealArray2& w, I32 first, I32 count)
    {
        n0 = first;
        nb = count;
        top = 0;
        nl.assign(m.NODE_NLAYER.data() + n0 - 1, m.NODE_NLAYER.data() + n0 - 1 + nb);
        for (const I32 l : nl) top = std::max(top, l);
        rate.resize(static_cast<std::size_t>(std::max(top, 1)) * kColumnBlock);
        flux.resize(rate.size());
        const I32* layers = nl.data();
        for (I32 k = 1; k <= top; ++k) {
            double* r = &rate[static_cast<std::size_t>(k - 1) * kColumnBlock];
            double* f = &flux[static_cast<std::size_t>(k - 1) * kColumnBlock];
            const double *area = &m.LUMPED_MASS(n0, 1), *vol = &m.NODE_VOLUME(n0, k), *dtv = &m.NODE_DT_VOLUME(n0, k);
            const double* h = k == 1 ? &m.H_SURF(n0) : &m.LAYER_THICK(n0, k);
            for (I32 b = 0; b < nb; ++b) {
                const double rb = dtv[b] * newVolumeFactor(true, vol[b], area[b] * h[b]);
                r[b] = k <= layers[b] ? rb : 0.0;
            }
            if (k == top) continue;
            const double *below = &m.LUMPED_MASS(n0, k + 1), *wk = &w(n0, k);
            for (I32 b = 0; b < nb; ++b) {
                const double fb = below[b] * wk[b];
                f[b] = k < layers[b] ? fb : 0.0;
            }
        }
    }
    const double* rates(I32 k) const { return &rate[static_cast<std::size_t>(k - 1) * kColumnBlock]; }
    const double* fluxes(I32 k) const { return &flux[static_cast<std::size_t>(k - 1) * kColumnBlock]; }
};

// The work of one scalar over a block, layer or interface k at (k - 1)
// kColumnBlock: the values after the upwind terms, the corrections a (what
// the third-order interface value adds to layer k through interface k and
// takes from layer k + 1) and the shares of them each layer admits.
struct ColumnWork {
    std::vector<double> low, a, up, down, zeros;
    void size(I32 top)
    {
        for (auto* v : {&low, &a, &up, &down}) v->resize(static_cast<std::size_t>(top + 1) * kColumnBlock);
        zeros.assign(kColumnBlock, 0.0);
    }
    static double* at(std::vector<double>& v, I32 k)
    {
        return v.data() + static_cast<std::size_t>(k - 1) * kColumnBlock;
    }
    const double* zero() const { return zeros.data(); }
};

// The larger and the smaller of two values, taken by value so that the
// column loops select rather than branch.
inline double larger(double a, double b) { return a < b ? b : a; }
inline double smaller(double a, double b) { return b < a ? b : a; }

// Also built for AVX2 where the machine has it (the values are the same).
__attribute__((target_clones("avx2", "default"))) void advectBlock(const ColumnBlock& cb, ColumnWork& wk,
                                                                   const TransportScalar& s)
{
    const RealArray2& c = *s.field;
    const RealArray2& d = *s.diffs;
    RealArray2& t = *s.terms;
    const I32 n0 = cb.n0, nb = cb.nb, top = cb.top;
    const double* zero = wk.zero();
    // Interface by interface from the surface down: the upwind terms (the
    // layer the water enters takes the flux times its difference from the
    // layer it comes from), which complete the terms of the layer above,
    // and so its values after them; and the corrections, the flux times the
    // third-order value less the upwind one: 3/8 of the difference across
    // the interface and 1/8 of the one behind the upwind layer (half the
    // difference where that layer is the surface's or the bed's: no layer
    // beyond it has a rate).
    for (I32 k = 1; k <= top; ++k) {
        const double *r = cb.rates(k), *ck = &c(n0, k);
        double *tk = &t(n0, k), *low = wk.at(wk.low, k);
        if (k == top) {
            for (I32 b = 0; b < nb; ++b) low[b] = ck[b] - r[b] * tk[b];
            break;
        }
        const double *f = cb.fluxes(k), *dk = &d(n0, k);
        const double *dn = k + 1 < top ? &d(n0, k + 1) : dk, *rn = k + 1 < top ? cb.rates(k + 2) : zero;
        const double *dp = k > 1 ? &d(n0, k - 1) : dk, *rp = k > 1 ? cb.rates(k - 1) : zero;
        double *tl = &t(n0, k + 1), *a = wk.at(wk.a, k);
        // The rows written are a field's own layers or the block's work:
        // none is read here under another name.
#pragma GCC ivdep
        for (I32 b = 0; b < nb; ++b) {
            const double q = f[b] * dk[b];
            const double tkb = tk[b] + (f[b] > 0.0 ? q : 0.0);
            tk[b] = tkb;
            tl[b] += f[b] < 0.0 ? q : 0.0;
            low[b] = ck[b] - r[b] * tkb;
            const double half = 0.5 * dk[b], upwards = 0.375 * dk[b] + 0.125 * dn[b],
                         downwards = -(0.375 * dk[b] + 0.125 * dp[b]);
            const double up = rn[b] > 0.0 ? upwards : half, down = rp[b] > 0.0 ? downwards : -half;
            a[b] = f[b] * (f[b] > 0.0 ? up : down);
        }
    }
    // Layer by layer, what each admits: the gains up to the largest old or
    // upwind value of itself and its neighbours (those with a rate), the
    // losses down to the smallest; then the corrections through the
    // interface above it, each the smaller share its two layers admit.
    for (I32 k = 1; k <= top; ++k) {
        const double *r = cb.rates(k), *ck = &c(n0, k), *low = wk.at(wk.low, k);
        const double *cu = k > 1 ? &c(n0, k - 1) : ck, *lu = k > 1 ? wk.at(wk.low, k - 1) : low;
        const double *cl = k < top ? &c(n0, k + 1) : ck, *ll = k < top ? wk.at(wk.low, k + 1) : low;
        const double* rl = k < top ? cb.rates(k + 1) : zero;
        const double *below = k < top ? wk.at(wk.a, k) : zero, *above = k > 1 ? wk.at(wk.a, k - 1) : zero;
        double *up = wk.at(wk.up, k), *down = wk.at(wk.down, k);
        const double *upu = k > 1 ? wk.at(wk.up, k - 1) : up, *downu = k > 1 ? wk.at(wk.down, k - 1) : down;
        double *tu = k > 1 ? &t(n0, k - 1) : nullptr, *tk = &t(n0, k);
#pragma GCC ivdep
        for (I32 b = 0; b < nb; ++b) {
            const double hiUp = larger(larger(ck[b], low[b]), larger(cu[b], lu[b]));
            const double loUp = smaller(smaller(ck[b], low[b]), smaller(cu[b], lu[b]));
            const double hiAll = larger(hiUp, larger(cl[b], ll[b])), loAll = smaller(loUp, smaller(cl[b], ll[b]));
            const double hi = rl[b] > 0.0 ? hiAll : hiUp, lo = rl[b] > 0.0 ? loAll : loUp;
            const double gains = larger(below[b], 0.0) + larger(-above[b], 0.0);
            const double losses = larger(-below[b], 0.0) + larger(above[b], 0.0);
            const double pg = r[b] * gains, pl = r[b] * losses, qg = hi - low[b], ql = low[b] - lo;
            const double sg = qg / (pg > 0.0 ? pg : 1.0), sl = ql / (pl > 0.0 ? pl : 1.0);
            up[b] = pg > qg ? sg : (pg > 0.0 ? 1.0 : 0.0);
            down[b] = pl > ql ? sl : (pl > 0.0 ? 1.0 : 0.0);
        }
        if (!tu) continue;
            // Interface k - 1: layer k - 1 gains a, layer k gives it.
#pragma GCC ivdep
        for (I32 b = 0; b < nb; ++b) {
            const double gain = smaller(upu[b], down[b]), loss = smaller(downu[b], up[b]);
            const double g = (above[b] > 0.0 ? gain : loss) * above[b];
            tu[b] -= g;
            tk[b] += g;
        }
    }
}

} // namespace

void verticalAdvection(const ModelArrays& m, const RealArray2& w, std::int32_t nodes,
                       const std::vector<TransportScalar>& s)
{
    if (s.empty()) return;
    thread_local ColumnBlock cb;
    thread_local ColumnWork wk;
    for (I32 n0 = 1; n0 <= nodes; n0 += kColumnBlock) {
        cb.fill(m, w, n0, std::min(kColumnBlock, nodes - n0 + 1));
        if (cb.top < 2) continue;
        wk.size(cb.top);
        for (const TransportScalar& sc : s) advectBlock(cb, wk, sc);
    }
}

} // namespace layerflow
