// Transport and update of every scalar model on a triangulated basin with
// three layers: invariants (a uniform field stays uniform, scalar mass is
// conserved in a closed basin, a step profile relaxes monotonically) and the
// update rule's edge cases.

#include "layerflow/testsupport/LayeredModel.h"

#include "layerflow/mixing/Density.h"
#include "layerflow/mixing/EddyViscosity.h"
#include "layerflow/mixing/ScalarDiffusion.h"
#include "layerflow/mixing/ScalarBoundary.h"
#include "layerflow/mixing/ScalarUpdate.h"
#include "layerflow/mixing/StepCoefficients.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace layerflow;
using Real2 = solver::FArray<double, 2>;

// Builds one layered basin per fixture test, fills it with known diffusivities and checks the
// transport routines together with the updates that apply their terms. A transport routine leaves
// rates in the loss arrays, and the update after it turns those rates into new concentrations, so
// losses must be cleared before each transport call. Temperature and chlorinity go through
// DEN_DIFFUSION and KNUDSEN_DENSITY_FIELD, the water quality scalars through the three diffusion
// and update pairs. The options that select the diffusivity rules sit in the global conditions()
// and are set by the tests themselves. Two tests at the end work on small models of their own.
constexpr double kThick = 1.5; // every layer, everywhere

