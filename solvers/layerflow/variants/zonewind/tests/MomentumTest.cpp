// The momentum terms of layerflow_zonewind against integrals computed here
// on a three-layer lake of about 5000 triangles (our triangulation), and
// the zoned wind: loads per zone, calm zones, and one step of the harness.

#include "MomentumFixture.h"

#include "layerflow/mesh/Kernels.h"
#include "layerflow/mixing/EddyViscosity.h"
#include "layerflow/testsupport/FatalStop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace layerflow;
using zwtest::Case;

constexpr double kW = 1000.0, kH = 500.0;

lftest::Mesh lakeMesh() { return lftest::meshPolygon({{0, 0}, {kW, 0}, {kW, kH}, {0, kH}}, 100.0); }

// An uneven bed: depth 8..12 m, so every node carries the three layers.
double unevenDepth(double x, double y) { return 10.0 + 1.5 * std::sin(x / 130.0) + 0.5 * std::cos(y / 70.0); }

zwtest::CaseInput lake(bool density)
{
    zwtest::CaseInput in;
    in.mesh = lakeMesh();
    in.depth = unevenDepth;
    in.density = density;
    return in;
}

// Zones of the wind tests: 2 a square in the middle (surrounded by calm
// zone 1), 3 a strip along the right side.
int zoneOf(double cx, double cy)
{
    if (cx > 850.0) return 3;
    if (cx > 300.0 && cx < 600.0 && cy > 100.0 && cy < 400.0) return 2;
    return 1;
}

double absMax(const solver::FArray<double, 2>& f, int nnode, int nlayer)
{
    double a = 0.0;
    for (int k = 1; k <= nlayer; ++k)
        for (int n = 1; n <= nnode; ++n) a = std::max(a, std::fabs(f(n, k)));
    return a;
}

// ---- Wind ----

class ZonedWind : public ::testing::Test {
protected:
    static void SetUpTestSuite() { mesh_ = new lftest::Mesh(lakeMesh()); }
    static void TearDownTestSuite() { delete mesh_; }
    static lftest::Mesh* mesh_;

    Case windCase(int icon14, const std::vector<double>& speed, const std::vector<double>& dir)
    {
        zwtest::CaseInput in;
        in.mesh = *mesh_;
        in.depth = unevenDepth;
        in.icon14 = icon14;
        Case c = zwtest::makeCase(in);
        zwtest::setZonedWind(c, zoneOf, speed, dir);
        zwtest::startupPass(c);
        return c;
    }
};
lftest::Mesh* ZonedWind::mesh_ = nullptr;

TEST_F(ZonedWind, LoadsOfAZoneSumToItsStressTimesItsAreaAndCalmZonesCarryNone)
{
    Case c = windCase(2, {0.0, 8.0, 20.0}, {0.0, 30.0, 250.0});
    const ModelArrays& m = c.m();
    std::map<int, double> area, sumX, sumY, tauX, tauY;
    const auto& g = c.s->grid;
    for (int e = 1; e <= c.nelem(); ++e) {
        const double cx = (c.x(g.ELEM_N1(e)) + c.x(g.ELEM_N2(e)) + c.x(g.ELEM_N3(e))) / 3.0;
        const double cy = (c.y(g.ELEM_N1(e)) + c.y(g.ELEM_N2(e)) + c.y(g.ELEM_N3(e))) / 3.0;
        const int zn = zoneOf(cx, cy);
        // The area as the consistent mass matrix integrates it (sum of its entries).
        double w = 0.0;
        for (int a = 1; a <= 3; ++a)
            for (int b = 1; b <= 3; ++b) w += zwtest::shapeIntegral({a, b});
        area[zn] += m.ELEM_AREA(e) * w;
        tauX[zn] = c.z->ELEM_WIND_TAU_X(e);
        tauY[zn] = c.z->ELEM_WIND_TAU_Y(e);
        for (int r = 1; r <= 3; ++r) {
            sumX[zn] += m.WIND_FORCE_X(e, r);
            sumY[zn] += m.WIND_FORCE_Y(e, r);
            if (zn == 1) {
                EXPECT_EQ(m.WIND_FORCE_X(e, r), 0.0);
                EXPECT_EQ(m.WIND_FORCE_Y(e, r), 0.0);
            }
        }
    }
    ASSERT_EQ(area.size(), 3u);
    for (int zn : {2, 3}) {
        ASSERT_NE(tauX[zn], 0.0);
        EXPECT_NEAR(sumX[zn], tauX[zn] * area[zn], 1e-12 * std::fabs(tauX[zn] * area[zn])) << "zone " << zn;
        EXPECT_NEAR(sumY[zn], tauY[zn] * area[zn], 1e-12 * std::fabs(tauY[zn] * area[zn])) << "zone " << zn;
    }
}

