// A lock exchange in a closed flat channel, run by the three programs
// through the budget driver: the salt content of the water is kept to
// round-off in every step, its chlorinity within the two waters' values to
// 1e-12 of their difference, the dense water runs out along the bed and the
// light water along the surface at the same speed, near half the long
// internal wave speed (U / sqrt(g' H) of a Boussinesq lock exchange), in
// layerflow and layerflow_zonewind alike; layerflow_eddy4 runs layerflow's
// step bit for bit.
#include "layerflow/testsupport/BasinBudget.h"
#include "layerflow/mixing/Density.h"
#include "layerflow/testsupport/FlowCase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace lftest;

class LockExchange : public CaseTest {
protected:
    void SetUp() override
    {
        CaseTest::SetUp();
        if (kVtkPython.empty()) GTEST_SKIP() << "no Python with VTK";
    }
};

// The channel: 3000 m by 100 m (61 x 3 nodes 50 m apart), flat bed 10 m
// deep in ten layers of 1 m, Manning 0.002 at the bed and between the
// layers, no Coriolis, 15 degrees; chlorinity 5 in the east half and,
// in the west half, the chlorinity whose density is 1.5e-3 higher. Two-second
// steps for two hours, results every 600 s.
constexpr int kNx = 61, kNy = 3, kLayers = 10, kOutputs = 12;
constexpr double kDx = 50.0, kLength = 3000.0, kDepth = 10.0, kRatio = 1.5e-3;
constexpr double kFresh = 5.0;

double salty()
{
    // Chlorinity whose Knudsen density at 15 degrees is kRatio above that of kFresh.
    const double rho = layerflow::KNUDSEN_DENSITY(15.0, kFresh);
    double lo = kFresh, hi = kFresh + 3.0;
    for (int i = 0; i < 100; ++i) {
        const double mid = 0.5 * (lo + hi);
        (layerflow::KNUDSEN_DENSITY(15.0, mid) - rho) / rho < kRatio ? lo = mid : hi = mid;
    }
    return 0.5 * (lo + hi);
}

std::string lockText(const Mesh& mesh)
{
    std::ostringstream s;
    s.precision(17);
    s << "string TITLE \"lock exchange\"\ninteger LYER_NUMBER " << kLayers
      << "\ninteger ICON_01 1\ninteger ICON_02 1\nreal ROUGH_CONST_MN 0.002\nreal START_TIME 0\nreal DLETA_T 2"
         "\nreal END_TIME 7200\nreal UMBO_STR_TIME 0\nreal UMBO_DLT_TIME 600\nreal LATITUDE 0\ninteger LAY_FRX 0\n";
    auto layers = [&](const char* head, int rows, const std::string& row) {
        s << "functional " << head << "\n";
        for (int k = 1; k <= rows; ++k) s << "  " << k << " " << row << "\n";
        s << "end\n";
    };
    layers("LAY_DEP LAY_NM2 DEP_INT", kLayers, "1");
    layers("LAY_MNG LAY_NM4 FRIC_MNG", kLayers - 1, "0.002");
    layers("LAY_ROU LAY_NM1 DEN_INT", kLayers, "1000");
    s << "mesh lock.node lock.ele\nnode-attribute real Elevation\n";
    for (int n = 0; n < mesh.nnode(); ++n) s << -kDepth << "\n";
    s << "node-attribute real DEPTH_00\n";
    for (int n = 0; n < mesh.nnode(); ++n) s << kDepth << "\n";
    // The density model: the regions of the initial fields, horizontal
    // diffusivity 0.1 m2/s, vertical ratio 1e-4, no surface exchange (a
    // constant solar value of 0).
    s << "integer ICON_06 1\ninteger ICON_14 1\nreal WIND_MAG 0\nreal WIND_DIR 0\ninteger DEN_INT_P 1\n"
         "complex DEN_INT_PARA 1 integer DEN_INT_FX 0\n";
    const double cl[2] = {salty(), kFresh};
    for (int g = 2; g <= 3; ++g) {
        s << "complex DEN_INT_PARA " << g << " integer DEN_INT_FX 1\ncomplex DEN_INT_PARA " << g
          << " functional DEN_INT_SET LAY_DEN1 TMP1_INT SAL1_INT\n";
        for (int k = 1; k <= kLayers; ++k) s << "  " << k << " 15 " << cl[g - 2] << "\n";
        s << "end\n";
    }
    s << "node-attribute integer DEN_INT_PARA\n";
    for (double x : mesh.x) s << (x < 0.5 * kLength ? 2 : 3) << "\n";
    s << "integer IDH_PARA 0\ninteger IDV_PARA 1\nreal DEN_RAT_V 1e-4\n";
    layers("IDH_DEN_H LAY_DEN_H DEN_CO_DH", kLayers, "0.1");
    s << "real QQS_SURF 0\nreal QCL_SURF 50\nreal QTMP_SURF 20\nreal QSDP_SURF 70\n";
    return s.str();
}

