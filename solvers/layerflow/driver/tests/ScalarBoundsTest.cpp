// Every transported scalar stays within the range of its initial and
// boundary values, in each of the three programs, run through the budget
// driver (the smallest and largest temperature and chlorinity of the wet
// node layers after every step): the bundled estuary from the example's
// start and from a saltier one, a channel over a sill carrying a
// stratified inflow, an internal seiche in 20 layers; and the two-layer
// tidal beach with the density model and the heat budget, whose lower
// layer thins to centimetres, runs through.
#include "layerflow/testsupport/BasinBudget.h"
#include "layerflow/testsupport/SplitRunCase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace lftest;

// The budget driver's states with --contents --extremes: the time, the
// volume, the energies, the contents of temperature, chlorinity and COD,
// then the smallest and largest temperature, chlorinity and COD.
struct ScalarRun {
    std::vector<double> time, tLow, tHigh, clLow, clHigh;
};

ScalarRun readScalarRun(const fs::path& file)
{
    ScalarRun r;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        std::istringstream f(line);
        std::vector<double> v;
        for (double x; f >> x;) v.push_back(x);
        if (v.size() != 13) continue;
        r.time.push_back(v[0]);
        r.tLow.push_back(v[7]);
        r.tHigh.push_back(v[8]);
        r.clLow.push_back(v[9]);
        r.clHigh.push_back(v[10]);
    }
    return r;
}

struct Range {
    double low, high;
};

// How far the values went beyond a range over every state, in shares of
// the range.
struct Excess {
    double below = 0.0, above = 0.0;
};

Excess excess(const std::vector<double>& low, const std::vector<double>& high, Range r)
{
    Excess e;
    for (std::size_t s = 0; s < low.size(); ++s) {
        e.below = std::max(e.below, (r.low - low[s]) / (r.high - r.low));
        e.above = std::max(e.above, (high[s] - r.high) / (r.high - r.low));
    }
    return e;
}

class ScalarBounds : public CaseTest, public ::testing::WithParamInterface<std::string> {
protected:
    // The program on the case file through the budget driver: its states,
    // `steps` + 1 of them.
    ScalarRun runCase(const std::string& file, int steps)
    {
        const RunResult r =
            run(kBudgetDriver, {GetParam(), file, "budget.txt", "--contents", "--extremes"}, dir_.string());
        EXPECT_EQ(r.status, 0) << r.output.substr(0, 3000);
        ScalarRun s = readScalarRun(dir_ / "budget.txt");
        EXPECT_EQ(s.time.size(), static_cast<std::size_t>(steps) + 1);
        return s;
    }

    // The case text with its mesh files built by umbo_casebuilder into
    // case.cgn of the test's folder.
    std::string buildCase(const std::string& text, const std::string& mesh)
    {
        writeText(dir_ / "case.txt", text);
        const RunResult built =
            run(kBasinCaseBuilder, {"--force", "case.txt", "case.cgn", mesh + ".node", mesh + ".ele"}, dir_.string());
        EXPECT_EQ(built.status, 0) << built.output;
        return path();
    }

    // Chlorinity and, where the case has a range for it, temperature within
    // their ranges to 1e-12 of each range in every state.
    void expectWithin(const ScalarRun& s, const Range* temperature, Range chlorinity)
    {
        const Excess cl = excess(s.clLow, s.clHigh, chlorinity);
        const Excess t = temperature ? excess(s.tLow, s.tHigh, *temperature) : Excess{};
        std::printf("%s: chlorinity %.3g below, %.3g above its range; temperature %.3g below, %.3g above\n",
                    GetParam().c_str(), cl.below, cl.above, t.below, t.above);
        for (const double e : {cl.below, cl.above, t.below, t.above}) EXPECT_LE(e, 1e-12);
    }

