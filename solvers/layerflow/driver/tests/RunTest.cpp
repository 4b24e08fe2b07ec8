// Whole runs of layerflow on small cases, their results read back with
// VTK's CGNS reader: the inflow's volume, uniform flow against Manning's
// normal depth, wetting and drying on a beach; the checks that layerflow and
// layerflow_zonewind both pass (still water, volume, the schedules, the
// refused run without steps, the stop request and the divergence stop); the
// progress lines of the three programs.
#include "layerflow/testsupport/FlowCase.h"
#include "layerflow/testsupport/RunFilesCase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

namespace {

using namespace lftest;

using Runs = FlowRunTest;

// A program and the driver that runs it with the host's stop request.
struct ProgramCase {
    const char* name;
    std::string program;
    std::string cancelDriver;
};

void PrintTo(const ProgramCase& c, std::ostream* os) { *os << c.name; }

class ProgramRuns : public FlowRunTest, public ::testing::WithParamInterface<ProgramCase> {};

TEST_P(ProgramRuns, StillWaterStaysAtRest) { expectStillWaterAtRest(GetParam().program); }

// One layer: the lower layers lose volume at the sharp corners, which take
// no part in them (FINDINGS.md: "A basin one element wide").
TEST_P(ProgramRuns, VolumeIsKeptInAClosedBasin) { expectVolumeKept(GetParam().program); }

TEST_P(ProgramRuns, ResultsFollowTheirSchedule) { expectResultSchedule(GetParam().program); }

TEST_P(ProgramRuns, NoStepsRunTheStartUpOnly) { expectStartUpOnly(GetParam().program); }

TEST_P(ProgramRuns, TheStopRequestEndsTheRunWithItsResults)
{
    expectStopRequestKeepsTheResults(GetParam().cancelDriver);
}

TEST_P(ProgramRuns, DivergenceStopsWithItsRecord) { expectDivergenceStop(GetParam().program); }

INSTANTIATE_TEST_SUITE_P(Programs, ProgramRuns,
                         ::testing::Values(ProgramCase{"Layerflow", kLayerflow, kCancelDriver},
                                           ProgramCase{"Zonewind", kZonewind,
                                                       KELPA_BINARY_DIR "/bin/layerflow_zonewind_cancel_driver"}),
                         [](const ::testing::TestParamInfo<ProgramCase>& i) { return std::string(i.param.name); });

TEST_F(Runs, VolumeGrowsByTheInflow)
{
    FlowCase c = triangleBasin(false, 1);
    // The wall node nearest (100, 0) takes in Q = 0.2 m3/s.
    const int point = nearestNode(c.mesh, 100.0, 0.0);
    ASSERT_NEAR(c.mesh.y[point], 0.0, 1e-9);
    const double q = 0.2;
    c.extra = inflowPoint(c.mesh.nnode(), point, q, 0.0);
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

// The progress line every 100 steps, then the end of the run, on the
// uneven basin: in layerflow and layerflow_zonewind, and in layerflow_eddy4
// with the Smagorinsky method (Parameter A 0.1).
struct ProgressCase {
    const char* name;
    std::string program;
    FlowCase flow;
};

void PrintTo(const ProgressCase& c, std::ostream* os) { *os << c.name; }

class ProgressLines : public FlowRunTest, public ::testing::WithParamInterface<ProgressCase> {};

TEST_P(ProgressLines, ComeEveryHundredSteps) { expectProgressLines(GetParam().program, GetParam().flow); }

INSTANTIATE_TEST_SUITE_P(Programs, ProgressLines,
                         ::testing::Values(ProgressCase{"Layerflow", kLayerflow, unevenBasin()},
                                           ProgressCase{"Zonewind", kZonewind, unevenBasin()},
                                           ProgressCase{"Eddy4Smagorinsky", kEddy4,
                                                        with(unevenBasin(), eddyMethod(4, 0.1))}),
                         [](const ::testing::TestParamInfo<ProgressCase>& i) { return std::string(i.param.name); });

} // namespace
