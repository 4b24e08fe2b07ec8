// Water-quality kinetics on closed basins meshed by the triangulation
// engine, transport off: kinetics and update driven directly after the
// start-up coefficient pass; checked against closed forms and mass sums.

#include "../../mixing/tests/MixingFixture.h"

#include "layerflow/mixing/ScalarUpdate.h"
#include "layerflow/mixing/StepCoefficients.h"
#include "layerflow/quality/Kinetics.h"
#include "layerflow/testsupport/FatalStop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace {

using namespace layerflow;
using Real2 = solver::FArray<double, 2>;

constexpr double kThick = 2.0;

class Quality : public ::testing::Test {
protected:
    // Builds the basin with the model `model` on; oneLayer gives every
    // triangle a single layer. `params` fills the kinetic parameters before
    // the start-up pass scales the bed rates.
    void build(int model, bool oneLayer, const std::function<void(ModelArrays&)>& params)
    {
        lftest::buildLayeredModel(lm_, 400.0, 200.0, 80.0, oneLayer ? -1e30 : 1e30, oneLayer ? 1 : 3, true,
                                  [](Dimensions& d) {
                                      d.NNODE_WQ = d.NNODE_WQ6 = d.NNODE;
                                      d.NELEM_WQ = d.NELEM_WQ6 = d.NELEM;
                                      d.NINFLOW_PT = 2;
                                      d.NSERIES = 4;
                                  });
        GlobalConditions& gc = conditions();
        gc.icon(7) = model;
        gc.ROUGH_MODE = 1;
        ModelArrays& m = *lm_.m;
        lm_.setThickness([](double, double, int) { return kThick; });
        for (int n = 1; n <= lm_.nnode(); ++n) {
            m.COLUMN_HEIGHT(n, 1) = m.NODE_NLAYER(n) * kThick;
            m.H_SURF(n) = kThick;
            for (int k = 1; k <= m.NODE_NLAYER(n); ++k) m.WET_LAYER(n, k) = 1;
        }
        m.ELEM_GN2.fill(gc.GRAVITY * 0.0009);
        m.INTER_STRESS_COEF.fill(0.01);
        params(m);
        INIT_STEP_COEFFICIENTS(lm_.grid, m);
    }

    void step(int model)
    {
        ModelArrays& m = *lm_.m;
        conditions().TIME += conditions().DT;
        clearLosses(m, model);
        if (model == 1) {
            WQ1_KINETICS(m);
            WQ1_UPDATE(m);
        } else {
            WQ6_KINETICS(m);
            WQ6_UPDATE(m);
        }
        clearGains(m, model);
    }

    double mass(const Real2& c, int k1 = 1, int k2 = 3) const
    {
        const ModelArrays& m = *lm_.m;
        double s = 0.0;
        for (int k = k1; k <= k2; ++k)
            for (int n = 1; n <= lm_.nnode(); ++n) s += m.NODE_VOLUME(n, k) * c(n, k);
        return s;
    }

    lftest::LayeredModel lm_;
};

TEST(DoSaturation, ReferenceValuesAndBensonKrause)
{
    EXPECT_NEAR(DO_SATURATION(0.0, 0.0), 14.70, 0.005);
    EXPECT_NEAR(DO_SATURATION(20.0, 0.0), 8.75, 0.01);
    for (double T = 0.0; T <= 30.0; T += 0.5) {
        const double tk = T + 273.15;
        const double bk = std::exp(-139.34411 + 1.575701e5 / tk - 6.642308e7 / (tk * tk) +
                                   1.243800e10 / (tk * tk * tk) - 8.621949e11 / (tk * tk * tk * tk));
        EXPECT_NEAR(DO_SATURATION(T, 0.0) / bk, 1.0, 0.06) << "T = " << T;
    }
    // Linear in the chlorinity, lower with more.
    const double s0 = DO_SATURATION(10.0, 0.0), s1 = DO_SATURATION(10.0, 5.0), s2 = DO_SATURATION(10.0, 10.0);
    EXPECT_LT(s1, s0);
    EXPECT_NEAR(s0 - s1, s1 - s2, 1e-12);
}

TEST_F(Quality, CodDecayFollowsTheDiscreteAndTheExactLaw)
{
    const double lambda = 1e-3 / 2.0; // lambda DT = 1e-3 (DT = 2)
    build(1, false, [&](ModelArrays& m) { m.DCY_COD.fill(lambda); });
    ModelArrays& m = *lm_.m;
    m.COD.fill(10.0);
    for (int s = 1; s <= 1000; ++s) step(1);
    const double discrete = 10.0 * std::pow(1.0 - lambda * 2.0, 1000);
    for (int n = 1; n <= lm_.nnode(); ++n)
        for (int k = 1; k <= 3; ++k) ASSERT_NEAR(m.COD(n, k) / discrete, 1.0, 1e-12);
    EXPECT_NEAR(m.COD(1, 1) / (10.0 * std::exp(-1.0)), 1.0, 1e-3);
}

