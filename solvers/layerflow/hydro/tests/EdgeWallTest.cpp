#include "HydroTestSupport.h"
#include "Quadrature.h"

#include "layerflow/hydro/EdgeLists.h"
#include "layerflow/hydro/LayerLists.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace layerflow;
using namespace hydrotest;

namespace {

using StartupPtr = std::unique_ptr<lftest::Startup>;

bool isOpen(int code) { return code == 2 || code == 3; }

// The basin with its west side as an open boundary, one layer, and a
// random wet region around its west half.
StartupPtr wetRegion(unsigned seed)
{
    lftest::StartupInput in;
    in.mesh = basinMesh(2000.0);
    in.groups = {nodesWhere(
        in.mesh, [](double x, double) { return x == 0; }, [](double, double y) { return -y; })};
    in.depth.assign(static_cast<std::size_t>(in.mesh.nnode()), 1.0);
    StartupPtr s = lftest::startUp(in);
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    ModelArrays& m = *s->m;
    for (int n = 1; n <= s->grid.nnode(); ++n) {
        const double x = s->grid.NODE_X(n), y = s->grid.NODE_Y(n);
        const double r = std::hypot(x - 250, y - 500) / 450;
        m.WET_LAYER(n, 1) = r < 1 && u(rng) > 0.12 * r ? 1 : 0;
    }
    SETLY1(s->grid, m, s->gc);
    return s;
}

TEST(EdgeLists, ShoreNodesAreTheVerticesOfTheWetUnion)
{
    for (unsigned seed : {1u, 2u, 3u}) {
        const StartupPtr s = wetRegion(seed);
        ModelArrays& m = *s->m;
        FIND_SHORE_NODES(s->grid, m, s->gc, s->c);
        std::vector<int> active;
        for (int p = 1; p <= m.LAYER_NELEM(1); ++p) active.push_back(m.ELEM_LIST(p));
        ASSERT_GT(active.size(), 50u);
        const auto rings = unionRings(s->grid, active);
        // Vertices met once on the union boundary, less open-boundary nodes
        // whose two boundary neighbours are open-boundary nodes as well.
        std::map<int, int> seen;
        std::map<int, std::pair<int, int>> around;
        for (const auto& r : rings)
            for (std::size_t i = 0; i + 1 < r.size(); ++i) {
                ++seen[r[i]];
                around[r[i]] = {r[i == 0 ? r.size() - 2 : i - 1], r[i + 1]};
            }
        NodeSet expected, touching;
        for (const auto& [n, count] : seen) {
            if (count > 1) {
                touching.insert(n);
                continue;
            }
            const auto [a, b] = around[n];
            if (m.NODE_CODE(n) == 2 && isOpen(m.NODE_CODE(a)) && isOpen(m.NODE_CODE(b))) continue;
            expected.insert(n);
        }
        NodeSet listed;
        for (int j = 1; j <= m.LAYER_EDGE_COUNT(1); ++j) {
            const int n = m.LAYER_EDGE_NODE(j, 1);
            if (j > 1) {
                EXPECT_LT(m.LAYER_EDGE_NODE(j - 1, 1), n);
            }
            EXPECT_EQ(m.LAYER_EDGE_FLAG(n, 1), 1);
            if (!touching.count(n)) listed.insert(n);
        }
        EXPECT_EQ(listed, expected) << "seed " << seed;
        int flagged = 0;
        for (int n = 1; n <= s->grid.nnode(); ++n) flagged += m.LAYER_EDGE_FLAG(n, 1);
        EXPECT_EQ(flagged, m.LAYER_EDGE_COUNT(1));
    }
}

TEST(EdgeLists, WallKeepsOnlyTheTangentialVelocityOnce)
{
    const StartupPtr s = wetRegion(4);
    ModelArrays& m = *s->m;
    FIND_SHORE_NODES(s->grid, m, s->gc, s->c);
    std::mt19937 rng(9);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (int n = 1; n <= s->grid.nnode(); ++n) {
        m.U_VEL(n, 1) = u(rng);
        m.V_VEL(n, 1) = u(rng);
    }
    auto inner = m.U_VEL;
    WALL_TANGENT(s->grid, m, m.U_VEL, m.V_VEL, s->gc, s->c);
    int zeroed = 0;
    for (int j = 1; j <= m.LAYER_EDGE_COUNT(1); ++j) {
        const int n = m.LAYER_EDGE_NODE(j, 1), p = m.LAYER_EDGE_END1(j, 1), q = m.LAYER_EDGE_END2(j, 1);
        const double dx = s->grid.NODE_X(q) - s->grid.NODE_X(p), dy = s->grid.NODE_Y(q) - s->grid.NODE_Y(p);
        const double across = (-dy * m.U_VEL(n, 1) + dx * m.V_VEL(n, 1)) / std::hypot(dx, dy);
        EXPECT_NEAR(across, 0.0, 1e-14) << n;
        zeroed += m.U_VEL(n, 1) == 0.0 && m.V_VEL(n, 1) == 0.0;
    }
    EXPECT_GT(zeroed, 0); // some sharp corners
    for (int n = 1; n <= s->grid.nnode(); ++n)
        if (!m.LAYER_EDGE_FLAG(n, 1)) {
            EXPECT_EQ(m.U_VEL(n, 1), inner(n, 1));
        }
    const auto u1 = m.U_VEL, v1 = m.V_VEL;
    WALL_TANGENT(s->grid, m, m.U_VEL, m.V_VEL, s->gc, s->c);
    for (int n = 1; n <= s->grid.nnode(); ++n) {
        EXPECT_NEAR(m.U_VEL(n, 1), u1(n, 1), 1e-15);
        EXPECT_NEAR(m.V_VEL(n, 1), v1(n, 1), 1e-15);
    }
}

// A boundary node 1 at the origin with `count` neighbours spread over
// `sweep` degrees: its wall corner opens by `sweep`.
Mesh cornerMesh(int count, double sweep)
{
    Mesh m;
    m.x.push_back(0);
    m.y.push_back(0);
    for (int i = 0; i < count; ++i) {
        const double a = i * sweep / (count - 1) * lftest::kPi / 180;
        m.x.push_back(10 * std::cos(a));
        m.y.push_back(10 * std::sin(a));
    }
    for (int i = 2; i <= count; ++i) m.triangles.insert(m.triangles.end(), {1, i, i + 1});
    return m;
}

TEST(EdgeLists, CornerTable)
{
    const struct {
        int count;
        double sweep;
        bool corner;
        std::vector<std::vector<int>> groups;
    } cases[] = {
        {4, 80, true, {}}, {4, 90, false, {}},    {4, 270, false, {}},
        {2, 60, true, {}}, {4, 80, false, {{5}}}, // an open-boundary neighbour: always projected
    };
    for (const auto& c : cases) {
        lftest::StartupInput in;
        in.mesh = cornerMesh(c.count, c.sweep);
        in.groups = c.groups;
        in.depth.assign(static_cast<std::size_t>(in.mesh.nnode()), 2.0);
        in.layerDepths = {1.0};
        const StartupPtr s = lftest::startUp(in);
        ModelArrays& m = *s->m;
        SCOPED_TRACE(c.sweep);
        LAYER_EDGE_DIRECTIONS(s->grid, m, s->gc, s->c);
        for (int L = 1; L <= 2; ++L) {
            ASSERT_GE(m.LAYER_EDGE_COUNT(L), 1);
            EXPECT_EQ(m.LAYER_EDGE_NODE(1, L), 1);
            // The tangent runs from the previous to the next boundary node.
            EXPECT_EQ(m.LAYER_EDGE_END1(1, L), c.count + 1);
            EXPECT_EQ(m.LAYER_EDGE_END2(1, L), 2);
        }
        EXPECT_EQ(m.ACTIVE_LAYER(1, 1), 1);
        EXPECT_EQ(m.ACTIVE_LAYER(1, 2), c.corner ? 0 : 1);

        for (int L = 1; L <= 2; ++L) {
            m.U_VEL(1, L) = 1.0;
            m.V_VEL(1, L) = 0.5;
        }
        m.ACTIVE_LAYER(1, 2) = 1;
        WALL_TANGENT_LOWER(s->grid, m, m.U_VEL, m.V_VEL, s->gc, s->c);
        EXPECT_EQ(m.U_VEL(1, 1), 1.0); // layer 1 is not touched
        EXPECT_EQ(m.ACTIVE_LAYER(1, 2), c.corner ? 0 : 1);
        WALL_TANGENT(s->grid, m, m.U_VEL, m.V_VEL, s->gc, s->c);
        for (int L = 1; L <= 2; ++L) {
            const double cs = m.LAYER_EDGE_COS(1, L), sn = m.LAYER_EDGE_SIN(1, L);
            const double along = c.corner ? 0.0 : cs * 1.0 + sn * 0.5;
            EXPECT_NEAR(m.U_VEL(1, L), cs * along, 1e-15);
            EXPECT_NEAR(m.V_VEL(1, L), sn * along, 1e-15);
        }
    }
}

// A wall vertex (node 1 of cornerMesh) whose two wall neighbours stand in
// water of different depths, two layers: the velocity the walls leave it
// carries no water out of either layer across its two wall edges (the
// Galerkin divergence of h u over its triangles, with u given at node 1
// alone, sums to 0), and keeps a component along the walls. On a straight
// wall that is the wall's own direction.
TEST(EdgeLists, AWallVertexCarriesNoFlowOutOfItsLayers)
{
    for (const auto& [count, sweep] : {std::pair{4, 90.0}, std::pair{6, 150.0}, std::pair{5, 180.0}}) {
        lftest::StartupInput in;
        in.mesh = cornerMesh(count, sweep);
        // 3 m at the vertex, deeper towards its first wall neighbour.
        for (int n = 0; n < in.mesh.nnode(); ++n) in.depth.push_back(3.0 + 0.1 * in.mesh.x[n] + 0.03 * in.mesh.y[n]);
        in.layerDepths = {1.0};
        const StartupPtr s = lftest::startUp(in);
        ModelArrays& m = *s->m;
        SCOPED_TRACE(sweep);
        LAYER_EDGE_DIRECTIONS(s->grid, m, s->gc, s->c);
        ASSERT_EQ(m.ACTIVE_LAYER(1, 2), 1); // no corner
        m.U_VEL.fill(0.0);
        m.V_VEL.fill(0.0);
        for (int L = 1; L <= 2; ++L) {
            m.U_VEL(1, L) = 1.0;
            m.V_VEL(1, L) = 0.5;
        }
        WALL_TANGENT(s->grid, m, m.U_VEL, m.V_VEL, s->gc, s->c);
        for (int L = 1; L <= 2; ++L) {
            double out = 0.0, scale = 0.0;
            for (int e = 1; e <= s->grid.nelem(); ++e) {
                const int n[3] = {s->grid.ELEM_N1(e), s->grid.ELEM_N2(e), s->grid.ELEM_N3(e)};
                double x[3], y[3], h[3], u[3], v[3];
                for (int i = 0; i < 3; ++i) {
                    x[i] = s->grid.NODE_X(n[i]);
                    y[i] = s->grid.NODE_Y(n[i]);
                    h[i] = m.LAYER_THICK(n[i], L);
                    u[i] = m.U_VEL(n[i], L);
                    v[i] = m.V_VEL(n[i], L);
                }
                for (int a = 0; a < 3; ++a) {
                    const double d = flowtest::nodeDivergence(x, y, h, u, v, a);
                    out += d;
                    scale += std::fabs(d);
                }
            }
            ASSERT_GT(scale, 0.0) << "the vertex keeps a velocity";
            EXPECT_NEAR(out, 0.0, 1e-13 * scale) << "layer " << L;
            if (sweep == 180.0) {
                // Along the wall (the x axis) as before.
                EXPECT_NEAR(m.U_VEL(1, L), 1.0, 1e-15);
                EXPECT_NEAR(m.V_VEL(1, L), 0.0, 1e-15);
            }
        }
    }
}

TEST(EdgeLists, ShoreHoldLimitFollowsTheInnerFlow)
{
    // A closed fan: node 1 inside, its ring nodes on the mesh boundary.
    // Wall node 2 is a shore node whose only active neighbour that is no
    // shore node is node 1, 10 m away.
    const struct {
        double speed, dt;
        int limit;
    } cases[] = {
        {0.01, 1.0, 100}, // slower than the cap: the cap (0.05 m/s floor gives 200 steps)
        {1.0, 0.5, 20},   // 10 m at 1 m/s in steps of 0.5 s
        {1.0, 2.0, 7},    // under 9.5 steps: t = 0 keeps the old limit
        // 49.5 steps less 3e-9: the rounding's half step is the single-
        // precision 0.05, 7.45e-10 above the double 0.05 (which gives 40).
        {1.0, 10.0 / (49.5 - 3e-9), 50},
    };
    for (const auto& c : cases) {
        lftest::StartupInput in;
        in.mesh = cornerMesh(5, 180);
        in.mesh.x.push_back(0); // node 7 below node 1 closes the ring of node 1
        in.mesh.y.push_back(-10);
        in.mesh.triangles.insert(in.mesh.triangles.end(), {1, 6, 7, 1, 7, 2});
        in.depth.assign(7, 1.0);
        StartupPtr s = lftest::startUp(in);
        ModelArrays& m = *s->m;
        s->gc.DT = c.dt;
        for (int n = 1; n <= 7; ++n) m.NODE_STEP_LIMIT(n) = 7;
        m.U_VEL(1, 1) = c.speed;
        FIND_SHORE_NODES(s->grid, m, s->gc, s->c);
        ASSERT_EQ(m.LAYER_EDGE_FLAG(1, 1), 0);
        ASSERT_EQ(m.LAYER_EDGE_FLAG(2, 1), 1);
        EXPECT_EQ(m.NODE_STEP_LIMIT(2), c.limit) << c.speed << " " << c.dt;
    }
}

} // namespace
