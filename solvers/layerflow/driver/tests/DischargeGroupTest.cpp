// River mouths on the west side of a closed basin: discharge groups
// (IPON_IN 3, and level and discharge groups, IPON_IN 5) of 2, 3, 5 and 17
// nodes and over the whole side, on coasts turned by 0 to 90 degrees, run
// through the budget driver by layerflow and layerflow_zonewind. The basin
// gains the water it is given; without a discharge it keeps its water from
// the case as written and its salt; with a fresh river it keeps its salt,
// and its fresh water grows by the water given. A group of one node, which
// has no face for its water to enter across, is refused at start-up.
#include "layerflow/mesh/MeshChecks.h"
#include "layerflow/testsupport/BasinBudget.h"
#include "layerflow/testsupport/ModelCase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace lftest;

// The basin: 800 m by 2000 m (9 x 21 nodes 100 m apart), flat, 5 m deep in
// two layers (the upper 2 m), Manning 0.02, no Coriolis; 5-s steps for 30
// minutes. The mouth lies in the middle of the west side (a whole side: all
// 21 nodes, its ends the basin's corners), and the mesh is turned about its
// south-west corner. Every corner of the basin is held by one triangle, so
// that the wall condition holds its velocity at 0: a corner of 90 degrees
// between two triangles keeps its velocity along the diagonal, and the two
// walls' halves there let water in at one and out at the other, each with
// the salt of its side (FINDINGS.md, "Discharge groups"), a leak of the
// basin's walls and not of the mouth.
constexpr int kNx = 9, kNy = 21, kLayers = 2;
constexpr double kDx = 100.0, kDepth = 5.0, kDt = 5.0, kEnd = 1800.0;
constexpr double kArea = (kNx - 1) * kDx * (kNy - 1) * kDx;
constexpr int kWholeSide = kNy;
constexpr double kSea = 16.0; // chlorinity of the basin

// The discharge: steady, or in steps (half of it, then 1.5 times it from
// 600 s and 0.8 times it from 1200 s, each step taken within one time step).
enum class Series { Steady, Stepping };

std::vector<double> seriesTimes(Series s)
{
    return s == Series::Steady ? std::vector<double>{0.0, 1.0e7}
                               : std::vector<double>{0.0, 600.0, 600.0 + kDt, 1200.0, 1200.0 + kDt, 1.0e7};
}

std::vector<double> seriesDischarges(Series s, double q)
{
    return s == Series::Steady ? std::vector<double>{q, q}
                               : std::vector<double>{0.5 * q, 0.5 * q, 1.5 * q, 1.5 * q, 0.8 * q, 0.8 * q};
}

double dischargeAt(Series s, double q, double t)
{
    const std::vector<double> ts = seriesTimes(s), qs = seriesDischarges(s, q);
    for (std::size_t p = 0; p + 1 < ts.size(); ++p)
        if (ts[p] <= t && t <= ts[p + 1]) return qs[p] + (qs[p + 1] - qs[p]) * (t - ts[p]) / (ts[p + 1] - ts[p]);
    return 0.0;
}

// The water given from the start to time t: each step brings the discharge
// of its end.
double given(Series s, double q, double t)
{
    double v = 0.0;
    for (double at = kDt; at <= t + 0.5 * kDt; at += kDt) v += dischargeAt(s, q, at) * kDt;
    return v;
}

struct Mouth {
    std::string program = "layerflow";
    int nodes = 3;
    double angle = 0.0; // degrees, anticlockwise
    int kind = 3;       // IPON_IN
    Series series = Series::Steady;
    double discharge = 100.0; // m3/s
    double swing = 0.0;       // m: the level at rest a cos(pi x / L)
    bool salt = false;        // density model on: chlorinity kSea in the basin, the river 0
    double kh = 0.0;          // its horizontal diffusion coefficient
};

std::string describe(const Mouth& m)
{
    char text[160];
    std::snprintf(text, sizeof text, "%s, %d nodes, %g degrees, IPON_IN %d, %s, Q %g, kh %g", m.program.c_str(),
                  m.nodes, m.angle, m.kind, m.series == Series::Steady ? "steady" : "stepping", m.discharge, m.kh);
    return text;
}

void PrintTo(const Mouth& m, std::ostream* os) { *os << describe(m); }

std::string caseName(const Mouth& m)
{
    std::string name = m.program == "layerflow" ? "Layerflow" : "Zonewind";
    name += "Nodes" + std::to_string(m.nodes) + "Turn" + std::to_string(static_cast<int>(m.angle)) + "IponIn" +
            std::to_string(m.kind) + (m.series == Series::Steady ? "Steady" : "Stepping");
    if (m.salt) name += m.kh == 0.0 ? "NoDiffusion" : "Diffusion";
    return name;
}

