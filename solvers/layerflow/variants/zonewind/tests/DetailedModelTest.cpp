// The detailed ecosystem model of layerflow_zonewind: the base kinetics
// with the zooplankton growing by their own grazing, on a closed basin
// meshed by the triangulation engine, transport off: the phosphorus and
// nitrogen of the basin are kept where the base form drifts, and with one
// phytoplankton group of ratio 1 the two forms agree.

#include "../../../mixing/tests/MixingFixture.h"

#include "layerflow/mixing/ScalarUpdate.h"
#include "layerflow/mixing/StepCoefficients.h"
#include "layerflow/quality/Kinetics.h"
#include "layerflow/zonewind/Scalars.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace {

using namespace layerflow;
using Real2 = solver::FArray<double, 2>;
using Real3 = solver::FArray<double, 3>;

constexpr double kThick = 2.0;
constexpr int kLayers = 3;

class DetailedModel : public ::testing::Test {
protected:
    // Three layers of 2 m everywhere, one phytoplankton group of ratio
    // rtcl and two zooplankton groups whose nutrient ratios are rtcl times
    // the phytoplankton ones; every plankton and nutrient process on,
    // settling, bed terms, reaeration and loads off.
    void build(double rtcl)
    {
        lm_ = lftest::LayeredModel{};
        lftest::buildLayeredModel(lm_, 400.0, 200.0, 80.0, 1e30, kLayers, true, [](Dimensions& d) {
            d.NNODE_WQ = d.NNODE_WQ10 = d.NNODE;
            d.NELEM_WQ = d.NELEM_WQ10 = d.NELEM;
            d.NPHYTO = 1;
            d.NZOO = 2;
        });
        GlobalConditions& gc = conditions();
        gc.icon(7) = 3;
        gc.ROUGH_MODE = 1;
        ModelArrays& m = *lm_.m;
        lm_.setThickness([](double, double, int) { return kThick; });
        for (int n = 1; n <= lm_.nnode(); ++n) {
            m.COLUMN_HEIGHT(n, 1) = m.NODE_NLAYER(n) * kThick;
            m.H_SURF(n) = kThick;
            for (int k = 1; k <= m.NODE_NLAYER(n); ++k) {
                m.WET_LAYER(n, k) = 1;
                m.LAYER_BOT_DEPTH(n, k) = (k - 1) * kThick;
            }
        }
        m.DENSITY.fill(1000.0);
        lm_.setField(m.TEMPERATURE, [](double x, double, int k) { return 14.0 + 0.01 * x - k; });
        const double day = 1.0 / 86400.0;
        m.PRCA10_CHL(1) = 2.0 * day;
        m.PRCB10_CHL(1) = 0.03;
        m.DTCA10_CHL(1) = 0.05 * day;
        m.DTCB10_CHL(1) = 0.04;
        m.BRTA10_CHL(1) = 0.1 * day;
        m.BRTB10_CHL(1) = 0.05;
        m.BTM10_CHL(1) = 20.0;
        m.FIS10_CHL(1) = 80.0;
        m.EXR10_CHL(1) = 0.1;
        m.RAT_DOCHL10(1) = 1.2;
        m.RTCL10_CHL(1) = rtcl;
        m.RTPC_RIN10(1) = 2.0;
        m.RTPC_TNT10(1) = 0.3;
        for (int q = 1; q <= 2; ++q) {
            m.ALZE_ZPN10(q) = (0.4 + 0.1 * q) * day;
            m.BTZE_ZPN10(q) = 0.05;
            m.ALZD_ZPN10(q) = 0.05 * day;
            m.BTZD_ZPN10(q) = 0.03;
            m.RAT_DOZP10(q) = 0.8;
            m.RTPZ_RIN10(q) = rtcl * m.RTPC_RIN10(1);
            m.RTPZ_TNT10(q) = rtcl * m.RTPC_TNT10(1);
        }
        gc.SAT_RIN_FIX10 = 0.005;
        gc.SAT_TNT_FIX10 = 0.05;
        gc.SAT_DO_FIX10 = 0.5;
        gc.DIF_ZPN_IVL = 0.02;
        gc.DIF_ZPN_ZSC = 5.0;
        gc.ZPN10_EGEST = 0.3;
        gc.ZPN10_EXCRETE = 0.4;
        gc.PCYA_RIN10_FIX = 0.1 * day;
        gc.PCYB_RIN10_FIX = 0.07;
        gc.PCYE_RIN10_FIX = 0.2;
        gc.DCYA_RIN10_FIX = 0.05 * day;
        gc.DCYB_RIN10_FIX = 0.07;
        gc.PCYA_TNT10_FIX = 0.08 * day;
        gc.PCYB_TNT10_FIX = 0.06;
        gc.PCYE_TNT10_FIX = 30.0;
        gc.DCYA_TNT10_FIX = 0.04 * day;
        gc.DCYB_TNT10_FIX = 0.06;
        for (int i = 0; i < 4; ++i) gc.DO10_RATIOS[i] = 1.0 + i;
        m.ELEM_GN2.fill(gc.GRAVITY * 0.0009);
        m.INTER_STRESS_COEF.fill(0.01);
        INIT_STEP_COEFFICIENTS(lm_.grid, m);
        gc.SOLAR_RAD = 60.0; // after the start-up pass, which clears it

        lm_.setField(m.RIN10, [](double x, double, int k) { return 0.01 + 1e-5 * x + 0.002 * k; });
        lm_.setField(m.RPO10, [](double, double y, int) { return 0.02 + 1e-4 * y; });
        m.RDO10.fill(0.015);
        lm_.setField(m.TNI10, [](double x, double y, int) { return 0.2 + 1e-4 * (x + y); });
        m.TNPO10.fill(0.1);
        lm_.setField(m.TNDO10, [](double, double, int k) { return 0.05 * k; });
        m.DO10.fill(8.0);
        for (int n = 1; n <= lm_.nnode(); ++n)
            for (int k = 1; k <= kLayers; ++k) {
                m.CHL10(n, k, 1) = 8.0 + 0.01 * lm_.x(n) - k;
                for (int q = 1; q <= 2; ++q) m.ZPN10(n, k, q) = 2.0 * q + 0.005 * lm_.y(n);
            }
    }

