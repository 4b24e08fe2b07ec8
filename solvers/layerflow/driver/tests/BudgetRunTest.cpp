// The water and the energy of layerflow's runs: closed basins at rest with
// a tilted level in one to five layers keep their volume to round-off and
// lose energy (the table over 2000 steps, five layers over 20,000), a
// one-layer seiche's first mode never grows, a closed basin whose water
// runs up and down a beach keeps its volume through wetting and drying, and
// the level of a beach under a tide follows the tide on average.
#include "layerflow/testsupport/BasinBudget.h"
#include "layerflow/testsupport/FlowCase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace lftest;

class Budgets : public CaseTest {};

TEST_F(Budgets, ClosedBasinsKeepTheirWaterAndLoseEnergy) { expectBasinTable(dir_, "layerflow", 2000); }

// Every basin in five layers whose interfaces follow the surface
// (LAY_FRX 2) over 20,000 steps: 200 re-layering passes.
TEST_F(Budgets, FiveLayersKeepTheirWaterAndLoseEnergyOverTwentyThousandSteps)
{
    for (const Basin& b : closedBasins()) {
        SCOPED_TRACE(b.name);
        const fs::path here = dir_ / b.name;
        fs::create_directories(here);
        BasinRun c;
        c.layers = 5;
        c.layFrx = 2;
        c.steps = 20000;
        expectWaterKeptAndEnergyLost(runBasin(here, "layerflow", b, c), firstPeriod(b, c.depth));
    }
}

// A channel of 1000 m x 100 m (41 x 5 nodes), 10 m deep, its level
// 0.02 m cos(pi x / L) at rest, Manning 0.01, one layer, 30 periods of the
// first seiche (2 L / sqrt(g h), 202 s): the level projected on cos(pi x /
// L) (lumped areas) swings with an amplitude that never grows, with steps
// of 0.5, 1 and 2 s. The amplitude of each half swing is the peak of the
// parabola through the step of the largest |projection| and its two
// neighbours (a hundred steps a period and more).
TEST_F(Budgets, TheFirstSeicheModeNeverGrows)
{
    const double L = 1000.0, a = 0.02, depth = 10.0;
    const Mesh mesh = gridMesh(41, 5, 25.0, 25.0);
    const std::vector<double> areas = lumpedAreas(mesh);
    double norm = 0.0;
    for (int n = 0; n < mesh.nnode(); ++n) norm += areas[n] * std::pow(std::cos(kPi * mesh.x[n] / L), 2);
    std::ostringstream weights;
    weights.precision(17);
    for (int n = 0; n < mesh.nnode(); ++n) weights << areas[n] * std::cos(kPi * mesh.x[n] / L) / norm << "\n";
    writeText(dir_ / "weights.txt", weights.str());
    for (const double dt : {0.5, 1.0, 2.0}) {
        SCOPED_TRACE(dt);
        FlowCase c;
        c.mesh = mesh;
        for (double x : c.mesh.x) {
            c.bed.push_back(-depth);
            c.depth.push_back(depth + a * std::cos(kPi * x / L));
        }
        c.layerDepths = {};
        c.manning = 0.01;
        c.dt = dt;
        c.end = dt * std::ceil(30.0 * 2.0 * L / std::sqrt(9.8 * depth) / dt);
        c.outputInterval = c.end;
        const std::string file = makeCase([&](CalcFile& f) { writeFlowCase(f, c); });
        const RunResult run =
            lftest::run(kBudgetDriver, {"layerflow", file, "budget.txt", "weights.txt"}, dir_.string());
        ASSERT_EQ(run.status, 0) << run.output.substr(0, 2000);
        std::vector<double> mode;
        std::ifstream in(dir_ / "budget.txt");
        for (std::string line; std::getline(in, line);) {
            std::istringstream f(line);
            double t, v, k, p, m;
            if (f >> t >> v >> k >> p >> m) mode.push_back(m);
        }
        ASSERT_EQ(mode.size(), static_cast<std::size_t>(std::lround(c.end / dt)) + 1);
        EXPECT_NEAR(mode.front(), a, 1e-9);
        std::vector<double> peaks;
        for (std::size_t t = 1; t + 1 < mode.size(); ++t) {
            const double y0 = std::fabs(mode[t - 1]), y1 = std::fabs(mode[t]), y2 = std::fabs(mode[t + 1]);
            if (y1 >= y0 && y1 > y2) peaks.push_back(y1 + (y0 - y2) * (y0 - y2) / (8.0 * (2.0 * y1 - y0 - y2)));
        }
        ASSERT_GE(peaks.size(), 59u); // two half swings a period
        EXPECT_LE(peaks.front(), a);
        for (std::size_t i = 1; i < peaks.size(); ++i) EXPECT_LE(peaks[i], peaks[i - 1]) << i;
        EXPECT_GT(peaks.back(), 0.9 * a); // it still swings
    }
}

