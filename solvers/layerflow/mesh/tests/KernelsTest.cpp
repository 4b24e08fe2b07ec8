#include "layerflow/mesh/Kernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

using namespace layerflow;

namespace {

// Two triangles sharing nodes 2 and 3; four nodes, two layers.
struct TwoTriangles {
    IntArray1 nelem{2}, nlayer{2}, list{2};
    IntArray2 nodes{2, 3};
    RealArray2 acc{4, 2}, field{4, 2};
    TwoTriangles()
    {
        nelem(1) = 2;
        nelem(2) = 2;
        const int tri[2][3] = {{1, 2, 3}, {2, 4, 3}};
        for (int i = 1; i <= 2; ++i) {
            nlayer(i) = 2;
            list(i) = i;
            for (int k = 1; k <= 3; ++k) nodes(i, k) = tri[i - 1][k - 1];
        }
        for (int a = 1; a <= 4; ++a)
            for (int j = 1; j <= 2; ++j) field(a, j) = 10 * a + j;
    }
};

} // namespace

TEST(Kernels, ScatterWithIdentityAddsNodeValuesOncePerTriangle)
{
    TwoTriangles s;
    RealArray2 h(2, 2), g(2, 2);
    RealArray4 r(2, 3, 3, 2), p(2, 3, 3, 2), q(2, 3, 3, 2);
    for (int i = 1; i <= 2; ++i)
        for (int j = 1; j <= 2; ++j)
            for (int k = 1; k <= 3; ++k) r(i, k, k, j) = 1.0;
    s.nlayer(2) = 0; // no layers: adds nothing
    SCATTER_ELEMENT_PRODUCTS(s.nelem, s.nlayer, s.nodes, s.acc, s.field, h, g, r, p, q);
    for (int a = 1; a <= 4; ++a)
        for (int j = 1; j <= 2; ++j) EXPECT_EQ(s.acc(a, j), a == 4 ? 0.0 : s.field(a, j));
}

TEST(Kernels, InterfaceTermsReachBothLayers)
{
    TwoTriangles s;
    const double area = 0.5;
    RealArray4 mass(2, 3, 3, 3);
    const double m3[2] = {static_cast<double>(0.1f), static_cast<double>(1.0f / 30.0f)};
    for (int e = 1; e <= 2; ++e)
        for (int i = 1; i <= 3; ++i)
            for (int j = 1; j <= 3; ++j)
                for (int k = 1; k <= 3; ++k) {
                    const double v = (i == j && j == k)             ? m3[0]
                                     : (i == j || j == k || i == k) ? m3[1]
                                                                    : static_cast<double>(1.0f / 60.0f);
                    mass(e, i, j, k) = area * v;
                }
    RealArray2 one(4, 2);
    one.fill(1.0);
    s.nlayer(2) = 1; // a single layer adds nothing
    BUILD_LAYER_ELEMENT_MATRICES(s.nelem, s.nlayer, s.list, s.nodes, s.acc, one, one, mass);
    EXPECT_NEAR(s.acc(1, 1), area / 6.0, 1e-8);
    EXPECT_NEAR(s.acc(1, 2), area / 6.0, 1e-8);
    EXPECT_EQ(s.acc(4, 1), 0.0);
}

TEST(Kernels, VerticalExchangeConservesTheColumn)
{
    TwoTriangles s;
    RealArray2 kv(2, 2);
    kv.fill(0.5);
    RealArray4 d(2, 3, 3, 2);
    for (int i = 1; i <= 2; ++i)
        for (int j = 1; j <= 2; ++j)
            for (int k = 1; k <= 3; ++k) d(i, k, k, j) = 1.0;
    SUM_LAYER_NODE_WEIGHTS(s.nelem, s.nlayer, s.nodes, s.acc, s.field, kv, d);
    // Node 1 belongs to triangle 1 only: + KV U(1,1) above, - KV U(1,1) below.
    EXPECT_EQ(s.acc(1, 1), 0.5 * s.field(1, 1));
    EXPECT_EQ(s.acc(1, 2), -0.5 * s.field(1, 1));
    for (int a = 1; a <= 4; ++a) EXPECT_EQ(s.acc(a, 1) + s.acc(a, 2), 0.0);
    s.nelem(2) = 0;
    RealArray2 before = s.acc;
    SUM_LAYER_NODE_WEIGHTS(s.nelem, s.nlayer, s.nodes, s.acc, s.field, kv, d);
    for (int a = 1; a <= 4; ++a) EXPECT_EQ(s.acc(a, 1), before(a, 1));
}

