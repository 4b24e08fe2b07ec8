// The mixing-length and Smagorinsky viscosities of layerflow_eddy4 against
// closed forms on meshes of the triangulation engine and on one triangle,
// their cell-Peclet factor against coth x - 1/x in long double, and the
// k-epsilon viscosity on the plain spans against layerflow's.
#include "layerflow/core/Constants.h"
#include "layerflow/core/Dimensions.h"
#include "layerflow/eddy4/RunSolver.h"
#include "layerflow/eddy4/Viscosity.h"
#include "layerflow/hydro/VelocityCorrection.h"
#include "layerflow/mesh/Geometry.h"
#include "layerflow/mixing/EddyViscosity.h"
#include "layerflow/testsupport/Fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace {

namespace lf = layerflow;
using Field = std::function<double(double x, double y, int layer)>;

// A model record on a mesh with every triangle listed in every layer, its
// geometry by the eddy4 record, the coefficient A in every triangle and
// layer and no advective scale.
struct ViscosityCase {
    lftest::Mesh mesh;
    lf::Dimensions d;
    lf::eddy4::Eddy4Arrays e;
    lf::Variant v = lf::eddy4::variant(e);
    std::unique_ptr<lf::ModelArrays> m = std::make_unique<lf::ModelArrays>();
    lf::Constants c;
    std::int32_t nelem = 0;

    ViscosityCase(lftest::Mesh msh, std::int32_t layers, double A,
                  lf::ExtentOutput spans = lf::ExtentOutput::SpanAndSquare)
        : mesh(std::move(msh))
    {
        lf::setConstantsBlock(c);
        nelem = std::int32_t(mesh.triangles.size() / 3);
        lf::SizingInputs in;
        in.NNODE = mesh.nnode();
        in.NELEM = nelem;
        in.NLAYER = layers;
        lf::applySwitchCounts(d, in);
        d.NELEM_EDDY = nelem; // every method's terms
        lf::allocateModelArrays(*m, d, false, v.arrays);
        lf::Grid grid;
        grid.ELEM_N1.allocate(nelem), grid.ELEM_N2.allocate(nelem), grid.ELEM_N3.allocate(nelem);
        grid.NODE_X.allocate(mesh.nnode()), grid.NODE_Y.allocate(mesh.nnode());
        for (std::int32_t n = 1; n <= mesh.nnode(); ++n) {
            grid.NODE_X(n) = mesh.x[std::size_t(n - 1)];
            grid.NODE_Y(n) = mesh.y[std::size_t(n - 1)];
        }
        for (std::int32_t t = 1; t <= nelem; ++t) {
            grid.ELEM_N1(t) = m->ELEM_LIST_NODES(t, 1) = mesh.triangles[std::size_t(3 * t - 3)];
            grid.ELEM_N2(t) = m->ELEM_LIST_NODES(t, 2) = mesh.triangles[std::size_t(3 * t - 2)];
            grid.ELEM_N3(t) = m->ELEM_LIST_NODES(t, 3) = mesh.triangles[std::size_t(3 * t - 1)];
            m->ELEM_LIST(t) = t;
            m->ACTIVE_ELEM_NLAYER(t) = layers;
            for (std::int32_t k = 1; k <= layers; ++k) m->EDY_PAR_H(t, k) = m->EDY_PAR_A(t, k) = A;
        }
        for (std::int32_t k = 1; k <= layers; ++k) m->LAYER_NELEM(k) = nelem;
        lf::GlobalConditions gc;
        gc.GRADIENT_CODE = 1;
        lf::ELEMENT_AREAS_GRADIENTS(grid, *m, gc, c, spans, v.extentSquares);
    }
    ~ViscosityCase() { lf::releaseModelArrays(*m, v.arrays); }

