// A closed lake of ten layers under wind and the surface heat budget, its
// chlorinity stepping from 5 above to 10 below mid-depth, run by the three
// programs through the budget driver: after every step the lake holds its
// salt to round-off (1e-12 of it), its heat content has changed by the heat
// its surface took in (within 1e-4 of it), and its chlorinity stays within
// 5 and 10. The wind drives the water along the walls, round every bend of
// the shore (FINDINGS.md: "Scalars round the bends of a wall").
#include "layerflow/testsupport/BasinBudget.h"
#include "layerflow/testsupport/ModelCase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace lftest;

constexpr int kLayers = 10;
constexpr double kDay = 86400.0;

// A lake: its outline, the largest triangle of its mesh, the wind's speed
// and direction (degrees) and the days it runs; with `front`, chlorinity 5
// west of x = 1000 m and 10 east of it in every layer (otherwise 5 over 10
// at mid-depth); with `pressure`, the pressure option (PRSS_FRX = 1); at
// its latitude (the Coriolis force); with `ramp`, a bed that rises from
// 10 m to 2.5 m deep over the 1000 m west of x = 1000 m, through the layers.
struct Lake {
    std::string name;
    std::vector<std::pair<double, double>> outline;
    double maxArea, wind, direction, days;
    bool front = false, pressure = false, ramp = false;
    double latitude = 0.0;
};

// The outline turned by `degrees` about the origin and moved by (dx, dy).
std::vector<std::pair<double, double>> turned(std::vector<std::pair<double, double>> outline, double degrees, double dx,
                                              double dy)
{
    const double a = degrees * M_PI / 180.0;
    for (auto& [x, y] : outline) {
        const double tx = std::cos(a) * x - std::sin(a) * y, ty = std::sin(a) * x + std::cos(a) * y;
        x = tx + dx;
        y = ty + dy;
    }
    return outline;
}

const std::vector<std::pair<double, double>> kRectangle = {{0, 0}, {2000, 0}, {2000, 1000}, {0, 1000}};
// Corners of 30 to 150 degrees, bends of every kind along the shore.
const std::vector<std::pair<double, double>> kHexagon = {{0, 0},          {2000, 0},       {2346.4, 200},
                                                         {2546.4, 546.4}, {2346.4, 892.8}, {1855.8, 1071.4}};

// The lake's case: a flat bed 10 m deep in ten layers of 1 m, at rest, 20-s
// steps; 15 degrees, chlorinity 5 in the upper five layers and 10 in the
// lower five, horizontal diffusivity 0.1 m2/s, vertical ratio 1e-4;
// sunshine 300, cloud 50 %, air at 20 degrees, humidity 70 %; the wind.
std::string lakeCase(const Lake& lake, const fs::path& file)
{
    FlowCase c;
    c.mesh = meshPolygon(lake.outline, lake.maxArea);
    for (const double x : c.mesh.x) {
        const double depth = lake.ramp ? std::clamp(2.5 + 7.5 * x / 1000.0, 2.5, 10.0) : 10.0;
        c.bed.push_back(-depth);
        c.depth.push_back(depth);
    }
    c.layerDepths.assign(kLayers - 1, 1.0);
    c.dt = 20.0;
    c.end = lake.days * kDay;
    c.outputInterval = c.end;
    c.latitude = lake.latitude;
    Density d;
    d.temperature.assign(kLayers, 15.0);
    for (int k = 1; k <= kLayers; ++k) d.chlorinity.push_back(k <= kLayers / 2 ? 5.0 : 10.0);
    d.kh = 0.1;
    d.ratio = 1e-4;
    d.solar = 300.0;
    d.cloud = 50.0;
    d.air = 20.0;
    d.humidity = 70.0;
    return writeCase(file, [&](CalcFile& f) {
        writeFlowCase(f, c);
        writeInterfaceFriction(f, kLayers, 0.01);
        writeDensity(f, d);
        real(f, "WIND_MAG", lake.wind);
        real(f, "WIND_DIR", lake.direction);
        if (lake.pressure) integer(f, "PRSS_FRX", 1);
        if (!lake.front) return;
        // The two waters by node regions: 5 in the west, 10 in the east.
        std::vector<double> layers;
        for (int k = 1; k <= kLayers; ++k) layers.push_back(k);
        integer(f, "DEN_INT_P", 1);
        f.writeInteger(Scope::complex("DEN_INT_PARA", 1), "DEN_INT_FX", 0);
        for (int g = 2; g <= 3; ++g) {
            const Scope region = Scope::complex("DEN_INT_PARA", g);
            f.writeInteger(region, "DEN_INT_FX", 1);
            f.writeFunctional(region, "DEN_INT_SET",
                              {{"LAY_DEN1", layers},
                               {"TMP1_INT", std::vector<double>(kLayers, 15.0)},
                               {"SAL1_INT", std::vector<double>(kLayers, g == 2 ? 5.0 : 10.0)}});
        }
        std::vector<int> region;
        for (double x : c.mesh.x) region.push_back(x < 1000.0 ? 2 : 3);
        f.writeGridAttribute("DEN_INT_PARA", Location::Node, region);
    });
}

