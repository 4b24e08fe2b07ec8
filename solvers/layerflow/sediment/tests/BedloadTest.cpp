// Bedload: the three formulas against textbook values at one point, the
// reduction of the Meyer-Peter and Mueller branch, the direction of the
// transport, and the Exner change of BEDLOAD_VECTORS on a mesh (uniform and
// linear rate fields, the balance of a field that vanishes on the
// boundary) with its erosion, supply, shoreline and fixed-bed rules.
#include "FlowMesh.h"
#include "SedimentRecord.h"

#include "layerflow/sediment/Bedload.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

using namespace layerflow;

constexpr double kPi = 3.141592653589793;

// One node of d = 1 mm (s = 1.65) under u* with depth-mean speed U along
// the angle th and water depth h; critical shear tc.
struct Point {
    sedtest::Record r{1, 1};
    BedShearFields s;
    BedloadFields q;

    Point(int formula, double us, double U, double h, double tc = 0.034, double th = 0.7)
    {
        s.allocate(r.d);
        q.allocate(r.d);
        const double d = 0.001, sg = r.gc.S_S * r.gc.GRAVITY;
        r.m.GRAIN_INV2D(1) = 1.0 / (2.0 * d);
        r.m.GRAIN_SQRT_SGD3(1) = std::sqrt(sg * d * d * d);
        r.m.TAUSTAR_CK(1, 1) = tc;
        r.m.USTAR(1) = us;
        r.m.COLUMN_HEIGHT(1, 1) = h;
        s.TAU_STAR(1, 1) = us * us / (sg * d);
        s.DEPTH_MEAN_U(1) = U * std::cos(th);
        s.DEPTH_MEAN_V(1) = U * std::sin(th);
        s.TRANS_DIR_X(1) = std::sin(th);
        s.TRANS_DIR_Y(1) = -std::cos(th);
        s.NEAR_BED_COS(1) = 1.0;
        r.gc.IFCS_00 = formula;
        r.gc.SLOPE_COEF = std::sqrt(1.0 / (widen(0.4f) * widen(0.7f)));
    }
    void run() { BEDLOAD_RATES(r.d, r.m, s, q, r.gc); }
    double rate() const { return std::hypot(q.QB_CLASS_X(1, 1), q.QB_CLASS_Y(1, 1)); }
};

TEST(Bedload, FormulasAgreeWithTheirTextbookValues)
{
    // d = 1 mm, s = 1.65, u* = 0.05 m/s, U = 1 m/s, h = 1 m: tau* = 0.15461.
    // The textbook forms (python reference): Ashida-Michiue
    // 17 tau*^1.5 (1 - tc/tau*)(1 - sqrt(tc/tau*)) sqrt(s g d^3);
    // Engelund-Hansen 0.05 U^2 sqrt(d / (s g)) tau*^1.5; Meyer-Peter and
    // Mueller 8 (tau*' - tc)^1.5 sqrt(s g d^3) with tau*' of the resistance law.
    struct Case {
        int formula;
        double want;
    };
    const double th = 0.7;
    for (const Case& c : {Case{1, 5.444e-5}, Case{2, 2.390e-5}, Case{0, 3.326e-5}}) {
        SCOPED_TRACE(c.formula);
        Point p(c.formula, 0.05, 1.0, 1.0, 0.034, th);
        p.run();
        EXPECT_NEAR(p.rate(), c.want, 1e-3 * c.want);
        // Flat bed, no deflection: along the depth-mean flow.
        EXPECT_NEAR(p.q.QB_CLASS_X(1, 1), p.rate() * std::cos(th), 1e-15 * p.rate());
        EXPECT_NEAR(p.q.QB_CLASS_Y(1, 1), p.rate() * std::sin(th), 1e-15 * p.rate());
    }
}

TEST(Bedload, MeyerPeterMuellerWithoutBedFormsReducesToItsPlainForm)
{
    // U / u* = 7.66 (h / 2d)^(1/6) leaves tau* as it is.
    const double us = 0.05, h = 0.5, tc = 0.034;
    Point p(0, us, us * 7.66 * std::pow(h / 0.002, 1.0 / 6.0), h, tc);
    p.run();
    const double ts = p.s.TAU_STAR(1, 1);
    EXPECT_NEAR(p.rate(), 8.0 * std::pow(ts - tc, 1.5) * p.r.m.GRAIN_SQRT_SGD3(1), 1e-6 * p.rate());
}

