// The water-quality output sums that layerflow_eddy4 sets at start-up: the
// model's sums at wet node layers and 0 at dry ones, for the three models.
#include "layerflow/core/Constants.h"
#include "layerflow/eddy4/RunSolver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

namespace lf = layerflow;

// Three nodes in two layers: both layers wet at node 1, the top one at
// node 2, none at node 3. Every output sum starts at 7.
struct QualityState {
    lf::ModelArrays m;
    lf::GlobalConditions gc;
    explicit QualityState(int model)
    {
        gc.NLAYER = 2;
        gc.icon(7) = model;
        m.WET_LAYER.allocate(3, 2);
        const int wet[3][2] = {{1, 1}, {1, 0}, {0, 0}};
        for (int i = 1; i <= 3; ++i)
            for (int k = 1; k <= 2; ++k) m.WET_LAYER(i, k) = wet[i - 1][k - 1];
        for (auto* a : {&m.OUT_COD, &m.OUT_TP, &m.OUT_TN}) {
            a->allocate(3, 2);
            a->fill(7.0);
        }
        // The other models' arrays have one row, as when they are off.
        for (auto* a : {&m.COD, &m.RIN6, &m.RON6, &m.TIN6, &m.TON6, &m.RIN10, &m.RPO10, &m.RDO10, &m.TNI10, &m.TNPO10,
                        &m.TNDO10}) {
            a->allocate(1, 2);
            a->fill(0.0);
        }
    }
    // Rows for the model's nodes, the value v(i, k) in every one.
    void fill(std::initializer_list<solver::FArray<double, 2>*> arrays, double base)
    {
        for (auto* a : arrays) {
            a->allocate(3, 2);
            for (int i = 1; i <= 3; ++i)
                for (int k = 1; k <= 2; ++k) (*a)(i, k) = base + 0.5 * i + 0.25 * k;
            base += 10.0;
        }
    }
};

TEST(Eddy4QualitySums, WetLayersTakeTheSumsDryLayersZero)
{
    auto cell = [](double base, int i, int k) { return base + 0.5 * i + 0.25 * k; };
    // Single substance: OUT_COD only.
    {
        QualityState s(1);
        s.fill({&s.m.COD}, 3.0);
        lf::eddy4::qualityStartSums(s.m, s.gc);
        EXPECT_EQ(s.m.OUT_COD(1, 2), cell(3.0, 1, 2));
        EXPECT_EQ(s.m.OUT_COD(2, 1), cell(3.0, 2, 1));
        EXPECT_EQ(s.m.OUT_COD(2, 2), 0.0);
        EXPECT_EQ(s.m.OUT_COD(3, 1), 0.0);
        EXPECT_EQ(s.m.OUT_TP(1, 1), 7.0);
        EXPECT_EQ(s.m.OUT_TN(3, 2), 7.0);
    }
    // Simple ecosystem: COD, RIN6 + RON6, TIN6 + TON6.
    {
        QualityState s(2);
        s.fill({&s.m.COD, &s.m.RIN6, &s.m.RON6, &s.m.TIN6, &s.m.TON6}, 1.0);
        lf::eddy4::qualityStartSums(s.m, s.gc);
        for (int i = 1; i <= 3; ++i) {
            for (int k = 1; k <= 2; ++k) {
                const bool wet = s.m.WET_LAYER(i, k) == 1;
                EXPECT_EQ(s.m.OUT_COD(i, k), wet ? cell(1.0, i, k) : 0.0) << i << k;
                EXPECT_EQ(s.m.OUT_TP(i, k), wet ? cell(11.0, i, k) + cell(21.0, i, k) : 0.0) << i << k;
                EXPECT_EQ(s.m.OUT_TN(i, k), wet ? cell(31.0, i, k) + cell(41.0, i, k) : 0.0) << i << k;
            }
        }
    }
}

// Detailed model at one wet node layer: two phytoplankton groups of 1000
// and 2000 mg/m3 with COD ratios 0.05 and 0.1 (0.25 g/m3), one zooplankton
// group of 500 with 0.2 (0.1), and the ratios 1.5, 2, 2.5, 3 of RPO10,
// RDO10, TNPO10, TNDO10 at 0.1, 0.2, 0.3, 0.4 (2.5): OUT_COD 2.85, with the
// single-precision 0.001 of the plankton terms.
TEST(Eddy4QualitySums, DetailedModel)
{
    QualityState s(3);
    s.fill({&s.m.RIN10, &s.m.RPO10, &s.m.RDO10, &s.m.TNI10, &s.m.TNPO10, &s.m.TNDO10}, 0.0);
    const double values[6] = {0.05, 0.1, 0.2, 0.6, 0.3, 0.4};
    solver::FArray<double, 2>* arrays[6] = {&s.m.RIN10, &s.m.RPO10, &s.m.RDO10, &s.m.TNI10, &s.m.TNPO10, &s.m.TNDO10};
    for (int a = 0; a < 6; ++a) (*arrays[a])(2, 1) = values[a];
    s.m.CHL10.allocate(3, 2, 2);
    s.m.ZPN10.allocate(3, 2, 1);
    s.m.CHL10.fill(9.0);
    s.m.ZPN10.fill(9.0);
    s.m.CHL10(2, 1, 1) = 1000.0, s.m.CHL10(2, 1, 2) = 2000.0, s.m.ZPN10(2, 1, 1) = 500.0;
    s.m.CHL_COD_RATIO.allocate(2);
    s.m.CHL_COD_RATIO(1) = 0.05, s.m.CHL_COD_RATIO(2) = 0.1;
    s.m.ZPN_COD_RATIO.allocate(1);
    s.m.ZPN_COD_RATIO(1) = 0.2;
    const double r[4] = {1.5, 2.0, 2.5, 3.0};
    std::copy(r, r + 4, s.gc.COD10_RATIOS);
    lf::eddy4::qualityStartSums(s.m, s.gc);
    const double milli = lf::widen(0.001f) / 0.001;
    EXPECT_NEAR(s.m.OUT_COD(2, 1), 0.35 * milli + 2.5, 1e-14);
    EXPECT_NEAR(s.m.OUT_TP(2, 1), 0.35, 1e-15);
    EXPECT_NEAR(s.m.OUT_TN(2, 1), 1.3, 1e-15);
    // The other wet node layer: plankton 9 in every group (0.00315 g/m3),
    // RPO10 11, RDO10 21, TNPO10 41, TNDO10 51 (314); RIN10 1, TNI10 31.
    EXPECT_NEAR(s.m.OUT_COD(1, 2), 314.0 + 0.00315 * milli, 1e-12);
    EXPECT_EQ(s.m.OUT_TP(1, 2), 33.0);
    EXPECT_EQ(s.m.OUT_TN(1, 2), 123.0);
    for (const auto& [i, k] : {std::pair{2, 2}, std::pair{3, 1}, std::pair{3, 2}}) {
        EXPECT_EQ(s.m.OUT_COD(i, k), 0.0) << i << k;
        EXPECT_EQ(s.m.OUT_TP(i, k), 0.0) << i << k;
        EXPECT_EQ(s.m.OUT_TN(i, k), 0.0) << i << k;
    }
}

} // namespace