struct LockRun {
    std::string budget;                  // the budget driver's lines
    std::vector<double> volume, content; // water and chlorinity content, start and every step
    double below = 0.0, above = 0.0;     // the chlorinity beyond its range, in shares of it
    Results results;                     // surface and bottom salinity at the outputs
};

// The leading edge of a front at every output: where the column mean of
// the layer's salinity crosses a tenth of the difference from the water
// it runs into (the bottom front eastwards into fresh water, the surface
// front westwards into salty water).
std::vector<double> frontPositions(const Mesh& mesh, const Results& r, const std::string& name, bool bottom)
{
    const double lo = 0.03 + 1.805 * (kFresh + 0.1 * (salty() - kFresh));
    const double hi = 0.03 + 1.805 * (salty() - 0.1 * (salty() - kFresh));
    std::vector<double> at;
    for (std::size_t t = 0; t < r.times.size(); ++t) {
        std::vector<double> mean(kNx, 0.0);
        for (int n = 0; n < mesh.nnode(); ++n)
            mean[static_cast<std::size_t>(std::lround(mesh.x[n] / kDx))] += r.at(name, t)[n] / kNy;
        double x = -1.0;
        for (int i = 0; i + 1 < kNx; ++i) {
            const double a = mean[i], b = mean[i + 1], edge = bottom ? lo : hi;
            const bool crosses = bottom ? a > edge && b <= edge : a >= edge && b < edge;
            if (crosses && (bottom || x < 0.0)) x = kDx * (i + (a - edge) / (a - b));
        }
        at.push_back(x);
    }
    return at;
}

// The speed of a front over the outputs from 1800 s to 5400 s (least
// squares), over sqrt(g' H).
double froude(const Results& r, const std::vector<double>& x)
{
    double st = 0, sx = 0, n = 0;
    for (std::size_t t = 0; t < r.times.size(); ++t)
        if (r.times[t] >= 1800.0 && r.times[t] <= 5400.0) {
            st += r.times[t];
            sx += x[t];
            ++n;
        }
    double num = 0, den = 0;
    for (std::size_t t = 0; t < r.times.size(); ++t)
        if (r.times[t] >= 1800.0 && r.times[t] <= 5400.0) {
            num += (r.times[t] - st / n) * (x[t] - sx / n);
            den += (r.times[t] - st / n) * (r.times[t] - st / n);
        }
    return std::fabs(num / den) / std::sqrt(9.8 * kRatio * kDepth);
}

