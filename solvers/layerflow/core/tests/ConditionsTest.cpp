#include "layerflow/core/Conditions.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace layerflow;

namespace {

GlobalConditions hourRun()
{
    GlobalConditions gc;
    gc.START_TIME = 0.0;
    gc.DT = 1.0;
    return gc;
}

} // namespace

TEST(StepNumbers, RoundWithinAThousandthOfAStep)
{
    const GlobalConditions gc = hourRun();
    struct Case {
        double t;
        int step;
    } cases[] = {{3600.0, 3600}, {3599.9995, 3600}, {3599.99, 3599}, {0.0, 1 * 0}, {-5.0, -4}};
    for (const Case& c : cases) EXPECT_EQ(stepOfTime(c.t, gc), std::optional<std::int32_t>(c.step)) << c.t;
}

TEST(StepNumbers, IntervalShorterThanStepGivesZero)
{
    GlobalConditions gc = hourRun();
    gc.DT = 10.0;
    EXPECT_EQ(stepsOfInterval(9.0, gc), std::optional<std::int32_t>(0));
    EXPECT_EQ(stepsOfInterval(600.0, gc), std::optional<std::int32_t>(60));
}

// A step number that does not fit 32 bits is none, never a number that a
// run would take for its count: the rounding's own thousandth carries
// 2147483647 s of 1-s steps past the limit.
TEST(StepNumbers, ZeroStepOrHugeQuotientGivesNone)
{
    GlobalConditions gc = hourRun();
    EXPECT_EQ(stepOfTime(2147483000.0, gc), std::optional<std::int32_t>(2147483102));
    for (double t : {2147483647.0, 4294967296.0, 1e10, -1e10, std::nan("")}) EXPECT_FALSE(stepOfTime(t, gc)) << t;
    gc.DT = 0.0;
    EXPECT_FALSE(stepOfTime(10.0, gc));
    gc.DT = 1e-12;
    EXPECT_FALSE(stepOfTime(10.0, gc));
}

TEST(GlobalConditions, StartsZeroFilledAndIconIsOneBased)
{
    resetConditions();
    GlobalConditions& gc = conditions();
    for (int i = 1; i <= 16; ++i) EXPECT_EQ(gc.icon(i), 0);
    gc.icon(8) = 1;
    EXPECT_EQ(gc.ICON[7], 1);
    EXPECT_TRUE(gc.PRINT_FILE.empty());
    resetConditions();
    EXPECT_EQ(conditions().icon(8), 0);
}
