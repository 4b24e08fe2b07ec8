// Entrainment: the Itakura-Kishi pick-up against its textbook form, the
// suspension threshold and the erodible limit of the pick-up, the
// reference concentration without suspension, and the Lane-Kalinske
// profile integral against quadrature of its integrand.
#include "SedimentRecord.h"

#include "layerflow/sediment/Entrainment.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace layerflow;

// One active triangle of three nodes (area 0.5), one class of d = 1 mm with
// fall velocity w0, bottom concentration cb in a layer of h = 2, every
// node under friction velocity us.
struct Triangle {
    sedtest::Record r{3, 1};
    BedShearFields s;
    BedloadFields q;
    EntrainmentFields f;
    double d = 0.001, w0 = 0.1, cb = 0.002, h = 2.0;

    Triangle()
    {
        s.allocate(r.d);
        q.allocate(r.d);
        f.allocate(r.d);
        ModelArrays& m = r.m;
        r.gc.NSUS_CLASS = 1;
        r.gc.icon(12) = 1;
        m.LAYER_NELEM(1) = 1;
        m.ELEM_LIST(1) = 1;
        const double area = 0.5;
        m.ELEM_AREA(1) = area;
        const double m2[9] = {1.0 / 6.0,  1.0 / 12.0, 1.0 / 12.0, 1.0 / 12.0, 1.0 / 6.0,
                              1.0 / 12.0, 1.0 / 12.0, 1.0 / 12.0, 1.0 / 6.0};
        m.ELEM_MATRIX.bind(m.ELEM_AREA, m2);
        for (int a = 1; a <= 3; ++a) {
            m.ELEM_LIST_NODES(1, a) = a;
            m.NODE_NLAYER(a) = 1;
            m.ACTIVE_LAYER(a, 1) = 1;
            m.LAYER_THICK(a, 1) = h;
            m.LUMPED_AREA(a, 1) = area / 3.0;
            m.SUS_CONC(a, 1, 1) = cb;
            m.BED_FRACTION(a, 1, 1) = 1.0;
            m.EXPOSURE(a, 1) = 1.0;
            m.GRAIN_STORE(a, 1) = -1.0;
        }
        const double sg = r.gc.S_S * r.gc.GRAVITY;
        m.GRAIN_DIAM(1) = d;
        m.GRAIN_SGD(1) = sg * d;
        m.FALL_VELOCITY(1) = w0;
        m.FALL_VEL_BY_KARMAN(1) = w0 / r.c.KARMAN;
        m.GRAIN_COEF_W0S(1) = 0.14 / (w0 * (1.0 + r.gc.S_S));
        m.SETTLE_DIST(1) = 100.0 * w0;
        m.SETTLE_DEPOSIT(1) = 100.0 * w0 / 0.6;
    }
    void shear(double us)
    {
        for (int a = 1; a <= 3; ++a) {
            r.m.USTAR(a) = us;
            r.m.SEDIMENT_TRANSPORT_A78(a, 1) = us / w0;
            s.TAU_STAR(a, 1) = us * us / r.m.GRAIN_SGD(1);
            s.NEAR_BED_SPEED(a) = 8.5 * us;
        }
    }
    void run() { SUS_ENTRAINMENT(r.d, r.m, s, q, f, r.gc, r.c); }
};

TEST(Entrainment, ItakuraKishiPickUpEqualsItsTextbookForm)
{
    // 0.008 F X (0.14 (s / (1 + s)) (g d / u*) (14 tau* - 0.9) / w0 - 1),
    // clipped at 0; at or below u*/w0 = 1.08 (single) nothing is picked up.
    for (double us : {0.12, 0.2, 0.5, 1.0}) {
        SCOPED_TRACE(us);
        Triangle t;
        t.r.gc.IEES_00 = 0;
        t.r.gc.ICAS_00 = 99;
        t.r.m.BED_FRACTION(2, 1, 1) = 0.4;
        t.r.m.EXPOSURE(2, 1) = 0.7;
        t.shear(us);
        t.run();
        const double s = t.r.gc.S_S, g = t.r.gc.GRAVITY, ts = us * us / (s * g * t.d);
        for (int n = 1; n <= 3; ++n) {
            const double F = t.r.m.BED_FRACTION(n, 1, 1), X = t.r.m.EXPOSURE(n, 1);
            const double want = std::max(
                0.0, 0.008 * F * X * (0.14 * (s / (1 + s)) * (g * t.d / us) * (14 * ts - widen(0.9f)) / t.w0 - 1));
            EXPECT_NEAR(t.f.SUS_PICKUP(n, 1), want, 1e-12 * std::fabs(want) + 1e-300);
        }
    }
    Triangle t;
    t.r.gc.IEES_00 = 0;
    t.shear(widen(1.08f) * t.w0);
    t.run();
    EXPECT_EQ(t.f.SUS_PICKUP(1, 1), 0.0);
}

