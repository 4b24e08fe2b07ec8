// The start-up coefficient pass on a mesh with linearly varying layer
// thicknesses, three layers on the left half and two on the right.

#include "layerflow/testsupport/LayeredModel.h"

#include "layerflow/mixing/StepCoefficients.h"
#include "layerflow/testsupport/Startup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace layerflow;

// Runs the start-up pass on a small layered mesh and compares the tables it writes with values
// worked out again from thicknesses, areas and integrals. SetUp prepares the model and the shared
// conditions, a test then changes thicknesses, vegetation or friction switches, and only after
// that calls the pass, because the tables reflect the inputs at the time of the call. The block
// tests at the end skip the pass and compare layerTensor4 with tensor4Block directly on the
// fixture's thicknesses.
class StepCoefficients : public ::testing::Test {
protected:
    void SetUp() override
    {
        lftest::buildLayeredModel(lm_, 600.0, 300.0, 60.0, 300.0, 2);
        GlobalConditions& gc = conditions();
        gc.ROUGH_MODE = 1;
        gc.icon(15) = 1;
        ModelArrays& m = *lm_.m;
        // The slopes give a triangle's corners different thicknesses, so a coefficient that takes
        // the wrong corner's value shows. Layer 1 runs from 1.0 at x = 0 to 2.2 at x = 600.
        lm_.setThickness([](double x, double y, int k) { return k == 1 ? 1.0 + 0.002 * x : 0.5 + 0.001 * (x + y); });
        for (int n = 1; n <= lm_.nnode(); ++n) {
            double depth = 0.0;
            // Sums only the layers the node has. At the origin, with three layers, this gives 1.0
            // + 0.5 + 0.5 = 2.0.
            for (int k = 1; k <= m.NODE_NLAYER(n); ++k) depth += m.LAYER_THICK(n, k);
            m.COLUMN_HEIGHT(n, 1) = depth;
        }
        m.ELEM_GN2.fill(gc.GRAVITY * 0.0009);
        m.INTER_STRESS_COEF.fill(0.01);
    }
    lftest::LayeredModel lm_;
};

TEST_F(StepCoefficients, NodeVolumesSumToTheLayerVolumes)
{
    ModelArrays& m = *lm_.m;
    INIT_STEP_COEFFICIENTS(lm_.grid, m, conditions(), constants());
    // The node total scales with the sum of this integral table, so the expected volume uses that
    // sum instead of assuming a value for it.
    double total3 = 0.0;
    for (double v : femIntegrals().m3) total3 += v;
    for (int k = 1; k <= 3; ++k) {
        const double want = lm_.layerVolume(k) * total3;
        EXPECT_NEAR(lm_.layerSum(m.NODE_VOLUME, k), want, 1e-12 * want) << k;
    }
    // Nodes that no three-layer triangle touches have no volume in layer 3.
    int empty = 0;
    for (int n = 1; n <= lm_.nnode(); ++n) {
        if (m.NODE_NLAYER(n) == 3) {
            EXPECT_GT(m.NODE_DT_VOLUME(n, 3), 0.0) << n;
        } else {
            ++empty;
            // A missing layer must give exactly zero, not DT divided by a zero volume.
            EXPECT_EQ(m.NODE_DT_VOLUME(n, 3), 0.0) << n;
            EXPECT_EQ(m.NODE_VOLUME(n, 3), 0.0) << n;
        }
        EXPECT_DOUBLE_EQ(m.NODE_DT_VOLUME(n, 1), conditions().DT / m.NODE_VOLUME(n, 1));
    }
    // Makes sure the two-layer branch above really ran on a good number of nodes.
    EXPECT_GT(empty, 10);
}

TEST_F(StepCoefficients, VegetatedHeightsFillTheColumnFromTheBed)
{
    ModelArrays& m = *lm_.m;
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> frac(0.0, 1.3);
    // Element thicknesses are needed before the pass here, since the vegetation tops are set from
    // them.
    layerThickness(m, constants(), 1, 3);
    for (int i = 1; i <= m.LAYER_NELEM(1); ++i) {
        // Thicknesses go by list position i, vegetation by element number e; mixing the two would
        // pair a triangle with another's vegetation.
        const int e = m.ELEM_LIST(i), nl = m.ACTIVE_ELEM_NLAYER(i);
        double below1 = 0.0; // the layers under the surface layer, summed from the bed up
        // The order of the additions matters: another order could differ in the last bit and leave
        // a sliver of vegetation in layer 1, where exactly zero is expected below.
        for (int k = nl; k >= 2; --k) below1 += m.ELEM_LAYER_THICK(i, k);
        const double depth = below1 + m.ELEM_LAYER_THICK(i, 1);
        // Every fifth triangle ends its vegetation exactly at the interface below layer 1.
        m.VEG_TOP(e) = i % 5 == 0 ? below1 : frac(rng) * depth;
        // Comes after the interface case and overrides it: position 35 is both a fifth and a
        // seventh, and ends up bare.
        if (i % 7 == 0) m.VEG_TOP(e) = 0.0;
    }
    INIT_STEP_COEFFICIENTS(lm_.grid, m, conditions(), constants());
    for (int i = 1; i <= m.LAYER_NELEM(1); ++i) {
        const int e = m.ELEM_LIST(i), nl = m.ACTIVE_ELEM_NLAYER(i);
        double depth = 0.0, veg = 0.0;
        for (int k = 1; k <= nl; ++k) {
            depth += m.ELEM_LAYER_THICK(i, k);
            veg += m.VEG_HEIGHT(e, k);
            EXPECT_GE(m.VEG_HEIGHT(e, k), 0.0);
            EXPECT_LE(m.VEG_HEIGHT(e, k), m.ELEM_LAYER_THICK(i, k));
        }
        // Vegetation taller than the water is cut at the surface. With layers of 1.5, 0.8 and 0.8
        // from the top, a vegetation top of 2.0 gives heights 0.4, 0.8 and 0.8, and a top of 4.0
        // fills the depth of 3.1.
        EXPECT_NEAR(veg, std::min(m.VEG_TOP(e), depth), 1e-12 * depth) << i;
        if (i % 5 == 0 && i % 7 != 0) {
            EXPECT_EQ(m.VEG_HEIGHT(e, 1), 0.0) << i;
        }
    }
}

