// Wet and dry nodes on a plane beach against the rule worked out from the
// triangles themselves.

#include "FlowHarness.h"

#include "layerflow/hydro/WetDry.h"
#include "layerflow/mixing/StepCoefficients.h"

#include "layerflow/mesh/Topology.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>

using namespace layerflow;

namespace {

class Beach : public ::testing::Test {
protected:
    void SetUp() override
    {
        const lftest::Mesh mesh = lftest::meshPolygon({{0, 0}, {200, 0}, {200, 100}, {0, 100}}, 40.0);
        lftest::StartupInput in;
        in.mesh = mesh;
        for (int n = 0; n < mesh.nnode(); ++n) {
            in.bed.push_back(-1.0 + 0.01 * mesh.x[n]);
            in.depth.push_back(std::max(0.0, 0.6 - in.bed.back()));
        }
        s_ = lftest::startUp(in);
        ModelArrays& m = *s_->m;
        matrixRowSums(m); // the lumped weights of the start-up coefficients
        const int nnode = s_->grid.nnode();
        s_->gc.icon(6) = 1;
        m.TEMPERATURE.allocate(nnode, 1);
        m.CHLORINITY.allocate(nnode, 1);
        std::mt19937 rng(5);
        std::uniform_int_distribution<int> pick(0, 9);
        for (int n = 1; n <= nnode; ++n) {
            const double x = s_->grid.NODE_X(n), y = s_->grid.NODE_Y(n);
            const bool wet = m.WET_LAYER(n, 1) == 1;
            m.TEMPERATURE(n, 1) = wet ? 10.0 + 0.01 * x + 0.02 * y : 99.0;
            m.CHLORINITY(n, 1) = wet ? 5.0 - 0.01 * y : 99.0;
            m.NODE_STEP_COUNT(n) = pick(rng) == 0 ? 3 : 0;
            // The level falls towards y = 0 and rises towards y = 100.
            const double level = 0.3 + 0.006 * y;
            if (wet) m.H_SURF(n) = std::max(level - m.Z_BOT(n, 1), 0.01);
        }
    }
    std::unique_ptr<lftest::Startup> s_;
};

TEST_F(Beach, NodesChangeByTheTriangleRuleAndTheVolumeIsExchanged)
{
    ModelArrays& m = *s_->m;
    const Grid& g = s_->grid;
    const Constants& c = s_->c;
    const int nnode = g.nnode(), nelem = g.nelem();
    std::vector<int> wet0(nnode + 1), hold(nnode + 1);
    std::vector<double> h0(nnode + 1);
    for (int n = 1; n <= nnode; ++n) {
        wet0[n] = m.WET_LAYER(n, 1) == 1;
        hold[n] = m.NODE_STEP_COUNT(n);
        h0[n] = m.H_SURF(n);
    }
    // The rule from the triangles: the other two corners of a triangle at n.
    std::vector<std::vector<std::pair<int, int>>> pairs(nnode + 1);
    std::vector<std::set<int>> nbrs(nnode + 1);
    for (int e = 1; e <= nelem; ++e) {
        const int t[3] = {g.ELEM_N1(e), g.ELEM_N2(e), g.ELEM_N3(e)};
        for (int a = 0; a < 3; ++a) {
            pairs[t[a]].push_back({t[(a + 1) % 3], t[(a + 2) % 3]});
            nbrs[t[a]].insert(t[(a + 1) % 3]);
            nbrs[t[a]].insert(t[(a + 2) % 3]);
        }
    }
    auto supports = [&](int n, auto ok) {
        for (auto [a, b] : pairs[n])
            if (ok(a) && ok(b)) return true;
        return false;
    };
    std::vector<int> wets(nnode + 1), dries(nnode + 1);
    for (int n = 1; n <= nnode; ++n) {
        const double bed = m.BED_ELEV(n);
        if (!wet0[n] && !hold[n])
            wets[n] =
                supports(n, [&](int v) { return wet0[v] && !hold[v] && m.Z_BOT(v, 1) - c.HMIN_WET + h0[v] >= bed; });
        if (wet0[n] && !hold[n])
            dries[n] = !supports(n, [&](int v) { return wet0[v] && m.Z_BOT(v, 1) - c.HMIN + h0[v] > bed; });
    }
    std::vector<double> tMean(nnode + 1, 0.0);
    for (int n = 1; n <= nnode; ++n) {
        if (!wets[n]) continue;
        double sum = 0.0;
        int count = 0;
        for (int v : nbrs[n])
            if (wet0[v]) sum += m.TEMPERATURE(v, 1), ++count;
        tMean[n] = sum / count;
    }

    WET_DRY_UPDATE(g, m, s_->gc, c);

    int nw = 0, nd = 0;
    for (int n = 1; n <= nnode; ++n) {
        const int want = wets[n] ? 1 : dries[n] ? 0 : wet0[n];
        ASSERT_EQ(m.WET_LAYER(n, 1), want) << n;
        if (wets[n]) {
            ++nw;
            EXPECT_EQ(m.H_SURF(n), c.HMIN);
            EXPECT_EQ(m.LAYER_THICK(n, 1), c.HMIN); // the thickness the next step's walls and continuity take
            EXPECT_EQ(m.NODE_STEP_COUNT(n), 1);
            EXPECT_NEAR(m.TEMPERATURE(n, 1), tMean[n], 1e-12) << n;
        }
        if (dries[n]) {
            ++nd;
            EXPECT_EQ(m.H_SURF(n), 0.0);
            EXPECT_EQ(m.TEMPERATURE(n, 1), 0.0);
        }
    }
    EXPECT_GT(nw, 3);
    EXPECT_GT(nd, 3);

    // Volume of the changed triangles that found receivers, on the lumped
    // weights (row sums of the element matrix) by which the level update
    // divides: the water of a triangle turning dry goes to active triangles
    // whose corners all stay wet.
    auto all3 = [&](int e, auto ok) { return ok(g.ELEM_N1(e)) && ok(g.ELEM_N2(e)) && ok(g.ELEM_N3(e)); };
    auto any3 = [&](int e, const std::vector<int>& f) { return f[g.ELEM_N1(e)] || f[g.ELEM_N2(e)] || f[g.ELEM_N3(e)]; };
    TriangleRing4 ring4;
    auto hasReceiver = [&](int e, auto ok) {
        for (const int f : ring4.of(g, m, e))
            if (all3(f, ok)) return true;
        return false;
    };
    auto lumped = [&](int e, const std::vector<double>& h) {
        return h[g.ELEM_N1(e)] * m.ELEM_MATRIX_ROWSUM(e, 1) + h[g.ELEM_N2(e)] * m.ELEM_MATRIX_ROWSUM(e, 2) +
               h[g.ELEM_N3(e)] * m.ELEM_MATRIX_ROWSUM(e, 3);
    };
    std::vector<double> h1(nnode + 1);
    for (int n = 1; n <= nnode; ++n) h1[n] = m.H_SURF(n);
    double moved = 0.0;
    for (int e = 1; e <= nelem; ++e) {
        if (all3(e, [&](int n) { return m.WET_LAYER(n, 1) == 1; }) && any3(e, wets) &&
            hasReceiver(e, [&](int q) { return m.H_SURF(q) > c.HMIN_WET; }))
            moved += lumped(e, h1);
        if (all3(e, [&](int n) { return wet0[n] == 1; }) && any3(e, dries) &&
            hasReceiver(e, [&](int q) { return m.ACTIVE_LAYER(q, 1) == 1 && m.WET_LAYER(q, 1) == 1; }))
            moved -= lumped(e, h0);
    }
    double flux = 0.0;
    for (int n = 1; n <= nnode; ++n) {
        flux += m.CONT_RHS_EXTRA(n) * s_->gc.DT;
        // A node dry after the pass leaves the surface list: the level
        // update would drop what it was given.
        if (m.WET_LAYER(n, 1) == 0) {
            EXPECT_EQ(m.CONT_RHS_EXTRA(n), 0.0) << n;
        }
    }
    EXPECT_NEAR(flux, moved, 1e-12 * std::fabs(moved));
    EXPECT_NE(moved, 0.0);

    // Every changed node is held now: a second pass changes nothing and
    // clears the exchange.
    for (int n = 1; n <= nnode; ++n) m.NODE_STEP_COUNT(n) = std::max(m.NODE_STEP_COUNT(n), 1);
    WET_DRY_UPDATE(g, m, s_->gc, c);
    for (int n = 1; n <= nnode; ++n) EXPECT_EQ(m.CONT_RHS_EXTRA(n), 0.0);
}

TEST_F(Beach, SingleWetNeighbourDoesNotWet)
{
    // A dry node whose only wet neighbour stands far above it stays dry.
    ModelArrays& m = *s_->m;
    const Grid& g = s_->grid;
    for (int n = 1; n <= g.nnode(); ++n) {
        m.WET_LAYER(n, 1) = 0;
        m.NODE_STEP_COUNT(n) = 0;
    }
    const int centre = 1;
    const int v = m.NODE_RING(centre, 2);
    m.WET_LAYER(v, 1) = 1;
    m.H_SURF(v) = 10.0;
    WET_DRY_UPDATE(g, m, s_->gc, s_->c);
    EXPECT_EQ(m.WET_LAYER(centre, 1), 0);
}

TEST(WetDryWheel, HubWithManyNeighboursWets)
{
    // A dry hub with 30 neighbours (a ring of 32 entries), its rim
    // under water: nothing is refused for the length of the ring.
    lftest::Mesh mesh;
    const int spokes = 30;
    mesh.x.push_back(0.0);
    mesh.y.push_back(0.0);
    for (int i = 0; i < spokes; ++i) {
        const double a = 2.0 * std::acos(-1.0) * i / spokes;
        mesh.x.push_back(50.0 * std::cos(a));
        mesh.y.push_back(50.0 * std::sin(a));
    }
    for (int i = 0; i < spokes; ++i) mesh.triangles.insert(mesh.triangles.end(), {1, 2 + i, 2 + (i + 1) % spokes});
    lftest::StartupInput in;
    in.mesh = mesh;
    in.bed.assign(static_cast<std::size_t>(spokes) + 1, -1.0);
    in.bed[0] = -0.5;
    in.depth.assign(static_cast<std::size_t>(spokes) + 1, 1.0);
    in.depth[0] = 0.0;
    auto s = lftest::startUp(in);
    ModelArrays& m = *s->m;
    ASSERT_EQ(m.NODE_RING_COUNT(1), spokes + 2);
    ASSERT_EQ(m.WET_LAYER(1, 1), 0);
    for (int n = 1; n <= mesh.nnode(); ++n) m.NODE_STEP_COUNT(n) = 0;
    WET_DRY_UPDATE(s->grid, m, s->gc, s->c);
    EXPECT_EQ(m.WET_LAYER(1, 1), 1);
    EXPECT_EQ(m.H_SURF(1), s->c.HMIN);
}

} // namespace
