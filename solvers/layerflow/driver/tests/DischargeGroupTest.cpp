// River mouths on a closed basin: discharge groups (IPON_IN 3, and level
// and discharge groups, IPON_IN 5) of 2 to 17 nodes and over a whole side,
// round a corner of the coast and two of them sharing a node, on coasts
// turned by 0 to 90 degrees, run by the three programs. The basin gains the
// water it is given; without a discharge it keeps its water and its salt;
// a fresh river brings its water and nothing else from the first step on,
// an intake takes the basin's water with what it holds, and every value
// stays between the basin's and the river's. A group of one node, which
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
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace lftest;

// The basin: 800 m by 2000 m (9 x 21 nodes 100 m apart), Manning 0.02, no
// Coriolis, 5-s steps. The mouth lies in the middle of the west side (a
// whole side: all 21 nodes, its ends the basin's corners; round a corner:
// two nodes up the west side, the south-west corner and two along the south
// side), and the mesh is turned about its south-west corner. Every corner of
// the basin is held by one triangle, so that the wall condition holds its
// velocity at 0, but with splitCorners (the south-west and north-east
// corners of two triangles, whose velocity stays along the diagonal).
constexpr int kNx = 9, kNy = 21;
constexpr double kDx = 100.0, kDt = 5.0;
constexpr double kArea = (kNx - 1) * kDx * (kNy - 1) * kDx;
constexpr int kWholeSide = kNy;
constexpr double kSea = 16.0; // chlorinity of the basin (its bottom layer when stratified)

// The discharge: steady, in steps (half of it, then 1.5 times it from 600 s
// and 0.8 times it from 1200 s, each step taken within one time step), or
// an intake of half of it.
enum class Series { Steady, Stepping, Intake };

// The mouth: straight (`nodes` nodes), round the south-west corner of the
// coast (five nodes, the corner in the middle), or two groups of three that
// share their middle node (the north one giving 0.6 of the discharge, the
// south one 0.4).
enum class Layout { Straight, Corner, Shared };

std::vector<double> seriesTimes(Series s)
{
    return s == Series::Stepping ? std::vector<double>{0.0, 600.0, 600.0 + kDt, 1200.0, 1200.0 + kDt, 1.0e7}
                                 : std::vector<double>{0.0, 1.0e7};
}

std::vector<double> seriesDischarges(Series s, double q)
{
    switch (s) {
    case Series::Steady: return {q, q};
    case Series::Stepping: return {0.5 * q, 0.5 * q, 1.5 * q, 1.5 * q, 0.8 * q, 0.8 * q};
    case Series::Intake: return {-0.5 * q, -0.5 * q};
    }
    return {};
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
    double discharge = 100.0;  // m3/s
    double swing = 0.0;        // m: the level at rest a cos(pi x / L)
    bool salt = false;         // density model on: chlorinity kSea in the basin, the river 0
    double kh = 0.0;           // its horizontal diffusion coefficient
    bool splitCorners = false; // the south-west and north-east corners split into two triangles
    bool atCorner = false;     // a straight mouth's south end next to the south-west corner
    Layout layout = Layout::Straight;
    int layers = 2;          // 2: the upper 2 m; 3: 1.5 m, 1.5 m and the rest
    bool ramp = false;       // the bed from 2 m deep at the west side down to 5 m at 400 m; else 5 m
    bool stratified = false; // chlorinity 8, 12, 16 from the top layer down; else kSea in every layer
    double end = 1800.0;     // s
};

std::string describe(const Mouth& m)
{
    char text[240];
    const char* shape = m.layout == Layout::Corner   ? " round the corner"
                        : m.layout == Layout::Shared ? " twice, sharing one"
                                                     : "";
    const char* series = m.series == Series::Steady ? "steady" : m.series == Series::Stepping ? "stepping" : "intake";
    std::snprintf(text, sizeof text, "%s, %d nodes%s%s, %g degrees, IPON_IN %d, %s, Q %g, kh %g%s, %d layers%s%s",
                  m.program.c_str(), m.nodes, shape, m.atCorner ? " at the corner" : "", m.angle, m.kind, series,
                  m.discharge, m.kh, m.splitCorners ? ", corners of two triangles" : "", m.layers,
                  m.ramp ? ", ramped bed" : "", m.stratified ? ", stratified" : "");
    return text;
}

