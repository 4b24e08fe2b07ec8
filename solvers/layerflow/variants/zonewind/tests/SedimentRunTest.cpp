// The sediment model of layerflow_zonewind switched on by the test hook of
// its solver routine: the bed steps on their schedule, a still flume whose
// bed stays, and the suspended copy on the present layers.
#include "layerflow/testsupport/SedimentRun.h"

#include "layerflow/zonewind/RunSolver.h"
#include "layerflow/zonewind/Stages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace layerflow;

class ZonewindSediment : public lftest::CaseTest {};

// Runs layerflow_zonewind's start-up and steps on the case with the
// sediment hook `test`; `afterStartUp` and `afterStep` look at the run.
void runWithHook(const std::string& file, const SedimentTest& test,
                 const std::function<void(layerflow::Run&, zonewind::ZonewindArrays&)>& afterStartUp,
                 const std::function<void(layerflow::Run&, zonewind::ZonewindArrays&)>& afterStep)
{
    zonewind::ZonewindArrays z;
    lftest::runWithSedimentHook(
        file, zonewind::variant(z), test, zonewind::mainOptions(), [&](layerflow::Run& r) { afterStartUp(r, z); },
        [&](layerflow::Run& r) { afterStep(r, z); });
}

TEST_F(ZonewindSediment, TheHookRunsTheBedStepsOnTheirScheduleAndStillWaterKeepsTheBed)
{
    const lftest::FlowCase c = lftest::sedimentFlume({1.0});
    const std::string file = makeCase([&](lftest::CalcFile& f) { lftest::writeFlowCase(f, c); });
    std::vector<int> bedSteps;
    double bedMoved = 0.0, shear = 0.0;
    solver::FArray<double, 1> bed0;
    runWithHook(
        file, {true, false, 3},
        [&](layerflow::Run& r, zonewind::ZonewindArrays&) {
            // The critical shear of the start-up: every class has its value.
            for (int k = 1; k <= 3; ++k) shear = std::max(shear, r.m.TAUSTAR_C(k));
            bed0 = r.m.BED_ELEV;
        },
        [&](layerflow::Run& r, zonewind::ZonewindArrays&) {
            if (r.gc.SED_STEP_COUNT == 0) bedSteps.push_back(r.state.step);
            for (int i = 1; i <= r.d.NNODE; ++i) {
                bedMoved = std::max(bedMoved, std::fabs(r.m.BED_ELEV(i) - bed0(i)));
                bedMoved = std::max(bedMoved, std::fabs(r.m.BED_CHANGE(i)));
            }
        });
    EXPECT_EQ(bedSteps, (std::vector<int>{100, 200}));
    EXPECT_EQ(bedMoved, 0.0);
    EXPECT_GT(shear, 0.0);
}

// With the suspended load: SUS_CONC_PREV holds SUS_CONC on the present
// layers and 0 below after every step, while the load settles.
TEST_F(ZonewindSediment, TheSuspendedCopyFollowsEveryStep)
{
    const lftest::FlowCase c = lftest::sedimentFlume({1.0, 1.5}); // two of three layers present
    const std::string file = makeCase([&](lftest::CalcFile& f) { lftest::writeFlowCase(f, c); });
    int checked = 0, absent = 0;
    double settled = 0.0;
    runWithHook(
        file, {true, true, 3},
        [&](layerflow::Run& r, zonewind::ZonewindArrays&) {
            ASSERT_GE(r.gc.NSUS_CLASS, 1);
            for (int i = 1; i <= r.d.NNODE; ++i)
                for (int k = 1; k <= r.m.NODE_NLAYER(i); ++k)
                    for (int g = 1; g <= r.gc.NSUS_CLASS; ++g) r.m.SUS_CONC(i, g, k) = 0.001 * g;
        },
        [&](layerflow::Run& r, zonewind::ZonewindArrays& z) {
            for (int i = 1; i <= r.d.NNODE; ++i) {
                for (int k = 1; k <= r.d.NLAYER; ++k) {
                    for (int g = 1; g <= r.gc.NGRAIN; ++g) {
                        const bool present = k <= r.m.NODE_NLAYER(i) && g <= r.gc.NSUS_CLASS;
                        EXPECT_EQ(z.SUS_CONC_PREV(i, g, k), present ? r.m.SUS_CONC(i, g, k) : 0.0)
                            << r.state.step << " " << i << " " << g << " " << k;
                        absent += !present;
                    }
                }
            }
            settled = std::max(settled, std::fabs(r.m.SUS_CONC(1, 1, 1) - 0.001));
            ++checked;
        });
    EXPECT_EQ(checked, 250);
    EXPECT_GT(absent, 0);
    EXPECT_GT(settled, 0.0);
}

} // namespace
