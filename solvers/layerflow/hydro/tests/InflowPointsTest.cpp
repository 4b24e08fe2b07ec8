#include "layerflow/hydro/InflowPoints.h"
#include "layerflow/testsupport/FatalStop.h"
#include "layerflow/testsupport/Startup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace layerflow;

namespace {

using StartupPtr = std::unique_ptr<lftest::Startup>;

constexpr double kTurn = 0.5235987755982988; // 30 degrees

// A basin of 6 x 5 nodes, columns widening eastwards, turned by 30 degrees
// about the origin, 2 m deep, with an open group on its west side; the
// density model on and up to `points` inflow points.
StartupPtr basin(int points = 3)
{
    lftest::StartupInput in;
    in.mesh = lftest::gridMesh(6, 5, 20.0, 10.0);
    std::vector<int> west;
    for (int n = 1; n <= in.mesh.nnode(); ++n) {
        double& x = in.mesh.x[n - 1];
        double& y = in.mesh.y[n - 1];
        if (x == 0.0) west.push_back(n);
        x += 0.01 * x * x;
        const double u = x * std::cos(kTurn) - y * std::sin(kTurn), v = x * std::sin(kTurn) + y * std::cos(kTurn);
        x = u;
        y = v;
    }
    in.groups = {west};
    in.bed.assign(static_cast<std::size_t>(in.mesh.nnode()), -2.0);
    in.depth.assign(static_cast<std::size_t>(in.mesh.nnode()), 2.0);
    in.dimensions = [points](Dimensions& d) {
        d.NINFLOW_PT = points;
        d.NSERIES = 4;
        d.NNODE_DEN = d.NNODE;
    };
    StartupPtr s = lftest::startUp(in);
    s->gc.icon(6) = 1;
    s->gc.icon(10) = 1;
    s->gc.RELAYER_INTERVAL = 100;
    s->gc.RELAYER_COUNT = 1;
    INFLOW_NODE_DIRECTIONS(s->grid, *s->m, s->gc, s->c);
    return s;
}

// Node (i, j) of the grid.
int node(int i, int j) { return j * 6 + i + 1; }

// Point p on node n with the series (times, discharges) and, for prt = 2,
// its temperature and chlorinity.
void setPoint(lftest::Startup& s, int p, int n, const std::vector<double>& t, const std::vector<double>& q, int prt)
{
    ModelArrays& m = *s.m;
    s.gc.NINFLOW = std::max(s.gc.NINFLOW, p);
    m.INFLOW_NODE(p) = n;
    m.INFLOW_NQ(p) = static_cast<int>(t.size());
    for (std::size_t r = 0; r < t.size(); ++r) {
        m.INFLOW_QTIME(p, static_cast<int>(r) + 1) = t[r];
        m.INFLOW_Q(p, static_cast<int>(r) + 1) = q[r];
    }
    m.INFLOW_PRT(p) = prt;
    m.INFLOW_TEMP(p) = prt == 2 ? 18.0 + p : 0.0;
    m.INFLOW_CHLOR(p) = prt == 2 ? 0.5 * p : 0.0;
    matchInflowPoints(m, s.gc, m.INFLOW_NODE, s.gc.NINFLOW, m.INFLOW_POS, true);
}

double dist(const lftest::Startup& s, int a, int b)
{
    return std::hypot(s.grid.NODE_X(a) - s.grid.NODE_X(b), s.grid.NODE_Y(a) - s.grid.NODE_Y(b));
}

// The exact integral over a segment of length L of h v, both linear from
// (h0, v0) to (h1, v1).
double segmentFlux(double L, double h0, double v0, double h1, double v1)
{
    return L * (h0 * v0 / 3.0 + h0 * v1 / 6.0 + h1 * v0 / 6.0 + h1 * v1 / 3.0);
}

TEST(InflowPointFlow, WallNodesListTheirNeighboursAlongTheWall)
{
    const StartupPtr s = basin();
    const ModelArrays& m = *s->m;
    ASSERT_EQ(s->gc.BND_LIST_COUNT, 15); // 18 boundary nodes less the 3 inner open ones
    // South wall: from west to east; the domain on the left.
    struct Case {
        int n, prev, next;
    } cases[] = {
        {node(2, 0), node(1, 0), node(3, 0)},
        {node(5, 0), node(4, 0), node(5, 1)}, // south wall, south-east corner
        // Beside the corner: the corner triangle's third node is no neighbour.
        {node(4, 0), node(3, 0), node(5, 0)},
        {node(5, 2), node(5, 1), node(5, 3)},
        {node(3, 4), node(4, 4), node(2, 4)}, // east wall, north wall
        {node(0, 4), node(1, 4), node(0, 4)}, // end of the open group
        {node(0, 0), node(0, 0), node(0, 0)}, // end of the open group without a wall corner before it
    };
    for (const Case& c : cases) {
        int e = 0;
        for (int k = 1; k <= s->gc.BND_LIST_COUNT; ++k)
            if (m.BND_NODE_LIST(k) == c.n) e = k;
        ASSERT_GT(e, 0) << c.n;
        EXPECT_EQ(m.BND_PREV(e), c.prev) << c.n;
        EXPECT_EQ(m.BND_NEXT(e), c.next) << c.n;
        EXPECT_EQ(m.BND_DPREV(e), c.prev == c.n ? 0.0 : dist(*s, c.n, c.prev));
        EXPECT_EQ(m.BND_DNEXT(e), c.next == c.n ? 0.0 : dist(*s, c.n, c.next));
        if (c.prev != c.next) {
            const double len = dist(*s, c.prev, c.next);
            EXPECT_NEAR(m.BND_COS(e), (s->grid.NODE_X(c.next) - s->grid.NODE_X(c.prev)) / len, 1e-14);
            EXPECT_NEAR(m.BND_SIN(e), (s->grid.NODE_Y(c.next) - s->grid.NODE_Y(c.prev)) / len, 1e-14);
        }
    }
    for (int k = 2; k <= s->gc.BND_LIST_COUNT; ++k) EXPECT_LT(m.BND_NODE_LIST(k - 1), m.BND_NODE_LIST(k));
}

TEST(InflowPointFlow, NormalFluxThroughTheTwoHalfSegmentsIsTheDischarge)
{
    const StartupPtr s = basin();
    ModelArrays& m = *s->m;
    const int n = node(2, 0), p = node(1, 0), q = node(3, 0);
    setPoint(*s, 1, n, {0.0, 3600.0}, {2.0, 8.0}, 2);
    // The wall runs at 30 degrees; the domain lies to its left.
    const double tx = std::cos(kTurn), ty = std::sin(kTurn), nx = -ty, ny = tx;
    m.U_VEL(n, 1) = 0.37 * tx - 0.2 * nx;
    m.V_VEL(n, 1) = 0.37 * ty - 0.2 * ny;
    s->gc.TIME = 900.0;
    SET_INFLOW_POINTS(m, s->gc, s->c);
    const double Q = 2.0 + 6.0 * 900.0 / 3600.0;
    const double vn = m.U_VEL(n, 1) * nx + m.V_VEL(n, 1) * ny;
    EXPECT_NEAR(m.U_VEL(n, 1) * tx + m.V_VEL(n, 1) * ty, 0.37, 1e-14);
    // The wall neighbours carry no normal velocity.
    const double flux = segmentFlux(dist(*s, n, p), m.H_SURF(n), vn, m.H_SURF(p), 0.0) +
                        segmentFlux(dist(*s, n, q), m.H_SURF(n), vn, m.H_SURF(q), 0.0);
    EXPECT_NEAR(flux, Q, 1e-12 * Q);
    EXPECT_EQ(m.TEMPERATURE(n, 1), 19.0);
    EXPECT_EQ(m.CHLORINITY(n, 1), 0.5);

    // Outflow turns the normal velocity out of the domain.
    m.INFLOW_Q(1, 1) = m.INFLOW_Q(1, 2) = -3.0;
    SET_INFLOW_POINTS(m, s->gc, s->c);
    EXPECT_LT(m.U_VEL(n, 1) * nx + m.V_VEL(n, 1) * ny, 0.0);
    EXPECT_NEAR(m.U_VEL(n, 1) * tx + m.V_VEL(n, 1) * ty, 0.37, 1e-14);
}

TEST(InflowPointFlow, EndOfAnOpenGroupUsesItsWallSideOnly)
{
    const StartupPtr s = basin();
    ModelArrays& m = *s->m;
    const int n = node(0, 4), p = node(1, 4);
    setPoint(*s, 1, n, {0.0, 3600.0}, {4.0, 4.0}, 2);
    s->gc.TIME = 10.0;
    SET_INFLOW_POINTS(m, s->gc, s->c);
    // Area 0.25 (hp + h0) L_prev; the wall runs from p to the node.
    const double area = 0.25 * (m.H_SURF(p) + m.H_SURF(n)) * dist(*s, n, p);
    const double tx = (s->grid.NODE_X(n) - s->grid.NODE_X(p)) / dist(*s, n, p);
    const double ty = (s->grid.NODE_Y(n) - s->grid.NODE_Y(p)) / dist(*s, n, p);
    EXPECT_NEAR(-m.U_VEL(n, 1) * ty + m.V_VEL(n, 1) * tx, 4.0 / area, 1e-13);

    // The other end has no wall neighbour: no flow area, nothing set.
    const int lone = node(0, 0);
    setPoint(*s, 2, lone, {0.0, 3600.0}, {4.0, 4.0}, 2);
    m.U_VEL(lone, 1) = 0.1;
    m.TEMPERATURE(lone, 1) = 5.0;
    SET_INFLOW_POINTS(m, s->gc, s->c);
    EXPECT_EQ(m.U_VEL(lone, 1), 0.1);
    EXPECT_EQ(m.TEMPERATURE(lone, 1), 5.0);
}

TEST(InflowPointFlow, WindowWettingAndPropertiesOfThePoint)
{
    const StartupPtr s = basin();
    ModelArrays& m = *s->m;
    GlobalConditions& gc = s->gc;
    const int n = node(3, 0);
    setPoint(*s, 1, n, {100.0, 200.0}, {5.0, 5.0}, 1);
    m.TEMPERATURE(n, 1) = 12.0;
    m.CHLORINITY(n, 1) = 0.1;
    m.U_VEL(n, 1) = 0.25;
    // Outside the window nothing changes; within it, without its own
    // temperature and chlorinity (ICB_PRT = 1), the node keeps them.
    for (double t : {50.0, 250.0, 150.0}) {
        gc.TIME = t;
        SET_INFLOW_POINTS(m, gc, s->c);
        EXPECT_EQ(m.TEMPERATURE(n, 1), 12.0);
        EXPECT_EQ(m.CHLORINITY(n, 1), 0.1);
        if (t != 150.0) {
            EXPECT_EQ(m.U_VEL(n, 1), 0.25);
        }
    }
    EXPECT_NE(m.U_VEL(n, 1), 0.25);

    // A dry point node: skipped on an ordinary step; on the re-layering
    // step the node and its shallow neighbours are wetted to HMIN first.
    const int nb = node(3, 1);
    for (int k = 1; k <= m.NODE_NNBR(n); ++k) m.H_SURF(m.NODE_NBRS(n, k)) = 0.0;
    m.H_SURF(nb) = 1.0;
    m.WET_LAYER(n, 1) = 0;
    m.U_VEL(n, 1) = m.V_VEL(n, 1) = 0.0;
    SET_INFLOW_POINTS(m, gc, s->c);
    EXPECT_EQ(m.U_VEL(n, 1), 0.0);
    EXPECT_EQ(m.V_VEL(n, 1), 0.0);
    gc.RELAYER_COUNT = gc.RELAYER_INTERVAL;
    SET_INFLOW_POINTS(m, gc, s->c);
    for (int k = 1; k <= m.NODE_NNBR(n); ++k) {
        const int r = m.NODE_NBRS(n, k);
        EXPECT_EQ(m.H_SURF(r), r == nb ? 1.0 : s->c.HMIN) << r;
        if (r != nb) {
            EXPECT_EQ(m.WET_LAYER(r, 1), 1);
            EXPECT_EQ(m.NODE_STEP_COUNT(r), 1);
        }
    }
    EXPECT_NE(m.V_VEL(n, 1), 0.0);
}

TEST(InflowPointFlow, TwoPointsOnOneNodeActInOrder)
{
    const StartupPtr s = basin();
    ModelArrays& m = *s->m;
    const int n = node(4, 0);
    setPoint(*s, 1, n, {0.0, 100.0}, {1.0, 1.0}, 2);
    setPoint(*s, 2, n, {0.0, 100.0}, {3.0, 3.0}, 2);
    m.U_VEL(n, 1) = 0.3;
    m.V_VEL(n, 1) = 0.1;
    s->gc.TIME = 50.0;
    const double tx = std::cos(kTurn), ty = std::sin(kTurn);
    const double ut = m.U_VEL(n, 1) * tx + m.V_VEL(n, 1) * ty;
    SET_INFLOW_POINTS(m, s->gc, s->c);
    const double area = 0.25 * ((m.H_SURF(node(3, 0)) + m.H_SURF(n)) * dist(*s, n, node(3, 0)) +
                                (m.H_SURF(n) + m.H_SURF(node(5, 0))) * dist(*s, n, node(5, 0)));
    EXPECT_NEAR(-m.U_VEL(n, 1) * ty + m.V_VEL(n, 1) * tx, 3.0 / area, 1e-13);
    EXPECT_NEAR(m.U_VEL(n, 1) * tx + m.V_VEL(n, 1) * ty, ut, 1e-14);
    EXPECT_EQ(m.TEMPERATURE(n, 1), 20.0);
}

TEST(InflowPointFlow, PointOffTheClosedBoundaryAndBackwardSeriesStop)
{
    const StartupPtr s = basin();
    ModelArrays& m = *s->m;
    for (int n : {node(2, 2), node(0, 2)}) { // interior, open boundary
        s->gc.NINFLOW = 1;
        m.INFLOW_NODE(1) = n;
        const std::string out =
            lftest::expectFatalStop([&] { matchInflowPoints(m, s->gc, m.INFLOW_NODE, 1, m.INFLOW_POS, true); });
        EXPECT_EQ(out, lftest::stopLines({" Inflow point    1: node" + std::string(n < 10 ? "         " : "        ") +
                                          std::to_string(n) + " is not a node of the closed boundary (code 1 or 3)."}));
    }
    m.INFLOW_NODE(1) = node(2, 0);
    m.INFLOW_NQ(1) = 3;
    m.INFLOW_QTIME(1, 1) = 0.0;
    m.INFLOW_QTIME(1, 2) = 60.0;
    m.INFLOW_QTIME(1, 3) = 30.0;
    const std::string out =
        lftest::expectFatalStop([&] { matchInflowPoints(m, s->gc, m.INFLOW_NODE, 1, m.INFLOW_POS, true); });
    EXPECT_EQ(out, lftest::stopLines({" Inflow point    1 (node         3): the series \"ETCBQQ_00\" goes back in "
                                      "time at row       3."}));
}

} // namespace