void PrintTo(const Mouth& m, std::ostream* os) { *os << describe(m); }

std::string caseName(const Mouth& m)
{
    std::string name = m.program == "layerflow"            ? "Layerflow"
                       : m.program == "layerflow_zonewind" ? "Zonewind"
                                                           : "Eddy4";
    name += m.layout == Layout::Corner   ? "Corner"
            : m.layout == Layout::Shared ? "SharedNode"
                                         : "Nodes" + std::to_string(m.nodes);
    name += "Turn" + std::to_string(static_cast<int>(m.angle * 10.0 + 0.5) / 10) +
            (std::fmod(m.angle, 1.0) != 0.0 ? "Half" : "") + "IponIn" + std::to_string(m.kind);
    name += m.series == Series::Steady ? "Steady" : m.series == Series::Stepping ? "Stepping" : "Intake";
    if (m.salt && m.layers == 2) name += m.kh == 0.0 ? "NoDiffusion" : "Diffusion";
    if (m.layers == 3) name += std::string(m.ramp ? "Ramped" : "Flat") + (m.stratified ? "Stratified" : "Uniform");
    if (m.atCorner) name += "AtTheCorner";
    if (m.splitCorners) name += "SplitCorners";
    return name;
}

// The node (1-based) at column i, row j.
int node(int i, int j) { return j * kNx + i + 1; }

// The groups' nodes, each in boundary order (the basin on their left).
std::vector<std::vector<int>> groupNodes(const Mouth& m)
{
    switch (m.layout) {
    case Layout::Corner: return {{node(0, 2), node(0, 1), node(0, 0), node(1, 0), node(2, 0)}};
    case Layout::Shared: return {{node(0, 12), node(0, 11), node(0, 10)}, {node(0, 10), node(0, 9), node(0, 8)}};
    case Layout::Straight: break;
    }
    const int top = m.nodes == kWholeSide ? kNy - 1 : m.atCorner ? m.nodes : (kNy - 1) / 2 + m.nodes / 2;
    std::vector<int> nodes;
    for (int j = top; j > top - m.nodes; --j) nodes.push_back(node(0, j));
    return {nodes};
}

// The share of the discharge each group gives.
std::vector<double> groupShares(const Mouth& m)
{
    return m.layout == Layout::Shared ? std::vector<double>{0.6, 0.4} : std::vector<double>{1.0};
}

double bedDepth(const Mouth& m, double x) { return m.ramp ? 2.0 + 3.0 * std::min(x / 400.0, 1.0) : 5.0; }

// The initial chlorinity of layer k (from 1).
double chlorinity(const Mouth& m, int k) { return m.stratified ? 4.0 + 4.0 * k : kSea; }

