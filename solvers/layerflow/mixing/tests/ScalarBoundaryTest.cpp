// Boundary values of the scalar models at a boundary group along the left
// edge of a triangulated basin with three layers, the dilution weights, the
// inflow points, and the mass that a load group brings into the update.

#include "layerflow/testsupport/LayeredModel.h"

#include "layerflow/mixing/ScalarBoundary.h"
#include "layerflow/mixing/ScalarUpdate.h"
#include "layerflow/mixing/StepCoefficients.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using namespace layerflow;

constexpr double kThick = 1.5;

class ScalarBoundary : public ::testing::Test {
protected:
    void SetUp() override
    {
        lftest::buildLayeredModel(lm_, 120.0, 60.0, 20.0, 1e30, 3, true, [this](Dimensions& d) {
            d.NNODE_WQ = d.NNODE_WQ6 = d.NNODE_WQ10 = d.NNODE;
            d.NELEM_WQ = d.NELEM_WQ6 = d.NELEM_WQ10 = d.NELEM;
            d.NPHYTO = 2;
            d.NZOO = 1;
            d.NBOUND = 2;
            d.NBND_NODE_MAX = d.NNODE;
            d.NSERIES = 5;
            d.NINFLOW_PT = 2;
            for (int n = 1; n <= d.NNODE; ++n)
                if (lm_.x(n) == 0.0) edge_.push_back(n);
        });
        // The left edge from top to bottom: its normal (1, 0) points inside.
        std::sort(edge_.begin(), edge_.end(), [this](int a, int b) { return lm_.y(a) > lm_.y(b); });
        GlobalConditions& gc = conditions();
        gc.NBOUND = 2;
        gc.ROUGH_MODE = 1;
        ModelArrays& m = *lm_.m;
        lm_.setThickness([](double, double, int) { return kThick; });
        for (int n = 1; n <= lm_.nnode(); ++n) {
            m.COLUMN_HEIGHT(n, 1) = 3 * kThick;
            m.H_SURF(n) = kThick;
            for (int k = 1; k <= 3; ++k) m.WET_LAYER(n, k) = 1;
        }
        m.ELEM_GN2.fill(gc.GRAVITY * 0.0009);
        m.INTER_STRESS_COEF.fill(0.01);
        INIT_STEP_COEFFICIENTS(lm_.grid, m, conditions(), constants());
        const int nn = static_cast<int>(edge_.size());
        m.BND_NNODE(1) = nn;
        for (int j = 1; j <= nn; ++j) {
            m.BND_NODES(1, j) = edge_[static_cast<std::size_t>(j - 1)];
            m.BND_NX(1, j) = 1.0;
            m.BND_NY(1, j) = 0.0;
            if (j < nn)
                m.BND_SEG_LEN(1, j) =
                    lm_.y(edge_[static_cast<std::size_t>(j - 1)]) - lm_.y(edge_[static_cast<std::size_t>(j)]);
        }
        for (int j = 1; j <= nn; ++j)
            for (int k = 1; k <= 3; ++k) {
                if (j > 1) m.BND_AREA_PREV(1, j, k) = 0.25 * m.BND_SEG_LEN(1, j - 1) * 2 * kThick;
                if (j < nn) m.BND_AREA_NEXT(1, j, k) = 0.25 * m.BND_SEG_LEN(1, j) * 2 * kThick;
            }
    }

    // Layer k of every edge node flows with u (x velocity).
    void edgeFlow(int k, double u)
    {
        for (int n : edge_) lm_.m->U_VEL(n, k) = u;
    }

    lftest::LayeredModel lm_;
    std::vector<int> edge_;
};

TEST_F(ScalarBoundary, ConcentrationGroupImposesOnWetInflowOnly)
{
    ModelArrays& m = *lm_.m;
    m.WQ_BND_TYPE(1) = 1;
    edgeFlow(1, 0.3);  // inflow
    edgeFlow(2, -0.3); // outflow
    // layer 3 at rest: inflow
    const int dry = edge_[2];
    m.WET_LAYER(dry, 1) = 0;
    for (auto* a : {&m.RIN10, &m.DO10}) a->fill(5.0);
    m.CHL10.fill(5.0);
    m.ZPN10.fill(5.0);
    for (int k = 1; k <= 3; ++k) {
        m.BC_IP10(1, k) = 10.0 + k;
        m.BC_DO10(1, k) = 20.0 + k;
        for (int g = 1; g <= 2; ++g) m.BC_CHL10(1, k, g) = 100.0 + 10 * g + k;
        m.BC_ZPN10(1, k, 1) = 200.0 + k;
    }
    WQ10_BOUNDARY(m, conditions());
    for (int n : edge_) {
        if (n == dry) {
            EXPECT_EQ(m.RIN10(n, 1), 0.0);
            EXPECT_EQ(m.CHL10(n, 1, 2), 0.0);
            EXPECT_EQ(m.ZPN10(n, 1, 1), 0.0);
        } else {
            EXPECT_EQ(m.RIN10(n, 1), 11.0);
            EXPECT_EQ(m.DO10(n, 1), 21.0);
            EXPECT_EQ(m.CHL10(n, 1, 2), 121.0);
            EXPECT_EQ(m.ZPN10(n, 1, 1), 201.0);
        }
        EXPECT_EQ(m.RIN10(n, 2), 5.0);
        EXPECT_EQ(m.CHL10(n, 2, 1), 5.0);
        EXPECT_EQ(m.RIN10(n, 3), 13.0);
        EXPECT_EQ(m.CHL10(n, 3, 1), 113.0);
    }
    const int inside = m.ELEM_LIST_NODES(1, 1) == edge_[0] ? m.ELEM_LIST_NODES(1, 2) : m.ELEM_LIST_NODES(1, 1);
    if (std::find(edge_.begin(), edge_.end(), inside) == edge_.end()) {
        EXPECT_EQ(m.RIN10(inside, 1), 5.0);
    }
}

