// Slope collapse on the flume of the bed-step tests: a node raised above
// its repose angle gives up exactly what its toe and receivers gain, class
// by class, and gets less steep; at the repose angle nothing moves; a dry
// bank node next to wet water does the same with its own area.
#include "StageCase.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace layerflow;

constexpr double kRepose = 30.0; // degrees

// The flume with slope collapse on, a repose angle of 30 degrees at every
// node, and the flow able to move sediment everywhere.
struct Slope {
    sedtest::StageCase s;
    std::int32_t i = 0; // the node nearest (5, 1)

    explicit Slope(int ngrain)
        : s(ngrain, {}, 1.0, 0.1, [](sedtest::StageCase& c) {
              c.gc().IBK_00 = 1;
              for (std::int32_t n = 1; n <= c.d().NNODE; ++n) c.m().BED_ANGLE(n) = kRepose;
          })
    {
        double best = 1e30;
        for (std::int32_t n = 1; n <= s.d().NNODE; ++n) {
            const double r = std::hypot(s.x(n) - 5.0, s.y(n) - 1.0);
            if (r < best) best = r, i = n;
        }
        s.w.collapse.COLLAPSE_TAU.fill(1.0);
    }
    ModelArrays& m() { return s.m(); }
    CollapseFields& f() { return s.w.collapse; }
    void wet() { WET_SLOPE_COLLAPSE(s.d(), m(), f(), s.gc(), s.f.s->c); }
    void bank() { BANK_SLOPE_COLLAPSE(s.d(), m(), f(), s.gc(), s.f.s->c); }
    // The steepest downhill angle of node n to its ring.
    double steepest(std::int32_t n)
    {
        double a = 0.0;
        for (std::int32_t q = 2; q <= m().NODE_RING_COUNT(n) - 1; ++q)
            a = std::max(a,
                         std::atan((m().BED_ELEV(n) - m().BED_ELEV(m().NODE_RING(n, q))) / m().NODE_RING_DIST(n, q)));
        return a;
    }
};

TEST(SlopeCollapse, PlanAreasCoverTheMesh)
{
    Slope t(1);
    double sum = 0.0, thirds = 0.0;
    for (std::int32_t n = 1; n <= t.s.d().NNODE; ++n) sum += t.f().COLLAPSE_AREA(n);
    for (std::int32_t e = 1; e <= t.s.d().NELEM; ++e) thirds += 3.0 * t.m().ELEM_AREA3(e);
    EXPECT_NEAR(sum, thirds, 1e-12 * thirds);
    EXPECT_NEAR(sum, 20.0, 1e-6);
    EXPECT_NEAR(t.m().BED_ANGLE(1), kRepose * 3.141592653589793 / 180.0, 1e-15);
}

TEST(SlopeCollapse, WetNodeGivesUpWhatItsReceiversGain)
{
    for (int ngrain : {1, 3}) {
        SCOPED_TRACE(ngrain);
        Slope t(ngrain);
        t.m().BED_ELEV(t.i) += 0.2;
        // A class whose erodible thickness the step has already used up
        // loses less than its share of the collapse.
        if (ngrain == 3) t.m().GRAIN_STORE(t.i, 2) = -1e-4;
        const double before = t.steepest(t.i);
        ASSERT_GT(before, t.m().BED_ANGLE(t.i));
        t.wet();
        const std::int32_t nn = t.s.d().NNODE;
        for (int k = 1; k <= ngrain; ++k) {
            double given = 0.0, gained = 0.0;
            for (std::int32_t n = 1; n <= nn; ++n) {
                const double v = t.f().COLLAPSE_AREA(n) * t.f().DZ_COLL(n, k);
                (n == t.i ? given : gained) += v;
                if (n != t.i) {
                    EXPECT_GE(t.f().DZ_COLL(n, k), 0.0);
                }
            }
            EXPECT_LT(given, 0.0);
            EXPECT_GE(t.f().DZ_COLL(t.i, k), t.m().GRAIN_STORE(t.i, k));
            EXPECT_NEAR(given + gained, 0.0, 1e-12 * -given) << k;
        }
        for (std::int32_t n = 1; n <= nn; ++n)
            for (int k = 1; k <= ngrain; ++k) t.m().BED_ELEV(n) += t.f().DZ_COLL(n, k);
        EXPECT_LT(t.steepest(t.i), before);
    }
}

TEST(SlopeCollapse, NothingMovesAtTheReposeAngle)
{
    Slope t(3);
    t.m().BED_ELEV(t.i) += 0.2;
    t.m().BED_ANGLE(t.i) = t.steepest(t.i);
    t.wet();
    for (std::int32_t n = 1; n <= t.s.d().NNODE; ++n)
        for (int k = 1; k <= 3; ++k) EXPECT_EQ(t.f().DZ_COLL(n, k), 0.0);
}

