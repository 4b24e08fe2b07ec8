/*
 * Checks the levels that SET_LAYER_TARGETS gives the nodes between two sections of a reach,
 * against values worked out in closed form. A shared builder starts up a two-layer state, places
 * the sections on mesh nodes and runs SECTION_LAYER_LEVELS last. Each test then alters a few
 * arrays of that state and only afterwards calls SET_LAYER_TARGETS. A curved outline gives
 * sections that converge, a straight one gives parallel sections, and the two are interpolated
 * differently.
 */
#include "HydroTestSupport.h"

#include "layerflow/hydro/Relayering.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace layerflow;
using namespace hydrotest;

namespace {

using StartupPtr = std::unique_ptr<lftest::Startup>;

int nodeAt(const lftest::Startup& s, double x, double y)
{
    for (int n = 1; n <= s.grid.nnode(); ++n)
        if (std::abs(s.grid.NODE_X(n) - x) < 1e-9 && std::abs(s.grid.NODE_Y(n) - y) < 1e-9) return n;
    // ADD_FAILURE marks the test failed but lets it run on, and unlike FAIL() it may be used in a
    // function that returns a value. Node 1 is returned so that the caller still has a valid
    // index.
    ADD_FAILURE() << "no node at " << x << ", " << y;
    return 1;
}

// One layer group of two sections (left and right bank nodes given by
// position) over a meshed reach; two layers, bed 0, water level 12.
StartupPtr reach(const lftest::Ring& outline, const std::array<std::array<double, 4>, 2>& banks)
{
    lftest::StartupInput in;
    in.mesh = lftest::meshPolygon(outline, 400.0);
    in.depth.assign(static_cast<std::size_t>(in.mesh.nnode()), 12.0);
    in.layerDepths = {1.0};
    in.sectionsPerGroup = 2;
    StartupPtr s = lftest::startUp(in);
    ModelArrays& m = *s->m;
    s->gc.NLAY_AREA = 1;
    m.GROUP_NSECTION(1) = 2;
    for (int sec = 1; sec <= 2; ++sec) {
        const auto& b = banks[static_cast<std::size_t>(sec - 1)];
        m.SECTION_LEFT_NODE(1, sec) = nodeAt(*s, b[0], b[1]);
        m.SECTION_RIGHT_NODE(1, sec) = nodeAt(*s, b[2], b[3]);
        // With 1 the section uses the level given in LAY_DM_LV; with 0, as in the last test, it
        // takes the mean water level of its own nodes.
        m.LAY_DM_PAR(1, sec) = 1;
        m.LAY_DM_LV(1, sec) = sec == 1 ? 10.0 : 9.0;
    }
    for (int n = 1; n <= s->grid.nnode(); ++n) {
        m.LAY_AREA(n) = 1;
        m.WATER_LEVEL(n) = m.Z_BOT(n, 1) + m.H_SURF(n);
    }
    // Needs the group, the section end nodes and the water levels set above, so it comes last.
    SECTION_LAYER_LEVELS(s->grid, m, s->gc);
    return s;
}

// An annular sector about the origin, radii 100 and 300, from 0 to 60 degrees.
lftest::Ring sector()
{
    lftest::Ring r;
    for (int i = 0; i <= 6; ++i)
        r.push_back({300 * std::cos(i * lftest::kPi / 18), 300 * std::sin(i * lftest::kPi / 18)});
    // The inner arc runs backwards to keep the ring in order, so point 7 is the inner corner at 60
    // degrees, where the second section has its left end.
    for (int i = 6; i >= 0; --i)
        r.push_back({100 * std::cos(i * lftest::kPi / 18), 100 * std::sin(i * lftest::kPi / 18)});
    return r;
}

// The section lines meet at the origin, so the level depends on the angle alone. At 30 degrees the
// reference level is halfway between 10 and 9, 9.5, and the target lies 1.0 below it, 8.5.
TEST(Targets, ConvergingSectionsGiveATargetLinearInAngle)
{
    const double c60 = 0.5, s60 = std::sqrt(3.0) / 2;
    const auto& o = sector();
    const StartupPtr s = reach(o, {{{100, 0, 300, 0}, {o[7].first, o[7].second, 300 * c60, 300 * s60}}});
    ModelArrays& m = *s->m;
    ASSERT_EQ(m.STRETCH_FLAG(1, 1), 0);
    // Every node must lie in the stretch between the sections, or the formula below would not hold
    // for the whole mesh.
    ASSERT_EQ(m.STRETCH_NNODE(1, 1), s->grid.nnode());
    SET_LAYER_TARGETS(m, s->gc);
    for (int n = 1; n <= s->grid.nnode(); ++n) {
        const double angle = std::atan2(s->grid.NODE_Y(n), s->grid.NODE_X(n));
        const double t = 9.0 - angle / (lftest::kPi / 3);
        EXPECT_NEAR(m.TARGET_LEVEL(n), t, 1e-12) << n;
        EXPECT_NEAR(m.REF_LEVEL(n), t + 1.0, 1e-12) << n;
    }
}

lftest::Ring channel() { return {{0, 0}, {400, 0}, {400, 100}, {0, 100}}; }

TEST(Targets, ParallelSectionsGiveATargetLinearInDistance)
{
    const StartupPtr s = reach(channel(), {{{0, 100, 0, 0}, {400, 100, 400, 0}}});
    ModelArrays& m = *s->m;
    ASSERT_EQ(m.STRETCH_FLAG(1, 1), 1);
    m.WET_LAYER(1, 1) = 0; // a dry node takes its bed level
    SET_LAYER_TARGETS(m, s->gc);
    EXPECT_EQ(m.TARGET_LEVEL(1), m.BED_ELEV(1));
    for (int n = 2; n <= s->grid.nnode(); ++n)
        EXPECT_NEAR(m.TARGET_LEVEL(n), 9.0 - s->grid.NODE_X(n) / 400, 1e-12) << n;
    // Node 1 is included here: being dry changes its target but not its reference level.
    for (int n = 1; n <= s->grid.nnode(); ++n) EXPECT_NEAR(m.REF_LEVEL(n), 10.0 - s->grid.NODE_X(n) / 400, 1e-12);
}

TEST(Targets, LoweringKeepsASurfaceLayerOfLayerRef)
{
    const StartupPtr s = reach(channel(), {{{0, 100, 0, 0}, {400, 100, 400, 0}}});
    ModelArrays& m = *s->m;
    // The water stands 0.1 m over the first target at the upstream end.
    for (int n = 1; n <= s->grid.nnode(); ++n) m.WATER_LEVEL(n) = 9.1 - 0.001 * s->grid.NODE_X(n);
    m.NODE_NLAYER(5) = 1; // a one-layer node takes no part in the gap test
    SET_LAYER_TARGETS(m, s->gc);
    double thinnest = 1e9;
    for (int n = 1; n <= s->grid.nnode(); ++n) {
        if (m.NODE_NLAYER(n) < 2) continue;
        thinnest = std::min(thinnest, m.WATER_LEVEL(n) - m.TARGET_LEVEL(n));
        EXPECT_GE(m.WATER_LEVEL(n) - m.TARGET_LEVEL(n), s->gc.LAYER_REF - 1e-12) << n;
        // All targets drop by the same amount, set by the smallest gap. The gap is 9.1 - 9.0 = 0.1
        // at x = 0 and 8.7 - 8.0 = 0.7 at x = 400, so the upstream end decides and the slope is
        // kept.
        EXPECT_NEAR(m.TARGET_LEVEL(n), 9.0 - (s->gc.LAYER_REF - 0.1) - s->grid.NODE_X(n) / 400, 1e-12) << n;
    }
    // Equality at the thinnest node shows that the targets are lowered no further than needed.
    EXPECT_NEAR(thinnest, s->gc.LAYER_REF, 1e-12);
}

TEST(Targets, MeanLevelsAndASectionWithoutTarget)
{
    const StartupPtr s = reach(channel(), {{{0, 100, 0, 0}, {400, 100, 400, 0}}});
    ModelArrays& m = *s->m;
    // Section 1 takes the mean level of its range; section 2 has neither a
    // level nor an active node in its range.
    m.LAY_DM_PAR(1, 1) = 0;
    m.LAY_DM_PAR(1, 2) = 0;
    const int a = nodeAt(*s, 0, 0), b = nodeAt(*s, 0, 100), far = nodeAt(*s, 400, 0);
    m.SECTION_NNODE(1, 1) = 2;
    m.SECTION_NODES(1, 1, 1) = a;
    m.SECTION_NODES(1, 1, 2) = b;
    m.WATER_LEVEL(a) = 11.0;
    m.WATER_LEVEL(b) = 12.0;
    m.SECTION_NNODE(1, 2) = 1;
    m.SECTION_NODES(1, 2, 1) = far;
    m.ACTIVE_LAYER(far, 1) = 0;
    // Copied before the call, to show that the reference levels stay untouched.
    const auto ref = m.REF_LEVEL;
    SET_LAYER_TARGETS(m, s->gc);
    for (int n = 1; n <= s->grid.nnode(); ++n) {
        // One section without a level leaves the whole group without targets, even at section 1,
        // whose mean is known; the nodes fall back to the bottom of their surface layer.
        EXPECT_EQ(m.TARGET_LEVEL(n), m.Z_BOT(n, 1)) << n;
        EXPECT_EQ(m.REF_LEVEL(n), ref(n)) << n;
    }
    // With an active node in the second range, the mean levels give 10.5 and 11.
    m.ACTIVE_LAYER(far, 1) = 1;
    m.WATER_LEVEL(far) = 12.0;
    // Section 1 now gives (11 + 12) / 2 - 1.0 = 10.5 and section 2 gives 12 - 1.0 = 11, hence
    // 10.75 at x = 200.
    SET_LAYER_TARGETS(m, s->gc);
    for (int n = 1; n <= s->grid.nnode(); ++n)
        EXPECT_NEAR(m.TARGET_LEVEL(n), 10.5 + 0.5 * s->grid.NODE_X(n) / 400, 1e-12) << n;
}

} // namespace