// GoogleTest constructs a new fixture for each test, so arrays that one test fills with NaN or
// switches off are rebuilt before the next.
class ScalarTransport : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The callback sets the node, element and plankton group counts of all three water quality
        // models, so one basin carries every scalar at once.
        lftest::buildLayeredModel(lm_, 600.0, 300.0, 60.0, 1e30, 3, true, [](Dimensions& d) {
            d.NNODE_WQ = d.NNODE_WQ6 = d.NNODE_WQ10 = d.NNODE;
            d.NELEM_WQ = d.NELEM_WQ6 = d.NELEM_WQ10 = d.NELEM;
            d.NPHYTO = 2;
            d.NZOO = 2;
        });
        ModelArrays& m = *lm_.m;
        // H_SURF: the surface layer's thickness after the step's level.
        lm_.setColumns([](double, double, int) { return kThick; });
        lm_.setStepFriction(conditions());
        INIT_STEP_COEFFICIENTS(lm_.grid, m, conditions(), constants());
        m.DEN_DIFF_H1.fill(0.5);
        m.DEN_DIFF_H2.fill(0.5);
        m.DEN_DIFF_V.fill(0.01);
        m.WQ_DIFF_HX.fill(0.3);
        m.WQ_DIFF_HY.fill(0.3);
        m.WQ_DIFF_V.fill(0.02);
        // The x and y values differ on purpose: swapped directions would show in the ratio test,
        // which expects 0.8 * 0.5 for x and 0.6 * 0.5 for y.
        m.EDDY_VISC_X.fill(0.8);
        m.EDDY_VISC_Y.fill(0.6);
        m.EDY_PAR_H.fill(0.4);
        // Every seventh element gets a zero divisor, so the vertical ratio form has to take its
        // undivided branch there.
        for (int e = 1; e <= lm_.nelem(); e += 7) m.EDY_PAR_H(e, 2) = 0.0; // no division there
    }

    // Every transported field, plankton groups as views.
    std::vector<Real2*> fields()
    {
        ModelArrays& m = *lm_.m;
        // The views are built once and kept in the fixture, because the returned pointers refer to
        // them. Taking the addresses only after the last push_back matters, since a growing vector
        // moves its elements. Two groups in each of the two arrays give four views, hence 20
        // fields in all.
        if (views_.empty())
            for (auto* a : {&m.CHL10, &m.ZPN10})
                for (int g = 1; g <= a->extent(3); ++g) views_.push_back(groupSlice(*a, g));
        std::vector<Real2*> f = {&m.TEMPERATURE, &m.CHLORINITY, &m.COD,   &m.RIN6,  &m.RON6,  &m.TIN6,
                                 &m.TON6,        &m.DO6,        &m.RIN10, &m.RPO10, &m.RDO10, &m.TNI10,
                                 &m.TNPO10,      &m.TNDO10,     &m.DO10,  &m.SS10};
        for (Real2& v : views_) f.push_back(&v);
        return f;
    }

    // One step of every model: terms cleared, transport, update.
    void step()
    {
        ModelArrays& m = *lm_.m;
        m.TEMPERATURE_LOSS.fill(0.0);
        m.CHLORINITY_LOSS.fill(0.0);
        DEN_DIFFUSION(m, conditions());
        // Besides computing density, this call takes the losses off temperature and chlorinity, so
        // it serves as the update of the density model and must follow DEN_DIFFUSION.
        KNUDSEN_DENSITY_FIELD(m);
        const std::function<void(ModelArrays&, const GlobalConditions&)> diffusion[] = {WQ1_DIFFUSION, WQ6_DIFFUSION,
                                                                                        WQ10_DIFFUSION};
        // A std::function does not carry default arguments, so the layer choice that other tests
        // leave out is passed explicitly in the loop.
        const std::function<void(ModelArrays&, UpdateLayers)> update[] = {WQ1_UPDATE, WQ6_UPDATE, WQ10_UPDATE};
        // Losses are cleared before the transport adds to them, gains only after the update has
        // used them, so a gain is applied once.
        for (int model = 1; model <= 3; ++model) {
            clearLosses(m, modelOfNumber(model));
            diffusion[model - 1](m, conditions());
            update[model - 1](m, UpdateLayers::Active);
            clearGains(m, modelOfNumber(model));
        }
    }

    // Sum of NODE_VOLUME * c over every node layer.
    double mass(const Real2& c) const
    {
        const ModelArrays& m = *lm_.m;
        double s = 0.0;
        for (int k = 1; k <= 3; ++k)
            for (int n = 1; n <= lm_.nnode(); ++n) s += m.NODE_VOLUME(n, k) * c(n, k);
        return s;
    }

    // Random velocities and the advection matrices and scales they give.
    void randomFlow(unsigned seed)
    {
        ModelArrays& m = *lm_.m;
        std::mt19937 gen(seed);
        std::uniform_real_distribution<double> u(-0.5, 0.5);
        for (int n = 1; n <= lm_.nnode(); ++n)
            for (int k = 1; k <= 3; ++k) {
                m.U_VEL(n, k) = u(gen);
                m.V_VEL(n, k) = u(gen);
                m.W_VEL(n, k) = 1e-3 * u(gen);
            }
        // Runs after the velocities are set, since the element terms are to describe this flow.
        EDDY_ELEMENT_TERMS(m);
        for (int i = 1; i <= m.LAYER_NELEM(1); ++i)
            for (int k = 1; k <= 3; ++k) {
                m.ELEM_UPEAK(i, k) = std::fabs(u(gen)) * 10.0;
                m.ELEM_VPEAK(i, k) = std::fabs(u(gen)) * 10.0;
                m.EDDY_DIFF_V(i, k) = 1e-3 * std::fabs(u(gen)); // as the Richardson stage leaves it
            }
    }

    lftest::LayeredModel lm_;
    // Declared after lm_ and therefore destroyed before it, so the views go before the arrays they
    // look into.
    std::vector<Real2> views_;
};

// Random velocities need not satisfy continuity. A uniform field can still stay uniform, provided
// the terms act on differences of the concentration, which are 0 here.
TEST_F(ScalarTransport, UniformFieldsStayUniformWithEveryOption)
{
    ModelArrays& m = *lm_.m;
    EXPECT_NEAR(lm_.nelem(), 5000, 1000);
    randomFlow(7);
    struct Options {
        int h, v;
    };
    // The pairs vary the horizontal and vertical rules together. The 9 lies outside the values 0
    // to 3 used by the other pairs.
    for (Options o : {Options{0, 1}, Options{1, 3}, Options{2, 0}, Options{3, 3}, Options{9, 2}}) {
        GlobalConditions& gc = conditions();
        gc.IDH_PARA = gc.IDHP_PARA = o.h;
        gc.IDV_PARA = gc.IDVP_PARA = o.v;
        std::vector<Real2*> f = fields();
        // Each scalar gets its own level, 1.0, 1.5 and so on up to 10.5, so a routine that writes
        // into the wrong field is noticed. No level is 0, which keeps the relative tolerance below
        // meaningful.
        for (std::size_t s = 0; s < f.size(); ++s) f[s]->fill(1.0 + 0.5 * static_cast<double>(s));
        for (int it = 0; it < 100; ++it) step();
        for (std::size_t s = 0; s < f.size(); ++s) {
            const double want = 1.0 + 0.5 * static_cast<double>(s);
            double worst = 0.0;
            for (int k = 1; k <= 3; ++k)
                for (int n = 1; n <= lm_.nnode(); ++n) worst = std::max(worst, std::fabs((*f[s])(n, k) - want));
            EXPECT_LE(worst, 1e-12 * want) << "scalar " << s << " options " << o.h << ", " << o.v;
        }
    }
    // Shows that diffusion was switched on: with zero diffusivities the fields would stay uniform
    // for a trivial reason.
    EXPECT_GT(m.DEN_DIFF_EX(1, 1), 0.0);
}