    void velocities(const Field& u, const Field& w)
    {
        for (std::int32_t n = 1; n <= mesh.nnode(); ++n) {
            for (std::int32_t k = 1; k <= d.NLAYER; ++k) {
                m->U_VEL(n, k) = u(mesh.x[std::size_t(n - 1)], mesh.y[std::size_t(n - 1)], k);
                m->V_VEL(n, k) = w(mesh.x[std::size_t(n - 1)], mesh.y[std::size_t(n - 1)], k);
            }
        }
    }
    // Runs EDDY_VISCOSITY's method stage with the eddy4 options.
    void method(int icon9)
    {
        lf::GlobalConditions gc;
        gc.icon(9) = icon9;
        lf::eddyViscosityMethod(*m, gc, c, lf::eddy4::eddyOptions(e));
    }
};

lf::GlobalConditions gravity()
{
    lf::GlobalConditions gc;
    gc.GRAVITY = static_cast<double>(9.8f);
    return gc;
}

lftest::Mesh unitTriangle() { return {{0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}, {1, 2, 3}}; }

TEST(Eddy4Viscosity, SmagorinskyMatchesTheStrainRateOfLinearFields)
{
    ViscosityCase t(lftest::meshPolygon({{0, 0}, {100, 0}, {100, 60}, {0, 60}}, 1.5), 3, 0.5);
    ASSERT_GT(t.nelem, 4000);
    ASSERT_LT(t.nelem, 8000);
    // u = p x + q y, v = r x + s y with other coefficients in each layer.
    const double P[4][4] = {{}, {0.01, -0.02, 0.005, 0.03}, {-0.04, 0.01, 0.02, -0.01}, {0.002, 0.05, -0.03, 0.007}};
    auto run = [&](double U, double V) {
        t.velocities([&](double x, double y, int k) { return P[k][0] * x + P[k][1] * y + U; },
                     [&](double x, double y, int k) { return P[k][2] * x + P[k][3] * y + V; });
        t.method(4);
        return std::make_pair(t.m->EDDY_VISC_X, t.m->EDDY_VISC_Y);
    };
    const auto [nx, ny] = run(0.0, 0.0);
    for (std::int32_t i = 1; i <= t.nelem; ++i) {
        for (int k = 1; k <= 3; ++k) {
            const double p = P[k][0], q = P[k][1], r = P[k][2], s = P[k][3];
            const double S = t.c.ONE_THIRD * std::sqrt(2 * p * p + 2 * s * s + (q + r) * (q + r));
            EXPECT_NEAR(nx(i, k), t.e.ELEM_XSPAN_SQ(i) * 0.5 * S, 1e-10 * nx(i, k)) << i << " " << k;
            EXPECT_NEAR(ny(i, k), t.e.ELEM_YSPAN_SQ(i) * 0.5 * S, 1e-10 * ny(i, k)) << i << " " << k;
        }
    }
    // A uniform velocity added at every node changes nothing.
    const auto [mx, my] = run(1.7, -0.6);
    for (std::int32_t i = 1; i <= t.nelem; ++i) {
        for (int k = 1; k <= 3; ++k) {
            EXPECT_NEAR(mx(i, k), nx(i, k), 1e-10 * nx(i, k));
            EXPECT_NEAR(my(i, k), ny(i, k), 1e-10 * ny(i, k));
        }
    }
    // A rigid rotation against a pure shear of the same rate.
    t.velocities([](double, double y, int) { return -0.02 * y; }, [](double x, double, int) { return 0.02 * x; });
    t.method(4);
    const auto rotation = t.m->EDDY_VISC_X;
    t.velocities([](double, double y, int) { return 0.02 * y; }, [](double, double, int) { return 0.0; });
    t.method(4);
    for (std::int32_t i = 1; i <= t.nelem; ++i)
        for (int k = 1; k <= 3; ++k) EXPECT_LT(rotation(i, k), 1e-10 * t.m->EDDY_VISC_X(i, k)) << i;
}