TEST(Kernels, SwitchedScattersKeepTheLastLayer)
{
    TwoTriangles s;
    RealArray2 acc2(4, 2), w(2, 2), l1(2, 3), l2(2, 3);
    RealArray1 s1(2), s2(2);
    s1.fill(2.0);
    s2.fill(3.0);
    w(1, 1) = 1.0; // triangle 1: layer 2 off; triangle 2: both off
    SCATTER_ELEMENT_PRODUCTS_B(2, s.nlayer, s.list, s.nodes, s.acc, acc2, s1, s2, w, s.field, s.field, l1, l2);
    EXPECT_EQ(s.acc(1, 1), s.field(1, 1) * 3.0 * 2.0);
    EXPECT_EQ(s.acc(1, 2), 0.0);
    EXPECT_EQ(l1(1, 1), 0.0);
    w(1, 2) = 1.0;
    SCATTER_ELEMENT_PRODUCTS_B(2, s.nlayer, s.list, s.nodes, s.acc, acc2, s1, s2, w, s.field, s.field, l1, l2);
    EXPECT_EQ(l1(1, 1), s.field(1, 2) * 6.0);
    EXPECT_EQ(l2(2, 1), 0.0);
}

namespace {

// Listed triangles with layer counts -1 .. nl, random tables and random
// node fields for several scalars. With local = true the node numbers
// follow the list position, as in a banded mesh; otherwise they are
// scattered over the whole node range.
struct RandomCase {
    int ne, nn, nl, nscalar;
    IntArray1 nelem, nlayer, list;
    IntArray2 nodes;
    std::vector<RealArray2> field, field2, h, g, kv;
    RealArray4 r, p, q, mass;
    unsigned seed = 12345;
    double rnd()
    {
        seed = seed * 1103515245u + 12345u;
        return static_cast<double>((seed >> 8) % 10000) / 997.0 - 5.0;
    }
    RandomCase(int ne_, int nn_, int nl_, int nscalar_, bool local)
        : ne(ne_), nn(nn_), nl(nl_), nscalar(nscalar_), nelem(nl_), nlayer(ne_), list(ne_), nodes(ne_, 3),
          r(ne_, 3, 3, nl_), p(ne_, 3, 3, nl_), q(ne_, 3, 3, nl_), mass(ne_, 3, 3, 3)
    {
        nelem(1) = ne;
        nelem(2) = ne - 3;
        for (int i = 1; i <= ne; ++i) {
            nlayer(i) = i % (nl + 2) - 1;
            list(i) = ne + 1 - i;
            for (int k = 1; k <= 3; ++k) {
                rnd();
                nodes(i, k) = 1 + (local ? (i / 2 + k * 5) : static_cast<int>(seed >> 4)) % nn;
            }
        }
        for (int s = 0; s < nscalar; ++s)
            for (auto* v : {&field, &field2, &h, &g, &kv}) {
                v->emplace_back(v == &field || v == &field2 ? nn : ne, nl);
                for (double& x : v->back()) x = rnd();
            }
        for (auto* a : {&r, &p, &q, &mass})
            for (double& v : *a) v = rnd();
    }

