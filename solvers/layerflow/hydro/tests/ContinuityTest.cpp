// Vertical velocities, the continuity balance and the water-level update:
// volume invariants over steps, an analytic divergence, and the thickness
// floor with its deficit passes.

#include "FlowHarness.h"
#include "Quadrature.h"

#include "layerflow/mixing/ScalarDiffusion.h"
#include "layerflow/mixing/ScalarVolumes.h"
#include "layerflow/testsupport/ThreadCount.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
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

// The start-up edge lists, with the corners under 85.5 degrees switched
// off in the lower layers (their triangles stay listed), on an equilateral
// basin (corners of 60 degrees) and a pentagon (corners of 90, 127 and 146
// degrees, walls along which the layer thicknesses differ).
TEST(ClosedBasin, SurfaceVolumeIsKeptAndLayerTwoExchangesOnlyWithLayerOne)
{
    const double h = std::sqrt(3.0) * 150.0;
    const std::vector<lftest::Mesh> meshes = {
        lftest::meshPolygon({{0, 0}, {300, 0}, {150, h}}, 250.0),
        lftest::meshPolygon({{0, 0}, {300, 0}, {300, 150}, {150, 260}, {0, 150}}, 400.0)};
    const std::vector<std::vector<double>> layerings = {{}, {2.0}, {1.5, 1.5, 1.5}};
    for (const lftest::Mesh& mesh : meshes) {
        for (const auto& layers : layerings) {
            auto s = flowCase(
                mesh, [](double x, double y) { return 6.0 + 0.004 * x + 0.002 * y; }, layers);
            ModelArrays& m = *s->m;
            const int nl = s->NLAYER();
            SCOPED_TRACE(std::to_string(mesh.nnode()) + " nodes, " + std::to_string(nl) + " layers");
            for (int n = 1; n <= s->grid.nnode(); ++n) ASSERT_EQ(m.NODE_NLAYER(n), nl);
            LAYER_EDGE_DIRECTIONS(s->grid, m, s->gc, s->c);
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
                EXPECT_NEAR(surfaceVolume(*s), v0, 1e-13 * v0) << "step " << step;
                EXPECT_NEAR(r.unplacedVolume, 0.0, 1e-13 * v0);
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

TEST_F(Rectangle, DeficitsGiveTheSameLevelsOnAnyNumberOfThreads)
{
    // Deficits at every third node, their neighbourhoods overlapping, in
    // every thread's share of the nodes: they are spread in node order.
    ModelArrays& m = *s_->m;
    const double floor = s_->c.HSURF_MIN;
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> deficit(0.01, 0.3);
    m.CONT_RHS.fill(0.0);
    for (int n = 1; n <= s_->grid.nnode(); n += 3)
        m.CONT_RHS(n) = (2.0 - (floor - deficit(rng))) * m.LUMPED_MASS(n, 1) / s_->gc.DT;
    const auto level = m.H_SURF, rate = m.SURF_RATE;
    std::vector<std::vector<double>> after;
    for (const int threads : {1, 3}) {
        m.H_SURF = level;
        m.SURF_RATE = rate;
        const lftest::OnThreads on(threads);
        levelUpdate(*s_);
        after.emplace_back(m.H_SURF.begin(), m.H_SURF.end());
        after.back().insert(after.back().end(), m.SURF_RATE.begin(), m.SURF_RATE.end());
    }
    EXPECT_EQ(std::memcmp(after[0].data(), after[1].data(), after[0].size() * sizeof(double)), 0);
    EXPECT_EQ(m.H_SURF(1), floor);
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
    // A node switched off in layer 2 whose triangles stay listed (a corner
    // of the walls) takes its balance up like any other; a node without a
    // lumped area there keeps its old value; a discharge node takes its
    // balance up like any other (the water its lower layer takes in
    // reaches the surface layer).
    const int off = 5, none = 6, disch = 7;
    m.ACTIVE_LAYER(off, 2) = 0;
    m.LUMPED_MASS(none, 2) = 0.0;
    m.W_VEL.fill(0.25);
    s->gc.NDISCH_BC = 1;
    m.DISCH_GROUP(1) = 1;
    m.BND_NNODE(1) = 1;
    m.BND_NODES(1, 1) = disch;
    CORRECT_LAYER_FLUX(m, s->gc);
    for (int n = 1; n <= s->grid.nnode(); ++n) {
        // Layer 2, 2.5 m thick everywhere, spreads at rate a: it draws
        // a * 2.5 m/s down through its top face, at every node exactly.
        const double want = n == none ? 0.25 : -a * 2.5;
        EXPECT_NEAR(m.W_VEL(n, 1), want, 1e-13) << n;
    }
}

// Three layers below an uneven surface, every node with all of them:
// from the bed up, each face carries the whole balance of the layers
// below it, node by node, in one call (a second call changes nothing).
TEST(LayerFlux, EveryFaceCarriesTheBalanceOfTheLayersBelowIt)
{
    const lftest::Mesh mesh = lftest::meshPolygon({{0, 0}, {200, 0}, {200, 120}, {0, 120}}, 150.0);
    auto s = flowCase(mesh, [](double x, double y) { return 6.0 + 0.01 * x - 0.004 * y; }, {1.5, 1.0});
    ModelArrays& m = *s->m;
    const lftest::Startup& st = *s;
    const int nnode = st.grid.nnode();
    for (int n = 1; n <= nnode; ++n) ASSERT_EQ(m.NODE_NLAYER(n), 3);
    setVelocity(
        *s, [](double x, double y, int k) { return 0.1 * std::sin(x / 30.0 + k) + 1e-4 * x * y / 100.0; },
        [](double x, double y, int k) { return 0.08 * std::cos(y / 25.0 - 2 * k) - 3e-4 * x; });
    m.W_VEL.fill(0.25);
    // The Galerkin balance of layers 2 and 3 at every node.
    std::vector<std::vector<double>> div(4, std::vector<double>(static_cast<std::size_t>(nnode) + 1, 0.0));
    for (int e = 1; e <= st.grid.nelem(); ++e) {
        const int n[3] = {st.grid.ELEM_N1(e), st.grid.ELEM_N2(e), st.grid.ELEM_N3(e)};
        double x[3], y[3];
        for (int i = 0; i < 3; ++i) {
            x[i] = st.grid.NODE_X(n[i]);
            y[i] = st.grid.NODE_Y(n[i]);
        }
        for (int k = 2; k <= 3; ++k) {
            double h[3], u[3], v[3];
            for (int i = 0; i < 3; ++i) {
                h[i] = m.LAYER_THICK(n[i], k);
                u[i] = m.U_VEL(n[i], k);
                v[i] = m.V_VEL(n[i], k);
            }
            for (int a = 0; a < 3; ++a)
                div[static_cast<std::size_t>(k)][static_cast<std::size_t>(n[a])] +=
                    flowtest::nodeDivergence(x, y, h, u, v, a);
        }
    }
    for (int call = 1; call <= 2; ++call) {
        CORRECT_LAYER_FLUX(m, s->gc);
        double scale = 0.0;
        for (int n = 1; n <= nnode; ++n) scale = std::max(scale, std::fabs(div[2][static_cast<std::size_t>(n)]));
        for (int n = 1; n <= nnode; ++n) {
            const double d2 = div[2][static_cast<std::size_t>(n)], d3 = div[3][static_cast<std::size_t>(n)];
            // The element matrices carry the solver's single-precision third.
            EXPECT_NEAR(m.LUMPED_MASS(n, 3) * m.W_VEL(n, 2), -d3, 1e-6 * scale) << call << " " << n;
            EXPECT_NEAR(m.LUMPED_MASS(n, 2) * m.W_VEL(n, 1), -(d2 + d3), 1e-6 * scale) << call << " " << n;
        }
    }
}

// One flow step of seeded velocities, made tangent to the walls, then one
// transport step of a seeded scalar without diffusion: its content
// (lumped area times thickness times value, H_SURF in layer 1) after the
// step is its content before, to round-off. The scalar takes the water the
// level update and the vertical velocities took, also at the bends of the
// walls, where the velocity kept there lets water out of a layer across
// one of its two wall edges and in across the other (at the corners of the
// rectangles that the grid's diagonals split into two triangles, and at
// every corner of the hexagon), and a uniform field stays uniform.
TEST(ScalarTransport, CarriesTheWaterContinuityMoved)
{
    struct Basin {
        const char* name;
        lftest::Mesh mesh;
        double slope; // of the bed along x from the west end, 6 m deep there
    };
    const auto turned = [](std::vector<std::pair<double, double>> p, double degrees, double dx, double dy) {
        const double a = degrees * M_PI / 180.0;
        for (auto& [x, y] : p) {
            const double tx = std::cos(a) * x - std::sin(a) * y + dx, ty = std::sin(a) * x + std::cos(a) * y + dy;
            x = tx;
            y = ty;
        }
        return p;
    };
    const std::vector<std::pair<double, double>> hexagon = {{0, 0},         {500, 0},       {586.6, 50},
                                                            {636.6, 136.6}, {586.6, 223.2}, {464, 267.9}};
    const std::vector<Basin> basins = {
        {"grid", lftest::gridMesh(9, 5, 50.0, 40.0), 0.0},
        {"grid over a bed rising to 2 m deep", lftest::gridMesh(9, 5, 50.0, 40.0), -0.01},
        {"rectangle turned by 30 degrees",
         lftest::meshPolygon(turned({{0, 0}, {400, 0}, {400, 160}, {0, 160}}, 30.0, 6.0e5, -2.0e6), 900.0), 0.0},
        {"hexagon", lftest::meshPolygon(hexagon, 900.0), 0.0},
        {"hexagon over a bed falling to 10 m deep", lftest::meshPolygon(hexagon, 900.0), 0.0063},
        {"hexagon turned by 125 degrees", lftest::meshPolygon(turned(hexagon, 125.0, -3.0e4, 7.0e4), 900.0), 0.0}};
    for (const Basin& b : basins)
        for (const std::vector<double>& layers : {std::vector<double>{}, std::vector<double>{1.5, 2.0}})
            for (unsigned seed : {1u, 2u}) {
                SCOPED_TRACE(std::string(b.name) + ", " + std::to_string(layers.size() + 1) + " layers, seed " +
                             std::to_string(seed));
                const double west = *std::min_element(b.mesh.x.begin(), b.mesh.x.end());
                auto s = flowCase(
                    b.mesh, [&](double x, double) { return 6.0 + b.slope * (x - west); }, layers);
                ModelArrays& m = *s->m;
                const int nnode = s->grid.nnode(), nlayer = s->NLAYER(), nelem = s->grid.nelem();
                LAYER_EDGE_DIRECTIONS(s->grid, m, s->gc, s->c);
                double x0 = 1e300, y0 = 1e300;
                for (int n = 1; n <= nnode; ++n) {
                    x0 = std::min(x0, s->grid.NODE_X(n));
                    y0 = std::min(y0, s->grid.NODE_Y(n));
                }
                std::mt19937 rng(seed);
                std::uniform_real_distribution<double> phase(0.0, 6.3), amp(0.05, 0.2);
                const double pu = phase(rng), pv = phase(rng), au = amp(rng), av = amp(rng);
                setVelocity(
                    *s,
                    [&](double x, double y, int k) {
                        return au * std::sin((x - x0) / 90.0 + pu + k) * std::cos((y - y0) / 70.0);
                    },
                    [&](double x, double y, int k) {
                        return av * std::cos((x - x0) / 60.0 - pv * k) + 0.02 * (y - y0) / 100.0;
                    });
                s->gc.DT = 5.0;
                for (int k = 1; k <= nlayer; ++k)
                    for (int n = 1; n <= nnode; ++n)
                        m.NODE_DT_VOLUME(n, k) = m.NODE_VOLUME(n, k) != 0.0 ? s->gc.DT / m.NODE_VOLUME(n, k) : 0.0;
                // A seeded field and a uniform one, each with its own terms
                // and differences.
                std::uniform_real_distribution<double> value(2.0, 12.0);
                solver::FArray<double, 2> c(nnode, nlayer), uniform(nnode, nlayer), tc(nnode, nlayer),
                    tu(nnode, nlayer), dc(nnode, nlayer), du(nnode, nlayer);
                for (int k = 1; k <= nlayer; ++k)
                    for (int n = 1; n <= nnode; ++n) {
                        c(n, k) = value(rng);
                        uniform(n, k) = 7.0;
                    }
                const auto content = [&](const solver::FArray<double, 2>& f) {
                    double sum = 0.0;
                    for (int n = 1; n <= nnode; ++n)
                        for (int k = 1; k <= m.NODE_NLAYER(n); ++k) sum += newVolume(m, n, k) * f(n, k);
                    return sum;
                };
                const double before = content(c);
                flowStep(*s, true);
                // No diffusion: the ratio form with ratios of 0.
                solver::FArray<double, 2> zero(nelem, nlayer), ex(nelem, nlayer), ey(nelem, nlayer);
                zero.fill(0.0);
                m.EDY_PAR_H.fill(1.0);
                TransportCoefficients co{{2}, {1}, &zero, &zero, &zero, &ex, &ey};
                TransportBatch batch;
                batch.vertical = {{&tc, &c, &dc}, {&tu, &uniform, &du}};
                batch.nodes = nnode;
                tc.fill(0.0);
                tu.fill(0.0);
                diffuseScalars(m, co, batch);
                double worstUniform = 0.0;
                for (int n = 1; n <= nnode; ++n)
                    for (int k = 1; k <= m.NODE_NLAYER(n); ++k) {
                        const double r = m.NODE_DT_VOLUME(n, k);
                        c(n, k) -= r * tc(n, k);
                        worstUniform = std::max(worstUniform, std::fabs(r * tu(n, k)));
                    }
                EXPECT_NEAR(content(c) / before, 1.0, 1e-14);
                EXPECT_LE(worstUniform, 1e-13 * 7.0);
            }
}

} // namespace