// What the budget driver wrote after every step: the volume, the energy,
// the contents of heat and salt, the chlorinity's range and the heat the
// surface gave.
struct LakeBudget {
    std::vector<double> volume, energy, heat, salt, low, high, given;
};

LakeBudget readBudget(const fs::path& file)
{
    LakeBudget b;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        std::istringstream f(line);
        std::vector<double> v;
        for (double x; f >> x;) v.push_back(x);
        EXPECT_EQ(v.size(), 14u) << line;
        if (v.size() != 14u) break;
        b.volume.push_back(v[1]);
        b.energy.push_back(v[2] + v[3]);
        b.heat.push_back(v[4]);
        b.salt.push_back(v[5]);
        b.low.push_back(v[9]);
        b.high.push_back(v[10]);
        b.given.push_back(v[13]);
    }
    return b;
}

class WindLake : public CaseTest {
protected:
    // Runs `program` on `lake` and checks its budgets after every step.
    void expectBudgetsKept(const std::string& program, const Lake& lake)
    {
        SCOPED_TRACE(program + ", " + lake.name);
        const fs::path here = dir_ / (program + "-" + lake.name);
        fs::create_directories(here);
        lakeCase(lake, here / "case.cgn");
        const RunResult r = run(
            kBudgetDriver, {program, "case.cgn", "budget.txt", "--contents", "--extremes", "--heat"}, here.string());
        ASSERT_EQ(r.status, 0) << r.output.substr(0, 2000);
        const LakeBudget b = readBudget(here / "budget.txt");
        ASSERT_EQ(b.salt.size(), static_cast<std::size_t>(std::lround(lake.days * kDay / 20.0)) + 1);
        double salt = 0.0, heat = 0.0, given = 0.0, beyond = 0.0, volume = 0.0;
        for (std::size_t s = 0; s < b.salt.size(); ++s) {
            volume = std::max(volume, std::fabs(b.volume[s] / b.volume[0] - 1.0));
            salt = std::max(salt, std::fabs(b.salt[s] / b.salt[0] - 1.0));
            heat = std::max(heat, std::fabs(b.heat[s] - b.heat[0] - b.given[s]));
            given = std::max(given, std::fabs(b.given[s]));
            beyond = std::max({beyond, (5.0 - b.low[s]) / 5.0, (b.high[s] - 10.0) / 5.0});
        }
        std::printf("%s, %s: salt within %.3g of its content, heat within %.3g of the %.6g the surface gave, "
                    "chlorinity %.3g beyond its range, volume within %.3g\n",
                    program.c_str(), lake.name.c_str(), salt, heat / given, given, beyond, volume);
        // The wind has set the water moving (a mean speed above 1 mm/s) and
        // the sun has warmed it.
        EXPECT_GT(*std::max_element(b.energy.begin(), b.energy.end()), 0.5 * b.volume[0] * 1e-6);
        EXPECT_GT(b.given.back(), 1e-3 * b.heat.front());
        EXPECT_LE(volume, 1e-12);
        EXPECT_LE(salt, 1e-12);
        EXPECT_LE(heat, 1e-4 * given);
        EXPECT_LE(beyond, 1e-12);
    }
};

