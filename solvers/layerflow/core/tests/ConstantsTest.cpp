/*
 * Checks the numeric constants that setConstantsBlock fills in and the depth thresholds that
 * rescaleDepthThresholds then changes in place. Many expected values are single-precision literals
 * widened to double, so they differ from the decimal numbers they resemble. The rescaling needs a
 * filled block, so the second test fills a new one for each case.
 */
#include "layerflow/core/Constants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace layerflow;

TEST(ConstantsBlock, HoldsTheWidenedLiterals)
{
    Constants c;
    // Non-zero flags beforehand make the zero sum at the end prove that setConstantsBlock clears
    // them.
    c.DEN_FLAG = c.WQ_FLAG = c.SUS_FLAG = c.SED_FLAG = 7;
    setConstantsBlock(c);
    struct Case {
        const char* name;
        double value;
        double expected;
    } cases[] = {
        {"HMIN", c.HMIN, 0.05000000074505806},
        {"HMIN_SECTION", c.HMIN_SECTION, 0.05000000074505806},
        {"HMIN_WET", c.HMIN_WET, static_cast<double>(0.1f)},
        {"HSURF_MIN", c.HSURF_MIN, static_cast<double>(0.03f)},
        {"ONE_THIRD", c.ONE_THIRD, 0.3333333432674408},
        {"ONE_SIXTH", c.ONE_SIXTH, static_cast<double>(1.0f / 6.0f)},
        {"FIVE_THIRDS", c.FIVE_THIRDS, 1.6666666269302368},
        {"SED_COEF_2_5", c.SED_COEF_2_5, 2.5},
        {"SUS_RATIO_1_19", c.SUS_RATIO_1_19, 0.05263157933950424},
        {"SUS_FACTOR_0_95", c.SUS_FACTOR_0_95, static_cast<double>(0.95f)},
        {"KARMAN", c.KARMAN, static_cast<double>(0.41f)},
        {"KIN_VISCOSITY", c.KIN_VISCOSITY, static_cast<double>(1.0e-6f)},
        {"GP_ENTRAIN_A", c.GP_ENTRAIN_A, static_cast<double>(1.37e-7f)},
        {"GP_ENTRAIN_A03", c.GP_ENTRAIN_A03, 4.5666665077799695e-7},
        {"C_MU", c.C_MU, static_cast<double>(0.09f)},
        {"PER_DAY", c.PER_DAY, 1.1574074051168282e-5},
        {"STEFAN_BOLTZMANN", c.STEFAN_BOLTZMANN, static_cast<double>(1.3551625e-8f)},
        {"LANGEVIN_1", c.LANGEVIN_1, 0.31303528549933124},
        {"LANGEVIN_SPAN", c.LANGEVIN_SPAN, 1.612128248826244},
        {"PI", c.PI, 3.141592653589793},
        {"HALF_PI", c.HALF_PI, 1.5707963267948966},
        {"TWO_PI", c.TWO_PI, 6.283185307179586},
        {"CORNER_ANGLE", c.CORNER_ANGLE, 1.4922564917298002},
        {"DEG2RAD", c.DEG2RAD, 0.017453292519943295},
    };
    // EXPECT_DOUBLE_EQ allows a difference of four units in the last place; the exact checks
    // follow below.
    for (const Case& k : cases) EXPECT_DOUBLE_EQ(k.value, k.expected) << k.name;
    // Exact where the value is given to the last digit.
    EXPECT_EQ(c.HMIN, 0.05000000074505806);
    // Widening 0.05f gives slightly more than 0.05, so a depth of exactly 0.05 lies below HMIN.
    EXPECT_LT(0.05, c.HMIN);
    EXPECT_EQ(c.CORNER_ANGLE, 1.4922564917298002);
    // The double product is about 1.49225651, the constant about 1.49225649.
    EXPECT_NE(c.CORNER_ANGLE, 0.475 * c.PI);
    // The stored factor is a little under 1/86400, so a full day falls short of 1 by about 2e-9.
    EXPECT_EQ(c.PER_DAY * 86400.0, 0.9999999980209395);
    EXPECT_EQ(c.DEN_FLAG + c.WQ_FLAG + c.SUS_FLAG + c.SED_FLAG, 0);
}

// The largest depth decides. A maximum of 0.4 scales HMIN to about 0.05 * 0.4 = 0.02; 0.005 would
// give 0.00025 and is raised to 0.0005, as is an empty list. A depth of 1.0 or a NaN leaves the
// thresholds unchanged. After rescaling, HMIN_WET is 1.5 times HMIN.
TEST(ConstantsBlock, RescalesDepthThresholdsForShallowModels)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        std::vector<double> depths;
        double hmin;
        double hminWet;
    } cases[] = {
        {{0.1, 0.4, 0.2}, static_cast<double>(0.05f) * 0.4, 1.5 * static_cast<double>(0.05f) * 0.4},
        {{0.005}, 0.0005, 0.00075},
        {{}, 0.0005, 0.00075},
        {{1.0, 0.2}, static_cast<double>(0.05f), static_cast<double>(0.1f)},
        {{0.2, nan}, static_cast<double>(0.05f), static_cast<double>(0.1f)},
    };
    for (const Case& k : cases) {
        Constants c;
        setConstantsBlock(c);
        // HSURF_MIN takes the value of HMIN once rescaled, but otherwise keeps its own 0.03. The
        // exact comparison works because the table uses the same expression.
        const double hsurf = k.hmin == static_cast<double>(0.05f) ? static_cast<double>(0.03f) : k.hmin;
        // For the empty case data() may be null, with a count of 0.
        rescaleDepthThresholds(c, k.depths.data(), static_cast<std::int64_t>(k.depths.size()));
        EXPECT_DOUBLE_EQ(c.HMIN, k.hmin);
        EXPECT_DOUBLE_EQ(c.HMIN_SECTION, k.hmin);
        EXPECT_DOUBLE_EQ(c.HSURF_MIN, hsurf);
        EXPECT_DOUBLE_EQ(c.HMIN_WET, k.hminWet);
    }
}