// randomFlow is left out here, because velocities that violate continuity could change the mass by
// advection.
TEST_F(ScalarTransport, ClosedBasinKeepsEveryScalarMass)
{
    GlobalConditions& gc = conditions();
    gc.IDH_PARA = gc.IDHP_PARA = 0;
    gc.IDV_PARA = gc.IDVP_PARA = 1;
    std::mt19937 gen(3);
    // Starting values of at least 1 keep the fields away from the update's floor at 0, where
    // clipping would add mass.
    std::uniform_real_distribution<double> r(1.0, 5.0);
    std::vector<Real2*> f = fields();
    std::vector<double> before;
    for (Real2* c : f) {
        for (double& v : *c) v = r(gen);
        before.push_back(mass(*c));
    }
    for (int it = 0; it < 1000; ++it) step();
    for (std::size_t s = 0; s < f.size(); ++s) EXPECT_NEAR(mass(*f[s]), before[s], 1e-12 * before[s]) << s;
    // The fields did mix: the spread of the first scalar shrank.
    double lo = 1e30, hi = -1e30;
    for (double v : *f[0]) lo = std::min(lo, v), hi = std::max(hi, v);
    // The draws lie between 1 and 5, so the spread starts near 4. Falling below 2 rules out that
    // mass was kept merely because nothing moved.
    EXPECT_LT(hi - lo, 2.0);
}

TEST_F(ScalarTransport, StepProfileRelaxesMonotonicallyToItsMean)
{
    ModelArrays& m = *lm_.m;
    GlobalConditions& gc = conditions();
    gc.IDHP_PARA = 0;
    gc.IDVP_PARA = 1;
    // Weighted by volume, so that the means of the layers can be compared with the mean of the
    // whole basin.
    auto layerMean = [&](int k) {
        double s = 0.0, v = 0.0;
        for (int n = 1; n <= lm_.nnode(); ++n) {
            s += m.NODE_VOLUME(n, k) * m.COD(n, k);
            v += m.NODE_VOLUME(n, k);
        }
        return s / v;
    };
    // With equal layer volumes the mean is (4 + 1 + 1) / 3 = 2, and the gap between top and bottom
    // starts at 3.
    lm_.setField(m.COD, [](double, double, int k) { return k == 1 ? 4.0 : 1.0; });
    double volume = 0.0;
    for (int k = 1; k <= 3; ++k)
        for (int n = 1; n <= lm_.nnode(); ++n) volume += m.NODE_VOLUME(n, k);
    // Computed once, before the loop: the later comparisons rely on the total mass staying
    // constant.
    const double mean = mass(m.COD) / volume;
    double gap = layerMean(1) - layerMean(3);
    for (int it = 0; it < 1000; ++it) {
        clearLosses(m, WaterQualityModel::Single);
        WQ1_DIFFUSION(m, conditions());
        WQ1_UPDATE(m);
        const double g = layerMean(1) - layerMean(3);
        // The assertions stop at the first bad step and print its number. The gap may stay equal
        // but not grow, and the two means may not cross the basin mean beyond rounding.
        ASSERT_LE(g, gap) << it;
        ASSERT_GE(layerMean(1), mean - 1e-12) << it;
        ASSERT_LE(layerMean(3), mean + 1e-12) << it;
        gap = g;
    }
    EXPECT_LT(gap, 0.05 * 3.0);
    // The loop checks only layers 1 and 3, so this is the one check on the middle layer.
    for (int k = 1; k <= 3; ++k) EXPECT_NEAR(layerMean(k), mean, 0.05) << k;
}

