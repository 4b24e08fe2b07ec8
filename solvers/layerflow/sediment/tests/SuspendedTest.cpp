// The suspended step on the flume: a uniform concentration stays uniform
// under any flow without bed exchange; settling in a still column keeps
// the suspended mass and empties the top layer geometrically; the open
// boundaries by kind (discharge curve, constant concentration, layers above
// the bottom layer, fed from another group).
#include "StageCase.h"

#include "layerflow/mixing/EddyViscosity.h"
#include "layerflow/mixing/StepCoefficients.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace layerflow;

// The flume with suspended load of one class (w0 = 0.1 m/s as the flume
// sets it), no pick-up, no deposition, no bedload; the element matrices of
// the present layers and flow.
struct Column {
    sedtest::StageCase s;

    Column(std::vector<double> layers, const std::vector<double>& ends = {},
           const std::function<void(sedtest::StageCase&)>& more = {})
        : s(
              1, layers, 1.0, 0.1,
              [&](sedtest::StageCase& c) {
                  c.gc().icon(12) = 1;
                  c.gc().NSUS_CLASS = 1;
                  c.gc().IEES_00 = 99;
                  c.gc().ICAS_00 = 99;
                  c.gc().IFCS_00 = 99;
                  if (more) more(c);
              },
              ends)
    {
        matrices();
    }
    ModelArrays& m() { return s.m(); }
    void matrices()
    {
        GlobalConditions& gc = s.gc();
        layerMassMatrices(m(), 1, gc.NLAYER);
        layerNodeWeights(m(), 1, gc.NLAYER);
        lumpNodeVolumes(m(), gc);
        EDDY_ELEMENT_TERMS(m());
    }
    double mass()
    {
        double sum = 0.0;
        for (std::int32_t n = 1; n <= s.d().NNODE; ++n)
            for (std::int32_t k = 1; k <= m().NODE_NLAYER(n); ++k) sum += m().NODE_VOLUME(n, k) * m().SUS_CONC(n, 1, k);
        return sum;
    }
};

TEST(SuspendedStep, UniformConcentrationStaysUniformUnderAnyFlow)
{
    // A diverging and turning flow, slow enough for the explicit step; a bed
    // step (with neither pick-up nor deposition) at step 100.
    Column c({}, {}, [](sedtest::StageCase& s) {
        for (std::int32_t e = 1; e <= s.d().NELEM; ++e) s.m().SUS_DIFF_H(e) = s.m().SUS_DIFF_H2(e) = 0.01;
    });
    c.s.velocity([](double x, double y, double& u, double& v) {
        u = 0.1 * std::sin(0.9 * x) + 0.03 * y;
        v = 0.06 * std::cos(1.7 * y + 0.3 * x);
    });
    c.matrices();
    for (std::int32_t n = 1; n <= c.s.d().NNODE; ++n) c.m().SUS_CONC(n, 1, 1) = 0.004;
    for (int step = 0; step < 150; ++step) c.s.step();
    for (std::int32_t n = 1; n <= c.s.d().NNODE; ++n) {
        EXPECT_NEAR(c.m().SUS_CONC(n, 1, 1), 0.004, 1e-15) << n;
        EXPECT_EQ(c.m().SUS_LOAD(n, 1), c.m().SUS_CONC(n, 1, 1));
    }
}