TEST(Eddy4Viscosity, MixingLengthOnTheUnitTriangle)
{
    const double A = 0.8;
    ViscosityCase t(unitTriangle(), 1, A);
    EXPECT_EQ(t.e.ELEM_XSPAN_SQ(1), 1.0);
    EXPECT_EQ(t.e.ELEM_YSPAN_SQ(1), 1.0);
    // u = y: S = 1/3 (the constants block's single-precision third).
    t.velocities([](double, double y, int) { return y; }, [](double, double, int) { return 0.0; });
    t.method(3);
    EXPECT_DOUBLE_EQ(t.m->EDDY_VISC_X(1, 1), A * t.c.ONE_THIRD);
    EXPECT_NEAR(t.m->EDDY_VISC_X(1, 1), A / 3.0, 1e-7 * A);
    EXPECT_DOUBLE_EQ(t.m->EDDY_VISC_Y(1, 1), A * t.c.ONE_THIRD);
    // The uniform u = 1: each nodal term in absolute value, S = 2/3.
    t.velocities([](double, double, int) { return 1.0; }, [](double, double, int) { return 0.0; });
    t.method(3);
    EXPECT_DOUBLE_EQ(t.m->EDDY_VISC_X(1, 1), A * 2.0 * t.c.ONE_THIRD);
    // Smagorinsky: a uniform flow has no strain.
    t.method(4);
    EXPECT_EQ(t.m->EDDY_VISC_X(1, 1), 0.0);
}

// The multiplicative factor 1 + (max(L, L(1)) - L(1)) PECLET_SCALE with
// L = coth x - 1/x in long double (L = 1 above 15).
long double factor(long double x, const lf::Constants& c)
{
    const long double L = x > 15.0L ? 1.0L : std::cosh(x) / std::sinh(x) - 1.0L / x;
    return 1.0L + (std::max(L, (long double)c.LANGEVIN_1) - c.LANGEVIN_1) * c.LANGEVIN_SPAN;
}

TEST(Eddy4Viscosity, PecletFactorOfBothMethods)
{
    ViscosityCase t(unitTriangle(), 1, 0.75); // nu0 = 0.75 ONE_THIRD: a = x nu0 and a / nu0 = x exactly
    t.velocities([](double, double y, int) { return y; }, [](double, double, int) { return 0.0; });
    for (int method : {3, 4}) {
        t.m->ELEM_URANGE(1, 1) = t.m->ELEM_VRANGE(1, 1) = 0.0;
        t.method(method);
        const double nu0 = t.m->EDDY_VISC_X(1, 1);
        ASSERT_GT(nu0, 0.0);
        const double expected[] = {1.0, 1.3615672, 2.0000000056, 2.1074752};
        int n = 0;
        for (double x : {1.0, 2.0, 15.0, 15.5}) {
            SCOPED_TRACE(x);
            t.m->ELEM_URANGE(1, 1) = x * nu0;
            t.method(method);
            const double f = t.m->EDDY_VISC_X(1, 1) / nu0;
            EXPECT_NEAR(f, double(factor(x, t.c)), 1e-13);
            EXPECT_NEAR(f, expected[n++], 1e-7);
        }
    }
    // A = 0: the previous viscosity raised additively; 0 stays 0.
    ViscosityCase z(unitTriangle(), 1, 0.0);
    z.velocities([](double, double y, int) { return y; }, [](double, double, int) { return 0.0; });
    z.method(3); // the list's first call: position 1 holds triangle 1 from now on
    for (int method : {3, 4}) {
        z.m->EDDY_VISC_X(1, 1) = 0.01;
        z.m->EDDY_VISC_Y(1, 1) = 0.0;
        z.m->ELEM_URANGE(1, 1) = 0.03;
        z.m->ELEM_VRANGE(1, 1) = 5.0;
        z.method(method);
        const long double x = 3.0L, L = std::cosh(x) / std::sinh(x) - 1.0L / x;
        EXPECT_NEAR(z.m->EDDY_VISC_X(1, 1), double(0.01L + 0.03L * L), 1e-15);
        EXPECT_EQ(z.m->EDDY_VISC_Y(1, 1), 0.0);
    }
}