// Vertical differences that no node layer defines but a triangle reaches
// (a node with fewer layers than its triangle) are 0, whatever the
// difference arrays held before.
TEST_F(ScalarTransport, UndefinedDifferencesAreZero)
{
    ModelArrays& m = *lm_.m;
    randomFlow(11);
    const int shallow = m.ELEM_LIST_NODES(1, 1);
    // Element 1 now has one corner with a single layer beside corners that keep all three, so its
    // triangle reaches interfaces this node does not have.
    m.NODE_NLAYER(shallow) = 1;
    lm_.setField(m.TEMPERATURE, [](double x, double y, int k) { return 10.0 + 0.01 * x - 0.02 * y + k; });
    lm_.setField(m.CHLORINITY, [](double x, double, int k) { return 5.0 + 0.001 * x * k; });
    auto terms = [&](double stale) {
        m.DT_VERT.fill(stale);
        m.DCL_VERT.fill(stale);
        m.TEMPERATURE_LOSS.fill(0.0);
        m.CHLORINITY_LOSS.fill(0.0);
        DEN_DIFFUSION(m, conditions());
        return std::make_pair(m.TEMPERATURE_LOSS, m.CHLORINITY_LOSS);
    };
    const auto clean = terms(0.0);
    // NaN survives arithmetic and compares unequal to everything, so a stale difference that
    // entered a loss would fail the exact comparisons below.
    const auto stale = terms(std::numeric_limits<double>::quiet_NaN());
    for (int k = 1; k <= 2; ++k) EXPECT_EQ(m.DT_VERT(shallow, k), 0.0) << k;
    // The difference is upper layer minus lower layer. As the temperature rises by 1 per layer, it
    // is about -1 here, which also shows that defined differences are not zeroed.
    EXPECT_EQ(m.DT_VERT(m.ELEM_LIST_NODES(1, 2), 1),
              m.TEMPERATURE(m.ELEM_LIST_NODES(1, 2), 1) - m.TEMPERATURE(m.ELEM_LIST_NODES(1, 2), 2));
    for (int k = 1; k <= 3; ++k)
        for (int n = 1; n <= lm_.nnode(); ++n) {
            ASSERT_EQ(stale.first(n, k), clean.first(n, k)) << n << ", " << k;
            ASSERT_EQ(stale.second(n, k), clean.second(n, k)) << n << ", " << k;
        }
}

TEST_F(ScalarTransport, DiffusivitiesOfTheRatioForm)
{
    ModelArrays& m = *lm_.m;
    GlobalConditions& gc = conditions();
    gc.IDH_PARA = 2;
    gc.IDV_PARA = 0;
    m.DEN_DIFF_H1.fill(0.5);
    // Had this array been used, the x value would be 0.8 * 7 = 5.6 instead of 0.4.
    m.DEN_DIFF_H2.fill(7.0); // not used by the ratio form
    DEN_DIFFUSION(m, conditions());
    for (int i = 1; i <= m.LAYER_NELEM(1); i += 97) {
        // EDY_PAR_H is indexed by element number, while the diffusivities are indexed by position
        // in ELEM_LIST, so the two indices must not be exchanged.
        const int e = m.ELEM_LIST(i);
        EXPECT_EQ(m.DEN_DIFF_EX(i, 2), 0.8 * 0.5);
        EXPECT_EQ(m.DEN_DIFF_EY(i, 2), 0.6 * 0.5);
        // Gives 0.004 where the divisor is 0 and 0.01 elsewhere. The comparison is exact, so the
        // order of division and product matters.
        const double v = m.EDY_PAR_H(e, 2) == 0.0 ? 0.4 * 0.01 : 0.4 / 0.4 * 0.01;
        EXPECT_EQ(m.EDDY_DIFF_V(i, 2), v) << i;
    }
    // The Richardson option keeps EDDY_DIFF_V as it stands.
    gc.IDV_PARA = 3;
    // A negative marker that a computed diffusivity would not produce, so finding it afterwards
    // means the array was left alone.
    m.EDDY_DIFF_V.fill(-1.0);
    DEN_DIFFUSION(m, conditions());
    EXPECT_EQ(m.EDDY_DIFF_V(1, 1), -1.0);
}