    // The bundled estuary (15.5 hours of 3-s steps) with the lower layer's
    // initial chlorinity `lower` (the example's: 15): temperature 17 and 15
    // degrees in the two layers, 18 in the river, 17 and 15 at the sea;
    // chlorinity 5 in the upper layer, 0 in the river, 12 and 18 at the sea.
    void expectEstuaryWithin(double lower)
    {
        const fs::path example = fs::path(KELPA_SOURCE_DIR) / "examples" / "layerflow-estuary";
        for (const char* f : {"estuary.node", "estuary.ele"}) fs::copy_file(example / f, dir_ / f);
        std::string text = readText(example / "case.txt");
        const std::string start = "\n  2 15.0 15.0\n"; // layer 2 of LAY_TTT: temperature, chlorinity
        const std::size_t at = text.find(start);
        ASSERT_NE(at, std::string::npos);
        std::ostringstream row;
        row << "\n  2 15.0 " << lower << "\n";
        text.replace(at, start.size(), row.str());
        const Range temperature{15.0, 18.0};
        expectWithin(runCase(buildCase(text, "estuary"), 18600), &temperature, {0.0, std::max(18.0, lower)});
    }
};

// The example itself: before the vertical advection was bounded, the
// bottom chlorinity rose to 18.53 (2.9 % of the range above the sea's 18)
// and the temperature fell to 14.57 (14 % below the coldest water given).
TEST_P(ScalarBounds, TheEstuaryFromTheExamplesStart) { expectEstuaryWithin(15.0); }

// Started from chlorinity 18 below the upper layer's 5: 19.44 before (8 %
// above).
TEST_P(ScalarBounds, TheEstuaryFromASaltierStart) { expectEstuaryWithin(18.0); }

// A channel of 3000 m by 100 m (61 x 3 nodes 50 m apart), 10 m deep in ten
// layers of 1 m (LAY_FRX 0), over a sill of 2 m (the bed -10 m + 2 m exp(-((x
// - 1500 m) / 200 m)^2)), the lower layers cut by it. 300 m3/s enter at its
// west end (reached over the first 30 minutes) in two waters, 20 degrees
// and chlorinity 2 in the upper five layers, 12 degrees and 12 in the lower
// five, as the channel holds at the start; its east end holds the level 0
// with 16 degrees and chlorinity 7. Horizontal diffusivity 0.1 m2/s with
// the vertical ratio 1e-5, two-second steps for two hours. Before the
// vertical advection was bounded the chlorinity left its range by 7.5 %
// below and 5.9 % above; with the upwind interface value alone, the
// horizontal terms still by 6.9e-6 and 6.4e-6 (the pairs of corners that
// no directional diffusivity couples, across the triangles' diagonals).
// With the explicit vertical diffusion on the interfaces' consistent
// matrices taken before the horizontal flux correction, whose bounds then
// held the new extrema it made, the chlorinity crept 2.2e-7 below and 3.7e-7
// above; its consistent part is now limited with the correction.
TEST_P(ScalarBounds, AStratifiedFlowOverASill)
{
    const int nx = 61, ny = 3, layers = 10;
    const Mesh mesh = gridMesh(nx, ny, 50.0, 50.0);
    FlowCase c;
    c.mesh = mesh;
    for (const double x : mesh.x) {
        c.bed.push_back(-10.0 + 2.0 * std::exp(-std::pow((x - 1500.0) / 200.0, 2)));
        c.depth.push_back(-c.bed.back());
    }
    c.layerDepths.assign(layers - 1, 1.0);
    c.manning = 0.02;
    c.latitude = 0.0;
    c.dt = 2.0;
    c.end = 7200.0;
    c.outputInterval = 7200.0;
    std::vector<int> west, east;
    for (int j = 0; j < ny; ++j) {
        west.push_back(j * nx + 1);
        east.push_back(j * nx + nx);
    }
    c.extra = [&](CalcFile& f) {
        writeInterfaceFriction(f, layers, 0.005);
        std::vector<double> numbers, temperature, chlorinity;
        for (int k = 1; k <= layers; ++k) {
            numbers.push_back(k);
            temperature.push_back(k <= layers / 2 ? 20.0 : 12.0);
            chlorinity.push_back(k <= layers / 2 ? 2.0 : 12.0);
        }
        writeDensity(f, {temperature, chlorinity, 0.1, 1e-5, 0.0, 50.0, 16.0, 70.0});
        const Scope in = Scope::bc("IPON_PARM", 1), out = Scope::bc("IPON_PARM", 2);
        f.writeBcNodes("IPON_PARM", 1, west);
        f.writeInteger(in, "IPON_IN", 3);
        f.writeFunctional(in, "HYDOR_Q", {{"HYDRO_TIME", {0.0, 1800.0, 1.0e7}}, {"HYDRO_QQ", {0.0, 300.0, 300.0}}});
        f.writeInteger(in, "IBCON_06", 1);
        f.writeFunctional(in, "TMP_SAL_SET",
                          {{"LAY_NM41", numbers}, {"TMP_BND", temperature}, {"SAL_BND", chlorinity}});
        f.writeBcNodes("IPON_PARM", 2, east);
        f.writeInteger(out, "IPON_IN", 1);
        writeOneTide(f, out, 12.42, 0.0);
        f.writeInteger(out, "IBCON_06", 1);
        f.writeFunctional(out, "TMP_SAL_SET",
                          {{"LAY_NM41", numbers},
                           {"TMP_BND", std::vector<double>(layers, 16.0)},
                           {"SAL_BND", std::vector<double>(layers, 7.0)}});
    };
    const std::string file = makeCase([&](CalcFile& f) { writeFlowCase(f, c); });
    const Range temperature{12.0, 20.0};
    expectWithin(runCase(file, 3600), &temperature, {2.0, 12.0});
}