TEST_F(ZonedWind, ZonesOfOneWindActAsTheUniformWindAndCalmZonesAsNoWind)
{
    const auto sameBits = [](const solver::FArray<double, 2>& a, const solver::FArray<double, 2>& b) {
        ASSERT_EQ(a.size(), b.size());
        for (std::int64_t i = 0; i < a.size(); ++i) ASSERT_EQ(a.data()[i], b.data()[i]) << "entry " << i;
    };
    struct Pair {
        int icon14a;
        double speed;
        int icon14b;
    };
    // Three zones of one wind against ICON_14 = 1; three calm zones against ICON_14 = 0.
    for (const Pair& p : {Pair{2, 7.5, 1}, Pair{2, 0.0, 0}}) {
        Case zoned = windCase(p.icon14a, {p.speed, p.speed, p.speed}, {40.0, 40.0, 40.0});
        Case other = windCase(p.icon14b, {p.speed, p.speed, p.speed}, {40.0, 40.0, 40.0});
        zwtest::momentumStages(zoned);
        zwtest::momentumStages(other);
        if (p.icon14b == 1) {
            sameBits(zoned.m().WIND_FORCE_X, other.m().WIND_FORCE_X);
            sameBits(zoned.m().WIND_FORCE_Y, other.m().WIND_FORCE_Y);
        }
        sameBits(zoned.m().MOM_RHS_U, other.m().MOM_RHS_U);
        sameBits(zoned.m().MOM_RHS_V, other.m().MOM_RHS_V);
    }
}

TEST_F(ZonedWind, OneStepFromRestMovesOnlyTheNodesOfWindyTrianglesByTheZonesImpulse)
{
    const double speed = 12.0, dir = 200.0;
    Case c = windCase(2, {0.0, speed, 0.0}, {0.0, dir, 0.0});
    zwtest::step(c);
    const ModelArrays& m = c.m();
    const auto& g = c.s->grid;
    std::vector<char> windy(static_cast<std::size_t>(c.nnode() + 1), 0);
    double area = 0.0;
    for (int e = 1; e <= c.nelem(); ++e) {
        if (c.z->ELEM_WIND_SPEED(e) == 0.0) continue;
        double w = 0.0;
        for (int a = 1; a <= 3; ++a)
            for (int b = 1; b <= 3; ++b) w += zwtest::shapeIntegral({a, b});
        area += m.ELEM_AREA(e) * w;
        for (int n : {g.ELEM_N1(e), g.ELEM_N2(e), g.ELEM_N3(e)}) windy[static_cast<std::size_t>(n)] = 1;
    }
    double px = 0.0, py = 0.0;
    for (int n = 1; n <= c.nnode(); ++n) {
        const bool moved = m.U_VEL(n, 1) != 0.0 || m.V_VEL(n, 1) != 0.0;
        EXPECT_EQ(moved, windy[static_cast<std::size_t>(n)] == 1) << "node " << n;
        for (int k = 2; k <= m.NODE_NLAYER(n); ++k) {
            EXPECT_EQ(m.U_VEL(n, k), 0.0);
            EXPECT_EQ(m.V_VEL(n, k), 0.0);
        }
        px += m.NODE_VOLUME(n, 1) * m.U_VEL(n, 1);
        py += m.NODE_VOLUME(n, 1) * m.V_VEL(n, 1);
    }
    // The stress of the law at this speed and direction.
    double tx = 0.0, ty = 0.0;
    for (int e = 1; e <= c.nelem(); ++e)
        if (c.z->ELEM_WIND_SPEED(e) != 0.0) {
            tx = c.z->ELEM_WIND_TAU_X(e);
            ty = c.z->ELEM_WIND_TAU_Y(e);
        }
    const double tau = 6e-7 * std::sqrt(speed) * speed * speed, a = c.s->c.PI / 180.0 * dir;
    EXPECT_NEAR(tx, -tau * std::sin(a), 1e-15);
    EXPECT_NEAR(ty, tau * std::cos(a), 1e-15);
    const double dt = c.gc().DT;
    EXPECT_NEAR(px, dt * tx * area, 1e-12 * std::fabs(dt * tx * area));
    EXPECT_NEAR(py, dt * ty * area, 1e-12 * std::fabs(dt * ty * area));
}

