// A river mouth of three nodes on the side of a closed basin, as a
// discharge group (IPON_IN 3, and a level and discharge group, IPON_IN 5),
// run through the budget driver: the basin gains the discharge it is given,
// keeps its water while the discharge is 0 and its water swings, keeps its
// salt while no water enters, and lets none of it out with a fresh inflow.
#include "layerflow/testsupport/BasinBudget.h"
#include "layerflow/testsupport/ModelCase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace lftest;

// The basin: 10 km by 4 km (21 x 9 nodes 500 m apart), flat, 10 m deep in
// five layers of 2 m (LAY_FRX 0), Manning 0.02, no Coriolis; the mouth is
// the three nodes in the middle of the west side (1 km), the walls on
// either side in line with it. 20-s steps for 6 hours.
constexpr int kNx = 21, kNy = 9, kLayers = 5;
constexpr double kDx = 500.0, kDepth = 10.0, kEnd = 21600.0, kDt = 20.0;
constexpr double kArea = (kNx - 1) * kDx * (kNy - 1) * kDx;

// The discharge reaches Q over the first 30 minutes; the water the basin
// should have gained by time t.
constexpr double kRamp = 1800.0;
double delivered(double q, double t) { return t <= kRamp ? q * t * t / (2.0 * kRamp) : q * (t - 0.5 * kRamp); }

struct Mouth {
    int kind;         // IPON_IN: 3 discharge, 5 level and discharge
    double discharge; // m3/s
    double swing;     // m: the level at rest a cos(pi x / L)
    bool salt;        // the density model on: chlorinity 16, the river 0
    double kh;        // horizontal diffusivity of the density model
};

FlowCase mouthBasin(const Mouth& mouth)
{
    FlowCase c;
    c.mesh = gridMesh(kNx, kNy, kDx, kDx);
    const double length = (kNx - 1) * kDx;
    for (const double x : c.mesh.x) {
        c.bed.push_back(-kDepth);
        c.depth.push_back(kDepth + mouth.swing * std::cos(kPi * x / length));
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
        if (mouth.salt) writeDensity(f, {temperature, std::vector<double>(kLayers, 16.0), mouth.kh, 1e-5});
        const int middle = kNy / 2;
        f.writeBcNodes("IPON_PARM", 1, {(middle + 1) * kNx + 1, middle * kNx + 1, (middle - 1) * kNx + 1});
        const Scope in = Scope::bc("IPON_PARM", 1);
        f.writeInteger(in, "IPON_IN", mouth.kind);
        const double q = mouth.discharge;
        const std::vector<double> times{0.0, kRamp, 1.0e7}, discharges{0.0, q, q};
        if (mouth.kind == 3) {
            f.writeFunctional(in, "HYDOR_Q", {{"HYDRO_TIME", times}, {"HYDRO_QQ", discharges}});
        } else {
            // The level of the basin as the discharge fills it.
            std::vector<double> levels;
            for (const double t : times) levels.push_back(delivered(q, t) / kArea);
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

// The budget driver's states with --contents: time, volume, the energies,
// the contents of temperature, chlorinity and COD.
struct Budget {
    std::vector<double> time, volume, salt;
};

class DischargeGroup : public CaseTest, public ::testing::WithParamInterface<int> {
protected:
    Budget runMouth(const Mouth& mouth)
    {
        const std::string file = makeCase([&](CalcFile& f) { writeFlowCase(f, mouthBasin(mouth)); });
        const RunResult r = run(kBudgetDriver, {"layerflow", file, "budget.txt", "--contents"}, dir_.string());
        EXPECT_EQ(r.status, 0) << r.output.substr(0, 3000);
        Budget b;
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
        EXPECT_EQ(b.time.size(), static_cast<std::size_t>(std::lround(kEnd / kDt)) + 1);
        return b;
    }
};

// 1000 m3/s: before, the wall condition turned the two end nodes' velocity
// along the walls and the mouth passed 0.49 of it (IPON_IN 3; 0.97 with
// IPON_IN 5, whose level made up part of it).
TEST_P(DischargeGroup, TheBasinGainsTheDischarge)
{
    const Budget b = runMouth({GetParam(), 1000.0, 0.0, false, 0.0});
    ASSERT_FALSE(b.volume.empty());
    const double gained = b.volume.back() - b.volume.front(), given = delivered(1000.0, b.time.back());
    std::printf("IPON_IN %d: gained %.6g m3 of %.6g m3 (%.4f)\n", GetParam(), gained, given, gained / given);
    EXPECT_NEAR(gained / given, 1.0, 0.01);
}

// No discharge while the basin's first seiche (0.2 m) swings past the
// mouth: before, the level the group's nodes took in every step and the
// vertical flow dropped at them lost or made water (3.3e-4 of the volume
// with IPON_IN 3, 1.3e-3 with IPON_IN 5).
TEST_P(DischargeGroup, NoDischargeKeepsTheWater)
{
    const Budget b = runMouth({GetParam(), 0.0, 0.2, false, 0.0});
    double worst = 0.0;
    for (const double v : b.volume) worst = std::max(worst, std::fabs(v / b.volume.front() - 1.0));
    std::printf("IPON_IN %d: volume within %.3g of the start's\n", GetParam(), worst);
    EXPECT_LE(worst, 1e-6);
}

// A basin of chlorinity 16 with a fresh river that gives no water: before,
// the group's node layers were held at 0 at rest, and the gravity current
// that started there took 20 % of the salt in 6 hours.
TEST_P(DischargeGroup, NoDischargeKeepsTheSalt)
{
    const Budget b = runMouth({GetParam(), 0.0, 0.0, true, 0.1});
    double worst = 0.0;
    for (const double s : b.salt) worst = std::max(worst, std::fabs(s / b.salt.front() - 1.0));
    std::printf("IPON_IN %d: salt within %.3g of the start's\n", GetParam(), worst);
    EXPECT_LE(worst, 1e-9);
}

// 1000 m3/s of fresh water into it, no horizontal diffusivity: every node
// layer of the mouth takes water in (the ends, along the walls, neither
// take nor let out), so no salt leaves with water: the salt moves only by
// the level of the group, whose water (fresh) goes to the nodes next to it
// and takes their chlorinity there: 2.0e-3 of the start's gained in 6
// hours with IPON_IN 3 (the mean level of the inner nodes) and 6.0e-4 with
// IPON_IN 5 (the level series). Before, 10 % and 6.8 % were lost.
TEST_P(DischargeGroup, AFreshInflowTakesNoSalt)
{
    const Budget b = runMouth({GetParam(), 1000.0, 0.0, true, 0.0});
    ASSERT_FALSE(b.salt.empty());
    const double lost = 1.0 - b.salt.back() / b.salt.front();
    std::printf("IPON_IN %d: salt lost %.3g of the start's\n", GetParam(), lost);
    EXPECT_LE(std::fabs(lost), 2.5e-3);
}

INSTANTIATE_TEST_SUITE_P(MouthKinds, DischargeGroup, ::testing::Values(3, 5),
                         [](const ::testing::TestParamInfo<int>& p) { return "IponIn" + std::to_string(p.param); });

} // namespace