    // The operations literally, one position after the other.
    void scatter(RealArray2& acc, const RealArray2& C, const RealArray2& H, const RealArray2& G) const
    {
        for (int i = 1; i <= nelem(1); ++i)
            for (int j = 1; j <= nlayer(i); ++j) {
                double A[4][4];
                for (int k = 1; k <= 3; ++k)
                    for (int m = 1; m <= 3; ++m)
                        A[k][m] = (p(i, k, m, j) * H(i, j) + q(i, k, m, j) * G(i, j)) + r(i, k, m, j);
                for (int k = 1; k <= 3; ++k) {
                    double& a = acc(nodes(i, k), j);
                    a = A[k][1] * C(nodes(i, 1), j) + (A[k][2] * C(nodes(i, 2), j) + (A[k][3] * C(nodes(i, 3), j) + a));
                }
            }
    }
    // All V first, then all upper-layer additions, then all lower-layer ones.
    void interfaces(RealArray2& acc, const RealArray2& F, const RealArray2& G, bool transfer) const
    {
        RealArray3 V(ne, 3, nl);
        const int nact = nelem(2);
        for (int i = 1; i <= nact; ++i)
            for (int j = 1; j <= nlayer(i) - 1; ++j)
                for (int k = 1; k <= 3; ++k) {
                    double K[4];
                    for (int l = 1; l <= 3; ++l) {
                        double s = 0.0;
                        for (int m = 1; m <= 3; ++m) s += mass(list(i), k, l, m) * F(nodes(i, m), j);
                        K[l] = s;
                    }
                    V(i, k, j) = (transfer ? 1.0 : 0.5) *
                                 (K[1] * G(nodes(i, 1), j) + K[2] * G(nodes(i, 2), j) + K[3] * G(nodes(i, 3), j));
                }
        for (int i = 1; i <= nact; ++i)
            for (int j = 1; j <= nlayer(i) - 1; ++j)
                for (int k = 1; k <= 3; ++k) {
                    if (transfer)
                        acc(nodes(i, k), j) -= V(i, k, j);
                    else
                        acc(nodes(i, k), j) += V(i, k, j);
                }
        for (int i = 1; i <= nact; ++i)
            for (int j = 2; j <= nlayer(i); ++j)
                for (int k = 1; k <= 3; ++k) acc(nodes(i, k), j) += V(i, k, j - 1);
    }
    // The interface terms from the entry values (the mean of the two
    // layers' matrices), then all upper terms, then all lower.
    void exchange(RealArray2& acc, const RealArray2& U0, const RealArray2& KV0) const
    {
        const RealArray2 U = U0, KV = KV0;
        const int nact = nelem(2);
        auto rowTimes = [&](int i, int k, int j) {
            auto mean = [&](int corner) { return 0.5 * (r(i, k, corner, j) + r(i, k, corner, j + 1)); };
            return mean(1) * U(nodes(i, 1), j) + mean(2) * U(nodes(i, 2), j) + mean(3) * U(nodes(i, 3), j);
        };
        for (int i = 1; i <= nact; ++i)
            for (int j = 1; j <= nlayer(i) - 1; ++j)
                for (int k = 1; k <= 3; ++k) acc(nodes(i, k), j) = rowTimes(i, k, j) * KV(i, j) + acc(nodes(i, k), j);
        for (int i = 1; i <= nact; ++i)
            for (int j = 1; j <= nlayer(i) - 1; ++j)
                for (int k = 1; k <= 3; ++k)
                    acc(nodes(i, k), j + 1) = acc(nodes(i, k), j + 1) - rowTimes(i, k, j) * KV(i, j);
    }
};

void expectSame(const RealArray2& got, const RealArray2& want, const char* what)
{
    ASSERT_EQ(got.size(), want.size());
    for (std::int64_t n = 0; n < got.size(); ++n)
        ASSERT_EQ(got.data()[n], want.data()[n]) << what << " at " << n; // bit for bit, not near
}

} // namespace

TEST(Kernels, SumsMatchThePositionByPositionSweepExactly)
{
    const RandomCase t(40, 12, 4, 1, true);
    RealArray2 want(t.nn, t.nl), got(t.nn, t.nl);
    t.scatter(want, t.field[0], t.h[0], t.g[0]);
    SCATTER_ELEMENT_PRODUCTS(t.nelem, t.nlayer, t.nodes, got, t.field[0], t.h[0], t.g[0], t.r, t.p, t.q);
    expectSame(got, want, "scatter");
    for (bool transfer : {false, true}) {
        RealArray2 w(t.nn, t.nl), gt(t.nn, t.nl);
        t.interfaces(w, t.field[0], t.field2[0], transfer);
        BUILD_LAYER_ELEMENT_MATRICES(t.nelem, t.nlayer, t.list, t.nodes, gt, t.field[0], t.field2[0], t.mass, transfer);
        expectSame(gt, w, transfer ? "transfer" : "interface");
    }
    RealArray2 w(t.nn, t.nl), gt(t.nn, t.nl);
    t.exchange(w, t.field[0], t.kv[0]);
    SUM_LAYER_NODE_WEIGHTS(t.nelem, t.nlayer, t.nodes, gt, t.field[0], t.kv[0], t.r);
    expectSame(gt, w, "exchange");
}

