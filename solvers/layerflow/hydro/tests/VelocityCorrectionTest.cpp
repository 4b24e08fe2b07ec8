// The Poisson velocity correction on a one-layer patch, one triangle worked
// out by hand, and both forms (free and held layer-edge and open-boundary
// nodes) on a two-layer state against correction_expected.py, which works
// the pass out with numpy from the mesh coordinates.

#include "FlowHarness.h"

#include "layerflow/hydro/EdgeLists.h"
#include "layerflow/testsupport/CaseFile.h"
#include "layerflow/hydro/VelocityCorrection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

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

// A uniform flow with no vertical terms has no divergence: on a grid whose
// gradients cancel exactly, both forms leave velocities and pressure as
// they are, bit for bit; on the triangulated patch to round-off.
TEST(CorrectionOfADivergenceFreeFlow, LeavesItAsItIs)
{
    for (const bool grid : {true, false}) {
        for (const CorrectionForm form : {CorrectionForm::FreeNodes, CorrectionForm::HeldNodes}) {
            SCOPED_TRACE(std::string(grid ? "grid" : "patch") + (form == CorrectionForm::HeldNodes ? " held" : ""));
            const lftest::Mesh mesh = grid ? lftest::gridMesh(7, 5, 20.0, 10.0)
                                           : lftest::meshPolygon({{0, 0}, {90, 0}, {90, 60}, {0, 60}}, 30.0);
            auto s = flowCase(mesh, [](double x, double) { return 1.5 + 0.01 * x; }, {});
            ModelArrays& m = *s->m;
            s->gc.PRSS_FRX = 1;
            m.DENSITY.allocate(s->grid.nnode(), 1);
            m.DENSITY.fill(1000.0);
            m.POISSON_PRESSURE.fill(7.0);
            m.SURF_RATE.fill(0.0);
            m.W_VEL.fill(0.0);
            setVelocity(
                *s, [](double, double, int) { return 1.15; }, [](double, double, int) { return -0.25; });
            const ModelArrays before = m;
            VELOCITY_CORRECTION(m, s->gc, s->c, form);
            for (int n = 1; n <= s->grid.nnode(); ++n) {
                if (grid) {
                    EXPECT_EQ(m.U_VEL(n, 1), 1.15) << n;
                    EXPECT_EQ(m.V_VEL(n, 1), -0.25) << n;
                } else {
                    EXPECT_NEAR(m.U_VEL(n, 1), 1.15, 1e-14) << n;
                    EXPECT_NEAR(m.V_VEL(n, 1), -0.25, 1e-14) << n;
                }
                EXPECT_NEAR(m.POISSON_PRESSURE(n, 1), 7.0, grid ? 0.0 : 1e-9) << n;
            }
            EXPECT_TRUE(same(m.W_VEL, before.W_VEL));
        }
    }
}