TEST_F(StepCoefficients, ZeroThicknessAndDepthLeaveEveryCoefficientFinite)
{
    ModelArrays& m = *lm_.m;
    // Node 1 loses its thickness in layer 1 and its depth; the surface layer
    // of a whole corner region is dry.
    for (int n = 1; n <= lm_.nnode(); ++n) {
        if (lm_.x(n) < 40.0 && lm_.y(n) < 40.0) {
            m.LAYER_THICK(n, 1) = 0.0;
            m.COLUMN_HEIGHT(n, 1) = 0.0;
        }
    }
    // Only one corner of this triangle loses layer 2, so its entries mix a zero thickness with
    // nonzero ones.
    m.LAYER_THICK(lm_.grid.ELEM_N1(m.ELEM_LIST(1)), 2) = 0.0;
    INIT_STEP_COEFFICIENTS(lm_.grid, m, conditions(), constants());
    // A failed ASSERT returns from the lambda only, so the tables after a bad one are still
    // checked.
    auto finite = [](const auto& a, const char* name) {
        for (double v : a) ASSERT_TRUE(std::isfinite(v)) << name;
    };
    finite(m.ELEM_MASS_INVH, "ELEM_MASS_INVH");
    finite(m.LAYER_ELEM_MASS, "LAYER_ELEM_MASS");
    finite(m.IFACE_FRICTION, "IFACE_FRICTION");
    finite(m.BED_FRICTION, "BED_FRICTION");
    finite(m.NODE_DT_VOLUME, "NODE_DT_VOLUME");
    finite(m.ELEM_TENSOR4_H, "ELEM_TENSOR4_H");
    finite(m.ELEM_NODE_THICK, "ELEM_NODE_THICK");
    finite(m.LAYER_GRAV_RATIO, "LAYER_GRAV_RATIO"); // PRESS_WEIGHT is their product
    finite(m.VEG_HEIGHT, "VEG_HEIGHT");
}

// ELEM_MASS_INVH by its six symmetric entries: each is the sum of the nine
// entry formula in both orders of its corners, bit for bit (the integrals of
// ELEM_MASS3 are symmetric in the two corners).
TEST_F(StepCoefficients, InverseMassHoldsBothOrdersOfEveryCornerPair)
{
    ModelArrays& m = *lm_.m;
    lftest::fullLayerTables(m);
    m.LAYER_THICK(lm_.grid.ELEM_N1(m.ELEM_LIST(1)), 2) = 0.0;
    INIT_STEP_COEFFICIENTS(lm_.grid, m, conditions(), constants());
    int checked = 0;
    for (int i = 1; i <= m.LAYER_NELEM(1); ++i) {
        const int e = m.ELEM_LIST(i);
        const int n[3] = {m.ELEM_LIST_NODES(i, 1), m.ELEM_LIST_NODES(i, 2), m.ELEM_LIST_NODES(i, 3)};
        for (int k = 1; k <= m.ACTIVE_ELEM_NLAYER(i); ++k)
            for (int r = 1; r <= 3; ++r)
                for (int c = 1; c <= 3; ++c) {
                    double inv = 0.0;
                    for (int q = 1; q <= 3; ++q) {
                        const double h = m.LAYER_THICK(n[q - 1], k);
                        // A dry corner drops out of the sum and the others stay: thicknesses 1,
                        // 0.5 and 0 give the first integral plus twice the second. The corners are
                        // added in the order 1, 2, 3, which the exact comparison relies on.
                        if (h != 0.0) inv += m.ELEM_MASS3(e, r, c, q) / h;
                    }
                    ASSERT_EQ(m.ELEM_MASS_INVH(i, symmetricSlot(r, c), k), inv)
                        << i << " " << r << " " << c << " " << k;
                    ++checked;
                }
    }
    EXPECT_GT(checked, 0);
}