// Batches of one to six scalars (every lane width, partly filled lane
// groups): every scalar's sums equal, bit for bit, those of the literal
// operations on that scalar alone, whether the scalars share coefficient
// arrays or not, with banded node numbering (work slots reused many times)
// and with scattered nodes (sums that wait for almost the whole sweep,
// triangles with a repeated node; with twenty scalars the batch is too wide
// to wait as a whole and runs in halves).
TEST(Kernels, BatchedScalarsMatchTheirOwnSweepsExactly)
{
    struct Case {
        int ne, nn, nl, nscalar;
        bool local, sharedCoefficients;
    };
    const Case cases[] = {
        {40, 12, 4, 1, true, false},    {40, 12, 4, 2, true, false},      {40, 12, 4, 3, true, true},
        {700, 300, 5, 3, true, false},  {300, 90, 4, 6, true, false},     {3000, 50, 3, 2, false, false},
        {1500, 400, 6, 5, false, true}, {1200, 300, 4, 20, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ne << " positions, " << c.nscalar << " scalars, local " << c.local
                                        << ", shared " << c.sharedCoefficients);
        const RandomCase t(c.ne, c.nn, c.nl, c.nscalar, c.local);
        auto coef = [&](const std::vector<RealArray2>& v, int s) { return &v[c.sharedCoefficients ? 0 : s]; };
        std::vector<RealArray2> want(c.nscalar, RealArray2(t.nn, t.nl));
        for (auto& a : want)
            for (double& x : a) x = 0.25;
        std::vector<RealArray2> got = want;
        std::vector<ScatterTerms> sc;
        std::vector<InterfaceTerms> in;
        std::vector<ExchangeTerms> ex;
        for (int s = 0; s < c.nscalar; ++s) {
            sc.push_back({&got[s], &t.field[s], coef(t.h, s), coef(t.g, s)});
            in.push_back({&got[s], &t.field[s], coef(t.field2, s)});
            ex.push_back({&got[s], &t.field[s], coef(t.kv, s)});
        }
        for (int s = 0; s < c.nscalar; ++s) t.scatter(want[s], t.field[s], *coef(t.h, s), *coef(t.g, s));
        SCATTER_ELEMENT_PRODUCTS(t.nelem, t.nlayer, t.nodes, sc, t.r, t.p, t.q);
        for (int s = 0; s < c.nscalar; ++s) expectSame(got[s], want[s], "scatter");
        for (bool transfer : {false, true}) {
            for (int s = 0; s < c.nscalar; ++s) t.interfaces(want[s], t.field[s], *coef(t.field2, s), transfer);
            BUILD_LAYER_ELEMENT_MATRICES(t.nelem, t.nlayer, t.list, t.nodes, in, t.mass, transfer);
            for (int s = 0; s < c.nscalar; ++s) expectSame(got[s], want[s], "interface");
        }
        for (int s = 0; s < c.nscalar; ++s) t.exchange(want[s], t.field[s], *coef(t.kv, s));
        SUM_LAYER_NODE_WEIGHTS(t.nelem, t.nlayer, t.nodes, ex, t.r);
        for (int s = 0; s < c.nscalar; ++s) expectSame(got[s], want[s], "exchange");
    }
}

