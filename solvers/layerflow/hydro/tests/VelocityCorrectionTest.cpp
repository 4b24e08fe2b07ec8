// The Poisson velocity correction on a one-layer patch, and its form with
// held layer-edge and open-boundary nodes (layerflow_eddy4) against it on a
// two-layer state.

#include "FlowHarness.h"

#include "layerflow/hydro/EdgeLists.h"
#include "layerflow/hydro/VelocityCorrection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

using namespace layerflow;
using namespace flowtest;

namespace {

bool same(const solver::FArray<double, 2>& a, const solver::FArray<double, 2>& b)
{
    return a.size() == b.size() && std::equal(a.data(), a.data() + a.size(), b.data());
}

class Correction : public ::testing::Test {
protected:
    void SetUp() override
    {
        const lftest::Mesh mesh = lftest::meshPolygon({{0, 0}, {90, 0}, {90, 60}, {0, 60}}, 30.0);
        s_ = flowCase(mesh, [](double x, double) { return 1.5 + 0.01 * x; }, {});
        ModelArrays& m = *s_->m;
        const int nnode = s_->grid.nnode();
        s_->gc.PRSS_FRX = 1;
        m.DENSITY.allocate(nnode, 1);
        m.DENSITY.fill(1000.0);
        for (int n = 1; n <= nnode; ++n) {
            m.POISSON_PRESSURE(n, 1) = 1000.0;
            m.SURF_RATE(n) = 1e-4 * std::sin(s_->grid.NODE_X(n) / 20.0);
        }
        setVelocity(
            *s_, [](double, double, int) { return 0.4; }, [](double, double, int) { return -0.25; });
    }
    std::unique_ptr<lftest::Startup> s_;
};

TEST_F(Correction, UniformVelocityStaysInsideAndPressureScalesWithTheStep)
{
    ModelArrays& m = *s_->m;
    const int nnode = s_->grid.nnode();
    // A node switched off keeps velocity and pressure exactly.
    const int off = 9;
    m.ACTIVE_LAYER(off, 1) = 0;
    m.U_VEL(off, 1) = 0.123456789;
    const ModelArrays before = m;
    VELOCITY_CORRECTION(m, s_->gc, s_->c);
    int interior = 0, edge = 0;
    for (int n = 1; n <= nnode; ++n) {
        if (n == off) {
            EXPECT_EQ(m.U_VEL(n, 1), 0.123456789);
            EXPECT_EQ(m.V_VEL(n, 1), before.V_VEL(n, 1));
            EXPECT_EQ(m.POISSON_PRESSURE(n, 1), 1000.0);
            continue;
        }
        // Nodes whose triangles all are active surround themselves: no
        // velocity correction; at the mesh edge and around the switched-off
        // node there is.
        bool surrounded = m.NODE_CODE(n) == 0;
        for (int r = 2; r <= m.NODE_RING_COUNT(n) - 1; ++r) surrounded = surrounded && m.NODE_RING(n, r) != off;
        if (surrounded) {
            ++interior;
            EXPECT_NEAR(m.U_VEL(n, 1), 0.4, 1e-12) << n;
            EXPECT_NEAR(m.V_VEL(n, 1), -0.25, 1e-12) << n;
        } else {
            edge += std::fabs(m.U_VEL(n, 1) - 0.4) > 1e-9;
        }
    }
    EXPECT_GT(interior, 20);
    EXPECT_GT(edge, 0);
    EXPECT_TRUE(same(m.W_VEL, before.W_VEL));

    // Twice the step: half the pressure change, the same velocities.
    ModelArrays twice = before;
    GlobalConditions gc2 = s_->gc;
    gc2.DT = 2.0 * s_->gc.DT;
    VELOCITY_CORRECTION(twice, gc2, s_->c);
    int changed = 0;
    for (int n = 1; n <= nnode; ++n) {
        const double d1 = m.POISSON_PRESSURE(n, 1) - 1000.0, d2 = twice.POISSON_PRESSURE(n, 1) - 1000.0;
        EXPECT_NEAR(d2, 0.5 * d1, 1e-9 * std::fabs(d1) + 1e-12) << n;
        changed += d1 != 0.0;
        EXPECT_EQ(twice.U_VEL(n, 1), m.U_VEL(n, 1));
    }
    EXPECT_GT(changed, interior);
}

TEST_F(Correction, ZeroThicknessAtAnActiveCornerGivesNoVerticalTerm)
{
    ModelArrays& m = *s_->m;
    const int n0 = 5;
    m.LAYER_THICK(n0, 1) = 0.0;
    m.SURF_RATE(n0) = 0.01;
    VELOCITY_CORRECTION(m, s_->gc, s_->c);
    for (int n = 1; n <= s_->grid.nnode(); ++n) {
        ASSERT_TRUE(std::isfinite(m.POISSON_PRESSURE(n, 1))) << n;
        ASSERT_TRUE(std::isfinite(m.U_VEL(n, 1))) << n;
    }
}

TEST_F(Correction, NoActiveTriangleChangesNothing)
{
    ModelArrays& m = *s_->m;
    m.LAYER_NELEM(1) = 0;
    const ModelArrays before = m;
    VELOCITY_CORRECTION(m, s_->gc, s_->c);
    EXPECT_TRUE(same(m.U_VEL, before.U_VEL));
    EXPECT_TRUE(same(m.V_VEL, before.V_VEL));
    EXPECT_TRUE(same(m.POISSON_PRESSURE, before.POISSON_PRESSURE));
}

TEST_F(Correction, HeldNodesLeaveAUniformFlowInside)
{
    ModelArrays& m = *s_->m;
    VELOCITY_CORRECTION(m, s_->gc, s_->c, CorrectionForm::HeldNodes);
    int interior = 0;
    for (int n = 1; n <= s_->grid.nnode(); ++n) {
        if (m.NODE_CODE(n) != 0) continue;
        ++interior;
        EXPECT_NEAR(m.U_VEL(n, 1), 0.4, 1e-12) << n;
        EXPECT_NEAR(m.V_VEL(n, 1), -0.25, 1e-12) << n;
    }
    EXPECT_GT(interior, 20);
}

// One right triangle with legs of 10 m along the axes, one layer 2 m deep,
// U = 0.3, V = 0, a level rate of 1e-3 m/s at the corner (0, 10) only,
// density 1000, DT = 2. Worked out by hand: the corner weights are
// |grad N|^2 / 12 = 1/600, 1/1200, 1/1200, the node terms s = U dN/dx +
// V dN/dy + rate / h are -0.03, 0.03 and 5e-4, so phi = s / weight / 3 =
// -6, 12 and 0.2; each corner is its own patch, so U, V gain
// (dN/dx, dN/dy) phi and the pressure falls by density / DT phi. The
// corner downstream of the flow takes five times its velocity in one pass.
// (The single-precision constants of the weights and of the third move the
// values by parts in 1e8.)
TEST(CorrectionByHand, OneTriangle)
{
    lftest::Mesh mesh;
    mesh.x = {0.0, 10.0, 0.0};
    mesh.y = {0.0, 0.0, 10.0};
    mesh.triangles = {1, 2, 3};
    auto s = flowCase(mesh, [](double, double) { return 2.0; }, {});
    ModelArrays& m = *s->m;
    GlobalConditions& gc = s->gc;
    gc.PRSS_FRX = 1;
    gc.DT = 2.0;
    ASSERT_EQ(m.LAYER_NELEM(1), 1);
    m.DENSITY.allocate(3, 1);
    m.DENSITY.fill(1000.0);
    m.POISSON_PRESSURE.fill(0.0);
    m.W_VEL.fill(0.0);
    for (int n = 1; n <= 3; ++n) {
        m.LUMPED_AREA(n, 1) = m.ELEM_AREA3(1); // the patch is the one triangle
        m.SURF_RATE(n) = n == 3 ? 1e-3 : 0.0;
        ASSERT_EQ(m.LAYER_THICK(n, 1), 2.0);
    }
    setVelocity(
        *s, [](double, double, int) { return 0.3; }, [](double, double, int) { return 0.0; });
    VELOCITY_CORRECTION(m, gc, s->c);
    struct Corner {
        int n;
        double u, v, p;
    };
    for (const Corner& c : {Corner{1, 0.9, 0.6, 3000.0}, Corner{2, 1.5, 0.0, -6000.0}, Corner{3, 0.3, 0.02, -100.0}}) {
        EXPECT_NEAR(m.U_VEL(c.n, 1), c.u, 1e-7 * c.u) << c.n;
        EXPECT_NEAR(m.V_VEL(c.n, 1), c.v, 1e-7 * c.v + 1e-15) << c.n;
        EXPECT_NEAR(m.POISSON_PRESSURE(c.n, 1), c.p, 1e-7 * std::fabs(c.p)) << c.n;
    }
}

// A two-layer state with walls and two open-boundary groups (the two short
// sides), a sloping bed that ends the lower layer inside the mesh, a
// non-uniform flow and level rate, and a density that varies by node and
// layer.
TEST(HeldCorrection, AgainstTheDensityForm)
{
    const lftest::Mesh mesh = lftest::meshPolygon({{0, 0}, {90, 0}, {90, 60}, {0, 60}}, 12.0);
    std::vector<int> left, right;
    for (int n = 0; n < mesh.nnode(); ++n) {
        if (mesh.x[std::size_t(n)] == 0.0) left.push_back(n + 1);
        if (mesh.x[std::size_t(n)] == 90.0) right.push_back(n + 1);
    }
    ASSERT_GE(left.size(), 3u);
    ASSERT_GE(right.size(), 3u);
    auto s = flowCase(mesh, [](double x, double y) { return 1.2 + 0.025 * x + 0.005 * y; }, {2.0}, 0, {left, right});
    ModelArrays& m = *s->m;
    GlobalConditions& gc = s->gc;
    const int nnode = s->grid.nnode(), nlayer = s->NLAYER();
    ASSERT_EQ(nlayer, 2);
    ASSERT_EQ(gc.NBOUND, 2);
    gc.PRSS_FRX = 1;
    m.DENSITY.allocate(nnode, nlayer);
    for (int n = 1; n <= nnode; ++n) {
        m.SURF_RATE(n) = 1e-4 * std::sin(s->grid.NODE_X(n) / 20.0);
        m.LEVEL_RISE(n) = 0.3 + 0.01 * n;
        for (int k = 1; k <= nlayer; ++k) {
            m.DENSITY(n, k) = 1000.0 + 0.5 * k + 0.01 * (n % 7);
            m.POISSON_PRESSURE(n, k) = 0.0; // the change alone, without cancellation
            m.W_VEL(n, k) = 1e-5 * k * std::cos(s->grid.NODE_Y(n) / 15.0);
        }
    }
    setVelocity(
        *s, [](double x, double y, int k) { return 0.3 + 0.004 * x - 0.002 * y + 0.05 * k; },
        [](double x, double y, int) { return -0.1 + 5e-5 * x * y; });
    LAYER_EDGE_DIRECTIONS(s->grid, m, gc, s->c);
    // The lumped areas of every layer, as the start-up keeps them.
    m.LUMPED_AREA.fill(0.0);
    for (int i = 1; i <= m.LAYER_NELEM(1); ++i)
        for (int k = 1; k <= m.ACTIVE_ELEM_NLAYER(i); ++k)
            for (int r = 1; r <= 3; ++r) m.LUMPED_AREA(m.ELEM_LIST_NODES(i, r), k) += m.ELEM_AREA3(m.ELEM_LIST(i));
    ASSERT_GT(m.LAYER_EDGE_COUNT(2), 0);

    std::set<std::pair<int, int>> held;
    for (int k = 1; k <= nlayer; ++k)
        for (int j = 1; j <= m.LAYER_EDGE_COUNT(k); ++j) held.insert({m.LAYER_EDGE_NODE(j, k), k});
    for (int g = 1; g <= gc.NBOUND; ++g)
        for (int j = 1; j <= m.BND_NNODE(g); ++j)
            for (int k = 1; k <= nlayer; ++k) held.insert({m.BND_NODES(g, j), k});

    const ModelArrays entry = m;
    ModelArrays base = m;
    VELOCITY_CORRECTION(base, gc, s->c);
    VELOCITY_CORRECTION(m, gc, s->c, CorrectionForm::HeldNodes);
    const double g = gc.GRAVITY;
    int corrected = 0, changed = 0, above = 0;
    for (int n = 1; n <= nnode; ++n) {
        for (int k = 1; k <= nlayer; ++k) {
            if (held.count({n, k})) {
                // The hydrostatic column: the surface part, then the weight
                // of each layer above the one above.
                double P = entry.DENSITY(n, 1) * g * entry.LEVEL_RISE(n);
                for (int j = 2; j < k; ++j) P += entry.DENSITY(n, j - 1) * g * entry.LAYER_THICK(n, j - 1);
                EXPECT_EQ(m.POISSON_PRESSURE(n, k), P) << n << " " << k;
                const bool present = k <= entry.NODE_NLAYER(n);
                above += !present;
                EXPECT_EQ(m.U_VEL(n, k), present ? entry.U_VEL(n, k) : 0.0) << n << " " << k;
                EXPECT_EQ(m.V_VEL(n, k), present ? entry.V_VEL(n, k) : 0.0) << n << " " << k;
                continue;
            }
            if (k > entry.NODE_NLAYER(n)) continue;
            EXPECT_EQ(m.U_VEL(n, k), base.U_VEL(n, k)) << n << " " << k;
            EXPECT_EQ(m.V_VEL(n, k), base.V_VEL(n, k)) << n << " " << k;
            const double mine = m.POISSON_PRESSURE(n, k), theirs = base.POISSON_PRESSURE(n, k) / entry.DENSITY(n, k);
            EXPECT_NEAR(mine, theirs, 1e-12 * std::fabs(theirs)) << n << " " << k;
            changed += mine != 0.0;
            corrected += m.U_VEL(n, k) != entry.U_VEL(n, k);
        }
    }
    EXPECT_GT(corrected, 3); // the wall nodes, whose patch is open
    EXPECT_GT(changed, 50);
    EXPECT_GT(above, 0); // boundary nodes without a lower layer
    EXPECT_GT(held.size(), 20u);
}

TEST(HeldCorrection, HydrostaticColumn)
{
    auto s = flowCase(lftest::meshPolygon({{0, 0}, {30, 0}, {30, 20}, {0, 20}}, 10.0),
                      [](double, double) { return 7.0; }, {1.0, 3.0});
    ModelArrays& m = *s->m;
    m.DENSITY.allocate(s->grid.nnode(), 3);
    m.DENSITY.fill(1000.0);
    m.LEVEL_RISE(1) = 1.0;
    m.LAYER_THICK(1, 1) = 1.0, m.LAYER_THICK(1, 2) = 2.0, m.LAYER_THICK(1, 3) = 3.0;
    double P[3], steps[3];
    hydrostaticPressure(m, s->gc.GRAVITY, 1, 3, P, steps);
    EXPECT_EQ(P[0], 9800.000190734863);
    EXPECT_EQ(P[1], 9800.000190734863);
    EXPECT_EQ(P[2], 19600.000381469727);
    EXPECT_EQ(steps[0], P[0]);
    EXPECT_EQ(steps[2], 2.0 * P[0]);
}

} // namespace
