#pragma once

// Closed basins at rest with a tilted level, built with the triangulation
// engine and umbo_casebuilder and run by a program through the budget
// driver (layerflow_budget_driver: the program's main with a look at the
// run after every step), and what the water must keep: its volume to
// round-off, and energy that after the basin's first period never stands
// above its start and has decayed at the end.

#include "layerflow/testsupport/ProgramRun.h"

#include "layerflow/testsupport/CaseFile.h"
#include "layerflow/testsupport/Fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace lftest {

inline const std::string kBudgetDriver = KELPA_BINARY_DIR "/bin/layerflow_budget_driver";
inline const std::string kBasinCaseBuilder = LFDRIVER_CASEBUILDER;

struct Basin {
    std::string name;
    Mesh mesh;
};

// A rectangle of 1000 m x 800 m (17 x 17 nodes; two corners of one
// triangle, two of 90 degrees with two), an equilateral triangle of 1000 m
// sides (corners of 60 degrees) and a hexagon with corners of 30, 150, 150,
// 120, 140 and 130 degrees.
inline const std::vector<Basin>& closedBasins()
{
    static const std::vector<Basin> basins = {
        {"rectangle", gridMesh(17, 17, 62.5, 50.0)},
        {"triangle", meshPolygon({{0.0, 0.0}, {1000.0, 0.0}, {500.0, 500.0 * std::sqrt(3.0)}}, 2500.0)},
        {"hexagon",
         meshPolygon({{0.0, 0.0}, {1000.0, 0.0}, {1173.2, 100.0}, {1273.2, 273.2}, {1173.2, 446.4}, {927.9, 535.7}},
                     2000.0)}};
    return basins;
}

// A run of a basin: flat bed 5 m deep, the level tilted by +-`tilt` from
// west to east, `layers` layers (1.5 m each above the lowest, 1 m with five
// layers), Manning 0.025, no wind, no density model.
struct BasinRun {
    int layers = 3;
    int layFrx = 0;
    int steps = 2000;
    double dt = 2.0, depth = 5.0, tilt = 0.05;
};

// The state at the end of the start-up and after every step.
struct Budget {
    std::vector<double> time, volume, energy;
};

inline std::string basinText(const Basin& b, const BasinRun& c)
{
    const double x0 = *std::min_element(b.mesh.x.begin(), b.mesh.x.end());
    const double x1 = *std::max_element(b.mesh.x.begin(), b.mesh.x.end());
    std::ostringstream s;
    s.precision(17);
    s << "string TITLE \"" << b.name << "\"\ninteger LYER_NUMBER " << c.layers
      << "\ninteger ICON_01 1\ninteger ICON_02 1\nreal ROUGH_CONST_MN 0.025\nreal START_TIME 0\nreal DLETA_T " << c.dt
      << "\nreal END_TIME " << c.dt * c.steps << "\nreal UMBO_STR_TIME " << c.dt * c.steps << "\nreal UMBO_DLT_TIME "
      << c.dt * c.steps << "\nreal LATITUDE 35\ninteger LAY_FRX " << c.layFrx
      << "\nfunctional LAY_DEP LAY_NM2 DEP_INT\n";
    for (int k = 1; k <= c.layers; ++k)
        s << "  " << k << " " << (k == c.layers ? 1.0 : c.layers == 5 ? 1.0 : 1.5) << "\n";
    s << "end\nfunctional LAY_MNG LAY_NM4 FRIC_MNG\n";
    for (int k = 1; k <= std::max(c.layers - 1, 1); ++k) s << "  " << k << " 0.01\n";
    s << "end\nfunctional LAY_ROU LAY_NM1 DEN_INT\n";
    for (int k = 1; k <= c.layers; ++k) s << "  " << k << " 1000\n";
    s << "end\nmesh basin.node basin.ele\nnode-attribute real Elevation\n";
    for (int n = 0; n < b.mesh.nnode(); ++n) s << -c.depth << "\n";
    s << "node-attribute real DEPTH_00\n";
    for (double x : b.mesh.x) s << c.depth + c.tilt * (2.0 * (x - x0) / (x1 - x0) - 1.0) << "\n";
    return s.str();
}

// Builds the case in `dir` and runs `program` on it through the budget
// driver.
inline Budget runBasin(const fs::path& dir, const std::string& program, const Basin& b, const BasinRun& c)
{
    writeTriangleFiles((dir / "basin").string(), b.mesh);
    writeText(dir / "case.txt", basinText(b, c));
    const RunResult built = run(kBasinCaseBuilder, {"--force", "case.txt", "case.cgn"}, dir.string());
    EXPECT_EQ(built.status, 0) << built.output;
    const RunResult r = run(kBudgetDriver, {program, "case.cgn", "budget.txt"}, dir.string());
    EXPECT_EQ(r.status, 0) << r.output.substr(0, 2000);
    Budget out;
    std::ifstream in(dir / "budget.txt");
    double t, v, k, p;
    while (in >> t >> v >> k >> p) {
        out.time.push_back(t);
        out.volume.push_back(v);
        out.energy.push_back(k + p);
    }
    EXPECT_EQ(out.time.size(), static_cast<std::size_t>(c.steps) + 1);
    return out;
}

// The period of the basin's first seiche is at most twice its diameter
// over the speed of a long wave, sqrt(g h).
inline double firstPeriod(const Basin& b, double depth)
{
    double d = 0.0;
    for (int i = 0; i < b.mesh.nnode(); ++i)
        for (int j = 0; j < i; ++j) d = std::max(d, std::hypot(b.mesh.x[i] - b.mesh.x[j], b.mesh.y[i] - b.mesh.y[j]));
    return 2.0 * d / std::sqrt(9.8 * depth);
}

// The volume of every state within 1e-9 of the start's; after the first
// period the energy never more than 0.1 % above the start's (the water at
// rest), and below it at the end.
inline void expectWaterKeptAndEnergyLost(const Budget& r, double period)
{
    ASSERT_GE(r.time.size(), 2u);
    const double v0 = r.volume.front(), e0 = r.energy.front();
    double worstVolume = 0.0, worstEnergy = 0.0;
    for (std::size_t i = 0; i < r.time.size(); ++i) {
        worstVolume = std::max(worstVolume, std::fabs(r.volume[i] - v0) / v0);
        if (r.time[i] >= period) worstEnergy = std::max(worstEnergy, r.energy[i] / e0);
    }
    EXPECT_LT(worstVolume, 1e-9);
    EXPECT_LT(worstEnergy, 1.001);
    EXPECT_LT(r.energy.back(), e0);
}

// Every basin with 1, 2, 3 and 5 layers, LAY_FRX 0 and 2, `steps` steps of
// 2 s, run by `program` in folders under `dir`.
inline void expectBasinTable(const fs::path& dir, const std::string& program, int steps)
{
    for (const Basin& b : closedBasins()) {
        for (int layers : {1, 2, 3, 5}) {
            for (int layFrx : {0, 2}) {
                SCOPED_TRACE(b.name + ", " + std::to_string(layers) + " layers, LAY_FRX " + std::to_string(layFrx));
                const fs::path here = dir / (b.name + std::to_string(layers) + std::to_string(layFrx));
                fs::create_directories(here);
                BasinRun c;
                c.layers = layers;
                c.layFrx = layFrx;
                c.steps = steps;
                expectWaterKeptAndEnergyLost(runBasin(here, program, b, c), firstPeriod(b, c.depth));
            }
        }
    }
}

} // namespace lftest
