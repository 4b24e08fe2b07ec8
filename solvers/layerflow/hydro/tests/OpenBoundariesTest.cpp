#include "layerflow/hydro/OpenBoundaries.h"
#include "layerflow/mesh/BoundaryNormals.h"
#include "layerflow/testsupport/FatalStop.h"
#include "layerflow/testsupport/Startup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

using namespace layerflow;

namespace {

using StartupPtr = std::unique_ptr<lftest::Startup>;

constexpr double kPi = 3.141592653589793;

// A channel 100 m long (x) and 40 m wide (y) on a 6 x 5 grid, its bed
// sloping across from -3 m (y = 0) to -1 m (y = 40), at rest at level 0.
// Group 1 is the west end (x = 0), group 2 the east end (x = 100);
// `stretch` spaces the rows unevenly. `conditions` fills the boundary
// conditions before the mesh passes, as the readers do.
StartupPtr channel(int layers, const std::function<void(lftest::Startup&)>& conditions, int nseries = 4,
                   bool stretch = false)
{
    lftest::StartupInput in;
    in.mesh = lftest::gridMesh(6, 5, 20.0, 10.0);
    for (double& y : in.mesh.y) {
        in.bed.push_back(-3.0 + 0.05 * y);
        if (stretch) y += 0.02 * y * y;
    }
    for (double b : in.bed) in.depth.push_back(-b);
    std::vector<int> west, east;
    for (int n = 1; n <= in.mesh.nnode(); ++n) {
        if (in.mesh.x[n - 1] == 0.0) west.insert(west.begin(), n);
        if (in.mesh.x[n - 1] == 100.0) east.insert(east.begin(), n);
    }
    in.groups = {west, east};
    if (layers == 2) in.layerDepths = {1.0};
    in.dimensions = [nseries](Dimensions& d) {
        d.NSERIES = nseries;
        d.NTIDE_CONST = 2;
    };
    in.beforeMesh = conditions;
    StartupPtr s = lftest::startUp(in);
    s->gc.RELAYER_INTERVAL = 100;
    s->gc.RELAYER_COUNT = 1;
    return s;
}

// Series row r of a condition table pair.
void setSeries(solver::FArray<double, 2>& t, solver::FArray<double, 2>& v, int r, const std::vector<double>& times,
               const std::vector<double>& values)
{
    for (std::size_t p = 0; p < times.size(); ++p) {
        t(r, static_cast<int>(p) + 1) = times[p];
        v(r, static_cast<int>(p) + 1) = values[p];
    }
}

// Group g's nodes in boundary order.
std::vector<int> groupNodes(const ModelArrays& m, int g)
{
    std::vector<int> out;
    for (int j = 1; j <= m.BND_NNODE(g); ++j) out.push_back(m.BND_NODES(g, j));
    return out;
}

// Thickness of layer k at node n, the surface layer by H_SURF.
double thick(const ModelArrays& m, int n, int k) { return k == 1 ? m.H_SURF(n) : m.LAYER_THICK(n, k); }

// Discharge across the group along direction (nx, ny): over every segment
// and layer, the trapezoid face area 0.5 L (h_p + h_q) times the mean
// normal velocity of the two ends, each half of the face carrying its own
// end's velocity.
double faceDischarge(const lftest::Startup& s, int g, double nx, double ny)
{
    const ModelArrays& m = *s.m;
    const auto b = groupNodes(m, g);
    double q = 0.0;
    for (std::size_t i = 0; i + 1 < b.size(); ++i) {
        const int p = b[i], r = b[i + 1];
        const double len = std::hypot(s.grid.NODE_X(r) - s.grid.NODE_X(p), s.grid.NODE_Y(r) - s.grid.NODE_Y(p));
        for (int k = 1; k <= std::min(m.NODE_NLAYER(p), m.NODE_NLAYER(r)); ++k) {
            const double up = nx * m.U_VEL(p, k) + ny * m.V_VEL(p, k);
            const double ur = nx * m.U_VEL(r, k) + ny * m.V_VEL(r, k);
            q += 0.25 * len * (thick(m, p, k) + thick(m, r, k)) * (up + ur);
        }
    }
    return q;
}

// ---- Tide and level series ----

TEST(LevelBoundaries, TideIsTheSumOfItsConstituentsWithPhasesByArcLength)
{
    // M2 and S2 on the east end; the phases run from PHASE_S at the first
    // node (south, the domain on the left) to PHASE_N at the last.
    const double period[2] = {12.42, 12.0}, amp[2] = {0.8, 0.3}, mean[2] = {0.1, 0.05}, ps[2] = {0.0, 600.0},
                 pn[2] = {1800.0, -900.0};
    const StartupPtr s = channel(
        1,
        [&](lftest::Startup& st) {
            ModelArrays& m = *st.m;
            st.gc.NTIDE_BC = 1;
            m.BND_TYPE(2) = 1;
            m.TIDE_GROUP(1) = 2;
            m.TIDE_COUNT(1) = 2;
            for (int k = 1; k <= 2; ++k) {
                m.T_PERIOD(1, k) = period[k - 1];
                m.AMPLITUDE(1, k) = amp[k - 1];
                m.AVRG_WELE(1, k) = mean[k - 1];
                m.PHASE_S(1, k) = ps[k - 1];
                m.PHASE_N(1, k) = pn[k - 1];
                m.TIDE_OMEGA(1, k) = 2.0 * kPi / (3600.0 * period[k - 1]);
            }
        },
        4, true);
    ModelArrays& m = *s->m;
    // The east nodes from south to north and their arc lengths.
    std::vector<int> east;
    for (int n = 1; n <= s->grid.nnode(); ++n)
        if (s->grid.NODE_X(n) == 100.0) east.push_back(n);
    std::vector<double> arc = {0.0};
    for (std::size_t i = 1; i < east.size(); ++i)
        arc.push_back(arc.back() + s->grid.NODE_Y(east[i]) - s->grid.NODE_Y(east[i - 1]));
    for (double t = 0.0; t <= 48.0 * 3600.0; t += 1234.5) {
        s->gc.TIME = t;
        SET_TIDE_LEVEL_BC(m, s->gc, s->c);
        for (std::size_t i = 0; i < east.size(); ++i) {
            double eta = 0.0;
            for (int k = 0; k < 2; ++k) {
                const double phase = ps[k] + (pn[k] - ps[k]) * arc[i] / arc.back();
                eta += mean[k] + amp[k] * std::sin(2.0 * kPi / (3600.0 * period[k]) * (t - phase));
            }
            const int n = east[i];
            EXPECT_NEAR(m.Z_BOT(n, 1) + m.H_SURF(n), eta, 1e-12) << "t " << t << " node " << n;
        }
    }
}

TEST(LevelBoundaries, LevelSeriesInterpolatesHoldsItsLastValueAndIsZeroOutside)
{
    const StartupPtr s = channel(1, [](lftest::Startup& st) {
        ModelArrays& m = *st.m;
        st.gc.NLEVEL_BC = 2;
        m.BND_TYPE(1) = 2;
        m.BND_TYPE(2) = 2;
        m.LEVEL_GROUP(1) = 2;
        m.LEVEL_GROUP_TYPE(1) = 2;
        m.LEVEL_SER_LEN(1) = 4;
        setSeries(m.TIME_EL_OUT, m.ELV_OUT, 1, {0.0, 3600.0, 7200.0, 72000.0}, {-0.5, 0.5, 0.2, 0.2});
        // A jump at 3600 s: two rows at one time.
        m.LEVEL_GROUP(2) = 1;
        m.LEVEL_GROUP_TYPE(2) = 2;
        m.LEVEL_SER_LEN(2) = 4;
        setSeries(m.TIME_EL_OUT, m.ELV_OUT, 2, {0.0, 3600.0, 3600.0, 36000.0}, {0.0, -0.4, 0.6, 0.6});
    });
    ModelArrays& m = *s->m;
    struct Case {
        double time, east, west;
    } cases[] = {
        {1800.0, 0.0, -0.2}, {3600.0, 0.5, 0.6},  {5400.0, 0.35, 0.6},
        {50000.0, 0.2, 0.0}, {72000.0, 0.2, 0.0}, {72001.0, 0.0, 0.0}, // after the tail point: level 0
    };
    for (const Case& c : cases) {
        s->gc.TIME = c.time;
        SET_LEVEL_SERIES_BC(m, s->gc, s->c);
        for (int g = 1; g <= 2; ++g)
            for (int n : groupNodes(m, g)) {
                const double eta = g == 1 ? c.west : c.east, z = m.Z_BOT(n, 1);
                EXPECT_NEAR(m.H_SURF(n), eta - s->c.HMIN >= z ? eta - z : s->c.HMIN, 1e-14) << c.time << " " << n;
            }
    }
}

TEST(LevelBoundaries, ReLayeringStepWetsAndDriesByLayerRule)
{
    for (bool tide : {false, true}) {
        const StartupPtr s = channel(2, [tide](lftest::Startup& st) {
            ModelArrays& m = *st.m;
            m.BND_TYPE(2) = tide ? 1 : 2;
            if (tide) {
                st.gc.NTIDE_BC = 1;
                m.TIDE_GROUP(1) = 2;
                m.TIDE_COUNT(1) = 1;
                m.AVRG_WELE(1, 1) = -1.0; // T_PERIOD 0: the mean alone
            } else {
                st.gc.NLEVEL_BC = 1;
                m.LEVEL_GROUP(1) = 2;
                m.LEVEL_GROUP_TYPE(1) = 2;
                m.LEVEL_SER_LEN(1) = 2;
                setSeries(m.TIME_EL_OUT, m.ELV_OUT, 1, {0.0, 1e6}, {-1.0, -1.0});
            }
        });
        ModelArrays& m = *s->m;
        GlobalConditions& gc = s->gc;
        const double eta = -1.0, hmin = s->c.HMIN;
        auto run = [&] { tide ? SET_TIDE_LEVEL_BC(m, gc, s->c) : SET_LEVEL_SERIES_BC(m, gc, s->c); };
        // Lower faces of the surface layer across the level: two wet, one
        // exactly HMIN below it (wet with HMIN), two dry.
        const auto east = groupNodes(m, 2);
        const double zs[5] = {-1.6, -1.3, eta - hmin, -0.7, -0.4};
        for (std::size_t j = 0; j < east.size(); ++j) {
            const int n = east[j];
            m.Z_BOT(n, 1) = zs[j];
            m.H_SURF(n) = 0.7;
            m.U_VEL(n, 1) = m.V_VEL(n, 1) = 0.3;
            m.U_VEL(n, 2) = m.V_VEL(n, 2) = 0.2;
            m.WET_LAYER(n, 2) = 1;
            m.NODE_STEP_COUNT(n) = 7;
        }
        // Ordinary step: wet nodes take the level or HMIN, nobody dries.
        run();
        for (int n : east) {
            EXPECT_EQ(m.WET_LAYER(n, 1), 1);
            EXPECT_EQ(m.H_SURF(n), std::max(eta - m.Z_BOT(n, 1), hmin));
            EXPECT_EQ(m.NODE_STEP_COUNT(n), 7);
        }
        // Re-layering step.
        gc.RELAYER_COUNT = gc.RELAYER_INTERVAL;
        run();
        int dried = 0, kept = 0;
        for (int n : east) {
            const double z = m.Z_BOT(n, 1);
            if (eta - hmin >= z) {
                ++kept;
                EXPECT_EQ(m.H_SURF(n), eta - z);
                EXPECT_EQ(m.WET_LAYER(n, 1), 1);
                EXPECT_EQ(m.NODE_STEP_COUNT(n), 1);
                continue;
            }
            ++dried;
            EXPECT_EQ(m.H_SURF(n), 0.0);
            EXPECT_EQ(m.WET_LAYER(n, 1), 0);
            EXPECT_EQ(m.U_VEL(n, 1), 0.0);
            EXPECT_EQ(m.WET_LAYER(n, 2), tide ? 1 : 0) << n;
            EXPECT_EQ(m.U_VEL(n, 2), tide ? 0.2 : 0.0) << n;
            EXPECT_EQ(m.NODE_STEP_COUNT(n), tide ? 1 : 7) << n;
        }
        EXPECT_EQ(kept, 3);
        EXPECT_EQ(dried, 2);
        // A dry node stays dry on an ordinary step even when the level rises.
        gc.RELAYER_COUNT = 3;
        const int n = east.back();
        ASSERT_EQ(m.WET_LAYER(n, 1), 0);
        if (tide)
            m.AVRG_WELE(1, 1) = 5.0;
        else
            m.ELV_OUT(1, 1) = m.ELV_OUT(1, 2) = 5.0;
        run();
        EXPECT_EQ(m.H_SURF(n), 0.0);
        EXPECT_EQ(m.WET_LAYER(n, 1), 0);
    }
}

TEST(LevelBoundaries, SeriesThatDoNotCoverTheRunStop)
{
    const StartupPtr s = channel(1, [](lftest::Startup& st) {
        ModelArrays& m = *st.m;
        st.gc.NLEVEL_BC = 1;
        st.gc.NDISCH_BC = 1;
        m.BND_TYPE(1) = 3;
        m.BND_TYPE(2) = 2;
        m.LEVEL_GROUP(1) = 2;
        m.LEVEL_SER_LEN(1) = 3;
        setSeries(m.TIME_EL_OUT, m.ELV_OUT, 1, {0.0, 3600.0, 36000.0}, {0.0, 0.5, 0.5});
        m.DISCH_GROUP(1) = 1;
        m.DISCH_SER_LEN(1) = 3;
        setSeries(m.HYDRO_TIME, m.HYDRO_QQ, 1, {100.0, 3600.0, 36000.0}, {1.0, 5.0, 5.0});
    });
    ModelArrays& m = *s->m;
    GlobalConditions gc = s->gc;
    gc.START_TIME = 100.0;
    gc.END_TIME = 36000.0;
    checkBoundarySeries(m, gc); // both cover the run, the tail point included

    struct Case {
        double start, end;
        std::function<void()> change;
        std::string message;
    } cases[] = {
        {0.0, 36000.0, [] {},
         " Boundary group   1: the series \"HYDOR_Q\" runs from     100.000 to   36000.000 s and does not cover the "
         "run from       0.000 to   36000.000 s."},
        {100.0, 40000.0, [] {},
         " Boundary group   2: the series \"HYDOR_ELV_OUT\" runs from       0.000 to   36000.000 s and does not "
         "cover the run from     100.000 to   40000.000 s."},
        {100.0, 100.0, [&] { m.TIME_EL_OUT(1, 3) = 3000.0; },
         " Boundary group   2: the series \"HYDOR_ELV_OUT\" goes back in time at row       3."},
    };
    for (const Case& c : cases) {
        gc.START_TIME = c.start;
        gc.END_TIME = c.end;
        c.change();
        const std::string out = lftest::expectFatalStop([&] { checkBoundarySeries(m, gc); });
        EXPECT_EQ(out, lftest::stopLines({c.message}));
    }
}

TEST(LevelBoundaries, ConditionNamingNoGroupStops)
{
    const StartupPtr s = channel(1, [](lftest::Startup&) {});
    ModelArrays& m = *s->m;
    GlobalConditions gc = s->gc;
    gc.NDISCH_BC = 1;
    m.DISCH_GROUP(1) = 9;
    const std::string out = lftest::expectFatalStop([&] { SET_DISCHARGE_BC(s->grid, m, gc, s->c); });
    EXPECT_EQ(out, lftest::stopLines({" DISCH_GROUP(1) =     9 names no boundary group of 1 ..     2."}));
}

// ---- Discharge ----

// A discharge boundary at the west end (kind 3 or 5) with the hydrograph
// 10 -> 70 m3/s over the first hour.
StartupPtr dischargeChannel(int layers, int kind)
{
    return channel(layers, [kind](lftest::Startup& st) {
        ModelArrays& m = *st.m;
        st.gc.NDISCH_BC = 1;
        m.BND_TYPE(1) = kind;
        m.DISCH_GROUP(1) = 1;
        m.DISCH_SER_LEN(1) = 3;
        setSeries(m.HYDRO_TIME, m.HYDRO_QQ, 1, {0.0, 3600.0, 36000.0}, {10.0, 70.0, 70.0});
        // The inner neighbours are listed by the mesh passes that follow.
    });
}

TEST(DischargeBoundary, FaceDischargeEqualsTheHydrographAndFlowsInAlongTheNormal)
{
    for (int layers : {1, 2}) {
        const StartupPtr s = dischargeChannel(layers, 5);
        ModelArrays& m = *s->m;
        s->gc.TIME = 1000.0;
        SET_DISCHARGE_BC(s->grid, m, s->gc, s->c);
        const double q = 10.0 + 60.0 * (1000.0 / 3600.0);
        // One layer: the trapezoid faces carry the hydrograph exactly.
        if (layers == 1) {
            EXPECT_NEAR(faceDischarge(*s, 1, 1.0, 0.0), q, 1e-12 * q);
        }
        // The west end runs along y; the domain lies at +x.
        for (int n : groupNodes(m, 1))
            for (int k = 1; k <= m.NODE_NLAYER(n); ++k) {
                EXPECT_GT(m.U_VEL(n, k), 0.0) << n << " " << k;
                EXPECT_EQ(m.V_VEL(n, k), 0.0);
            }
        // A negative discharge flows out.
        m.HYDRO_QQ(1, 1) = -10.0;
        m.HYDRO_QQ(1, 2) = -10.0;
        SET_DISCHARGE_BC(s->grid, m, s->gc, s->c);
        for (int n : groupNodes(m, 1)) EXPECT_LT(m.U_VEL(n, 1), 0.0);
        if (layers == 1) {
            EXPECT_NEAR(faceDischarge(*s, 1, 1.0, 0.0), -10.0, 1e-12 * 10.0);
        }
    }
}

TEST(DischargeBoundary, TwoEqualLayersStandAsTheLogProfile)
{
    const StartupPtr s = dischargeChannel(2, 5);
    ModelArrays& m = *s->m;
    s->gc.TIME = 3600.0;
    SET_DISCHARGE_BC(s->grid, m, s->gc, s->c);
    // The node at y = 20 m is 2 m deep: two layers of 1 m.
    int mid = 0;
    for (int n : groupNodes(m, 1))
        if (s->grid.NODE_Y(n) == 20.0) mid = n;
    ASSERT_EQ(m.NODE_NLAYER(mid), 2);
    ASSERT_EQ(m.H_SURF(mid), 1.0);
    ASSERT_EQ(m.LAYER_THICK(mid, 2), 1.0);
    EXPECT_NEAR(m.U_VEL(mid, 1) / m.U_VEL(mid, 2), std::log10(11.0) / std::log10(6.0), 1e-14);
    // The node's share c = w Q / A with the weights and the area recomputed.
    const auto b = groupNodes(m, 1);
    auto depth = [&](int n) { return m.H_SURF(n) + (m.NODE_NLAYER(n) >= 2 ? m.COLUMN_HEIGHT(n, 2) : 0.0); };
    double dmax = 0.0;
    for (int n : b) dmax = std::max(dmax, depth(n));
    auto weight = [&](int n) { return std::log10(depth(n) + 1.0) / std::log10(dmax + 1.0); };
    double area = 0.0;
    for (std::size_t i = 0; i + 1 < b.size(); ++i) {
        const double len = std::abs(s->grid.NODE_Y(b[i + 1]) - s->grid.NODE_Y(b[i]));
        for (int k = 1; k <= 2; ++k)
            if (k <= std::min(m.NODE_NLAYER(b[i]), m.NODE_NLAYER(b[i + 1])))
                area += 0.25 * len * (thick(m, b[i], k) + thick(m, b[i + 1], k)) * (weight(b[i]) + weight(b[i + 1]));
    }
    // Each node carries c D, times one factor for the whole group that
    // makes the faces (half segments of unequal layers) carry Q: here
    // within 1 % of 1.
    ASSERT_EQ(depth(mid), 2.0);
    auto carried = [&](int n) {
        double sum = 0.0;
        for (int k = 1; k <= m.NODE_NLAYER(n); ++k) sum += m.U_VEL(n, k) * thick(m, n, k);
        return sum / (weight(n) * 70.0 / area * depth(n));
    };
    const double factor = carried(mid);
    EXPECT_NEAR(factor, 1.0, 0.01);
    for (int n : b)
        if (depth(n) > 0.0) {
            EXPECT_NEAR(carried(n), factor, 1e-12) << n;
        }
}

// A pure discharge group takes the mean level of its inner neighbours, and
// the water this takes from its nodes goes to those neighbours: the volume
// over the lumped areas is kept (before, the level made or lost water).
TEST(DischargeBoundary, PureDischargeGroupTakesTheMeanLevelOfItsInnerNeighboursAndKeepsTheVolume)
{
    const StartupPtr s = dischargeChannel(1, 3);
    ModelArrays& m = *s->m;
    auto volume = [&] {
        double v = 0.0;
        for (int n = 1; n <= s->grid.nnode(); ++n) v += m.LUMPED_MASS(n, 1) * m.H_SURF(n);
        return v;
    };
    for (int n : groupNodes(m, 1)) m.H_SURF(n) += 0.3 + 0.01 * s->grid.NODE_Y(n);
    const double before = volume();
    s->gc.TIME = 0.0;
    SET_DISCHARGE_BC(s->grid, m, s->gc, s->c);
    const auto b = groupNodes(m, 1);
    for (std::size_t i = 1; i < b.size(); ++i) {
        EXPECT_NEAR(m.Z_BOT(b[i], 1) + m.H_SURF(b[i]), m.Z_BOT(b[0], 1) + m.H_SURF(b[0]), 1e-14);
        EXPECT_EQ(m.LAYER_THICK(b[i], 1), m.H_SURF(b[i]));
    }
    EXPECT_NEAR(volume(), before, 1e-12 * before);
    EXPECT_NEAR(faceDischarge(*s, 1, 1.0, 0.0), 10.0, 1e-12 * 10.0);
}

TEST(DischargeBoundary, NoWetCrossSectionGivesVelocityZero)
{
    const StartupPtr s = dischargeChannel(1, 5);
    ModelArrays& m = *s->m;
    s->gc.TIME = 600.0;
    // Every group node without water: depth 0, no weight, no area.
    for (int n : groupNodes(m, 1)) {
        m.H_SURF(n) = 0.0;
        m.U_VEL(n, 1) = m.V_VEL(n, 1) = 0.5;
    }
    SET_DISCHARGE_BC(s->grid, m, s->gc, s->c);
    for (int n : groupNodes(m, 1)) {
        EXPECT_EQ(m.U_VEL(n, 1), 0.0);
        EXPECT_EQ(m.V_VEL(n, 1), 0.0);
    }
    // No active node: the same.
    for (int n : groupNodes(m, 1)) m.ACTIVE_LAYER(n, 1) = 0;
    SET_DISCHARGE_BC(s->grid, m, s->gc, s->c);
    for (int n : groupNodes(m, 1)) EXPECT_EQ(m.U_VEL(n, 1), 0.0);
}

// ---- H-Q ----

StartupPtr hqChannel(int layers, double a, double b)
{
    return channel(layers, [a, b](lftest::Startup& st) {
        ModelArrays& m = *st.m;
        st.gc.NHQ_BC = 1;
        m.BND_TYPE(2) = 4;
        m.HQ_GROUP(1) = 2;
        m.H_Q_PARM_A(1) = a;
        m.H_Q_PARM_B(1) = b;
    });
}

TEST(HqBoundary, LevelFromTheOutflowAndUnitDischargeKept)
{
    for (int layers : {1, 2}) {
        const StartupPtr s = hqChannel(layers, 8.0, 0.9);
        ModelArrays& m = *s->m;
        const auto east = groupNodes(m, 2);
        int i = 0;
        for (int n : east)
            for (int k = 1; k <= m.NODE_NLAYER(n); ++k) {
                m.U_VEL(n, k) = 0.4 + 0.1 * i++ - 0.05 * k;
                m.V_VEL(n, k) = 0.3 * k;
            }
        const double q = faceDischarge(*s, 2, 1.0, 0.0); // outflow: +x at the east end
        ASSERT_GT(q, 0.0);
        std::vector<double> unit;
        for (int n : east) unit.push_back(m.U_VEL(n, 1) * m.H_SURF(n));
        SET_HQ_BC(m, s->gc, s->c);
        const double eta = std::sqrt(q / 8.0) - 0.9;
        for (std::size_t j = 0; j < east.size(); ++j) {
            const int n = east[j];
            const double z = m.Z_BOT(n, 1);
            EXPECT_NEAR(m.H_SURF(n), eta - s->c.HMIN >= z ? eta - z : s->c.HMIN, 1e-12) << layers << " " << n;
            EXPECT_NEAR(m.U_VEL(n, 1) * m.H_SURF(n), unit[j], 1e-12) << layers << " " << n;
        }
    }
}

TEST(HqBoundary, StillWaterInflowAndNoLevelCases)
{
    // All velocities 0: level -B.
    {
        const StartupPtr s = hqChannel(1, 8.0, 2.0);
        ModelArrays& m = *s->m;
        SET_HQ_BC(m, s->gc, s->c);
        int floored = 0;
        for (int n : groupNodes(m, 2)) {
            const double z = m.Z_BOT(n, 1), want = -2.0 - z >= s->c.HMIN ? -2.0 - z : s->c.HMIN;
            floored += want == s->c.HMIN;
            EXPECT_EQ(m.H_SURF(n), want);
            EXPECT_EQ(m.U_VEL(n, 1), 0.0);
        }
        EXPECT_GT(floored, 0);
    }
    // Net inflow: every wet node HMIN, velocity times old thickness / HMIN.
    {
        const StartupPtr s = hqChannel(1, 8.0, 0.0);
        ModelArrays& m = *s->m;
        std::vector<double> old;
        for (int n : groupNodes(m, 2)) {
            m.U_VEL(n, 1) = -0.2;
            old.push_back(m.H_SURF(n));
        }
        SET_HQ_BC(m, s->gc, s->c);
        const auto east = groupNodes(m, 2);
        for (std::size_t j = 0; j < east.size(); ++j) {
            EXPECT_EQ(m.H_SURF(east[j]), s->c.HMIN);
            EXPECT_NEAR(m.U_VEL(east[j], 1), -0.2 * old[j] / s->c.HMIN, 1e-12);
        }
    }
    // A = 0: level 0. An active node dry in layer 1 with no thickness keeps
    // it and gets velocity 0.
    {
        const StartupPtr s = hqChannel(1, 0.0, 5.0);
        ModelArrays& m = *s->m;
        const auto east = groupNodes(m, 2);
        const int dry = east.front();
        m.WET_LAYER(dry, 1) = 0;
        m.H_SURF(dry) = 0.0;
        for (int n : east) m.U_VEL(n, 1) = 0.3;
        SET_HQ_BC(m, s->gc, s->c);
        EXPECT_EQ(m.H_SURF(dry), 0.0);
        EXPECT_EQ(m.U_VEL(dry, 1), 0.0);
        for (int n : east)
            if (n != dry) {
                EXPECT_NEAR(m.Z_BOT(n, 1) + m.H_SURF(n), 0.0, 1e-15);
            }
    }
}

} // namespace
