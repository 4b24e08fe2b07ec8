// The Poisson velocity correction on a one-layer patch.

#include "FlowHarness.h"

#include "layerflow/hydro/VelocityCorrection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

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

} // namespace
