// The COD-based simple ecosystem model of layerflow_zonewind: the base
// kinetics with the variant's four ratios (as its reader stores them, in
// TOC6_RATIOS), the variant's update of every present layer, and its
// initial temperature and chlorinity without the density model, on a
// closed basin meshed by the triangulation engine, transport off.

#include "layerflow/testsupport/LayeredModel.h"

#include "layerflow/core/ArrayListSupport.h"
#include "layerflow/mixing/ScalarUpdate.h"
#include "layerflow/mixing/StepCoefficients.h"
#include "layerflow/quality/Kinetics.h"
#include "layerflow/zonewind/Scalars.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace {

using namespace layerflow;
using Real2 = solver::FArray<double, 2>;

constexpr double kThick = 2.0;
// RAT_CODOP_FIX6, RAT_CODON_FIX6, RAT_DOOP_FIX6, RAT_DOON_FIX6.
constexpr double kRatios[4] = {41.5, 5.7, 55.0, 7.5};

class SimpleModel : public ::testing::Test {
protected:
    // The basin (three layers, or one), the variant's initial fields from
    // TTT_INT and SAL_INT with the density model off, then the start-up
    // pass. INIT_SCALARS runs before the layer set-up in a run: the test
    // gives back the layer lists that the fixture made before it.
    void build(bool oneLayer, const std::function<void(ModelArrays&)>& params)
    {
        lftest::buildLayeredModel(lm_, 400.0, 200.0, 400.0, oneLayer ? -1e30 : 1e30, oneLayer ? 1 : 3, true,
                                  [](Dimensions& d) {
                                      d.NNODE_WQ = d.NNODE_WQ6 = d.NNODE;
                                      d.NELEM_WQ = d.NELEM_WQ6 = d.NELEM;
                                  });
        GlobalConditions& gc = conditions();
        gc.icon(6) = 0;
        gc.icon(7) = 2;
        gc.ROUGH_MODE = 1;
        for (int i = 0; i < 4; ++i) gc.TOC6_RATIOS[i] = kRatios[i];
        ModelArrays& m = *lm_.m;
        const char* current = nullptr;
        z_.allocate(ArrayExtents(lm_.d, FieldRows::Full), current);
        m.TTT_INT.fill(12.0);
        m.SAL_INT.fill(5.0);
        const solver::FArray<std::int32_t, 1> nelem = m.LAYER_NELEM;
        const solver::FArray<std::int32_t, 2> active = m.ACTIVE_LAYER;
        zonewind::INIT_SCALARS(m, z_, conditions());
        m.LAYER_NELEM = nelem;
        m.ACTIVE_LAYER = active;
        lm_.setThickness([](double, double, int) { return kThick; });
        for (int n = 1; n <= lm_.nnode(); ++n) {
            m.COLUMN_HEIGHT(n, 1) = m.NODE_NLAYER(n) * kThick;
            m.H_SURF(n) = kThick;
            for (int k = 1; k <= m.NODE_NLAYER(n); ++k) m.WET_LAYER(n, k) = 1;
        }
        m.ELEM_GN2.fill(gc.GRAVITY * 0.0009);
        m.INTER_STRESS_COEF.fill(0.01);
        params(m);
        INIT_STEP_COEFFICIENTS(lm_.grid, m, conditions(), constants());
    }

    void step()
    {
        ModelArrays& m = *lm_.m;
        conditions().TIME += conditions().DT;
        clearLosses(m, WaterQualityModel::Simple);
        WQ6_KINETICS(m, conditions());
        WQ6_UPDATE(m, UpdateLayers::Present);
        clearGains(m, WaterQualityModel::Simple);
    }

    double mass(const Real2& c) const
    {
        const ModelArrays& m = *lm_.m;
        double s = 0.0;
        for (int k = 1; k <= 3; ++k)
            for (int n = 1; n <= lm_.nnode(); ++n) s += m.NODE_VOLUME(n, k) * c(n, k);
        return s;
    }

    lftest::LayeredModel lm_;
    zonewind::ZonewindArrays z_;
};

// Production only (no decay, settling, bed terms or reaeration): total
// phosphorus and nitrogen stay, and COD and DO6 change at every node layer
// by the four ratios times the organic phosphorus and nitrogen produced.
TEST_F(SimpleModel, RatiosTurnProductionIntoCodAndOxygen)
{
    build(false, [](ModelArrays& m) {
        m.PRC_RIN6.fill(2e-5);
        m.PRC_TNT6.fill(1e-5);
    });
    ModelArrays& m = *lm_.m;
    EXPECT_EQ(m.TEMPERATURE(1, 1), 12.0);
    lm_.setField(m.RIN6, [](double x, double, int k) { return 0.1 + 1e-4 * x + 0.01 * k; });
    lm_.setField(m.RON6, [](double, double y, int) { return 0.05 + 1e-4 * y; });
    lm_.setField(m.TIN6, [](double x, double y, int) { return 1.0 + 1e-3 * (x + y); });
    lm_.setField(m.TON6, [](double, double, int k) { return 0.5 * k; });
    m.COD.fill(3.0);
    m.DO6.fill(8.0);
    const Real2 op0 = m.RON6, on0 = m.TON6;
    const double p0 = mass(m.RIN6) + mass(m.RON6), n0 = mass(m.TIN6) + mass(m.TON6);
    for (int s = 1; s <= 1000; ++s) step();
    EXPECT_NEAR((mass(m.RIN6) + mass(m.RON6)) / p0, 1.0, 1e-12);
    EXPECT_NEAR((mass(m.TIN6) + mass(m.TON6)) / n0, 1.0, 1e-12);
    for (int n = 1; n <= lm_.nnode(); ++n)
        for (int k = 1; k <= 3; ++k) {
            const double dP = m.RON6(n, k) - op0(n, k), dN = m.TON6(n, k) - on0(n, k);
            ASSERT_NE(dP, 0.0);
            ASSERT_NEAR(m.COD(n, k) - 3.0, kRatios[0] * dP + kRatios[1] * dN, 1e-10) << n << " " << k;
            ASSERT_NEAR(m.DO6(n, k) - 8.0, kRatios[2] * dP + kRatios[3] * dN, 1e-10) << n << " " << k;
        }
}

// Without the density model the reaeration takes the saturation at the
// initial temperature and chlorinity that INIT_SCALARS set.
TEST_F(SimpleModel, ReaerationTowardsTheSaturationAtTheInitialTemperature)
{
    const double k = 2e-4;
    build(true, [](ModelArrays&) {});
    ModelArrays& m = *lm_.m;
    conditions().PADM_DO = k;
    m.DO6.fill(4.0);
    const double ds = DO_SATURATION(12.0, 5.0);
    for (int s = 1; s <= 300; ++s) step();
    for (int n = 1; n <= lm_.nnode(); ++n) {
        const double hEff = m.NODE_VOLUME(n, 1) / m.LUMPED_AREA(n, 1);
        const double expect = ds - (ds - 4.0) * std::pow(1.0 - k * conditions().DT / hEff, 300);
        ASSERT_NEAR(m.DO6(n, 1) / expect, 1.0, 1e-12);
    }
}

} // namespace