TEST_F(StepCoefficients, FrictionForms)
{
    ModelArrays& m = *lm_.m;
    GlobalConditions& gc = conditions();
    m.ELEM_MANNING.fill(0.02);
    gc.ROUGH_MODE = 3;
    gc.LAY_FRC_PARA = 1;
    INIT_STEP_COEFFICIENTS(lm_.grid, m, conditions(), constants());
    EXPECT_EQ(m.BED_FRICTION(1), 0.02);
    EXPECT_EQ(m.IFACE_FRICTION(1, 1), 0.01);
    gc.ROUGH_MODE = 5;
    gc.LAY_FRC_PARA = 0;
    INIT_STEP_COEFFICIENTS(lm_.grid, m, conditions(), constants());
    // The second call must overwrite the 0.02 left by the first, not merely skip the table.
    EXPECT_EQ(m.BED_FRICTION(1), 0.0);
    const double h = m.ELEM_LAYER_THICK(1, 1);
    // Here the interface coefficient enters squared, 0.01 * 0.01 = 1e-4, and is scaled by the
    // layer thickness; with LAY_FRC_PARA at 1 it was taken as it stands.
    EXPECT_DOUBLE_EQ(m.IFACE_FRICTION(1, 1), gc.GRAVITY * 1e-4 * std::pow(h, -constants().ONE_THIRD));
}

// The density terms form ELEM_TENSOR4_H block by block where they read it:
// a block of any start and length holds the entries of the full table, bit
// for bit, in either index form.
struct Tensor4Case {
    const char* name;
    Tensor4Index index;
    // Number of list positions formed per tensor4Block call.
    std::int32_t block;
};

void PrintTo(const Tensor4Case& c, std::ostream* os) { *os << c.name; }

// Adds the parameter through WithParamInterface because StepCoefficients already brings the Test
// base.
class Tensor4Blocks : public StepCoefficients, public ::testing::WithParamInterface<Tensor4Case> {};

TEST_P(Tensor4Blocks, HoldTheEntriesOfTheFullTable)
{
    ModelArrays& m = *lm_.m;
    const std::int32_t nact = m.LAYER_NELEM(1), block = GetParam().block;
    m.ELEM_TENSOR4_H.allocate(nact, 10, 3);
    m.ELEM_TENSOR4_H.fill(-1.0);
    layerTensor4(m, 1, 3, GetParam().index);
    std::vector<double> t(10 * static_cast<std::size_t>(block), 0.0);
    int checked = 0;
    for (std::int32_t k = 1; k <= 3; ++k)
        for (std::int32_t i0 = 0; i0 < nact; i0 += block) {
            // The last block may be short: 16 positions in blocks of 7 give 7, 7 and 2. The stride
            // in t stays the full block length.
            const std::int32_t nb = std::min(block, nact - i0);
            tensor4Block(m, m.LAYER_THICK, k, i0, nb, GetParam().index, t.data(), static_cast<std::size_t>(block));
            for (std::int32_t p = 0; p < nb; ++p) {
                const std::int32_t i = i0 + p + 1;
                // The triangle has no layer k, so there is no entry to compare.
                if (m.ACTIVE_ELEM_NLAYER(i) < k) continue;
                for (int s = 1; s <= 10; ++s) {
                    // Entries are stored one after another, each a block long: with blocks of 7,
                    // entry 2 at p = 3 sits at index 10.
                    ASSERT_EQ(t[static_cast<std::size_t>((s - 1) * block + p)], m.ELEM_TENSOR4_H(i, s, k))
                        << i << " " << s << " " << k;
                    ++checked;
                }
            }
        }
    // Layer 1 alone gives 10 * nact comparisons, so a larger count shows that deeper layers were
    // compared too.
    EXPECT_GT(checked, 10 * nact);
    EXPECT_GT(m.ELEM_TENSOR4_H(1, 1, 1), 0.0);
    // Neither form depends on which corner index takes the thickness.
    const solver::FArray<double, 3> table = m.ELEM_TENSOR4_H;
    // Writes the other index form over the same table, without a refill, so a cell that neither
    // call writes is equal in both.
    layerTensor4(m, 1, 3, GetParam().index == Tensor4Index::Last ? Tensor4Index::Second : Tensor4Index::Last);
    EXPECT_EQ(
        std::memcmp(table.data(), m.ELEM_TENSOR4_H.data(), sizeof(double) * static_cast<std::size_t>(table.size())), 0);
}

// Blocks of one start at every list position, and blocks of seven shift the starts away from the
// usual block length. The names become test name suffixes, so they must be unique and
// alphanumeric.
INSTANTIATE_TEST_SUITE_P(FormsAndBlocks, Tensor4Blocks,
                         ::testing::Values(Tensor4Case{"LastWholeBlocks", Tensor4Index::Last, kTensor4Block},
                                           Tensor4Case{"SecondWholeBlocks", Tensor4Index::Second, kTensor4Block},
                                           Tensor4Case{"LastBlocksOfSeven", Tensor4Index::Last, 7},
                                           Tensor4Case{"SecondSinglePositions", Tensor4Index::Second, 1}),
                         [](const ::testing::TestParamInfo<Tensor4Case>& p) { return std::string(p.param.name); });

} // namespace
