// Whole runs of layerflow_zonewind on the small flow cases of layerflow's
// run tests, their results read back with VTK's CGNS reader: still water,
// volume, the half-step clock of an inflow point, uniform flow against
// Manning's normal depth and against layerflow, the schedules, the
// divergence stop and the start-up stops of what this build does not run;
// the density model at rest and stratified, the surface heat under two wind
// zones against a forward-Euler integration of the heat flux, the detailed
// water-quality model without rates.
#include "layerflow/testsupport/DivergenceRecord.h"
#include "layerflow/testsupport/ModelCase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <cmath>
#include <regex>
#include <string>
#include <vector>

namespace {

using namespace lftest;

class ZonewindRuns : public OnProgram<FlowRunTest, kZonewind> {
protected:
    // Runs the case with one output, at 500 s, where every value of each
    // named array must be the given value (to 1e-13 relative).
    void expectValuesAtTheEnd(const FlowCase& c, const std::vector<std::pair<std::string, double>>& expected)
    {
        // The calculation file keeps 32 characters of a name.
        std::vector<std::string> names;
        for (const auto& e : expected) names.push_back(e.first.substr(0, 32));
        const Results r = readResults(runCase(c), 1, names);
        ASSERT_EQ(r.times, (std::vector<double>{500}));
        for (std::size_t a = 0; a < names.size(); ++a) {
            for (double v : r.at(names[a], 0))
                EXPECT_NEAR(v, expected[a].second, 1e-13 * expected[a].second) << names[a];
        }
    }
};

TEST_F(ZonewindRuns, StillWaterStaysAtRest) { expectStillWaterAtRest(kZonewind); }

TEST_F(ZonewindRuns, VolumeIsKeptInAClosedBasin) { expectVolumeKept(kZonewind); }

// The equilateral basin in three layers (1.5 m, 1.5 m and the rest). Its
// corners (60 degrees) take no part in the lower layers, while their
// triangles do: the volume is kept to round-off in every step, also in the
// step of a pass, in both programs. Outputs at every step.
TEST_F(ZonewindRuns, ThreeLayersKeepTheVolumeInEveryStep)
{
    FlowCase c = triangleBasin(true, 3);
    c.end = 55.0; // 110 steps, one pass
    c.outputInterval = c.dt;
    c.extra = [](CalcFile& f) {
        f.writeFunctional(Scope::top(), "LAY_MNG", {{"LAY_NM4", {1, 2}}, {"FRIC_MNG", {0.01, 0.01}}});
    };
    const std::vector<double> areas = lumpedAreas(c.mesh);
    const double v0 = volume(areas, c.depth);
    for (const std::string& exe : {kZonewind, kLayerflow}) {
        SCOPED_TRACE(exe);
        const Results r = readResults(runCase(c, exe, exe == kLayerflow ? "base.cgn" : "case.cgn"), 110,
                                      {"Depth (m)", "Vertical_V(2nd_lay) (m_s)"});
        ASSERT_EQ(r.times.size(), 110u);
        double w = 0.0;
        for (std::size_t t = 0; t < r.times.size(); ++t) {
            EXPECT_NEAR(volume(areas, r.at("Depth (m)", t)), v0, 1e-12 * v0) << r.times[t];
            for (double x : r.at("Vertical_V(2nd_lay) (m_s)", t)) w = std::max(w, std::fabs(x));
        }
        EXPECT_GT(w, 1e-6); // the layers exchange water
    }
}

// Two layers: the tilted surface swings down as in layerflow. The layer
// fluxes enter continuity in their own step; taken from the step before
// (after the level boundaries), the swing grows from 0.05 m to 0.75 m in
// 600 s. A swing that loses energy never holds more potential energy than
// the tilt it started from (at rest); a level that comes back to rest
// between swings may stand a little above the tilt's 0.05 m at the corners.
TEST_F(ZonewindRuns, TwoLayersSwingDown)
{
    FlowCase c = triangleBasin(true, 2);
    c.end = 600.0;
    c.outputInterval = 10.0;
    const std::string file = runCase(c);
    const Results r = readResults(file, 60, {"Water surface elevation (m)"});
    ASSERT_EQ(r.times.size(), 60u);
    const std::vector<double> areas = lumpedAreas(c.mesh);
    auto potential = [&](const std::vector<double>& level) {
        double a = 0.0, mean = 0.0, p = 0.0;
        for (std::size_t n = 0; n < areas.size(); ++n) {
            a += areas[n];
            mean += areas[n] * level[n];
        }
        mean /= a;
        for (std::size_t n = 0; n < areas.size(); ++n) p += areas[n] * (level[n] - mean) * (level[n] - mean);
        return p;
    };
    std::vector<double> start;
    for (std::size_t n = 0; n < c.depth.size(); ++n) start.push_back(c.depth[n] + c.bed[n]);
    const double p0 = potential(start);
    for (std::size_t t = 0; t < r.times.size(); ++t) {
        EXPECT_LT(potential(r.at("Water surface elevation (m)", t)), p0) << r.times[t];
        double amplitude = 0.0;
        for (double l : r.at("Water surface elevation (m)", t)) amplitude = std::max(amplitude, std::fabs(l));
        EXPECT_LT(amplitude, 0.06) << r.times[t];
    }
}

// An inflow point of constant Q whose series begins at 5.75 steps: the
// variant's inflow stage sees the mid-step time, so the water comes from
// step 7 on; layerflow's sees the end of the step and adds it from step 6.
TEST_F(ZonewindRuns, InflowStartsAtTheMidStepTime)
{
    FlowCase c = triangleBasin(false, 1);
    c.dt = 1.0;
    c.end = 9.0;
    c.firstOutput = 5.0;
    c.outputInterval = 1.0;
    const double q = 0.2;
    c.extra = inflowPoint(c.mesh.nnode(), nearestNode(c.mesh, 100.0, 0.0), q, 5.75);
    const std::vector<double> areas = lumpedAreas(c.mesh);
    const double v0 = volume(areas, c.depth);
    for (const auto& [exe, first] : {std::pair{kZonewind, 7}, std::pair{kLayerflow, 6}}) {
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
    FlowCase c = uniformChannel(3600.0);
    const Results variant = readResults(runCase(c, kZonewind, "variant.cgn"), 1, {"Depth (m)"});
    const Results base = readResults(runCase(c, kLayerflow, "base.cgn"), 1, {"Depth (m)"});
    ASSERT_EQ(variant.times, (std::vector<double>{3600}));
    ASSERT_EQ(base.times, variant.times);
    for (std::size_t i = 0; i < c.bed.size(); ++i) {
        if (c.mesh.x[i] < 250.0 || c.mesh.x[i] > 750.0) continue;
        EXPECT_NEAR(variant.at("Depth (m)", 0)[i], hn, 0.02 * hn) << i;
        EXPECT_NEAR(variant.at("Depth (m)", 0)[i], base.at("Depth (m)", 0)[i], 1e-4 * hn) << i;
    }
}

TEST_F(ZonewindRuns, ProgressLinesComeEveryHundredSteps) { expectProgressLines(kZonewind); }

TEST_F(ZonewindRuns, ResultsFollowTheirScheduleAndNoStepsRunTheStartUpOnly)
{
    expectResultSchedule(kZonewind);
    expectStartUpOnly(kZonewind, scheduledBasin(), "none.cgn");
}

TEST_F(ZonewindRuns, TheStopRequestEndsTheRunWithItsResults)
{
    expectStopRequestKeepsTheResults(KELPA_BINARY_DIR "/bin/layerflow_zonewind_cancel_driver");
}

TEST_F(ZonewindRuns, DivergenceStopsWithItsRecord) { expectDivergenceStop(kZonewind); }

// What the start-up refuses: a layer-interface mode other than 0, 1 or 2,
// naming its key.
TEST_F(ZonewindRuns, StartUpStopsNameTheirKey)
{
    FlowCase c = unevenBasin();
    c.end = 10.0;
    c.layFrx = 3;
    const std::string file = makeCase([&](CalcFile& f) { writeFlowCase(f, c); }, "LAY_FRX.cgn");
    const RunResult r = run(kZonewind, {file}, dir_.string());
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.output.find(" Key \"LAY_FRX\": the layer-interface mode is           3"), std::string::npos)
        << r.output;
}

// The single-substance model on still water: uniform COD with decay alone
// falls by the same factor (1 - lambda DT) in every step, in both layers,
// so the value after 200 steps is the square of the fraction left after
// 100; the water stays at rest.
TEST_F(ZonewindRuns, CodDecaysByTheSameFactorEveryStep)
{
    FlowCase c = unevenBasin();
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
    FlowCase c = unevenBasin();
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
        const Results r = readResults(runCase(c, kZonewind, "wind" + std::to_string(mode) + ".cgn"), 3, kTwoLayerFlow);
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

// Wind zones by triangle: zone 1 (calm) where the centroid lies west of x =
// border, zone 2 east of it.
std::vector<int> halvesWestAndEast(const Mesh& mesh, double border)
{
    std::vector<int> zones;
    for (std::size_t e = 0; e < mesh.triangles.size() / 3; ++e) {
        double x = 0.0;
        for (std::size_t v = 0; v < 3; ++v) x += mesh.x[static_cast<std::size_t>(mesh.triangles[3 * e + v] - 1)] / 3.0;
        zones.push_back(x < border ? 1 : 2);
    }
    return zones;
}

// "ICON_14" = 2 with zone 1 calm and zone 2 of speed w from direction dir.
void writeTwoZones(CalcFile& f, const std::vector<int>& zones, double w, double dir)
{
    integer(f, "ICON_14", 2);
    f.writeInteger(Scope::complex("SURF_STRESS", 1), "SURF_CO_PARA", 0);
    f.writeInteger(Scope::complex("SURF_STRESS", 2), "SURF_CO_PARA", 1);
    f.writeReal(Scope::complex("SURF_STRESS", 2), "WIND_MAG_FRX", w);
    f.writeReal(Scope::complex("SURF_STRESS", 2), "WIND_DIR_FRX", dir);
    f.writeGridAttribute("SURF_STRESS", Location::Cell, zones);
}

// Every triangle in the calm zone 1 is a run without wind ("ICON_14" = 0):
// every result value the same (as numbers: a zero stress may carry a
// sign).
TEST_F(ZonewindRuns, TheCalmZoneOverEveryTriangleIsNoWind)
{
    FlowCase c = triangleBasin(true, 2); // moving water
    c.outputInterval = 100.0;
    std::vector<Results> runs;
    for (const int mode : {0, 2}) {
        c.extra = [&](CalcFile& f) {
            if (mode == 2) writeTwoZones(f, std::vector<int>(c.mesh.triangles.size() / 3, 1), 3.0, 90.0);
        };
        runs.push_back(readResults(runCase(c, kZonewind, "calm" + std::to_string(mode) + ".cgn"), 3, kTwoLayerFlow));
    }
    ASSERT_EQ(runs[0].times, (std::vector<double>{100, 200, 300}));
    ASSERT_EQ(runs[1].times, runs[0].times);
    for (const std::string& name : kTwoLayerFlow)
        for (std::size_t t = 0; t < runs[0].times.size(); ++t)
            EXPECT_EQ(runs[0].at(name, t), runs[1].at(name, t)) << name << " " << runs[0].times[t];
}

// Uniform temperature and chlorinity keep the uneven basin at rest over 20
// passes, with the density of every node and layer the same.
TEST_F(ZonewindRuns, UniformDensityKeepsAnUnevenBasinAtRest)
{
    for (const int layFrx : {0, 2}) {
        SCOPED_TRACE("LAY_FRX " + std::to_string(layFrx));
        FlowCase c = uniformDensityBasin();
        c.layFrx = layFrx;
        expectUniformDensityRun(c, runCase(c, kZonewind, "uniform" + std::to_string(layFrx) + ".cgn"));
    }
}

// A stably stratified flat basin stays at rest with every field
// horizontally uniform, while the vertical diffusion mixes the layers and
// keeps each column's chlorinity content.
TEST_F(ZonewindRuns, StratifiedBasinStaysAtRestWhileItsLayersMix)
{
    const double cl1 = 5.0, cl2 = 15.0;
    const FlowCase c = stratifiedBasin(cl1, cl2);
    expectStratifiedRest(c, runCase(c), cl1, cl2);
}

// The surface heat of a one-layer basin at rest under two wind zones: calm
// (zone 1) in the west half, 10 m/s (zone 2) in the east half. Far from the
// zone border and the end walls, where neither the other zone's heat nor
// the set-up of the level has arrived (more than three rings of triangles
// per step), the temperature after each
// step is the forward-Euler integration of the surface flux with each
// zone's wind speed.
TEST_F(ZonewindRuns, SurfaceHeatTakesTheWindOfEachZone)
{
    FlowCase c;
    const int nx = 121, ny = 4;
    const double dx = 40.0;
    c.mesh = gridMesh(nx, ny, dx, dx);
    c.bed.assign(static_cast<std::size_t>(c.mesh.nnode()), -4.0);
    c.depth.assign(c.bed.size(), 4.0);
    c.layerDepths = {};
    c.dt = 10.0;
    const int steps = 8;
    c.end = steps * c.dt;
    c.firstOutput = c.dt;
    c.outputInterval = c.dt;
    const double border = 0.5 * (nx - 1) * dx, windy = 10.0;
    // Dry air of 5 degrees over water of 15: sensible and latent heat both
    // cool the water, more in the wind.
    const Density d{{15.0}, {0.0}, 0.1, 0.01, 864.0, 50.0, 5.0, 10.0};
    c.extra = [&](CalcFile& f) {
        writeDensity(f, d);
        writeTwoZones(f, halvesWestAndEast(c.mesh, border), windy, 90.0);
    };
    const Results r = readResults(runCase(c), steps, {"Temperature(1st_lay) (degree)", "Depth (m)"});
    ASSERT_EQ(r.times.size(), static_cast<std::size_t>(steps));
    double T[2] = {15.0, 15.0};
    std::size_t checked = 0;
    for (int n = 1; n <= steps; ++n) {
        const std::size_t t = static_cast<std::size_t>(n - 1);
        for (std::size_t i = 0; i < c.bed.size(); ++i) {
            // Away from the border and from the end walls, where the wind
            // sets up the level.
            const double reach = (3.0 * n + 1.0) * dx, x = c.mesh.x[i];
            if (std::fabs(x - border) <= reach || x <= reach || x >= 2.0 * border - reach) continue;
            const int zone = c.mesh.x[i] < border ? 0 : 1;
            const double h = n == 1 ? 4.0 : r.at("Depth (m)", t - 1)[i];
            const double expected = T[zone] + c.dt * surfaceFlux(T[zone], d, zone == 1 ? windy : 0.0) / h;
            EXPECT_NEAR(r.at("Temperature(1st_lay) (degree)", t)[i] / expected, 1.0, 1e-9) << n << " " << i;
            ++checked;
        }
        T[0] += c.dt * surfaceFlux(T[0], d, 0.0) / 4.0;
        T[1] += c.dt * surfaceFlux(T[1], d, windy) / 4.0;
    }
    EXPECT_GT(checked, 100u);
    // The two zones part by three times the tolerance: a node with the
    // other zone's wind fails.
    EXPECT_GT(std::fabs(T[0] - T[1]) / T[0], 3e-9);
}

// The detailed model with the density model on, two phytoplankton and two
// zooplankton groups and every rate 0 keeps every constituent over 500
// steps with five passes; its COD divides the plankton by their ratios:
// groups of 10 and 20 with ratio 50 give 0.0006, where layerflow's product
// gives 1.5.
TEST_F(ZonewindRuns, DetailedModelWithoutRatesKeepsEveryConstituent)
{
    FlowCase c = flatBasin();
    c.end = 500.0;
    c.outputInterval = 500.0;
    c.firstOutput = 500.0;
    const double phyto[2] = {10.0, 20.0}, zoo[2] = {5.0, 6.0}, ratio = 50.0, zooRatio = 4.0;
    c.extra = [&](CalcFile& f) { writeDetailed(f, phyto, zoo, ratio, zooRatio); };
    const double milli = single(0.001f);
    const double p = phyto[0] / ratio * milli + phyto[1] / ratio * milli;
    const double z = zoo[0] / zooRatio * milli + zoo[1] / zooRatio * milli;
    EXPECT_NEAR(p / 0.0006, 1.0, 1e-7); // 0.001 is the single-precision constant
    // Nitrogen, phosphorus: the sums of their three pools.
    const double* k = kConstituents;
    const std::vector<std::pair<std::string, double>> expected = {{"COD(1st_lay) (g_m**3)", z + p},
                                                                  {"COD(2nd_lay) (g_m**3)", z + p},
                                                                  {"Nitrogen(1st_lay) (g_m**3)", k[3] + k[4] + k[5]},
                                                                  {"Nitrogen(2nd_lay (g_m**3)", k[3] + k[4] + k[5]},
                                                                  {"Phosphorus(1st_lay) (g_m**3)", k[0] + k[1] + k[2]},
                                                                  {"Phosphorus(2nd_lay (g_m**3)", k[0] + k[1] + k[2]},
                                                                  {"Dissolved Oxygen(1st_lay) (g_m**3)", k[6]},
                                                                  {"Dissolved Oxygen(2nd_lay) (g_m**3)", k[6]},
                                                                  {"Suspended Solid(1st_lay) (g_m**3)", k[7]},
                                                                  {"Suspended Solid(2nd_lay) (g_m**3)", k[7]}};
    expectValuesAtTheEnd(c, expected);
}

// A COD load on a discharge inflow into water without COD: the boundary
// routine writes the load at the end of a step and the next update takes
// it, so the basin holds L DT after the second step (with the gains
// cleared at the start of the stage it would hold none).
TEST_F(ZonewindRuns, ACodLoadEntersWithTheDischargeThatCarriesIt)
{
    const double load = 3.0;
    const FlowCase c = codLoadBasin(load);
    expectCodLoadEntered(c, runCase(c), load);
}

// The simple ecosystem model without the density model and with every rate
// 0 keeps its constituents over 500 steps with five passes (its reaeration
// reads the temperature and chlorinity of every node).
TEST_F(ZonewindRuns, SimpleModelWithoutRatesKeepsEveryConstituent)
{
    FlowCase c = unevenBasin();
    c.layFrx = 2;
    c.end = 500.0;
    c.firstOutput = 500.0;
    c.outputInterval = 500.0;
    // COD, RIN6, RON6, TIN6, TON6, DO6.
    const double values[] = {4.0, 0.02, 0.03, 0.4, 0.5, 7.5};
    c.extra = [&](CalcFile& f) {
        const std::vector<double> layers{1, 2};
        auto both = [](double v) { return std::vector<double>{v, v}; };
        integer(f, "ICON_07", 2);
        integer(f, "IDHP_PARA", 4);
        integer(f, "DIF_INT6_FIX", 0);
        const char* keys[] = {"COD6_FIX", "RIN6_FIX", "RON6_FIX", "TIN6_FIX", "TON6_FIX", "DO6_FIX"};
        Columns init{{"LAY_FIX21", layers}};
        for (int j = 0; j < 6; ++j) init.push_back({keys[j], both(values[j])});
        f.writeFunctional(Scope::top(), "PARA_INT6_FIX", init);
        integer(f, "DIF_SS_FORM", 2);
        real(f, "CNB_SS_DPAI10", 0.1);
        real(f, "CNB_SS_SGM10", 2.65);
        for (const char* k : {"RAT_TOCOP_FIX6", "RAT_TOCON_FIX6", "RAT_CODTOC_FIX6", "RAT_DOTOC_FIX6", "RAT_CODOP_FIX6",
                              "RAT_CODON_FIX6", "RAT_DOOP_FIX6", "RAT_DOON_FIX6"})
            real(f, k, 2.0);
        real(f, "PADM_DO_FIX6", 0.0);
        // The kinetics of the whole domain: production, decay, settling and
        // bed release of phosphorus, nitrogen and COD, production and
        // consumption of oxygen, all 0.
        integer(f, "DIF_PARA6_FIX", 0);
        struct Block {
            const char *key, *layer;
            std::vector<const char*> columns;
            const char* bed;
        };
        for (const Block& b :
             {Block{"DIF_RIN_FIX6", "LAY_FIX23", {"PRC_RIN6_FIX", "DCY_RIN6_FIX", "WSC_RIN6_FIX"}, "BRG_RIN_FIX6"},
              Block{"DIF_TNT_FIX6", "LAY_FIX24", {"PRC_TNT6_FIX", "DCY_TNT6_FIX", "WSC_TNT6_FIX"}, "BRG_TNT_FIX6"},
              Block{"DIF_COD_FIX6", "LAY_FIX25", {"PRC_COD6_FIX", "DCY_COD6_FIX", "WSC_COD6_FIX"}, "BRG_COD_FIX6"},
              Block{"CND_DO_FIX6", "LAY_FIX26", {"PRC_DO6_FIX", "DCY_DO6_FIX"}, "CNB_DO_FIX6"}}) {
            Columns table{{b.layer, layers}};
            for (const char* column : b.columns) table.push_back({column, both(0.0)});
            f.writeFunctional(Scope::top(), b.key, table);
            real(f, b.bed, 0.0);
        }
    };
    const std::vector<std::pair<std::string, double>> expected = {
        {"COD(1st_lay) (g_m**3)", values[0]},
        {"COD(2nd_lay) (g_m**3)", values[0]},
        {"Phosphorus(1st_lay) (g_m**3)", values[1] + values[2]},
        {"Phosphorus(2nd_lay (g_m**3)", values[1] + values[2]},
        {"Nitrogen(1st_lay) (g_m**3)", values[3] + values[4]},
        {"Nitrogen(2nd_lay (g_m**3)", values[3] + values[4]},
        {"Dissolved Oxygen(1st_lay) (g_m**3)", values[5]},
        {"Dissolved Oxygen(2nd_lay) (g_m**3)", values[5]}};
    expectValuesAtTheEnd(c, expected);
}

// A closed channel of flat depth h, one layer, latitude 0: wind of W along
// its axis over the east half (zone 2), calm over the west half (zone 1).
// At steady state the level slope over the middle of the windy half is the
// wind stress over g h (tau / (rho g h) with tau / rho = c(W) W^2 of the
// drag law); in the calm half the level is flat. Strong bed friction damps
// the seiches; the slopes are averaged over the last hour of four.
TEST_F(ZonewindRuns, ZonedWindSetsUpTheLevelOfItsHalf)
{
    const double h = 0.5, W = 10.0, g = 9.8;
    FlowCase c;
    const int nx = 41, ny = 3;
    const double dx = 25.0, length = (nx - 1) * dx;
    c.mesh = gridMesh(nx, ny, dx, 20.0);
    c.bed.assign(static_cast<std::size_t>(c.mesh.nnode()), -h);
    c.depth.assign(c.bed.size(), h);
    c.layerDepths = {};
    c.latitude = 0.0;
    c.manning = 0.1;
    c.dt = 1.0;
    c.end = 14400.0;
    c.firstOutput = 10800.0;
    c.outputInterval = 300.0;
    c.extra = [&](CalcFile& f) { writeTwoZones(f, halvesWestAndEast(c.mesh, 0.5 * length), W, 270.0); };
    const int outputs = 13;
    const Results r = readResults(runCase(c), outputs, {kLevel});
    ASSERT_EQ(r.times.size(), static_cast<std::size_t>(outputs));
    // Least-squares slope of the level over x in [a, b] on the middle row,
    // averaged over the outputs.
    auto slope = [&](double a, double b) {
        double mean = 0.0;
        for (std::size_t t = 0; t < r.times.size(); ++t) {
            double sx = 0, sy = 0, sxx = 0, sxy = 0, n = 0;
            for (std::size_t i = 0; i < c.bed.size(); ++i) {
                if (c.mesh.x[i] < a || c.mesh.x[i] > b || std::fabs(c.mesh.y[i] - 20.0) > 1e-9) continue;
                const double x = c.mesh.x[i], y = r.at(kLevel, t)[i];
                sx += x, sy += y, sxx += x * x, sxy += x * y, n += 1;
            }
            mean += (n * sxy - sx * sy) / (n * sxx - sx * sx) / outputs;
        }
        return mean;
    };
    // The drag law between 1 and 15 m/s: tau / rho = c(W) W^2, c = 6e-7 sqrt(W).
    const double expected = 6e-7 * std::sqrt(W) * W * W / (g * h);
    // The wind from the west piles the water up against the east wall.
    EXPECT_NEAR(slope(0.625 * length, 0.875 * length), expected, 0.03 * expected);
    EXPECT_LT(std::fabs(slope(0.125 * length, 0.375 * length)), 0.03 * expected);
}

} // namespace