// The same edge as the group of a discharge condition: chlorinity 0 in the
// river. The boundary routine leaves the group's wet node layers as the
// transport left them, whatever their flow and discharge: the river's
// values come in with its water (mixInflowValues). A level group (no
// discharge condition) takes the values where water enters or is at rest.
TEST_F(ScalarBoundary, ADischargeGroupLeavesItsNodeLayersToItsWater)
{
    ModelArrays& m = *lm_.m;
    struct Case {
        const char* name;
        bool discharge;
        double q;
        double expected[3]; // chlorinity of layers 1 (in), 2 (out), 3 (at rest)
    };
    const Case cases[] = {
        {"discharge 50 m3/s", true, 50.0, {16.0, 16.0, 16.0}},
        {"intake 50 m3/s", true, -50.0, {16.0, 16.0, 16.0}},
        {"no discharge", true, 0.0, {16.0, 16.0, 16.0}},
        {"no discharge condition", false, 0.0, {0.0, 16.0, 0.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GlobalConditions& gc = conditions();
        gc.NDISCH_BC = c.discharge ? 1 : 0;
        m.DISCH_GROUP(1) = 1;
        m.DISCH_SER_LEN(1) = 2;
        m.HYDRO_TIME(1, 1) = 0.0;
        m.HYDRO_TIME(1, 2) = 1.0e7;
        m.HYDRO_QQ(1, 1) = m.HYDRO_QQ(1, 2) = c.q;
        gc.TIME = 100.0;
        m.DEN_BND_TYPE(1) = 1;
        m.DEN_BND_TYPE(2) = 0;
        m.CHLORINITY.fill(16.0);
        m.TEMPERATURE.fill(15.0);
        m.SAL_BND_NODE.fill(0.0);
        m.TMP_BND_NODE.fill(15.0);
        edgeFlow(1, 0.3);
        edgeFlow(2, -0.3);
        edgeFlow(3, 0.0);
        DEN_BOUNDARY(m, gc);
        for (int n : edge_)
            for (int k = 1; k <= 3; ++k) EXPECT_EQ(m.CHLORINITY(n, k), c.expected[k - 1]) << n << " " << k;
    }
}

// The water a discharge group brings in a step enters its node layers with
// the group's values: with the basin at rest (no transport terms), what
// continuity adds to a node's surface layer (-DT CONT_RHS) mixes in by
// volume, c + water (v - c) / volume after the step, so that the content
// grows by the water times v; a node layer that loses water, and the
// layers below, keep their values, as does every node off the group. A
// level group takes no values with its water.
TEST_F(ScalarBoundary, ADischargeGroupsWaterEntersWithItsValues)
{
    ModelArrays& m = *lm_.m;
    GlobalConditions& gc = conditions();
    struct Case {
        const char* name;
        bool discharge;
        double share; // of each group node's surface water that enters (< 0: leaves)
    };
    const Case cases[] = {{"inflow", true, 0.1}, {"outflow", true, -0.1}, {"a level group", false, 0.1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gc.NDISCH_BC = c.discharge ? 1 : 0;
        m.DISCH_GROUP(1) = 1;
        m.DEN_BND_TYPE(1) = 1;
        m.DEN_BND_TYPE(2) = 0;
        m.WQ_BND_TYPE.fill(0);
        m.CHLORINITY.fill(16.0);
        m.TEMPERATURE.fill(15.0);
        m.SAL_BND_NODE.fill(2.0);
        m.TMP_BND_NODE.fill(25.0);
        m.U_VEL.fill(0.0);
        m.V_VEL.fill(0.0);
        m.W_VEL.fill(0.0);
        m.CONT_RHS.fill(0.0);
        for (int n : edge_) m.CONT_RHS(n) = -c.share * m.LUMPED_MASS(n, 1) * m.H_SURF(n) / gc.DT;
        mixInflowValues(m, gc);
        const bool enters = c.discharge && c.share > 0.0;
        for (int n = 1; n <= lm_.nnode(); ++n) {
            const bool group = std::find(edge_.begin(), edge_.end(), n) != edge_.end();
            const double s = group && enters ? c.share : 0.0;
            EXPECT_DOUBLE_EQ(m.CHLORINITY(n, 1), 16.0 + s * (2.0 - 16.0)) << n;
            EXPECT_DOUBLE_EQ(m.TEMPERATURE(n, 1), 15.0 + s * (25.0 - 15.0)) << n;
            for (int k = 2; k <= 3; ++k) EXPECT_EQ(m.CHLORINITY(n, k), 16.0) << n << " " << k;
        }
    }
}

TEST_F(ScalarBoundary, DensityDilutionHalvesTheDifferenceInThirtySteps)
{
    ModelArrays& m = *lm_.m;
    GlobalConditions& gc = conditions();
    gc.DT = 2.0;
    m.DEN_BND_TYPE(1) = 2;
    m.DEN_RATE(1) = 0.5;
    m.DEN_BND_TYPE(2) = 1; // a group without nodes
    densityDilutionWeights(m, conditions());
    EXPECT_DOUBLE_EQ(m.DEN_RATE(1), 1.0 - std::pow(0.5, 1.0 / 30.0));
    m.TTT_INT.fill(10.0);
    m.SAL_INT.fill(3.0);
    m.TEMPERATURE.fill(20.0);
    m.CHLORINITY.fill(1.0);
    edgeFlow(2, -0.1);
    m.WET_LAYER(edge_[1], 3) = 0;
    for (int it = 0; it < 30; ++it) DEN_BOUNDARY(m, conditions());
    for (int n : edge_) {
        EXPECT_NEAR(m.TEMPERATURE(n, 1) - 10.0, 5.0, 1e-12);
        EXPECT_NEAR(m.CHLORINITY(n, 1) - 3.0, -1.0, 1e-12);
        EXPECT_EQ(m.TEMPERATURE(n, 2), 20.0); // outflow
        EXPECT_EQ(m.TEMPERATURE(n, 3), n == edge_[1] ? 0.0 : m.TEMPERATURE(edge_[0], 3));
    }
}

TEST_F(ScalarBoundary, QualityDilutionWeightAndTheSnap)
{
    ModelArrays& m = *lm_.m;
    GlobalConditions& gc = conditions();
    gc.DT = 2.0;
    m.WQ_BND_TYPE(1) = 7;
    m.WQ_BND_RATE(1) = 0.5;
    m.WQ_BND_TYPE(2) = 1;
    m.WQ_BND_RATE(2) = 0.5;
    qualityDilutionWeights(m, conditions());
    const double w = 1.0 - std::pow(0.5, 1.0 / 120.0);
    EXPECT_EQ(m.WQ_BND_RATE(1), w);
    EXPECT_EQ(m.WQ_BND_RATE(2), 0.5);
    m.COD_INIT.fill(0.0);
    m.COD.fill(4.0);
    const int a = edge_[0], b = edge_[1];
    m.COD(a, 1) = 1.0e-5;
    m.COD(b, 1) = std::nextafter(1.0e-5, 1.0);
    WQ1_BOUNDARY(m, conditions());
    EXPECT_EQ(m.COD(a, 1), 0.0);
    EXPECT_EQ(m.COD(b, 1), std::nextafter(1.0e-5, 1.0) - w * std::nextafter(1.0e-5, 1.0));
    for (int it = 1; it < 120; ++it) WQ1_BOUNDARY(m, conditions());
    EXPECT_NEAR(m.COD(a, 2), 2.0, 1e-12);
}

TEST_F(ScalarBoundary, InflowPointsSetOxygenAndPlankton)
{
    ModelArrays& m = *lm_.m;
    GlobalConditions& gc = conditions();
    gc.NBOUND = 0;
    gc.NINFLOW_WQ = 2;
    const int n = m.ELEM_LIST_NODES(1, 1);
    m.WQ_INFLOW_NODE(1) = n;
    m.INFLOW_WQ_NROW(1) = 2;
    m.INFLOW_WQ_TIME(1, 1) = 0.0;
    m.INFLOW_WQ_TIME(1, 2) = 3600.0;
    m.WQ_INFLOW_NODE(2) = n;
    m.INFLOW_WQ_NROW(2) = 0; // no series: never active
    m.INFLOW_DO6(1) = 8.0;
    m.INFLOW_DO6(2) = 99.0;
    m.INFLOW_DO10(1) = 7.0;
    m.INFLOW_CHL10(1, 1) = 1.0;
    m.INFLOW_CHL10(1, 2) = 2.0;
    m.INFLOW_ZPN10(1, 1) = 3.0;
    m.WET_LAYER(n, 2) = 0;
    m.DO6.fill(1.0);
    m.DO10.fill(1.0);
    m.CHL10.fill(1.0);
    gc.TIME = 3600.5;
    WQ6_BOUNDARY(m, conditions());
    EXPECT_EQ(m.DO6(n, 1), 1.0);
    gc.TIME = 3600.0;
    WQ6_BOUNDARY(m, conditions());
    WQ10_BOUNDARY(m, conditions());
    EXPECT_EQ(m.DO6(n, 1), 8.0);
    EXPECT_EQ(m.DO6(n, 2), 0.0);
    EXPECT_EQ(m.DO6(n, 3), 8.0);
    EXPECT_EQ(m.DO10(n, 1), 7.0);
    EXPECT_EQ(m.CHL10(n, 1, 2), 2.0);
    EXPECT_EQ(m.ZPN10(n, 1, 1), 3.0);
    EXPECT_EQ(m.DO10(n, 2), 1.0);
    EXPECT_EQ(m.DO10(n, 3), 1.0);
    EXPECT_EQ(m.CHL10(n, 3, 1), 1.0);
}

// A steady inflow through the edge group of loads, everything else off:
// each update after a boundary call brings DT (L - sum c q) into the water,
// with the load L at TIME (also where the series has two equal times).
TEST_F(ScalarBoundary, LoadGroupBringsItsLoadIntoTheUpdate)
{
    ModelArrays& m = *lm_.m;
    GlobalConditions& gc = conditions();
    gc.DT = 2.0;
    m.WQ_BND_TYPE(1) = 2;
    // The series ends with two equal times: at 100 s the interval of zero
    // length is skipped.
    m.WQ_BND_NPT(1) = 3;
    const double times[] = {0.0, 100.0, 100.0}, loads[] = {5.0, 7.0, 9.0};
    for (int p = 1; p <= 3; ++p) {
        m.WQ_BND_TIME(1, p) = times[p - 1];
        m.BL_COD(1, p) = loads[p - 1];
    }
    const double u = 0.02;
    for (int k = 1; k <= 3; ++k) edgeFlow(k, u);
    double edgeLength = 0.0;
    for (std::size_t j = 0; j + 1 < edge_.size(); ++j) edgeLength += m.BND_SEG_LEN(1, static_cast<int>(j + 1));
    const double Q = u * edgeLength * 3 * kThick;
    // Mass brought in: the sum of NODE_VOLUME times each node layer's change.
    auto gained = [&](const solver::FArray<double, 2>& before) {
        double s = 0.0;
        for (int k = 1; k <= 3; ++k)
            for (int n = 1; n <= lm_.nnode(); ++n) s += m.NODE_VOLUME(n, k) * (m.COD(n, k) - before(n, k));
        return s;
    };
    struct Cycle {
        double time, load, c;
    };
    for (Cycle cy : {Cycle{100.0, 7.0, 2.0}, Cycle{50.0, 6.0, 3.0}}) {
        gc.TIME = cy.time;
        m.COD.fill(cy.c);
        const solver::FArray<double, 2> before = m.COD;
        WQ1_BOUNDARY(m, conditions());
        clearLosses(m, WaterQualityModel::Single);
        WQ1_UPDATE(m);
        clearGains(m, WaterQualityModel::Single);
        const double want = gc.DT * (cy.load - cy.c * Q);
        EXPECT_NEAR(gained(before), want, 1e-12 * std::fabs(want)) << cy.time;
        EXPECT_EQ(m.COD_GAIN(edge_[1], 1), 0.0);
    }
}

TEST_F(ScalarBoundary, LoadGroupOxygenWithAndWithoutDischarge)
{
    ModelArrays& m = *lm_.m;
    m.WQ_BND_TYPE(1) = 2;
    m.WQ_BND_TYPE(2) = 2;
    m.BND_NNODE(2) = 1; // one node: no segment, no discharge
    m.BND_NODES(2, 1) = m.ELEM_LIST_NODES(1, 1);
    m.BND_NX(2, 1) = 1.0;
    for (int k = 1; k <= 3; ++k) {
        edgeFlow(k, -0.1); // outflow also carries the group's oxygen
        m.BC_DO6(1, k) = 6.0;
        m.BC_DO6(2, k) = 6.0;
    }
    m.DO6.fill(1.0);
    m.COD.fill(1.0);
    WQ6_BOUNDARY(m, conditions());
    EXPECT_EQ(m.DO6(edge_[0], 2), 6.0);
    EXPECT_EQ(m.COD(edge_[0], 2), 1.0);
    EXPECT_EQ(m.DO6(m.ELEM_LIST_NODES(1, 1), 1), 0.0);
}

} // namespace