// The volume, and the fifth column (the weighted sum of the levels), of
// every state of a run of the budget driver.
struct BudgetLines {
    std::vector<double> time, volume, weighted;
};

BudgetLines budgetLines(const fs::path& file)
{
    BudgetLines b;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        std::istringstream f(line);
        double t, v, k, p, w = 0.0;
        if (!(f >> t >> v >> k >> p)) continue;
        f >> w;
        b.time.push_back(t);
        b.volume.push_back(v);
        b.weighted.push_back(w);
    }
    return b;
}

// The beach of FlowCase.h closed at its west end, its level at rest tilted
// from 0.7 m at the west end down to 0.3 m at 400 m: the water runs down
// the beach and up again (its first seiche takes some 200 s). The
// re-layering passes of steps 100, 200 and 300 wet a row of triangles, dry
// it and wet it again. The water of the triangles that turn wet is drawn
// from the deep triangles around them, and that of the triangles that turn
// dry given back to them, in the level update of the step after the pass:
// the volume (lumped areas of the surface list times the depths) of every
// state but those left by a pass is the start's within round-off, in all
// three programs (they share the pass), in one layer and in two whose
// surface layer follows the surface (LAY_FRX 2: the passes also re-layer).
TEST_F(Budgets, ABeachKeepsItsWaterThroughWettingAndDrying)
{
    for (const int layers : {1, 2}) {
        FlowCase c = beach(layers);
        c.extra = nullptr;
        c.layFrx = layers == 1 ? 0 : 2;
        for (std::size_t i = 0; i < c.bed.size(); ++i) c.depth[i] = std::max(0.0, 0.7 - 0.001 * c.mesh.x[i] - c.bed[i]);
        c.end = 2000.0;
        c.firstOutput = 200.0;
        c.outputInterval = 200.0;
        for (const std::string program : {"layerflow", "layerflow_zonewind", "layerflow_eddy4"}) {
            SCOPED_TRACE(program + ", " + std::to_string(layers) + (layers == 1 ? " layer" : " layers"));
            const std::string file = makeCase([&](CalcFile& f) { writeFlowCase(f, c); }, program + ".cgn");
            const RunResult run = lftest::run(kBudgetDriver, {program, file, "budget.txt"}, dir_.string());
            ASSERT_EQ(run.status, 0) << run.output.substr(0, 2000);
            const BudgetLines b = budgetLines(dir_ / "budget.txt");
            ASSERT_EQ(b.volume.size(), 1001u);
            for (std::size_t i = 0; i < b.volume.size(); ++i) {
                if (i % 100 != 0) {
                    ASSERT_NEAR(b.volume[i] / b.volume.front(), 1.0, 1e-12) << b.time[i];
                }
            }
            if (kVtkPython.empty()) continue;
            // Nodes of the row at 240 m (bed 0.5 m, dry at the start) are
            // wet after the first pass, dry after the second and, in one
            // layer, wet after the third (two layers damp the swing more).
            const Results r = readResults(file, 10, {"Depth (m)"});
            ASSERT_EQ(r.times.size(), 10u);
            auto wetInRow = [&](std::size_t t) {
                int wet = 0;
                for (std::size_t n = 0; n < c.bed.size(); ++n)
                    wet += std::fabs(c.mesh.x[n] - 240.0) < 1e-9 && r.at("Depth (m)", t)[n] > 0.0;
                return wet;
            };
            EXPECT_GT(wetInRow(0), 0);
            EXPECT_EQ(wetInRow(1), 0);
            if (layers == 1) {
                EXPECT_GT(wetInRow(2), 0);
            }
        }
    }
}