// The bounded form on operators whose rows add up to 0 (as the transport's
// do: a uniform field takes no terms): a node whose value is at least that
// of every node it shares a triangle with takes terms of at least 0 (the
// update can only lower it), one at most that of all of them terms of at
// most 0; the Galerkin form breaks this on the same case. Column sums stay
// (the sum of the terms is the Galerkin one), a batch of one to three
// scalars equals each scalar's own call bit for bit, and operators without
// a positive entry off the diagonal are taken as they are. Without
// diffusivities (plain Galerkin advection) the same holds.
TEST(Kernels, BoundedScatterMovesNoCornerBeyondItsNeighbours)
{
    RandomCase t(600, 150, 3, 3, true);
    for (int i = 1; i <= t.ne; ++i)
        for (int j = 1; j <= t.nl; ++j)
            for (int k = 1; k <= 3; ++k) {
                double row = 0.0;
                for (int m = 1; m <= 3; ++m)
                    row += (t.p(i, k, m, j) * t.h[0](i, j) + t.q(i, k, m, j) * t.g[0](i, j)) + t.r(i, k, m, j);
                t.r(i, k, k, j) -= row;
            }
    auto terms = [&](ScatterForm form, int scalars) {
        std::vector<RealArray2> acc(std::size_t(scalars), RealArray2(t.nn, t.nl));
        std::vector<ScatterTerms> sc;
        for (int s = 0; s < scalars; ++s)
            sc.push_back({&acc[std::size_t(s)], &t.field[std::size_t(s)], &t.h[0], &t.g[0]});
        SCATTER_ELEMENT_PRODUCTS(t.nelem, t.nlayer, t.nodes, sc, t.r, t.p, t.q, form);
        return acc;
    };
    // Nodes above or below every neighbour, with the sign their terms must have.
    auto extremesBroken = [&](const RealArray2& acc, const RealArray2& c) {
        int broken = 0;
        for (int j = 1; j <= t.nl; ++j) {
            std::vector<double> hi(std::size_t(t.nn + 1), -1e300), lo(std::size_t(t.nn + 1), 1e300);
            for (int i = 1; i <= t.nelem(1); ++i) {
                if (t.nlayer(i) < j) continue;
                for (int k = 1; k <= 3; ++k)
                    for (int m = 1; m <= 3; ++m) {
                        const std::size_t a = std::size_t(t.nodes(i, k));
                        hi[a] = std::max(hi[a], c(t.nodes(i, m), j));
                        lo[a] = std::min(lo[a], c(t.nodes(i, m), j));
                    }
            }
            for (int a = 1; a <= t.nn; ++a) {
                if (hi[std::size_t(a)] < lo[std::size_t(a)]) continue;
                if (c(a, j) >= hi[std::size_t(a)] && acc(a, j) < -1e-9) ++broken;
                if (c(a, j) <= lo[std::size_t(a)] && acc(a, j) > 1e-9) ++broken;
            }
        }
        return broken;
    };
    const std::vector<RealArray2> bounded = terms(ScatterForm::Bounded, 3), galerkin = terms(ScatterForm::Galerkin, 3);
    for (int s = 0; s < 3; ++s) {
        EXPECT_EQ(extremesBroken(bounded[std::size_t(s)], t.field[std::size_t(s)]), 0) << s;
        EXPECT_GT(extremesBroken(galerkin[std::size_t(s)], t.field[std::size_t(s)]), 0) << s;
        double sumBounded = 0.0, sumGalerkin = 0.0;
        for (std::int64_t n = 0; n < bounded[std::size_t(s)].size(); ++n) {
            sumBounded += bounded[std::size_t(s)].data()[n];
            sumGalerkin += galerkin[std::size_t(s)].data()[n];
        }
        EXPECT_NEAR(sumBounded, sumGalerkin, 1e-9 * std::fabs(sumGalerkin) + 1e-9);
    }
    for (int scalars = 1; scalars <= 2; ++scalars) {
        const std::vector<RealArray2> batch = terms(ScatterForm::Bounded, scalars);
        for (int s = 0; s < scalars; ++s) expectSame(batch[std::size_t(s)], bounded[std::size_t(s)], "batch");
    }
    // Scalars with diffusivities of their own (lane by lane) as in their
    // own calls.
    {
        std::vector<RealArray2> own(3, RealArray2(t.nn, t.nl)), batch = own;
        std::vector<ScatterTerms> sc;
        for (std::size_t s = 0; s < 3; ++s) {
            sc.push_back({&batch[s], &t.field[s], &t.h[s], &t.g[s]});
            SCATTER_ELEMENT_PRODUCTS(t.nelem, t.nlayer, t.nodes, {ScatterTerms{&own[s], &t.field[s], &t.h[s], &t.g[s]}},
                                     t.r, t.p, t.q, ScatterForm::Bounded);
        }
        SCATTER_ELEMENT_PRODUCTS(t.nelem, t.nlayer, t.nodes, sc, t.r, t.p, t.q, ScatterForm::Bounded);
        for (std::size_t s = 0; s < 3; ++s) expectSame(batch[s], own[s], "own diffusivities");
    }
    // With both diffusivities 0 the advection alone (its rows summing to 0
    // again), bounded as well.
    {
        t.h[0].fill(0.0);
        t.g[0].fill(0.0);
        for (int i = 1; i <= t.ne; ++i)
            for (int j = 1; j <= t.nl; ++j)
                for (int k = 1; k <= 3; ++k) {
                    double row = 0.0;
                    for (int m = 1; m <= 3; ++m) row += t.r(i, k, m, j);
                    t.r(i, k, k, j) -= row;
                }
        const std::vector<RealArray2> b = terms(ScatterForm::Bounded, 3), g0 = terms(ScatterForm::Galerkin, 3);
        for (int s = 0; s < 3; ++s) {
            EXPECT_EQ(extremesBroken(b[std::size_t(s)], t.field[std::size_t(s)]), 0) << s;
            EXPECT_GT(extremesBroken(g0[std::size_t(s)], t.field[std::size_t(s)]), 0) << s;
        }
    }
    // Without positive entries off the diagonal (every one made negative)
    // the Galerkin form bit for bit.
    for (int i = 1; i <= t.ne; ++i)
        for (int j = 1; j <= t.nl; ++j)
            for (int k = 1; k <= 3; ++k)
                for (int m = 1; m <= 3; ++m)
                    if (k != m) t.p(i, k, m, j) = t.q(i, k, m, j) = 0.0, t.r(i, k, m, j) = -std::fabs(t.r(i, k, m, j));
    const std::vector<RealArray2> b = terms(ScatterForm::Bounded, 3), g = terms(ScatterForm::Galerkin, 3);
    for (int s = 0; s < 3; ++s) expectSame(b[std::size_t(s)], g[std::size_t(s)], "as it is");
}

