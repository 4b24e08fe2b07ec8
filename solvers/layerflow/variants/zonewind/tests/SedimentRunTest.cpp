// The sediment model of layerflow_zonewind switched on by the test hook of
// its solver routine: the bed steps on their schedule, a still flume whose
// bed stays, and the suspended copy on the present layers.
#include "layerflow/testsupport/FlowCase.h"

#include "layerflow/driver/RunSolver.h"
#include "layerflow/driver/TimeLoop.h"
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

// A closed flume of 100 m by 20 m with 2 m of still water in `layers`
// (interfaces `depths`), three grain classes in a bed of 0.6 m over a fixed
// floor, 250 steps.
lftest::FlowCase flume(const std::vector<double>& depths)
{
    lftest::FlowCase c;
    c.mesh = lftest::gridMesh(11, 3, 10.0, 10.0);
    c.bed.assign(static_cast<std::size_t>(c.mesh.nnode()), -2.0);
    c.depth.assign(c.bed.size(), 2.0);
    c.layerDepths = depths;
    c.end = 250.0;
    c.outputInterval = 1000.0;
    c.extra = [c](lftest::CalcFile& f) {
        std::vector<double> interfaces;
        for (std::size_t k = 1; k <= c.layerDepths.size(); ++k) interfaces.push_back(static_cast<double>(k));
        f.writeFunctional(lftest::Scope::top(), "LAY_MNG",
                          {{"LAY_NM4", interfaces}, {"FRIC_MNG", std::vector<double>(interfaces.size(), 0.01)}});
        lftest::integer(f, "IDP_00", 1);
        lftest::integer(f, "IBF_00", 1);
        lftest::real(f, "DDM", 0.25);
        lftest::real(f, "S_S", 1.65);
        lftest::real(f, "RAMDA", 40.0);
        const auto fixed = lftest::Scope::complex("IBF_COD", 1);
        f.writeInteger(fixed, "IBF_TYP", 2);
        f.writeReal(fixed, "BLHIT", -2.6);
        f.writeGridAttribute("IBF_COD", lftest::Location::Node, std::vector<int>(c.bed.size(), 1));
        const auto ex = lftest::Scope::complex("GRAIN_SIZE_EX", 1);
        f.writeInteger(ex, "IG_PRT_EX", 1);
        f.writeFunctional(ex, "IGS_CORD_EX", {{"DPAI_01_EX", {0.5, 1.0, 2.0}}, {"PCT_01_EX", {20, 70, 100}}});
        f.writeGridAttribute("GRAIN_SIZE_EX", lftest::Location::Node, std::vector<int>(c.bed.size(), 1));
    };
    return c;
}

// Runs layerflow_zonewind's start-up and steps on the case with the
// sediment hook `test`; `afterStartUp` and `afterStep` look at the run.
void runWithHook(const std::string& file, const SedimentTest& test,
                 const std::function<void(layerflow::Run&, zonewind::ZonewindArrays&)>& afterStartUp,
                 const std::function<void(layerflow::Run&, zonewind::ZonewindArrays&)>& afterStep)
{
    zonewind::ZonewindArrays z;
    Variant variant = zonewind::variant(z);
    variant.sedimentTest = test;
    std::string arg0 = "layerflow_zonewind", arg1 = file;
    char* argv[] = {arg0.data(), arg1.data()};
    SOLVER_MAIN(
        2, argv,
        [&](RunInput& in) {
            applySedimentTest(in, conditions(), variant.sedimentTest);
            ModelArrays m;
            startUpRun(in, m, conditions(), constants(), variant);
            checkLayerMode(conditions());
            const Grid grid = inputGrid(in);
            layerflow::Run r{grid,   in.dims, m,          conditions(), constants(), variant,
                             in.fid, in.ier,  RunState{}, nullptr,      nullptr};
            startUpMesh(r);
            startUpState(r);
            afterStartUp(r, z);
            for (r.state.step = 1; r.state.step <= r.state.nstep; ++r.state.step) {
                timeStep(r);
                afterStep(r, z);
            }
            releaseModelArrays(m, variant.arrays);
        },
        zonewind::mainOptions());
}

TEST_F(ZonewindSediment, TheHookRunsTheBedStepsOnTheirScheduleAndStillWaterKeepsTheBed)
{
    const lftest::FlowCase c = flume({1.0});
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
    const lftest::FlowCase c = flume({1.0, 1.5}); // two of three layers present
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