TEST(Bedload, ThresholdsAndDirection)
{
    // At the threshold, bed-form resistance and an unknown formula: nothing.
    for (const int formula : {0, 1, 2}) {
        Point p(formula, 0.05, 1.0, 1.0, 0.15460729746444035 * 1.0000001);
        p.s.TAU_STAR(1, 1) = p.r.m.TAUSTAR_CK(1, 1);
        p.run();
        EXPECT_EQ(p.rate(), 0.0) << formula;
    }
    Point slow(0, 0.05, 0.2, 1.0); // U / u* = 4: tau*' below the threshold
    slow.run();
    EXPECT_EQ(slow.rate(), 0.0);
    Point other(3, 0.05, 1.0, 1.0);
    other.run();
    EXPECT_EQ(other.rate(), 0.0);

    // Ashida-Michiue without a threshold: the bed slope does not turn it.
    Point am(1, 0.05, 1.0, 1.0, 0.0, 0.0);
    am.s.BED_SLOPE_S(1) = 0.2;
    am.s.BED_SLOPE_N(1) = 0.1;
    am.run();
    const double ts = am.s.TAU_STAR(1, 1);
    EXPECT_DOUBLE_EQ(am.q.QB_CLASS_X(1, 1), 17.0 * std::pow(ts, 1.5) * am.r.m.GRAIN_SQRT_SGD3(1));
    EXPECT_EQ(am.q.QB_CLASS_Y(1, 1), 0.0);

    // A bed rising along and across the flow (x): less transport, turned
    // away from the rise across (towards +y, the rise being towards -y).
    Point up(1, 0.05, 1.0, 1.0, 0.034, 0.0);
    up.s.BED_SLOPE_S(1) = 0.1;
    up.s.BED_SLOPE_N(1) = 0.1;
    up.run();
    Point flat(1, 0.05, 1.0, 1.0, 0.034, 0.0);
    flat.run();
    EXPECT_LT(up.q.QB_CLASS_X(1, 1), flat.q.QB_CLASS_X(1, 1));
    EXPECT_GT(up.q.QB_CLASS_Y(1, 1), 0.0);
}

// Bedload on a mesh of 7 x 6 nodes 1.5 and 1 m apart, all wet, ample
// erodible bed, no shoreline, no supply.
struct Vectors {
    sedtest::FlowMesh f;
    BedloadFields q;
    ModelArrays& m = f.m();

    explicit Vectors(int ngrain) : f(lftest::gridMesh(7, 6, 1.5, 1.0), 1.0, 0.02, ngrain)
    {
        q.allocate(f.s->d);
        f.gc().EXNER_COEF = -100.0 / 0.6;
        m.LAYER_EDGE_COUNT(1) = 0;
        for (int i = 1; i <= nnode(); ++i) {
            m.MOVABLE_DEPTH(i) = -1000.0;
            m.BED_LAYER_THICK(i, 1) = 0.25;
            for (int k = 1; k <= ngrain; ++k) {
                m.GRAIN_STORE(i, k) = -1000.0;
                m.BED_FRACTION(i, k, 1) = 1.0 / ngrain;
            }
        }
    }
    int nnode() const { return f.s->d.NNODE; }
    bool onBoundary(int i) const
    {
        const double x = f.s->grid.NODE_X(i), y = f.s->grid.NODE_Y(i);
        return x == 0.0 || y == 0.0 || x == 9.0 || y == 5.0;
    }
    void rates(const std::function<void(int, double, double, double&, double&)>& qxy)
    {
        for (int i = 1; i <= nnode(); ++i) {
            for (int k = 1; k <= f.gc().NGRAIN; ++k)
                qxy(k, f.s->grid.NODE_X(i), f.s->grid.NODE_Y(i), q.QB_CLASS_X(i, k), q.QB_CLASS_Y(i, k));
        }
    }
    void run()
    {
        m.SEDIMENT_TRANSPORT_A63.fill(0.0);
        BEDLOAD_VECTORS(f.s->d, m, q, f.gc());
    }
    double dz(int i, int k = 1) const { return m.SEDIMENT_TRANSPORT_A63(i, k); }
};

TEST(BedloadVectors, UniformAndLinearRateFields)
{
    Vectors v(1);
    v.rates([](int, double, double, double& qx, double& qy) { qx = 3e-5, qy = -2e-5; });
    v.run();
    for (int i = 1; i <= v.nnode(); ++i) EXPECT_NEAR(v.dz(i), 0.0, 1e-18) << i;
    const double a = 2e-5;
    v.rates([&](int, double x, double, double& qx, double& qy) { qx = a * x, qy = 0.0; });
    v.run();
    const double want = v.f.gc().EXNER_COEF * a;
    for (int i = 1; i <= v.nnode(); ++i) {
        if (!v.onBoundary(i)) {
            EXPECT_NEAR(v.dz(i), want, 1e-12 * std::fabs(want)) << i;
        }
    }
    // The node bedload of the results: the rates weighted by the fractions.
    EXPECT_NEAR(v.m.BEDLOAD_X(9), a * v.f.s->grid.NODE_X(9), 1e-20);
}