// The exchanges the bounded form hands over are what it added to the
// Galerkin terms: those plus d (c_a - c_b) at corner a and d (c_b - c_a) at
// corner b of every recorded pair give the bounded terms; every pair is a
// position of its layer with d above 0, and a batch of one operator records
// the same pairs as one scalar alone.
TEST(Kernels, BoundedScatterHandsOverTheExchangesItTook)
{
    RandomCase t(600, 150, 3, 3, true);
    const auto run = [&](ScatterForm form, int scalars, ScatterExchanges* x) {
        std::vector<RealArray2> acc(std::size_t(scalars), RealArray2(t.nn, t.nl));
        std::vector<ScatterTerms> sc;
        for (int s = 0; s < scalars; ++s)
            sc.push_back({&acc[std::size_t(s)], &t.field[std::size_t(s)], &t.h[0], &t.g[0]});
        SCATTER_ELEMENT_PRODUCTS(t.nelem, t.nlayer, t.nodes, sc, t.r, t.p, t.q, form, x);
        return acc;
    };
    ScatterExchanges x, one;
    const std::vector<RealArray2> bounded = run(ScatterForm::Bounded, 3, &x),
                                  galerkin = run(ScatterForm::Galerkin, 3, nullptr);
    run(ScatterForm::Bounded, 1, &one);
    ASSERT_EQ(x.start.size(), 4u); // the largest layer count, 3, plus 1
    EXPECT_EQ(x.start, one.start);
    const int corner[3][2] = {{1, 2}, {1, 3}, {2, 3}};
    for (int s = 0; s < 3; ++s) {
        RealArray2 sum = galerkin[std::size_t(s)];
        const RealArray2& c = t.field[std::size_t(s)];
        for (int j = 1; j <= 3; ++j)
            for (std::int64_t p = x.start[std::size_t(j - 1)]; p < x.start[std::size_t(j)]; ++p) {
                const int i = x.pair[std::size_t(p)] / 4 + 1, k = x.pair[std::size_t(p)] % 4;
                const double d = x.exchange[std::size_t(p)];
                ASSERT_LT(k, 3);
                ASSERT_GE(t.nlayer(i), j);
                ASSERT_GT(d, 0.0);
                EXPECT_EQ(x.pair[std::size_t(p)], one.pair[std::size_t(p)]);
                EXPECT_EQ(d, one.exchange[std::size_t(p)]);
                const int a = t.nodes(i, corner[k][0]), b = t.nodes(i, corner[k][1]);
                sum(a, j) += d * (c(a, j) - c(b, j));
                sum(b, j) += d * (c(b, j) - c(a, j));
            }
        for (std::int64_t n = 0; n < sum.size(); ++n)
            ASSERT_NEAR(sum.data()[n], bounded[std::size_t(s)].data()[n], 1e-9 * (1.0 + std::fabs(sum.data()[n])))
                << s << " at " << n;
    }
    EXPECT_GT(x.start.back(), 0);
}