    void step(ZooplanktonGain form)
    {
        ModelArrays& m = *lm_.m;
        conditions().TIME += conditions().DT;
        clearLosses(m, 3);
        if (form == ZooplanktonGain::OwnGrazing) {
            zonewind::WQ10_KINETICS(m);
        } else {
            WQ10_KINETICS(m);
        }
        WQ10_UPDATE(m, UpdateLayers::Present);
        clearGains(m, 3);
    }

    // Sum of NODE_VOLUME times a node-layer value.
    double mass(const std::function<double(int, int)>& c) const
    {
        const ModelArrays& m = *lm_.m;
        double s = 0.0;
        for (int k = 1; k <= kLayers; ++k)
            for (int n = 1; n <= lm_.nnode(); ++n) s += m.NODE_VOLUME(n, k) * c(n, k);
        return s;
    }

    // Total phosphorus or nitrogen: the three pools and the plankton with
    // their 0.001 / ratio terms (0.001 in single precision, as the kinetics
    // turn plankton into nutrient).
    double total(const Real2& in, const Real2& part, const Real2& diss, const solver::FArray<double, 1>& rtpc,
                 const solver::FArray<double, 1>& rtpz) const
    {
        const ModelArrays& m = *lm_.m;
        const double milli = widen(0.001f);
        return mass([&](int n, int k) {
            double v = in(n, k) + part(n, k) + diss(n, k) + milli * m.CHL10(n, k, 1) / rtpc(1);
            for (int q = 1; q <= 2; ++q) v += milli * m.ZPN10(n, k, q) / rtpz(q);
            return v;
        });
    }
    double totalP() const
    {
        const ModelArrays& m = *lm_.m;
        return total(m.RIN10, m.RPO10, m.RDO10, m.RTPC_RIN10, m.RTPZ_RIN10);
    }
    double totalN() const
    {
        const ModelArrays& m = *lm_.m;
        return total(m.TNI10, m.TNPO10, m.TNDO10, m.RTPC_TNT10, m.RTPZ_TNT10);
    }

    lftest::LayeredModel lm_;
};

TEST_F(DetailedModel, OwnGrazingKeepsPhosphorusAndNitrogenWhereTheTransferDrifts)
{
    struct Drift {
        double p, n;
    };
    auto run = [&](ZooplanktonGain form) {
        build(40.0);
        const double p0 = totalP(), n0 = totalN();
        const double z0 = mass([&](int n, int k) { return lm_.m->ZPN10(n, k, 1); });
        for (int s = 1; s <= 1000; ++s) step(form);
        // The plankton moved.
        EXPECT_GT(std::abs(mass([&](int n, int k) { return lm_.m->ZPN10(n, k, 1); }) / z0 - 1.0), 1e-4);
        return Drift{totalP() / p0 - 1.0, totalN() / n0 - 1.0};
    };
    const Drift own = run(ZooplanktonGain::OwnGrazing);
    EXPECT_NEAR(own.p, 0.0, 1e-12);
    EXPECT_NEAR(own.n, 0.0, 1e-12);
    // The base form gains the grazing divided by the carbon ratio: the
    // zooplankton take up 1/40 of the nutrient the phytoplankton lose, and
    // the basin loses some 8e-7 of its phosphorus and nitrogen.
    const Drift transfer = run(ZooplanktonGain::Transfer);
    EXPECT_LT(transfer.p, -1e-8);
    EXPECT_LT(transfer.n, -1e-8);
}

TEST_F(DetailedModel, OneGroupOfRatioOneGivesTheBaseRates)
{
    build(1.0);
    ModelArrays& m = *lm_.m;
    const ModelArrays& cm = m;
    auto losses = [&] {
        std::vector<double> v;
        for (const Real3* a : {&cm.CHL10_LOSS, &cm.ZPN10_LOSS}) v.insert(v.end(), a->data(), a->data() + a->size());
        for (const Real2* a : {&cm.RIN10_LOSS, &cm.RPO10_LOSS, &cm.RDO10_LOSS, &cm.TNI10_LOSS, &cm.TNPO10_LOSS,
                               &cm.TNDO10_LOSS, &cm.DO10_LOSS, &cm.SS10_LOSS})
            v.insert(v.end(), a->data(), a->data() + a->size());
        return v;
    };
    clearLosses(m, 3);
    WQ10_KINETICS(m);
    const std::vector<double> base = losses();
    const Real3 zooBase = m.ZOO_NET_RATE;
    clearLosses(m, 3);
    zonewind::WQ10_KINETICS(m);
    const std::vector<double> own = losses();
    ASSERT_EQ(own.size(), base.size());
    double largest = 0.0;
    for (double b : base) largest = std::max(largest, std::fabs(b));
    ASSERT_GT(largest, 0.0);
    for (std::size_t i = 0; i < base.size(); ++i) ASSERT_NEAR(own[i], base[i], 1e-15 * largest) << i;
    bool grazing = false;
    for (std::int64_t i = 0; i < zooBase.size(); ++i) {
        const double b = zooBase.data()[i], o = m.ZOO_NET_RATE.data()[i];
        ASSERT_NEAR(o, b, 1e-15 * std::fabs(b)) << i;
        grazing = grazing || b != 0.0;
    }
    EXPECT_TRUE(grazing);
}

} // namespace