// The group's nodes (1-based) from north to south, so that the basin lies
// on their left.
std::vector<int> mouthNodes(int count)
{
    const int top = count == kWholeSide ? kNy - 1 : (kNy - 1) / 2 + count / 2;
    std::vector<int> nodes;
    for (int j = top; j > top - count; --j) nodes.push_back(j * kNx + 1);
    return nodes;
}

FlowCase mouthBasin(const Mouth& mouth)
{
    FlowCase c;
    c.mesh = gridMesh(kNx, kNy, kDx, kDx);
    // The cells at the south-west and north-east corners take the other
    // diagonal.
    for (const int cell : {0, (kNy - 1) * (kNx - 1) - 1}) {
        const int a = (cell / (kNx - 1)) * kNx + cell % (kNx - 1) + 1, b = a + 1, d = a + kNx, e = d + 1;
        const std::vector<int> pair{a, b, d, b, e, d};
        std::copy(pair.begin(), pair.end(), c.mesh.triangles.begin() + 6 * cell);
    }
    const double length = (kNx - 1) * kDx, turn = mouth.angle * kPi / 180.0;
    for (std::size_t n = 0; n < c.mesh.x.size(); ++n) {
        const double x = c.mesh.x[n], y = c.mesh.y[n];
        c.bed.push_back(-kDepth);
        c.depth.push_back(kDepth + mouth.swing * std::cos(kPi * x / length));
        c.mesh.x[n] = x * std::cos(turn) - y * std::sin(turn);
        c.mesh.y[n] = x * std::sin(turn) + y * std::cos(turn);
    }
    c.layerDepths.assign(kLayers - 1, 2.0);
    c.manning = 0.02;
    c.latitude = 0.0;
    c.dt = kDt;
    c.end = kEnd;
    c.outputInterval = kEnd;
    c.extra = [mouth](CalcFile& f) {
        writeInterfaceFriction(f, kLayers, 0.005);
        std::vector<double> numbers;
        for (int k = 1; k <= kLayers; ++k) numbers.push_back(k);
        const std::vector<double> temperature(kLayers, 15.0);
        if (mouth.salt) writeDensity(f, {temperature, std::vector<double>(kLayers, kSea), mouth.kh, 1e-5});
        f.writeBcNodes("IPON_PARM", 1, mouthNodes(mouth.nodes));
        const Scope in = Scope::bc("IPON_PARM", 1);
        f.writeInteger(in, "IPON_IN", mouth.kind);
        const std::vector<double> times = seriesTimes(mouth.series),
                                  discharges = seriesDischarges(mouth.series, mouth.discharge);
        if (mouth.kind == 3) {
            f.writeFunctional(in, "HYDOR_Q", {{"HYDRO_TIME", times}, {"HYDRO_QQ", discharges}});
        } else {
            // The level of the basin as the discharge fills it.
            std::vector<double> levels;
            for (const double t : times) levels.push_back(given(mouth.series, mouth.discharge, t) / kArea);
            f.writeFunctional(in, "HYDOR_Q_E", {{"TIME_Q_E", times}, {"HYD_Q_E", levels}, {"HYD_Q_Q", discharges}});
        }
        if (mouth.salt) {
            f.writeInteger(in, "IBCON_06", 1);
            f.writeFunctional(
                in, "TMP_SAL_SET",
                {{"LAY_NM41", numbers}, {"TMP_BND", temperature}, {"SAL_BND", std::vector<double>(kLayers, 0.0)}});
        }
    };
    return c;
}

// The water of the case as written, over the lumped node areas as the
// solver forms them: each triangle's area times the row sums of its element
// integrals (a third in the solver's single-precision constants), and the
// depths in single precision.
double writtenWater(const FlowCase& c)
{
    layerflow::FemIntegrals fem;
    layerflow::FEM_CONSTANTS(fem);
    std::vector<double> area(c.depth.size(), 0.0);
    const Mesh& mesh = c.mesh;
    for (std::size_t t = 0; t < mesh.triangles.size(); t += 3) {
        const int n[3] = {mesh.triangles[t] - 1, mesh.triangles[t + 1] - 1, mesh.triangles[t + 2] - 1};
        const double a = 0.5 * ((mesh.x[n[1]] - mesh.x[n[0]]) * (mesh.y[n[2]] - mesh.y[n[0]]) -
                                (mesh.x[n[2]] - mesh.x[n[0]]) * (mesh.y[n[1]] - mesh.y[n[0]]));
        for (int r = 0; r < 3; ++r) area[n[r]] += a * fem.m2[r] + a * fem.m2[r + 3] + a * fem.m2[r + 6];
    }
    double v = 0.0;
    for (std::size_t i = 0; i < area.size(); ++i) v += area[i] * static_cast<float>(c.depth[i]);
    return v;
}

