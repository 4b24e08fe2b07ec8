// Critical shear of graded sediment: the Iwagaki formula against its
// textbook centimetre-gram-second form, the Egiazaroff hiding ratios, the
// sorting factor and the marker of a node without sediment.
#include "SedimentRecord.h"

#include "layerflow/sediment/CriticalShear.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace layerflow;

// Iwagaki's formula as the textbooks give it for s = 1.65, nu = 0.01 cm2/s:
// u*c^2 in cm2/s2 from d in cm.
double iwagakiCgs(double dcm)
{
    if (dcm >= 0.303) return 80.9 * dcm;
    if (dcm >= 0.118) return 134.6 * std::pow(dcm, 31.0 / 22.0);
    if (dcm >= 0.0565) return 55.0 * dcm;
    if (dcm >= 0.0065) return 8.41 * std::pow(dcm, 11.0 / 32.0);
    return 226.0 * dcm;
}

TEST(CriticalShear, IwagakiAgreesWithTheTextbookForm)
{
    const Constants& c = sedtest::Record(1, 1).c;
    for (int j = 0; j < 15; ++j) {
        const double dmm = 0.03 * std::pow(20.0 / 0.03, j / 14.0);
        const double u2 = CRIT_SHEAR_IWAGAKI(1.65, dmm / 1000.0, widen(9.8f), c.KIN_VISCOSITY);
        const double want = iwagakiCgs(dmm / 10.0) * 1e-4;
        EXPECT_NEAR(u2, want, 0.025 * want) << dmm << " mm";
    }
    // 1 mm lies in the constant band (R* = 127.2).
    EXPECT_DOUBLE_EQ(CRIT_SHEAR_IWAGAKI(1.65, 0.001, widen(9.8f), c.KIN_VISCOSITY),
                     widen(0.034f) * 1.65 * widen(9.8f) * 0.001);
    EXPECT_EQ(CRIT_SHEAR_IWAGAKI(1.65, std::nan(""), 9.8, c.KIN_VISCOSITY), 0.0);
}

// A node whose exchange layer holds the classes with these fractions.
void exchangeLayer(sedtest::Record& r, int i, const std::vector<double>& p)
{
    double dm = 0.0;
    for (int k = 1; k <= r.gc.NGRAIN; ++k) {
        r.m.BED_FRACTION(i, k, 1) = p[k - 1];
        dm += r.m.GRAIN_DIAM(k) * p[k - 1];
    }
    r.m.MEAN_DIAM(i) = dm;
}

void uniformThresholds(sedtest::Record& r)
{
    for (int k = 1; k <= r.gc.NGRAIN; ++k) {
        const double d = r.m.GRAIN_DIAM(k);
        r.m.TAUSTAR_C(k) =
            CRIT_SHEAR_IWAGAKI(r.gc.S_S, d, r.gc.GRAVITY, r.c.KIN_VISCOSITY) / (r.gc.S_S * r.gc.GRAVITY * d);
    }
}

TEST(CriticalShear, EgiazaroffRatiosAndClamp)
{
    // Classes of 0.25, 1 (absent), 2, 4 and 40 mm around a mean of 1 mm,
    // whose own threshold is 0.034: K = 0.25, 2, 4 and 40.
    sedtest::Record r(2, 5);
    const double mm[] = {0.25, 1.0, 2.0, 4.0, 40.0};
    for (int k = 1; k <= 5; ++k) r.m.GRAIN_DIAM(k) = mm[k - 1] / 1000.0;
    uniformThresholds(r);
    const double x = 3.0 / 22.0; // 0.25 (1 - 2x) + 6 x = 1
    exchangeLayer(r, 1, {1.0 - 2.0 * x, 0.0, x, x, 0.0});
    exchangeLayer(r, 2, {0.0, 0.0, 0.0, 0.0, 0.0});
    CRIT_SHEAR_EGIAZAROFF(r.d, r.m, r.gc, r.c);
    const double tcm = r.m.TAUSTAR_CM(1);
    EXPECT_NEAR(tcm, 0.034, 1e-6);
    // Egiazaroff's ratio K (log 19 / log 19K)^2, 0.85 at K <= 0.4.
    EXPECT_NEAR(r.m.TAUSTAR_CK(1, 1) / tcm, 0.85, 1e-6);
    EXPECT_NEAR(r.m.TAUSTAR_CK(1, 2) / tcm, 1.0, 1e-6);
    EXPECT_NEAR(r.m.TAUSTAR_CK(1, 3) / tcm, 1.310, 5e-4);
    EXPECT_NEAR(r.m.TAUSTAR_CK(1, 4) / tcm, 1.849, 5e-4);
    EXPECT_EQ(r.m.TAUSTAR_CK(1, 5), widen(0.14f)); // 7.9 tau*cm, held at 0.14
    EXPECT_NEAR(r.m.DIAM_RATIO(1, 4), 4.0, 1e-12);
    // An empty exchange layer: the marker, the uniform thresholds, no ratios.
    EXPECT_EQ(r.m.TAUSTAR_CM(2), kNoSedimentMarker);
    for (int k = 1; k <= 5; ++k) {
        EXPECT_EQ(r.m.TAUSTAR_CK(2, k), r.m.TAUSTAR_C(k));
        EXPECT_EQ(r.m.DIAM_RATIO(2, k), 0.0);
        EXPECT_EQ(r.m.EXPOSURE(2, k), 0.0);
    }
}

