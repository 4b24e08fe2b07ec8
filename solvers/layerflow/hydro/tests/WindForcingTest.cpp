/*
 * Checks the wind stress and the nodal wind forces on a small pond grid. Each test fills the wind
 * series tables of a freshly started model and picks the wind mode with icon(14). A stress routine
 * then leaves speed and stress in the global conditions, and the results are compared with the
 * drag law recomputed here. startupWindStress needs refreshWindForces after it to spread the
 * stress to the surface triangles, while the forces are checked straight after WIND_STRESS_NODES.
 */
#include "layerflow/hydro/LayerLists.h"
#include "layerflow/hydro/WindForcing.h"
#include "layerflow/testsupport/FatalStop.h"
#include "layerflow/testsupport/Startup.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace layerflow;

namespace {

constexpr double kDeg = 3.141592653589793 / 180.0;

// The drag law as written: 0 below 0, 1.5e-6 / W^0.2 (single 0.2) up to 1,
// 6e-7 sqrt(W) below 15, 3.12e-6 from 15 on; W = 0 has no stress.
double stressOf(double w)
{
    // Returning early keeps w = 0 away from the power below, where 1.5e-6 / 0 is infinite and 0 *
    // infinity would give NaN.
    if (w <= 0.0) return 0.0;
    // For w = 10 the middle branch gives b = 6e-7 * 3.1623 = 1.897e-6, hence a stress of 1.897e-4.
    const double b = w <= 1.0 ? 1.5e-6 / std::pow(w, 0.20000000298023224) : w < 15.0 ? 6e-7 * std::sqrt(w) : 3.12e-6;
    return w * w * b;
}

// A grid of 6 x 5 nodes whose columns widen eastwards (triangles of
// different areas), 1 m deep, with a wind series of `rows` rows.
std::unique_ptr<lftest::Startup> windPond(int rows)
{
    lftest::StartupInput in;
    in.mesh = lftest::gridMesh(6, 5, 10.0, 10.0);
    // Uneven areas expose a force stored for the wrong triangle. A node at x = 0 stays exactly
    // there, which the drying test relies on when it compares NODE_X with 0.0.
    for (double& x : in.mesh.x) x += 0.05 * x * x;
    in.depth.assign(static_cast<std::size_t>(in.mesh.nnode()), 1.0);
    in.dimensions = [rows](Dimensions& d) { d.NWIND_SERIES = rows; };
    return lftest::startUp(in);
}

// Corner forces of the surface list against tau * (triangle area) / 3.
void expectForces(const lftest::Startup& s, double tx, double ty)
{
    const ModelArrays& m = *s.m;
    // An empty surface list would let the loop pass without checking anything.
    ASSERT_GT(m.LAYER_NELEM(1), 0);
    for (int p = 1; p <= m.LAYER_NELEM(1); ++p) {
        // Forces are stored by position p in the surface list, not by triangle number, so the
        // geometry has to be looked up through ELEM_LIST.
        const int e = m.ELEM_LIST(p);
        const int a = s.grid.ELEM_N1(e), b = s.grid.ELEM_N2(e), c = s.grid.ELEM_N3(e);
        // Half the cross product of two edges, positive only for counter-clockwise corners; the
        // tolerances below need it positive.
        const double area = 0.5 * ((s.grid.NODE_X(b) - s.grid.NODE_X(a)) * (s.grid.NODE_Y(c) - s.grid.NODE_Y(a)) -
                                   (s.grid.NODE_X(c) - s.grid.NODE_X(a)) * (s.grid.NODE_Y(b) - s.grid.NODE_Y(a)));
        for (int r = 1; r <= 3; ++r) {
            // The tolerance scales with the stress, so in a calm the forces must be exactly zero.
            EXPECT_NEAR(m.WIND_FORCE_X(p, r), tx * area * s.c.ONE_THIRD, 1e-12 * std::abs(tx) * area) << p;
            EXPECT_NEAR(m.WIND_FORCE_Y(p, r), ty * area * s.c.ONE_THIRD, 1e-12 * std::abs(ty) * area) << p;
        }
    }
}

TEST(WindForcing, StartupStressOfTheFirstEntryAndCalmWithoutNaN)
{
    const auto s = windPond(1);
    ModelArrays& m = *s->m;
    GlobalConditions gc = s->gc;
    struct Case {
        int mode;
        double w, dir;
    } cases[] = {{0, 7.0, 30.0}, {1, 0.0, 45.0}, {1, 0.5, 0.0}, {1, 10.0, 90.0}, {1, -2.0, 10.0}, {2, 20.0, 180.0}};
    for (const Case& c : cases) {
        gc.icon(14) = c.mode;
        m.WIND_SER_SPEED(1) = c.w;
        m.WIND_SER_DIR(1) = c.dir;
        checkWindConditions(m, gc);
        startupWindStress(m, gc, s->c);
        const double tau = c.mode == 0 ? 0.0 : stressOf(c.w);
        // A negative speed is reported unchanged; only its stress becomes 0, as the case with -2.0
        // shows.
        EXPECT_EQ(gc.WIND_SPEED, c.mode == 0 ? 0.0 : c.w);
        // The angle turns counter-clockwise from +y: direction 0 gives (0, tau), and 90 degrees at
        // speed 10 gives about (-1.897e-4, 0).
        EXPECT_NEAR(gc.WIND_STRESS_X, -tau * std::sin(c.dir * kDeg), 1e-15) << c.w;
        EXPECT_NEAR(gc.WIND_STRESS_Y, tau * std::cos(c.dir * kDeg), 1e-15) << c.w;
        EXPECT_FALSE(std::isnan(gc.WIND_STRESS_X) || std::isnan(gc.WIND_STRESS_Y));
    }
}

TEST(WindForcing, SeriesStageInterpolatesSpeedAndTurnsTheShorterWay)
{
    const auto s = windPond(4);
    ModelArrays& m = *s->m;
    GlobalConditions& gc = s->gc;
    gc.icon(14) = 2;
    // The directions cross 0/360 in each interval: the raw differences -340, +340 and -350 must be
    // taken as +20, -20 and +10 degrees. A plain mean at 1800 s would give 180, the opposite
    // direction.
    const double t[] = {0.0, 3600.0, 7200.0, 10800.0}, w[] = {2.0, 6.0, 10.0, 0.0}, d[] = {350.0, 10.0, 350.0, 0.0};
    for (int i = 1; i <= 4; ++i) {
        m.WIND_SER_TIME(i) = t[i - 1];
        m.WIND_SER_SPEED(i) = w[i - 1];
        m.WIND_SER_DIR(i) = d[i - 1];
    }
    checkWindConditions(m, gc);
    struct Case {
        double time, w, dir;
    } cases[] = {
        {1800.0, 4.0, 360.0}, // 350 -> 10 passes 360
        {5400.0, 8.0, 0.0},   // 10 -> 350 passes 0
        {3600.0, 6.0, 10.0},  // on a series time: the earlier interval, r = 1
        {9000.0, 5.0, 355.0}, // speed falling to 0
        {10800.0, 0.0, 0.0},  // speed 0: no stress, no NaN
        {-5.0, 0.0, 0.0},     // outside the series: calm
        {20000.0, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        gc.TIME = c.time;
        WIND_STRESS_NODES(m, gc, s->c);
        const double tau = stressOf(c.w);
        EXPECT_DOUBLE_EQ(gc.WIND_SPEED, c.w) << c.time;
        // The fixed 1e-15 leaves room for rounding when tau is 0 and the relative part vanishes.
        EXPECT_NEAR(gc.WIND_STRESS_X, -tau * std::sin(c.dir * kDeg), 1e-15 + 1e-12 * tau) << c.time;
        EXPECT_NEAR(gc.WIND_STRESS_Y, tau * std::cos(c.dir * kDeg), 1e-15 + 1e-12 * tau) << c.time;
        expectForces(*s, gc.WIND_STRESS_X, gc.WIND_STRESS_Y);
    }
}

TEST(WindForcing, ForcesCoverTheSurfaceListOnlyAndFollowARebuiltList)
{
    const auto s = windPond(1);
    ModelArrays& m = *s->m;
    GlobalConditions& gc = s->gc;
    gc.icon(14) = 1;
    m.WIND_SER_SPEED(1) = 12.0;
    m.WIND_SER_DIR(1) = 120.0;
    startupWindStress(m, gc, s->c);
    refreshWindForces(m, gc);
    expectForces(*s, gc.WIND_STRESS_X, gc.WIND_STRESS_Y);

    // Dry the nodes of the west column: SETLY1 moves their triangles to the
    // inactive tail and the others to new positions.
    const int before = m.LAYER_NELEM(1);
    // SETLY1 rewrites ELEM_LIST in place, so the old order has to be kept for the comparison
    // below.
    const auto oldList = m.ELEM_LIST;
    for (int n = 1; n <= s->grid.nnode(); ++n)
        if (s->grid.NODE_X(n) == 0.0) m.WET_LAYER(n, 1) = 0;
    SETLY1(s->grid, m, gc);
    ASSERT_LT(m.LAYER_NELEM(1), before);
    // At least one position must now hold another triangle; otherwise the old forces could still
    // fit and a refresh that did nothing would go unnoticed.
    bool moved = false;
    for (int p = 1; p <= m.LAYER_NELEM(1); ++p) moved = moved || m.ELEM_LIST(p) != oldList(p);
    ASSERT_TRUE(moved);
    // Marks the tail beyond the surface list, so that a refresh running past LAYER_NELEM(1) would
    // overwrite the -99 and show up.
    for (int p = m.LAYER_NELEM(1) + 1; p <= s->grid.nelem(); ++p)
        for (int r = 1; r <= 3; ++r) m.WIND_FORCE_X(p, r) = m.WIND_FORCE_Y(p, r) = -99.0;
    refreshWindForces(m, gc);
    expectForces(*s, gc.WIND_STRESS_X, gc.WIND_STRESS_Y);
    for (int p = m.LAYER_NELEM(1) + 1; p <= s->grid.nelem(); ++p) EXPECT_EQ(m.WIND_FORCE_X(p, 2), -99.0);

    // Without wind nothing is spread.
    gc.icon(14) = 0;
    // The marker must survive: with mode 0 the refresh leaves old forces in place and does not
    // clear them.
    m.WIND_FORCE_X(1, 1) = -5.0;
    refreshWindForces(m, gc);
    EXPECT_EQ(m.WIND_FORCE_X(1, 1), -5.0);
}

TEST(WindForcing, DecreasingSeriesStops)
{
    const auto s = windPond(3);
    ModelArrays& m = *s->m;
    GlobalConditions gc = s->gc;
    gc.icon(14) = 2;
    m.WIND_SER_TIME(1) = 0.0;
    m.WIND_SER_TIME(2) = 600.0;
    m.WIND_SER_TIME(3) = 500.0;
    const std::string out = lftest::expectFatalStop([&] { checkWindConditions(m, gc); });
    EXPECT_TRUE(
        lftest::holds(out, " Wind series \"TIME_WIND\": the time of row       3 lies before that of row       2."))
        << out;
}

} // namespace
