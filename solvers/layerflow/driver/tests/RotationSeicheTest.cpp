// Two textbook cases run by each of the three programs through the probe
// driver (layerflow_probe_driver): an inertial current in a frictionless
// closed basin, which must keep its speed and turn at the inertial period,
// and the internal seiche of a basin one element wide (every node on a
// wall), which must keep its first mode and ring near its two-layer period.
#include "layerflow/testsupport/FlowCase.h"
#include "layerflow/testsupport/ModelCase.h"
#include "layerflow/testsupport/RunFilesCase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace lftest;

const std::string kProbeDriver = KELPA_BINARY_DIR "/bin/layerflow_probe_driver";

// The lines of the probe driver's output, one vector of columns a state.
std::vector<std::vector<double>> probeLines(const fs::path& file)
{
    std::vector<std::vector<double>> rows;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        std::istringstream f(line);
        std::vector<double> row;
        for (double v; f >> v;) row.push_back(v);
        if (!row.empty()) rows.push_back(row);
    }
    return rows;
}

// The times at which the series turns from below 0 to 0 or above
// (interpolated between its states).
std::vector<double> upCrossings(const std::vector<double>& t, const std::vector<double>& y)
{
    std::vector<double> up;
    for (std::size_t i = 1; i < y.size(); ++i)
        if (y[i - 1] < 0.0 && y[i] >= 0.0) up.push_back(t[i - 1] - (t[i] - t[i - 1]) * y[i - 1] / (y[i] - y[i - 1]));
    return up;
}

double meanPeriod(const std::vector<double>& up)
{
    return up.size() < 2 ? 0.0 : (up.back() - up.front()) / static_cast<double>(up.size() - 1);
}

class Programs : public CaseTest, public ::testing::WithParamInterface<std::string> {};

