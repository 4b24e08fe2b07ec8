/*
 * Checks the layer kernels in two ways. Hand-sized cases on two triangles have results that can be
 * worked out on paper, and a pseudo-random case is compared bit for bit with plain loops written
 * out in the test. Both fixtures fill the arrays the kernels take, and each test then overwrites
 * the few entries it is about. The kernels add into their accumulator, so a test that calls one
 * twice on the same array sees the first call's sums still in it.
 */
#include "layerflow/mesh/Kernels.h"

#include <gtest/gtest.h>

using namespace layerflow;

namespace {

// Two triangles sharing nodes 2 and 3; four nodes, two layers.
struct TwoTriangles {
    // nelem holds two counts: the reference loops below run the scatter to nelem(1), and the
    // interface and exchange sums to nelem(2).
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
        // Each node and layer gets its own value, for example 32 at node 3, layer 2, so a mixed-up
        // index changes the result.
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
    // With r the identity and the h and g terms zero, each corner receives its own field value.
    // Nodes 2 and 3 would get theirs twice if triangle 2 still had layers; node 4 belongs to
    // triangle 2 alone and stays at zero.
    scatterElementProducts(s.nelem, s.nlayer, s.nodes, s.acc, s.field, h, g, r, p, q);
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
                    const double v = (i == j && j == k) ? m3[0] : (i == j || j == k || i == k) ? m3[1] : static_cast<double>(1.0f / 60.0f);
                    mass(e, i, j, k) = area * v;
                }
    RealArray2 one(4, 2);
    one.fill(1.0);
    s.nlayer(2) = 1; // a single layer adds nothing
    buildLayerElementMatrices(s.nelem, s.nlayer, s.list, s.nodes, s.acc, one, one, mass);
    // For a fixed corner the weights sum to 0.1 + 6/30 + 2/60 = 1/3. Times the area and the factor
    // 0.5 used without transfer, this gives area/6, about 0.0833, in both layers. The weights are
    // rounded to float, hence a tolerance here and not equality.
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
    // Both layers use the upper layer's field, so node 1 gets 0.5 * 11 = 5.5 in layer 1 and -5.5
    // in layer 2. The column sums cancel because d is the same identity in both layers.
    sumLayerNodeWeights(s.nelem, s.nlayer, s.nodes, s.acc, s.field, kv, d);
    // Node 1 belongs to triangle 1 only: + KV U(1,1) above, - KV U(1,1) below.
    EXPECT_EQ(s.acc(1, 1), 0.5 * s.field(1, 1));
    EXPECT_EQ(s.acc(1, 2), -0.5 * s.field(1, 1));
    for (int a = 1; a <= 4; ++a) EXPECT_EQ(s.acc(a, 1) + s.acc(a, 2), 0.0);
    // nelem(1) is still 2, so unchanged sums show that the second count alone bounds this kernel.
    s.nelem(2) = 0;
    RealArray2 before = s.acc;
    sumLayerNodeWeights(s.nelem, s.nlayer, s.nodes, s.acc, s.field, kv, d);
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
    scatterElementProductsB(2, s.nlayer, s.list, s.nodes, s.acc, acc2, s1, s2, w, s.field, s.field, l1, l2);
    // 11 * 3 * 2 = 66: both factors apply where the switch w is on.
    EXPECT_EQ(s.acc(1, 1), s.field(1, 1) * 3.0 * 2.0);
    EXPECT_EQ(s.acc(1, 2), 0.0);
    // l1 is overwritten layer by layer, and a switched-off layer writes zero. Layer 2 is off here,
    // so the 66 of layer 1 does not remain; once w(1, 2) is on, the entry becomes 12 * 6 = 72.
    EXPECT_EQ(l1(1, 1), 0.0);
    w(1, 2) = 1.0;
    scatterElementProductsB(2, s.nlayer, s.list, s.nodes, s.acc, acc2, s1, s2, w, s.field, s.field, l1, l2);
    EXPECT_EQ(l1(1, 1), s.field(1, 2) * 6.0);
    EXPECT_EQ(l2(2, 1), 0.0);
}

namespace {

// Forty listed triangles over twelve nodes with layer counts 0 .. 4 and
// random tables.
struct RandomCase {
    static constexpr int ne = 40, nn = 12, nl = 4;
    IntArray1 nelem{nl}, nlayer{ne}, list{ne};
    IntArray2 nodes{ne, 3};
    RealArray2 field{nn, nl}, field2{nn, nl}, h{ne, nl}, g{ne, nl}, kv{ne, nl};
    RealArray4 r{ne, 3, 3, nl}, p{ne, 3, 3, nl}, q{ne, 3, 3, nl}, mass{ne, 3, 3, 3};
    RandomCase()
    {
        // The fixed seed and unsigned wrap-around repeat the same values, about -5 to 5, on every
        // run. Division by 997 leaves full mantissas, so a changed order of additions can show in
        // the last bits.
        unsigned s = 12345;
        auto rnd = [&]() {
            s = s * 1103515245u + 12345u;
            return static_cast<double>((s >> 8) % 10000) / 997.0 - 5.0;
        };
        nelem(1) = ne;
        // The two counts differ, so a kernel that loops to the wrong one gives different sums.
        nelem(2) = ne - 3;
        for (int i = 1; i <= ne; ++i) {
            nlayer(i) = i % 5;
            // The reversed list keeps i and list(i) apart; they never coincide for 40 entries.
            list(i) = ne + 1 - i;
            for (int k = 1; k <= 3; ++k) nodes(i, k) = 1 + (i * 7 + k * 5) % nn;
        }
        for (auto* a : {&field, &field2, &h, &g, &kv})
            for (double& v : *a) v = rnd();
        for (auto* a : {&r, &p, &q, &mass})
            for (double& v : *a) v = rnd();
    }
};

} // namespace