// With A = 0 a triangle carries its own viscosity, also when the
// re-layering pass gives its list position to another triangle: a triangle
// whose A is 0 from the start keeps 0.
TEST(Eddy4Viscosity, ZeroCoefficientKeepsTheTrianglesOwnValueAcrossListChanges)
{
    const lftest::Mesh square{{0.0, 1.0, 1.0, 0.0}, {0.0, 0.0, 1.0, 1.0}, {1, 2, 3, 1, 3, 4}};
    for (int method : {3, 4}) {
        SCOPED_TRACE(method);
        ViscosityCase t(square, 2, 0.5);
        t.m->EDY_PAR_H(2, 1) = t.m->EDY_PAR_H(2, 2) = 0.0; // triangle 2: A = 0
        t.velocities([](double x, double y, int k) { return k * y + 0.3 * x; },
                     [](double x, double, int) { return 0.2 * x; });
        t.method(method);
        const double nu1 = t.m->EDDY_VISC_X(1, 1);
        ASSERT_GT(nu1, 0.0);
        EXPECT_EQ(t.m->EDDY_VISC_X(2, 1), 0.0);
        // The pass lists the triangles the other way round, with an
        // advective scale that the additive form would raise a value by.
        auto list = [&](std::vector<std::int32_t> elems) {
            t.m->LAYER_NELEM(1) = t.m->LAYER_NELEM(2) = std::int32_t(elems.size());
            for (std::int32_t i = 1; i <= std::int32_t(elems.size()); ++i) {
                const std::int32_t e = elems[std::size_t(i - 1)];
                t.m->ELEM_LIST(i) = e;
                for (int j = 1; j <= 3; ++j) t.m->ELEM_LIST_NODES(i, j) = square.triangles[std::size_t(3 * e - 4 + j)];
                for (int k = 1; k <= 2; ++k) t.m->ELEM_URANGE(i, k) = t.m->ELEM_VRANGE(i, k) = 0.05;
            }
        };
        list({2, 1});
        t.method(method);
        for (int k = 1; k <= 2; ++k) {
            EXPECT_EQ(t.m->EDDY_VISC_X(1, k), 0.0) << k;
            EXPECT_EQ(t.m->EDDY_VISC_Y(1, k), 0.0) << k;
        }
        EXPECT_GT(t.m->EDDY_VISC_X(2, 1), 0.0);
        // Triangle 1 dries: triangle 2 alone, still 0.
        list({2});
        t.method(method);
        EXPECT_EQ(t.m->EDDY_VISC_X(1, 1), 0.0);
        EXPECT_EQ(t.m->EDDY_VISC_Y(1, 2), 0.0);
    }
}

TEST(Eddy4Viscosity, KEpsilonOnThePlainSpanIsHalfOfLayerflows)
{
    const lftest::Mesh tri{{0.0, 10.0, 0.0}, {0.0, 0.0, 10.0}, {1, 2, 3}};
    double nu[2] = {};
    int n = 0;
    for (lf::ExtentOutput spans : {lf::ExtentOutput::SpanAndSquare, lf::ExtentOutput::Doubled}) {
        ViscosityCase t(tri, 1, 0.0, spans);
        t.m->FRIC_X(1, 1) = t.m->FRIC_Y(1, 1) = 0.1;
        t.method(1);
        nu[n++] = t.m->EDDY_VISC_X(1, 1);
    }
    EXPECT_NEAR(nu[0], 0.76169, 5e-6);
    EXPECT_NEAR(nu[1], 1.52338, 5e-6);
    EXPECT_EQ(nu[1], 2.0 * nu[0]);
}

