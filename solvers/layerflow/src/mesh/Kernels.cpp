#include "layerflow/mesh/Kernels.h"

#include <algorithm>
#include <vector>

namespace layerflow {

namespace {

// Element-major (NE, 3, 3, layers) table: entry (i, k, m, j).
struct Mat4 {
    const double* p;
    std::int64_t ne;
    double operator()(std::int64_t i, int k, int m, std::int64_t j) const
    {
        return p[(i - 1) + ne * ((k - 1) + 3 * (m - 1) + 9 * (j - 1))];
    }
};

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

void scatterElementProducts(const IntArray1& LAYER_NELEM, const IntArray1& ELEM_LIST_NLAYER,
                            const IntArray2& ELEM_LIST_NODES, RealArray2& acc, const RealArray2& C,
                            const RealArray2& H, const RealArray2& G, const RealArray4& R, const RealArray4& P,
                            const RealArray4& Q)
{
    const std::int32_t nact = LAYER_NELEM(1);
    const std::int64_t ne = ELEM_LIST_NODES.extent(1);
    const std::int64_t nec = H.extent(1);
    const Mat4 r{R.data(), R.extent(1)}, p{P.data(), P.extent(1)}, q{Q.data(), Q.extent(1)};
    const Field out{acc.data(), acc.extent(1)};
    const ConstField c{C.data(), C.extent(1)}, h{H.data(), nec}, g{G.data(), G.extent(1)};
    const std::int32_t* nodes = ELEM_LIST_NODES.data();
    for (std::int32_t i = 1; i <= nact; ++i) {
        const std::int64_t a[3] = {nodes[i - 1], nodes[i - 1 + ne], nodes[i - 1 + 2 * ne]};
        const std::int32_t nl = ELEM_LIST_NLAYER(i);
        for (std::int32_t j = 1; j <= nl; ++j) {
            const double hij = h(i, j), gij = g(i, j);
            double A[3][3];
            for (int m = 1; m <= 3; ++m)
                for (int k = 1; k <= 3; ++k) A[k - 1][m - 1] = (p(i, k, m, j) * hij + q(i, k, m, j) * gij) + r(i, k, m, j);
            const double c1 = c(a[0], j), c2 = c(a[1], j), c3 = c(a[2], j);
            for (int k = 0; k < 3; ++k) {
                double& t = out(a[k], j);
                t = A[k][0] * c1 + (A[k][1] * c2 + (A[k][2] * c3 + t));
            }
        }
    }
}

void buildLayerElementMatrices(const IntArray1& LAYER_NELEM, const IntArray1& ELEM_LIST_NLAYER,
                               const IntArray1& ELEM_LIST, const IntArray2& ELEM_LIST_NODES, RealArray2& acc,
                               const RealArray2& F, const RealArray2& G, const RealArray4& ELEM_MASS3, bool transfer)
{
    if (LAYER_NELEM.size() < 2) return;
    const std::int32_t nact = LAYER_NELEM(2);
    const std::int64_t ne = ELEM_LIST_NODES.extent(1);
    const std::int64_t nem = ELEM_MASS3.extent(1);
    const double* mass = ELEM_MASS3.data();
    const Field out{acc.data(), acc.extent(1)};
    const ConstField f{F.data(), F.extent(1)}, g{G.data(), G.extent(1)};
    const std::int32_t* nodes = ELEM_LIST_NODES.data();
    const double half = transfer ? 1.0 : 0.5;
    // V of one position, all interfaces (kept between positions only).
    std::vector<double> V;
    for (std::int32_t i = 1; i <= nact; ++i) {
        const std::int32_t nl = ELEM_LIST_NLAYER(i);
        if (nl < 2) continue;
        const std::int64_t e = ELEM_LIST(i);
        const std::int64_t a[3] = {nodes[i - 1], nodes[i - 1 + ne], nodes[i - 1 + 2 * ne]};
        V.assign(static_cast<std::size_t>(3 * nl), 0.0);
        for (std::int32_t j = 1; j <= nl - 1; ++j) {
            const double fa[3] = {f(a[0], j), f(a[1], j), f(a[2], j)};
            const double ga[3] = {g(a[0], j), g(a[1], j), g(a[2], j)};
            for (int k = 1; k <= 3; ++k) {
                double K[3];
                for (int l = 1; l <= 3; ++l) {
                    double s = 0.0;
                    for (int m = 1; m <= 3; ++m) s += mass[(e - 1) + nem * ((k - 1) + 3 * (l - 1) + 9 * (m - 1))] * fa[m - 1];
                    K[l - 1] = s;
                }
                V[static_cast<std::size_t>(3 * (j - 1) + (k - 1))] = half * (K[0] * ga[0] + K[1] * ga[1] + K[2] * ga[2]);
            }
        }
        for (std::int32_t j = 1; j <= nl - 1; ++j)
            for (int k = 0; k < 3; ++k) {
                const double v = V[static_cast<std::size_t>(3 * (j - 1) + k)];
                if (transfer) out(a[k], j) -= v;
                else out(a[k], j) += v;
            }
        for (std::int32_t j = 2; j <= nl; ++j)
            for (int k = 0; k < 3; ++k) out(a[k], j) += V[static_cast<std::size_t>(3 * (j - 2) + k)];
    }
}

void sumLayerNodeWeights(const IntArray1& LAYER_NELEM, const IntArray1& ELEM_LIST_NLAYER,
                         const IntArray2& ELEM_LIST_NODES, RealArray2& acc, const RealArray2& U, const RealArray2& KV,
                         const RealArray4& D)
{
    if (LAYER_NELEM.size() < 2) return;
    const std::int32_t nact = LAYER_NELEM(2);
    const std::int64_t ne = ELEM_LIST_NODES.extent(1);
    const Mat4 d{D.data(), D.extent(1)};
    const Field out{acc.data(), acc.extent(1)};
    const ConstField u{U.data(), U.extent(1)}, kv{KV.data(), KV.extent(1)};
    const std::int32_t* nodes = ELEM_LIST_NODES.data();
    std::vector<double> A, B;
    for (std::int32_t i = 1; i <= nact; ++i) {
        const std::int32_t nl = ELEM_LIST_NLAYER(i);
        if (nl < 2) continue;
        const std::int64_t a[3] = {nodes[i - 1], nodes[i - 1 + ne], nodes[i - 1 + 2 * ne]};
        A.assign(static_cast<std::size_t>(3 * (nl + 1)), 0.0);
        B.assign(static_cast<std::size_t>(3 * (nl + 1)), 0.0);
        for (std::int32_t j = 1; j <= nl - 1; ++j)
            for (int k = 1; k <= 3; ++k)
                A[static_cast<std::size_t>(3 * j + k - 1)] =
                    d(i, k, 1, j) * u(a[0], j) + d(i, k, 2, j) * u(a[1], j) + d(i, k, 3, j) * u(a[2], j);
        for (std::int32_t j = 2; j <= nl; ++j)
            for (int k = 1; k <= 3; ++k)
                B[static_cast<std::size_t>(3 * j + k - 1)] =
                    d(i, k, 1, j) * u(a[0], j - 1) + d(i, k, 2, j) * u(a[1], j - 1) + d(i, k, 3, j) * u(a[2], j - 1);
        for (std::int32_t j = 1; j <= nl - 1; ++j)
            for (int k = 0; k < 3; ++k) out(a[k], j) = A[static_cast<std::size_t>(3 * j + k)] * kv(i, j) + out(a[k], j);
        for (std::int32_t j = 1; j <= nl - 1; ++j)
            for (int k = 0; k < 3; ++k)
                out(a[k], j + 1) = out(a[k], j + 1) - B[static_cast<std::size_t>(3 * (j + 1) + k)] * kv(i, j);
    }
}

void scatterLumpedLayers(std::int32_t nact, const IntArray1& ELEM_LIST_NLAYER, const IntArray2& ELEM_LIST_NODES,
                         RealArray2& acc1, RealArray2& acc2, const RealArray1& S1, const RealArray1& S2,
                         const RealArray3& E)
{
    for (std::int32_t i = 1; i <= nact; ++i)
        for (std::int32_t j = 1; j <= ELEM_LIST_NLAYER(i); ++j)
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

void scatterElementProductsB(std::int32_t nact, const IntArray1& ELEM_LIST_NLAYER, const IntArray1& ELEM_LIST,
                             const IntArray2& ELEM_LIST_NODES, RealArray2& acc1, RealArray2& acc2,
                             const RealArray1& S1, const RealArray1& S2, const RealArray2& W, const RealArray2& X1,
                             const RealArray2& X2, RealArray2& L1, RealArray2& L2)
{
    for (std::int32_t i = 1; i <= nact; ++i) {
        const std::int32_t e = ELEM_LIST(i), nl = ELEM_LIST_NLAYER(i);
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

void scatterElementProductsC(std::int32_t nact, const IntArray1& ELEM_LIST_NLAYER, const IntArray1& ELEM_LIST,
                             const IntArray2& ELEM_LIST_NODES, RealArray2& acc1, RealArray2& acc2,
                             const RealArray2& X1, const RealArray2& X2, const RealArray1& S, const RealArray2& W,
                             const RealArray4& M, RealArray2& L1, RealArray2& L2)
{
    for (std::int32_t i = 1; i <= nact; ++i) {
        const std::int32_t e = ELEM_LIST(i), nl = ELEM_LIST_NLAYER(i);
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