TEST(Kernels, SumsMatchThePositionByPositionSweepExactly)
{
    RandomCase t;
    const int ne = RandomCase::ne, nn = RandomCase::nn, nl = RandomCase::nl;

    // Scatter, position by position.
    RealArray2 want(nn, nl), got(nn, nl);
    for (int i = 1; i <= t.nelem(1); ++i)
        for (int j = 1; j <= t.nlayer(i); ++j) {
            double A[4][4];
            // The grouping of these sums is part of the expected result: floating-point addition
            // is not associative and the comparison is exact.
            for (int k = 1; k <= 3; ++k)
                for (int m = 1; m <= 3; ++m)
                    A[k][m] = (t.p(i, k, m, j) * t.h(i, j) + t.q(i, k, m, j) * t.g(i, j)) + t.r(i, k, m, j);
            for (int k = 1; k <= 3; ++k) {
                double& a = want(t.nodes(i, k), j);
                // The third corner's product is added to the running sum first, then the second's,
                // then the first's.
                a = A[k][1] * t.field(t.nodes(i, 1), j) +
                    (A[k][2] * t.field(t.nodes(i, 2), j) + (A[k][3] * t.field(t.nodes(i, 3), j) + a));
            }
        }
    scatterElementProducts(t.nelem, t.nlayer, t.nodes, got, t.field, t.h, t.g, t.r, t.p, t.q);
    for (int a = 1; a <= nn; ++a)
        for (int j = 1; j <= nl; ++j) EXPECT_EQ(got(a, j), want(a, j));

    // Interface terms: all upper-layer additions, then all lower-layer ones.
    for (bool transfer : {false, true}) {
        RealArray2 w(nn, nl), gt(nn, nl);
        RealArray3 V(ne, 3, nl);
        const int nact = t.nelem(2);
        // Only the mass table is looked up through list(i); nodes and layer counts use the
        // position i itself.
        for (int i = 1; i <= nact; ++i)
            for (int j = 1; j <= t.nlayer(i) - 1; ++j)
                for (int k = 1; k <= 3; ++k) {
                    double K[4];
                    for (int l = 1; l <= 3; ++l) {
                        double s = 0.0;
                        for (int m = 1; m <= 3; ++m) s += t.mass(t.list(i), k, l, m) * t.field(t.nodes(i, m), j);
                        K[l] = s;
                    }
                    // Without transfer, half the product goes to both layers with a plus sign.
                    // With transfer, the whole product leaves the upper layer and enters the lower
                    // one.
                    V(i, k, j) = (transfer ? 1.0 : 0.5) *
                                 (K[1] * t.field2(t.nodes(i, 1), j) + K[2] * t.field2(t.nodes(i, 2), j) +
                                  K[3] * t.field2(t.nodes(i, 3), j));
                }
        for (int i = 1; i <= nact; ++i)
            for (int j = 1; j <= t.nlayer(i) - 1; ++j)
                for (int k = 1; k <= 3; ++k) w(t.nodes(i, k), j) += (transfer ? -1.0 : 1.0) * V(i, k, j);
        // A middle layer gets terms from two interfaces. Layer 2 of 3 takes V(i, k, 2) in the pass
        // above and V(i, k, 1) here, so merging the two passes would change the rounding.
        for (int i = 1; i <= nact; ++i)
            for (int j = 2; j <= t.nlayer(i); ++j)
                for (int k = 1; k <= 3; ++k) w(t.nodes(i, k), j) += V(i, k, j - 1);
        buildLayerElementMatrices(t.nelem, t.nlayer, t.list, t.nodes, gt, t.field, t.field2, t.mass, transfer);
        for (int a = 1; a <= nn; ++a)
            for (int j = 1; j <= nl; ++j) EXPECT_EQ(gt(a, j), w(a, j)) << transfer;
    }

    // Vertical exchange: all upper terms, then all lower terms.
    {
        RealArray2 w(nn, nl), gt(nn, nl);
        const int nact = t.nelem(2);
        // jm picks the matrix layer and jf the field layer. The lower term needs them apart: the
        // matrix of layer j + 1 acts on the field of layer j.
        auto rowTimes = [&](int i, int k, int jm, int jf) {
            return t.r(i, k, 1, jm) * t.field(t.nodes(i, 1), jf) + t.r(i, k, 2, jm) * t.field(t.nodes(i, 2), jf) +
                   t.r(i, k, 3, jm) * t.field(t.nodes(i, 3), jf);
        };
        for (int i = 1; i <= nact; ++i)
            for (int j = 1; j <= t.nlayer(i) - 1; ++j)
                for (int k = 1; k <= 3; ++k) w(t.nodes(i, k), j) = rowTimes(i, k, j, j) * t.kv(i, j) + w(t.nodes(i, k), j);
        for (int i = 1; i <= nact; ++i)
            for (int j = 1; j <= t.nlayer(i) - 1; ++j)
                for (int k = 1; k <= 3; ++k)
                    w(t.nodes(i, k), j + 1) = w(t.nodes(i, k), j + 1) - rowTimes(i, k, j + 1, j) * t.kv(i, j);
        sumLayerNodeWeights(t.nelem, t.nlayer, t.nodes, gt, t.field, t.kv, t.r);
        for (int a = 1; a <= nn; ++a)
            for (int j = 1; j <= nl; ++j) EXPECT_EQ(gt(a, j), w(a, j));
    }
}