// The beach of FlowCase.h under its tide (0 to 1 m in two hours and back):
// the basin's own period (210 to 260 s) is short against the tide's, and on
// it the friction of the thin water needs a slope of 1e-4 m over the
// beach, so the water follows the boundary level. Each advance of the front
// sets the basin swinging (the water of the new triangles is drawn in one
// step from the deep triangles around them, which it lowers by 4 to 5 cm),
// by a few centimetres, in swings that friction damps over an hour; a
// 1-d shallow-water model of the beach with a smooth shoreline keeps its
// mean level within 0.7 mm of the boundary's. The mean level of a stretch
// of the beach (lumped areas) over 1200 s is that of the boundary within
// 5 mm: what a free swing of 5 cm with a period of 260 s leaves in a
// 1200-s mean (at most 5 cm x 260 / (pi 1200) = 3.4 mm) and the lag. The
// lower beach (bed 1.9 m to 0.1 m below the start level, always wet) over
// the whole run; the upper beach (0.3 and 0.5 m above it) around high
// water, while the boundary stands at least 0.3 m above its bed. In one
// layer, and in two whose surface layer of 0.5 m follows the surface
// (LAY_FRX 2) in the three programs: there the level rises by up to twice
// the surface layer's thickness above its start.
TEST_F(Budgets, TheLevelOfABeachFollowsTheTideOnAverage)
{
    struct Setup {
        int layers, layFrx;
        const char* program;
    };
    auto tide = [](double t) { return t <= 7200.0 ? t / 7200.0 : t <= 14400.0 ? (14400.0 - t) / 7200.0 : 0.0; };
    struct Stretch {
        const char* name;
        double bedLow, bedHigh, from, to;
    };
    for (const Setup& set : {Setup{1, 0, "layerflow"}, Setup{2, 2, "layerflow"}, Setup{2, 2, "layerflow_zonewind"},
                             Setup{2, 2, "layerflow_eddy4"}}) {
        SCOPED_TRACE(std::string(set.program) + ", " + std::to_string(set.layers) +
                     (set.layers == 1 ? " layer" : " layers"));
        FlowCase c = beach(set.layers);
        c.layFrx = set.layFrx;
        c.end = 18000.0;
        c.outputInterval = 1200.0;
        const std::string file = makeCase([&](CalcFile& f) { writeFlowCase(f, c); });
        const std::vector<double> areas = lumpedAreas(c.mesh);
        for (const Stretch& st :
             {Stretch{"lower beach", -2.0, -0.1, 0.0, 18000.0}, Stretch{"upper beach", 0.2, 0.5, 6000.0, 8400.0}}) {
            SCOPED_TRACE(st.name);
            double area = 0.0;
            for (std::size_t n = 0; n < areas.size(); ++n)
                if (c.bed[n] > st.bedLow && c.bed[n] <= st.bedHigh) area += areas[n];
            std::ostringstream weights;
            weights.precision(17);
            for (std::size_t n = 0; n < areas.size(); ++n)
                weights << (c.bed[n] > st.bedLow && c.bed[n] <= st.bedHigh ? areas[n] / area : 0.0) << "\n";
            writeText(dir_ / "weights.txt", weights.str());
            fs::copy_file(file, dir_ / "run.cgn", fs::copy_options::overwrite_existing);
            const RunResult run =
                lftest::run(kBudgetDriver, {set.program, "run.cgn", "budget.txt", "weights.txt"}, dir_.string());
            ASSERT_EQ(run.status, 0) << run.output.substr(0, 2000);
            const BudgetLines b = budgetLines(dir_ / "budget.txt");
            ASSERT_EQ(b.time.size(), 9001u);
            for (double t0 = st.from; t0 < st.to; t0 += 1200.0) {
                double level = 0.0, boundary = 0.0;
                int count = 0;
                for (std::size_t i = 0; i < b.time.size(); ++i) {
                    if (b.time[i] <= t0 || b.time[i] > t0 + 1200.0) continue;
                    level += b.weighted[i];
                    boundary += tide(b.time[i]);
                    ++count;
                }
                ASSERT_EQ(count, 600);
                EXPECT_NEAR(level / count, boundary / count, 0.005) << "from " << t0 << " s";
            }
        }
    }
}

} // namespace
