// The graded bed record: the worked examples of deposit and erosion (D =
// 0.25, 15 layers, three classes), the volume of every class through random
// thin deposits and erosions, and a deposit thicker than the whole stack.
#include "SedimentRecord.h"

#include "layerflow/sediment/BedLayers.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <vector>

namespace {

using namespace layerflow;

// One bed layer: its thickness and the fractions of the three classes, which add up to 1 where the
// layer holds material.
struct Layer {
    double t;
    std::array<double, 3> f;
};
using Stack = std::vector<Layer>; // from the top; missing layers are empty

// Each mix differs from the others, so a wrongly shifted or blended layer shows up in the
// fractions.
const std::array<double, 3> kEx{0.5, 0.3, 0.2}, kTr{0.2, 0.2, 0.6}, kL3{0.1, 0.1, 0.8}, kL4{0.3, 0.3, 0.4},
    kL15{0.6, 0.2, 0.2};

// Exchange 0.25, transition 0.1, layers 3 to 14 of kL3 and layer 15 of kL15.
Stack fullStack()
{
    // The thicknesses add up to 0.25 + 0.1 + 12 * 0.25 + 0.25 = 3.6.
    Stack s{{0.25, kEx}, {0.1, kTr}};
    for (int l = 3; l <= 14; ++l) s.push_back({0.25, kL3});
    s.push_back({0.25, kL15});
    return s;
}

// A bed record for node 1 together with the change arrays that the deposit and erosion routines
// take. The record counts layers and classes from 1, the Stack and its arrays from 0.
struct Bed {
    sedtest::Record r{1, 3};
    solver::FArray<double, 1> DZ{1};
    solver::FArray<double, 2> DZK{1, 3};

