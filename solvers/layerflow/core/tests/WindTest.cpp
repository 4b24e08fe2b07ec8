/*
 * Checks the wind drag coefficient on each branch of its law and the stress formed from it, which
 * is the coefficient times speed squared, with minus the sine of the direction in x and the cosine
 * in y.
 */
#include "layerflow/core/Wind.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

const double kPi = std::acos(-1.0);
const double kDeg = kPi / 180.0;

TEST(WindDrag, PiecewiseLawAtItsBranchesAndJumps)
{
    // 0.2 rounded to single precision; the double 0.2 would miss the tolerance of
    // EXPECT_DOUBLE_EQ.
    const double e02 = 0.20000000298023224;
    struct Case {
        double w, b;
    } cases[] = {
        {-3.0, 0.0},
        {0.0, 0.0},
        {0.5, 1.5e-6 / std::pow(0.5, e02)},
        {1.0, 1.5e-6},
        {1.0000001, 6e-7 * std::sqrt(1.0000001)},
        {10.0, 6e-7 * std::sqrt(10.0)},
        {14.999, 6e-7 * std::sqrt(14.999)},
        {15.0, 3.12e-6},
        {40.0, 3.12e-6},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(layerflow::windDragCoefficient(c.w), c.b) << c.w;
    EXPECT_NEAR(layerflow::windDragCoefficient(0.5), 1.7231e-6, 1e-10);
    EXPECT_NEAR(layerflow::windDragCoefficient(14.999), 2.324e-6, 1e-9);
}

TEST(WindDrag, StressDirectionsAndCalmWithoutNaN)
{
    // At speed 0 the power form would give infinity times 0, a NaN.
    const auto calm = layerflow::windStress(0.0, 37.0, kDeg);
    EXPECT_EQ(calm.x, 0.0);
    EXPECT_EQ(calm.y, 0.0);
    EXPECT_FALSE(std::isnan(calm.x) || std::isnan(calm.y));

    const auto north = layerflow::windStress(0.5, 0.0, kDeg);
    EXPECT_EQ(north.x, 0.0);
    EXPECT_NEAR(north.y, 4.308e-7, 1e-10);

    const auto east = layerflow::windStress(10.0, 90.0, kDeg);
    EXPECT_NEAR(east.x, -1.8974e-4, 1e-8);
    // The cosine of a rounded 90 degrees is about 6e-17, not exactly 0.
    EXPECT_NEAR(east.y, 0.0, 1e-18);

    const auto backwards = layerflow::windStress(-5.0, 45.0, kDeg);
    EXPECT_EQ(backwards.x, 0.0);
    EXPECT_EQ(backwards.y, 0.0);
}

} // namespace