TEST(Eddy4Viscosity, EveryMethodKeepsTheSmallerDirection)
{
    ViscosityCase t(lftest::meshPolygon({{0, 0}, {40, 0}, {40, 30}, {0, 30}}, 4.0), 2, 0.5);
    t.velocities([](double x, double y, int k) { return 0.01 * x - 0.03 * y * k; },
                 [](double x, double y, int) { return 0.02 * x + 0.005 * y; });
    for (std::int32_t i = 1; i <= t.nelem; ++i) {
        t.m->ACTIVE_ELEM_NLAYER(i) = 1 + i % 2; // one layer at odd positions
        for (int k = 1; k <= 2; ++k) {
            t.m->FRIC_X(i, k) = 0.01 * (i % 5);
            t.m->FRIC_Y(i, k) = 0.01 * (i % 3);
            t.m->ELEM_LAYER_THICK(i, k) = 1.0;
            t.m->EDY_PAR_A(t.m->ELEM_LIST(i), k) = 0.1 * (i % 7);
            t.m->ELEM_URANGE(i, k) = t.m->ELEM_UPEAK(i, k) = 0.002 * (i % 4);
            t.m->ELEM_VRANGE(i, k) = t.m->ELEM_VPEAK(i, k) = 0.003 * (i % 3);
        }
    }
    for (int method : {1, 2, 3, 4, 5, 0}) {
        SCOPED_TRACE(method);
        t.m->EDDY_VISCOSITY_A31.fill(-1.0);
        t.method(method);
        int smaller[2] = {};
        for (std::int32_t i = 1; i <= t.nelem; ++i) {
            for (int k = 1; k <= 2; ++k) {
                const double x = t.m->EDDY_VISC_X(i, k), y = t.m->EDDY_VISC_Y(i, k);
                if (k > t.m->ACTIVE_ELEM_NLAYER(i)) {
                    EXPECT_EQ(t.m->EDDY_VISCOSITY_A31(i, k), -1.0) << i; // absent layer untouched
                    continue;
                }
                EXPECT_EQ(t.m->EDDY_VISCOSITY_A31(i, k), std::min(x, y)) << i << " " << k;
                ++smaller[x < y ? 0 : 1];
            }
        }
        if (method == 1 || method == 2) { // both directions occur
            EXPECT_GT(smaller[0] * smaller[1], 0);
        }
    }
    // layerflow's options leave it alone.
    t.m->EDDY_VISCOSITY_A31.fill(-1.0);
    lf::GlobalConditions gc;
    gc.icon(9) = 2;
    lf::eddyViscosityMethod(*t.m, gc, t.c);
    EXPECT_EQ(t.m->EDDY_VISCOSITY_A31(1, 1), -1.0);
}

