// Thacker's planar oscillation in a paraboloid with next to no friction
// (Manning 1e-5), run by each of the three programs through the probe
// driver (layerflow_probe_driver with --levels): the bed -h0 (1 - r^2 / a^2), one layer, the water at rest on a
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
#include <ostream>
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

// A program, the step it runs the basin with, and the figures it keeps
// in each of three periods.
struct FrontRun {
    std::string program;
    double dt;
    double rms[3], westShort[3], eastShort[3];
};

void PrintTo(const FrontRun& r, std::ostream* os) { *os << r.program << " at " << r.dt << " s"; }

class WettingFront : public CaseTest, public ::testing::WithParamInterface<FrontRun> {
protected:
    // Runs the basin on a square grid of `spacing` over |x|, |y| <= a + eta
    // + 2 spacings for `periods` periods of the parameter's steps, the levels
    // every 20 s.
    FrontFigures runBasin(double spacing, int periods)
    {
        const std::string program = GetParam().program;
        const double dt = GetParam().dt;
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
        c.manning = 1e-5; // next to none (a Manning of 0 reads as 0.03)
        c.latitude = 0.0;
        c.dt = dt;
        c.end = c.dt * std::ceil(periods * p.period() / c.dt);
        c.outputInterval = c.end;
        const std::string file = makeCase([&](CalcFile& f) { writeFlowCase(f, c); });
        const int every = static_cast<int>(std::lround(20.0 / dt));
        const RunResult r =
            run(kProbeDriver, {program, file, "levels.txt", "--levels", std::to_string(every)}, dir_.string());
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
        EXPECT_EQ(states, static_cast<std::size_t>(std::lround(c.end / c.dt)) / every + 1);
        for (int q = 0; q < periods; ++q) {
            const std::size_t k = std::size_t(q);
            fig.rms[k] = count[k] > 0.0 ? std::sqrt(sum[k] / count[k]) / p.amplitude() : 1.0;
            fig.westShort[k] = p.a + p.eta + west[k];
            fig.eastShort[k] = p.a + p.eta - east[k];
            std::printf(
                "%s, %.1f s, %.0f m: period %d: level %.2f %% of the amplitude, front %.0f m short to the west, "
                "%.0f m to the east\n",
                program.c_str(), dt, spacing, q + 1, 100.0 * fig.rms[k], fig.westShort[k], fig.eastShort[k]);
        }
        return fig;
    }
};

// 200-m spacing, three periods, next to no friction: the level's error
// grows from period to period, and the front stays one or two nodes (200 or
// 400 m) short of the exact shoreline's reach. Shorter steps halve the
// error: the wet and dry pass runs every 100 steps, so its moves of the
// front come four times as often at 0.5-s steps as at 2-s steps.
TEST_P(WettingFront, FollowsThackersPlanarOscillationAsThePassAllows)
{
    const FrontRun& want = GetParam();
    const FrontFigures f = runBasin(200.0, 3);
    ASSERT_EQ(f.rms.size(), 3u);
    for (std::size_t p = 0; p < 3; ++p) {
        EXPECT_NEAR(f.rms[p], want.rms[p], 0.005) << "period " << p + 1;
        EXPECT_EQ(f.westShort[p], want.westShort[p]) << "period " << p + 1;
        EXPECT_EQ(f.eastShort[p], want.eastShort[p]) << "period " << p + 1;
    }
}

// The three programs alike at 2-s steps; layerflow at 0.5-s steps.
const FrontRun kTwoSeconds{"", 2.0, {0.0962, 0.1532, 0.1900}, {200.0, 200.0, 400.0}, {200.0, 400.0, 400.0}};

FrontRun at2s(const std::string& program)
{
    FrontRun r = kTwoSeconds;
    r.program = program;
    return r;
}

INSTANTIATE_TEST_SUITE_P(
    ThreePrograms, WettingFront,
    ::testing::Values(at2s("layerflow"), at2s("layerflow_zonewind"), at2s("layerflow_eddy4"),
                      FrontRun{
                          "layerflow", 0.5, {0.0514, 0.0820, 0.1149}, {200.0, 200.0, 200.0}, {200.0, 200.0, 200.0}}),
    [](const ::testing::TestParamInfo<FrontRun>& i) {
        return i.param.program + "_" + std::to_string(static_cast<int>(i.param.dt * 10.0)) + "ds";
    });

} // namespace
