// Whole runs of layerflow on small cases, their results read back with
// VTK's CGNS reader: still water, volume, uniform flow against Manning's
// normal depth, wetting and drying on a beach, and the program's schedules,
// stop request and divergence stop.
#include "layerflow/testsupport/FlowCase.h"

#include "layerflow/testsupport/CaseFile.h"
#include "layerflow/testsupport/DivergenceRecord.h"
#include "layerflow/testsupport/Fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>

namespace {

using namespace lftest;

using Runs = FlowRunTest;

TEST_F(Runs, StillWaterStaysAtRest)
{
    for (const int layFrx : {0, 2}) {
        SCOPED_TRACE("LAY_FRX " + std::to_string(layFrx));
        FlowCase c = unevenBasin();
        c.layFrx = layFrx;
        c.end = 2000.0; // 2000 steps, 20 re-layering passes
        c.outputInterval = 500.0;
        const std::string file = runCase(c);
        const Results r = readResults(file, 4, kTwoLayerFlow);
        ASSERT_EQ(r.times, (std::vector<double>{500, 1000, 1500, 2000}));
        for (std::size_t t = 0; t < r.times.size(); ++t) {
            for (std::size_t n = 0; n < c.bed.size(); ++n) {
                EXPECT_NEAR(r.at("Water surface elevation (m)", t)[n], 0.0, 1e-9) << n;
                for (std::size_t a = 2; a < kTwoLayerFlow.size(); ++a)
                    EXPECT_LT(std::fabs(r.at(kTwoLayerFlow[a], t)[n]), 1e-9) << kTwoLayerFlow[a] << " " << n;
            }
        }
    }
}

// An equilateral basin of 200 m sides (corners of 60 degrees), 4 m deep in
// two layers, its surface tilted by 0.1 m from west to east.
FlowCase triangleBasin(bool tilted)
{
    FlowCase c;
    c.mesh = meshPolygon({{0.0, 0.0}, {200.0, 0.0}, {100.0, 100.0 * std::sqrt(3.0)}}, 150.0);
    for (int n = 0; n < c.mesh.nnode(); ++n) {
        c.bed.push_back(-4.0);
        c.depth.push_back(4.0 + (tilted ? 0.05 * (c.mesh.x[n] - 100.0) / 100.0 : 0.0));
    }
    c.layerDepths = {1.5};
    c.dt = 0.5;
    c.end = 300.0; // 600 steps, 6 passes
    c.outputInterval = 50.0;
    return c;
}

TEST_F(Runs, VolumeIsKeptInAClosedBasin)
{
    // One layer: the lower layers lose volume at the sharp corners, which
    // take no part in them (see the README of this folder).
    FlowCase c = triangleBasin(true);
    c.layerDepths = {};
    const std::string file = runCase(c);
    const Results r = readResults(file, 6, {"Depth (m)", "Velocity(1st_lay) (m_s)_X"});
    ASSERT_EQ(r.times.size(), 6u);
    const std::vector<double> areas = lumpedAreas(c.mesh);
    const double v0 = volume(areas, c.depth);
    double moving = 0.0;
    for (std::size_t t = 0; t < r.times.size(); ++t) {
        EXPECT_NEAR(volume(areas, r.at("Depth (m)", t)) / v0, 1.0, 1e-9) << r.times[t];
        for (double u : r.at("Velocity(1st_lay) (m_s)_X", t)) moving = std::max(moving, std::fabs(u));
    }
    EXPECT_GT(moving, 1e-3); // the tilted surface sets the water moving
}

TEST_F(Runs, VolumeGrowsByTheInflow)
{
    FlowCase c = triangleBasin(false);
    c.layerDepths = {};
    // The wall node nearest (100, 0) takes in Q = 0.2 m3/s.
    int point = 0;
    for (int n = 1; n < c.mesh.nnode(); ++n) {
        if (std::hypot(c.mesh.x[n] - 100.0, c.mesh.y[n]) < std::hypot(c.mesh.x[point] - 100.0, c.mesh.y[point]))
            point = n;
    }
    ASSERT_NEAR(c.mesh.y[point], 0.0, 1e-9);
    const double q = 0.2;
    c.extra = [&](CalcFile& f) {
        integer(f, "ICON_10", 1);
        f.writeInteger(Scope::complex("IN_OUT_FLOW_CB", 1), "ICB_PRT", 0);
        const auto pt = Scope::complex("IN_OUT_FLOW_CB", 2);
        f.writeInteger(pt, "ICB_PRT", 2);
        f.writeFunctional(pt, "ETCBQQ_00", {{"ETSUT_01", {0.0, 1000.0}}, {"ETSUQ_01", {q, q}}});
        f.writeReal(pt, "ETSCT_02", 15.0);
        f.writeReal(pt, "ETSCC_02", 1.0);
        std::vector<int> attribute(static_cast<std::size_t>(c.mesh.nnode()), 0);
        attribute[static_cast<std::size_t>(point)] = 2;
        f.writeGridAttribute("IN_OUT_FLOW_CB", Location::Node, attribute);
    };
    const std::string file = runCase(c);
    const Results r = readResults(file, 6, {"Depth (m)"});
    ASSERT_EQ(r.times.size(), 6u);
    const std::vector<double> areas = lumpedAreas(c.mesh);
    const double v0 = volume(areas, c.depth);
    for (std::size_t t = 0; t < r.times.size(); ++t) {
        const double gained = volume(areas, r.at("Depth (m)", t)) - v0;
        EXPECT_NEAR(gained, q * r.times[t], 0.005 * q * r.times[t]) << r.times[t];
    }
}

TEST_F(Runs, UniformFlowReachesManningsNormalDepth)
{
    // A channel of 1000 m by 50 m, bed slope 1e-3, n = 0.025, Q = 50 m3/s.
    const double slope = 1e-3, n = 0.025, q = 50.0, width = 50.0;
    const double hn = std::pow(q * n / (width * std::sqrt(slope)), 0.6), un = q / (width * hn);
    FlowCase c = uniformChannel(3000.0);
    const std::string file = runCase(c);
    const Results r = readResults(file, 2, {"Depth (m)", "Velocity(1st_lay) (m_s)_X"});
    ASSERT_EQ(r.times, (std::vector<double>{3000, 3600}));
    for (std::size_t i = 0; i < c.bed.size(); ++i) {
        if (c.mesh.x[i] < 250.0 || c.mesh.x[i] > 750.0) continue;
        EXPECT_NEAR(r.at("Depth (m)", 1)[i], hn, 0.02 * hn) << i;
        EXPECT_NEAR(r.at("Velocity(1st_lay) (m_s)_X", 1)[i], un, 0.02 * un) << i;
    }
}

TEST_F(Runs, ABeachWetsAndDriesWithTheTide)
{
    // The beach of FlowCase.h, one layer, five hours.
    FlowCase c = beach();
    c.end = 18000.0;
    c.outputInterval = 1200.0;
    const std::string file = runCase(c);
    const Results r = readResults(file, 15, {"Depth (m)", "Velocity(1st_lay) (m_s)_X"});
    ASSERT_EQ(r.times.size(), 15u);
    for (std::size_t t = 0; t < r.times.size(); ++t) {
        for (const std::string name : {"Depth (m)", "Velocity(1st_lay) (m_s)_X"})
            for (double v : r.at(name, t)) EXPECT_TRUE(std::isfinite(v)) << name << " " << r.times[t];
        for (double d : r.at("Depth (m)", t)) EXPECT_GE(d, 0.0) << r.times[t];
    }
    const std::size_t high = 5, last = 14; // 7200 s and 18000 s
    ASSERT_EQ(r.times[high], 7200.0);
    // The wet area follows the level up the beach and back: at high water
    // every node whose bed lies at least the wetting margin (0.1 m) plus one
    // ring (0.2 m) below the level is wet, nothing above the level is wet;
    // at the end nothing above the final level is wet and the water left
    // stands level with the boundary. The basin's own period (210 to 260 s)
    // is short against the tide's, so on average the water follows the
    // boundary level within millimetres (the mean levels of the budget run
    // tests); at an instant it stands above or below it by the
    // free swing that each advance of the front sets off (the water of the
    // new triangles is drawn in one step from the deep triangles around
    // them, which it lowers by 4 to 5 cm, and the swing rises higher where
    // it runs up the beach; friction damps it over an hour), which the
    // outputs, 1200 s apart, meet at any phase: less than the wetting margin.
    for (std::size_t i = 0; i < c.bed.size(); ++i) {
        const double depthHigh = r.at("Depth (m)", high)[i], depthEnd = r.at("Depth (m)", last)[i];
        if (c.bed[i] < 0.7 + 1e-9) {
            EXPECT_GT(depthHigh, 0.0) << "bed " << c.bed[i];
            EXPECT_NEAR(c.bed[i] + depthHigh, 1.0, 0.1) << "bed " << c.bed[i];
        }
        if (c.bed[i] > 1.0) {
            EXPECT_EQ(depthHigh, 0.0) << "bed " << c.bed[i];
        }
        if (c.bed[i] > 0.0) {
            EXPECT_EQ(depthEnd, 0.0) << "bed " << c.bed[i];
        }
        if (c.bed[i] < -0.2) {
            EXPECT_NEAR(c.bed[i] + depthEnd, 0.0, 0.03) << "bed " << c.bed[i];
        }
    }
}

TEST_F(Runs, ProgressLinesComeEveryHundredSteps)
{
    FlowCase c = unevenBasin();
    c.end = 250.0;
    c.outputInterval = 1000.0;
    const std::string file = makeCase([&](CalcFile& f) { writeFlowCase(f, c); });
    const RunResult r = run(kLayerflow, {file}, dir_.string());
    EXPECT_EQ(r.status, 0);
    const std::size_t start = r.output.find(" TIME STEP");
    ASSERT_NE(start, std::string::npos) << r.output;
    EXPECT_EQ(r.output.substr(start), progressThenEnd({100, 200}, 72));
}

TEST_F(Runs, ResultsFollowTheirSchedule)
{
    FlowCase c = unevenBasin();
    c.end = 20.0;
    c.firstOutput = 3.0;
    c.outputInterval = 5.0;
    const std::string file = runCase(c);
    const Results r = readResults(file, 4, {"Depth (m)"});
    EXPECT_EQ(r.times, (std::vector<double>{3, 8, 13, 18}));
}

TEST_F(Runs, NoStepsEndNormally)
{
    FlowCase c = unevenBasin();
    c.end = 0.0;
    const std::string file = runCase(c);
    readResults(file, 0, {});
}

TEST_F(Runs, TheStopRequestEndsTheRunWithItsResults)
{
    // The driver puts the "cancel" file beside the case in step 10; results
    // every two steps: steps 2 .. 10 are written, step 11 stops.
    FlowCase c = triangleBasin(true);
    c.end = 100.0;
    c.dt = 1.0;
    c.outputInterval = 2.0;
    const std::string file = makeCase([&](CalcFile& f) { writeFlowCase(f, c); });
    const RunResult r = run(kCancelDriver, {file}, dir_.string());
    EXPECT_EQ(r.status, 2);
    const std::string message = lines({" Solver is stopped because the STOP button was clicked."});
    ASSERT_GE(r.output.size(), message.size());
    EXPECT_EQ(r.output.substr(r.output.size() - message.size()), message);
    const Results res = readResults(file, 5, kTwoLayerFlow);
    EXPECT_EQ(res.times, (std::vector<double>{2, 4, 6, 8, 10}));
}

TEST_F(Runs, DivergenceStopsWithItsRecord)
{
    FlowCase c = triangleBasin(true);
    c.dt = 60.0;
    c.end = 6000.0;
    c.outputInterval = 600.0;
    const std::string file = makeCase([&](CalcFile& f) { writeFlowCase(f, c); });
    const RunResult r = run(kLayerflow, {file}, dir_.string());
    EXPECT_EQ(r.status, 2);
    expectDivergenceRecord(r.output);
}

} // namespace
