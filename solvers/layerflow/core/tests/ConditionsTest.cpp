#include "layerflow/core/Conditions.h"

#include <gtest/gtest.h>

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
    for (const Case& c : cases) EXPECT_EQ(stepOfTime(c.t, gc), c.step) << c.t;
}

TEST(StepNumbers, IntervalShorterThanStepGivesZero)
{
    GlobalConditions gc = hourRun();
    gc.DT = 10.0;
    EXPECT_EQ(stepsOfInterval(9.0, gc), 0);
    EXPECT_EQ(stepsOfInterval(600.0, gc), 60);
}

TEST(StepNumbers, ZeroStepOrHugeQuotientGivesZero)
{
    GlobalConditions gc = hourRun();
    gc.DT = 0.0;
    EXPECT_EQ(stepOfTime(10.0, gc), 0);
    gc.DT = 1e-12;
    EXPECT_EQ(stepOfTime(10.0, gc), 0);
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