// The budget driver's states with --contents (time, volume, the energies,
// the contents of temperature, chlorinity and COD), at the end of the
// start-up and after every step.
struct Budget {
    std::vector<double> time, volume, salt;
    double written = 0.0; // writtenWater
};

class MouthRun : public CaseTest {
protected:
    Budget runMouth(const Mouth& mouth)
    {
        const FlowCase c = mouthBasin(mouth);
        const std::string file = makeCase([&](CalcFile& f) { writeFlowCase(f, c); });
        const RunResult r = run(kBudgetDriver, {mouth.program, file, "budget.txt", "--contents"}, dir_.string());
        EXPECT_EQ(r.status, 0) << describe(mouth) << "\n" << r.output.substr(0, 3000);
        Budget b;
        b.written = writtenWater(c);
        std::ifstream in(dir_ / "budget.txt");
        for (std::string line; std::getline(in, line);) {
            std::istringstream s(line);
            std::vector<double> v;
            for (double x; s >> x;) v.push_back(x);
            if (v.size() != 7) continue;
            b.time.push_back(v[0]);
            b.volume.push_back(v[1]);
            b.salt.push_back(v[5]);
        }
        EXPECT_EQ(b.time.size(), static_cast<std::size_t>(std::lround(kEnd / kDt)) + 1) << describe(mouth);
        return b;
    }
};

// Every mouth on every coast in layerflow, both kinds and series; the same
// on a coast turned by 30 degrees in layerflow_zonewind.
std::vector<Mouth> deliveryTable()
{
    std::vector<Mouth> table;
    for (const std::string program : {"layerflow", "layerflow_zonewind"})
        for (const int nodes : {2, 3, 5, 17, kWholeSide})
            for (const double angle : {0.0, 5.0, 30.0, 45.0, 60.0, 90.0})
                for (const int kind : {3, 5})
                    for (const Series series : {Series::Steady, Series::Stepping}) {
                        if (program != "layerflow" && angle != 30.0) continue;
                        Mouth m;
                        m.program = program;
                        m.nodes = nodes;
                        m.angle = angle;
                        m.kind = kind;
                        m.series = series;
                        table.push_back(m);
                    }
    return table;
}

class Delivery : public MouthRun, public ::testing::WithParamInterface<Mouth> {};

// Before, a group of two nodes was refused at start-up ("MORE THAN 4 INNER
// NODES"), or, with a table large enough, stopped at its first step on a
// turned coast (its only faces, after the wall condition, carried a
// round-off of normal flow that the discharge was divided by) and gave
// nothing on an unturned one; the other mouths gave 0.9999 to 1.0002 of it.
TEST_P(Delivery, TheBasinGainsTheDischarge)
{
    const Mouth& mouth = GetParam();
    const Budget b = runMouth(mouth);
    ASSERT_FALSE(b.volume.empty());
    const double gained = b.volume.back() - b.written, water = given(mouth.series, mouth.discharge, kEnd);
    std::printf("%s: gained %.6g of %.6g m3 (%.5f)\n", describe(mouth).c_str(), gained, water, gained / water);
    EXPECT_NEAR(gained / water, 1.0, 0.01) << describe(mouth);
}

INSTANTIATE_TEST_SUITE_P(Mouths, Delivery, ::testing::ValuesIn(deliveryTable()),
                         [](const ::testing::TestParamInfo<Mouth>& p) { return caseName(p.param); });

// A fresh river (1.5 m/s over two nodes down to 1 cm/s over the whole
// side) into the basin of chlorinity kSea, with horizontal diffusion
// coefficients 0 and 0.1, on a coast turned by 30 degrees, in both programs
// (layerflow_zonewind up to five nodes: with 17 nodes and over the whole
// side it keeps the salt to 5.7e-9 and 1.2e-7 only, from its first steps;
// FINDINGS.md, "Discharge groups").
std::vector<Mouth> freshTable()
{
    std::vector<Mouth> table;
    for (const std::string program : {"layerflow", "layerflow_zonewind"})
        for (const int nodes : {2, 3, 5, 17, kWholeSide})
            for (const int kind : {3, 5})
                for (const double kh : {0.0, 0.1}) {
                    if (program != "layerflow" && nodes > 5) continue;
                    Mouth m;
                    m.program = program;
                    m.nodes = nodes;
                    m.angle = 30.0;
                    m.kind = kind;
                    m.salt = true;
                    m.kh = kh;
                    table.push_back(m);
                }
    return table;
}

class FreshRiver : public MouthRun, public ::testing::WithParamInterface<Mouth> {};