// ---- Momentum terms of a lake ----

class LakeTerms : public ::testing::TestWithParam<bool> {
protected:
    Case c_ = zwtest::makeCase(lake(GetParam()));
    double g() const { return c_.gc().GRAVITY; }
    int nl() const { return c_.gc().NLAYER; }
    double sumU(int k) const { return zwtest::layerSum(c_.m().MOM_RHS_U, c_.nnode(), k); }
    double sumV(int k) const { return zwtest::layerSum(c_.m().MOM_RHS_V, c_.nnode(), k); }
};

TEST_P(LakeTerms, ALakeAtRestFeelsNoForce)
{
    zwtest::startupPass(c_);
    zwtest::momentumStages(c_);
    // The force of a level slope of 1e-12 over the whole lake.
    const double scale = g() * 1e-12 * zwtest::layerVolume(c_, 1);
    EXPECT_LE(absMax(c_.m().MOM_RHS_U, c_.nnode(), nl()), scale);
    EXPECT_LE(absMax(c_.m().MOM_RHS_V, c_.nnode(), nl()), scale);
}

TEST_P(LakeTerms, ALinearLevelDrivesEveryLayerByGravityTimesSlopeTimesItsVolume)
{
    zwtest::startupPass(c_);
    const double s = 2e-5;
    for (int n = 1; n <= c_.nnode(); ++n) c_.m().WATER_LEVEL(n) = s * c_.x(n);
    zwtest::momentumStages(c_);
    for (int k = 1; k <= nl(); ++k) {
        // Density model on: layers 2.. weigh the slope with the surface
        // density through the four-index table (here uniform, GRAVITY / rho * rho).
        const bool four = GetParam() && k >= 2;
        const double v = four ? zwtest::layerIntegral(c_, c_.z->LAYER_THICK_STEP, k, 4) : zwtest::layerVolume(c_, k);
        const double want = g() * s * v;
        EXPECT_NEAR(sumU(k), want, 1e-12 * want) << "layer " << k;
        EXPECT_NEAR(sumV(k), 0.0, 1e-12 * want) << "layer " << k;
    }
}