TEST(SuspendedStep, SettlingKeepsTheMassAndEmptiesTheTopLayer)
{
    // Three layers of 1/3 m, w0 = 0.1 m/s, DT = 1 s: the top layer follows
    // (1 - w0 DT / h)^n, the total stays.
    const double third = 1.0 / 3.0;
    Column c({third, third});
    ModelArrays& m = c.m();
    for (std::int32_t n = 1; n <= c.s.d().NNODE; ++n) {
        ASSERT_EQ(m.NODE_NLAYER(n), 3);
        for (int k = 1; k <= 3; ++k) ASSERT_NEAR(m.LAYER_THICK(n, k), third, 1e-12);
        for (int k = 1; k <= 3; ++k) m.SUS_CONC(n, 1, k) = 0.002;
    }
    const double total = c.mass(), h = m.LAYER_THICK(1, 1);
    for (int step = 1; step <= 20; ++step) {
        c.s.step();
        EXPECT_NEAR(c.mass(), total, 1e-12 * total);
        const double top = 0.002 * std::pow(1.0 - 0.1 * 1.0 / h, step);
        // The mass matrices carry single-precision fractions (1/12, 1/60),
        // so a node's share of the mass matrix and its volume agree to 1e-8.
        for (std::int32_t n = 1; n <= c.s.d().NNODE; ++n) EXPECT_NEAR(m.SUS_CONC(n, 1, 1), top, 1e-7 * top);
    }
    EXPECT_GT(m.SUS_CONC(1, 1, 3), 0.002);
}

// The options of layerflow_zonewind: a copy on the present layers that the
// transport terms read in place of SUS_CONC, and the update of every
// present layer with a volume.
struct WithOptions : Column {
    solver::FArray<double, 3> copy;
    // Three layers of which two are present (0.6 m interfaces in 1 m of
    // water), 0.002 in both.
    WithOptions() : Column({0.6, 0.6})
    {
        copy.allocate(s.d().NNODE_SED, s.d().NGRAIN_SED, s.d().NLAYER);
        for (std::int32_t n = 1; n <= s.d().NNODE; ++n)
            for (int k = 1; k <= 2; ++k) m().SUS_CONC(n, 1, k) = 0.002;
    }
    void step(UpdateLayers update = UpdateLayers::Present, bool withCopy = true)
    {
        sedimentTimeStep(s.d(), s.f.s->grid, m(), s.w, s.gc(), s.f.s->c, {withCopy ? &copy : nullptr, update});
    }
};

TEST(SuspendedStep, TheCopyHoldsTheConcentrationsOfThePresentLayersAfterEveryStep)
{
    WithOptions c;
    ModelArrays& m = c.m();
    c.copy.fill(99.0);
    suspendedCopy(c.s.d(), m, c.copy, c.s.gc());
    for (int step = 0; step <= 5; ++step) {
        if (step > 0) c.step();
        for (std::int32_t n = 1; n <= c.s.d().NNODE; ++n) {
            ASSERT_EQ(m.NODE_NLAYER(n), 2);
            for (int k = 1; k <= 2; ++k) EXPECT_EQ(c.copy(n, 1, k), m.SUS_CONC(n, 1, k)) << step << " " << n;
            EXPECT_EQ(c.copy(n, 1, 3), 0.0) << step << " " << n;
        }
    }
    EXPECT_LT(m.SUS_CONC(1, 1, 1), 0.002); // the top layer settles
}

TEST(SuspendedStep, TheTermsReadTheCopy)
{
    // A copy of zeros: no settling terms, the concentrations stay.
    WithOptions c;
    c.copy.fill(0.0);
    c.step();
    for (std::int32_t n = 1; n <= c.s.d().NNODE; ++n)
        for (int k = 1; k <= 2; ++k) EXPECT_EQ(c.m().SUS_CONC(n, 1, k), 0.002) << n << " " << k;
}

TEST(SuspendedStep, EveryPresentLayerWithAVolumeIsUpdatedWhateverItsActiveFlag)
{
    // The lower layer of node 1 is present with a volume but not active:
    // layerflow keeps its concentration, layerflow_zonewind lets the
    // settling from above in.
    for (const auto update : {UpdateLayers::Active, UpdateLayers::Present}) {
        WithOptions c;
        ModelArrays& m = c.m();
        m.ACTIVE_LAYER(1, 2) = 0;
        ASSERT_GT(m.NODE_VOLUME(1, 2), 0.0);
        suspendedCopy(c.s.d(), m, c.copy, c.s.gc());
        c.step(update, update == UpdateLayers::Present);
        if (update == UpdateLayers::Active) {
            EXPECT_EQ(m.SUS_CONC(1, 1, 2), 0.002);
        } else {
            EXPECT_GT(m.SUS_CONC(1, 1, 2), 0.002);
        }
        EXPECT_GT(m.SUS_CONC(2, 1, 2), 0.002); // an active lower layer gains in both
    }
}