// The vegetation stage of EDDY_VISCOSITY keeps the terms of each listed
// triangle's bottom layer in EDDY_VISCOSITY_A63/A64 (VEG_BOTTOM_X/Y), 0
// where that layer holds no vegetation; without vegetation it leaves them.
TEST(Eddy4Viscosity, VegetationKeepsTheBottomLayerTerms)
{
    ViscosityCase t(lftest::meshPolygon({{0, 0}, {40, 0}, {40, 30}, {0, 30}}, 4.0), 2, 0.5);
    for (std::int32_t n = 1; n <= t.mesh.nnode(); ++n) {
        for (int k = 1; k <= 2; ++k) {
            t.m->QX_SPEED(n, k) = 0.01 * n + k;
            t.m->QY_SPEED(n, k) = -0.02 * n + k;
        }
    }
    // Two layers at the first half of the positions, one at the rest.
    t.m->LAYER_NELEM(2) = t.nelem / 2;
    for (std::int32_t i = 1; i <= t.nelem; ++i) {
        t.m->ACTIVE_ELEM_NLAYER(i) = i <= t.nelem / 2 ? 2 : 1;
        const std::int32_t e = t.m->ELEM_LIST(i);
        t.m->VEG_COEF(e) = 0.3 + 0.01 * e;
        t.m->VEG_HEIGHT(e, 1) = 0.5;
        t.m->VEG_HEIGHT(e, 2) = i % 3 == 0 ? 0.0 : 0.25;
    }
    for (int form : {2, 0}) {
        SCOPED_TRACE(form);
        lf::GlobalConditions gc = gravity();
        gc.icon(9) = 5;
        gc.icon(15) = form;
        t.m->EDDY_VISCOSITY_A63.fill(-1.0);
        t.m->EDDY_VISCOSITY_A64.fill(-1.0);
        lf::EDDY_VISCOSITY(*t.m, gc, t.c, lf::eddy4::eddyOptions(t.e));
        for (std::int32_t i = 1; i <= t.nelem; ++i) {
            const std::int32_t e = t.m->ELEM_LIST(i), b = t.m->ACTIVE_ELEM_NLAYER(i);
            for (int r = 1; r <= 3; ++r) {
                const std::int32_t n = t.m->ELEM_LIST_NODES(i, r);
                const double w = t.m->VEG_COEF(e) * t.m->ELEM_AREA3(e) * t.m->VEG_HEIGHT(e, b);
                const double x = form == 0 ? -1.0 : t.m->QX_SPEED(n, b) * w;
                const double y = form == 0 ? -1.0 : t.m->QY_SPEED(n, b) * w;
                EXPECT_NEAR(t.m->EDDY_VISCOSITY_A63(i, r), x, 1e-14 * std::fabs(x)) << i;
                EXPECT_NEAR(t.m->EDDY_VISCOSITY_A64(i, r), y, 1e-14 * std::fabs(y)) << i;
            }
        }
    }
}

// ---- Pressure option ----

// The start values of the pressure option: the steps of the hydrostatic
// profile in PRESSURE_STEP, bit for bit; POISSON_PRESSURE, the part beyond
// the hydrostatic pressure, keeps its start value 0.
TEST(Eddy4PressureStart, StepsAreThoseOfTheHydrostaticProfile)
{
    ViscosityCase t(lftest::meshPolygon({{0, 0}, {40, 0}, {40, 30}, {0, 30}}, 20.0), 3, 1.0);
    const std::int32_t nnode = t.mesh.nnode();
    lf::GlobalConditions gc = gravity();
    gc.NLAYER = 3;
    t.m->DENSITY.allocate(nnode, 3);
    t.m->POISSON_PRESSURE.fill(0.0);
    for (std::int32_t n = 1; n <= nnode; ++n) {
        t.m->LEVEL_RISE(n) = 0.2 + 0.013 * n;
        for (int k = 1; k <= 3; ++k) {
            t.m->DENSITY(n, k) = 1000.0 + 0.7 * k + 0.003 * n;
            t.m->LAYER_THICK(n, k) = 0.5 * k + 0.01 * n;
        }
    }
    lf::eddy4::pressureStartValues(*t.m, t.e, gc); // PRSS_FRX = 0: nothing
    EXPECT_EQ(t.e.PRESSURE_STEP(1, 2), 0.0);
    gc.PRSS_FRX = 1;
    lf::eddy4::pressureStartValues(*t.m, t.e, gc);
    for (std::int32_t n = 1; n <= nnode; ++n) {
        double P[3], steps[3];
        lf::hydrostaticPressure(*t.m, gc.GRAVITY, n, 3, P, steps);
        for (int k = 1; k <= 3; ++k) {
            EXPECT_EQ(t.e.PRESSURE_STEP(n, k), steps[k - 1]) << n << " " << k;
            EXPECT_EQ(t.m->POISSON_PRESSURE(n, k), 0.0) << n << " " << k;
        }
        EXPECT_GT(steps[2], 0.0);
    }
}

} // namespace