// The update rule on a few node layers of the detailed model.
TEST_F(ScalarTransport, UpdateRuleEdgeCases)
{
    ModelArrays& m = *lm_.m;
    // A rate times this factor is the change in concentration, so a loss of 10 / dtv takes away
    // 10.
    const double dtv = m.NODE_DT_VOLUME(5, 1);
    ASSERT_GT(dtv, 0.0);
    m.RIN10.fill(2.0);
    m.CHL10.fill(3.0);
    m.TEMPERATURE.fill(1.0);
    m.CHLORINITY.fill(1.0);
    // Node 5: a loss larger than the content; node 6: a NaN rate; node 7
    // layer 1 inactive; node 8 layer 1 without volume.
    m.RIN10_LOSS(5, 1) = 10.0 / dtv;
    m.CHL10_LOSS(5, 1, 2) = 10.0 / dtv;
    m.TEMPERATURE_LOSS(5, 1) = 10.0 / dtv;
    m.CHLORINITY_LOSS(5, 1) = 10.0 / dtv;
    // The NaN must come through the floor at 0. A clip written as std::max(0.0, value) would
    // return 0 and hide it.
    m.RIN10_GAIN(6, 1) = std::numeric_limits<double>::quiet_NaN();
    m.RIN10_LOSS(7, 1) = m.RIN10_LOSS(8, 1) = 1.0;
    m.ACTIVE_LAYER(7, 1) = 0;
    // Only the volume is set to 0; NODE_DT_VOLUME stays as it was, so the update has to test the
    // volume itself to leave this node alone.
    m.NODE_VOLUME(8, 1) = 0.0;
    m.SS10.fill(1.0);
    m.SS10_GAIN(5, 2) = 0.5 / m.NODE_DT_VOLUME(5, 2);
    WQ10_UPDATE(m);
    // WQ10_UPDATE does not cover temperature and chlorinity; their losses are applied here.
    KNUDSEN_DENSITY_FIELD(m);
    EXPECT_EQ(m.RIN10(5, 1), 0.0);
    EXPECT_EQ(m.CHL10(5, 1, 2), 0.0);
    // The loss was given to group 2 only, so group 1 keeps its value.
    EXPECT_EQ(m.CHL10(5, 1, 1), 3.0);
    EXPECT_EQ(m.CHLORINITY(5, 1), 0.0);
    // Temperature has no floor: 1 - 10 = -9 stands, while chlorinity with the same loss stops at
    // 0.
    EXPECT_DOUBLE_EQ(m.TEMPERATURE(5, 1), -9.0);
    EXPECT_TRUE(std::isnan(m.RIN10(6, 1)));
    EXPECT_EQ(m.RIN10(7, 1), 2.0);
    EXPECT_EQ(m.RIN10(8, 1), 2.0);
    EXPECT_DOUBLE_EQ(m.SS10(5, 2), 1.5); // the gain of suspended solids applies
    EXPECT_EQ(m.RIN10(9, 1), 2.0);       // no rates, no change
}

TEST(ScalarUpdate, NoPhytoplanktonGroupsLeaveTheRestWorking)
{
    lftest::LayeredModel lm;
    lftest::buildLayeredModel(lm, 60.0, 30.0, 60.0, 1e30, 3, false, [](Dimensions& d) {
        d.NNODE_WQ10 = d.NNODE;
        d.NPHYTO = 0;
        d.NZOO = 1;
    });
    ModelArrays& m = *lm.m;
    // Set by hand because INIT_STEP_COEFFICIENTS is not called. With the factor 0.5, a rate of 1
    // changes a value by 0.5.
    m.NODE_VOLUME.fill(2.0);
    m.NODE_DT_VOLUME.fill(0.5);
    EXPECT_EQ(m.CHL10.size(), 0);
    m.ZPN10.fill(1.0);
    // A record holding the plankton gains in full has them applied.
    m.ZPN10_GAIN.allocate(m.ZPN10.extent(1), m.ZPN10.extent(2), m.ZPN10.extent(3));
    m.ZPN10_GAIN.fill(1.0);
    m.DO10.fill(1.0);
    m.DO10_LOSS.fill(1.0);
    WQ10_UPDATE(m);
    EXPECT_EQ(m.ZPN10(1, 1, 1), 1.5);
    // The oxygen still falls from 1 to 0.5, so the empty phytoplankton array does not stop the
    // other scalars.
    EXPECT_EQ(m.DO10(1, 1), 0.5);
}

} // namespace