// Ten days of the rectangular lake of 2 km by 1 km under a wind of 3 m/s
// along it, in each program.
class WindLakeTenDays : public WindLake, public ::testing::WithParamInterface<const char*> {};

TEST_P(WindLakeTenDays, KeepsItsSaltAndTakesTheHeatOfItsSurface)
{
    expectBudgetsKept(GetParam(), {"rectangle", kRectangle, 1.0e5, 3.0, 0.0, 10.0});
}

INSTANTIATE_TEST_SUITE_P(Programs, WindLakeTenDays,
                         ::testing::Values("layerflow", "layerflow_zonewind", "layerflow_eddy4"),
                         [](const ::testing::TestParamInfo<const char*>& i) { return std::string(i.param); });

// A day of lakes of other shapes and meshes, turned and far from the
// origin, under winds from other directions and of other speeds.
TEST_F(WindLake, EveryShoreKeepsTheBudgets)
{
    const std::vector<Lake> lakes = {
        {"rectangle-fine", kRectangle, 2.0e4, 3.0, 30.0, 1.0},
        {"rectangle-turned-30", turned(kRectangle, 30.0, 4.0e5, 3.2e6), 6.0e4, 5.0, 90.0, 1.0},
        {"rectangle-turned-45", turned(kRectangle, 45.0, -2.5e5, 0.0), 6.0e4, 3.0, 200.0, 1.0},
        {"hexagon", kHexagon, 6.0e4, 3.0, 0.0, 1.0},
        {"hexagon-turned-100", turned(kHexagon, 100.0, 1.0e5, 5.0e5), 4.0e4, 8.0, 315.0, 1.0},
    };
    for (const Lake& lake : lakes) expectBudgetsKept("layerflow", lake);
}

// A day of lakes with the pressure option under the wind, in the two
// programs that have it: its correction moves the velocities after the
// water level, and the scalars go with the water continuity moved. The
// rectangle with a salt front across it; the hexagon turned and far from
// the origin, its salt in two layers, at 35 degrees north.
class WindLakeWithThePressureOption : public WindLake, public ::testing::WithParamInterface<const char*> {};

TEST_P(WindLakeWithThePressureOption, KeepsItsSaltAndTakesTheHeatOfItsSurface)
{
    Lake front{"rectangle-front-pressure", kRectangle, 1.0e5, 3.0, 0.0, 1.0};
    front.front = front.pressure = true;
    Lake hexagon{"hexagon-turned-pressure", turned(kHexagon, 100.0, 1.0e5, 5.0e5), 4.0e4, 8.0, 315.0, 1.0};
    hexagon.pressure = true;
    hexagon.latitude = 35.0;
    for (const Lake& lake : {front, hexagon}) expectBudgetsKept(GetParam(), lake);
}

INSTANTIATE_TEST_SUITE_P(Programs, WindLakeWithThePressureOption, ::testing::Values("layerflow", "layerflow_eddy4"),
                         [](const ::testing::TestParamInfo<const char*>& i) { return std::string(i.param); });

// A day of the lakes over a bed that ramps through the layers, in the
// three programs: the wind drives the water over the ramp, where the bed
// cuts the layers between neighbouring nodes. The rectangle stratified,
// and with a salt front across it at 35 degrees north.
class WindLakeOverARamp : public WindLake, public ::testing::WithParamInterface<const char*> {};

TEST_P(WindLakeOverARamp, KeepsItsSaltAndTakesTheHeatOfItsSurface)
{
    Lake layered{"rectangle-ramp", kRectangle, 1.0e5, 3.0, 0.0, 1.0};
    layered.ramp = true;
    Lake front{"rectangle-ramp-front", kRectangle, 1.0e5, 5.0, 60.0, 1.0};
    front.ramp = front.front = true;
    front.latitude = 35.0;
    for (const Lake& lake : {layered, front}) expectBudgetsKept(GetParam(), lake);
}

INSTANTIATE_TEST_SUITE_P(Programs, WindLakeOverARamp,
                         ::testing::Values("layerflow", "layerflow_zonewind", "layerflow_eddy4"),
                         [](const ::testing::TestParamInfo<const char*>& i) { return std::string(i.param); });

} // namespace
