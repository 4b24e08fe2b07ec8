// Vertical velocities, the continuity balance and the water-level update:
// volume invariants over steps, an analytic divergence, and the thickness
// floor with its deficit passes.

#include "FlowHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using namespace layerflow;
using namespace flowtest;

namespace {

// Third of the areas of the triangles at each node with all three corners
// active in layer 1, from the grid.
std::vector<double> activeAreas(const lftest::Startup& s)
{
    const ModelArrays& m = *s.m;
    std::vector<double> a(static_cast<std::size_t>(s.grid.nnode()) + 1, 0.0);
    for (int e = 1; e <= s.grid.nelem(); ++e) {
        const int n[3] = {s.grid.ELEM_N1(e), s.grid.ELEM_N2(e), s.grid.ELEM_N3(e)};
        if (m.ACTIVE_LAYER(n[0], 1) != 1 || m.ACTIVE_LAYER(n[1], 1) != 1 || m.ACTIVE_LAYER(n[2], 1) != 1) continue;
        for (int q : n) a[static_cast<std::size_t>(q)] += m.ELEM_AREA3(e);
    }
    return a;
}

// The nodes within two edges of node i.
std::set<int> twoStep(const lftest::Startup& s, int i)
{
    std::set<int> out;
    for (int r = 1; r <= s.m->NODE_RING2_COUNT(i); ++r) out.insert(s.m->NODE_RING2_LIST(i, r));
    return out;
}

// The interior node nearest to (x, y).
int nodeNear(const lftest::Startup& s, double x, double y)
{
    int best = 0;
    double d = 1e300;
    for (int n = 1; n <= s.grid.nnode(); ++n) {
        const double dd = std::hypot(s.grid.NODE_X(n) - x, s.grid.NODE_Y(n) - y);
        if (s.m->NODE_CODE(n) == 0 && dd < d) {
            d = dd;
            best = n;
        }
    }
    return best;
}

TEST(ClosedBasin, SurfaceVolumeIsKeptAndLayerTwoExchangesOnlyWithLayerOne)
{
    const double h = std::sqrt(3.0) * 150.0;
    const lftest::Mesh mesh = lftest::meshPolygon({{0, 0}, {300, 0}, {150, h}}, 250.0);
    const std::vector<std::vector<double>> layerings = {{}, {2.0}, {1.5, 1.5, 1.5}};
    for (const auto& layers : layerings) {
        auto s = flowCase(
            mesh, [](double x, double y) { return 6.0 + 0.004 * x + 0.002 * y; }, layers);
        ModelArrays& m = *s->m;
        const int nl = s->NLAYER();
        for (int n = 1; n <= s->grid.nnode(); ++n) ASSERT_EQ(m.NODE_NLAYER(n), nl);
        // The edge lists of every layer, every node left active (the
        // start-up routine would switch the three corners off in the lower
        // layers, whose divergence would then be dropped).
        FIND_SHORE_NODES(s->grid, m, s->gc, s->c);
        LAYER_SHORE_NODES(s->grid, m, s->gc, s->c);
        s->gc.DT = 2.0;
        const double v0 = surfaceVolume(*s);
        for (int step = 1; step <= 5; ++step) {
            setVelocity(
                *s,
                [&](double x, double y, int k) {
                    return 0.2 * std::sin(x / 50.0 + step) * (1.0 + 0.1 * k) + 0.001 * y;
                },
                [&](double x, double y, int k) { return 0.15 * std::cos(y / 40.0 - k) - 0.0007 * x; });
            const StepReport r = flowStep(*s, true);
            EXPECT_NEAR(surfaceVolume(*s), v0, 1e-12 * v0) << nl << " layers, step " << step;
            EXPECT_NEAR(r.unplacedVolume, 0.0, 1e-12 * v0);
            if (nl == 2) {
                double net = 0.0, gross = 0.0;
                for (int n = 1; n <= s->grid.nnode(); ++n) {
                    net += m.LUMPED_MASS(n, 2) * m.W_VEL(n, 1);
                    gross += std::fabs(m.LUMPED_MASS(n, 2) * m.W_VEL(n, 1));
                }
                ASSERT_GT(gross, 0.0);
                EXPECT_NEAR(net, 0.0, 1e-13 * gross) << step;
            }
        }
        double change = 0.0;
        for (int n = 1; n <= s->grid.nnode(); ++n) change += std::fabs(m.SURF_RATE(n));
        EXPECT_GT(change, 0.0) << "the levels move";
    }
}

class Rectangle : public ::testing::Test {
protected:
    void SetUp() override
    {
        const lftest::Mesh mesh = lftest::meshPolygon({{0, 0}, {120, 0}, {120, 80}, {0, 80}}, 60.0);
        s_ = flowCase(mesh, [](double, double) { return 2.0; }, {});
    }
    std::unique_ptr<lftest::Startup> s_;
};

TEST_F(Rectangle, DivergentFieldLowersEveryNodeAtTheDepthTimesTheDivergence)
{
    const double a = 2e-4;
    setVelocity(
        *s_, [&](double x, double, int) { return a * x; }, [](double, double, int) { return 0.0; });
    flowStep(*s_, false);
    for (int n = 1; n <= s_->grid.nnode(); ++n) EXPECT_NEAR(s_->m->SURF_RATE(n), -a * 2.0, 1e-12) << n;
}

TEST_F(Rectangle, DeficitIsTakenFromTheTwoStepNeighbourhood)
{
    ModelArrays& m = *s_->m;
    const int i = nodeNear(*s_, 60, 40);
    const double floor = s_->c.HSURF_MIN, deficit = 0.5;
    m.CONT_RHS.fill(0.0);
    m.CONT_RHS(i) = (2.0 - (floor - deficit)) * m.LUMPED_MASS(i, 1) / s_->gc.DT;
    const std::vector<double> area = activeAreas(*s_);
    const std::set<int> ring = twoStep(*s_, i);
    double sum = 0.0;
    for (int j : ring)
        if (j != i) sum += area[static_cast<std::size_t>(j)];
    const double delta = deficit * area[static_cast<std::size_t>(i)] / sum;
    const StepReport r = levelUpdate(*s_);
    EXPECT_EQ(m.H_SURF(i), floor);
    for (int n = 1; n <= s_->grid.nnode(); ++n) {
        if (n == i) continue;
        const double want = ring.count(n) ? 2.0 - delta : 2.0;
        EXPECT_NEAR(m.H_SURF(n), want, 1e-14) << n;
        EXPECT_NEAR(m.SURF_RATE(n), (want - 2.0) / s_->gc.DT, 1e-14) << n;
    }
    // What the floor added is what the receivers gave, on the lumped masses
    // (which differ from the thirds of the areas by the single-precision
    // constants).
    EXPECT_NEAR(r.unplacedVolume, 0.0, 1e-6 * deficit * area[static_cast<std::size_t>(i)]);
}

TEST_F(Rectangle, DeficitWithoutReceiverIsLost)
{
    ModelArrays& m = *s_->m;
    const int i = nodeNear(*s_, 60, 40);
    const double floor = s_->c.HSURF_MIN, deficit = 0.02;
    for (int j : twoStep(*s_, i)) m.H_SURF(j) = 0.08; // at most HMIN_WET: no receiver
    m.CONT_RHS.fill(0.0);
    m.CONT_RHS(i) = (0.08 - (floor - deficit)) * m.LUMPED_MASS(i, 1) / s_->gc.DT;
    const StepReport r = levelUpdate(*s_);
    EXPECT_EQ(m.H_SURF(i), floor);
    EXPECT_NEAR(r.unplacedVolume, deficit * m.LUMPED_MASS(i, 1), 1e-12 * deficit * m.LUMPED_MASS(i, 1));
    int moved = 0;
    for (int n = 1; n <= s_->grid.nnode(); ++n) moved += n != i && m.SURF_RATE(n) != 0.0;
    EXPECT_EQ(moved, 0);
}

TEST_F(Rectangle, SecondPassWithoutActiveAreaSkipsTheDeficit)
{
    // Node i and its neighbours are the only active nodes; one neighbour j
    // just above HMIN_WET receives all of i's deficit and falls below the
    // floor; the only nodes deep enough to receive j's deficit are inactive
    // and have no active area.
    ModelArrays& m = *s_->m;
    const int i = nodeNear(*s_, 60, 40);
    std::set<int> ring1;
    for (int r = 2; r <= m.NODE_RING_COUNT(i) - 1; ++r) ring1.insert(m.NODE_RING(i, r));
    const int j = *ring1.begin();
    for (int n = 1; n <= s_->grid.nnode(); ++n) {
        const bool active = n == i || ring1.count(n);
        m.ACTIVE_LAYER(n, 1) = active;
        m.H_SURF(n) = active ? 0.08 : 5.0;
    }
    m.H_SURF(j) = 0.1001;
    m.CONT_RHS.fill(0.0);
    m.CONT_RHS(i) = (0.08 - (s_->c.HSURF_MIN - 1.0)) * m.LUMPED_MASS(i, 1) / s_->gc.DT;
    levelUpdate(*s_);
    EXPECT_EQ(m.H_SURF(i), s_->c.HSURF_MIN);
    EXPECT_EQ(m.H_SURF(j), s_->c.HSURF_MIN);
    for (int n = 1; n <= s_->grid.nnode(); ++n) {
        ASSERT_TRUE(std::isfinite(m.H_SURF(n))) << n;
        if (n == i || n == j) continue;
        EXPECT_EQ(m.H_SURF(n), ring1.count(n) ? 0.08 : 5.0) << n;
    }
}

TEST(LayerFlux, TwoLayersAndTheDischargeNodes)
{
    const lftest::Mesh mesh = lftest::meshPolygon({{0, 0}, {100, 0}, {100, 60}, {0, 60}}, 50.0);
    auto s = flowCase(mesh, [](double, double) { return 4.0; }, {1.5});
    ModelArrays& m = *s->m;
    const double a = 1e-3;
    setVelocity(
        *s, [&](double x, double, int k) { return k == 2 ? a * x : 0.0; }, [](double, double, int) { return 0.0; });
    // A node whose second layer is switched off keeps its old value; a
    // discharge node gets 0.
    const int off = 5, disch = 7;
    m.ACTIVE_LAYER(off, 2) = 0;
    m.W_VEL.fill(0.25);
    s->gc.NDISCH_BC = 1;
    m.DISCH_GROUP(1) = 1;
    m.BND_NNODE(1) = 1;
    m.BND_NODES(1, 1) = disch;
    CORRECT_LAYER_FLUX(m, s->gc);
    for (int n = 1; n <= s->grid.nnode(); ++n) {
        // Layer 2, 2.5 m thick everywhere, spreads at rate a: it draws
        // a * 2.5 m/s down through its top face, at every node exactly.
        const double want = n == off ? 0.25 : n == disch ? 0.0 : -a * 2.5;
        EXPECT_NEAR(m.W_VEL(n, 1), want, 1e-13) << n;
    }
}

} // namespace