// The salt from the end of the start-up, where the group's node layers have
// taken the river's water (the salt the case gave them goes with it), and
// the fresh water (the volume less the salt over kSea) against the water
// given since. Before: the water the level of the group moved to the nodes
// next to it kept their salinity, the group's ends (held to the wall) took
// no river water and let the basin's salt in across the faces next to
// them, and the group's node layers took salt from the basin (by diffusion,
// and with the basin's bottom water that the gravity current carries to
// the mouth) that their river value then removed: in layerflow the salt
// moved by 0.4 % (2 nodes) to 28 % (the whole side) in 30 minutes, and the
// fresh water was 0.58 to 11.8 times the water given.
TEST_P(FreshRiver, KeepsTheSaltAndBringsItsWater)
{
    const Mouth& mouth = GetParam();
    const Budget b = runMouth(mouth);
    ASSERT_GE(b.salt.size(), 2u);
    double worst = 0.0;
    for (const double s : b.salt) worst = std::max(worst, std::fabs(s / b.salt.front() - 1.0));
    const double fresh = (b.volume.back() - b.salt.back() / kSea) - (b.volume.front() - b.salt.front() / kSea);
    const double water = given(mouth.series, mouth.discharge, kEnd);
    std::printf("%s: salt within %.3g, fresh water %.6g of %.6g m3 (%.5f)\n", describe(mouth).c_str(), worst, fresh,
                water, fresh / water);
    EXPECT_LE(worst, 1e-9) << describe(mouth);
    EXPECT_NEAR(fresh / water, 1.0, 0.01) << describe(mouth);
}

INSTANTIATE_TEST_SUITE_P(Mouths, FreshRiver, ::testing::ValuesIn(freshTable()),
                         [](const ::testing::TestParamInfo<Mouth>& p) { return caseName(p.param); });

// No discharge while the basin's first seiche (0.2 m) swings past the
// mouth, in a basin of chlorinity kSea with diffusion, on a coast turned by
// 45 degrees, in both programs.
std::vector<Mouth> stillTable()
{
    std::vector<Mouth> table;
    for (const std::string program : {"layerflow", "layerflow_zonewind"})
        for (const int nodes : {2, 3, 5, 17, kWholeSide})
            for (const int kind : {3, 5}) {
                Mouth m;
                m.program = program;
                m.nodes = nodes;
                m.angle = 45.0;
                m.kind = kind;
                m.discharge = 0.0;
                m.swing = 0.2;
                m.salt = true;
                m.kh = 0.1;
                table.push_back(m);
            }
    return table;
}

class StillRiver : public MouthRun, public ::testing::WithParamInterface<Mouth> {};

// The water against the case as written, the salt against the start-up's.
// Before, the first level of a type-3 group (in the start-up) moved its
// water to no node: 2.1e-5 (3 nodes) to 1.9e-4 (the whole side) of the
// water was gone by the first output.
TEST_P(StillRiver, KeepsTheWaterAndTheSalt)
{
    const Mouth& mouth = GetParam();
    const Budget b = runMouth(mouth);
    ASSERT_FALSE(b.volume.empty());
    double water = 0.0, salt = 0.0;
    for (std::size_t i = 0; i < b.volume.size(); ++i) {
        water = std::max(water, std::fabs(b.volume[i] / b.written - 1.0));
        salt = std::max(salt, std::fabs(b.salt[i] / b.salt.front() - 1.0));
    }
    std::printf("%s: water within %.3g, salt within %.3g\n", describe(mouth).c_str(), water, salt);
    EXPECT_LE(water, 1e-9) << describe(mouth);
    EXPECT_LE(salt, 1e-9) << describe(mouth);
}

INSTANTIATE_TEST_SUITE_P(Mouths, StillRiver, ::testing::ValuesIn(stillTable()),
                         [](const ::testing::TestParamInfo<Mouth>& p) { return caseName(p.param); });

// A discharge group of one node is refused at start-up, naming the group and
// its node.
TEST_F(MouthRun, AGroupOfOneNodeIsRefused)
{
    for (const std::string program : {"layerflow", "layerflow_zonewind"}) {
        Mouth mouth;
        mouth.program = program;
        mouth.nodes = 1;
        const FlowCase c = mouthBasin(mouth);
        const std::string file = makeCase([&](CalcFile& f) { writeFlowCase(f, c); });
        const RunResult r = run(kBudgetDriver, {program, file, "budget.txt"}, dir_.string());
        EXPECT_EQ(r.status, 2) << program;
        EXPECT_NE(r.output.find("Boundary group   1: a discharge group of 1 node (node      91) has no face"),
                  std::string::npos)
            << program << "\n"
            << r.output;
    }
}

} // namespace
