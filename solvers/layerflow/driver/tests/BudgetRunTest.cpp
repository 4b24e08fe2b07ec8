// The water and the energy of layerflow's runs: closed basins at rest with
// a tilted level in one to five layers keep their volume to round-off and
// lose energy (the table over 2000 steps, five layers over 20,000), and a
// one-layer seiche's first mode never grows.
#include "BasinBudget.h"
#include "FlowCase.h"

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

} // namespace