TEST(BedloadVectors, FieldVanishingOnTheBoundaryKeepsEveryClassVolume)
{
    Vectors v(2);
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    // One exchange-layer mix everywhere, so that every triangle weighs the
    // classes alike; the thicknesses differ.
    for (int i = 1; i <= v.nnode(); ++i) {
        v.m.BED_LAYER_THICK(i, 1) = 0.1 + 0.2 * u(rng);
        v.m.BED_FRACTION(i, 1, 1) = 0.3;
        v.m.BED_FRACTION(i, 2, 1) = 0.7;
    }
    v.rates(
        [&](int, double, double, double& qx, double& qy) { qx = 1e-4 * (u(rng) - 0.5), qy = 1e-4 * (u(rng) - 0.5); });
    for (int i = 1; i <= v.nnode(); ++i) {
        if (v.onBoundary(i))
            v.q.QB_CLASS_X(i, 1) = v.q.QB_CLASS_Y(i, 1) = v.q.QB_CLASS_X(i, 2) = v.q.QB_CLASS_Y(i, 2) = 0.0;
    }
    v.run();
    for (int k = 1; k <= 2; ++k) {
        double sum = 0.0, mag = 0.0;
        for (int i = 1; i <= v.nnode(); ++i) {
            sum += v.m.LUMPED_AREA(i, 1) * v.dz(i, k);
            mag += std::fabs(v.m.LUMPED_AREA(i, 1) * v.dz(i, k));
        }
        EXPECT_GT(mag, 0.0);
        EXPECT_NEAR(sum, 0.0, 1e-12 * mag) << "class " << k;
    }
}

TEST(BedloadVectors, ErodibleSupplyShorelineAndDryNodes)
{
    Vectors v(1);
    const double a = 2e-5;
    v.rates([&](int, double x, double, double& qx, double& qy) { qx = a * x, qy = 1e-5; });
    // Node 9 (1.5, 1) has nothing to erode, node 10 (3, 1) a supply ratio of
    // 2 listed twice, node 11 (4.5, 1) is dry, node 17 (3, 2) a shore node
    // whose shoreline runs along +y (its rate points to the right of it).
    v.m.GRAIN_STORE(9, 1) = 0.0;
    v.f.gc().NSUPPLY_NODES = 2;
    v.m.SUPPLY_NODES.allocate(2); // the mesh has no boundary group to size them
    v.m.BED_BND_RATIO.allocate(2);
    v.m.SUPPLY_NODES(1) = v.m.SUPPLY_NODES(2) = 10;
    v.m.BED_BND_RATIO(1) = v.m.BED_BND_RATIO(2) = 2.0;
    v.q.SUPPLY_FLAG(10) = 1;
    v.m.WET_LAYER(11, 1) = 0;
    v.m.LAYER_EDGE_COUNT(1) = 1;
    v.m.LAYER_EDGE_NODE(1, 1) = 17;
    v.m.LAYER_EDGE_COS(1, 1) = 0.0;
    v.m.LAYER_EDGE_SIN(1, 1) = 1.0;
    v.run();
    EXPECT_EQ(v.q.QB_CLASS_X(9, 1), 0.0);
    EXPECT_EQ(v.q.QB_CLASS_Y(9, 1), 0.0);
    EXPECT_DOUBLE_EQ(v.q.QB_CLASS_X(10, 1), 4.0 * a * 3.0);
    EXPECT_DOUBLE_EQ(v.q.QB_CLASS_Y(10, 1), 4.0e-5);
    EXPECT_EQ(v.q.QB_CLASS_X(11, 1), 0.0);
    EXPECT_EQ(v.dz(11), 0.0);
    EXPECT_EQ(v.q.QB_CLASS_X(17, 1), 0.0); // projected on the shoreline
    EXPECT_DOUBLE_EQ(v.q.QB_CLASS_Y(17, 1), 1e-5);
    // Node 9 (nothing to erode) is held at 0 by the clamp.
    EXPECT_EQ(v.dz(9), 0.0);
}

TEST(BedloadVectors, ErosionBeyondTheErodibleClearsTheRatesOnce)
{
    Vectors v(1);
    const double a = 2e-5;
    v.rates([&](int, double x, double, double& qx, double& qy) { qx = a * x, qy = 0.0; });
    const double erosion = v.f.gc().EXNER_COEF * a; // about -3.3e-3
    v.m.GRAIN_STORE(16, 1) = 0.5 * erosion;
    v.run();
    EXPECT_EQ(v.q.QB_CLASS_X(16, 1), 0.0);
    EXPECT_EQ(v.dz(16), 0.5 * erosion); // the clamp
    EXPECT_LT(v.dz(17), 1.2 * erosion); // downstream, nothing arrives from node 16 any more
}

TEST(BedloadVectors, NonErodibleNodeChangesOnlyBelowAnErodibleNeighbour)
{
    for (const bool higher : {false, true}) {
        SCOPED_TRACE(higher ? "a higher erodible neighbour" : "only lower neighbours");
        Vectors v(1);
        v.rates([&](int, double x, double, double& qx, double& qy) { qx = 2e-5 * x, qy = 0.0; });
        // Node 16 (1.5, 2) at its non-erodible level, on a knoll.
        v.m.MOVABLE_DEPTH(16) = 0.0;
        v.m.FIXED_BED_TYPE(16) = 3;
        v.m.BED_ELEV(16) = 1.0;
        if (higher) v.m.BED_ELEV(17) = 2.0;
        v.run();
        if (higher) {
            EXPECT_NE(v.dz(16), 0.0);
        } else {
            EXPECT_EQ(v.dz(16), 0.0);
        }
    }
}

} // namespace
