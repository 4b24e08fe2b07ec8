// Whole runs of layerflow_zonewind on the small flow cases of layerflow's
// run tests, their results read back with VTK's CGNS reader: still water,
// volume, the half-step clock of an inflow point, uniform flow against
// Manning's normal depth and against layerflow, the schedules, the
// divergence stop and the start-up stops of what this build does not run.
#include "../../../driver/tests/FlowCase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <cmath>
#include <regex>
#include <string>
#include <vector>

namespace {

using namespace lftest;

const std::string kZonewindProgram = KELPA_BINARY_DIR "/bin/layerflow_zonewind";

double volume(const std::vector<double>& areas, const std::vector<double>& depth)
{
    double v = 0.0;
    for (std::size_t i = 0; i < areas.size(); ++i) v += areas[i] * depth[i];
    return v;
}

class ZonewindRuns : public CaseTest {
protected:
    void SetUp() override
    {
        CaseTest::SetUp();
        if (kVtkPython.empty()) GTEST_SKIP() << "no Python with VTK";
    }

    // Runs the program on the case; expects a normal end.
    std::string runCase(const FlowCase& c, const std::string& exe = kZonewindProgram, const std::string& name = "")
    {
        const std::string file = makeCase([&](CalcFile& f) { writeFlowCase(f, c); }, name.empty() ? "case.cgn" : name);
        const RunResult r = run(exe, {file}, dir_.string());
        EXPECT_EQ(r.status, 0) << r.output.substr(0, 4000);
        return file;
    }
};

// A closed basin of 7 x 7 nodes 20 m apart with an uneven bed 4.5 to 7.5 m
// deep, the water at rest at level 0.
FlowCase basin()
{
    FlowCase c;
    c.mesh = gridMesh(7, 7, 20.0, 20.0);
    for (int n = 0; n < c.mesh.nnode(); ++n) {
        const double bed = -6.0 + 1.5 * std::sin(c.mesh.x[n] / 40.0) * std::cos(c.mesh.y[n] / 50.0);
        c.bed.push_back(bed);
        c.depth.push_back(-bed);
    }
    return c;
}

// An equilateral basin of 200 m sides (corners of 60 degrees), 4 m deep,
// its surface tilted by 0.1 m from west to east.
FlowCase triangleBasin(bool tilted)
{
    FlowCase c;
    c.mesh = meshPolygon({{0.0, 0.0}, {200.0, 0.0}, {100.0, 100.0 * std::sqrt(3.0)}}, 150.0);
    for (int n = 0; n < c.mesh.nnode(); ++n) {
        c.bed.push_back(-4.0);
        c.depth.push_back(4.0 + (tilted ? 0.05 * (c.mesh.x[n] - 100.0) / 100.0 : 0.0));
    }
    c.layerDepths = {};
    c.dt = 0.5;
    c.end = 300.0; // 600 steps, 6 passes
    c.outputInterval = 50.0;
    return c;
}

TEST_F(ZonewindRuns, StillWaterStaysAtRest)
{
    for (const int layFrx : {0, 2}) {
        SCOPED_TRACE("LAY_FRX " + std::to_string(layFrx));
        FlowCase c = basin();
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

TEST_F(ZonewindRuns, VolumeIsKeptInAClosedBasin)
{
    FlowCase c = triangleBasin(true);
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

// Two layers: the tilted surface swings down as in layerflow. The layer
// fluxes enter continuity in their own step; taken from the step before
// (the order of the Part), the swing grows from 0.05 m to 0.75 m in 600 s.
TEST_F(ZonewindRuns, TwoLayersSwingDown)
{
    FlowCase c = triangleBasin(true);
    c.layerDepths = {1.5};
    c.end = 600.0;
    c.outputInterval = 100.0;
    const std::string file = runCase(c);
    const Results r = readResults(file, 6, {"Water surface elevation (m)"});
    ASSERT_EQ(r.times.size(), 6u);
    double previous = 0.05;
    for (std::size_t t = 1; t < r.times.size(); t += 2) {
        double amplitude = 0.0;
        for (double l : r.at("Water surface elevation (m)", t)) amplitude = std::max(amplitude, std::fabs(l));
        EXPECT_LT(amplitude, previous) << r.times[t];
        previous = amplitude;
    }
}

// An inflow point of constant Q whose series begins at 5.75 steps: the
// variant's inflow stage sees the mid-step time, so the water comes from
// step 7 on; layerflow's sees the end of the step and adds it from step 6.
TEST_F(ZonewindRuns, InflowStartsAtTheMidStepTime)
{
    FlowCase c = triangleBasin(false);
    c.dt = 1.0;
    c.end = 9.0;
    c.firstOutput = 5.0;
    c.outputInterval = 1.0;
    int point = 0;
    for (int n = 1; n < c.mesh.nnode(); ++n) {
        if (std::hypot(c.mesh.x[n] - 100.0, c.mesh.y[n]) < std::hypot(c.mesh.x[point] - 100.0, c.mesh.y[point]))
            point = n;
    }
    const double q = 0.2;
    c.extra = [&](CalcFile& f) {
        integer(f, "ICON_10", 1);
        f.writeInteger(Scope::complex("IN_OUT_FLOW_CB", 1), "ICB_PRT", 0);
        const auto pt = Scope::complex("IN_OUT_FLOW_CB", 2);
        f.writeInteger(pt, "ICB_PRT", 2);
        f.writeFunctional(pt, "ETCBQQ_00", {{"ETSUT_01", {5.75, 1000.0}}, {"ETSUQ_01", {q, q}}});
        f.writeReal(pt, "ETSCT_02", 15.0);
        f.writeReal(pt, "ETSCC_02", 1.0);
        std::vector<int> attribute(static_cast<std::size_t>(c.mesh.nnode()), 0);
        attribute[static_cast<std::size_t>(point)] = 2;
        f.writeGridAttribute("IN_OUT_FLOW_CB", Location::Node, attribute);
    };
    const std::vector<double> areas = lumpedAreas(c.mesh);
    const double v0 = volume(areas, c.depth);
    for (const auto& [exe, first] : {std::pair{kZonewindProgram, 7}, std::pair{kLayerflow, 6}}) {
        SCOPED_TRACE(exe);
        const Results r = readResults(runCase(c, exe, "case" + std::to_string(first) + ".cgn"), 5, {"Depth (m)"});
        ASSERT_EQ(r.times, (std::vector<double>{5, 6, 7, 8, 9}));
        for (std::size_t t = 0; t < r.times.size(); ++t) {
            const double steps = std::max(0.0, r.times[t] - first + 1.0);
            const double gained = volume(areas, r.at("Depth (m)", t)) - v0;
            EXPECT_NEAR(gained, q * steps, 0.005 * q * std::max(steps, 1.0)) << r.times[t];
        }
    }
}

TEST_F(ZonewindRuns, UniformFlowReachesManningsNormalDepthAsLayerflow)
{
    // A channel of 1000 m by 50 m, bed slope 1e-3, n = 0.025, Q = 50 m3/s.
    const double slope = 1e-3, n = 0.025, q = 50.0, width = 50.0;
    const double hn = std::pow(q * n / (width * std::sqrt(slope)), 0.6);
    FlowCase c;
    const int nx = 41, ny = 6;
    c.mesh = gridMesh(nx, ny, 25.0, 10.0);
    for (int i = 0; i < c.mesh.nnode(); ++i) {
        c.bed.push_back(1.0 - slope * c.mesh.x[i]);
        c.depth.push_back(hn);
    }
    c.layerDepths = {};
    c.manning = n;
    c.latitude = 0.0;
    c.dt = 0.5;
    c.end = 3600.0;
    c.firstOutput = 3600.0;
    c.outputInterval = 600.0;
    std::vector<int> upstream, downstream;
    for (int j = 0; j < ny; ++j) {
        upstream.push_back(j * nx + 1);
        downstream.push_back(j * nx + nx);
    }
    const double outLevel = 1.0 - slope * 1000.0 + hn;
    c.extra = [&](CalcFile& f) {
        f.writeBcNodes("IPON_PARM", 1, upstream);
        f.writeInteger(Scope::bc("IPON_PARM", 1), "IPON_IN", 3);
        f.writeFunctional(Scope::bc("IPON_PARM", 1), "HYDOR_Q", {{"HYDRO_TIME", {0.0, 4000.0}}, {"HYDRO_QQ", {q, q}}});
        f.writeBcNodes("IPON_PARM", 2, downstream);
        f.writeInteger(Scope::bc("IPON_PARM", 2), "IPON_IN", 2);
        f.writeFunctional(Scope::bc("IPON_PARM", 2), "HYDOR_ELV_OUT",
                          {{"TIME_EL_OUT", {0.0, 4000.0}}, {"ELV_OUT", {outLevel, outLevel}}});
    };
    const Results variant = readResults(runCase(c, kZonewindProgram, "variant.cgn"), 1, {"Depth (m)"});
    const Results base = readResults(runCase(c, kLayerflow, "base.cgn"), 1, {"Depth (m)"});
    ASSERT_EQ(variant.times, (std::vector<double>{3600}));
    ASSERT_EQ(base.times, variant.times);
    for (std::size_t i = 0; i < c.bed.size(); ++i) {
        if (c.mesh.x[i] < 250.0 || c.mesh.x[i] > 750.0) continue;
        EXPECT_NEAR(variant.at("Depth (m)", 0)[i], hn, 0.02 * hn) << i;
        EXPECT_NEAR(variant.at("Depth (m)", 0)[i], base.at("Depth (m)", 0)[i], 1e-4 * hn) << i;
    }
}

TEST_F(ZonewindRuns, ProgressLinesComeEveryHundredSteps)
{
    FlowCase c = basin();
    c.end = 250.0;
    c.outputInterval = 1000.0;
    const std::string file = makeCase([&](CalcFile& f) { writeFlowCase(f, c); });
    const RunResult r = run(kZonewindProgram, {file}, dir_.string());
    EXPECT_EQ(r.status, 0);
    const std::size_t start = r.output.find(" TIME STEP");
    ASSERT_NE(start, std::string::npos) << r.output;
    EXPECT_EQ(r.output.substr(start), progressThenEnd({100, 200}, 72));
}

TEST_F(ZonewindRuns, ResultsFollowTheirScheduleAndNoStepsEndNormally)
{
    FlowCase c = basin();
    c.end = 20.0;
    c.firstOutput = 3.0;
    c.outputInterval = 5.0;
    EXPECT_EQ(readResults(runCase(c), 4, {"Depth (m)"}).times, (std::vector<double>{3, 8, 13, 18}));
    c.end = 0.0;
    readResults(runCase(c, kZonewindProgram, "none.cgn"), 0, {});
}

TEST_F(ZonewindRuns, DivergenceStopsWithItsRecord)
{
    FlowCase c = triangleBasin(true);
    c.layerDepths = {1.5};
    c.dt = 60.0;
    c.end = 6000.0;
    c.outputInterval = 600.0;
    const std::string file = makeCase([&](CalcFile& f) { writeFlowCase(f, c); });
    const RunResult r = run(kZonewindProgram, {file}, dir_.string());
    EXPECT_EQ(r.status, 2);
    const std::regex record("\n\n\n      TIME  = +[0-9]+\\.[0-9]{2}\n      DO NOT CONVERGE !! \n"
                            "     NODE NUMBER = +[0-9]+     LAYER = +[12]\n"
                            "     X-CORD = *-?[0-9]+\\.[0-9]{3}     Y-CORD = *-?[0-9]+\\.[0-9]{3}\n"
                            "      CALCULATION STOP !! \n      GOOD LUCK  !! \n$");
    EXPECT_TRUE(std::regex_search(r.output, record)) << r.output;
}

// What the start-up refuses: a layer-interface mode other than 0, 1 or 2,
// and the models this build does not run yet, each naming itself.
TEST_F(ZonewindRuns, StartUpStopsNameTheirKey)
{
    struct Case {
        const char* key;
        int value;
        const char* message;
    };
    for (const Case& k : {Case{"LAY_FRX", 3, " Key \"LAY_FRX\": the layer-interface mode is           3"},
                          Case{"ICON_05", 1, "does not run the plot and mesh files (\"ICON_05\" = 1) yet."}}) {
        SCOPED_TRACE(k.key);
        FlowCase c = basin();
        c.end = 10.0;
        if (std::string(k.key) == "LAY_FRX") {
            c.layFrx = k.value;
        } else {
            c.extra = [&](CalcFile& f) {
                integer(f, k.key, k.value);
                real(f, "DL_TIME", 5.0);
                f.writeString(Scope::top(), "PLOT_FILE", (dir_ / "plot.dat").string());
            };
        }
        const std::string file = makeCase([&](CalcFile& f) { writeFlowCase(f, c); }, std::string(k.key) + ".cgn");
        const RunResult r = run(kZonewindProgram, {file}, dir_.string());
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.output.find(k.message), std::string::npos) << r.output;
    }
}

// The single-substance model on still water: uniform COD with decay alone
// falls by the same factor (1 - lambda DT) in every step, in both layers,
// so the value after 200 steps is the square of the fraction left after
// 100; the water stays at rest.
TEST_F(ZonewindRuns, CodDecaysByTheSameFactorEveryStep)
{
    FlowCase c = basin();
    c.end = 200.0;
    c.firstOutput = 100.0;
    c.outputInterval = 100.0;
    const double c0 = 8.0;
    c.extra = [&](CalcFile& f) {
        integer(f, "ICON_07", 1);
        integer(f, "IDHP_PARA", 4);
        integer(f, "DIF_INT1_FIX", 0);
        f.writeFunctional(Scope::top(), "COD_INT1_FIX", {{"LAY_FIX11", {1, 2}}, {"COD1_FIX", {c0, c0}}});
        integer(f, "DIF_PARA1_FIX", 0);
        f.writeFunctional(
            Scope::top(), "DIF_IPC1_FIX",
            {{"LAY_FIX12", {1, 2}}, {"DCY1_FIX", {0.5, 0.5}}, {"PRC1_FIX", {0, 0}}, {"WSC1_FIX", {0, 0}}});
        real(f, "BRG1_FIX", 0.0);
    };
    const std::vector<std::string> names = {"COD(1st_lay) (g_m**3)", "COD(2nd_lay) (g_m**3)",
                                            "Velocity(1st_lay) (m_s)_X"};
    const Results r = readResults(runCase(c), 2, names);
    ASSERT_EQ(r.times, (std::vector<double>{100, 200}));
    const double left = r.at(names[0], 0)[0] / c0;
    EXPECT_LT(left, 1.0 - 1e-4);
    for (std::size_t n = 0; n < c.bed.size(); ++n) {
        for (std::size_t k = 0; k < 2; ++k) {
            EXPECT_NEAR(r.at(names[k], 0)[n] / c0, left, 1e-12 * left) << n;
            EXPECT_NEAR(r.at(names[k], 1)[n] / c0, left * left, 1e-12 * left * left) << n;
        }
        EXPECT_LT(std::fabs(r.at(names[2], 1)[n]), 1e-9) << n;
    }
}

// A level series rising linearly at the west end of a channel: the level
// stage sees the end of the step, so the level at the boundary nodes in the
// output of step n is the series at n DT (a start at 0).
TEST_F(ZonewindRuns, LevelBoundaryTakesTheSeriesAtTheEndOfTheStep)
{
    FlowCase c;
    const int nx = 11, ny = 3;
    c.mesh = gridMesh(nx, ny, 20.0, 20.0);
    for (int i = 0; i < c.mesh.nnode(); ++i) {
        c.bed.push_back(-3.0);
        c.depth.push_back(3.0);
    }
    c.layerDepths = {};
    c.dt = 1.0;
    c.end = 6.0;
    c.firstOutput = 1.0;
    c.outputInterval = 1.0;
    std::vector<int> west;
    for (int j = 0; j < ny; ++j) west.push_back(j * nx + 1);
    auto level = [](double t) { return 0.01 * t; };
    std::vector<double> times, levels;
    for (double t = 0.0; t <= 10.0; t += 0.25) {
        times.push_back(t);
        levels.push_back(level(t));
    }
    c.extra = [&](CalcFile& f) {
        f.writeBcNodes("IPON_PARM", 1, west);
        f.writeInteger(Scope::bc("IPON_PARM", 1), "IPON_IN", 2);
        f.writeFunctional(Scope::bc("IPON_PARM", 1), "HYDOR_ELV_OUT", {{"TIME_EL_OUT", times}, {"ELV_OUT", levels}});
    };
    const Results r = readResults(runCase(c), 6, {"Water surface elevation (m)"});
    ASSERT_EQ(r.times, (std::vector<double>{1, 2, 3, 4, 5, 6}));
    for (std::size_t t = 0; t < r.times.size(); ++t) {
        for (int node : west) {
            EXPECT_NEAR(r.at("Water surface elevation (m)", t)[static_cast<std::size_t>(node - 1)], level(r.times[t]),
                        1e-12)
                << r.times[t];
        }
    }
}

// Wind of 3 m/s from one direction given uniformly ("ICON_14" = 1) and as
// one zone over every triangle ("ICON_14" = 2): the same run, bit for bit.
TEST_F(ZonewindRuns, OneZoneOverEveryTriangleIsTheUniformWind)
{
    FlowCase c = basin();
    c.end = 300.0;
    c.outputInterval = 100.0;
    const int elems = static_cast<int>(c.mesh.triangles.size() / 3);
    std::vector<std::vector<std::vector<double>>> runs;
    for (const int mode : {1, 2}) {
        c.extra = [&](CalcFile& f) {
            integer(f, "ICON_14", mode);
            if (mode == 1) {
                real(f, "WIND_MAG", 3.0);
                real(f, "WIND_DIR", 90.0);
                return;
            }
            f.writeInteger(Scope::complex("SURF_STRESS", 1), "SURF_CO_PARA", 0);
            f.writeInteger(Scope::complex("SURF_STRESS", 2), "SURF_CO_PARA", 1);
            f.writeReal(Scope::complex("SURF_STRESS", 2), "WIND_MAG_FRX", 3.0);
            f.writeReal(Scope::complex("SURF_STRESS", 2), "WIND_DIR_FRX", 90.0);
            f.writeGridAttribute("SURF_STRESS", Location::Cell, std::vector<int>(static_cast<std::size_t>(elems), 2));
        };
        const Results r =
            readResults(runCase(c, kZonewindProgram, "wind" + std::to_string(mode) + ".cgn"), 3, kTwoLayerFlow);
        ASSERT_EQ(r.times, (std::vector<double>{100, 200, 300}));
        std::vector<std::vector<double>> all;
        for (const std::string& name : kTwoLayerFlow)
            for (std::size_t t = 0; t < r.times.size(); ++t) all.push_back(r.at(name, t));
        runs.push_back(all);
    }
    ASSERT_EQ(runs[0].size(), runs[1].size());
    double moving = 0.0;
    for (std::size_t a = 0; a < runs[0].size(); ++a) {
        ASSERT_EQ(runs[0][a].size(), runs[1][a].size());
        for (std::size_t n = 0; n < runs[0][a].size(); ++n) {
            EXPECT_TRUE(runs[0][a][n] == runs[1][a][n]) << a << " " << n;
            if (a >= 6) moving = std::max(moving, std::fabs(runs[0][a][n])); // velocities
        }
    }
    EXPECT_GT(moving, 1e-4); // the wind moves the water
}

} // namespace