TEST(CriticalShear, SortingFactorOfTwoEqualFractions)
{
    // 1 and 4 mm in equal parts: v = 0.25 (log10 4)^2, 1 - 0.288 sqrt(v) = 0.913.
    for (const bool hiding : {false, true}) {
        SCOPED_TRACE(hiding ? "Egiazaroff" : "no hiding");
        sedtest::Record r(1, 2);
        r.m.GRAIN_DIAM(1) = 0.001;
        r.m.GRAIN_DIAM(2) = 0.004;
        uniformThresholds(r);
        exchangeLayer(r, 1, {0.5, 0.5});
        if (hiding) {
            CRIT_SHEAR_EGIAZAROFF(r.d, r.m, r.gc, r.c);
        } else {
            CRIT_SHEAR_DM(r.d, r.m, r.gc, r.c);
            EXPECT_EQ(r.m.TAUSTAR_CK(1, 2), r.m.TAUSTAR_C(2));
        }
        EXPECT_NEAR(r.m.EXPOSURE(1, 1) / r.m.DIAM_RATIO(1, 1), 0.913, 5e-4);
        EXPECT_DOUBLE_EQ(r.m.DIAM_RATIO(1, 1), 0.4);
        EXPECT_EQ(r.m.EXPOSURE(1, 2), 1.0); // 1.6 * 0.913, held at 1
    }
}

TEST(CriticalShear, OneClassAndNodesWithoutSediment)
{
    sedtest::Record r(2, 1);
    r.m.GRAIN_DIAM(1) = 0.002;
    uniformThresholds(r);
    exchangeLayer(r, 1, {1.0});
    CRIT_SHEAR_DM(r.d, r.m, r.gc, r.c);
    for (int i = 1; i <= 2; ++i) { // MEAN_DIAM is not looked at with one class
        EXPECT_EQ(r.m.TAUSTAR_CM(i), r.m.TAUSTAR_C(1));
        EXPECT_EQ(r.m.DIAM_RATIO(i, 1), 1.0);
        EXPECT_EQ(r.m.EXPOSURE(i, 1), 1.0);
    }
    CRIT_SHEAR_EGIAZAROFF(r.d, r.m, r.gc, r.c);
    EXPECT_EQ(r.m.EXPOSURE(1, 1), 0.0); // no spread of sizes
    EXPECT_EQ(r.m.TAUSTAR_CM(2), kNoSedimentMarker);

    sedtest::Record g(1, 2);
    g.m.GRAIN_DIAM(1) = 0.001;
    g.m.GRAIN_DIAM(2) = 0.004;
    uniformThresholds(g);
    CRIT_SHEAR_DM(g.d, g.m, g.gc, g.c); // empty exchange layer
    EXPECT_EQ(g.m.TAUSTAR_CM(1), kNoSedimentMarker);
    EXPECT_EQ(g.m.TAUSTAR_CK(1, 2), g.m.TAUSTAR_C(2));
    EXPECT_EQ(g.m.EXPOSURE(1, 2), 0.0);
}

} // namespace