// The inertial current. A closed basin 1200 km square (25 x 25 nodes
// 50 km apart), flat, 2 m deep, one layer, Manning 0.0001, at 45 degrees
// north: a wind of 5 m/s from the south for three hours sets the water
// moving (a run that ends with a restart file), then the calm basin runs on
// from that file over ten inertial periods 2 pi / f, with 60-s and 120-s
// steps. The velocity at the middle (node 313) and the energy of the basin
// after every step: the current turns clockwise, u at the period 2 pi / f
// within 1 %; until the waves that the walls send out reach the middle
// (within the second period) it keeps its speed there, never more than
// 0.1 % above the speed after the wind nor 1 % below it; and the basin
// never holds more than 0.1 % above its energy after the wind. (With the Coriolis force of the
// step's start velocities the speed grew by about exp(pi f dt) a period,
// at the middle by 1.9 % in the first period with 60-s steps, 3.9 % with
// 120-s steps, and the energy by 8 % and 53 % over the ten periods.)
TEST_P(Programs, AnInertialCurrentKeepsItsSpeedAndPeriod)
{
    const std::string program = GetParam();
    const double coriolis = 1.45444e-4 * std::sin(45.0 * kPi / 180.0), period = 2.0 * kPi / coriolis,
                 windTime = 3.0 * 3600.0;
    for (const double dt : {60.0, 120.0}) {
        SCOPED_TRACE(program + ", steps of " + std::to_string(dt) + " s");
        FlowCase c;
        c.mesh = gridMesh(25, 25, 5.0e4, 5.0e4);
        c.bed.assign(std::size_t(c.mesh.nnode()), -2.0);
        c.depth.assign(std::size_t(c.mesh.nnode()), 2.0);
        c.layerDepths = {};
        c.manning = 1.0e-4;
        c.latitude = 45.0;
        c.dt = dt;
        c.end = windTime;
        c.outputInterval = windTime;
        const auto wind = [](double speed) {
            return [speed](CalcFile& f) {
                integer(f, "ICON_14", 1);
                real(f, "WIND_MAG", speed);
                real(f, "WIND_DIR", 0.0);
            };
        };
        const std::string windy = makeCase(
            [&](CalcFile& f) { writeFlowCase(f, with(with(c, wind(5.0)), restartOutput("wind.rst"))); }, "wind.cgn");
        const RunResult first = run(kProbeDriver, {program, windy, "wind.txt", "313"}, dir_.string());
        ASSERT_EQ(first.status, 0) << first.output.substr(0, 2000);
        FlowCase calm = with(with(c, wind(0.0)), restartInput("wind.rst"));
        calm.start = windTime;
        calm.end = windTime + dt * std::ceil(10.0 * period / dt);
        calm.firstOutput = calm.end;
        calm.outputInterval = calm.end;
        const std::string file = makeCase([&](CalcFile& f) { writeFlowCase(f, calm); }, "calm.cgn");
        const RunResult r = run(kProbeDriver, {program, file, "probe.txt", "313"}, dir_.string());
        ASSERT_EQ(r.status, 0) << r.output.substr(0, 2000);
        const auto rows = probeLines(dir_ / "probe.txt");
        ASSERT_EQ(rows.size(), static_cast<std::size_t>(std::lround((calm.end - calm.start) / dt)) + 1);
        const double s0 = std::hypot(rows.front()[1], rows.front()[2]), e0 = rows.front()[3];
        ASSERT_GT(s0, 0.1);
        double highest = s0, lowest = s0, energy = e0, turn = 0.0;
        std::vector<double> t, u;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const auto& row = rows[i];
            t.push_back(row[0]);
            u.push_back(row[1]);
            energy = std::max(energy, row[3]);
            if (row[0] > calm.start + period) continue;
            const double s = std::hypot(row[1], row[2]);
            highest = std::max(highest, s);
            lowest = std::min(lowest, s);
            if (i > 0)
                turn += std::atan2(rows[i - 1][1] * row[2] - rows[i - 1][2] * row[1],
                                   rows[i - 1][1] * row[1] + rows[i - 1][2] * row[2]);
        }
        const std::vector<double> up = upCrossings(t, u);
        ASSERT_GE(up.size(), 9u);
        std::printf("%s dt %g: speed after the wind %.5f m/s, first period %+.4f %% .. %+.4f %%, energy at most "
                    "%+.4f %%, at the end %+.2f %%, period %+.4f %% of 2 pi / f\n",
                    program.c_str(), dt, s0, 100.0 * (lowest / s0 - 1.0), 100.0 * (highest / s0 - 1.0),
                    100.0 * (energy / e0 - 1.0), 100.0 * (rows.back()[3] / e0 - 1.0),
                    100.0 * (meanPeriod(up) / period - 1.0));
        EXPECT_NEAR(turn, -2.0 * kPi, 0.01 * 2.0 * kPi); // one clockwise turn in the first period
        EXPECT_LT(highest, 1.001 * s0);
        EXPECT_GT(lowest, 0.99 * s0);
        EXPECT_LT(energy, 1.001 * e0);
        EXPECT_NEAR(meanPeriod(up), period, 0.01 * period);
    }
}

