// The surface-layer and lower-layer coefficients against the start-up pass
// and against analytic values.

#include "FlowHarness.h"

#include "layerflow/mesh/MeshChecks.h"
#include "layerflow/mesh/Topology.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

using namespace layerflow;
using namespace flowtest;

namespace {

// Visits entry (i, ..., k) of a table by list position and layer, for the
// present layers kFirst..kLast of the listed surface triangles; the layer
// index is the last one.
template <int R, typename F>
void forPositionLayers(solver::FArray<double, R>& a, const ModelArrays& m, int kFirst, int kLast, F f)
{
    // Tables are stored first index fastest, with the layer index slowest, so the middle
    // dimensions fold into one run of length mid. With e1 = 10, mid = 3, i = 2, j = 1 and k = 2,
    // the offset is 1 + 10 * (1 + 3 * 1) = 41. For a two-index table mid stays 1.
    const std::int64_t e1 = a.extent(1), nl = a.extent(R);
    std::int64_t mid = 1;
    for (int d = 2; d < R; ++d) mid *= a.extent(d);
    // The inner bound stops at the layers the triangle at position i has. Entries of absent layers
    // are neither overwritten nor compared, whatever they hold.
    for (int i = 1; i <= m.LAYER_NELEM(1); ++i)
        for (int k = kFirst; k <= std::min(kLast, m.ACTIVE_ELEM_NLAYER(i)); ++k)
            for (std::int64_t j = 0; j < mid; ++j) {
                // Tables may hold fewer layers than kLast. Without this guard the offset would run
                // past the end of the array.
                if (k > nl) continue;
                // The callback gets the entry by reference, so it can overwrite it, and the same
                // position counted from 1.
                f(a.data()[(i - 1) + e1 * (j + mid * (k - 1))], std::int64_t(i) + e1 * (j + mid * (k - 1)));
            }
}

// The position-and-layer tables that the three places fill alike.
template <typename F>
void eachLayerTable(ModelArrays& m, F f)
{
    // The tables differ in their number of indices, so the visitor has to accept its array as a
    // template argument. The order of this list must be the same on every visit, because
    // expectRebuilt pairs a table with its saved copy by counting.
    f(m.ELEM_LAYER_THICK_SUM, "ELEM_LAYER_THICK_SUM");
    f(m.ELEM_LAYER_THICK, "ELEM_LAYER_THICK");
    f(m.THICK_SLOPE_X, "THICK_SLOPE_X");
    f(m.THICK_SLOPE_Y, "THICK_SLOPE_Y");
    f(m.ELEM_NODE_THICK, "ELEM_NODE_THICK");
    f(m.LAYER_ELEM_MASS, "LAYER_ELEM_MASS");
    f(m.ELEM_MASS_INVH, "ELEM_MASS_INVH");
    f(m.ELEM_GRADH_XX, "ELEM_GRADH_XX");
    f(m.ELEM_GRADH_YY, "ELEM_GRADH_YY");
    f(m.ELEM_GRADH_XY, "ELEM_GRADH_XY");
    f(m.ELEM_DIFF_MAT_X, "ELEM_DIFF_MAT_X");
    f(m.ELEM_DIFF_MAT_Y, "ELEM_DIFF_MAT_Y");
    f(m.ELEM_DIFF_MAT_XY, "ELEM_DIFF_MAT_XY");
}

// Overwrites layers kFirst..kLast of the tables, runs `refresh` and expects
// every overwritten entry back bit for bit.
template <typename Refresh>
void expectRebuilt(ModelArrays& m, int kFirst, int kLast, Refresh refresh)
{
    std::vector<std::vector<double>> saved;
    eachLayerTable(m, [&](auto& a, const char*) {
        // The whole table is saved, although just the visited entries are overwritten and compared
        // later, so that an entry's offset in the table is also its index in the copy.
        saved.emplace_back(a.data(), a.data() + a.size());
        // A marker that the refresh has to replace: an entry it skips still holds -12345 and is
        // counted as bad.
        forPositionLayers(a, m, kFirst, kLast, [](double& v, std::int64_t) { v = -12345.0; });
    });
    refresh();
    std::size_t t = 0;
    eachLayerTable(m, [&](auto& a, const char* name) {
        int bad = 0;
        forPositionLayers(a, m, kFirst, kLast, [&](double& v, std::int64_t) {
            // The address difference turns the reference back into the offset in the table, which
            // finds the saved value without repeating the index arithmetic.
            const double want = saved[t][static_cast<std::size_t>(&v - a.data())];
            // Comparing bytes is stricter than ==: it tells -0.0 from 0.0, and a NaN matches the
            // same NaN. A change in the order of the arithmetic in one of the places can therefore
            // fail here.
            bad += std::memcmp(&v, &want, sizeof v) != 0;
        });
        EXPECT_EQ(bad, 0) << name;
        ++t;
    });
}

// A basin with a sloping bed where triangles differ in their number of layers, with vegetation and
// a varying velocity. The tables left by the last start-up pass in SetUp are the reference that
// ThreePlacesAgree compares with.
class Friction : public ::testing::Test {
protected:
    void SetUp() override
    {
        const lftest::Mesh mesh = lftest::meshPolygon({{0, 0}, {300, 0}, {300, 200}, {0, 200}}, 300.0);
        // The depth grows from 0.8 at the origin to 0.8 + 3.6 + 0.4 = 4.8 at the far corner. With
        // standard layers of 1.0 and 1.5, the shallow side has fewer layers than the deep side.
        s_ = flowCase(
            mesh, [](double x, double y) { return 0.8 + 0.012 * x + 0.002 * y; }, {1.0, 1.5}, 0);
        ModelArrays& m = *s_->m;
        s_->gc.icon(15) = 1;
        // Vegetation tops run from 0 to 3.6 in steps of 0.6, so there are bare triangles,
        // submerged tops and tops above the water.
        for (int e = 1; e <= s_->grid.nelem(); ++e) m.VEG_TOP(e) = (e % 7) * 0.6;
        setVelocity(
            *s_, [](double x, double y, int k) { return 0.3 * std::sin(x / 40.0) + 0.05 * k - 0.001 * y; },
            [](double x, double y, int k) { return 0.2 * std::cos(y / 30.0) - 0.03 * k + 0.0005 * x; });
        // flowCase already ran this pass, but before the vegetation switch, the tops and the
        // velocities were set. It has to run again for the saved tables to belong to this state.
        INIT_STEP_COEFFICIENTS(s_->grid, m, s_->gc, s_->c);
    }
    std::unique_ptr<lftest::Startup> s_;
};

TEST_F(Friction, ThreePlacesAgree)
{
    ModelArrays& m = *s_->m;
    // These two conditions keep the comparison meaningful: some triangles reach layer 3, and some
    // have the surface layer alone.
    ASSERT_GT(m.LAYER_NELEM(3), 0);
    ASSERT_LT(m.LAYER_NELEM(2), m.LAYER_NELEM(1));
    const std::vector<double> bed(m.BED_FRICTION.data(), m.BED_FRICTION.data() + m.BED_FRICTION.size());
    const std::vector<double> depth(m.ELEM_DEPTH.data(), m.ELEM_DEPTH.data() + m.ELEM_DEPTH.size());
    const solver::FArray<double, 2> iface = m.IFACE_FRICTION, veg = m.VEG_HEIGHT;
    solver::FArray<double, 3> press(m.ELEM_NODE_THICK.extent(1), 3, m.ELEM_NODE_THICK.extent(3));
    // The weights are copied one by one through the accessor, so that the later check compares
    // what a caller reads.
    for (int k = 1; k <= press.extent(3); ++k)
        for (int r = 1; r <= 3; ++r)
            for (int i = 1; i <= press.extent(1); ++i) press(i, r, k) = m.PRESS_WEIGHT(i, r, k);
    const solver::FArray<double, 2> vol = m.NODE_VOLUME, mass = m.LUMPED_MASS, dtvol = m.NODE_DT_VOLUME;

    // The surface layer, every step.
    m.BED_FRICTION.fill(-1.0);
    // IFACE_FRICTION and VEG_HEIGHT are not in eachLayerTable, so they are spoiled by hand here
    // and compared in the loop below. -1 cannot be mistaken for a computed value, since neither is
    // negative.
    m.IFACE_FRICTION.fill(-1.0);
    m.VEG_HEIGHT.fill(-1.0);
    expectRebuilt(m, 1, 1, [&] { COMPUTE_FRICTION(m, s_->gc, s_->c); });
    const int nact = m.LAYER_NELEM(1), n2 = m.LAYER_NELEM(2);
    int same = 0;
    for (int i = 1; i <= nact; ++i) {
        const int e = m.ELEM_LIST(i);
        EXPECT_EQ(m.BED_FRICTION(i), bed[i - 1]) << i;
        EXPECT_EQ(m.ELEM_DEPTH(i), depth[i - 1]) << i;
        // The first LAYER_NELEM(2) positions of the surface list are the triangles with a second
        // layer. Further on there is no interface below layer 1, and the entry has no value to
        // compare.
        if (i <= n2) {
            EXPECT_EQ(m.IFACE_FRICTION(i, 1), iface(i, 1)) << i;
        }
        // The surface layer's vegetated height by the depth form: the water
        // above the vegetation top is measured on the total depth of the
        // corners, which counts layers the triangle lacks where a corner
        // has more; elsewhere the start-up value to round-off.
        const double h1 = m.ELEM_LAYER_THICK(i, 1), top = m.VEG_TOP(e);
        // With h1 = 1, a depth of 3 and a top at 2.5, 0.5 of water stands above the plants and 0.5
        // of the layer is vegetated. With the top at 1.5 the difference is 1 - 1.5, and the max
        // turns it into 0. The comparison is exact, so the grouping of the terms matters.
        const double want = m.ELEM_DEPTH(i) < top ? h1 : std::max(0.0, h1 - (m.ELEM_DEPTH(i) - top));
        EXPECT_EQ(m.VEG_HEIGHT(e, 1), want) << i;
        bool sameColumns = true;
        for (int r = 1; r <= 3; ++r)
            sameColumns = sameColumns && m.NODE_NLAYER(m.ELEM_LIST_NODES(i, r)) == m.ACTIVE_ELEM_NLAYER(i);
        if (sameColumns) {
            ++same;
            EXPECT_NEAR(m.VEG_HEIGHT(e, 1), veg(e, 1), 1e-12) << i;
        }
    }

    // Without this the start-up comparison could pass by finding hardly any triangle whose corners
    // all have its own number of layers.
    EXPECT_GT(same, nact / 2);

    // The layers below, after a re-layering of the unchanged state.
    m.IFACE_FRICTION.fill(-1.0);
    m.NODE_VOLUME.fill(-1.0);
    m.NODE_DT_VOLUME.fill(-1.0);
    // Column 1 of LUMPED_MASS keeps its value here, whereas NODE_VOLUME was overwritten in full so
    // that its first column can show that the stage leaves it alone.
    for (int n = 1; n <= s_->grid.nnode(); ++n)
        for (int k = 2; k <= s_->NLAYER(); ++k) m.LUMPED_MASS(n, k) = -1.0;
    expectRebuilt(m, 2, 3, [&] { ELEMENT_LAYER_THICKNESS(m, s_->gc, s_->c); });
    for (int i = 1; i <= nact; ++i) {
        const int e = m.ELEM_LIST(i), nl = m.ACTIVE_ELEM_NLAYER(i);
        // A triangle with nl layers has nl - 1 interfaces. This stage refills the first one too,
        // although COMPUTE_FRICTION also forms it. Interface friction is indexed by list position
        // i, vegetated height by triangle number e.
        for (int k = 1; k < nl; ++k) EXPECT_EQ(m.IFACE_FRICTION(i, k), iface(i, k)) << i << " " << k;
        for (int k = 2; k <= nl; ++k) EXPECT_EQ(m.VEG_HEIGHT(e, k), veg(e, k)) << i << " " << k;
        if (nl >= 2) {
            // COMPUTE_FRICTION had filled this entry above, so the zero comes from the
            // re-layering. After a re-layering, COMPUTE_FRICTION must run before the surface value
            // is used.
            EXPECT_EQ(m.VEG_HEIGHT(e, 1), 0.0) << "left to COMPUTE_FRICTION";
        }
        for (int k = 1; k <= nl; ++k)
            for (int r = 1; r <= 3; ++r) EXPECT_EQ(m.PRESS_WEIGHT(i, r, k), press(i, r, k));
    }
    for (int n = 1; n <= s_->grid.nnode(); ++n) {
        EXPECT_EQ(m.NODE_VOLUME(n, 1), -1.0) << "column 1 is not touched";
        for (int k = 2; k <= s_->NLAYER(); ++k) {
            EXPECT_EQ(m.NODE_VOLUME(n, k), vol(n, k));
            EXPECT_EQ(m.LUMPED_MASS(n, k), mass(n, k));
            EXPECT_EQ(m.NODE_DT_VOLUME(n, k), dtvol(n, k));
        }
    }
}

TEST_F(Friction, VelocityRangesOverTheActiveStencilNodes)
{
    ModelArrays& m = *s_->m;
    // The stencils in full (a run keeps no table of them).
    m.STENCIL1_NODES.allocate(s_->grid.nelem(), s_->d.ELEM_ADJ_W1);
    MESH_TOPOLOGY(s_->grid, m, s_->c);
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::uniform_int_distribution<int> off(0, 6);
    for (int n = 1; n <= s_->grid.nnode(); ++n)
        for (int k = 1; k <= m.NODE_NLAYER(n); ++k) {
            m.U_VEL(n, k) = u(rng);
            m.V_VEL(n, k) = u(rng);
            // About one node layer in seven is switched off but keeps its random velocity, so a
            // stage that ignored ACTIVE_LAYER would find a wider range.
            if (off(rng) == 0) m.ACTIVE_LAYER(n, k) = 0;
        }
    COMPUTE_FRICTION(m, s_->gc, s_->c);
    for (int i = 1; i <= m.LAYER_NELEM(1); ++i) {
        const int e = m.ELEM_LIST(i);
        for (int k = 1; k <= m.ACTIVE_ELEM_NLAYER(i); ++k) {
            // If no node of the stencil is active, lo and hi keep these start values, and the
            // expected range becomes 1999999.75 times the span rather than 0.
            double lo = 999999.875, hi = -999999.875, peak = 0.0;
            for (int j = 1; j <= m.STENCIL1_NNODE(e); ++j) {
                const int q = m.STENCIL1_NODES(e, j);
                if (m.ACTIVE_LAYER(q, k) != 1) continue;
                lo = std::min(lo, m.U_VEL(q, k));
                hi = std::max(hi, m.U_VEL(q, k));
            }
            // Unlike the range, the peak takes the three corners alone and does not ask whether
            // they are active.
            for (int r = 1; r <= 3; ++r) peak = std::max(peak, std::fabs(m.U_VEL(m.ELEM_LIST_NODES(i, r), k)));
            // Exact equality holds only if the stage also takes the difference first and scales it
            // by the span afterwards.
            EXPECT_EQ(m.ELEM_URANGE(i, k), std::fabs(hi - lo) * m.ELEM_SPAN_X(e)) << i << " " << k;
            EXPECT_EQ(m.ELEM_UPEAK(i, k), peak * m.ELEM_SPAN_X(e)) << i << " " << k;
        }
    }
}

TEST_F(Friction, WithoutAnEddyMethodsTermsThePeaksAloneAreFormed)
{
    // A record sized for direct input (NELEM_EDDY = 1) keeps one position of
    // the friction terms and velocity ranges: the stage leaves them as they
    // are and forms the same peaks and node fluxes.
    ModelArrays& m = *s_->m;
    std::mt19937 rng(12);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (int n = 1; n <= s_->grid.nnode(); ++n)
        for (int k = 1; k <= m.NODE_NLAYER(n); ++k) {
            m.U_VEL(n, k) = u(rng);
            m.V_VEL(n, k) = u(rng);
        }
    COMPUTE_FRICTION(m, s_->gc, s_->c);
    // A full copy, taken before the arrays shrink, holds the reference results and the original
    // layer extent used just below.
    const ModelArrays full = m;
    for (auto* a : {&m.FRIC_X, &m.FRIC_Y, &m.ELEM_URANGE, &m.ELEM_VRANGE}) {
        a->allocate(1, full.FRIC_X.extent(2));
        a->fill(-7.0);
    }
    // Cleared so that the results of the first run cannot pass for those of the second. The fill
    // must be 0.0: whole arrays are compared below, including entries the stage may not write.
    m.ELEM_UPEAK.fill(0.0);
    m.QX_SPEED.fill(0.0);
    COMPUTE_FRICTION(m, s_->gc, s_->c);
    for (const auto* a : {&m.FRIC_X, &m.FRIC_Y, &m.ELEM_URANGE, &m.ELEM_VRANGE})
        for (const double v : *a) EXPECT_EQ(v, -7.0);
    EXPECT_EQ(std::memcmp(m.ELEM_UPEAK.data(), full.ELEM_UPEAK.data(), sizeof(double) * m.ELEM_UPEAK.size()), 0);
    EXPECT_EQ(std::memcmp(m.QX_SPEED.data(), full.QX_SPEED.data(), sizeof(double) * m.QX_SPEED.size()), 0);
}

TEST_F(Friction, DensityModelContractsTheTensorAndLeavesThePressureRatios)
{
    ModelArrays& m = *s_->m;
    const int nelem = s_->grid.nelem();
    m.ELEM_TENSOR4_H.allocate(nelem, kTensor4Slots, 3);
    // Fills the reference for layers 1 to 3 directly. The table is then spoiled, so that equality
    // below shows ELEMENT_LAYER_THICKNESS formed the same numbers itself.
    layerTensor4(m, 1, 3);
    const solver::FArray<double, 3> t4 = m.ELEM_TENSOR4_H;
    m.ELEM_TENSOR4_H.fill(-1.0);
    m.LAYER_GRAV_RATIO.fill(-2.0);
    // Selects the density form. It is set after the start-up pass, so it affects just the call
    // that follows.
    s_->gc.icon(6) = 1;
    ELEMENT_LAYER_THICKNESS(m, s_->gc, s_->c);
    int bad = 0, offFormula = 0, kept = 0, compared = 0;
    for (int i = 1; i <= m.LAYER_NELEM(1); ++i)
        for (int k = 2; k <= m.ACTIVE_ELEM_NLAYER(i); ++k) {
            for (int q = 1; q <= kTensor4Slots; ++q) bad += m.ELEM_TENSOR4_H(i, q, k) != t4(i, q, k);
            // Every order of the three corners: sum_m ELEM_MASS4(e, a, b, c, m) h(n_m, k) in its slot.
            const int e = m.ELEM_LIST(i);
            const double h1 = m.LAYER_THICK(m.ELEM_LIST_NODES(i, 1), k), h2 = m.LAYER_THICK(m.ELEM_LIST_NODES(i, 2), k),
                         h3 = m.LAYER_THICK(m.ELEM_LIST_NODES(i, 3), k);
            for (int a = 1; a <= 3; ++a)
                for (int b = 1; b <= 3; ++b)
                    for (int c = 1; c <= 3; ++c) {
                        // The sum is compared with !=, so the products must be added in the order
                        // of the corners 1, 2, 3. Another order could differ in the last bit.
                        const double want = m.ELEM_MASS4(e, a, b, c, 1) * h1 + m.ELEM_MASS4(e, a, b, c, 2) * h2 +
                                            m.ELEM_MASS4(e, a, b, c, 3) * h3;
                        // All 27 orders of (a, b, c) are tried, and orders of the same corners,
                        // such as (1, 1, 2) and (2, 1, 1), must find the same number.
                        offFormula += m.ELEM_TENSOR4_H(i, tensor4Slot(a, b, c), k) != want;
                        ++compared;
                    }
        }
    for (const double r : m.LAYER_GRAV_RATIO) kept += r == -2.0;
    ASSERT_GT(compared, 0);
    EXPECT_EQ(bad, 0) << "the four-corner table is symmetric: either index gives the same numbers";
    EXPECT_EQ(offFormula, 0) << "each slot holds the contraction of every order of its corners";
    EXPECT_EQ(kept, m.LAYER_GRAV_RATIO.size()) << "the density form takes no level weights";
}

// One triangle pair with every layer of uniform thickness: analytic values.
class Coefficients : public ::testing::Test {
protected:
    // Each test calls this first, since s_ is empty until then. The given thicknesses are the
    // standard layers from the surface down, and the last layer takes the rest: a depth of 3 with
    // {1, 1} gives three layers of 1, and an empty list gives one layer.
    void build(double depth, std::vector<double> layers)
    {
        const lftest::Mesh mesh = lftest::meshPolygon({{0, 0}, {40, 0}, {40, 30}, {0, 30}}, 60.0);
        s_ = flowCase(
            mesh, [=](double, double) { return depth; }, std::move(layers));
    }
    std::unique_ptr<lftest::Startup> s_;
};

TEST_F(Coefficients, NodeVolumesAreThicknessTimesLumpedArea)
{
    build(3.0, {1.0, 1.0});
    ModelArrays& m = *s_->m;
    ELEMENT_LAYER_THICKNESS(m, s_->gc, s_->c);
    // The lumped area, a third of the areas of the triangles at the node,
    // from the triangles themselves.
    std::vector<double> third(static_cast<std::size_t>(s_->grid.nnode()) + 1, 0.0);
    // Node numbers start at 1, hence the extra element. The rectangle covers 1200, so each
    // triangle of the pair adds 200 to its corners: a node on the shared diagonal gets 400, the
    // other two get 200.
    for (int e = 1; e <= s_->grid.nelem(); ++e)
        for (int n : {s_->grid.ELEM_N1(e), s_->grid.ELEM_N2(e), s_->grid.ELEM_N3(e)})
            third[static_cast<std::size_t>(n)] += m.ELEM_AREA(e) / 3.0;
    // The element tables carry single-precision constants: 1e-7 relative.
    for (int n = 1; n <= s_->grid.nnode(); ++n)
        for (int k = 1; k <= 3; ++k) {
            ASSERT_EQ(m.NODE_NLAYER(n), 3);
            const double want = 1.0 * third[static_cast<std::size_t>(n)];
            EXPECT_NEAR(m.NODE_VOLUME(n, k), want, 1e-7 * want) << n << " " << k;
            EXPECT_NEAR(m.LUMPED_MASS(n, k), want, 1e-7 * want) << n << " " << k;
        }
}

TEST_F(Coefficients, ThicknessGradientOfALinearField)
{
    build(3.0, {1.0, 1.0});
    ModelArrays& m = *s_->m;
    for (int n = 1; n <= s_->grid.nnode(); ++n) {
        const double x = s_->grid.NODE_X(n), y = s_->grid.NODE_Y(n);
        // Linear interpolation reproduces a linear field exactly, so the slopes must equal these
        // coefficients to round-off. Layer 3 keeps its uniform thickness and must give 0.
        m.LAYER_THICK(n, 1) = 1.0 + 0.01 * x - 0.02 * y;
        m.LAYER_THICK(n, 2) = 1.0 - 0.005 * x + 0.003 * y;
    }
    // Both calls are needed: this one forms the slopes of layer 1, the next one those of the
    // layers below.
    COMPUTE_FRICTION(m, s_->gc, s_->c);
    ELEMENT_LAYER_THICKNESS(m, s_->gc, s_->c);
    for (int i = 1; i <= m.LAYER_NELEM(1); ++i) {
        EXPECT_NEAR(m.THICK_SLOPE_X(i, 1), 0.01, 1e-13);
        EXPECT_NEAR(m.THICK_SLOPE_Y(i, 1), -0.02, 1e-13);
        EXPECT_NEAR(m.THICK_SLOPE_X(i, 2), -0.005, 1e-13);
        EXPECT_NEAR(m.THICK_SLOPE_Y(i, 2), 0.003, 1e-13);
        EXPECT_NEAR(m.THICK_SLOPE_X(i, 3), 0.0, 1e-13);
    }
}

TEST_F(Coefficients, BedAndInterfaceFrictionFollowTheThicknessPower)
{
    build(3.0, {1.0, 1.0});
    ModelArrays& m = *s_->m;
    struct Case {
        double depth, top, bed, ifaceRatio;
    };
    const double g = s_->gc.GRAVITY;
    // The friction falls with the cube root of the thickness: 1 to the power -1/3 is 1, and 8 to
    // the power -1/3 is 0.5, which halves the bed value and the interface ratio.
    const Case cases[] = {{1.0, 1.0, g * 0.0009, 1.0}, {8.0, 8.0, g * 0.0009 / 2.0, 0.5}};
    const double base = m.IFACE_FRICTION_BASE(1, 1);
    // Exact equality needs the square formed first, as in the parentheses. The 0.01 is the
    // interface stress set by flowCase.
    EXPECT_EQ(base, g * (0.01 * 0.01));
    for (const Case& c : cases) {
        for (int n = 1; n <= s_->grid.nnode(); ++n) {
            // The bed friction depends on the height of the whole column, the first interface on
            // the thickness of layer 1, so both are set.
            m.COLUMN_HEIGHT(n, 1) = c.depth;
            m.LAYER_THICK(n, 1) = c.top;
        }
        COMPUTE_FRICTION(m, s_->gc, s_->c);
        // The mean and the power use the single-precision third: the
        // analytic value within 1e-7 relative.
        const double power = std::pow(3.0 * c.depth * s_->c.ONE_THIRD, -s_->c.ONE_THIRD);
        for (int i = 1; i <= m.LAYER_NELEM(1); ++i) {
            EXPECT_NEAR(m.BED_FRICTION(i), g * 0.0009 * power, 1e-15) << c.depth;
            EXPECT_NEAR(m.BED_FRICTION(i), c.bed, 1e-7 * c.bed) << c.depth;
            EXPECT_NEAR(m.IFACE_FRICTION(i, 1), c.ifaceRatio * base, 1e-8) << c.top;
            EXPECT_NEAR(m.IFACE_FRICTION(i, 1), c.ifaceRatio * base, 3e-8 * base) << c.top;
        }
    }
    // Ties the analytic values to a gravity of about 9.8: with 9.81 the product would be 0.008829
    // and miss the bound.
    EXPECT_NEAR(g * 0.0009, 0.00882, 1e-6);
}

TEST_F(Coefficients, VegetationFillsTheLayersFromTheBed)
{
    build(3.0, {1.0, 1.0});
    ModelArrays& m = *s_->m;
    s_->gc.icon(15) = 1;
    struct Case {
        double top, want[3]; // layers 1, 2, 3
    };
    // Measured from the bed, layer 3 covers 0 to 1, layer 2 covers 1 to 2 and layer 1 covers 2 to
    // 3. A top at 1.5 fills layer 3 and half of layer 2. A top at 4.0 stands above the water, and
    // each layer is capped at its thickness.
    const Case cases[] = {
        {1.5, {0.0, 0.5, 1.0}}, {2.5, {0.5, 1.0, 1.0}}, {4.0, {1.0, 1.0, 1.0}}, {0.0, {0.0, 0.0, 0.0}}};
    for (const Case& c : cases) {
        m.VEG_TOP.fill(c.top);
        // The order matters: this call sets the vegetated height of layer 1 to zero in a triangle
        // with several layers, and COMPUTE_FRICTION then fills it in.
        ELEMENT_LAYER_THICKNESS(m, s_->gc, s_->c);
        COMPUTE_FRICTION(m, s_->gc, s_->c);
        for (int i = 1; i <= m.LAYER_NELEM(1); ++i)
            for (int k = 1; k <= 3; ++k)
                EXPECT_NEAR(m.VEG_HEIGHT(m.ELEM_LIST(i), k), c.want[k - 1], 1e-7) << c.top << " layer " << k;
    }
}

TEST_F(Coefficients, FrictionFactorsFromTheLaggedSpeed)
{
    build(1.0, {});
    ModelArrays& m = *s_->m;
    // The components give a speed of sqrt(0.36 + 0.64) = 1, which setVelocity stores in
    // NODE_SPEED, so each factor reduces to the root of cf times the size of its own component.
    setVelocity(
        *s_, [](double, double, int) { return 0.6; }, [](double, double, int) { return -0.8; });
    COMPUTE_FRICTION(m, s_->gc, s_->c);
    const double cf = s_->gc.GRAVITY * 0.0009 * std::pow(1.0, -s_->c.ONE_THIRD);
    for (int i = 1; i <= m.LAYER_NELEM(1); ++i) {
        EXPECT_NEAR(m.FRIC_X(i, 1), std::sqrt(cf * 0.6 * 1.0), 1e-7);
        EXPECT_NEAR(m.FRIC_Y(i, 1), std::sqrt(cf * 0.8 * 1.0), 1e-7);
        // A uniform velocity has equal lowest and highest values, so the range is exactly 0, while
        // the peak still sees the 0.6.
        EXPECT_EQ(m.ELEM_URANGE(i, 1), 0.0);
        EXPECT_NEAR(m.ELEM_UPEAK(i, 1), 0.6 * m.ELEM_SPAN_X(m.ELEM_LIST(i)), 1e-12);
    }
    // A node at rest in the lagged speed adds no friction, whatever its velocity.
    m.NODE_SPEED.fill(0.0);
    COMPUTE_FRICTION(m, s_->gc, s_->c);
    for (int i = 1; i <= m.LAYER_NELEM(1); ++i) EXPECT_EQ(m.FRIC_X(i, 1), 0.0);
}

} // namespace
