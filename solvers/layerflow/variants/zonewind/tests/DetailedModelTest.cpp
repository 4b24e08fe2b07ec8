// The detailed ecosystem model of layerflow_zonewind: the base kinetics
// with the zooplankton growing by their own grazing, on a closed basin
// meshed by the triangulation engine, transport off: the phosphorus and
// nitrogen of the basin are kept where the base form drifts, and with one
// phytoplankton group of ratio 1 the two forms agree. On a basin of two and
// one layers with dry layers, an inflow point, settling, bed exchange and
// reaeration, every loss and load array equals the node and element terms
// evaluated apart from the routine.

#include "layerflow/testsupport/LayeredModel.h"

#include "layerflow/testsupport/DetailedRates.h"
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
    // settling, bed terms, reaeration and loads off. With `stepped` the
    // triangles left of x = 200 have two layers and the others one, and
    // `beforeStartUp` may set the bed fields the start-up pass weighs.
    void build(double rtcl, bool stepped = false, const std::function<void(ModelArrays&)>& beforeStartUp = {})
    {
        lm_ = lftest::LayeredModel{};
        lftest::buildLayeredModel(lm_, 400.0, 200.0, 80.0, stepped ? 200.0 : 1e30, stepped ? 1 : kLayers, true,
                                  [](Dimensions& d) {
                                      d.NNODE_WQ = d.NNODE_WQ10 = d.NNODE;
                                      d.NELEM_WQ = d.NELEM_WQ10 = d.NELEM;
                                      d.NPHYTO = 1;
                                      d.NZOO = 2;
                                      d.NINFLOW_PT = 2;
                                      d.NSERIES = 4;
                                  });
        GlobalConditions& gc = conditions();
        gc.icon(7) = 3;
        gc.ROUGH_MODE = 1;
        ModelArrays& m = *lm_.m;
        if (stepped) {
            for (int i = 1; i <= m.LAYER_NELEM(1); ++i) m.ACTIVE_ELEM_NLAYER(i) = std::min(m.ACTIVE_ELEM_NLAYER(i), 2);
            for (int n = 1; n <= lm_.nnode(); ++n) {
                m.NODE_NLAYER(n) = std::min(m.NODE_NLAYER(n), 2);
                m.ACTIVE_LAYER(n, 3) = 0;
            }
            m.LAYER_NELEM(3) = 0;
        }
        lm_.setStandingLayers(kThick);
        lm_.setField(m.TEMPERATURE, [](double x, double, int k) { return 14.0 + 0.01 * x - k; });
        lftest::phytoplanktonRates(m, 1, 2.0, 20.0);
        m.RTCL10_CHL(1) = rtcl;
        m.RTPC_RIN10(1) = 2.0;
        m.RTPC_TNT10(1) = 0.3;
        for (int q = 1; q <= 2; ++q) {
            lftest::zooplanktonRates(m, q);
            m.RTPZ_RIN10(q) = rtcl * m.RTPC_RIN10(1);
            m.RTPZ_TNT10(q) = rtcl * m.RTPC_TNT10(1);
        }
        lftest::detailedFixedRates(gc);
        m.ELEM_GN2.fill(gc.GRAVITY * 0.0009);
        m.INTER_STRESS_COEF.fill(0.01);
        if (beforeStartUp) beforeStartUp(m);
        INIT_STEP_COEFFICIENTS(lm_.grid, m, conditions(), constants());
        gc.SOLAR_RAD = 60.0; // after the start-up pass, which clears it

        lftest::detailedNutrientFields(lm_);
        for (int n = 1; n <= lm_.nnode(); ++n)
            for (int k = 1; k <= m.NODE_NLAYER(n); ++k) {
                m.CHL10(n, k, 1) = 8.0 + 0.01 * lm_.x(n) - k;
                for (int q = 1; q <= 2; ++q) m.ZPN10(n, k, q) = 2.0 * q + 0.005 * lm_.y(n);
            }
    }

    void step(ZooplanktonGain form)
    {
        ModelArrays& m = *lm_.m;
        conditions().TIME += conditions().DT;
        clearLosses(m, WaterQualityModel::Detailed);
        if (form == ZooplanktonGain::OwnGrazing) {
            zonewind::WQ10_KINETICS(m, conditions());
        } else {
            WQ10_KINETICS(m, conditions());
        }
        WQ10_UPDATE(m, UpdateLayers::Present);
        clearGains(m, WaterQualityModel::Detailed);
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

    double totalP() const { return lftest::totalPhosphorus(lm_, kLayers); }
    double totalN() const { return lftest::totalNitrogen(lm_, kLayers); }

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
    clearLosses(m, WaterQualityModel::Detailed);
    WQ10_KINETICS(m, conditions());
    const std::vector<double> base = losses();
    const Real3 zooBase = m.ZOO_NET_RATE;
    clearLosses(m, WaterQualityModel::Detailed);
    zonewind::WQ10_KINETICS(m, conditions());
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

// The node and element terms of the detailed model evaluated apart from the
// routine, in the grouping of their written form: each process stored as its
// own node field, integrated over the triangles one row at a time, the
// grazing loss of the phytoplankton as its own row, the settling charged to
// each layer and handed to the layer below triangle by triangle, and the bed
// and surface rows added first. Constants written in single precision are
// widened as the program does.
struct Expected {
    // One loss array and the largest term added to it.
    struct Sum {
        std::vector<double> v;
        double largest = 0.0;
    };
    std::int64_t nnode, nlayer;
    Sum chl, zpn[2], rin, rpo, rdo, tni, tnpo, tndo, dox, ss;

    Expected(std::int64_t nn, std::int64_t nl) : nnode(nn), nlayer(nl)
    {
        for (Sum* a : all()) a->v.assign(static_cast<std::size_t>(nn * nl), 0.0);
    }
    std::vector<Sum*> all() { return {&chl, &zpn[0], &zpn[1], &rin, &rpo, &rdo, &tni, &tnpo, &tndo, &dox, &ss}; }
    void add(Sum& a, int n, int k, double term)
    {
        a.v[static_cast<std::size_t>((k - 1) * nnode + (n - 1))] += term;
        a.largest = std::max(a.largest, std::fabs(term));
    }
};

TEST_F(DetailedModel, NodeAndElementTermsAgreeWithTheirDirectEvaluation)
{
    build(40.0, true, [&](ModelArrays& m) {
        for (int n = 1; n <= lm_.nnode(); ++n) m.BED_DO_NODE(n) = 2e-6 * (1.0 + 0.002 * lm_.x(n));
    });
    ModelArrays& m = *lm_.m;
    GlobalConditions& gc = conditions();
    const int nnode = lm_.nnode();
    // Settling, suspended solids (Rubey's fall velocity, pick-up where the
    // friction velocity is high), bed release and reaeration on.
    m.WSC10_CHL(1) = 2e-6;
    lm_.setField(m.SS10, [](double x, double, int k) { return 5.0 + 0.01 * x + k; });
    lm_.setField(m.CHLORINITY, [](double, double y, int) { return 10.0 + 0.01 * y; });
    for (int n = 1; n <= nnode; ++n) {
        const double x = lm_.x(n);
        m.WSCD_RIN10(n) = 1e-6 * (1.0 + 0.001 * x);
        m.WSCD_TNT10(n) = 2e-6;
        m.BRG_RIN10(n) = 1e-7 * (2.0 - 0.001 * x);
        m.BRG_TNT10(n) = 3e-7;
        m.SPO_RIN10(n) = 0.002;
        m.SPO_TNT10(n) = 0.01 + 1e-5 * x;
        m.USTAR(n) = x < 300.0 ? 0.01 + 1e-5 * x : 0.001;
    }
    const double g = widen(9.8f), d = 5e-5, nu = 1e-6;
    gc.CNB_SS_DPAI10 = 0.05;
    gc.CNB_SS_SGM10 = 2650.0;
    gc.DIF_SS_FORM = 2;
    gc.SS_RUBEY_COEF = g * d * d * d / (nu * nu);
    gc.SS_GD = g * d;
    gc.BRGBT_RIN10_FIX = 0.03;
    gc.BRGBT_TNT10_FIX = 0.02;
    gc.PADM_DO = 2.0 / 86400.0;
    lm_.setField(m.DO10, [](double x, double, int k) { return 6.0 + 0.005 * x + 0.5 * k; });
    // A node with a dry bottom layer and a node with a dry surface.
    int dryBottom = 0, drySurface = 0;
    for (int n = nnode; n >= 1; --n) {
        if (m.NODE_NLAYER(n) == 2 && lm_.x(n) > 0.0 && lm_.x(n) < 150.0 && dryBottom == 0) dryBottom = n;
        if (m.NODE_NLAYER(n) == 1 && lm_.x(n) > 250.0 && lm_.x(n) < 400.0 && drySurface == 0) drySurface = n;
    }
    ASSERT_GT(dryBottom, 0);
    ASSERT_GT(drySurface, 1);
    m.WET_LAYER(dryBottom, 2) = 0;
    m.WET_LAYER(drySurface, 1) = 0;
    // An inflow point at node 1 (neighbours 2 and 3), half-way along the
    // second interval of its load series.
    gc.NINFLOW_WQ = 1;
    lftest::qualityInflowNode(m, 12.0, 9.0, 0.6, 0.8);
    m.H_SURF(2) = 1.5;
    m.U_VEL(1, 1) = 0.1;
    m.V_VEL(1, 1) = -0.05;
    m.INFLOW_WQ_NROW(1) = 3;
    Real2* const series[] = {&m.INFLOW_PI10,   &m.INFLOW_PPO10,  &m.INFLOW_PDO10, &m.INFLOW_TNI10,
                             &m.INFLOW_TNPO10, &m.INFLOW_TNDO10, &m.INFLOW_SS10};
    for (int j = 1; j <= 3; ++j) {
        m.INFLOW_WQ_TIME(1, j) = 100.0 * (j - 1);
        for (int c = 0; c < 7; ++c) (*series[c])(1, j) = (c + 1) * (1.0 + 0.5 * j * j);
    }
    gc.TIME = 150.0;

    clearLosses(m, WaterQualityModel::Detailed);
    clearGains(m, WaterQualityModel::Detailed);
    zonewind::WQ10_KINETICS(m, conditions());

    // Loads: L - c Q at the surface layer of the point's node, Q the
    // surface velocity across the section times its area.
    {
        const double A = 0.25 * ((m.H_SURF(1) + m.H_SURF(2)) * 12.0 + (m.H_SURF(1) + m.H_SURF(3)) * 9.0);
        const double Q = A * (m.V_VEL(1, 1) * 0.6 - m.U_VEL(1, 1) * 0.8);
        const Real2* const conc[] = {&m.RIN10, &m.RPO10, &m.RDO10, &m.TNI10, &m.TNPO10, &m.TNDO10, &m.SS10};
        const Real2* const gain[] = {&m.RIN10_GAIN,  &m.RPO10_GAIN,  &m.RDO10_GAIN, &m.TNI10_GAIN,
                                     &m.TNPO10_GAIN, &m.TNDO10_GAIN, &m.SS10_GAIN};
        for (int c = 0; c < 7; ++c) {
            const double s2 = (c + 1) * 3.0, s3 = (c + 1) * 5.5;
            const double L = s2 + (s3 - s2) * 0.5;
            const double want = L - (*conc[c])(1, 1) * Q;
            for (int n = 1; n <= nnode; ++n)
                for (int k = 1; k <= 3; ++k)
                    ASSERT_NEAR((*gain[c])(n, k), n == 1 && k == 1 ? want : 0.0, 1e-12 * std::fabs(want))
                        << c << " " << n << " " << k;
        }
    }

    // Node terms, layer by layer: 0 where a layer is absent or dry.
    const double milli = widen(0.001f);
    const int nl = 3;
    auto field = [&] { return Real2(nnode, nl); };
    Real2 phyNet = field(), grazed = field(), phySettle = field(), zooNet[2] = {field(), field()};
    Real2 pGrow = field(), nGrow = field(), pResp = field(), nResp = field(), pDeath = field(), nDeath = field(),
          pExcr = field(), nExcr = field(), doProd = field(), zpDet = field(), znDet = field(), zpExc = field(),
          znExc = field(), zDo = field(), popDec = field(), ponDec = field(), popFrac = field(), ponFrac = field(),
          dopMin = field(), donMin = field(), doPom = field(), doDom = field(), popSettle = field(),
          ponSettle = field(), ssSettle = field();
    std::vector<double> pRel(nnode + 1, 0.0), nRel(nnode + 1, 0.0), pRes(nnode + 1, 0.0), nRes(nnode + 1, 0.0),
        ssRes(nnode + 1, 0.0), reaer(nnode + 1, 0.0);
    int pickUps = 0;
    for (int n = 1; n <= nnode; ++n) {
        for (int k = 1; k <= m.NODE_NLAYER(n); ++k) {
            if (m.WET_LAYER(n, k) != 1) continue;
            const double T = m.TEMPERATURE(n, k), T20 = T - 20.0, z = m.LAYER_BOT_DEPTH(n, k);
            const double IP = m.RIN10(n, k), IN = m.TNI10(n, k);
            const double nLim = std::min(IP / (gc.SAT_RIN_FIX10 + IP), IN / (gc.SAT_TNT_FIX10 + IN));
            // Phytoplankton.
            const double C = m.CHL10(n, k, 1);
            const double D = C * m.DTCA10_CHL(1) * std::exp(m.DTCB10_CHL(1) * T20);
            const double R = C * m.BRTA10_CHL(1) * std::exp(m.BRTB10_CHL(1) * T20);
            const double x = T / m.BTM10_CHL(1), fT = x * std::exp(1.0 - x);
            const double y = gc.SOLAR_RAD / m.FIS10_CHL(1);
            const double a = std::exp(-z * (widen(0.1f) + widen(0.0179f) * C / m.RTCL10_CHL(1)));
            const double fL = y * a * std::exp(1.0 - y * a);
            const double mu = m.PRCA10_CHL(1) * std::exp(m.PRCB10_CHL(1) * T);
            const double G = C * mu * (fT * fT * fT) * fL * nLim;
            const double X = m.EXR10_CHL(1) * G;
            phyNet(n, k) = ((G - R) - D) - X;
            // Zooplankton, grazing with the Ivlev factor of the total.
            const double F = 1.0 - std::exp(gc.DIF_ZPN_IVL * (gc.DIF_ZPN_ZSC - C));
            double grazeSum = 0.0;
            for (int q = 1; q <= 2; ++q) {
                const double Zc = m.ZPN10(n, k, q);
                const double Dz = Zc * m.ALZD_ZPN10(q) * std::exp(m.BTZD_ZPN10(q) * T20);
                const double Gz = Zc * m.ALZE_ZPN10(q) * std::exp(m.BTZE_ZPN10(q) * T20) * F;
                const double exc = gc.ZPN10_EXCRETE * Gz, egs = gc.ZPN10_EGEST * Gz;
                zooNet[q - 1](n, k) = ((Gz - exc) - egs) - Dz;
                grazeSum += Gz;
                const double W = milli * (egs + Dz), E = milli * exc;
                zpDet(n, k) += W / m.RTPZ_RIN10(q);
                znDet(n, k) += W / m.RTPZ_TNT10(q);
                zpExc(n, k) += E / m.RTPZ_RIN10(q);
                znExc(n, k) += E / m.RTPZ_TNT10(q);
                zDo(n, k) += m.RAT_DOZP10(q) * E;
            }
            grazed(n, k) = grazeSum / m.RTCL10_CHL(1);
            // Decomposition and mineralisation under the oxygen factor.
            const double O = m.DO10(n, k), fDO = O / (gc.SAT_DO_FIX10 + O);
            popDec(n, k) = fDO * (gc.PCYA_RIN10_FIX * m.RPO10(n, k) * std::exp(gc.PCYB_RIN10_FIX * T20));
            ponDec(n, k) = fDO * (gc.PCYA_TNT10_FIX * m.TNPO10(n, k) * std::exp(gc.PCYB_TNT10_FIX * T20));
            popFrac(n, k) = gc.PCYE_RIN10_FIX * popDec(n, k);
            ponFrac(n, k) = gc.PCYE_TNT10_FIX * widen(0.01f) * ponDec(n, k);
            dopMin(n, k) = fDO * (gc.DCYA_RIN10_FIX * m.RDO10(n, k) * std::exp(gc.DCYB_RIN10_FIX * T20));
            donMin(n, k) = fDO * (gc.DCYA_TNT10_FIX * m.TNDO10(n, k) * std::exp(gc.DCYB_TNT10_FIX * T20));
            doPom(n, k) = gc.DO10_RATIOS[0] * popDec(n, k) + gc.DO10_RATIOS[2] * ponDec(n, k);
            doDom(n, k) = gc.DO10_RATIOS[1] * dopMin(n, k) + gc.DO10_RATIOS[3] * donMin(n, k);
            pGrow(n, k) = milli * G / m.RTPC_RIN10(1);
            nGrow(n, k) = milli * G / m.RTPC_TNT10(1);
            pResp(n, k) = milli * R / m.RTPC_RIN10(1);
            nResp(n, k) = milli * R / m.RTPC_TNT10(1);
            pDeath(n, k) = milli * D / m.RTPC_RIN10(1);
            nDeath(n, k) = milli * D / m.RTPC_TNT10(1);
            pExcr(n, k) = milli * X / m.RTPC_RIN10(1);
            nExcr(n, k) = milli * X / m.RTPC_TNT10(1);
            doProd(n, k) = milli * (G - R) * m.RAT_DOCHL10(1);
            // Settling, and the solids' fall velocity and pick-up.
            popSettle(n, k) = m.WSCD_RIN10(n) * m.RPO10(n, k);
            ponSettle(n, k) = m.WSCD_TNT10(n) * m.TNPO10(n, k);
            phySettle(n, k) = m.WSC10_CHL(1) * C;
            const double sigma = gc.CNB_SS_SGM10, r = m.DENSITY(n, k) / sigma, s = 1.0 / r - 1.0;
            const double B = gc.SS_GD * s, qR = 36.0 / (s * gc.SS_RUBEY_COEF);
            const double w0 = std::sqrt(B) * (std::sqrt(widen(0.6666667f) + qR) - std::sqrt(qR));
            ssSettle(n, k) = w0 * m.SS10(n, k);
            if (k == m.NODE_NLAYER(n)) {
                const double u = m.USTAR(n);
                if (u / w0 > widen(1.08f)) {
                    const double theta = u * u / B;
                    ssRes[n] = ((14.0 * theta - widen(0.9f)) * (r * (widen(0.14f) * u)) / (w0 * theta) - 1.0) *
                               (w0 * (widen(0.008f) * sigma));
                    ++pickUps;
                }
            }
        }
        const int b = m.NODE_NLAYER(n);
        if (b >= 1 && m.WET_LAYER(n, b) == 1) {
            const double Tb = m.TEMPERATURE(n, b);
            pRel[n] = std::exp(gc.BRGBT_RIN10_FIX * Tb) * m.BRG_RIN10(n);
            nRel[n] = std::exp(gc.BRGBT_TNT10_FIX * Tb) * m.BRG_TNT10(n);
            pRes[n] = ssRes[n] * m.SPO_RIN10(n);
            nRes[n] = ssRes[n] * m.SPO_TNT10(n);
        }
        if (m.WET_LAYER(n, 1) == 1)
            reaer[n] = gc.PADM_DO * (DO_SATURATION(m.TEMPERATURE(n, 1), m.CHLORINITY(n, 1)) - m.DO10(n, 1));
    }
    EXPECT_GT(pickUps, 0);
    EXPECT_LT(pickUps, nnode);

    // Element rows: sum over m of M(r, m) F(n_m), with the triangle's
    // matrix for the bed and the settling fluxes, the layer's for volume rates.
    Expected want(nnode, nl);
    const int nact = m.LAYER_NELEM(1);
    for (int e = 1; e <= nact; ++e) {
        const int j = m.ELEM_LIST(e), nb = m.ACTIVE_ELEM_NLAYER(e);
        const int nodes[3] = {m.ELEM_LIST_NODES(e, 1), m.ELEM_LIST_NODES(e, 2), m.ELEM_LIST_NODES(e, 3)};
        auto bedRow = [&](int r, const std::vector<double>& f) {
            double v = 0.0;
            for (int c = 1; c <= 3; ++c) v += m.ELEM_MATRIX(j, r, c) * f[nodes[c - 1]];
            return v;
        };
        for (int r = 1; r <= 3; ++r) {
            const int n = nodes[r - 1];
            double reaerRow = 0.0;
            for (int c = 1; c <= 3; ++c) reaerRow += m.LAYER_ELEM_MASS(e, symmetricSlot(r, c), 1) * reaer[nodes[c - 1]];
            want.add(want.tni, n, nb, -bedRow(r, nRel));
            want.add(want.rin, n, nb, -bedRow(r, pRel));
            want.add(want.tnpo, n, nb, -bedRow(r, nRes));
            want.add(want.rpo, n, nb, -bedRow(r, pRes));
            want.add(want.ss, n, nb, -bedRow(r, ssRes));
            want.add(want.dox, n, 1, -reaerRow);
            want.add(want.dox, n, nb, m.WQ10_BED_WEIGHT(j, r));
        }
    }
    for (int e = 1; e <= nact; ++e) {
        const int j = m.ELEM_LIST(e), nb = m.ACTIVE_ELEM_NLAYER(e);
        const int nodes[3] = {m.ELEM_LIST_NODES(e, 1), m.ELEM_LIST_NODES(e, 2), m.ELEM_LIST_NODES(e, 3)};
        for (int r = 1; r <= 3; ++r) {
            const int n = nodes[r - 1];
            for (int l = 1; l <= nb; ++l) {
                auto vol = [&](const Real2& f) {
                    double v = 0.0;
                    for (int c = 1; c <= 3; ++c) v += m.LAYER_ELEM_MASS(e, symmetricSlot(r, c), l) * f(nodes[c - 1], l);
                    return v;
                };
                auto area = [&](const Real2& f, int layer) {
                    double v = 0.0;
                    for (int c = 1; c <= 3; ++c) v += m.ELEM_MATRIX(j, r, c) * f(nodes[c - 1], layer);
                    return v;
                };
                want.add(want.chl, n, l, -vol(phyNet));
                want.add(want.chl, n, l, area(phySettle, l));
                want.add(want.chl, n, l, vol(grazed));
                for (int q = 0; q < 2; ++q) want.add(want.zpn[q], n, l, -vol(zooNet[q]));
                for (const auto& t :
                     {std::make_pair(&pGrow, 1.0), {&pResp, -1.0}, {&zpExc, -1.0}, {&popDec, -1.0}, {&dopMin, -1.0}})
                    want.add(want.rin, n, l, t.second * vol(*t.first));
                for (const auto& t : {std::make_pair(&pDeath, -1.0), {&zpDet, -1.0}, {&popDec, 1.0}, {&popFrac, 1.0}})
                    want.add(want.rpo, n, l, t.second * vol(*t.first));
                want.add(want.rpo, n, l, area(popSettle, l));
                for (const auto& t : {std::make_pair(&pExcr, -1.0), {&popFrac, -1.0}, {&dopMin, 1.0}})
                    want.add(want.rdo, n, l, t.second * vol(*t.first));
                for (const auto& t :
                     {std::make_pair(&nGrow, 1.0), {&nResp, -1.0}, {&znExc, -1.0}, {&ponDec, -1.0}, {&donMin, -1.0}})
                    want.add(want.tni, n, l, t.second * vol(*t.first));
                for (const auto& t : {std::make_pair(&nDeath, -1.0), {&znDet, -1.0}, {&ponDec, 1.0}, {&ponFrac, 1.0}})
                    want.add(want.tnpo, n, l, t.second * vol(*t.first));
                want.add(want.tnpo, n, l, area(ponSettle, l));
                for (const auto& t : {std::make_pair(&nExcr, -1.0), {&ponFrac, -1.0}, {&donMin, 1.0}})
                    want.add(want.tndo, n, l, t.second * vol(*t.first));
                for (const auto& t : {std::make_pair(&doProd, -1.0), {&zDo, 1.0}, {&doPom, 1.0}, {&doDom, 1.0}})
                    want.add(want.dox, n, l, t.second * vol(*t.first));
                want.add(want.ss, n, l, area(ssSettle, l));
                // What settles out of a layer above the triangle's bottom
                // enters the layer below.
                if (l < nb) {
                    want.add(want.chl, n, l + 1, -area(phySettle, l));
                    want.add(want.rpo, n, l + 1, -area(popSettle, l));
                    want.add(want.tnpo, n, l + 1, -area(ponSettle, l));
                    want.add(want.ss, n, l + 1, -area(ssSettle, l));
                }
            }
        }
    }

    const ModelArrays& cm = m;
    const double* got[] = {cm.CHL10_LOSS.data(), cm.ZPN10_LOSS.data(),  cm.ZPN10_LOSS.data() + nnode * 3,
                           cm.RIN10_LOSS.data(), cm.RPO10_LOSS.data(),  cm.RDO10_LOSS.data(),
                           cm.TNI10_LOSS.data(), cm.TNPO10_LOSS.data(), cm.TNDO10_LOSS.data(),
                           cm.DO10_LOSS.data(),  cm.SS10_LOSS.data()};
    const char* names[] = {"CHL10", "ZPN10 1", "ZPN10 2", "RIN10", "RPO10", "RDO10",
                           "TNI10", "TNPO10",  "TNDO10",  "DO10",  "SS10"};
    const std::vector<Expected::Sum*> sums = want.all();
    ASSERT_EQ(cm.RIN10_LOSS.extent(1), nnode);
    for (std::size_t a = 0; a < sums.size(); ++a) {
        ASSERT_GT(sums[a]->largest, 0.0) << names[a];
        double worst = 0.0;
        for (std::size_t i = 0; i < sums[a]->v.size(); ++i)
            worst = std::max(worst, std::fabs(got[a][i] - sums[a]->v[i]));
        EXPECT_LE(worst, 1e-12 * sums[a]->largest) << names[a] << " largest term " << sums[a]->largest;
    }
    // The dry layers were seen: no bed term at the dry bottom, no
    // reaeration at the dry surface.
    EXPECT_EQ(pRel[dryBottom], 0.0);
    EXPECT_EQ(reaer[drySurface], 0.0);
    EXPECT_NE(pRel[1], 0.0);
}

} // namespace
