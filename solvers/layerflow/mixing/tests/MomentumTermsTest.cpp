// The explicit momentum terms of EDDY_VISCOSITY against integrals over a
// three-layer mesh, summed over the nodes of each layer.

#include "layerflow/testsupport/LayeredModel.h"

#include "layerflow/mixing/EddyViscosity.h"
#include "layerflow/mixing/StepCoefficients.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace layerflow;

constexpr double kManning = 0.03;
constexpr double kDepth = 10.0;

// Layers 1 and 2 vary linearly; the bottom layer makes the depth uniform.
double thickness(double x, double y, int k)
{
    if (k == 1) return 2.0 + 0.001 * x;
    if (k == 2) return 3.0 + 0.002 * y;
    return kDepth - (2.0 + 0.001 * x) - (3.0 + 0.002 * y);
}

class MomentumTerms : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        model_ = new lftest::LayeredModel;
        lftest::buildLayeredModel(*model_, 1000.0, 500.0, 100.0);
    }
    static void TearDownTestSuite() { delete model_; }

    // A lake at rest with the start-up coefficients, then `setup`, then one call.
    void SetUp() override
    {
        lm_ = model_;
        ModelArrays& m = *lm_->m;
        GlobalConditions& gc = conditions();
        gc.ROUGH_MODE = 1;
        gc.CORIOLIS = 0.0;
        gc.PRSS_FRX = 0;
        gc.icon(6) = 1;
        gc.icon(9) = 3;
        gc.icon(14) = 0;
        gc.icon(15) = 0;
        gc.WIND_STRESS_X = gc.WIND_STRESS_Y = 0.0;
        lm_->setThickness(thickness);
        for (int n = 1; n <= lm_->nnode(); ++n) m.COLUMN_HEIGHT(n, 1) = kDepth;
        for (int e = 1; e <= lm_->nelem(); ++e) {
            m.ELEM_MANNING(e) = kManning;
            m.ELEM_GN2(e) = gc.GRAVITY * kManning * kManning;
        }
        for (auto* f : {&m.U_VEL, &m.V_VEL, &m.W_VEL, &m.QX_SPEED, &m.QY_SPEED}) f->fill(0.0);
        for (auto* f : {&m.FRIC_X, &m.FRIC_Y, &m.ELEM_URANGE, &m.ELEM_VRANGE, &m.ELEM_UPEAK, &m.ELEM_VPEAK})
            f->fill(0.0);
        m.EDY_PAR_H.fill(5.0);
        m.EDY_PAR_A.fill(5.0);
        m.LEVEL_RISE.fill(0.0);
        m.REF_SLOPE_X.fill(0.0);
        m.REF_SLOPE_Y.fill(0.0);
        m.DENSITY.fill(1000.0);
        m.POISSON_PRESSURE.fill(1000.0);
    }

    void run()
    {
        ModelArrays& m = *lm_->m;
        INIT_STEP_COEFFICIENTS(lm_->grid, m, conditions(), constants());
        m.MOM_RHS_U.fill(0.0);
        m.MOM_RHS_V.fill(0.0);
        EDDY_VISCOSITY(m, conditions(), constants());
    }

    double sumU(int k) const { return lm_->layerSum(lm_->m->MOM_RHS_U, k); }
    double sumV(int k) const { return lm_->layerSum(lm_->m->MOM_RHS_V, k); }
    double g() const { return conditions().GRAVITY; }

    // The element tables hold single-precision integrals of the shape
    // functions: their totals (1 up to the last single digit) scale the
    // exact integrals.
    static double total2()
    {
        double s = 0.0;
        for (double v : femIntegrals().m2) s += v;
        return s;
    }
    static double total3()
    {
        double s = 0.0;
        for (double v : femIntegrals().m3) s += v;
        return s;
    }
    static double total4()
    {
        double s = 0.0;
        for (double v : femIntegrals().m4) s += v;
        return s;
    }

    static lftest::LayeredModel* model_;
    lftest::LayeredModel* lm_ = nullptr;
};

lftest::LayeredModel* MomentumTerms::model_ = nullptr;

TEST_F(MomentumTerms, LakeAtRestHasNoTermsForEveryMethodAndPressureForm)
{
    struct Form {
        int prssFrx, density;
    };
    for (int method : {1, 2, 3}) {
        for (Form form : {Form{1, 1}, Form{0, 1}, Form{0, 0}}) {
            SetUp();
            conditions().icon(9) = method;
            conditions().PRSS_FRX = form.prssFrx;
            conditions().icon(6) = form.density;
            run();
            for (int k = 1; k <= 3; ++k) {
                const double scale = g() * lm_->layerVolume(k);
                EXPECT_LE(std::abs(sumU(k)), 1e-10 * scale) << method << " " << form.prssFrx << form.density;
                EXPECT_LE(std::abs(sumV(k)), 1e-10 * scale) << method << " " << form.prssFrx << form.density;
            }
        }
    }
}

TEST_F(MomentumTerms, InitialSlopeForceIsGravityTimesSlopeTimesLayerVolume)
{
    ModelArrays& m = *lm_->m;
    const double slope = 1e-4;
    m.REF_SLOPE_X.fill(g() * slope);
    m.REF_SLOPE_Y.fill(-2.0 * g() * slope);
    run();
    for (int k = 1; k <= 3; ++k) {
        const double want = g() * slope * lm_->layerVolume(k) * total2();
        EXPECT_NEAR(sumU(k), want, 1e-10 * want) << k;
        EXPECT_NEAR(sumV(k), -2.0 * want, 2e-10 * want) << k;
    }
}