// A closed basin of 500 m by 100 m (21 x 5 nodes 25 m apart), flat, 10 m
// deep in 20 layers of 0.5 m, at rest: chlorinity 10 above and 11.46 below
// an interface at -5 m + 0.5 m cos(pi x / 500 m) (density 2e-3 apart),
// Manning 0.002 at the bed and between the layers, horizontal diffusivity
// 0.1 m2/s and 0 (plain advection), the vertical ratio 1e-6; two periods of
// its internal seiche (9000 s of 2-s steps). Before, the chlorinity left its
// range by 45 % of it below and above with 0.1 m2/s, and still by 0.39 %
// with 0 once the vertical advection was bounded. (The temperature, 15
// degrees everywhere, moves only by the surface heat exchange.)
TEST_P(ScalarBounds, AnInternalSeicheInTwentyLayers)
{
    for (const double horizontal : {0.1, 0.0}) {
        SCOPED_TRACE("horizontal diffusivity " + std::to_string(horizontal));
        FlowCase c = internalSeicheBasin(5, horizontal);
        c.end = 9000.0;
        c.outputInterval = 9000.0;
        const std::string file = makeCase([&](CalcFile& f) { writeFlowCase(f, c); });
        expectWithin(runCase(file, 4500), nullptr, {kSeicheLow, kSeicheHigh});
    }
}

// The two-layer tidal beach of the split runs (1000 m, bed -5 to +1 m, a
// tide of 0.4 m over 600 s, one-second steps) with the density model and
// the heat budget (15 degrees and chlorinity 10, at the tide as well;
// sunshine, warm air), 1200 s. Where the lower layer thins out over the
// beach its vertical diffusion number reached 12 (the explicit update holds
// up to 2) and the run stopped with "DO NOT CONVERGE" after 119 s; the
// columns where the explicit update would not hold now diffuse implicitly.
// The chlorinity stays 10, and the heat budget warms the water by less
// than a degree.
TEST_P(ScalarBounds, TheTwoLayerBeachWithTheHeatBudgetRunsThrough)
{
    FlowCase c = with(tidalBeach(2), densityWithHeatBudget(2));
    c.end = 1200.0;
    c.outputInterval = 600.0;
    const std::string file = makeCase([&](CalcFile& f) { writeFlowCase(f, c); });
    const ScalarRun s = runCase(file, 1200);
    ASSERT_FALSE(s.time.empty());
    double warmest = 15.0, coldest = 15.0, chlorinity = 0.0;
    for (std::size_t i = 0; i < s.time.size(); ++i) {
        warmest = std::max(warmest, s.tHigh[i]);
        coldest = std::min(coldest, s.tLow[i]);
        chlorinity = std::max({chlorinity, s.clHigh[i] - 10.0, 10.0 - s.clLow[i]});
    }
    std::printf("%s: temperature %.4f to %.4f degrees, chlorinity within %.3g of 10\n", GetParam().c_str(), coldest,
                warmest, chlorinity);
    EXPECT_GT(coldest, 14.0);
    EXPECT_LT(warmest, 16.0);
    EXPECT_LE(chlorinity, 1e-12 * 10.0);
}

INSTANTIATE_TEST_SUITE_P(ThreePrograms, ScalarBounds,
                         ::testing::Values(std::string("layerflow"), std::string("layerflow_zonewind"),
                                           std::string("layerflow_eddy4")),
                         [](const ::testing::TestParamInfo<std::string>& p) { return p.param; });

} // namespace