namespace {

// One layer, two phytoplankton groups: only horizontal terms, and
// EDDY_DIFF_V still replaced; the boundary routine runs on its one layer.
TEST(ScalarTransportOneLayer, HorizontalTermsOnlyAndDiffusivityReplaced)
{
    // conditions() is global, so options left by earlier tests are reset before this one sets its
    // own.
    lftest::resetGlobals();
    GlobalConditions& gc = conditions();
    gc.IDHP_PARA = 0;
    gc.IDVP_PARA = 1;
    gc.NBOUND = 1;
    Dimensions d;
    d.NNODE = d.NNODE_WQ = d.NNODE_WQ10 = 3;
    d.NELEM = d.NELEM_WQ = d.NELEM_WQ10 = 1;
    d.NLAYER = 1;
    d.NPHYTO = 2;
    d.NBOUND = 1;
    d.NBND_NODE_MAX = 2;
    auto m = std::make_unique<ModelArrays>();
    allocateModelArrays(*m, d, false);
    m->LAYER_NELEM(1) = 1;
    m->ELEM_LIST(1) = 1;
    m->ACTIVE_ELEM_NLAYER(1) = 1;
    for (int r = 1; r <= 3; ++r) {
        m->ELEM_LIST_NODES(1, r) = r;
        m->NODE_NLAYER(r) = 1;
        m->ACTIVE_LAYER(r, 1) = m->WET_LAYER(r, 1) = 1;
        m->CHL10(r, 1, 2) = r;
    }
    // The right triangle (0, 0), (1, 0), (0, 1) with a third of its area 1
    // and thickness sum 1: with HX = HY = 0.5 the first row of its
    // diffusion operator is (1, -0.5, -0.5).
    m->ELEM_AREA3(1) = 1.0;
    // Gradients of the shape functions 1 - x - y, x and y. Each set sums to 0, so a uniform field
    // gives no diffusion.
    const double dx[3] = {-1.0, 1.0, 0.0}, dy[3] = {-1.0, 0.0, 1.0};
    for (int r = 1; r <= 3; ++r) {
        m->ELEM_DNDX(1, r) = dx[r - 1];
        m->ELEM_DNDY(1, r) = dy[r - 1];
    }
    m->ELEM_LAYER_THICK_SUM(1, 1) = 1.0;
    m->WQ_DIFF_HX.fill(0.5);
    m->WQ_DIFF_HY.fill(0.5);
    m->WQ_DIFF_V.fill(0.1);
    WQ10_DIFFUSION(*m, conditions());
    EXPECT_EQ(m->EDDY_DIFF_V(1, 1), 0.5 * 0.1);
    // 1 - 1 - 1.5 = -1.5: a negative loss, so node 1, the lowest of the three, would gain.
    EXPECT_EQ(m->CHL10_LOSS(1, 1, 2), 1.0 * 1 - 0.5 * 2 - 0.5 * 3);
    EXPECT_EQ(m->CHL10_LOSS(1, 1, 1), 0.0);
    m->BND_NNODE(1) = 2;
    m->BND_NODES(1, 1) = 1;
    m->BND_NODES(1, 2) = 2;
    m->WQ_BND_TYPE(1) = 1;
    m->BC_CHL10(1, 1, 2) = 9.0;
    WQ10_BOUNDARY(*m, conditions());
    // No update ran in between, so node 2 goes from its starting 2 to the boundary value 9, while
    // node 3, not on the boundary, keeps 3.
    EXPECT_EQ(m->CHL10(2, 1, 2), 9.0);
    EXPECT_EQ(m->CHL10(3, 1, 2), 3.0);
}

} // namespace