TEST_F(MomentumTerms, UniformFlowGivesCoriolisAndBedFrictionOnly)
{
    ModelArrays& m = *lm_->m;
    const double U = 0.8, f = 8.5e-5;
    conditions().CORIOLIS = f;
    m.U_VEL.fill(U);
    m.QX_SPEED.fill(U * U);
    run();
    // The mean depth and the power use the solver's single-precision third.
    const double third = constants().ONE_THIRD;
    const double friction =
        g() * kManning * kManning * std::pow(kDepth * 3.0 * third, -third) * U * U * lm_->area() * total2();
    for (int k = 1; k <= 3; ++k) {
        const double coriolis = f * U * lm_->layerVolume(k) * total3();
        EXPECT_NEAR(sumV(k), coriolis, 1e-10 * coriolis) << k;
        // Advection and viscosity of a uniform flow vanish.
        const double want = k == 3 ? friction : 0.0;
        EXPECT_NEAR(sumU(k), want, 1e-10 * friction) << k;
    }
}

TEST_F(MomentumTerms, WindActsOnTheSurfaceLayerOnly)
{
    conditions().icon(14) = 1;
    conditions().WIND_STRESS_X = 0.12;
    conditions().WIND_STRESS_Y = -0.05;
    run();
    const double a = lm_->area() * 3.0 * constants().ONE_THIRD; // ELEM_AREA3 per corner
    EXPECT_NEAR(sumU(1), -0.12 * a, 1e-10 * 0.12 * a);
    EXPECT_NEAR(sumV(1), 0.05 * a, 1e-10 * 0.12 * a);
    for (int k = 2; k <= 3; ++k) {
        EXPECT_NEAR(sumU(k), 0.0, 1e-10 * 0.12 * a);
        EXPECT_NEAR(sumV(k), 0.0, 1e-10 * 0.12 * a);
    }
}

// A density gradient G in layer j: the layers below take g/1000 LAY_DEP(j)
// G over their volume, layer j itself half its own thickness, g/1000 G / 2
// times the integral of its thickness squared; the layers above nothing.
TEST_F(MomentumTerms, ALayersDensityGradientDrivesHalfOfItselfAndTheLayersBelow)
{
    ModelArrays& m = *lm_->m;
    const double G = 2e-3, g0 = g() / 1000.0;
    // The integral of the squared thickness of layer k, linear over each triangle.
    auto squared = [&](int k) {
        double s = 0.0;
        for (int e = 1; e <= lm_->nelem(); ++e) {
            const double a = m.LAYER_THICK(lm_->grid.ELEM_N1(e), k), b = m.LAYER_THICK(lm_->grid.ELEM_N2(e), k),
                         c = m.LAYER_THICK(lm_->grid.ELEM_N3(e), k);
            s += m.ELEM_AREA(e) / 6.0 * (a * a + b * b + c * c + a * b + b * c + c * a);
        }
        return s;
    };
    for (int j = 1; j <= 2; ++j) {
        SCOPED_TRACE(j);
        SetUp();
        lm_->setField(m.DENSITY, [&](double x, double, int k) { return k == j ? 1000.0 + G * x : 1000.0; });
        run();
        double want[4] = {};
        want[j] = 0.5 * g0 * G * squared(j) * total4();
        for (int k = j + 1; k <= 3; ++k) want[k] = g0 * m.LAY_DEP(j) * G * lm_->layerVolume(k) * total4();
        for (int k = 1; k <= 3; ++k) {
            EXPECT_NEAR(sumU(k), want[k], 1e-10 * want[j]) << k;
            EXPECT_NEAR(sumV(k), 0.0, 1e-10 * want[j]) << k;
        }
    }
}

// The pressure option keeps the level and density terms and adds the
// gradient of its pressure (the part beyond the hydrostatic one, in
// pascals) of each layer over the reference density 1000 kg/m3.
TEST_F(MomentumTerms, PoissonPressureAddsEachLayersOwnGradientToTheLevelForce)
{
    ModelArrays& m = *lm_->m;
    const double S = 1e-4, P = 0.5;
    // The level and density force alone, without the option.
    auto tilt = [&] {
        for (int n = 1; n <= lm_->nnode(); ++n) m.LEVEL_RISE(n) = S * lm_->x(n);
    };
    tilt();
    run();
    double level[4] = {};
    for (int k = 1; k <= 3; ++k) level[k] = sumU(k);
    EXPECT_GT(level[1], 0.0);

    SetUp();
    tilt();
    conditions().PRSS_FRX = 1;
    lm_->setField(m.POISSON_PRESSURE, [&](double x, double, int k) { return k == 2 ? P * x : 0.0; });
    run();
    for (int k = 1; k <= 3; ++k) {
        const double want = level[k] + (k == 2 ? P / 1000.0 * lm_->layerVolume(k) * total2() : 0.0);
        EXPECT_NEAR(sumU(k), want, 1e-10 * std::fabs(level[1])) << k;
        EXPECT_NEAR(sumV(k), 0.0, 1e-10 * std::fabs(level[1])) << k;
    }
}

} // namespace
