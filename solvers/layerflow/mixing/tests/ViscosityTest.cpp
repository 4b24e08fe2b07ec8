// The upwind factor and the eddy-viscosity methods.

#include "layerflow/core/Constants.h"
#include "layerflow/core/Dimensions.h"
#include "layerflow/core/ModelArrays.h"
#include "layerflow/mixing/EddyViscosity.h"
#include "layerflow/mixing/Upwind.h"
#include "layerflow/testsupport/FatalStop.h"
#include "layerflow/testsupport/Fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace layerflow;

long double langevin(long double x) { return std::cosh(x) / std::sinh(x) - 1.0L / x; }

TEST(UpwindCoef, FollowsCothMinusInverseBetweenItsJumps)
{
    for (double x : {0.95, 0.96, 1.0, 1.5, 2.0, 3.7, 5.0, 8.0, 12.5, 14.999, 15.0}) {
        EXPECT_NEAR(UPWIND_COEF(2.0 * x, 2.0), static_cast<double>(langevin(x)), 1e-13) << x;
    }
    // The lower jump lies at the single-precision 0.95; the upper at 15.
    EXPECT_EQ(UPWIND_COEF(0.949999988079071, 1.0), 0.0);
    EXPECT_EQ(UPWIND_COEF(0.949, 1.0), 0.0);
    EXPECT_NEAR(UPWIND_COEF(0.95, 1.0), 0.29912, 1e-5);
    EXPECT_EQ(UPWIND_COEF(15.000001, 1.0), 1.0);
    // No diffusivity, or a negative scale, adds nothing.
    EXPECT_EQ(upwindDiffusivity(0.0, 100.0), 0.0);
    EXPECT_EQ(upwindDiffusivity(2.0, -50.0), 2.0);
    EXPECT_EQ(upwindDiffusivity(2.0, 40.0), 42.0);
}

TEST(UpwindCoef, ScaleOfTheStoredLimits)
{
    lftest::resetGlobals();
    EXPECT_EQ(constants().LANGEVIN_SPAN, 1.612128248826244);
}

TEST(UpwindForms, ProductFormSkipsAZeroLastFactor)
{
    auto list = lftest::ints({2, 1});
    auto layers = lftest::ints({2, 1});
    solver::FArray<double, 2> px(2, 2), py(2, 2), r(2, 2), s(2, 2), ax(2, 2), ay(2, 2), ex(2, 2), ey(2, 2);
    auto q = lftest::reals({3.0, 5.0});
    px.fill(2.0);
    py.fill(1.0);
    r.fill(0.5);
    s(2, 1) = 0.0; // position 1 is triangle 2
    s(2, 2) = 4.0;
    s(1, 1) = 10.0;
    UPWIND_DIFFUSIVITY_PROD(2, list, layers, px, py, q, r, s, ax, ay, ex, ey);
    EXPECT_EQ(ex(1, 1), 2.0 * 5.0 * 0.5);
    EXPECT_EQ(ex(1, 2), 2.0 * 5.0 * 0.5 * 4.0);
    EXPECT_EQ(ey(2, 1), 1.0 * 3.0 * 0.5 * 10.0);
    EXPECT_EQ(ex(2, 2), 0.0); // a layer the triangle does not have is left alone
}

TEST(UpwindForms, TooSmallOutputStopsNamingIt)
{
    auto list = lftest::ints({1, 2});
    auto layers = lftest::ints({2, 2});
    solver::FArray<double, 2> d(2, 2), a(2, 2), e(2, 2), small(2, 1);
    const std::string out =
        lftest::expectFatalStop([&] { UPWIND_DIFFUSIVITY_PAIR(2, list, layers, d, d, a, a, e, small); });
    EXPECT_TRUE(lftest::holds(out, "EY")) << out;
}

// One triangle, one layer: the viscosity methods on given friction scales.
class ViscosityMethods : public ::testing::Test {
protected:
    void SetUp() override
    {
        lftest::resetGlobals();
        Dimensions d;
        d.NNODE = 3;
        d.NELEM = 1;
        d.NLAYER = 1;
        allocateModelArrays(*m_, d, false);
        m_->LAYER_NELEM(1) = 1;
        m_->ELEM_LIST(1) = 1;
        m_->ACTIVE_ELEM_NLAYER(1) = 1;
        m_->ELEM_SPAN2_X(1) = m_->ELEM_SPAN2_Y(1) = 10.0;
        for (int r = 1; r <= 3; ++r) m_->ELEM_LIST_NODES(1, r) = r;
    }
    std::unique_ptr<ModelArrays> m_ = std::make_unique<ModelArrays>();
};

