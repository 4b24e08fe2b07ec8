// A closed lake under the surface heat budget, run by layerflow and read
// back with VTK's CGNS reader: under constant sunshine the surface layer
// settles at the temperature where the net surface flux of the budget's
// terms vanishes; with nights (no sun half of each day) it cools while the
// sun is down and warms while it shines. A constant solar value at or
// below 0 leaves the lake without surface exchange in the three programs.
#include "layerflow/testsupport/BasinBudget.h"
#include "layerflow/testsupport/ModelCase.h"

#include "layerflow/testsupport/CaseFile.h"
#include "layerflow/testsupport/Fixtures.h"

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
const std::string kSurface = "Temperature(1st_lay) (degree)";

// The lake: 2000 m by 1000 m on a coarse mesh, a flat bed 10 m deep in ten
// layers of 1 m, fresh water at 15 degrees at rest, no wind; sunshine 300
// (cal/cm2/day), cloud 50 %, air at 20 degrees, humidity 70 %. The vertical
// ratio 1e-8 leaves the surface layer to itself, so that it settles at the
// surface balance within days. 20-s steps for `days`, results every 6 h.
FlowCase lake(double days)
{
    FlowCase c;
    c.mesh = meshPolygon({{0.0, 0.0}, {2000.0, 0.0}, {2000.0, 1000.0}, {0.0, 1000.0}}, 5.0e5);
    c.bed.assign(static_cast<std::size_t>(c.mesh.nnode()), -10.0);
    c.depth.assign(c.bed.size(), 10.0);
    c.layerDepths.assign(kLayers - 1, 1.0);
    c.dt = 20.0;
    c.end = days * kDay;
    c.outputInterval = kDay / 4.0;
    c.manning = 0.025;
    c.latitude = 0.0;
    return c;
}

Density lakeWater()
{
    Density d;
    d.temperature.assign(kLayers, 15.0);
    d.chlorinity.assign(kLayers, 0.0);
    d.ratio = 1e-8;
    d.solar = 300.0;
    d.cloud = 50.0;
    d.air = 20.0;
    d.humidity = 70.0;
    return d;
}