TEST(Entrainment, PickUpBeyondTheErodibleThicknessIsDroppedNotCapped)
{
    Triangle t;
    t.r.gc.IEES_00 = 0;
    t.r.gc.ICAS_00 = 99;
    t.shear(0.5);
    t.run();
    const double E = t.f.SUS_PICKUP(1, 1);
    ASSERT_GT(E, 0.0);
    // Node 1 may lose just less than the step's pick-up would take.
    Triangle u;
    u.r.gc.IEES_00 = 0;
    u.r.gc.ICAS_00 = 99;
    u.r.m.GRAIN_STORE(1, 1) = -0.99 * E * u.r.m.SETTLE_DEPOSIT(1);
    u.shear(0.5);
    u.run();
    EXPECT_EQ(u.f.SUS_PICKUP(1, 1), 0.0);
    EXPECT_EQ(u.f.SUS_PICKUP(2, 1), E);
    // Its bed lowering is capped at its erodible thickness, its net change
    // never below it.
    EXPECT_LE(u.r.m.PRINT_BEDLOAD_A19(1, 1), 0.99 * E * u.r.m.SETTLE_DEPOSIT(1) * (1 + 1e-15));
    EXPECT_GE(u.f.SUS_DZ_CLASS(1, 1), u.r.m.GRAIN_STORE(1, 1));
}

TEST(Entrainment, ReferenceConcentrationWithoutSuspensionIsTheBottomConcentrationCapped)
{
    // Below the threshold ca = C_b for every profile, then at most what the
    // bottom layer holds over the step, C_b h / (w0 BED_DT).
    for (int profile : {0, 1, 2}) {
        Triangle t;
        t.r.gc.IEES_00 = 99;
        t.r.gc.ICAS_00 = profile;
        t.shear(0.05);
        t.run();
        const double cap = t.cb * t.h / t.r.m.SETTLE_DIST(1);
        EXPECT_EQ(t.f.SUS_REF_CONC(1, 1), std::min(t.cb, cap)) << profile;
        EXPECT_EQ(t.f.SUS_PICKUP(1, 1), 0.0);
        // Element integrals: M ca at each corner, summed at the nodes.
        EXPECT_NEAR(t.r.m.SEDIMENT_TRANSPORT_A90(1, 1, 1), t.f.SUS_REF_CONC(1, 1) * 0.5 / 3.0, 1e-18);
    }
}

TEST(Entrainment, LaneKalinskeIntegralMatchesQuadrature)
{
    // LK(z, r) = integral over 0..1 of (r - (2 - 6 e + 3 e^2) / kappa) exp(-6 z e) de,
    // composite 5-point Gauss-Legendre over 4000 panels.
    Constants c;
    setConstantsBlock(c);
    const double kappa = widen(0.41f);
    ASSERT_EQ(c.KARMAN, kappa);
    const double gx[5] = {-0.9061798459386640, -0.5384693101056831, 0.0, 0.5384693101056831, 0.9061798459386640};
    const double gw[5] = {0.2369268850561891, 0.4786286704993665, 0.5688888888888889, 0.4786286704993665,
                          0.2369268850561891};
    for (double z : {0.01, 0.1, 0.5, 1.0, 3.0, 10.0}) {
        for (double r : {5.0, 12.0, 30.0}) {
            const int panels = 4000;
            double sum = 0.0;
            for (int p = 0; p < panels; ++p) {
                const double a = double(p) / panels, h = 1.0 / panels;
                for (int q = 0; q < 5; ++q) {
                    const double e = a + 0.5 * h * (gx[q] + 1.0);
                    sum += 0.5 * h * gw[q] * (r - (2 - 6 * e + 3 * e * e) / kappa) * std::exp(-6 * z * e);
                }
            }
            EXPECT_NEAR(SUS_PROFILE_INTEGRAL(r, z, c), sum, 1e-9 * std::fabs(sum)) << z << " " << r;
        }
    }
}

} // namespace