// The boundary tests: the flume with the end x = 0 as group 1 (normal +x,
// water entering with u > 0) and x = 10 as group 2 (normal -x).
struct Ends : Column {
    explicit Ends(std::vector<double> layers = {0.5}) : Column(layers, {0.0, 10.0})
    {
        ModelArrays& mm = m();
        for (int g = 1; g <= 2; ++g) {
            for (std::int32_t j = 1; j <= mm.BND_NNODE(g); ++j) {
                mm.BND_NX(g, j) = g == 1 ? 1.0 : -1.0;
                mm.BND_NY(g, j) = 0.0;
            }
        }
        for (std::int32_t n = 1; n <= s.d().NNODE; ++n) mm.SEDIMENT_TRANSPORT_A78(n, 1) = 2.0;
    }
    void boundary() { SUS_BOUNDARY(s.d(), m(), s.w.suspended, s.gc()); }
};

TEST(SuspendedBoundary, DischargeCurveGivesItsSedimentDischarge)
{
    // One layer: sum over the group of q_j c_j = QPS_SS 10^IQS_SS Q^2 (the
    // power formed in single precision).
    Ends t(std::vector<double>{});
    ModelArrays& m = t.m();
    t.s.velocity([](double, double y, double& u, double& v) { u = 0.3 + 0.2 * y, v = 0.1; });
    for (std::int32_t n = 1; n <= t.s.d().NNODE; ++n) {
        m.LAYER_THICK(n, 1) = 0.8 + 0.1 * t.s.y(n);
        m.BED_FRACTION(n, 1, 1) = 1.0;
    }
    m.BND_SUS_TYPE(1) = 2;
    m.BND_QPS_SS(1) = 2.5;
    m.BND_IQS_SS(1) = -3;
    t.boundary();
    const std::int32_t N = m.BND_NNODE(1);
    ASSERT_GE(N, 3);
    double Q = 0.0, load = 0.0;
    for (std::int32_t j = 1; j <= N; ++j) {
        const std::int32_t n = m.BND_NODES(1, j);
        const double s = std::hypot(m.U_VEL(n, 1), m.V_VEL(n, 1));
        double q = 0.0;
        if (j > 1)
            q += m.BND_SEG_LEN(1, j - 1) * 0.25 * (m.LAYER_THICK(n, 1) + m.LAYER_THICK(m.BND_NODES(1, j - 1), 1)) * s;
        if (j < N)
            q += m.BND_SEG_LEN(1, j) * 0.25 * (m.LAYER_THICK(n, 1) + m.LAYER_THICK(m.BND_NODES(1, j + 1), 1)) * s;
        Q += q;
        load += q * m.SUS_CONC(n, 1, 1);
    }
    const double want = 2.5 * static_cast<double>(1.0f / 1000.0f) * Q * Q;
    EXPECT_NEAR(load, want, 1e-12 * want);
    // At or below u*/w0 = 1.08 a class gets nothing.
    const std::int32_t n1 = m.BND_NODES(1, 2);
    m.SEDIMENT_TRANSPORT_A78(n1, 1) = widen(1.08f);
    t.boundary();
    EXPECT_EQ(m.SUS_CONC(n1, 1, 1), 0.0);
}

TEST(SuspendedBoundary, DischargeCurveEmptiesTheLayersAboveTheBottom)
{
    Ends t;
    ModelArrays& m = t.m();
    t.s.velocity([](double, double, double& u, double& v) { u = 0.5, v = 0.0; });
    m.BND_SUS_TYPE(1) = 2;
    m.BND_QPS_SS(1) = 2.5;
    for (std::int32_t n = 1; n <= t.s.d().NNODE; ++n) m.SUS_CONC(n, 1, 1) = m.SUS_CONC(n, 1, 2) = 0.3;
    t.boundary();
    for (std::int32_t j = 1; j <= m.BND_NNODE(1); ++j) {
        EXPECT_EQ(m.SUS_CONC(m.BND_NODES(1, j), 1, 1), 0.0);
        EXPECT_GT(m.SUS_CONC(m.BND_NODES(1, j), 1, 2), 0.0);
    }
}