// The temperature below the air's at which the net surface flux of `d`
// vanishes: the first change of sign from 0 degrees up, then bisection.
// (At the air temperature itself the latent term is set to 0, a point the
// water never reaches from below.)
double equilibrium(const Density& d)
{
    double lo = 0.0;
    while (surfaceFlux(lo + 0.01, d) > 0.0 && lo < d.air - 0.02) lo += 0.01;
    double hi = lo + 0.01;
    for (int i = 0; i < 60; ++i) {
        const double mid = 0.5 * (lo + hi);
        (surfaceFlux(mid, d) > 0.0 ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi);
}

class LakeHeat : public CaseTest {
protected:
    void SetUp() override
    {
        CaseTest::SetUp();
        if (kVtkPython.empty()) GTEST_SKIP() << "no Python with VTK";
    }

    Results runLake(const FlowCase& c, const Build& heat)
    {
        const std::string file = makeCase(
            [&](CalcFile& f) {
                writeFlowCase(f, c);
                writeInterfaceFriction(f, kLayers, 0.01);
                heat(f);
            },
            "lake.cgn");
        const RunResult r = run(kLayerflow, {file}, dir_.string());
        EXPECT_EQ(r.status, 0) << r.output.substr(0, 4000);
        const int outputs = static_cast<int>(std::lround(c.end / c.outputInterval));
        return readResults(file, outputs, {kSurface});
    }
};

// The surface temperature of every node at output t; all nodes alike.
double surface(const Results& r, std::size_t t)
{
    const std::vector<double>& v = r.at(kSurface, t);
    const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
    EXPECT_LT(*hi - *lo, 1e-9) << r.times[t];
    return v.front();
}

TEST_F(LakeHeat, ConstantSunshineBringsTheSurfaceToItsBalance)
{
    const Density d = lakeWater();
    const double te = equilibrium(d);
    const FlowCase c = lake(10.0);
    const Results r = runLake(c, [&](CalcFile& f) { writeDensity(f, d); });
    ASSERT_EQ(r.times.size(), 40u);
    const double first = surface(r, 3), dayNine = surface(r, 35), last = surface(r, 39);
    std::printf("equilibrium %.3f C; surface after 1 day %.3f C, 9 days %.3f C, 10 days %.3f C\n", te, first, dayNine,
                last);
    EXPECT_GT(te, 15.0);
    EXPECT_LT(te, d.air);                       // the evaporation into air of 70 % holds the water below the air
    EXPECT_GT(first, 15.5);                     // the sun warms the cold water
    EXPECT_NEAR(last, te, 1.0);                 // at the balance within 10 days
    EXPECT_LT(std::fabs(last - dayNine), 0.05); // and steady there
    for (std::size_t t = 0; t < r.times.size(); ++t) EXPECT_LT(surface(r, t), te + 1.0) << r.times[t];
}

TEST_F(LakeHeat, NightsCoolTheSurface)
{
    // Sunshine in the first half of each day, none in the second: the
    // series steps at noon and at midnight (one second apart).
    const Density d = lakeWater();
    const FlowCase c = lake(2.0);
    const Results r = runLake(c, [&](CalcFile& f) {
        writeDensity(f, d);
        std::vector<double> t, qqs;
        const std::pair<double, double> points[] = {
            {0.0, 300.0}, {0.5 * kDay - 1.0, 300.0}, {0.5 * kDay, 0.0}, {kDay - 1.0, 0.0}};
        for (int day = 0; day <= 2; ++day)
            for (const auto& [at, s] : points) {
                if (day == 2 && at > 0.0) break;
                t.push_back(day * kDay + at);
                qqs.push_back(s);
            }
        const std::size_t n = t.size();
        integer(f, "QS_PARA", 1);
        integer(f, "T_Q_SURF_NUMBER", static_cast<int>(n));
        f.writeFunctional(Scope::top(), "TIME_Q_SURF",
                          {{"LAY_NM03", t},
                           {"TIME_QQS", qqs},
                           {"TIME_QCL", std::vector<double>(n, d.cloud)},
                           {"TIME_QTMP", std::vector<double>(n, d.air)},
                           {"TIME_QSDP", std::vector<double>(n, d.humidity)}});
    });
    ASSERT_EQ(r.times.size(), 8u); // every 6 h: noon of day 1 is entry 1, midnight entry 3, ...
    for (int day = 0; day < 2; ++day) {
        const std::size_t noon = 4 * day + 1, midnight = noon + 2;
        const double start = day == 0 ? 15.0 : surface(r, noon - 2);
        std::printf("day %d: %.3f C at dawn, %.3f C at noon, %.3f C at midnight\n", day + 1, start, surface(r, noon),
                    surface(r, midnight));
        EXPECT_GT(surface(r, noon), start + 0.1) << day;          // the sun warms
        EXPECT_LT(surface(r, noon + 1), surface(r, noon)) << day; // the night cools
        EXPECT_LT(surface(r, midnight), surface(r, noon + 1)) << day;
        EXPECT_LT(surface(r, midnight), surface(r, noon) - 0.1) << day;
    }
}

// A constant solar value at or below 0 clears the budget terms for the
// whole run: the lake at 15 degrees keeps its temperature in every step
// under air 15 degrees warmer, humid and windy, in the three programs
// (through the budget driver: the smallest and largest temperature of the
// wet node layers and the heat the surface gave after every step); the
// least sunshine exchanges, and the warm air heats the lake.
class LakeWithoutSun : public CaseTest {};

TEST_F(LakeWithoutSun, ConstantSolarOfZeroOrLessLeavesTheTemperatureAlone)
{
    for (const char* program : {"layerflow", "layerflow_zonewind", "layerflow_eddy4"})
        for (const double solar : {0.0, -50.0, 1.0}) {
            SCOPED_TRACE(std::string(program) + ", QQS_SURF " + std::to_string(solar));
            const fs::path here = dir_ / (std::string(program) + std::to_string(solar));
            fs::create_directories(here);
            FlowCase c = lake(0.25);
            c.dt = 60.0;
            Density d = lakeWater();
            d.solar = solar;
            d.air = 30.0;
            d.humidity = 90.0;
            writeCase(here / "case.cgn", [&](CalcFile& f) {
                writeFlowCase(f, c);
                writeInterfaceFriction(f, kLayers, 0.01);
                writeDensity(f, d);
                real(f, "WIND_MAG", 5.0);
            });
            const RunResult r =
                run(kBudgetDriver, {program, "case.cgn", "budget.txt", "--extremes", "--heat"}, here.string());
            ASSERT_EQ(r.status, 0) << r.output.substr(0, 2000);
            std::ifstream in(here / "budget.txt");
            std::size_t steps = 0;
            double off = 0.0, high = 15.0, given = 0.0;
            for (std::string line; std::getline(in, line); ++steps) {
                std::istringstream f(line);
                std::vector<double> v;
                for (double x; f >> x;) v.push_back(x);
                ASSERT_EQ(v.size(), 11u) << line;
                off = std::max({off, std::fabs(v[4] - 15.0), std::fabs(v[5] - 15.0)});
                high = std::max(high, v[5]);
                given = v[10];
            }
            EXPECT_EQ(steps, 361u);
            if (solar <= 0.0) {
                EXPECT_LE(off, 1e-12);
                EXPECT_EQ(given, 0.0);
            } else {
                EXPECT_GT(high, 15.5);
                EXPECT_GT(given, 0.0);
            }
        }
}
} // namespace

