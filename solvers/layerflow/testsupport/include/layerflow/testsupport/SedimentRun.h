#pragma once

// Runs of a program with the sediment model of the test hook
// (Variant::sedimentTest): a closed flume of still water over a movable bed,
// and the program's start-up and steps with a look at the run after each
// (header-only, for test targets that link the driver).
#include "layerflow/testsupport/FlowCase.h"

#include "layerflow/driver/Run.h"
#include "layerflow/driver/RunSolver.h"
#include "layerflow/driver/SolverMain.h"
#include "layerflow/driver/StartUpChecks.h"
#include "layerflow/driver/TimeLoop.h"

#include <functional>
#include <string>
#include <vector>

namespace lftest {

// The bed of the sediment model at `nodes` nodes: three grain classes of
// `grains` mm (20, 70 and 100 % finer), a movable bed in layers of 0.25 m
// over a fixed floor at `floor` m.
inline Build sedimentBed(int nodes, double floor, const std::vector<double>& grains)
{
    return [=](CalcFile& f) {
        integer(f, "IDP_00", 1);
        integer(f, "IBF_00", 1);
        real(f, "DDM", 0.25);
        real(f, "S_S", 1.65);
        real(f, "RAMDA", 40.0);
        const Scope fixed = Scope::complex("IBF_COD", 1);
        f.writeInteger(fixed, "IBF_TYP", 2);
        f.writeReal(fixed, "BLHIT", floor);
        f.writeGridAttribute("IBF_COD", Location::Node, std::vector<int>(static_cast<std::size_t>(nodes), 1));
        const Scope grading = Scope::complex("GRAIN_SIZE_EX", 1);
        f.writeInteger(grading, "IG_PRT_EX", 1);
        f.writeFunctional(grading, "IGS_CORD_EX", {{"DPAI_01_EX", grains}, {"PCT_01_EX", {20, 70, 100}}});
        f.writeGridAttribute("GRAIN_SIZE_EX", Location::Node, std::vector<int>(static_cast<std::size_t>(nodes), 1));
    };
}

// A closed flume of 100 m by 20 m (11 x 3 nodes) with 2 m of still water,
// its layers' interfaces `depths` down (with their interface friction),
// three grain classes (0.5, 1 and 2 mm) in a movable bed of 0.6 m over a
// fixed floor at -2.6 m, 250 steps.
inline FlowCase sedimentFlume(const std::vector<double>& depths)
{
    FlowCase c;
    c.mesh = gridMesh(11, 3, 10.0, 10.0);
    c.bed.assign(static_cast<std::size_t>(c.mesh.nnode()), -2.0);
    c.depth.assign(c.bed.size(), 2.0);
    c.layerDepths = depths;
    c.end = 250.0;
    c.outputInterval = 1000.0;
    const Build bed = sedimentBed(c.mesh.nnode(), -2.6, {0.5, 1.0, 2.0});
    c.extra = [depths, bed](CalcFile& f) {
        if (!depths.empty()) writeInterfaceFriction(f, static_cast<int>(depths.size()) + 1, 0.01);
        bed(f);
    };
    return c;
}

// Runs the program of `variant` (with its main options) on the case `file`
// with the sediment hook `test`: its start-up, then its steps;
// `afterStartUp` and `afterStep` look at the run.
inline void runWithSedimentHook(const std::string& file, layerflow::Variant variant,
                                const layerflow::SedimentTest& test, const layerflow::MainOptions& options,
                                const std::function<void(layerflow::Run&)>& afterStartUp,
                                const std::function<void(layerflow::Run&)>& afterStep)
{
    using namespace layerflow;
    variant.sedimentTest = test;
    std::string arg0 = "layerflow", arg1 = file;
    char* argv[] = {arg0.data(), arg1.data()};
    SOLVER_MAIN(
        2, argv,
        [&](RunInput& in) {
            applySedimentTest(in, conditions(), variant.sedimentTest);
            ModelArrays m;
            startUpRun(in, m, conditions(), constants(), variant);
            checkLayerMode(conditions());
            const Grid grid = inputGrid(in);
            Run r{grid, in.dims, m, conditions(), constants(), variant, in.fid, in.ier, RunState{}, nullptr, nullptr};
            startUpMesh(r);
            startUpState(r);
            afterStartUp(r);
            for (r.state.step = 1; r.state.step <= r.state.nstep; ++r.state.step) {
                timeStep(r);
                afterStep(r);
            }
            releaseModelArrays(m, variant.arrays);
        },
        options);
}

} // namespace lftest