TEST_F(ViscosityMethods, KEpsilonAtAFrictionVelocity)
{
    const double ustar = 0.1;
    m_->FRIC_X(1, 1) = m_->FRIC_Y(1, 1) = ustar;
    KEPS_VISCOSITY(*m_, constants());
    const double k = 2.07 * ustar * ustar, eps = 0.17 * std::pow(k, 1.5) / 10.0;
    EXPECT_NEAR(m_->EDDY_VISC_X(1, 1), 0.09 * k * k / eps, 1e-6);
    EXPECT_NEAR(m_->EDDY_VISC_X(1, 1), 0.7617, 1e-4);

    // With a coefficient the upwind factor enhances the viscosity: 1 up to
    // a / nu = 1, about 2 at 15, 1 + (1 - L(1)) * scale above.
    const double nu = m_->EDDY_VISC_X(1, 1);
    m_->EDY_PAR_H(1, 1) = 1.0;
    struct Case {
        double ratio, factor, tol;
    };
    for (Case c : {Case{0.5, 1.0, 1e-12}, Case{15.0, 2.0, 1e-7}, Case{20.0, 2.1074752, 1e-7}}) {
        m_->ELEM_URANGE(1, 1) = c.ratio * nu;
        KEPS_VISCOSITY(*m_, constants());
        EXPECT_NEAR(m_->EDDY_VISC_X(1, 1) / nu, c.factor, c.tol) << c.ratio;
    }
    // Without a coefficient a large scale is added.
    m_->EDY_PAR_H(1, 1) = 0.0;
    KEPS_VISCOSITY(*m_, constants());
    EXPECT_DOUBLE_EQ(m_->EDDY_VISC_X(1, 1), nu + 20.0 * nu);
}

TEST_F(ViscosityMethods, ZeroEquationAndDirectInput)
{
    GlobalConditions& gc = conditions();
    m_->FRIC_X(1, 1) = 0.2;
    m_->ELEM_AREA_REL(1) = 2.0;
    m_->ELEM_LAYER_THICK(1, 1) = 3.0;
    m_->EDY_PAR_H(1, 1) = 0.5;
    m_->EDY_PAR_A(1, 1) = 0.0;
    m_->ELEM_UPEAK(1, 1) = 1e6;
    m_->ELEM_VPEAK(1, 1) = 1e6;
    gc.icon(9) = 2;
    EDDY_VISCOSITY(*m_, conditions(), constants());
    EXPECT_DOUBLE_EQ(m_->EDDY_VISC_X(1, 1), 0.5 * 0.2 * 2.0 * 3.0);
    for (int method : {0, 3, 4}) {
        gc.icon(9) = method;
        EDDY_VISCOSITY(*m_, conditions(), constants());
        EXPECT_EQ(m_->EDDY_VISC_X(1, 1), 0.5 + 1e6) << method;
        EXPECT_EQ(m_->EDDY_VISC_Y(1, 1), 0.0) << method; // no direct value: none from the scale either
    }
}

// The friction terms and velocity ranges (FRIC_X/Y, ELEM_URANGE/VRANGE) of
// two triangles sized for each method by eddyTermPositions: every method of
// both numberings runs on them (a method that reads them stops on a table
// too small); those of no method and of the direct input hold one position.
// The methods 3 and 4 of layerflow_eddy4 are stood for by methods of the
// options that do nothing (the tables they need are checked before).
TEST(ViscosityTables, EveryMethodRunsOnTheEddyTermsSizedForIt)
{
    const auto none = [](ModelArrays&, const Constants&) {};
    struct Case {
        EddyMethods numbering;
        int methods;
        EddyOptions options;
        std::vector<int> onePosition;
    };
    const Case cases[] = {{EddyMethods::Three, 4, {}, {0, 3, 4}},
                          {EddyMethods::Five, 6, {none, none, false}, {0, 5, 6}}};
    for (const Case& c : cases) {
        for (int method = 0; method <= c.methods; ++method) {
            SCOPED_TRACE(std::to_string(method) + (c.numbering == EddyMethods::Five ? " of five" : " of three"));
            lftest::resetGlobals();
            Dimensions d;
            d.NNODE = 4;
            d.NELEM = 2;
            d.NLAYER = 1;
            d.NELEM_EDDY = eddyTermPositions(method, c.numbering, d.NELEM);
            auto m = std::make_unique<ModelArrays>();
            allocateModelArrays(*m, d, false);
            m->LAYER_NELEM(1) = 2;
            const int nodes[2][3] = {{1, 2, 3}, {2, 4, 3}};
            for (int e = 1; e <= 2; ++e) {
                m->ELEM_LIST(e) = e;
                m->ACTIVE_ELEM_NLAYER(e) = 1;
                m->ELEM_SPAN2_X(e) = m->ELEM_SPAN2_Y(e) = 10.0;
                for (int r = 1; r <= 3; ++r) m->ELEM_LIST_NODES(e, r) = nodes[e - 1][r - 1];
            }
            conditions().icon(9) = method;
            eddyViscosityMethod(*m, conditions(), constants(), c.options);
            EXPECT_TRUE(std::isfinite(m->EDDY_VISC_X(2, 1)));
            const bool one = std::find(c.onePosition.begin(), c.onePosition.end(), method) != c.onePosition.end();
            for (const auto* a : {&m->FRIC_X, &m->FRIC_Y, &m->ELEM_URANGE, &m->ELEM_VRANGE})
                EXPECT_EQ(a->extent(1), one ? 1 : 2);
        }
    }
}

} // namespace