// A heat-budget series that does not cover the run from START_TIME 0 to
// its end (two days) stops each of the three programs at its start-up with
// the same message, also layerflow_zonewind, whose heat budget is its
// constants: a series from day 1 to day 3 starts after the run, one from 0
// to day 1 ends before it.
class LakeHeatSeries : public CaseTest {};

TEST_F(LakeHeatSeries, ThatDoesNotCoverTheRunStopsEveryProgramAtItsStart)
{
    struct Span {
        double first, last;
        std::string message;
    };
    const std::vector<Span> spans = {
        {kDay, 3.0 * kDay,
         "「時系列の水面熱収支データの開始時間   86400.000  が、計算開始時間       0.000  より遅くなっています"},
        {0.0, kDay,
         "「時系列の水面熱収支データの終了時間   86400.000  が、計算終了時間  172800.000  より早くなっています"}};
    const Density d = lakeWater();
    for (const Span& s : spans) {
        const std::string file = makeCase(
            [&](CalcFile& f) {
                writeFlowCase(f, lake(2.0));
                writeInterfaceFriction(f, kLayers, 0.01);
                writeDensity(f, d);
                integer(f, "QS_PARA", 1);
                integer(f, "T_Q_SURF_NUMBER", 2);
                f.writeFunctional(Scope::top(), "TIME_Q_SURF",
                                  {{"LAY_NM03", {s.first, s.last}},
                                   {"TIME_QQS", {d.solar, d.solar}},
                                   {"TIME_QCL", {d.cloud, d.cloud}},
                                   {"TIME_QTMP", {d.air, d.air}},
                                   {"TIME_QSDP", {d.humidity, d.humidity}}});
            },
            "series.cgn");
        for (const std::string& program : {kLayerflow, kZonewind, kEddy4}) {
            SCOPED_TRACE(program + ", " + s.message);
            const RunResult r = run(program, {file}, dir_.string());
            EXPECT_NE(r.status, 0);
            EXPECT_NE(r.output.find(s.message), std::string::npos) << r.output.substr(0, 2000);
        }
    }
}