TEST_F(LockExchange, KeepsItsSaltAndSendsTwoEqualFronts)
{
    const Mesh mesh = gridMesh(kNx, kNy, kDx, kDx);
    const std::string bottom = "Salinity(" + std::to_string(kLayers) + "th_lay) (1_1000)";
    const std::string surface = "Salinity(1st_lay) (1_1000)";
    std::map<std::string, LockRun> runs;
    for (const char* name : {"layerflow", "layerflow_zonewind", "layerflow_eddy4"}) {
        const std::string program = name;
        SCOPED_TRACE(program);
        const fs::path here = dir_ / program;
        fs::create_directories(here);
        writeTriangleFiles((here / "lock").string(), mesh);
        writeText(here / "case.txt", lockText(mesh));
        const RunResult built = run(kBasinCaseBuilder, {"--force", "case.txt", "case.cgn"}, here.string());
        ASSERT_EQ(built.status, 0) << built.output;
        const RunResult r =
            run(kBudgetDriver, {program, "case.cgn", "budget.txt", "--contents", "--extremes"}, here.string());
        ASSERT_EQ(r.status, 0) << r.output.substr(0, 2000);
        LockRun& lr = runs[program];
        std::ifstream in(here / "budget.txt");
        std::stringstream text;
        text << in.rdbuf();
        lr.budget = text.str();
        // The time, volume, energies, contents of temperature, chlorinity
        // and COD, then the smallest and largest of each.
        std::istringstream lines(lr.budget);
        const double range = salty() - kFresh;
        for (std::string line; std::getline(lines, line);) {
            std::istringstream f(line);
            std::vector<double> v;
            for (double x; f >> x;) v.push_back(x);
            ASSERT_EQ(v.size(), 13u) << line;
            lr.volume.push_back(v[1]);
            lr.content.push_back(v[5]);
            lr.below = std::max(lr.below, (kFresh - v[9]) / range);
            lr.above = std::max(lr.above, (v[10] - salty()) / range);
        }
        ASSERT_EQ(lr.content.size(), 3601u);
        std::printf("%s: chlorinity %.3g below, %.3g above its range\n", name, lr.below, lr.above);
        EXPECT_LE(lr.below, 1e-12);
        EXPECT_LE(lr.above, 1e-12);
        double drift = 0.0;
        for (std::size_t s = 0; s < lr.content.size(); ++s) {
            ASSERT_NEAR(lr.volume[s] / lr.volume[0], 1.0, 1e-12) << s;
            ASSERT_NEAR(lr.content[s] / lr.content[0], 1.0, 1e-9) << "step " << s;
            drift = std::max(drift, std::fabs(lr.content[s] / lr.content[0] - 1.0));
        }
        std::printf("%s: salt content within %.2g of the start's\n", name, drift);
        lr.results = readResults((here / "case.cgn").string(), kOutputs, {surface, bottom});
        ASSERT_EQ(lr.results.times.size(), static_cast<std::size_t>(kOutputs));
    }
    // layerflow_eddy4 takes layerflow's step bit for bit.
    EXPECT_EQ(runs["layerflow_eddy4"].budget, runs["layerflow"].budget);

    double fronts[2][2];
    const char* programs[2] = {"layerflow", "layerflow_zonewind"};
    for (int p = 0; p < 2; ++p) {
        SCOPED_TRACE(programs[p]);
        const Results& r = runs[programs[p]].results;
        const std::vector<double> xb = frontPositions(mesh, r, bottom, true);
        const std::vector<double> xs = frontPositions(mesh, r, surface, false);
        for (std::size_t t = 0; t < r.times.size(); ++t) {
            EXPECT_GT(xb[t], 0.5 * kLength) << r.times[t]; // the dense water runs east along the bed
            EXPECT_GT(xs[t], 0.0) << r.times[t];
            EXPECT_LT(xs[t], 0.5 * kLength) << r.times[t]; // the light water west along the surface
        }
        fronts[p][0] = froude(r, xb);
        fronts[p][1] = froude(r, xs);
        for (double f : fronts[p]) {
            EXPECT_GT(f, 0.4);
            EXPECT_LT(f, 0.6);
        }
        EXPECT_NEAR(fronts[p][0] / fronts[p][1], 1.0, 0.05);
        std::printf("%s: fronts at %.4f (bottom) and %.4f (surface) of sqrt(g' H)\n", programs[p], fronts[p][0],
                    fronts[p][1]);
    }
    for (int f = 0; f < 2; ++f) EXPECT_NEAR(fronts[1][f] / fronts[0][f], 1.0, 0.01) << f;
}

} // namespace