FlowCase mouthBasin(const Mouth& mouth)
{
    FlowCase c;
    c.mesh = gridMesh(kNx, kNy, kDx, kDx);
    // The cells at the south-west and north-east corners take the other
    // diagonal.
    for (const int cell : {0, (kNy - 1) * (kNx - 1) - 1}) {
        if (mouth.splitCorners) break;
        const int a = (cell / (kNx - 1)) * kNx + cell % (kNx - 1) + 1, b = a + 1, d = a + kNx, e = d + 1;
        const std::vector<int> pair{a, b, d, b, e, d};
        std::copy(pair.begin(), pair.end(), c.mesh.triangles.begin() + 6 * cell);
    }
    const double length = (kNx - 1) * kDx, turn = mouth.angle * kPi / 180.0;
    for (std::size_t n = 0; n < c.mesh.x.size(); ++n) {
        const double x = c.mesh.x[n], y = c.mesh.y[n], depth = bedDepth(mouth, x);
        c.bed.push_back(-depth);
        c.depth.push_back(depth + mouth.swing * std::cos(kPi * x / length));
        c.mesh.x[n] = x * std::cos(turn) - y * std::sin(turn);
        c.mesh.y[n] = x * std::sin(turn) + y * std::cos(turn);
    }
    c.layerDepths = mouth.layers == 3 ? std::vector<double>{1.5, 1.5} : std::vector<double>{2.0};
    c.manning = 0.02;
    c.latitude = 0.0;
    c.dt = kDt;
    c.end = mouth.end;
    c.outputInterval = mouth.layers == 3 ? 300.0 : mouth.end;
    c.firstOutput = c.outputInterval;
    c.extra = [mouth](CalcFile& f) {
        const int layers = mouth.layers;
        writeInterfaceFriction(f, layers, 0.005);
        std::vector<double> numbers, initial;
        for (int k = 1; k <= layers; ++k) {
            numbers.push_back(k);
            initial.push_back(chlorinity(mouth, k));
        }
        const std::vector<double> temperature(layers, 15.0);
        if (mouth.salt) writeDensity(f, {temperature, initial, mouth.kh, 1e-5});
        const std::vector<std::vector<int>> groups = groupNodes(mouth);
        const std::vector<double> shares = groupShares(mouth);
        for (std::size_t g = 0; g < groups.size(); ++g) {
            const int number = static_cast<int>(g) + 1;
            f.writeBcNodes("IPON_PARM", number, groups[g]);
            const Scope in = Scope::bc("IPON_PARM", number);
            f.writeInteger(in, "IPON_IN", mouth.kind);
            const double q = shares[g] * mouth.discharge;
            const std::vector<double> times = seriesTimes(mouth.series), discharges = seriesDischarges(mouth.series, q);
            if (mouth.kind == 3) {
                f.writeFunctional(in, "HYDOR_Q", {{"HYDRO_TIME", times}, {"HYDRO_QQ", discharges}});
            } else {
                // The level of the basin as the groups fill it.
                std::vector<double> levels;
                for (const double t : times) levels.push_back(given(mouth.series, mouth.discharge, t) / kArea);
                f.writeFunctional(in, "HYDOR_Q_E", {{"TIME_Q_E", times}, {"HYD_Q_E", levels}, {"HYD_Q_Q", discharges}});
            }
            if (mouth.salt) {
                f.writeInteger(in, "IBCON_06", 1);
                f.writeFunctional(
                    in, "TMP_SAL_SET",
                    {{"LAY_NM41", numbers}, {"TMP_BND", temperature}, {"SAL_BND", std::vector<double>(layers, 0.0)}});
            }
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
        EXPECT_EQ(b.time.size(), static_cast<std::size_t>(std::lround(mouth.end / kDt)) + 1) << describe(mouth);
        return b;
    }
};

// Every straight mouth on every coast in layerflow, both kinds and series;
// on a coast turned by 30 degrees in layerflow_zonewind (layerflow_eddy4's
// mouths are in the river table below).
std::vector<Mouth> deliveryTable()
{
    std::vector<Mouth> table;
    for (const std::string program : {"layerflow", "layerflow_zonewind"})
        for (const int nodes : {2, 3, 5, 17, kWholeSide})
            for (const double angle : {0.0, 5.0, 30.0, 45.0, 60.0, 90.0})
                for (const int kind : {3, 5})
                    for (const Series series : {Series::Steady, Series::Stepping})
                        if (program == "layerflow" || angle == 30.0)
                            table.push_back({program, nodes, angle, kind, series});
    return table;
}

class Delivery : public MouthRun, public ::testing::WithParamInterface<Mouth> {};

TEST_P(Delivery, TheBasinGainsTheDischarge)
{
    const Mouth& mouth = GetParam();
    const Budget b = runMouth(mouth);
    ASSERT_FALSE(b.volume.empty());
    const double gained = b.volume.back() - b.written, water = given(mouth.series, mouth.discharge, mouth.end);
    std::printf("%s: gained %.6g of %.6g m3 (%.5f)\n", describe(mouth).c_str(), gained, water, gained / water);
    EXPECT_NEAR(gained / water, 1.0, 0.01) << describe(mouth);
}

INSTANTIATE_TEST_SUITE_P(Mouths, Delivery, ::testing::ValuesIn(deliveryTable()),
                         [](const ::testing::TestParamInfo<Mouth>& p) { return caseName(p.param); });

// A steady mouth into the basin of chlorinity kSea (the river fresh):
// `discharge` m3/s, the basin's first seiche of `swing` m swinging past it,
// the horizontal diffusion coefficient kh.
constexpr double kRiver = 100.0, kNoRiver = 0.0, kSeiche = 0.2, kCalm = 0.0;

Mouth salted(const std::string& program, int nodes, double angle, int kind, double discharge, double swing, double kh)
{
    Mouth m{program, nodes, angle, kind};
    m.discharge = discharge;
    m.swing = swing;
    m.salt = true;
    m.kh = kh;
    return m;
}

// Mouths whose south end is the neighbour of the basin's south-west corner,
// with both corners split into two triangles: a fresh river (`fresh`, the
// horizontal diffusion coefficient 0.1) or a still one (the basin's first
// seiche of 0.2 m swinging past it), on an unturned coast and one turned by
// 30 degrees, in both programs.
void appendSplitCorners(std::vector<Mouth>& table, bool fresh)
{
    for (const std::string program : {"layerflow", "layerflow_zonewind"})
        for (const int nodes : {2, 5})
            for (const double angle : {0.0, 30.0}) {
                Mouth m = fresh ? salted(program, nodes, angle, 3, kRiver, kCalm, 0.1)
                                : salted(program, nodes, angle, 3, kNoRiver, kSeiche, 0.1);
                m.splitCorners = m.atCorner = true;
                table.push_back(m);
            }
}

// A fresh river (1.5 m/s over two nodes down to 1 cm/s over the whole
// side) into the basin of chlorinity kSea, with horizontal diffusion
// coefficients 0 and 0.1, on a coast turned by 30 degrees, in both
// programs.
std::vector<Mouth> freshTable()
{
    std::vector<Mouth> table;
    for (const std::string program : {"layerflow", "layerflow_zonewind"})
        for (const int nodes : {2, 3, 5, 17, kWholeSide})
            for (const int kind : {3, 5})
                for (const double kh : {0.0, 0.1})
                    table.push_back(salted(program, nodes, 30.0, kind, kRiver, kCalm, kh));
    appendSplitCorners(table, true);
    return table;
}

class FreshRiver : public MouthRun, public ::testing::WithParamInterface<Mouth> {};

// The salt from the case as written (the basin at chlorinity kSea), and the
// fresh water (the volume less the salt over kSea) against the water given.
TEST_P(FreshRiver, KeepsTheSaltAndBringsItsWater)
{
    const Mouth& mouth = GetParam();
    const Budget b = runMouth(mouth);
    ASSERT_GE(b.salt.size(), 2u);
    const double start = kSea * b.written;
    double worst = 0.0;
    for (const double s : b.salt) worst = std::max(worst, std::fabs(s / start - 1.0));
    const double fresh = b.volume.back() - b.salt.back() / kSea - (b.written - start / kSea);
    const double water = given(mouth.series, mouth.discharge, mouth.end);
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
            for (const int kind : {3, 5}) table.push_back(salted(program, nodes, 45.0, kind, kNoRiver, kSeiche, 0.1));
    appendSplitCorners(table, false);
    return table;
}

class StillRiver : public MouthRun, public ::testing::WithParamInterface<Mouth> {};

// The water and the salt against the case as written.
TEST_P(StillRiver, KeepsTheWaterAndTheSalt)
{
    const Mouth& mouth = GetParam();
    const Budget b = runMouth(mouth);
    ASSERT_FALSE(b.volume.empty());
    double water = 0.0, salt = 0.0;
    for (std::size_t i = 0; i < b.volume.size(); ++i) {
        water = std::max(water, std::fabs(b.volume[i] / b.written - 1.0));
        salt = std::max(salt, std::fabs(b.salt[i] / (kSea * b.written) - 1.0));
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
    for (const std::string program : {"layerflow", "layerflow_zonewind", "layerflow_eddy4"}) {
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

// ---------------------------------------------------------------------------
// The river's water and values judged from the stored results, from the case
// as written: three layers, over a flat bed or one ramped through them, in a
// basin uniform at kSea or stratified.

// The stored results of every output: the water depth and the chlorinity
// of each layer (from the salinity, 0.03 + 1.805 x chlorinity in the
// results' single-precision constants; NaN where the layer is dry).
struct Stored {
    std::vector<double> times;
    std::vector<std::vector<double>> depth;                   // [output][node]
    std::vector<std::vector<std::vector<double>>> chlorinity; // [output][layer][node]
};

const char* const kSalinityNames[] = {"Salinity(1st_lay) (1_1000)", "Salinity(2nd_lay) (1_1000)",
                                      "Salinity(3rd_lay) (1_1000)"};

Stored readStored(const std::string& file, int layers)
{
    Stored s;
    CalcFile f(file, OpenMode::Read);
    const int count = f.solutionCount();
    for (int step = 1; step <= count; ++step) {
        double t = 0.0;
        EXPECT_TRUE(f.readSolutionTime(step, t));
        std::vector<double> depth;
        EXPECT_TRUE(f.readSolutionValues(step, "Depth (m)", Location::Node, depth));
        std::vector<std::vector<double>> cl(static_cast<std::size_t>(layers));
        for (int k = 0; k < layers; ++k) {
            std::vector<double> salinity;
            EXPECT_TRUE(f.readSolutionValues(step, kSalinityNames[k], Location::Node, salinity));
            for (const double v : salinity)
                cl[static_cast<std::size_t>(k)].push_back(
                    v == 0.0 ? std::nan("") : (v - static_cast<double>(0.03f)) / static_cast<double>(1.805f));
        }
        s.times.push_back(t);
        s.depth.push_back(depth);
        s.chlorinity.push_back(cl);
    }
    return s;
}

// The thicknesses of the layers below the surface layer at a node of
// initial depth d, which they keep (LAY_FRX 0): layer 1 takes 1.5 m, each
// middle layer its 1.5 m of what is left (none where less than HMIN = 0.05
// m is left), the bottom layer the rest.
std::vector<double> lowerLayers(double d)
{
    std::vector<double> h(3, 0.0);
    if (d <= 1.5) return h;
    const double t = d <= 3.0 ? d - 1.5 : 1.5;
    h[1] = t >= 0.05 ? t : 0.0;
    if (d > 3.0) h[2] = d - 3.0;
    return h;
}

// Volume, salt and fresh water (the volume less the salt over kSea) over
// lumped node areas, from the depths and chlorinities of one state.
struct Contents {
    double volume = 0.0, salt = 0.0;
    double fresh() const { return volume - salt / kSea; }
};

class RiverIntoABasin : public CaseTest, public ::testing::WithParamInterface<Mouth> {
protected:
    void SetUp() override
    {
        CaseTest::SetUp();
        c_ = mouthBasin(GetParam());
        areas_ = lumpedAreas(c_.mesh);
        for (const double d : c_.depth) initial_.push_back(static_cast<float>(d));
    }

    Contents contents(const std::vector<double>& depth, const std::vector<std::vector<double>>& cl) const
    {
        Contents s;
        for (std::size_t n = 0; n < areas_.size(); ++n) {
            const std::vector<double> h = lowerLayers(initial_[n]);
            const double top = depth[n] - h[1] - h[2];
            const double thick[3] = {top, h[1], h[2]};
            s.volume += areas_[n] * depth[n];
            for (std::size_t k = 0; k < 3; ++k)
                if (thick[k] > 0.0 && !std::isnan(cl[k][n])) s.salt += areas_[n] * thick[k] * cl[k][n];
        }
        return s;
    }

    // The case as written.
    Contents start() const
    {
        std::vector<std::vector<double>> cl;
        for (int k = 1; k <= 3; ++k) cl.emplace_back(areas_.size(), chlorinity(GetParam(), k));
        return contents(initial_, cl);
    }

    // The nodes next to the groups' nodes that are in no group.
    std::vector<int> firstRing() const
    {
        std::set<int> group, ring;
        for (const auto& g : groupNodes(GetParam())) group.insert(g.begin(), g.end());
        const std::vector<int>& t = c_.mesh.triangles;
        for (std::size_t e = 0; e < t.size(); e += 3)
            for (int a = 0; a < 3; ++a)
                if (group.count(t[e + a]))
                    for (int b = 0; b < 3; ++b)
                        if (!group.count(t[e + b])) ring.insert(t[e + b]);
        return {ring.begin(), ring.end()};
    }

    FlowCase c_;
    std::vector<double> areas_, initial_;
};

// The case of the table: `ramp` and `stratified` as in Mouth, the river
// fresh, an hour of 5-s steps with results every 5 minutes.
Mouth river(const char* program, int nodes, Layout layout, bool ramp, bool stratified, double angle, int kind,
            Series series)
{
    Mouth m = salted(program, nodes, angle, kind, kRiver, kCalm, 0.1);
    m.series = series;
    m.layout = layout;
    m.layers = 3;
    m.ramp = ramp;
    m.stratified = stratified;
    m.end = 3600.0;
    return m;
}

constexpr bool kFlat = false, kRamped = true, kUniform = false, kStratified = true;
constexpr Layout kLine = Layout::Straight;
constexpr Series kSteady = Series::Steady, kStepping = Series::Stepping, kIntake = Series::Intake;

// Every mouth in every program, each row a bed, a basin, a coast, a kind and
// a series, so that each program meets each of them.
const std::vector<Mouth>& riverTable()
{
    static const std::vector<Mouth> table = {
        river("layerflow", 2, kLine, kFlat, kUniform, 0.0, 3, kSteady),
        river("layerflow", 3, kLine, kRamped, kStratified, 22.5, 5, kStepping),
        river("layerflow", 5, kLine, kFlat, kStratified, 73.0, 3, kStepping),
        river("layerflow", 9, kLine, kRamped, kUniform, 0.0, 5, kIntake),
        river("layerflow", 17, kLine, kFlat, kUniform, 22.5, 3, kIntake),
        river("layerflow", kWholeSide, kLine, kRamped, kStratified, 73.0, 5, kSteady),
        river("layerflow", 5, Layout::Corner, kFlat, kStratified, 0.0, 3, kSteady),
        river("layerflow", 5, Layout::Corner, kRamped, kUniform, 73.0, 5, kStepping),
        river("layerflow", 3, Layout::Shared, kFlat, kUniform, 22.5, 3, kStepping),
        river("layerflow", 3, Layout::Shared, kRamped, kStratified, 0.0, 5, kSteady),
        river("layerflow_zonewind", 2, kLine, kRamped, kStratified, 73.0, 5, kStepping),
        river("layerflow_zonewind", 3, kLine, kFlat, kUniform, 0.0, 3, kIntake),
        river("layerflow_zonewind", 5, kLine, kRamped, kUniform, 22.5, 3, kSteady),
        river("layerflow_zonewind", 9, kLine, kFlat, kStratified, 73.0, 5, kSteady),
        river("layerflow_zonewind", 17, kLine, kRamped, kStratified, 0.0, 3, kStepping),
        river("layerflow_zonewind", kWholeSide, kLine, kFlat, kUniform, 22.5, 5, kIntake),
        river("layerflow_zonewind", 5, Layout::Corner, kRamped, kStratified, 22.5, 3, kIntake),
        river("layerflow_zonewind", 3, Layout::Shared, kFlat, kStratified, 73.0, 5, kStepping),
        river("layerflow_eddy4", 2, kLine, kFlat, kStratified, 22.5, 5, kIntake),
        river("layerflow_eddy4", 3, kLine, kRamped, kUniform, 73.0, 3, kSteady),
        river("layerflow_eddy4", 5, kLine, kFlat, kUniform, 0.0, 5, kStepping),
        river("layerflow_eddy4", 9, kLine, kRamped, kStratified, 22.5, 3, kStepping),
        river("layerflow_eddy4", 17, kLine, kFlat, kStratified, 73.0, 5, kSteady),
        river("layerflow_eddy4", kWholeSide, kLine, kRamped, kUniform, 0.0, 3, kSteady),
        river("layerflow_eddy4", 5, Layout::Corner, kFlat, kUniform, 22.5, 5, kSteady),
        river("layerflow_eddy4", 3, Layout::Shared, kRamped, kUniform, 73.0, 3, kIntake),
    };
    return table;
}

// Every run ends 0; the volume gained is the water given to 1 %; a fresh
// river keeps the basin's salt from the case as written to 1e-9 and its
// fresh water grows by the water given to 1 %, an intake takes the
// basin's water at values within its range (a uniform basin stays at its
// chlorinity); no value leaves the range of the initial and the river's;
// and next to a river the surface of the nodes around the mouth is never
// more than 0.1 (in salinity) above its start.
TEST_P(RiverIntoABasin, BringsItsWaterAndItsValues)
{
    const Mouth& mouth = GetParam();
    const std::string file = makeCase([&](CalcFile& f) { writeFlowCase(f, c_); });
    const RunResult r = run(KELPA_BINARY_DIR "/bin/" + mouth.program, {file}, dir_.string());
    ASSERT_EQ(r.status, 0) << describe(mouth) << "\n" << r.output.substr(0, 3000);
    const Stored s = readStored(file, 3);
    ASSERT_EQ(s.times.size(), 12u) << describe(mouth);
    const Contents begin = start();
    const double water = given(mouth.series, mouth.discharge, mouth.end);
    const double low = 0.0, high = mouth.stratified ? 16.0 : kSea, slack = 1e-9 * high;
    double saltWorst = 0.0, outside = 0.0, ringRise = -1e30;
    const std::vector<int> ring = firstRing();
    for (std::size_t i = 0; i < s.times.size(); ++i) {
        const Contents now = contents(s.depth[i], s.chlorinity[i]);
        const double taken = now.volume - begin.volume;
        // A fresh river brings no salt; what an intake takes is kSea a cubic
        // metre in the uniform basin.
        if (mouth.series != Series::Intake)
            saltWorst = std::max(saltWorst, std::fabs(now.salt / begin.salt - 1.0));
        else if (!mouth.stratified)
            saltWorst = std::max(saltWorst, std::fabs((now.salt - begin.salt - kSea * taken) / begin.salt));
        for (const auto& layer : s.chlorinity[i])
            for (const double v : layer)
                if (!std::isnan(v)) outside = std::max({outside, low - v, v - high});
        // The first ring's surface next to a river, for the hour in a
        // uniform basin, for the first half hour in a stratified one (later
        // the river's outflow draws up the layer below next to the mouth).
        const bool judged = mouth.series != Series::Intake && (!mouth.stratified || s.times[i] <= 1800.0 + kDt);
        for (const int n : ring)
            if (judged) ringRise = std::max(ringRise, 1.805 * (s.chlorinity[i][0][n - 1] - chlorinity(mouth, 1)));
    }
    const Contents end = contents(s.depth.back(), s.chlorinity.back());
    const double gained = end.volume - begin.volume, freshGained = end.fresh() - begin.fresh();
    std::printf("%s: gained %.5f of the water given, salt within %.3g, fresh water %.5f of it, %.3g outside the "
                "range, the first ring's surface %.3g above its start\n",
                describe(mouth).c_str(), gained / water, saltWorst, freshGained / water, outside, ringRise);
    EXPECT_NEAR(gained / water, 1.0, 0.01) << describe(mouth);
    EXPECT_LE(saltWorst, 1e-9) << describe(mouth);
    EXPECT_LE(outside, slack) << describe(mouth);
    EXPECT_LE(ringRise, 0.1) << describe(mouth);
    if (mouth.series != Series::Intake) {
        EXPECT_NEAR(freshGained / water, 1.0, 0.01) << describe(mouth);
    } else {
        // The water taken held between the smallest and largest chlorinity
        // of the basin.
        const double held = (end.salt - begin.salt) / gained;
        EXPECT_GE(held, 8.0 - 1e-6) << describe(mouth);
        EXPECT_LE(held, kSea + 1e-6) << describe(mouth);
    }
}

INSTANTIATE_TEST_SUITE_P(Mouths, RiverIntoABasin, ::testing::ValuesIn(riverTable()),
                         [](const ::testing::TestParamInfo<Mouth>& p) { return caseName(p.param); });

} // namespace
