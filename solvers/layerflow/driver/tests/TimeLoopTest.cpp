// The driver's own small rules: the progress line, the divergence test and
// the cap of the per-node step limits.
#include "layerflow/driver/StartUpStages.h"
#include "layerflow/driver/StepStages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace layerflow;

TEST(ProgressLine, HasTheFieldsOfItsLayout)
{
    const std::string line = progressLine(200, 1234, -12).text;
    EXPECT_EQ(line, " TIME STEP =        200   : AVAILABLE ELEMENTS =     1234   : VARY  =     -12");
    EXPECT_EQ(line.size(), 77u);
}

TEST(NodeStepCap, FollowsTheStepsOfAMinute)
{
    const std::pair<double, std::int32_t> cases[] = {{1.0, 100}, {0.1, 600}, {10.0, 100}, {0.2, 300}, {0.4, 200}};
    for (const auto& [dt, cap] : cases) EXPECT_EQ(nodeStepCap(dt), cap) << dt;
}

// Three nodes of two layers; node 2 has one layer only.
struct Divergence : ::testing::Test {
    ModelArrays m;
    void SetUp() override
    {
        m.U_VEL.allocate(3, 2);
        m.V_VEL.allocate(3, 2);
        m.NODE_NLAYER.allocate(3);
        m.U_VEL.fill(1.0);
        m.V_VEL.fill(-1.0);
        m.NODE_NLAYER(1) = 2;
        m.NODE_NLAYER(2) = 1;
        m.NODE_NLAYER(3) = 2;
    }
};

TEST_F(Divergence, FindsTheFirstOffendingNodeLayer)
{
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    struct Case {
        int node, layer;
        bool u;
        double value;
        std::pair<int, int> found;
    } cases[] = {
        {3, 2, true, 100.0, {0, 0}},      // exactly 100 m/s runs on
        {3, 2, true, 100.0001, {3, 2}},   // just above stops
        {3, 1, false, -100.0001, {3, 1}}, // either component, either sign
        {2, 2, true, 1e6, {0, 0}},        // a layer the node does not have
        {1, 2, true, nan, {1, 2}},        // not a number stops too
        {3, 1, false, inf, {3, 1}},
    };
    for (const Case& c : cases) {
        SetUp();
        (c.u ? m.U_VEL : m.V_VEL)(c.node, c.layer) = c.value;
        EXPECT_EQ(divergentNodeLayer(m, 3), c.found) << c.node << " " << c.layer << " " << c.value;
    }
}

TEST_F(Divergence, ReportsInNodeOrderThenLayerOrder)
{
    m.U_VEL(3, 1) = 500.0;
    m.V_VEL(1, 2) = 200.0;
    EXPECT_EQ(divergentNodeLayer(m, 3), std::make_pair(1, 2));
}

} // namespace