    explicit Bed(const Stack& s)
    {
        for (std::size_t l = 0; l < s.size(); ++l) {
            r.m.BED_LAYER_THICK(1, int(l) + 1) = s[l].t;
            for (int k = 1; k <= 3; ++k) r.m.BED_FRACTION(1, k, int(l) + 1) = s[l].f[k - 1];
        }
    }
    // A change dz with per-class changes dzk; erosion with BED_CHANGE z and
    // the non-erodible level zmin.
    void change(double dz, std::array<double, 3> dzk, double z = 0.0, double zmin = -10.0)
    {
        DZ(1) = dz;
        for (int k = 1; k <= 3; ++k) DZK(1, k) = dzk[k - 1];
        r.m.BED_CHANGE(1) = z;
        r.m.MOVABLE_DEPTH(1) = zmin;
        // A change of exactly zero goes to the deposit routine, which the case with nothing
        // deposited relies on.
        if (dz >= 0.0) {
            BED_LAYERS_DEPOSIT(r.d, r.m, r.gc, 1, DZ, DZK);
        } else {
            BED_LAYERS_ERODE(r.d, r.m, r.gc, 1, DZ, DZK);
        }
    }
    double t(int l) const { return r.m.BED_LAYER_THICK(1, l); }
    double f(int k, int l) const { return r.m.BED_FRACTION(1, k, l); }
    // Volume of class k over all 15 layers, the sum of thickness times fraction.
    double volume(int k) const
    {
        double v = 0.0;
        for (int l = 1; l <= 15; ++l) v += t(l) * f(k, l);
        return v;
    }
};

// Expects the stack to hold these layers (to six digits) and the rest empty.
void expectStack(const Bed& b, const Stack& want)
{
    for (int l = 1; l <= 15; ++l) {
        SCOPED_TRACE("layer " + std::to_string(l));
        // Layers past the end of the expected stack must have zero fractions as well as zero
        // thickness, so leftovers of a former mix are caught.
        const Layer w = l <= int(want.size()) ? want[l - 1] : Layer{0.0, {0.0, 0.0, 0.0}};
        EXPECT_NEAR(b.t(l), w.t, 1e-6);
        for (int k = 1; k <= 3; ++k) EXPECT_NEAR(b.f(k, l), w.f[k - 1], 1e-6) << "class " << k;
    }
}

// Runs each stack through one change and compares all 15 layers with the expected result.
TEST(BedLayers, WorkedExamples)
{
    struct Case {
        const char* what;
        Stack before;
        double dz;
        std::array<double, 3> dzk;
        double z, zmin;
        Stack after;
    };
    // Eroding 0.05 of class 1 and refilling with 0.05 of kTr gives (0.125 - 0.05 + 0.01) / 0.25 =
    // 0.34. The 0.05 left of the transition joins layer 3: (0.05 * 0.2 + 0.25 * 0.1) / 0.3 =
    // 0.116667. The layers below move up by one, which frees layer 15.
    Stack merged{{0.25, {0.34, 0.34, 0.32}}, {0.3, {0.116667, 0.116667, 0.766667}}};
    for (int l = 3; l <= 13; ++l) merged.push_back({0.25, kL3});
    Stack merged38 = merged;
    merged.push_back({0.25, kL15});
    merged.push_back({0.25, kL15});
    merged38.push_back({0.25, kL15});
    // With the fixed level at -3.8 and the bed at -0.05, 3.75 of material remains. The first 14
    // layers hold 3.55, so layer 15 gets 0.2.
    merged38.push_back({0.2, kL15});
    // Eroding 0.3 removes the exchange layer and 0.05 of the transition. The new exchange layer
    // takes the remaining 0.05 of kTr and 0.2 of kL3: (0.01 + 0.02) / 0.25 = 0.12 for class 1.
    Stack below{{0.25, {0.12, 0.12, 0.76}}};
    for (int l = 2; l <= 12; ++l) below.push_back({0.25, kL3});
    // Of the 3.0 of kL3, 0.2 went to the exchange layer and 2.75 fills layers 2 to 12. The last
    // 0.05 is topped up with 0.2 of kL15: (0.005 + 0.12) / 0.25 = 0.5.
    below.push_back({0.25, {0.5, 0.18, 0.32}});
    Stack below36 = below;
    below.push_back({0.25, kL15});
    below.push_back({0.25, kL15});
    // The fixed level at -3.6 leaves 3.3 below the bed at -0.3; 13 full layers take 3.25 of it.
    below36.push_back({0.05, kL15});
    // A transition of 0.36 plus 0.04 pushed down from the exchange layer makes 0.4, above the
    // limit of 1.5 * 0.25 = 0.375. A full layer of 0.25 splits off and 0.15 stays as transition.
    Stack split = {{0.25, kEx}, {0.36, kTr}, {0.25, kL3}, {0.2, kL4}};
    // The excess of a thin deposit moves down with the old exchange mix, before the new material
    // is blended in. In the overflow case 0.07 of kEx leaves and (0.21 * 0.5 + 0.04) / 0.25 = 0.58
    // remains for class 1. In the erosions below the exchange layer the class changes {1, 1, 1}
    // leave no trace in the expected stacks.
    const std::vector<Case> cases = {
        {"thin deposit", {{0.2, kEx}}, 0.04, {0.04, 0, 0}, 0, -10, {{0.24, {0.583333, 0.25, 0.166667}}}},
        {"overflow", {{0.28, kEx}}, 0.04, {0.04, 0, 0}, 0, -10, {{0.25, {0.58, 0.252, 0.168}}, {0.07, kEx}}},
        {"transition grows",
         {{0.25, kEx}, {0.1, kTr}},
         0.04,
         {0.04, 0, 0},
         0,
         -10,
         {{0.25, {0.58, 0.252, 0.168}}, {0.14, {0.285714, 0.228571, 0.485714}}}},
        {"transition splits",
         split,
         0.04,
         {0.04, 0, 0},
         0,
         -10,
         {{0.25, {0.58, 0.252, 0.168}},
          {0.15, {0.23, 0.21, 0.56}},
          {0.25, {0.23, 0.21, 0.56}},
          {0.25, kL3},
          {0.2, kL4}}},
        {"nothing deposited resets the exchange layer",
         {{0.2, kEx}, {0.1, kTr}},
         0.0,
         {0, 0, 0},
         0,
         -10,
         {{0.25, {0.5, 0.3, 0.2}}, {0.1, kTr}}},
        {"thick deposit",
         {{0.25, kEx}, {0.1, kTr}, {0.25, kL3}, {0.25, kL4}},
         0.3,
         {0.21, 0.09, 0},
         0,
         -10,
         {{0.25, {0.7, 0.3, 0}},
          {0.25, {0.54, 0.3, 0.16}},
          {0.25, {0.22, 0.18, 0.6}},
          {0.25, {0.18, 0.18, 0.64}},
          {0.15, kL4}}},
        {"thick deposit on a thin exchange layer",
         {{0.1, kEx}, {0.2, kTr}, {0.25, kL3}},
         0.3,
         {0.3, 0, 0},
         0,
         -10,
         {{0.25, {1, 0, 0}}, {0.15, {(0.05 + 0.05) / 0.15, 0.03 / 0.15, 0.02 / 0.15}}}},
        {"erosion with merge", fullStack(), -0.05, {-0.05, 0, 0}, -0.05, -10, merged},
        {"erosion with merge near the fixed bed", fullStack(), -0.05, {-0.05, 0, 0}, -0.05, -3.8, merged38},
        {"erosion below the exchange layer", fullStack(), -0.3, {1, 1, 1}, -0.3, -10, below},
        {"erosion below the exchange layer near the fixed bed", fullStack(), -0.3, {1, 1, 1}, -0.3, -3.6, below36},
        {"short stack eroded",
         {{0.25, kEx}, {0.25, kTr}, {0.25, kL3}, {0.2, kL4}},
         -0.9,
         {0, 0, 0},
         -0.9,
         -0.95,
         {{0.05, kL4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bed b(c.before);
        b.change(c.dz, c.dzk, c.z, c.zmin);
        expectStack(b, c.after);
    }
}

// Keeps a ledger of the volume of each class and compares it with the record after every step.
TEST(BedLayers, ThinChangesKeepEveryClassVolume)
{
    // A full stack; thin deposits (each class share random, the shares
    // adding up to the deposit) and erosions within the exchange layer
    // (taking the exchange mix). What a split pushes below layer 15 leaves
    // the record; what a merge draws into layer 15 comes from the substrate.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    Bed b(fullStack());
    double z = 0.0;
    int splits = 0, merges = 0;
    std::array<double, 3> expected{b.volume(1), b.volume(2), b.volume(3)};
    for (int step = 0; step < 400; ++step) {
        std::array<double, 3> dzk{};
        const bool deposit = u(rng) < 0.5;
        // Layer 15 is saved before the change because a split pushes it out of the record.
        const double old15t = b.t(15);
        const std::array<double, 3> old15{b.f(1, 15), b.f(2, 15), b.f(3, 15)};
        double dz;
        if (deposit) {
            dz = 0.2 * u(rng);
            std::array<double, 3> w{u(rng), u(rng), u(rng)};
            const double sw = w[0] + w[1] + w[2];
            for (int k = 0; k < 3; ++k) dzk[k] = dz * w[k] / sw;
        } else {
            // Less than 0.2 is removed, so erosion stays within an exchange layer of 0.25.
            dz = -0.2 * u(rng);
            for (int k = 0; k < 3; ++k) dzk[k] = dz * b.f(k + 1, 1);
        }
        z += dz;
        const double oldT2 = b.t(2);
        // The very low fixed level keeps it from limiting what merges draw in at the bottom.
        b.change(dz, dzk, z, -1000.0);
        const bool split = deposit && oldT2 + dz >= widen(1.5f) * 0.25;
        // Without a merge the transition is simply thinner by the eroded amount. The comparison is
        // exact, so it relies on the erosion routine forming the same floating-point sum.
        const bool merge = !deposit && b.t(2) != oldT2 + dz;
        splits += split, merges += merge;
        for (int k = 0; k < 3; ++k) {
            expected[k] += dzk[k];
            // A split costs the old layer 15, while a merge adds the new one, which is therefore
            // read after the change.
            if (split) expected[k] -= old15t * old15[k];
            if (merge) expected[k] += b.t(15) * b.f(k + 1, 15);
        }
        for (int k = 1; k <= 3; ++k) ASSERT_NEAR(b.volume(k), expected[k - 1], 1e-12) << "step " << step;
    }
    // Makes sure the random sequence reached both the split and the merge often enough for the
    // ledger to mean something.
    EXPECT_GT(splits, 10);
    EXPECT_GT(merges, 10);
}

TEST(BedLayers, DepositThickerThanTheStackLeavesItsMixInFullLayers)
{
    for (const double dz : {3.5, 4.0, 3.6}) {
        SCOPED_TRACE(dz);
        Bed b(fullStack());
        b.change(dz, {0.5 * dz, 0.25 * dz, 0.25 * dz});
        double total = 0.0;
        for (int l = 1; l <= 15; ++l) {
            // Fourteen full layers take 3.5. The last one then holds 0 for a deposit of 3.5, 0.1
            // for 3.6, and for 4.0 it is capped at 0.25.
            const double want = l < 15 ? 0.25 : std::min(0.25, dz - 14 * 0.25);
            EXPECT_NEAR(b.t(l), want, 1e-12) << l;
            total += b.t(l);
            for (int k = 1; k <= 3; ++k) EXPECT_NEAR(b.f(k, l), want > 0 ? (k == 1 ? 0.5 : 0.25) : 0.0, 1e-12);
        }
        // The record can hold at most 15 * 0.25 = 3.75, so 0.25 of the deposit of 4.0 is not kept.
        EXPECT_NEAR(total, std::min(dz, 3.75), 1e-12);
    }
}

} // namespace
