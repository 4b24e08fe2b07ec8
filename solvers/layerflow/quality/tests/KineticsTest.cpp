// Water-quality kinetics on closed basins meshed by the triangulation
// engine, transport off: kinetics and update driven directly after the
// start-up coefficient pass; checked against closed forms and mass sums.

#include "layerflow/testsupport/LayeredModel.h"

#include "layerflow/mixing/ScalarDiffusion.h"
#include "layerflow/mixing/ScalarUpdate.h"
#include "layerflow/mixing/StepCoefficients.h"
#include "layerflow/quality/Kinetics.h"
#include "layerflow/testsupport/DetailedRates.h"
#include "layerflow/testsupport/FatalStop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <initializer_list>
#include <random>
#include <ostream>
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
                                      d.NNODE_WQ = d.NNODE_WQ6 = d.NNODE_WQ10 = d.NNODE;
                                      d.NELEM_WQ = d.NELEM_WQ6 = d.NELEM_WQ10 = d.NELEM;
                                      d.NPHYTO = 3;
                                      d.NZOO = 2;
                                      d.NINFLOW_PT = 2;
                                      d.NSERIES = 4;
                                  });
        GlobalConditions& gc = conditions();
        gc.icon(7) = model;
        gc.ROUGH_MODE = 1;
        ModelArrays& m = *lm_.m;
        lm_.setStandingLayers(kThick);
        m.TEMPERATURE.fill(15.0);
        if (model == 3) {
            // The divisors the reader requires positive.
            m.BTM10_CHL.fill(20.0);
            m.FIS10_CHL.fill(100.0);
            m.RTCL10_CHL.fill(50.0);
            for (auto* r : {&m.RTPC_RIN10, &m.RTPC_TNT10, &m.RTPZ_RIN10, &m.RTPZ_TNT10}) r->fill(1.0);
        }
        m.ELEM_GN2.fill(gc.GRAVITY * 0.0009);
        m.INTER_STRESS_COEF.fill(0.01);
        params(m);
        INIT_STEP_COEFFICIENTS(lm_.grid, m, conditions(), constants());
    }

    void step(int model)
    {
        ModelArrays& m = *lm_.m;
        conditions().TIME += conditions().DT;
        clearLosses(m, modelOfNumber(model));
        if (model == 1) {
            WQ1_KINETICS(m, conditions());
            WQ1_UPDATE(m);
        } else if (model == 2) {
            WQ6_KINETICS(m, conditions());
            WQ6_UPDATE(m);
        } else {
            WQ10_KINETICS(m, conditions());
            WQ10_UPDATE(m);
        }
        clearGains(m, modelOfNumber(model));
    }

    double mass(const Real2& c, int k1 = 1, int k2 = 3) const
    {
        return mass([&](int n, int k) { return c(n, k); }, k1, k2);
    }

    // Sum of NODE_VOLUME times a node-layer value.
    double mass(const std::function<double(int, int)>& c, int k1 = 1, int k2 = 3) const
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
    const std::string out = lftest::expectFatalStop([&] { WQ6_KINETICS(m, conditions()); });
    EXPECT_NE(out.find("TEMPERATURE"), std::string::npos) << out;
}

// One inflow point at node 1 with its direction record, series times t.
void inflowPoint(ModelArrays& m, const std::vector<double>& t, const std::vector<double>& load)
{
    conditions().NINFLOW_WQ = 1;
    lftest::qualityInflowNode(m, 10.0, 10.0, 1.0, 0.0);
    m.INFLOW_WQ_NROW(1) = static_cast<int>(t.size());
    for (std::size_t s = 0; s < t.size(); ++s) {
        m.INFLOW_WQ_TIME(1, static_cast<int>(s) + 1) = t[s];
        m.INFLOW_COD1(1, static_cast<int>(s) + 1) = load[s];
        m.INFLOW_COD6(1, static_cast<int>(s) + 1) = load[s];
        m.INFLOW_PI6(1, static_cast<int>(s) + 1) = 0.5 * load[s];
        m.INFLOW_PDO10(1, static_cast<int>(s) + 1) = load[s];
        m.INFLOW_SS10(1, static_cast<int>(s) + 1) = 0.5 * load[s];
    }
}