TEST_F(Correction, PressureChangeScalesWithTheStepAndSwitchedOffNodesKeepTheirValues)
{
    ModelArrays& m = *s_->m;
    const int nnode = s_->grid.nnode();
    // A node switched off keeps velocity and pressure exactly.
    const int off = 9;
    m.ACTIVE_LAYER(off, 1) = 0;
    m.U_VEL(off, 1) = 0.123456789;
    const ModelArrays before = m;
    VELOCITY_CORRECTION(m, s_->gc, s_->c);
    EXPECT_EQ(m.U_VEL(off, 1), 0.123456789);
    EXPECT_EQ(m.V_VEL(off, 1), before.V_VEL(off, 1));
    EXPECT_EQ(m.POISSON_PRESSURE(off, 1), 1000.0);

    // Twice the step: half the pressure change, the same velocities.
    ModelArrays twice = before;
    GlobalConditions gc2 = s_->gc;
    gc2.DT = 2.0 * s_->gc.DT;
    VELOCITY_CORRECTION(twice, gc2, s_->c);
    int changed = 0, moved = 0;
    for (int n = 1; n <= nnode; ++n) {
        const double d1 = m.POISSON_PRESSURE(n, 1) - 1000.0, d2 = twice.POISSON_PRESSURE(n, 1) - 1000.0;
        EXPECT_NEAR(d2, 0.5 * d1, 1e-9 * std::fabs(d1) + 1e-12) << n;
        changed += d1 != 0.0;
        moved += m.U_VEL(n, 1) != before.U_VEL(n, 1);
        EXPECT_EQ(twice.U_VEL(n, 1), m.U_VEL(n, 1));
    }
    EXPECT_GT(changed, nnode / 2);
    EXPECT_GT(moved, nnode / 2);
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

// One right triangle with legs of 10 m along the axes, one layer 2 m deep,
// U = 0.3, V = 0, a level rate of 1e-3 m/s at the corner (0, 10) only,
// density 1000, DT = 2. Worked out by hand: the divergence is the mean of
// the corners' rate / depth, 1e-3 / 6; each corner takes a third of the
// area (50 / 3) times it, 1 / 360, over its stiffness diagonal area
// |grad N|^2 = 1, 0.5, 0.5: phi = 1/360, 1/180, 1/180. The triangle's
// gradient of phi, (1/3600, 1/3600), is every corner's correction (each
// corner is its own patch), and the pressure falls by density / DT phi.
// (The single-precision constants of the weights move the values by parts
// in 1e8.)
TEST(CorrectionByHand, OneTriangle)
{
    lftest::Mesh mesh;
    mesh.x = {0.0, 10.0, 0.0};
    mesh.y = {0.0, 0.0, 10.0};
    mesh.triangles = {1, 2, 3};
    auto s = flowCase(mesh, [](double, double) { return 2.0; }, {});
    ModelArrays& m = *s->m;
    GlobalConditions& gc = s->gc;
    gc.PRSS_FRX = 1;
    gc.DT = 2.0;
    ASSERT_EQ(m.LAYER_NELEM(1), 1);
    m.DENSITY.allocate(3, 1);
    m.DENSITY.fill(1000.0);
    m.POISSON_PRESSURE.fill(0.0);
    m.W_VEL.fill(0.0);
    for (int n = 1; n <= 3; ++n) {
        m.LUMPED_AREA(n, 1) = m.ELEM_AREA3(1); // the patch is the one triangle
        m.SURF_RATE(n) = n == 3 ? 1e-3 : 0.0;
        ASSERT_EQ(m.LAYER_THICK(n, 1), 2.0);
    }
    setVelocity(
        *s, [](double, double, int) { return 0.3; }, [](double, double, int) { return 0.0; });
    VELOCITY_CORRECTION(m, gc, s->c);
    struct Corner {
        int n;
        double u, v, p;
    };
    const double g = 1.0 / 3600.0;
    for (const Corner& c : {Corner{1, 0.3 + g, g, -500.0 / 360.0}, Corner{2, 0.3 + g, g, -500.0 / 180.0},
                            Corner{3, 0.3 + g, g, -500.0 / 180.0}}) {
        EXPECT_NEAR(m.U_VEL(c.n, 1), c.u, 1e-7 * g) << c.n;
        EXPECT_NEAR(m.V_VEL(c.n, 1), c.v, 1e-7 * g) << c.n;
        EXPECT_NEAR(m.POISSON_PRESSURE(c.n, 1), c.p, 1e-7 * std::fabs(c.p)) << c.n;
    }
}

// A two-layer state with walls and two open-boundary groups (the two short
// sides), a sloping bed that ends the lower layer inside the mesh, a
// non-uniform flow and level rate, and a density that varies by node and
// layer; both forms against correction_expected.py.
struct TwoLayerState {
    std::unique_ptr<lftest::Startup> s;
    std::set<std::pair<int, int>> held; // the held nodes and layers of layerflow_eddy4's form
};

TwoLayerState twoLayerState()
{
    const lftest::Mesh mesh = lftest::meshPolygon({{0, 0}, {90, 0}, {90, 60}, {0, 60}}, 12.0);
    std::vector<int> left, right;
    for (int n = 0; n < mesh.nnode(); ++n) {
        if (mesh.x[std::size_t(n)] == 0.0) left.push_back(n + 1);
        if (mesh.x[std::size_t(n)] == 90.0) right.push_back(n + 1);
    }
    TwoLayerState t;
    t.s = flowCase(mesh, [](double x, double y) { return 1.2 + 0.025 * x + 0.005 * y; }, {2.0}, 0, {left, right});
    lftest::Startup& s = *t.s;
    ModelArrays& m = *s.m;
    GlobalConditions& gc = s.gc;
    const int nnode = s.grid.nnode(), nlayer = s.NLAYER();
    gc.PRSS_FRX = 1;
    m.DENSITY.allocate(nnode, nlayer);
    for (int n = 1; n <= nnode; ++n) {
        m.SURF_RATE(n) = 1e-4 * std::sin(s.grid.NODE_X(n) / 20.0);
        for (int k = 1; k <= nlayer; ++k) {
            m.DENSITY(n, k) = 1000.0 + 0.5 * k + 0.01 * (n % 7);
            m.POISSON_PRESSURE(n, k) = 3.0 * k + 0.1 * (n % 5);
            m.W_VEL(n, k) = 1e-5 * k * std::cos(s.grid.NODE_Y(n) / 15.0);
        }
    }
    setVelocity(
        s, [](double x, double y, int k) { return 0.3 + 0.004 * x - 0.002 * y + 0.05 * k; },
        [](double x, double y, int) { return -0.1 + 5e-5 * x * y; });
    LAYER_EDGE_DIRECTIONS(s.grid, m, gc, s.c);
    // The lumped areas of every layer, as the start-up keeps them.
    m.LUMPED_AREA.fill(0.0);
    for (int i = 1; i <= m.LAYER_NELEM(1); ++i)
        for (int k = 1; k <= m.ACTIVE_ELEM_NLAYER(i); ++k)
            for (int r = 1; r <= 3; ++r) m.LUMPED_AREA(m.ELEM_LIST_NODES(i, r), k) += m.ELEM_AREA3(m.ELEM_LIST(i));
    for (int g = 1; g <= gc.NBOUND; ++g)
        for (int j = 1; j <= m.BND_NNODE(g); ++j)
            for (int k = 1; k <= nlayer; ++k) t.held.insert({m.BND_NODES(g, j), k});
    return t;
}

// The expected velocities and pressure per node and layer, from
// correction_expected.py.
struct Expected {
    std::map<std::pair<int, int>, std::array<double, 3>> values;
};

Expected expectedCorrection(const TwoLayerState& t, bool holding)
{
    const lftest::Startup& s = *t.s;
    const ModelArrays& m = *s.m;
    const int nnode = s.grid.nnode(), nlayer = s.NLAYER();
    const lftest::fs::path folder = lftest::testFolder();
    const std::string input = (folder / "state.txt").string();
    {
        std::ofstream f(input);
        f.precision(17);
        f << nnode << " " << nlayer << " " << m.LAYER_NELEM(1) << " " << s.gc.DT << "\n";
        for (int n = 1; n <= nnode; ++n) {
            f << s.grid.NODE_X(n) << " " << s.grid.NODE_Y(n) << " " << m.NODE_NLAYER(n) << " " << m.SURF_RATE(n);
            for (int k = 1; k <= nlayer; ++k)
                f << " " << m.U_VEL(n, k) << " " << m.V_VEL(n, k) << " " << m.W_VEL(n, k) << " " << m.LAYER_THICK(n, k)
                  << " " << m.DENSITY(n, k) << " " << m.ACTIVE_LAYER(n, k) << " " << m.POISSON_PRESSURE(n, k);
            f << "\n";
        }
        for (int i = 1; i <= m.LAYER_NELEM(1); ++i)
            f << m.ELEM_LIST_NODES(i, 1) << " " << m.ELEM_LIST_NODES(i, 2) << " " << m.ELEM_LIST_NODES(i, 3) << " "
              << m.ACTIVE_ELEM_NLAYER(i) << "\n";
        if (holding)
            for (const auto& [n, k] : t.held) f << n << " " << k << "\n";
    }
    Expected e;
    const std::string cmd = "/usr/bin/python3 '" LFHYDRO_TEST_DIR "/correction_expected.py' '" + input + "'";
    std::FILE* p = ::popen(cmd.c_str(), "r");
    char line[512];
    while (p && std::fgets(line, sizeof line, p)) {
        std::istringstream in(line);
        std::string first;
        in >> first;
        int k = 0;
        std::array<double, 3> v{};
        in >> k >> v[0] >> v[1] >> v[2];
        e.values[{std::stoi(first), k}] = v;
    }
    EXPECT_EQ(p ? ::pclose(p) : -1, 0) << cmd;
    lftest::fs::remove_all(folder);
    return e;
}

TEST(CorrectionAgainstNumpy, BothFormsOnTwoLayers)
{
    for (const bool holding : {false, true}) {
        SCOPED_TRACE(holding ? "held nodes" : "free nodes");
        TwoLayerState t = twoLayerState();
        ModelArrays& m = *t.s->m;
        ASSERT_EQ(t.s->NLAYER(), 2);
        ASSERT_EQ(t.s->gc.NBOUND, 2);
        ASSERT_GT(m.LAYER_EDGE_COUNT(2), 0);
        const Expected e = expectedCorrection(t, holding);
        const int nnode = t.s->grid.nnode();
        ASSERT_EQ(e.values.size(), std::size_t(nnode * 2));
        const ModelArrays entry = m;
        VELOCITY_CORRECTION(m, t.s->gc, t.s->c, holding ? CorrectionForm::HeldNodes : CorrectionForm::FreeNodes);
        int corrected = 0, above = 0;
        for (int n = 1; n <= nnode; ++n) {
            for (int k = 1; k <= 2; ++k) {
                const std::array<double, 3>& v = e.values.at({n, k});
                // The stiffness weights of the mesh stage carry single-
                // precision constants: parts in 1e8 of the corrections.
                const double du = std::fabs(v[0] - entry.U_VEL(n, k)), dv = std::fabs(v[1] - entry.V_VEL(n, k));
                EXPECT_NEAR(m.U_VEL(n, k), v[0], 1e-6 * du + 1e-15) << n << " " << k;
                EXPECT_NEAR(m.V_VEL(n, k), v[1], 1e-6 * dv + 1e-15) << n << " " << k;
                const double dp = std::fabs(v[2] - entry.POISSON_PRESSURE(n, k));
                EXPECT_NEAR(m.POISSON_PRESSURE(n, k), v[2], 1e-6 * dp + 1e-12) << n << " " << k;
                corrected += du > 1e-9;
                above += holding && t.held.count({n, k}) && k > entry.NODE_NLAYER(n);
            }
        }
        EXPECT_GT(corrected, nnode / 2);
        if (holding) { // boundary nodes without a lower layer
            EXPECT_GT(above, 0);
        }
        EXPECT_TRUE(same(m.W_VEL, entry.W_VEL));
    }
}

TEST(HeldCorrection, HydrostaticColumn)
{
    auto s = flowCase(lftest::meshPolygon({{0, 0}, {30, 0}, {30, 20}, {0, 20}}, 10.0),
                      [](double, double) { return 7.0; }, {1.0, 3.0});
    ModelArrays& m = *s->m;
    m.DENSITY.allocate(s->grid.nnode(), 3);
    m.DENSITY.fill(1000.0);
    m.LEVEL_RISE(1) = 1.0;
    m.LAYER_THICK(1, 1) = 1.0, m.LAYER_THICK(1, 2) = 2.0, m.LAYER_THICK(1, 3) = 3.0;
    double P[3], steps[3];
    hydrostaticPressure(m, s->gc.GRAVITY, 1, 3, P, steps);
    EXPECT_EQ(P[0], 9800.000190734863);
    EXPECT_EQ(P[1], 9800.000190734863);
    EXPECT_EQ(P[2], 19600.000381469727);
    EXPECT_EQ(steps[0], P[0]);
    EXPECT_EQ(steps[2], 2.0 * P[0]);
}

} // namespace
