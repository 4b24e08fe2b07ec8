// Thacker's planar oscillation in a frictionless paraboloid, run by each of
// the three programs through the probe driver (layerflow_probe_driver with
// --levels): the bed -h0 (1 - r^2 / a^2), one layer, the water at rest on a
// tilted plane at the start. The exact solution keeps the surface plane,
//   level(x, t) = eta h0 / a^2 (2 x cos(w t) - eta cos^2(w t)),
// with the uniform velocity u = -eta w sin(w t) and w = sqrt(2 g h0) / a; its
// shoreline is the circle of radius a about (eta cos(w t), 0), which swings
// by eta = a / 10 to either side. The wet and dry pass (every 100 steps)
// moves the front by at most one ring of nodes a pass, and only from two
// free wet neighbours: the figures the test pins are those of the pass as
// it stands (FINDINGS.md, "A wetting front in a paraboloid").
#include "layerflow/testsupport/FlowCase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace lftest;

const std::string kProbeDriver = KELPA_BINARY_DIR "/bin/layerflow_probe_driver";

// The basin: a = 4000 m, h0 = 10 m, eta = 400 m; its period 2 pi / w is
// 1795 s.
struct Paraboloid {
    double a = 4000.0, h0 = 10.0, eta = 400.0, g = 9.8;

    double omega() const { return std::sqrt(2.0 * g * h0) / a; }
    double period() const { return 2.0 * M_PI / omega(); }
    double bed(double x, double y) const { return -h0 * (1.0 - (x * x + y * y) / (a * a)); }
    double level(double x, double t) const
    {
        const double c = std::cos(omega() * t);
        return eta * h0 / (a * a) * (2.0 * x * c - eta * c * c);
    }
    // The level's swing at the shoreline of the basin at rest (r = a).
    double amplitude() const { return 2.0 * eta * h0 / a; }
};

// What a run keeps of the exact solution, period by period: the level's
// root-mean-square error over the nodes wet in the run and in the exact
// solution, in shares of the amplitude, and how far the furthest wet node
// on the axis (y = 0) stays short of the exact shoreline's reach a + eta, to
// the west (in the middle of each period) and to the east (at its end).
struct FrontFigures {
    std::vector<double> rms, westShort, eastShort;
};

class WettingFront : public CaseTest, public ::testing::WithParamInterface<std::string> {
protected:
    // Runs the basin on a square grid of `spacing` over |x|, |y| <= a + eta
    // + 2 spacings for `periods` periods of 2-s steps, the levels every 10
    // steps.
    FrontFigures runBasin(double spacing, int periods)
    {
        const Paraboloid p;
        const int half = static_cast<int>(std::ceil((p.a + p.eta) / spacing)) + 2, n = 2 * half + 1;
        FlowCase c;
        c.mesh = gridMesh(n, n, spacing, spacing);
        for (std::size_t i = 0; i < c.mesh.x.size(); ++i) {
            c.mesh.x[i] -= half * spacing;
            c.mesh.y[i] -= half * spacing;
            const double bed = p.bed(c.mesh.x[i], c.mesh.y[i]);
            c.bed.push_back(bed);
            c.depth.push_back(std::max(0.0, p.level(c.mesh.x[i], 0.0) - bed));
        }
        c.layerDepths.clear();
        c.manning = 0.0;
        c.latitude = 0.0;
        c.dt = 2.0;
        c.end = c.dt * std::ceil(periods * p.period() / c.dt);
        c.outputInterval = c.end;
        const std::string file = makeCase([&](CalcFile& f) { writeFlowCase(f, c); });
        const RunResult r = run(kProbeDriver, {GetParam(), file, "levels.txt", "--levels", "10"}, dir_.string());
        EXPECT_EQ(r.status, 0) << r.output.substr(0, 2000);

        FrontFigures fig;
        fig.rms.assign(std::size_t(periods), 0.0);
        fig.westShort.assign(std::size_t(periods), 0.0);
        fig.eastShort.assign(std::size_t(periods), 0.0);
        std::vector<double> sum(std::size_t(periods), 0.0), count(std::size_t(periods), 0.0);
        std::vector<double> west(std::size_t(periods), 0.0), east(std::size_t(periods), 0.0);
        const double T = p.period();
        std::ifstream in(dir_ / "levels.txt");
        std::size_t states = 0;
        for (std::string line; std::getline(in, line);) {
            std::istringstream f(line);
            double t = 0.0;
            f >> t;
            std::vector<double> level;
            for (std::string w; f >> w;) level.push_back(std::strtod(w.c_str(), nullptr));
            if (level.size() != c.mesh.x.size()) continue;
            ++states;
            const int inPeriod = std::min(periods - 1, static_cast<int>(t / T));         // (pT, (p + 1) T]
            const int eastPeriod = std::min(periods - 1, static_cast<int>(t / T - 0.5)); // ((p + 1/2) T, ..]
            for (std::size_t i = 0; i < level.size(); ++i) {
                if (std::isnan(level[i])) continue;
                const double x = c.mesh.x[i], y = c.mesh.y[i], exact = p.level(x, t);
                if (t > 0.0 && exact > p.bed(x, y)) {
                    sum[std::size_t(inPeriod)] += std::pow(level[i] - exact, 2);
                    count[std::size_t(inPeriod)] += 1.0;
                }
                if (y != 0.0 || t <= 0.0) continue;
                west[std::size_t(inPeriod)] = std::min(west[std::size_t(inPeriod)], x);
                if (t > 0.5 * T) east[std::size_t(eastPeriod)] = std::max(east[std::size_t(eastPeriod)], x);
            }
        }
        EXPECT_EQ(states, static_cast<std::size_t>(c.end / c.dt) / 10 + 1);
        for (int q = 0; q < periods; ++q) {
            const std::size_t k = std::size_t(q);
            fig.rms[k] = count[k] > 0.0 ? std::sqrt(sum[k] / count[k]) / p.amplitude() : 1.0;
            fig.westShort[k] = p.a + p.eta + west[k];
            fig.eastShort[k] = p.a + p.eta - east[k];
            std::printf("%s, %.0f m: period %d: level %.2f %% of the amplitude, front %.0f m short to the west, "
                        "%.0f m to the east\n",
                        GetParam().c_str(), spacing, q + 1, 100.0 * fig.rms[k], fig.westShort[k], fig.eastShort[k]);
        }
        return fig;
    }
};

// 200-m spacing, three periods: the level's error grows from period to
// period (14.6, 23.1 and 27.0 % of the amplitude in each of the three
// programs) and the front stays two nodes (400 m) short of the exact
// shoreline's reach on either side, in every period.
TEST_P(WettingFront, FollowsThackersPlanarOscillationAsThePassAllows)
{
    const FrontFigures f = runBasin(200.0, 3);
    ASSERT_EQ(f.rms.size(), 3u);
    const double rms[3] = {0.1458, 0.2312, 0.2703};
    for (std::size_t p = 0; p < 3; ++p) {
        EXPECT_NEAR(f.rms[p], rms[p], 0.005) << "period " << p + 1;
        EXPECT_EQ(f.westShort[p], 400.0) << "period " << p + 1;
        EXPECT_EQ(f.eastShort[p], 400.0) << "period " << p + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(ThreePrograms, WettingFront,
                         ::testing::Values("layerflow", "layerflow_zonewind", "layerflow_eddy4"));

} // namespace
