#include "layerflow/mesh/Kernels.h"

#include <algorithm>
#include <vector>

namespace layerflow {

namespace {

struct Field {
    double* p;
    std::int64_t nn;
    double& operator()(std::int64_t a, std::int64_t j) const { return p[(a - 1) + nn * (j - 1)]; }
};

struct ConstField {
    const double* p;
    std::int64_t nn;
    double operator()(std::int64_t a, std::int64_t j) const { return p[(a - 1) + nn * (j - 1)]; }
};

} // namespace

// The kernels run layer by layer over the listed triangles: every sum at a
// node and layer receives its terms in ascending list position, exactly as
// a position-by-position sweep would add them, while the element-major
// tables are read as contiguous streams.

namespace {

constexpr std::int32_t kBlock = 2048;

std::int32_t largestLayerCount(const IntArray1& nlayer, std::int32_t nact)
{
    std::int32_t n = 0;
    for (std::int32_t i = 1; i <= nact; ++i) n = std::max(n, nlayer(i));
    return n;
}

} // namespace

void scatterElementProducts(const IntArray1& LAYER_NELEM, const IntArray1& ACTIVE_ELEM_NLAYER,
                            const IntArray2& ELEM_LIST_NODES, RealArray2& acc, const RealArray2& C,
                            const RealArray2& H, const RealArray2& G, const RealArray4& R, const RealArray4& P,
                            const RealArray4& Q)
{
    const std::int32_t nact = LAYER_NELEM(1);
    if (nact <= 0) return;
    const std::int64_t ne = ELEM_LIST_NODES.extent(1);
    const std::int64_t nr = R.extent(1), np = P.extent(1), nq = Q.extent(1);
    const Field out{acc.data(), acc.extent(1)};
    const ConstField c{C.data(), C.extent(1)}, h{H.data(), H.extent(1)}, g{G.data(), G.extent(1)};
    const std::int32_t* nodes = ELEM_LIST_NODES.data();
    const std::int32_t* nl = ACTIVE_ELEM_NLAYER.data();
    const std::int32_t lmax = largestLayerCount(ACTIVE_ELEM_NLAYER, nact);
    static thread_local double A[9][kBlock];
    for (std::int32_t j = 1; j <= lmax; ++j) {
        for (std::int32_t i0 = 1; i0 <= nact; i0 += kBlock) {
            const std::int32_t i1 = std::min(nact, i0 + kBlock - 1);
            const std::int32_t nb = i1 - i0 + 1;
            const double* hj = &h.p[(i0 - 1) + h.nn * (j - 1)];
            const double* gj = &g.p[(i0 - 1) + g.nn * (j - 1)];
            for (int km = 0; km < 9; ++km) {
                const double* pr = R.data() + (i0 - 1) + nr * (km + 9 * std::int64_t(j - 1));
                const double* pp = P.data() + (i0 - 1) + np * (km + 9 * std::int64_t(j - 1));
                const double* pq = Q.data() + (i0 - 1) + nq * (km + 9 * std::int64_t(j - 1));
                double* a = A[km];
                for (std::int32_t b = 0; b < nb; ++b) a[b] = (pp[b] * hj[b] + pq[b] * gj[b]) + pr[b];
            }
            for (std::int32_t b = 0; b < nb; ++b) {
                const std::int32_t i = i0 + b;
                if (nl[i - 1] < j) continue;
                const std::int64_t a1 = nodes[i - 1], a2 = nodes[i - 1 + ne], a3 = nodes[i - 1 + 2 * ne];
                const double c1 = c(a1, j), c2 = c(a2, j), c3 = c(a3, j);
                const std::int64_t ak[3] = {a1, a2, a3};
                for (int k = 0; k < 3; ++k) {
                    // A(k, m) sits at km = k + 3 m.
                    double& t = out(ak[k], j);
                    t = A[k][b] * c1 + (A[k + 3][b] * c2 + (A[k + 6][b] * c3 + t));
                }
            }
        }
    }
}

namespace {

// Work tables of the interface kernels, kept between calls.
std::vector<double>& workTable(int which)
{
    static thread_local std::vector<double> tables[2];
    return tables[which];
}

} // namespace

void buildLayerElementMatrices(const IntArray1& LAYER_NELEM, const IntArray1& ACTIVE_ELEM_NLAYER,
                               const IntArray1& ELEM_LIST, const IntArray2& ELEM_LIST_NODES, RealArray2& acc,
                               const RealArray2& F, const RealArray2& G, const RealArray4& ELEM_MASS3, bool transfer)
{
    if (LAYER_NELEM.size() < 2) return;
    const std::int32_t nact = LAYER_NELEM(2);
    if (nact <= 0) return;
    const std::int64_t ne = ELEM_LIST_NODES.extent(1);
    const std::int64_t nem = ELEM_MASS3.extent(1);
    const double* mass = ELEM_MASS3.data();
    const Field out{acc.data(), acc.extent(1)};
    const std::int32_t* nodes = ELEM_LIST_NODES.data();
    const std::int32_t* nl = ACTIVE_ELEM_NLAYER.data();
    const std::int32_t* el = ELEM_LIST.data();
    const std::int32_t lmax = largestLayerCount(ACTIVE_ELEM_NLAYER, nact);
    if (lmax < 2) return;
    const double half = transfer ? 1.0 : 0.5;
    // V of every position and interface, computed before any sum changes:
    // V(k, j) of position i at stride * (i - 1) + 3 (j - 1) + k - 1.
    const std::int64_t stride = 3 * std::int64_t(lmax - 1);
    std::vector<double>& V = workTable(0);
    V.resize(static_cast<std::size_t>(stride * nact)); // entries past a position's interfaces are not read
    double* const vp = V.data();
    const std::int64_t nf = F.extent(1), ng = G.extent(1);
    const double* const fp = F.data();
    const double* const gp = G.data();
    for (std::int32_t i = 1; i <= nact; ++i) {
        const std::int32_t n = nl[i - 1];
        if (n < 2) continue;
        const std::int64_t e = el[i - 1];
        double mk[27]; // mass(e, k, l, m) at k + 3 l + 9 m
        for (int q = 0; q < 27; ++q) mk[q] = mass[(e - 1) + nem * q];
        const std::int64_t a0 = nodes[i - 1] - 1, a1 = nodes[i - 1 + ne] - 1, a2 = nodes[i - 1 + 2 * ne] - 1;
        double* vi = vp + stride * (i - 1);
        for (std::int32_t j = 1; j <= n - 1; ++j, vi += 3) {
            const std::int64_t of = nf * (j - 1), og = ng * (j - 1);
            const double f0 = fp[a0 + of], f1 = fp[a1 + of], f2 = fp[a2 + of];
            const double g0 = gp[a0 + og], g1 = gp[a1 + og], g2 = gp[a2 + og];
            for (int k = 0; k < 3; ++k) {
                double K[3];
                for (int l = 0; l < 3; ++l) {
                    double s = 0.0;
                    s += mk[k + 3 * l] * f0;
                    s += mk[k + 3 * l + 9] * f1;
                    s += mk[k + 3 * l + 18] * f2;
                    K[l] = s;
                }
                vi[k] = half * (K[0] * g0 + K[1] * g1 + K[2] * g2);
            }
        }
    }
    // All upper-layer terms (in position order), then all lower-layer terms.
    for (std::int32_t i = 1; i <= nact; ++i) {
        const std::int32_t n = nl[i - 1];
        const std::int64_t a[3] = {nodes[i - 1], nodes[i - 1 + ne], nodes[i - 1 + 2 * ne]};
        const double* vi = vp + stride * (i - 1);
        for (std::int32_t j = 1; j <= n - 1; ++j, vi += 3)
            for (int k = 0; k < 3; ++k) {
                double& t = out(a[k], j);
                if (transfer) t -= vi[k];
                else t += vi[k];
            }
    }
    for (std::int32_t i = 1; i <= nact; ++i) {
        const std::int32_t n = nl[i - 1];
        const std::int64_t a[3] = {nodes[i - 1], nodes[i - 1 + ne], nodes[i - 1 + 2 * ne]};
        const double* vi = vp + stride * (i - 1);
        for (std::int32_t j = 2; j <= n; ++j, vi += 3)
            for (int k = 0; k < 3; ++k) out(a[k], j) += vi[k];
    }
}

void sumLayerNodeWeights(const IntArray1& LAYER_NELEM, const IntArray1& ACTIVE_ELEM_NLAYER,
                         const IntArray2& ELEM_LIST_NODES, RealArray2& acc, const RealArray2& U, const RealArray2& KV,
                         const RealArray4& D)
{
    if (LAYER_NELEM.size() < 2) return;
    const std::int32_t nact = LAYER_NELEM(2);
    if (nact <= 0) return;
    const std::int64_t ne = ELEM_LIST_NODES.extent(1);
    const std::int64_t nd = D.extent(1);
    const double* dp = D.data();
    const Field out{acc.data(), acc.extent(1)};
    const ConstField u{U.data(), U.extent(1)}, kv{KV.data(), KV.extent(1)};
    const std::int32_t* nodes = ELEM_LIST_NODES.data();
    const std::int32_t* nl = ACTIVE_ELEM_NLAYER.data();
    const std::int32_t lmax = largestLayerCount(ACTIVE_ELEM_NLAYER, nact);
    if (lmax < 2) return;
    // A(i, k, j) for j = 1 .. n - 1 and B(i, k, j) for j = 2 .. n, both
    // from the fields before any update.
    std::vector<double>& AB = workTable(1);
    const std::int64_t nv = nact;
    AB.resize(static_cast<std::size_t>(2 * nv * 3 * lmax)); // entries are written before they are read
    auto A = [&](std::int64_t i, int k, std::int64_t j) -> double& {
        return AB[static_cast<std::size_t>((i - 1) + nv * ((k - 1) + 3 * (j - 1)))];
    };
    auto B = [&](std::int64_t i, int k, std::int64_t j) -> double& {
        return AB[static_cast<std::size_t>(nv * 3 * lmax + (i - 1) + nv * ((k - 1) + 3 * (j - 1)))];
    };
    auto d = [&](std::int64_t i, int k, int m, std::int64_t j) {
        return dp[(i - 1) + nd * ((k - 1) + 3 * (m - 1) + 9 * (j - 1))];
    };
    for (std::int32_t j = 1; j <= lmax; ++j)
        for (std::int32_t i = 1; i <= nact; ++i) {
            const std::int32_t n = nl[i - 1];
            if (n < 2 || j > n) continue;
            const std::int64_t a1 = nodes[i - 1], a2 = nodes[i - 1 + ne], a3 = nodes[i - 1 + 2 * ne];
            for (int k = 1; k <= 3; ++k) {
                if (j <= n - 1) A(i, k, j) = d(i, k, 1, j) * u(a1, j) + d(i, k, 2, j) * u(a2, j) + d(i, k, 3, j) * u(a3, j);
                if (j >= 2)
                    B(i, k, j) = d(i, k, 1, j) * u(a1, j - 1) + d(i, k, 2, j) * u(a2, j - 1) + d(i, k, 3, j) * u(a3, j - 1);
            }
        }
    for (std::int32_t j = 1; j <= lmax - 1; ++j)
        for (std::int32_t i = 1; i <= nact; ++i) {
            if (nl[i - 1] < 2 || j > nl[i - 1] - 1) continue;
            for (int k = 1; k <= 3; ++k) {
                double& t = out(nodes[i - 1 + (k - 1) * ne], j);
                t = A(i, k, j) * kv(i, j) + t;
            }
        }
    for (std::int32_t j = 1; j <= lmax - 1; ++j)
        for (std::int32_t i = 1; i <= nact; ++i) {
            if (nl[i - 1] < 2 || j > nl[i - 1] - 1) continue;
            for (int k = 1; k <= 3; ++k) {
                double& t = out(nodes[i - 1 + (k - 1) * ne], j + 1);
                t = t - B(i, k, j + 1) * kv(i, j);
            }
        }
}

void scatterLumpedLayers(std::int32_t nact, const IntArray1& ACTIVE_ELEM_NLAYER, const IntArray2& ELEM_LIST_NODES,
                         RealArray2& acc1, RealArray2& acc2, const RealArray1& S1, const RealArray1& S2,
                         const RealArray3& E)
{
    for (std::int32_t i = 1; i <= nact; ++i)
        for (std::int32_t j = 1; j <= ACTIVE_ELEM_NLAYER(i); ++j)
            for (int k = 1; k <= 3; ++k) {
                const std::int32_t a = ELEM_LIST_NODES(i, k);
                acc2(a, j) += S2(i) * E(i, k, j);
                acc1(a, j) += E(i, k, j) * S1(i);
            }
}

namespace {

bool switchedOn(double w)
{
    return !(w == 0.0); // a NaN counts as not 0
}

} // namespace

void scatterElementProductsB(std::int32_t nact, const IntArray1& ACTIVE_ELEM_NLAYER, const IntArray1& ELEM_LIST,
                             const IntArray2& ELEM_LIST_NODES, RealArray2& acc1, RealArray2& acc2,
                             const RealArray1& S1, const RealArray1& S2, const RealArray2& W, const RealArray2& X1,
                             const RealArray2& X2, RealArray2& L1, RealArray2& L2)
{
    for (std::int32_t i = 1; i <= nact; ++i) {
        const std::int32_t e = ELEM_LIST(i), nl = ACTIVE_ELEM_NLAYER(i);
        double t1[3] = {0, 0, 0}, t2[3] = {0, 0, 0};
        for (std::int32_t j = 1; j <= nl; ++j) {
            if (!switchedOn(W(e, j))) continue;
            const double w = S1(e) * W(e, j);
            for (int k = 1; k <= 3; ++k) {
                const std::int32_t a = ELEM_LIST_NODES(i, k);
                t1[k - 1] = X1(a, j) * S2(e) * w;
                t2[k - 1] = X2(a, j) * S2(e) * w;
                acc1(a, j) += t1[k - 1];
                acc2(a, j) += t2[k - 1];
            }
        }
        // No layer (nl <= 0): the last-layer tables get 0.
        const bool last = nl >= 1 && switchedOn(W(e, nl));
        for (int k = 1; k <= 3; ++k) {
            L1(i, k) = last ? t1[k - 1] : 0.0;
            L2(i, k) = last ? t2[k - 1] : 0.0;
        }
    }
}

void scatterElementProductsC(std::int32_t nact, const IntArray1& ACTIVE_ELEM_NLAYER, const IntArray1& ELEM_LIST,
                             const IntArray2& ELEM_LIST_NODES, RealArray2& acc1, RealArray2& acc2,
                             const RealArray2& X1, const RealArray2& X2, const RealArray1& S, const RealArray2& W,
                             const RealArray4& M, RealArray2& L1, RealArray2& L2)
{
    for (std::int32_t i = 1; i <= nact; ++i) {
        const std::int32_t e = ELEM_LIST(i), nl = ACTIVE_ELEM_NLAYER(i);
        double t1[3] = {0, 0, 0}, t2[3] = {0, 0, 0};
        for (std::int32_t j = 1; j <= nl; ++j) {
            if (!switchedOn(W(e, j))) continue;
            for (int k = 1; k <= 3; ++k) {
                double s1 = 0.0, s2 = 0.0;
                for (int m = 1; m <= 3; ++m) {
                    const std::int32_t am = ELEM_LIST_NODES(i, m);
                    s1 += M(i, k, m, j) * X1(am, j) * S(e);
                    s2 += M(i, k, m, j) * X2(am, j) * S(e);
                }
                t1[k - 1] = s1;
                t2[k - 1] = s2;
                const std::int32_t a = ELEM_LIST_NODES(i, k);
                acc1(a, j) += s1;
                acc2(a, j) += s2;
            }
        }
        const bool last = nl >= 1 && switchedOn(W(e, nl));
        for (int k = 1; k <= 3; ++k) {
            L1(i, k) = last ? t1[k - 1] : 0.0;
            L2(i, k) = last ? t2[k - 1] : 0.0;
        }
    }
}

} // namespace layerflow