TEST_F(Quality, CodSettlingFromOneLayer)
{
    const double w = 1e-4;
    build(1, true, [&](ModelArrays& m) { m.WSC_COD.fill(w); });
    ModelArrays& m = *lm_.m;
    m.COD.fill(5.0);
    for (int s = 1; s <= 200; ++s) step(1);
    for (int n = 1; n <= lm_.nnode(); ++n) {
        // h A / V is 1 up to the precision of the element integral tables.
        const double hEff = m.NODE_VOLUME(n, 1) / m.LUMPED_AREA(n, 1);
        ASSERT_NEAR(hEff / kThick, 1.0, 1e-7);
        ASSERT_NEAR(m.COD(n, 1) / (5.0 * std::pow(1.0 - w * 2.0 / hEff, 200)), 1.0, 1e-12);
    }
}

TEST_F(Quality, CodSettlingThroughThreeLayersLeavesOnlyAtTheBottom)
{
    const double w = 2e-4;
    build(1, false, [&](ModelArrays& m) { m.WSC_COD.fill(w); });
    ModelArrays& m = *lm_.m;
    lm_.setField(m.COD, [](double x, double y, int k) { return 3.0 + 0.01 * x + 0.02 * y + k; });
    for (int s = 1; s <= 5; ++s) {
        // What leaves the bottom layer: w times the area integral of its COD.
        double out = 0.0;
        for (int n = 1; n <= lm_.nnode(); ++n) out += w * m.LUMPED_AREA(n, 3) * m.COD(n, 3);
        const double before = mass(m.COD);
        step(1);
        EXPECT_NEAR((before - mass(m.COD)) / (out * 2.0), 1.0, 1e-10);
    }
}

TEST_F(Quality, CodBedReleaseRaisesTheBottomLayer)
{
    const double B = 3e-5;
    build(1, false, [&](ModelArrays& m) { m.BRG_COD.fill(B); });
    ModelArrays& m = *lm_.m;
    m.COD.fill(1.0);
    for (int s = 1; s <= 10; ++s) step(1);
    for (int n = 1; n <= lm_.nnode(); ++n) {
        const double hEff = m.NODE_VOLUME(n, 3) / m.LUMPED_AREA(n, 3);
        ASSERT_NEAR(hEff / kThick, 1.0, 1e-7);
        ASSERT_NEAR(m.COD(n, 3), 1.0 + 10 * 2.0 * B / hEff, 1e-12);
        ASSERT_EQ(m.COD(n, 1), 1.0);
    }
}

TEST_F(Quality, CodWithoutParametersIsUnchanged)
{
    build(1, false, [](ModelArrays&) {});
    ModelArrays& m = *lm_.m;
    lm_.setField(m.COD, [](double x, double, int k) { return 1.0 + x * k; });
    const Real2 before = m.COD;
    step(1);
    for (int n = 1; n <= lm_.nnode(); ++n)
        for (int k = 1; k <= 3; ++k) ASSERT_EQ(m.COD(n, k), before(n, k));
}

TEST_F(Quality, SimpleModelConservesPhosphorusAndNitrogen)
{
    build(2, false, [](ModelArrays& m) {
        m.PRC_RIN6.fill(2e-5);
        m.DCY_RIN6.fill(3e-5);
        m.PRC_TNT6.fill(1e-5);
        m.DCY_TNT6.fill(4e-5);
        m.DCY_COD.fill(1e-5);
        m.DCY_DO6.fill(1e-5);
    });
    ModelArrays& m = *lm_.m;
    lm_.setField(m.RIN6, [](double x, double, int k) { return 0.1 + 1e-4 * x + 0.01 * k; });
    lm_.setField(m.RON6, [](double, double y, int) { return 0.05 + 1e-4 * y; });
    lm_.setField(m.TIN6, [](double x, double y, int) { return 1.0 + 1e-3 * (x + y); });
    lm_.setField(m.TON6, [](double, double, int k) { return 0.5 * k; });
    m.COD.fill(3.0);
    m.DO6.fill(8.0);
    const double p0 = mass(m.RIN6) + mass(m.RON6), n0 = mass(m.TIN6) + mass(m.TON6);
    for (int s = 1; s <= 1000; ++s) step(2);
    EXPECT_NEAR((mass(m.RIN6) + mass(m.RON6)) / p0, 1.0, 1e-12);
    EXPECT_NEAR((mass(m.TIN6) + mass(m.TON6)) / n0, 1.0, 1e-12);
    EXPECT_NE(mass(m.RON6), 0.0);
}