TEST_P(LakeTerms, AUniformVelocityGivesEachLayerTheCoriolisForceOfItsVolume)
{
    const double f = 8e-5, U = 0.4;
    c_.gc().CORIOLIS = f;
    for (int n = 1; n <= c_.nnode(); ++n)
        for (int k = 1; k <= c_.m().NODE_NLAYER(n); ++k) c_.m().U_VEL(n, k) = U;
    zwtest::refreshCopies(c_);
    zwtest::startupPass(c_);
    zwtest::momentumStages(c_);
    for (int k = 1; k <= nl(); ++k) {
        // LAYER_ELEM_MASS: the three-index integrals, summed over two of them.
        double v = 0.0;
        const ModelArrays& m = c_.m();
        for (int i = 1; i <= m.LAYER_NELEM(1); ++i) {
            if (m.ACTIVE_ELEM_NLAYER(i) < k) continue;
            double t = 0.0;
            for (int a = 1; a <= 3; ++a)
                for (int b = 1; b <= 3; ++b)
                    for (int cc = 1; cc <= 3; ++cc)
                        t += zwtest::shapeIntegral({a, b, cc}) * c_.z->LAYER_THICK_STEP(m.ELEM_LIST_NODES(i, cc), k);
            v += m.ELEM_AREA(m.ELEM_LIST(i)) * t;
        }
        const double want = f * U * v;
        EXPECT_NEAR(sumV(k), want, 1e-12 * want) << "layer " << k;
        EXPECT_NEAR(sumU(k), 0.0, 1e-12 * want) << "layer " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(DensityModel, LakeTerms, ::testing::Values(false, true),
                         [](const auto& p) { return p.param ? "On" : "Off"; });

// A density gradient G in the surface layer alone: layer k takes
// G * sum over triangles of ELEM_GRAV_DENSITY * integral of h_k h_1, the
// surface layer itself half of it (the pressure at its middle).
TEST(ZonewindDensityTerms, ASurfaceDensityGradientReachesEveryLayerThroughItsThicknessProduct)
{
    Case c = zwtest::makeCase(lake(true));
    const double G = 0.003;
    ModelArrays& m = c.m();
    for (int n = 1; n <= c.nnode(); ++n) m.DENSITY(n, 1) = 1000.0 + G * c.x(n);
    zwtest::refreshCopies(c);
    zwtest::startupPass(c);
    // A factor of the test's own per position and layer: g over a mean density.
    for (int i = 1; i <= m.LAYER_NELEM(1); ++i)
        for (int k = 1; k <= c.gc().NLAYER; ++k) m.ELEM_GRAV_DENSITY(i, k) = c.gc().GRAVITY / (1000.0 + i % 7 + k);
    zwtest::momentumStages(c);
    for (int k = 1; k <= c.gc().NLAYER; ++k) {
        // sum over triangles of ELEM_GRAV_DENSITY * integral of h_k h_1 (four-index table).
        double want = 0.0;
        for (int i = 1; i <= m.LAYER_NELEM(1); ++i) {
            if (m.ACTIVE_ELEM_NLAYER(i) < k) continue;
            double t = 0.0;
            for (int a = 1; a <= 3; ++a)
                for (int b = 1; b <= 3; ++b)
                    for (int n = 1; n <= 3; ++n)
                        for (int cc = 1; cc <= 3; ++cc)
                            t += zwtest::shapeIntegral({a, n, b, cc}) *
                                 c.z->LAYER_THICK_STEP(m.ELEM_LIST_NODES(i, n), k) *
                                 c.z->LAYER_THICK_STEP(m.ELEM_LIST_NODES(i, b), 1);
            want += m.ELEM_GRAV_DENSITY(i, k) * m.ELEM_AREA(m.ELEM_LIST(i)) * t;
        }
        want *= k == 1 ? 0.5 * G : G;
        EXPECT_NEAR(zwtest::layerSum(m.MOM_RHS_U, c.nnode(), k), want, 1e-12 * want) << "layer " << k;
    }
}

// The lower-layer slope scatter: only layers 2.. of the positions with two
// or more layers, in the variant's form of the shared kernel.
TEST(ZonewindScatter, TheLowerLayerFormAddsNothingToLayerOneNorToShallowTriangles)
{
    solver::FArray<std::int32_t, 1> nl(3);
    solver::FArray<std::int32_t, 2> nodes(3, 3);
    solver::FArray<double, 2> ax(4, 3), ay(4, 3);
    solver::FArray<double, 1> sx(3), sy(3);
    solver::FArray<double, 3> E(3, 3, 3);
    const int tri[3][3] = {{1, 2, 3}, {2, 3, 4}, {1, 3, 4}};
    const int layers[3] = {3, 2, 1};
    for (int i = 1; i <= 3; ++i) {
        nl(i) = layers[i - 1];
        sx(i) = 0.5 * i;
        sy(i) = -0.25 * i;
        for (int a = 1; a <= 3; ++a) {
            nodes(i, a) = tri[i - 1][a - 1];
            for (int k = 1; k <= 3; ++k) E(i, a, k) = 10.0 * k + a + 100.0 * i;
        }
    }
    ax.fill(0.0);
    ay.fill(0.0);
    SCATTER_LUMPED_LAYERS(3, nl, nodes, ax, ay, sx, sy, E, 2);
    for (int n = 1; n <= 4; ++n) {
        EXPECT_EQ(ax(n, 1), 0.0);
        EXPECT_EQ(ay(n, 1), 0.0);
    }
    // Node 4: layer 2 from position 2 only (position 3 has one layer).
    EXPECT_EQ(ax(4, 2), sx(2) * E(2, 3, 2));
    EXPECT_EQ(ay(4, 3), 0.0);
    // Node 1: layers 2 and 3 from position 1.
    EXPECT_EQ(ax(1, 3), sx(1) * E(1, 1, 3));
    EXPECT_EQ(ay(1, 2), sy(1) * E(1, 1, 2));
}

// The vegetation stage keeps the drag of each triangle's bottom layer, and
// 0 where that layer holds no vegetation even when a layer above does.
TEST(ZonewindVegetation, TheBottomLayerLoadsAreKeptAndZeroWhereItHoldsNoVegetation)
{
    Case c = zwtest::makeCase(lake(false));
    zwtest::startupPass(c);
    ModelArrays& m = c.m();
    const double qx = 0.3, qy = -0.2, cv = 0.7;
    m.QX_SPEED.fill(qx);
    m.QY_SPEED.fill(qy);
    m.VEG_COEF.fill(cv);
    m.VEG_HEIGHT.fill(0.0);
    for (int i = 1; i <= m.LAYER_NELEM(1); ++i) {
        const int e = m.ELEM_LIST(i), K = m.ACTIVE_ELEM_NLAYER(i);
        m.VEG_HEIGHT(e, 1) = 1.0;
        m.VEG_HEIGHT(e, K) = i % 2 == 0 ? 0.0 : 0.5;
    }
    c.z->ELEM_VEG_LOADX.fill(9.0);
    c.z->ELEM_VEG_LOADY.fill(9.0);
    m.MOM_RHS_U.fill(0.0);
    m.MOM_RHS_V.fill(0.0);
    vegetationDrag(m, 2, &c.z->ELEM_VEG_LOADX, &c.z->ELEM_VEG_LOADY);
    for (int i = 1; i <= m.LAYER_NELEM(1); ++i) {
        const int e = m.ELEM_LIST(i);
        for (int r = 1; r <= 3; ++r) {
            const double w = i % 2 == 0 ? 0.0 : cv * m.ELEM_AREA3(e) * 0.5;
            ASSERT_DOUBLE_EQ(c.z->ELEM_VEG_LOADX(i, r), qx * w) << "position " << i;
            ASSERT_DOUBLE_EQ(c.z->ELEM_VEG_LOADY(i, r), qy * w) << "position " << i;
        }
    }
}

// anything is read past its end.
TEST(ZonewindExtents, ATableTooSmallForTheListStopsNamingIt)
{
    struct Row {
        const char* name;
        std::function<void(Case&)> shrink;
        std::function<void(Case&)> run;
    };
    const std::vector<Row> rows = {
        {"ELEM_SLOPE_X", [](Case& c) { c.z->ELEM_SLOPE_X.allocate(2); },
         [](Case& c) { zonewind::STRAIN_RATES(c.m(), *c.z, c.gc()); }},
        {"ELEM_GRAV_DENSITY", [](Case& c) { c.m().ELEM_GRAV_DENSITY.allocate(3, 3); },
         [](Case& c) { zonewind::EDDY_DENSITY_TERMS(c.m(), *c.z); }},
        {"LAYER_THICK_STEP", [](Case& c) { c.z->LAYER_THICK_STEP.allocate(5, 3); },
         [](Case& c) { zonewind::EDDY_DENSITY_TERMS(c.m(), *c.z); }},
        {"WIND_FORCE_X", [](Case& c) { c.m().WIND_FORCE_X.allocate(4, 3); },
         [](Case& c) { zonewind::elementWindLoads(c.m(), *c.z); }},
    };
    zwtest::CaseInput in;
    in.mesh = lftest::meshPolygon({{0, 0}, {100, 0}, {100, 100}, {0, 100}}, 400.0);
    in.depth = [](double, double) { return 9.0; };
    in.density = true;
    in.icon14 = 1;
    for (const Row& r : rows) {
        Case c = zwtest::makeCase(in);
        zwtest::startupPass(c);
        r.shrink(c);
        const std::string out = lftest::expectFatalStop([&] { r.run(c); });
        EXPECT_TRUE(lftest::holds(out, std::string(" Table ") + r.name + " holds")) << r.name << ": " << out;
    }
}

} // namespace