// The internal seiche of a basin one element wide. A closed basin 500 m x
// 25 m (21 x 2 nodes: every node on a wall), flat, 10 m deep, in 20 layers
// of 0.5 m; chlorinity 10 above and 11.46 below an interface at -5 m +
// 0.5 m cos(pi x / L) (the layer it crosses mixed by its share), Manning
// 0.002, 2-s steps, ten periods of the two-layer wave 2 L / sqrt(g' h1 h2 /
// (h1 + h2)) with g' from the densities the program gives the two waters.
// No horizontal diffusion of the density, the vertical 1e-6 m2/s. The
// interface height after every step (each column's heavier water over its
// bed) projected on cos(pi x / L) with the lumped areas: it rings within
// 8 % of that period (+6.05 % in layerflow and layerflow_eddy4, +6.79 % in
// layerflow_zonewind), and its largest value in the tenth period is at
// least 0.44 of that in the first after the start (0.460 and 0.459: the
// shared scheme's loss, the bounded vertical advection's share of it
// included; 0.450 and 0.448 with the horizontal terms bounded but not
// corrected; bed and interface friction take no part in it).
// (In layerflow the two corners of one triangle, which the walls take out
// of the lower layers, kept the density they started with: the mode fell
// to 0.09 of its first swing in the tenth period, +7.4 %.)
TEST_P(Programs, TheInternalSeicheOfABasinOneElementWideKeepsRinging)
{
    const std::string program = GetParam();
    const double L = kSeicheLength, depth = 10.0, low = kSeicheLow, high = kSeicheHigh, amplitude = 0.5;
    const FlowCase c = internalSeicheBasin(2, 0.0);
    // The densities of the two waters first, from a run of one step.
    const std::vector<double> areas = lumpedAreas(c.mesh);
    double norm = 0.0;
    for (int n = 0; n < c.mesh.nnode(); ++n) norm += areas[n] * std::pow(std::cos(kPi * c.mesh.x[n] / L), 2);
    std::ostringstream weights;
    weights.precision(17);
    for (int n = 0; n < c.mesh.nnode(); ++n) weights << areas[n] * std::cos(kPi * c.mesh.x[n] / L) / norm << "\n";
    writeText(dir_ / "weights.txt", weights.str());
    const auto probe = [&](double end) {
        FlowCase run = c;
        run.end = end;
        run.outputInterval = end;
        const std::string file = makeCase([&](CalcFile& f) { writeFlowCase(f, run); });
        const RunResult r = lftest::run(
            kProbeDriver, {program, file, "probe.txt", "1", "weights.txt", std::to_string(low), std::to_string(high)},
            dir_.string());
        EXPECT_EQ(r.status, 0) << r.output.substr(0, 2000);
        return probeLines(dir_ / "probe.txt");
    };
    const auto start = probe(c.dt);
    ASSERT_EQ(start.size(), 2u);
    ASSERT_EQ(start.front().size(), 7u);
    EXPECT_NEAR(start.front()[4], amplitude, 0.01);
    const double light = start.front()[5], heavy = start.front()[6];
    const double reduced = 9.8 * (heavy - light) / heavy, h1 = depth / 2.0, h2 = depth / 2.0;
    const double period = 2.0 * L / std::sqrt(reduced * h1 * h2 / (h1 + h2));
    ASSERT_GT(period, 1000.0);
    const auto rows = probe(c.dt * std::ceil(10.0 * period / c.dt));
    std::vector<double> t, mode;
    for (const auto& row : rows) {
        t.push_back(row[0]);
        mode.push_back(row[4]);
    }
    const std::vector<double> up = upCrossings(t, mode);
    ASSERT_GE(up.size(), 9u);
    double first = 0.0, last = 0.0;
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (t[i] > 0.25 * period && t[i] <= period) first = std::max(first, std::fabs(mode[i]));
        if (t[i] >= t.back() - period) last = std::max(last, std::fabs(mode[i]));
    }
    std::printf("%s: period %.1f s (%+.2f %% of %.1f s), mode %.3f m in the first period, %.3f m in the tenth\n",
                program.c_str(), meanPeriod(up), 100.0 * (meanPeriod(up) / period - 1.0), period, first, last);
    EXPECT_NEAR(meanPeriod(up), period, 0.08 * period);
    EXPECT_GE(last, 0.44 * first);
}

INSTANTIATE_TEST_SUITE_P(ThreePrograms, Programs,
                         ::testing::Values(std::string("layerflow"), std::string("layerflow_zonewind"),
                                           std::string("layerflow_eddy4")),
                         [](const ::testing::TestParamInfo<std::string>& p) { return p.param; });

} // namespace