TEST(SlopeCollapse, DryBankNodeGivesUpWhatItsReceiversGain)
{
    for (int ngrain : {1, 3}) {
        SCOPED_TRACE(ngrain);
        Slope t(ngrain);
        ModelArrays& m = t.m();
        const std::int32_t nn = t.s.d().NNODE;
        m.BED_ELEV(t.i) += 0.5;
        m.ACTIVE_LAYER(t.i, 1) = m.WET_LAYER(t.i, 1) = 0;
        for (std::int32_t n = 1; n <= nn; ++n) {
            m.DRY_MARK(n) = 0;
            m.SURF_THICK_MAX(n) = 1.0;
        }
        std::vector<double> bed(static_cast<std::size_t>(nn + 1)), vol(static_cast<std::size_t>(ngrain + 1));
        for (std::int32_t n = 1; n <= nn; ++n) bed[static_cast<std::size_t>(n)] = m.BED_ELEV(n);
        const double before = t.steepest(t.i);
        t.bank();
        // Class volumes: what the donor lost, what the others gained.
        for (int k = 1; k <= ngrain; ++k) {
            double sum = t.f().COLLAPSE_AREA(t.i) * t.f().DZC(t.i, k);
            ASSERT_LT(sum, 0.0);
            const double given = -sum;
            for (std::int32_t n = 1; n <= nn; ++n) sum += t.f().COLLAPSE_AREA(n) * t.f().GAIN(n, k);
            EXPECT_NEAR(sum, 0.0, 1e-12 * given) << k;
        }
        double moved = 0.0, net = 0.0;
        for (std::int32_t n = 1; n <= nn; ++n) {
            const double v = t.f().COLLAPSE_AREA(n) * (m.BED_ELEV(n) - bed[static_cast<std::size_t>(n)]);
            net += v;
            moved += std::fabs(v);
            EXPECT_EQ(m.BED_CHANGE(n), m.BED_ELEV(n) - bed[static_cast<std::size_t>(n)]);
        }
        EXPECT_GT(moved, 0.0);
        EXPECT_NEAR(net, 0.0, 1e-12 * moved);
        EXPECT_LT(t.steepest(t.i), before);
    }
}

TEST(SlopeCollapse, BankNodeWithAnEmptyBedIsSkipped)
{
    // Nothing to remove: no division by the removed thickness, no change.
    Slope t(3);
    ModelArrays& m = t.m();
    m.BED_ELEV(t.i) += 0.5;
    m.ACTIVE_LAYER(t.i, 1) = 0;
    for (std::int32_t n = 1; n <= t.s.d().NNODE; ++n) m.DRY_MARK(n) = 0, m.SURF_THICK_MAX(n) = 1.0;
    for (int l = 1; l <= 15; ++l) m.BED_LAYER_THICK(t.i, l) = 0.0;
    const ModelArrays before = m;
    t.bank();
    for (std::int32_t n = 1; n <= t.s.d().NNODE; ++n) {
        EXPECT_EQ(m.BED_ELEV(n), before.BED_ELEV(n));
        EXPECT_EQ(m.BED_CHANGE(n), before.BED_CHANGE(n));
    }
}

TEST(SlopeCollapse, NodeWithoutSedimentIsNoMobileToe)
{
    // The bed step's collapse shear of a node whose exchange layer is empty
    // (mean diameter 0) is 0, not u*^2 / 0.
    Slope t(3);
    t.s.velocity([](double, double, double& u, double& v) { u = 0.5, v = 0.0; });
    t.m().MEAN_DIAM(t.i) = 0.0;
    t.s.bedStep();
    EXPECT_EQ(t.f().COLLAPSE_TAU(t.i), 0.0);
    EXPECT_GT(t.f().COLLAPSE_TAU(t.i == 1 ? 2 : 1), 0.0);
}

TEST(SlopeCollapse, BankNodeNeverWetDoesNotCollapse)
{
    Slope t(3);
    ModelArrays& m = t.m();
    m.BED_ELEV(t.i) += 0.5;
    m.ACTIVE_LAYER(t.i, 1) = 0;
    for (std::int32_t n = 1; n <= t.s.d().NNODE; ++n) m.SURF_THICK_MAX(n) = 1.0;
    m.DRY_MARK.fill(1);
    const double bed = m.BED_ELEV(t.i);
    t.bank();
    EXPECT_EQ(m.BED_ELEV(t.i), bed);
}

} // namespace