TEST_F(Quality, InflowLoadAddsItsInterpolatedValueWhileActive)
{
    for (int model : {1, 2, 3}) {
        build(model, false, [](ModelArrays&) {});
        ModelArrays& m = *lm_.m;
        // The detailed model: its loads go to RDO10 and SS10, COD stands
        // for RDO10 below.
        Real2& C = model == 3 ? m.RDO10 : m.COD;
        Real2& half = model == 3 ? m.SS10 : m.RIN6;
        // Series from t = 10 to 20; at the repeated time 14 the interval
        // that starts there gives the value, the zero-length one is skipped.
        inflowPoint(m, {10.0, 14.0, 14.0, 20.0}, {1.0, 2.0, 7.0, 4.0});
        C.fill(1.0);
        half.fill(1.0);
        conditions().TIME = 4.0;
        for (int s = 1; s <= 10; ++s) {
            const double t = conditions().TIME + 2.0;
            const double expect = t < 10.0 || t > 20.0 ? 0.0
                                  : t < 14.0           ? 1.0 + (t - 10.0) / 4.0
                                                       : 7.0 - (t - 14.0) / 2.0;
            const double before = mass(C), beforeP = mass(half);
            step(model);
            EXPECT_NEAR(mass(C) - before, expect * 2.0, 1e-9) << "model " << model << " t " << t;
            if (model >= 2) {
                EXPECT_NEAR(mass(half) - beforeP, 0.5 * expect * 2.0, 1e-9);
            }
            const int n = 1;
            for (int k = 2; k <= 3; ++k) EXPECT_EQ(C(n, k), 1.0);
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
    clearLosses(m, WaterQualityModel::Single);
    WQ1_KINETICS(m, conditions());
    EXPECT_DOUBLE_EQ(m.COD_GAIN(1, 1), 3.0 - 2.0 * 0.05 * A);
    m.H_SURF(1) = 0.0; // dry: nothing
    WQ1_KINETICS(m, conditions());
    EXPECT_EQ(m.COD_GAIN(1, 1), 0.0);
}

// ---- Detailed ecosystem model ----

// Every process of the plankton and the nutrient pools on, settling, bed
// terms and loads off, 3 phytoplankton and 2 zooplankton groups.
void planktonAndNutrients(ModelArrays& m)
{
    GlobalConditions& gc = conditions();
    const double prc[3] = {2.0, 1.5, 1.2}, btm[3] = {18.0, 22.0, 25.0};
    for (int g = 1; g <= 3; ++g) lftest::phytoplanktonRates(m, g, prc[g - 1], btm[g - 1]);
    for (int q = 1; q <= 2; ++q) lftest::zooplanktonRates(m, q);
    m.RTCL10_CHL.fill(40.0);
    m.RTPC_RIN10.fill(2.0);
    m.RTPZ_RIN10.fill(2.0);
    m.RTPC_TNT10.fill(0.3);
    m.RTPZ_TNT10.fill(0.3);
    lftest::detailedFixedRates(gc);
}

TEST_F(Quality, DetailedModelConservesPhosphorusAndNitrogen)
{
    build(3, false, planktonAndNutrients);
    ModelArrays& m = *lm_.m;
    conditions().SOLAR_RAD = 60.0; // after the start-up pass, which clears it
    lftest::detailedNutrientFields(lm_);
    for (int n = 1; n <= lm_.nnode(); ++n)
        for (int k = 1; k <= 3; ++k) {
            for (int g = 1; g <= 3; ++g) m.CHL10(n, k, g) = 4.0 + g + 0.01 * lm_.x(n) - k;
            for (int q = 1; q <= 2; ++q) m.ZPN10(n, k, q) = 2.0 * q + 0.005 * lm_.y(n);
        }
    auto totalP = [&] { return lftest::totalPhosphorus(lm_, 3); };
    auto totalN = [&] { return lftest::totalNitrogen(lm_, 3); };
    const double p0 = totalP(), n0 = totalN(), z0 = mass(groupSlice(m.ZPN10, 1));
    const double r0 = mass(m.RDO10);
    for (int s = 1; s <= 1000; ++s) step(3);
    EXPECT_NEAR(totalP() / p0, 1.0, 1e-12);
    EXPECT_NEAR(totalN() / n0, 1.0, 1e-12);
    // Every pool moved and stayed positive.
    EXPECT_GT(std::abs(mass(groupSlice(m.ZPN10, 1)) / z0 - 1.0), 1e-5);
    EXPECT_GT(std::abs(mass(m.RDO10) / r0 - 1.0), 1e-5);
    for (const Real2* a : {&m.RIN10, &m.RPO10, &m.RDO10, &m.TNI10, &m.TNPO10, &m.TNDO10, &m.DO10})
        for (int n = 1; n <= lm_.nnode(); ++n)
            for (int k = 1; k <= 3; ++k) ASSERT_GT((*a)(n, k), 0.0);
    for (int n = 1; n <= lm_.nnode(); ++n)
        for (int k = 1; k <= 3; ++k) {
            for (int g = 1; g <= 3; ++g) ASSERT_GT(m.CHL10(n, k, g), 0.0);
            for (int q = 1; q <= 2; ++q) ASSERT_GT(m.ZPN10(n, k, q), 0.0);
        }
}

// The record holds the plankton gains as one entry (no stage writes them):
// every group of both kinds still moves by its own loss, c - loss DT / V.
TEST_F(Quality, DetailedUpdateMovesEveryPlanktonGroupByItsLoss)
{
    build(3, false, [](ModelArrays&) {});
    ModelArrays& m = *lm_.m;
    ASSERT_EQ(m.CHL10_GAIN.size(), 1);
    ASSERT_EQ(m.ZPN10_GAIN.size(), 1);
    m.CHL10_GAIN.fill(1e3);
    m.ZPN10_GAIN.fill(1e3);
    auto loss = [](int n, int k, int g) { return 1e-4 * (n + 10 * k + 100 * g); };
    for (int n = 1; n <= lm_.nnode(); ++n)
        for (int k = 1; k <= 3; ++k) {
            for (int g = 1; g <= 3; ++g) {
                m.CHL10(n, k, g) = 5.0;
                m.CHL10_LOSS(n, k, g) = loss(n, k, g);
            }
            for (int q = 1; q <= 2; ++q) {
                m.ZPN10(n, k, q) = 6.0;
                m.ZPN10_LOSS(n, k, q) = -loss(n, k, q);
            }
        }
    WQ10_UPDATE(m);
    for (int n = 1; n <= lm_.nnode(); ++n)
        for (int k = 1; k <= 3; ++k) {
            const double f = m.NODE_DT_VOLUME(n, k);
            ASSERT_GT(f, 0.0);
            for (int g = 1; g <= 3; ++g) ASSERT_EQ(m.CHL10(n, k, g), 5.0 - loss(n, k, g) * f) << n << " " << k;
            for (int q = 1; q <= 2; ++q) ASSERT_EQ(m.ZPN10(n, k, q), 6.0 + loss(n, k, q) * f) << n << " " << k;
        }
}

TEST_F(Quality, DetailedModelGrazingMovesChlorophyllBetweenPlanktonKinds)
{
    // Only grazing: the zooplankton keep all they graze.
    build(3, false, [](ModelArrays& m) {
        m.ALZE_ZPN10.fill(2e-5);
        conditions().DIF_ZPN_IVL = 0.05;
        conditions().DIF_ZPN_ZSC = 1.0;
    });
    ModelArrays& m = *lm_.m;
    for (int n = 1; n <= lm_.nnode(); ++n)
        for (int k = 1; k <= 3; ++k) {
            for (int g = 1; g <= 3; ++g) m.CHL10(n, k, g) = 3.0 * g + 0.01 * lm_.x(n);
            for (int q = 1; q <= 2; ++q) m.ZPN10(n, k, q) = q + 0.01 * lm_.y(n);
        }
    auto sum = [&](const solver::FArray<double, 3>& f) {
        double s = 0.0;
        for (int g = 1; g <= static_cast<int>(f.extent(3)); ++g) s += mass(groupSlice(f, g));
        return s;
    };
    auto rate = [&](const solver::FArray<double, 3>& loss) {
        double s = 0.0;
        for (int g = 1; g <= static_cast<int>(loss.extent(3)); ++g)
            for (int k = 1; k <= 3; ++k)
                for (int n = 1; n <= lm_.nnode(); ++n) s += loss(n, k, g);
        return s;
    };
    for (int s = 1; s <= 20; ++s) {
        clearLosses(m, WaterQualityModel::Detailed);
        WQ10_KINETICS(m, conditions());
        const double lost = rate(m.CHL10_LOSS), gained = -rate(m.ZPN10_LOSS);
        ASSERT_GT(lost, 0.0);
        ASSERT_NEAR(gained / lost, 1.0, 1e-12);
        const double phy = sum(m.CHL10);
        WQ10_UPDATE(m);
        ASSERT_LT(sum(m.CHL10), phy);
    }
}

TEST_F(Quality, DetailedModelReaerationMovesTowardsSaturation)
{
    const double k = 2e-4;
    build(3, true, [&](ModelArrays&) { conditions().PADM_DO = k; });
    ModelArrays& m = *lm_.m;
    m.TEMPERATURE.fill(20.0);
    m.CHLORINITY.fill(0.0);
    m.DO10.fill(4.0);
    const double ds = DO_SATURATION(20.0, 0.0);
    for (int s = 1; s <= 300; ++s) step(3);
    for (int n = 1; n <= lm_.nnode(); ++n)
        ASSERT_NEAR(m.DO10(n, 1) / (ds - (ds - 4.0) * std::pow(1.0 - k * 2.0, 300)), 1.0, 1e-12);
}

TEST_F(Quality, DetailedModelGrowthFollowsLightTemperatureAndNutrients)
{
    // One group grows; respiration, mortality and grazing off.
    const double prca = 3e-5, prcb = 0.02, btm = 22.0, fis = 70.0, rtcl = 30.0, T = 17.0, I = 50.0;
    build(3, false, [&](ModelArrays& m) {
        m.PRCA10_CHL(1) = prca;
        m.PRCB10_CHL(1) = prcb;
        m.BTM10_CHL.fill(btm);
        m.FIS10_CHL.fill(fis);
        m.RTCL10_CHL.fill(rtcl);
        conditions().SAT_RIN_FIX10 = 0.01;
        conditions().SAT_TNT_FIX10 = 0.1;
    });
    ModelArrays& m = *lm_.m;
    conditions().SOLAR_RAD = I;
    m.TEMPERATURE.fill(T);
    m.RIN10.fill(0.02); // limiting: 0.02 / 0.03 < 0.3 / 0.4
    m.TNI10.fill(0.3);
    const double C = 12.0;
    for (int n = 1; n <= lm_.nnode(); ++n)
        for (int k = 1; k <= 3; ++k) m.CHL10(n, k, 1) = C;
    clearLosses(m, WaterQualityModel::Detailed);
    WQ10_KINETICS(m, conditions());
    // Nothing settles, so each layer loses -G times its volume (each
    // triangle's mass entries sum to its volume in the layer).
    const double fT = (T / btm) * std::exp(1.0 - T / btm);
    for (int k = 1; k <= 3; ++k) {
        const double eps = 0.0179 * C / rtcl + 0.1;
        const double light = I / fis * std::exp(-eps * (k - 1) * kThick);
        const double steele = light * std::exp(1.0 - light);
        const double G = prca * std::exp(prcb * T) * fT * fT * fT * steele * (0.02 / 0.03) * C;
        double loss = 0.0;
        for (int n = 1; n <= lm_.nnode(); ++n) {
            loss += m.CHL10_LOSS(n, k, 1);
            EXPECT_EQ(m.CHL10_LOSS(n, k, 2), 0.0);
        }
        EXPECT_NEAR(loss / (-G * mass([](int, int) { return 1.0; }, k, k)), 1.0, 1e-6) << "layer " << k;
    }
    // The work table holds the lowest layer's rates after the call.
    const double light = I / fis * std::exp(-(0.0179 * C / rtcl + 0.1) * 2 * kThick);
    const double G3 = prca * std::exp(prcb * T) * fT * fT * fT * light * std::exp(1.0 - light) * (0.02 / 0.03) * C;
    EXPECT_NEAR(m.PHY_RATE(1, 1, 1) / G3, 1.0, 1e-6);
}

TEST_F(Quality, DetailedModelZeroConcentrationsGiveNoGrowthAndNoDecomposition)
{
    // Half-saturation constants 0 with no inorganic P and no oxygen.
    build(3, true, [](ModelArrays& m) {
        m.PRCA10_CHL.fill(3e-5);
        m.DTCA10_CHL.fill(1e-6);
        conditions().PCYA_RIN10_FIX = 1e-5;
        conditions().DCYA_TNT10_FIX = 1e-5;
    });
    ModelArrays& m = *lm_.m;
    conditions().SOLAR_RAD = 50.0;
    m.TNI10.fill(0.3);
    m.RPO10.fill(0.05);
    m.TNDO10.fill(0.05);
    for (int n = 1; n <= lm_.nnode(); ++n) m.CHL10(n, 1, 1) = 10.0;
    clearLosses(m, WaterQualityModel::Detailed);
    WQ10_KINETICS(m, conditions());
    const double mort = std::exp(0.0) * 1e-6 * 10.0;
    for (int n = 1; n <= lm_.nnode(); ++n) {
        EXPECT_EQ(m.PHY_RATE(n, 1, 1), -mort);
        // P-OP gains the dead phytoplankton and decomposes nothing.
        EXPECT_EQ(m.WQ10_NET_RATE(n, 1, 2), (mort * widen(0.001f)) / 1.0);
        EXPECT_EQ(m.WQ10_NET_RATE(n, 1, 7), 0.0);
    }
}

// Suspended solids with grain diameter d (mm) and density sigma.
void solids(double dmm, double sigma, int form)
{
    GlobalConditions& gc = conditions();
    const double g = gc.GRAVITY, nu = widen(1.0e-6f), d = dmm / 1000.0;
    gc.CNB_SS_DPAI10 = dmm;
    gc.CNB_SS_SGM10 = sigma;
    gc.DIF_SS_FORM = form;
    gc.SS_STOKES_COEF = (g * d * d) / (18.0 * nu);
    gc.SS_GD = g * d;
    gc.SS_RUBEY_COEF = (d * d * d * g) / (nu * nu);
}

TEST_F(Quality, SuspendedSolidsPickUpAndFallVelocity)
{
    build(3, true, [](ModelArrays&) {});
    ModelArrays& m = *lm_.m;
    const double sigma = 2650.0, rho = 1000.0, g = conditions().GRAVITY;
    m.SS10.fill(1.0);
    // Rubey's fall velocity of fine grains is Stokes' law.
    const double d1 = 0.01;
    solids(d1, sigma, 1);
    clearLosses(m, WaterQualityModel::Detailed);
    WQ10_KINETICS(m, conditions());
    const double stokes = -m.WQ10_SETTLE_DIV(1, 1, 3);
    EXPECT_NEAR(stokes / ((sigma - rho) / rho * g * 1e-10 / (18.0 * 1e-6)), 1.0, 1e-6);
    solids(d1, sigma, 0);
    WQ10_KINETICS(m, conditions());
    EXPECT_NEAR(-m.WQ10_SETTLE_DIV(1, 1, 3) / stokes, 1.0, 0.01);

    // Itakura-Kishi pick-up above the threshold, none at or below it.
    const double dmm = 0.2, d = dmm / 1000.0;
    for (int form : {0, 1}) {
        solids(dmm, sigma, form);
        m.USTAR.fill(0.0);
        WQ10_KINETICS(m, conditions());
        const double w0 = -m.WQ10_SETTLE_DIV(1, 1, 3);
        for (double u : {2.0 * w0, 0.05, 0.2}) {
            m.USTAR.fill(u);
            WQ10_KINETICS(m, conditions());
            const double s = sigma / rho - 1.0, tau = u * u / (g * d * s);
            const double ik = widen(0.008f) * sigma *
                              (widen(0.14f) * ((sigma - rho) / sigma) * (g * d / u) * (14.0 * tau - widen(0.9f)) - w0);
            EXPECT_NEAR(m.WQ10_BED_TERMS(1, 5) / ik, 1.0, 1e-12) << "form " << form << " u* " << u;
        }
        m.USTAR.fill(1.0 * w0);
        WQ10_KINETICS(m, conditions());
        EXPECT_EQ(m.WQ10_BED_TERMS(1, 5), 0.0);
    }
}

TEST_F(Quality, SuspendedSolidsLeaveOnlyThroughTheBottomLayer)
{
    build(3, false, [](ModelArrays&) { solids(0.05, 2650.0, 0); });
    ModelArrays& m = *lm_.m;
    lm_.setField(m.SS10, [](double x, double y, int k) { return 5.0 + 0.01 * x + 0.02 * y + k; });
    clearLosses(m, WaterQualityModel::Detailed);
    WQ10_KINETICS(m, conditions());
    // The work table holds the lowest layer's exchange: what settles into
    // it from the layer above less what settles out of it.
    const double w0 = -m.WQ10_SETTLE_DIV(1, 1, 3) / (m.SS10(1, 3) - m.SS10(1, 2));
    for (int s = 1; s <= 5; ++s) {
        double out = 0.0;
        for (int n = 1; n <= lm_.nnode(); ++n) out += w0 * m.LUMPED_AREA(n, 3) * m.SS10(n, 3);
        const double before = mass(m.SS10), top = mass(m.SS10, 1, 1);
        step(3);
        EXPECT_NEAR((before - mass(m.SS10)) / (out * 2.0), 1.0, 1e-10);
        EXPECT_LT(mass(m.SS10, 1, 1), top);
    }
}

TEST_F(Quality, SuspendedSolidsLighterThanWaterNeitherSettleNorRise)
{
    build(3, true, [](ModelArrays&) { solids(0.1, 990.0, 0); });
    ModelArrays& m = *lm_.m;
    m.SS10.fill(2.0);
    m.USTAR.fill(0.1);
    for (int s = 1; s <= 3; ++s) step(3);
    for (int n = 1; n <= lm_.nnode(); ++n) ASSERT_EQ(m.SS10(n, 1), 2.0);
}

// ---- Withdrawals within what a pool holds ----

// One step of a model on uniform fields, transport off: where a pool holds
// less than the step's kinetics would take from it, the update leaves it
// empty, the withdrawal is what it held, and every term tied to the
// withdrawal follows it; the pools that suffice take their full terms (to
// the precision of the element integral tables, 1e-7 of a term).
struct PoolCase {
    const char* name;
    double a, b; // the two pools the case makes short or not
};

std::string poolCaseName(const ::testing::TestParamInfo<PoolCase>& i) { return i.param.name; }
void PrintTo(const PoolCase& c, std::ostream* os) { *os << c.name; }

class PoolLimits : public Quality, public ::testing::WithParamInterface<PoolCase> {
protected:
    // Every node layer of `c` at `v` within 1e-7 of `term` (the full terms
    // of the step) and 1e-15.
    void expectEverywhere(const Real2& c, int k, double v, double term, const char* what)
    {
        for (int n = 1; n <= lm_.nnode(); ++n)
            ASSERT_NEAR(c(n, k), v, 1e-7 * std::fabs(term) + 1e-15) << what << " node " << n << " layer " << k;
    }
};

// The simple model's production only, 1e-3 a second of organic phosphorus
// 1 and nitrogen 2 g/m3 (2e-3 and 4e-3 g/m3 of the inorganic pools in a
// step of 2 s), with the inorganic phosphorus `a` and nitrogen `b`.
class SimpleProduction : public PoolLimits {};

TEST_P(SimpleProduction, TakesNoMoreThanTheInorganicPoolHolds)
{
    const double prc = 1e-3, dt = 2.0, tau[4] = {50.0, 10.0, 45.0, 8.0};
    build(2, false, [&](ModelArrays& m) {
        m.PRC_RIN6.fill(prc);
        m.PRC_TNT6.fill(prc);
    });
    ModelArrays& m = *lm_.m;
    std::copy(std::begin(tau), std::end(tau), conditions().TOC6_RATIOS);
    const PoolCase c = GetParam();
    m.RIN6.fill(c.a);
    m.TIN6.fill(c.b);
    m.RON6.fill(1.0);
    m.TON6.fill(2.0);
    m.COD.fill(3.0);
    m.DO6.fill(8.0);
    step(2);
    const double fullP = prc * 1.0 * dt, fullN = prc * 2.0 * dt;
    const double p = std::min(c.a, fullP), n = std::min(c.b, fullN);
    for (int k = 1; k <= 3; ++k) {
        expectEverywhere(m.RIN6, k, c.a - p, fullP, "RIN6");
        expectEverywhere(m.RON6, k, 1.0 + p, fullP, "RON6");
        expectEverywhere(m.TIN6, k, c.b - n, fullN, "TIN6");
        expectEverywhere(m.TON6, k, 2.0 + n, fullN, "TON6");
        expectEverywhere(m.COD, k, 3.0 + tau[0] * p + tau[1] * n, tau[0] * fullP + tau[1] * fullN, "COD");
        expectEverywhere(m.DO6, k, 8.0 + tau[2] * p + tau[3] * n, tau[2] * fullP + tau[3] * fullN, "DO6");
    }
}

INSTANTIATE_TEST_SUITE_P(Pools, SimpleProduction,
                         ::testing::Values(PoolCase{"PhosphorusShort", 5e-4, 1.0}, PoolCase{"NitrogenShort", 1.0, 1e-3},
                                           PoolCase{"BothShort", 5e-4, 1e-3}, PoolCase{"NeitherShort", 1.0, 1.0},
                                           PoolCase{"PhosphorusEmpty", 0.0, 1.0}),
                         poolCaseName);

// The simple model's oxygen demand: the decaying COD (10 g/m3, DCY_COD
// 5e-4 a second) takes `a` times its COD of oxygen a second, the bed `b`
// g/m2/s (layers of 2 m, the bed under the third), from 5e-3 g/m3 of
// oxygen. The COD decays as far as the oxygen its decay takes goes; the
// bed's demand takes none of it.
class SimpleOxygenDemand : public PoolLimits {};

TEST_P(SimpleOxygenDemand, TakesNoMoreThanTheWaterHolds)
{
    const double dt = 2.0, dcy = 5e-4, cod = 10.0, oxygen = 5e-3;
    const PoolCase c = GetParam();
    build(2, false, [&](ModelArrays& m) {
        m.DCY_COD.fill(dcy);
        m.DCY_DO6.fill(c.a);
        m.CNB_DO6.fill(c.b);
    });
    ModelArrays& m = *lm_.m;
    m.COD.fill(cod);
    m.DO6.fill(oxygen);
    m.RIN6.fill(0.1);
    m.TIN6.fill(1.0);
    step(2);
    for (int k = 1; k <= 3; ++k) {
        const double decay = c.a * cod * dt, demand = decay + (k == 3 ? c.b * dt / kThick : 0.0);
        const double kept = demand > oxygen ? oxygen / demand : 1.0;
        const double codDecay = dcy * cod * dt * (c.a > 0.0 ? kept : 1.0);
        expectEverywhere(m.DO6, k, oxygen - kept * demand, demand, "DO6");
        expectEverywhere(m.COD, k, cod - codDecay, dcy * cod * dt, "COD");
    }
}

INSTANTIATE_TEST_SUITE_P(Pools, SimpleOxygenDemand,
                         ::testing::Values(PoolCase{"DecayShort", 1e-3, 0.0}, PoolCase{"BedShort", 0.0, 0.01},
                                           PoolCase{"BothShort", 1e-3, 0.01}, PoolCase{"DecaySuffices", 1e-4, 0.0}),
                         poolCaseName);

// The detailed model's growth only (one group of 100 mg/m3 at its optimal
// temperature and radiation, half-saturation 1e-9, 10 % excreted, the
// other processes off), with the inorganic phosphorus `a` and nitrogen `b`
// below what a step of growth takes in every layer or above it: what the
// growth takes is what the shorter pool held, the other pool gives that
// times the ratios, the phytoplankton grow by it less what they excrete,
// the dissolved pools take the excretion and the water the oxygen.
class DetailedGrowth : public PoolLimits {};

TEST_P(DetailedGrowth, TakesNoMoreThanTheInorganicPoolsHold)
{
    const double rtpcP = 2.0, rtpcN = 0.3, doChl = 1.2, C = 100.0;
    build(3, false, [&](ModelArrays& m) {
        m.PRCA10_CHL(1) = 3e-5;
        m.EXR10_CHL(1) = 0.1;
        m.BTM10_CHL.fill(15.0);
        m.RTPC_RIN10.fill(rtpcP);
        m.RTPC_TNT10.fill(rtpcN);
        m.RAT_DOCHL10.fill(doChl);
        conditions().SAT_RIN_FIX10 = 1e-9;
        conditions().SAT_TNT_FIX10 = 1e-9;
    });
    ModelArrays& m = *lm_.m;
    conditions().SOLAR_RAD = 100.0;
    const PoolCase c = GetParam();
    m.RIN10.fill(c.a);
    m.TNI10.fill(c.b);
    m.RDO10.fill(0.01);
    m.TNDO10.fill(0.02);
    m.DO10.fill(6.0);
    for (int n = 1; n <= lm_.nnode(); ++n)
        for (int k = 1; k <= 3; ++k) m.CHL10(n, k, 1) = C;
    step(3);
    const double milli = widen(0.001f);
    // Chlorophyll grown: what the shorter pool allows.
    const double chl = std::min(c.a * rtpcP, c.b * rtpcN) / milli;
    const double p = chl * milli / rtpcP, n = chl * milli / rtpcN;
    for (int k = 1; k <= 3; ++k) {
        expectEverywhere(m.RIN10, k, c.a - p, p, "RIN10");
        expectEverywhere(m.TNI10, k, c.b - n, n, "TNI10");
        expectEverywhere(m.RDO10, k, 0.01 + 0.1 * p, p, "RDO10");
        expectEverywhere(m.TNDO10, k, 0.02 + 0.1 * n, n, "TNDO10");
        expectEverywhere(m.DO10, k, 6.0 + chl * milli * doChl, chl * milli * doChl, "DO10");
        for (int q = 1; q <= lm_.nnode(); ++q) ASSERT_NEAR(m.CHL10(q, k, 1), C + 0.9 * chl, 1e-7 * chl) << q << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Pools, DetailedGrowth,
                         ::testing::Values(PoolCase{"PhosphorusShort", 1e-6, 1.0}, PoolCase{"NitrogenShort", 1.0, 1e-6},
                                           PoolCase{"BothShort", 1e-6, 2e-6}),
                         poolCaseName);

// The detailed model's oxygen users without light, from 1e-5 g/m3 of
// oxygen: the respiration of one group of 100 mg/m3 (a = 1e-4 a second,
// taking 1.2 mg of oxygen per mg of chlorophyll: 2.4e-5 g/m3 in a step) or
// the decomposition of particulate organic phosphorus of 1 g/m3 (b = 1e-3
// a second, 1.5 g of oxygen a gram, 20 % of it passing to the dissolved
// pool). Each takes what the oxygen allows, and returns the nutrient that
// goes with it.
class DetailedOxygenUsers : public PoolLimits {};

TEST_P(DetailedOxygenUsers, TakeNoMoreThanTheWaterHolds)
{
    const double rtpcP = 2.0, rtpcN = 0.3, doChl = 1.2, ratio = 1.5, surplus = 0.2, C = 100.0, oxygen = 1e-5;
    const double dt = 2.0;
    const PoolCase c = GetParam();
    build(3, false, [&](ModelArrays& m) {
        m.BRTA10_CHL(1) = c.a;
        m.RTPC_RIN10.fill(rtpcP);
        m.RTPC_TNT10.fill(rtpcN);
        m.RAT_DOCHL10.fill(doChl);
        GlobalConditions& gc = conditions();
        gc.PCYA_RIN10_FIX = c.b;
        gc.PCYE_RIN10_FIX = surplus;
        gc.DO10_RATIOS[0] = ratio;
        gc.SAT_DO_FIX10 = 1e-12;
    });
    ModelArrays& m = *lm_.m;
    conditions().SOLAR_RAD = 0.0;
    m.TEMPERATURE.fill(20.0);
    m.RIN10.fill(0.01);
    m.TNI10.fill(0.1);
    m.RPO10.fill(1.0);
    m.RDO10.fill(0.0);
    m.DO10.fill(oxygen);
    for (int n = 1; n <= lm_.nnode(); ++n)
        for (int k = 1; k <= 3; ++k) m.CHL10(n, k, 1) = C;
    step(3);
    const double milli = widen(0.001f);
    // The demands of a full step and the share of them the oxygen meets.
    const double respired = c.a * C * dt, decomposed = c.b * dt;
    const double demand = respired * milli * doChl + decomposed * ratio;
    const double kept = std::min(1.0, oxygen / demand);
    for (int k = 1; k <= 3; ++k) {
        expectEverywhere(m.DO10, k, oxygen - kept * demand, demand, "DO10");
        expectEverywhere(m.RIN10, k, 0.01 + kept * (respired * milli / rtpcP + decomposed), demand, "RIN10");
        expectEverywhere(m.TNI10, k, 0.1 + kept * respired * milli / rtpcN, demand, "TNI10");
        expectEverywhere(m.RPO10, k, 1.0 - kept * (1.0 + surplus) * decomposed, demand, "RPO10");
        expectEverywhere(m.RDO10, k, kept * surplus * decomposed, demand, "RDO10");
        for (int q = 1; q <= lm_.nnode(); ++q)
            ASSERT_NEAR(m.CHL10(q, k, 1), C - kept * respired, 1e-7 * respired + 1e-15) << q << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Pools, DetailedOxygenUsers,
                         ::testing::Values(PoolCase{"RespirationShort", 1e-4, 0.0},
                                           PoolCase{"DecompositionShort", 0.0, 1e-3}, PoolCase{"BothShort", 1e-4, 1e-3},
                                           PoolCase{"RespirationSuffices", 1e-6, 0.0}),
                         poolCaseName);

// Seeded sweeps of both ecosystem models, 200 steps of every process on
// fields that run short at random node layers (inorganic phosphorus and
// nitrogen, oxygen): the basin keeps its phosphorus and nitrogen to
// round-off, where the update's floor at 0 would make up a withdrawal
// beyond a pool, and no pool falls below 0.
class PoolLimitSweep : public Quality, public ::testing::WithParamInterface<unsigned> {
protected:
    // Every node layer of `c` at `v` times a uniform factor in [0, top),
    // a quarter of them at 0.
    void thinOut(Real2& c, std::mt19937& rng, double top)
    {
        std::uniform_real_distribution<double> u(0.0, 1.0);
        for (int n = 1; n <= lm_.nnode(); ++n)
            for (int k = 1; k <= 3; ++k) c(n, k) *= u(rng) < 0.25 ? 0.0 : top * u(rng);
    }

    void expectNoneBelowZero(std::initializer_list<const Real2*> pools)
    {
        for (const Real2* a : pools)
            for (int n = 1; n <= lm_.nnode(); ++n)
                for (int k = 1; k <= 3; ++k) ASSERT_GE((*a)(n, k), 0.0) << "node " << n << " layer " << k;
    }
};

TEST_P(PoolLimitSweep, SimpleModelKeepsItsNutrients)
{
    std::mt19937 rng(GetParam());
    std::uniform_real_distribution<double> u(0.0, 1.0);
    const double prcP = 1e-4 + 1e-3 * u(rng), prcN = 1e-4 + 1e-3 * u(rng), dcyP = 1e-4 * u(rng), dcyN = 1e-4 * u(rng),
                 dcyCod = 1e-3 * u(rng), dcyDo = 1e-3 * u(rng);
    build(2, false, [&](ModelArrays& m) {
        m.PRC_RIN6.fill(prcP);
        m.PRC_TNT6.fill(prcN);
        m.DCY_RIN6.fill(dcyP);
        m.DCY_TNT6.fill(dcyN);
        m.DCY_COD.fill(dcyCod);
        m.DCY_DO6.fill(dcyDo);
    });
    ModelArrays& m = *lm_.m;
    const double tau[4] = {50.0, 10.0, 45.0, 8.0};
    std::copy(std::begin(tau), std::end(tau), conditions().TOC6_RATIOS);
    lm_.setField(m.RIN6, [](double x, double, int k) { return 0.1 + 1e-4 * x + 0.01 * k; });
    lm_.setField(m.RON6, [](double, double y, int) { return 0.05 + 1e-4 * y; });
    lm_.setField(m.TIN6, [](double x, double y, int) { return 1.0 + 1e-3 * (x + y); });
    lm_.setField(m.TON6, [](double, double, int k) { return 0.5 * k; });
    m.COD.fill(3.0);
    m.DO6.fill(1.0);
    thinOut(m.RIN6, rng, 0.05);
    thinOut(m.TIN6, rng, 0.05);
    thinOut(m.DO6, rng, 0.1);
    const double p0 = mass(m.RIN6) + mass(m.RON6), n0 = mass(m.TIN6) + mass(m.TON6);
    for (int s = 1; s <= 200; ++s) step(2);
    EXPECT_NEAR((mass(m.RIN6) + mass(m.RON6)) / p0, 1.0, 1e-12);
    EXPECT_NEAR((mass(m.TIN6) + mass(m.TON6)) / n0, 1.0, 1e-12);
    expectNoneBelowZero({&m.RIN6, &m.RON6, &m.TIN6, &m.TON6, &m.COD, &m.DO6});
}

TEST_P(PoolLimitSweep, DetailedModelKeepsItsNutrients)
{
    std::mt19937 rng(GetParam());
    // Half-saturations next to 0: the growth does not slow down as a pool
    // runs out, nor do the oxygen users.
    build(3, false, [](ModelArrays& m) {
        planktonAndNutrients(m);
        GlobalConditions& gc = conditions();
        gc.SAT_RIN_FIX10 = gc.SAT_TNT_FIX10 = 1e-9;
        gc.SAT_DO_FIX10 = 1e-12;
    });
    ModelArrays& m = *lm_.m;
    conditions().SOLAR_RAD = 60.0;
    lftest::detailedNutrientFields(lm_);
    for (int n = 1; n <= lm_.nnode(); ++n)
        for (int k = 1; k <= 3; ++k) {
            for (int g = 1; g <= 3; ++g) m.CHL10(n, k, g) = 40.0 + g + 0.1 * lm_.x(n) - k;
            for (int q = 1; q <= 2; ++q) m.ZPN10(n, k, q) = 2.0 * q + 0.005 * lm_.y(n);
        }
    thinOut(m.RIN10, rng, 0.01);
    thinOut(m.TNI10, rng, 0.01);
    thinOut(m.DO10, rng, 0.01);
    const double p0 = lftest::totalPhosphorus(lm_, 3), n0 = lftest::totalNitrogen(lm_, 3);
    for (int s = 1; s <= 200; ++s) step(3);
    EXPECT_NEAR(lftest::totalPhosphorus(lm_, 3) / p0, 1.0, 1e-12);
    EXPECT_NEAR(lftest::totalNitrogen(lm_, 3) / n0, 1.0, 1e-12);
    expectNoneBelowZero({&m.RIN10, &m.RPO10, &m.RDO10, &m.TNI10, &m.TNPO10, &m.TNDO10, &m.DO10});
    for (int n = 1; n <= lm_.nnode(); ++n)
        for (int k = 1; k <= 3; ++k) {
            for (int g = 1; g <= 3; ++g) ASSERT_GE(m.CHL10(n, k, g), 0.0);
            for (int q = 1; q <= 2; ++q) ASSERT_GE(m.ZPN10(n, k, q), 0.0);
        }
}

INSTANTIATE_TEST_SUITE_P(Seeds, PoolLimitSweep, ::testing::Values(1u, 2u, 3u, 4u));

} // namespace