TEST(SuspendedBoundary, DischargeCurveOfOneNodeGivesZero)
{
    Ends t(std::vector<double>{});
    ModelArrays& m = t.m();
    t.s.velocity([](double, double, double& u, double& v) { u = 0.5, v = 0.0; });
    m.BND_SUS_TYPE(1) = 2;
    m.BND_QPS_SS(1) = 2.5;
    m.BND_NNODE(1) = 1;
    const std::int32_t n = m.BND_NODES(1, 1);
    m.SUS_CONC(n, 1, 1) = 0.3;
    t.boundary();
    EXPECT_EQ(m.SUS_CONC(n, 1, 1), 0.0);
}

TEST(SuspendedBoundary, ConstantAndEquilibriumKindsFillInflowingBottomLayers)
{
    // Two layers. Kind 1 at the inflow end, kind 0 at the outflow end:
    // every layer above the bottom one is emptied; the bottom layer takes
    // the group's value where water enters and keeps its own where it leaves.
    Ends t;
    ModelArrays& m = t.m();
    t.s.velocity([](double, double, double& u, double& v) { u = 0.5, v = 0.0; });
    m.BND_SUS_TYPE(1) = 1;
    m.BND_SUS_CONC(1, 1) = 0.07;
    m.BND_SUS_TYPE(2) = 0;
    for (std::int32_t j = 1; j <= m.BND_NNODE(2); ++j) m.SUS_BND(2, j, 1) = 0.09;
    for (std::int32_t n = 1; n <= t.s.d().NNODE; ++n)
        for (int k = 1; k <= 2; ++k) m.SUS_CONC(n, 1, k) = 0.01 * k;
    t.boundary();
    for (int g = 1; g <= 2; ++g) {
        for (std::int32_t j = 1; j <= m.BND_NNODE(g); ++j) {
            const std::int32_t n = m.BND_NODES(g, j);
            EXPECT_EQ(m.SUS_CONC(n, 1, 1), 0.0);
            EXPECT_EQ(m.SUS_CONC(n, 1, 2), g == 1 ? 0.07 : 0.02);
        }
    }
    // Standing water counts as entering.
    t.s.velocity([](double, double, double& u, double& v) { u = 0.0, v = 0.0; });
    t.boundary();
    EXPECT_EQ(m.SUS_CONC(m.BND_NODES(2, 1), 1, 2), 0.09);
}

TEST(SuspendedBoundary, FedGroupTakesWhatLeavesThroughItsSource)
{
    // Group 1 (inflow) is fed from group 2 (outflow) at RATIO_SS 0.8, layer
    // by layer: |sum q c| / sum q of the same layer. With uniform depth and
    // speed the half-segment discharges are (0.5 -+ 1e-5) h per unit
    // length at either end.
    Ends t;
    ModelArrays& m = t.m();
    t.s.velocity([](double, double, double& u, double& v) { u = 0.5, v = 0.0; });
    m.BND_SUS_TYPE(1) = 3;
    m.BND_LINN_ES(1) = 2;
    m.SUS_BND_RATIO(1) = 0.8;
    m.BND_SUS_TYPE(2) = 99;
    for (std::int32_t j = 1; j <= m.BND_NNODE(2); ++j)
        for (int k = 1; k <= 2; ++k) m.SUS_CONC(m.BND_NODES(2, j), 1, k) = 0.01 * k + 0.004;
    t.boundary();
    const double eps = widen(1.0e-5f);
    for (std::int32_t j = 1; j <= m.BND_NNODE(1); ++j) {
        for (int k = 1; k <= 2; ++k) {
            const double want = (0.01 * k + 0.004) * 0.8 * (0.5 - eps) / (0.5 + eps);
            EXPECT_NEAR(m.SUS_CONC(m.BND_NODES(1, j), 1, k), want, 1e-14) << j << " " << k;
        }
    }
}

} // namespace
