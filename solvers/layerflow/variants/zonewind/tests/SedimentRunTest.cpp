// The sediment model of layerflow_zonewind switched on by the test hook of
// its solver routine: the bed set-up, the bed steps on their schedule, and
// a still flume whose bed stays.
#include "../../../driver/tests/FlowCase.h"

#include "layerflow/driver/RunSolver.h"
#include "layerflow/driver/TimeLoop.h"
#include "layerflow/zonewind/RunSolver.h"
#include "layerflow/zonewind/TimeLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace layerflow;

class ZonewindSediment : public lftest::CaseTest {};

TEST_F(ZonewindSediment, TheHookRunsTheBedStepsOnTheirScheduleAndStillWaterKeepsTheBed)
{
    // A closed flume of 100 m by 20 m, 2 m of still water, three grain
    // classes in a bed of 0.6 m over a fixed floor.
    lftest::FlowCase c;
    c.mesh = lftest::gridMesh(11, 3, 10.0, 10.0);
    c.bed.assign(static_cast<std::size_t>(c.mesh.nnode()), -2.0);
    c.depth.assign(c.bed.size(), 2.0);
    c.layerDepths = {1.0};
    c.end = 250.0;
    c.outputInterval = 1000.0;
    c.extra = [&](lftest::CalcFile& f) {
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
    const std::string file = makeCase([&](lftest::CalcFile& f) { lftest::writeFlowCase(f, c); });

    zonewind::ZonewindArrays z;
    Variant variant = zonewind::variant(z);
    variant.sedimentTest = {true, false, 3};
    std::vector<int> bedSteps;
    double bedMoved = 0.0, shear = 0.0;
    std::string arg0 = "layerflow_zonewind", arg1 = file;
    char* argv[] = {arg0.data(), arg1.data()};
    SOLVER_MAIN(
        2, argv,
        [&](RunInput& in) {
            applySedimentTest(in, variant.sedimentTest);
            ModelArrays m;
            startUpRun(in, m, variant);
            zonewind::refuseUnbuiltModels(conditions());
            const Grid grid = inputGrid(in);
            layerflow::Run r{grid,   in.dims, m,          conditions(), constants(), variant,
                             in.fid, in.ier,  RunState{}, nullptr,      nullptr};
            startUpMesh(r);
            zonewind::startUpState(r, z);
            // The critical shear of the start-up: every class has its value.
            for (int k = 1; k <= 3; ++k) shear = std::max(shear, m.TAUSTAR_C(k));
            const solver::FArray<double, 1> bed0 = m.BED_ELEV;
            for (r.state.step = 1; r.state.step <= r.state.nstep; ++r.state.step) {
                zonewind::timeStep(r, z);
                if (r.gc.SED_STEP_COUNT == 0) bedSteps.push_back(r.state.step);
            }
            for (int i = 1; i <= in.dims.NNODE; ++i) {
                bedMoved = std::max(bedMoved, std::fabs(m.BED_ELEV(i) - bed0(i)));
                bedMoved = std::max(bedMoved, std::fabs(m.BED_CHANGE(i)));
            }
            releaseModelArrays(m, variant.arrays);
        },
        zonewind::mainOptions());
    EXPECT_EQ(bedSteps, (std::vector<int>{100, 200}));
    EXPECT_EQ(bedMoved, 0.0);
    EXPECT_GT(shear, 0.0);
}

} // namespace