// A field that is also an accumulator is read as it was on entry; two
// scalars may not share an accumulator.
TEST(Kernels, AccumulatorAsFieldReadsEntryValues)
{
    const RandomCase t(200, 40, 4, 2, true);
    RealArray2 want = t.field[0], got = t.field[0];
    t.interfaces(want, t.field[0], t.field[0], false);
    BUILD_LAYER_ELEMENT_MATRICES(t.nelem, t.nlayer, t.list, t.nodes, got, got, got, t.mass);
    expectSame(got, want, "interface");
    want = t.field[0];
    got = t.field[0];
    t.exchange(want, t.field[0], t.kv[0]);
    SUM_LAYER_NODE_WEIGHTS(t.nelem, t.nlayer, t.nodes, got, got, t.kv[0], t.r);
    expectSame(got, want, "exchange");

    RealArray2 acc(t.nn, t.nl);
    EXPECT_THROW(SUM_LAYER_NODE_WEIGHTS(
                     t.nelem, t.nlayer, t.nodes,
                     {ExchangeTerms{&acc, &t.field[0], &t.kv[0]}, ExchangeTerms{&acc, &t.field[1], &t.kv[1]}}, t.r),
                 std::invalid_argument);
}

// Numbers that do not fit the arrays are refused before anything is added.
TEST(Kernels, CallsThatDoNotFitTheirArraysAddNothing)
{
    struct Case {
        const char* what;
        void (*spoil)(TwoTriangles&);
    };
    const Case cases[] = {
        {"node 0", [](TwoTriangles& t) { t.nodes(2, 3) = 0; }},
        {"node past the fields", [](TwoTriangles& t) { t.nodes(1, 2) = 5; }},
        {"more layers than the fields", [](TwoTriangles& t) { t.nlayer(1) = 3; }},
        {"more positions than the list", [](TwoTriangles& t) { t.nelem(1) = t.nelem(2) = 3; }},
    };
    RealArray2 h(2, 2), kv(2, 2);
    RealArray4 r(2, 3, 3, 2), mass(2, 3, 3, 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TwoTriangles t;
        c.spoil(t);
        t.acc.fill(7.0);
        const RealArray2 before = t.acc;
        EXPECT_THROW(SCATTER_ELEMENT_PRODUCTS(t.nelem, t.nlayer, t.nodes, t.acc, t.field, h, h, r, r, r),
                     std::invalid_argument);
        EXPECT_THROW(BUILD_LAYER_ELEMENT_MATRICES(t.nelem, t.nlayer, t.list, t.nodes, t.acc, t.field, t.field, mass),
                     std::invalid_argument);
        EXPECT_THROW(SUM_LAYER_NODE_WEIGHTS(t.nelem, t.nlayer, t.nodes, t.acc, t.field, kv, r), std::invalid_argument);
        expectSame(t.acc, before, c.what);
    }
}