TEST_F(Quality, SimpleModelReaerationMovesTowardsSaturation)
{
    const double k = 2e-4;
    build(2, true, [](ModelArrays&) {});
    ModelArrays& m = *lm_.m;
    conditions().PADM_DO = k;
    m.TEMPERATURE.fill(20.0);
    m.CHLORINITY.fill(0.0);
    m.DO6.fill(4.0);
    const double ds = DO_SATURATION(20.0, 0.0);
    for (int s = 1; s <= 300; ++s) step(2);
    for (int n = 1; n <= lm_.nnode(); ++n) {
        const double hEff = m.NODE_VOLUME(n, 1) / m.LUMPED_AREA(n, 1);
        const double expect = ds - (ds - 4.0) * std::pow(1.0 - k * 2.0 / hEff, 300);
        ASSERT_NEAR(m.DO6(n, 1) / expect, 1.0, 1e-12);
    }
}

TEST_F(Quality, SimpleModelWithoutDensityFieldsStops)
{
    build(2, true, [](ModelArrays&) {});
    ModelArrays& m = *lm_.m;
    m.TEMPERATURE.allocate(1, 3);
    const std::string out = lftest::expectFatalStop([&] { WQ6_KINETICS(m); });
    EXPECT_NE(out.find("TEMPERATURE"), std::string::npos) << out;
}

// One inflow point at node 1 with its direction record, series times t.
void inflowPoint(ModelArrays& m, const std::vector<double>& t, const std::vector<double>& load)
{
    conditions().NINFLOW_WQ = 1;
    m.WQ_INFLOW_NODE(1) = 1;
    m.WQ_INFLOW_POS(1) = 1;
    m.BND_PREV(1) = 2;
    m.BND_NEXT(1) = 3;
    m.BND_DPREV(1) = 10.0;
    m.BND_DNEXT(1) = 10.0;
    m.BND_COS(1) = 1.0;
    m.BND_SIN(1) = 0.0;
    m.INFLOW_WQ_NROW(1) = static_cast<int>(t.size());
    for (std::size_t s = 0; s < t.size(); ++s) {
        m.INFLOW_WQ_TIME(1, static_cast<int>(s) + 1) = t[s];
        m.INFLOW_COD1(1, static_cast<int>(s) + 1) = load[s];
        m.INFLOW_COD6(1, static_cast<int>(s) + 1) = load[s];
        m.INFLOW_PI6(1, static_cast<int>(s) + 1) = 0.5 * load[s];
    }
}

TEST_F(Quality, InflowLoadAddsItsInterpolatedValueWhileActive)
{
    for (int model : {1, 2}) {
        build(model, false, [](ModelArrays&) {});
        ModelArrays& m = *lm_.m;
        // Series from t = 10 to 20; at the repeated time 14 the interval
        // that starts there gives the value, the zero-length one is skipped.
        inflowPoint(m, {10.0, 14.0, 14.0, 20.0}, {1.0, 2.0, 7.0, 4.0});
        m.COD.fill(1.0);
        m.RIN6.fill(1.0);
        conditions().TIME = 4.0;
        for (int s = 1; s <= 10; ++s) {
            const double t = conditions().TIME + 2.0;
            const double expect = t < 10.0 || t > 20.0 ? 0.0
                                  : t < 14.0           ? 1.0 + (t - 10.0) / 4.0
                                                       : 7.0 - (t - 14.0) / 2.0;
            const double before = mass(m.COD), beforeP = mass(m.RIN6);
            step(model);
            EXPECT_NEAR(mass(m.COD) - before, expect * 2.0, 1e-9) << "model " << model << " t " << t;
            if (model == 2) {
                EXPECT_NEAR(mass(m.RIN6) - beforeP, 0.5 * expect * 2.0, 1e-9);
            }
            const int n = 1;
            for (int k = 2; k <= 3; ++k) EXPECT_EQ(m.COD(n, k), 1.0);
        }
    }
}

TEST_F(Quality, InflowLoadTakesOutWhatTheInflowCarries)
{
    build(1, false, [](ModelArrays&) {});
    ModelArrays& m = *lm_.m;
    inflowPoint(m, {0.0, 100.0}, {3.0, 3.0});
    m.COD.fill(2.0);
    m.V_VEL(1, 1) = 0.05; // normal (-sin, cos) = (0, 1)
    const double A = 0.25 * ((kThick + kThick) * 10.0 + (kThick + kThick) * 10.0);
    conditions().TIME = 10.0;
    clearLosses(m, 1);
    WQ1_KINETICS(m);
    EXPECT_DOUBLE_EQ(m.COD_GAIN(1, 1), 3.0 - 2.0 * 0.05 * A);
    m.H_SURF(1) = 0.0; // dry: nothing
    WQ1_KINETICS(m);
    EXPECT_EQ(m.COD_GAIN(1, 1), 0.0);
}

} // namespace
