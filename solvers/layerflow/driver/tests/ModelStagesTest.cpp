// The model stages of the driver on start-up states of their own: the heat
// budget of a step from the series, the re-layering pass's clearing of dry
// layers, the reset start of the models, and a run of the sediment model
// switched on by the test hook of RUN_SOLVER.
#include "layerflow/testsupport/SedimentRun.h"

#include "layerflow/driver/ModelStages.h"
#include "layerflow/mixing/Density.h"
#include "layerflow/testsupport/CaseFile.h"
#include "layerflow/testsupport/Startup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace layerflow;
using lftest::Startup;

// A strip of 4 x 3 nodes 10 m apart, 2 m deep, in `layers` layers, with the
// extents of the density model (and heat series of `heatRows` rows) and of
// the detailed water-quality model with two groups of each plankton.
std::unique_ptr<Startup> modelState(int layers, int heatRows)
{
    lftest::StartupInput in;
    in.mesh = lftest::gridMesh(4, 3, 10.0, 10.0);
    in.bed.assign(12, -2.0);
    in.depth.assign(12, 2.0);
    in.layerDepths.assign(static_cast<std::size_t>(layers - 1), 1.0);
    in.dimensions = [heatRows](Dimensions& d) {
        d.NNODE_DEN = d.NNODE_WQ = d.NNODE_WQ10 = d.NNODE;
        d.NELEM_DEN = d.NELEM_WQ = d.NELEM_WQ10 = d.NELEM;
        d.NPHYTO = d.NZOO = 2;
        d.NHEAT_SERIES = heatRows;
    };
    auto s = lftest::startUp(in);
    s->gc.ICON[0] = 1;
    s->gc.icon(6) = 1;
    return s;
}

struct RunOf {
    Variant variant;
    Run run;
    explicit RunOf(Startup& s) : run{s.grid, s.d, *s.m, s.gc, s.c, variant, 0, 0, RunState{}, nullptr, nullptr} {}
};

TEST(HeatStage, TakesTheBudgetOfTheSeriesAtTheStepTime)
{
    // Rows as the density conditions store them: S = 0, C = 0, Ta = 20,
    // RH = 0.5; the first interval has zero length.
    auto s = modelState(1, 3);
    ModelArrays& m = *s->m;
    const double times[] = {100.0, 100.0, 200.0}, air[] = {30.0, 20.0, 25.0};
    for (int k = 1; k <= 3; ++k) {
        m.HEAT_SER_TIME(k) = times[k - 1];
        m.HEAT_SER_QQS(k) = 0.0;
        m.HEAT_SER_QCL(k) = 0.0;
        m.HEAT_SER_QTMP(k) = air[k - 1];
        m.HEAT_SER_QSDP(k) = 0.5;
    }
    m.TEMPERATURE.fill(15.0);
    m.DENSITY.fill(999.0);
    m.HEAT_FORCE.fill(-1.0);
    s->gc.HEAT_SERIES_MODE = 1;
    s->gc.TIME = 100.0;
    RunOf r(*s);
    heatBudgetStage(r.run);
    surfaceHeatStage(r.run);
    const GlobalConditions& gc = s->gc;
    EXPECT_EQ(gc.AIR_TEMP, 20.0); // the later point of the zero-length interval
    EXPECT_EQ(gc.SOLAR_RAD, 0.0);
    EXPECT_NEAR(gc.AIR_VAPOR, 0.5 * 23.38, 0.005); // Tetens: 23.38 hPa at 20 degrees
    EXPECT_GT(gc.LW_COEF4, 0.0);                   // the long-wave balance is a loss
    // No sun: water of 15 degrees under air of 20 and 50 % loses more by
    // long-wave radiation and evaporation than it gains by conduction.
    for (int e = 1; e <= m.LAYER_NELEM(1); ++e)
        for (int j = 1; j <= 3; ++j) EXPECT_LT(m.HEAT_FORCE(e, j), 0.0);
}

TEST(PassStages, DryLayersLoseTheirScalars)
{
    auto s = modelState(2, 1);
    ModelArrays& m = *s->m;
    s->gc.icon(7) = 3;
    for (auto* a : {&m.TEMPERATURE, &m.CHLORINITY, &m.RIN10, &m.RPO10, &m.RDO10, &m.TNI10, &m.TNPO10, &m.TNDO10,
                    &m.DO10, &m.SS10})
        a->fill(7.0);
    m.CHL10.fill(3.0);
    m.ZPN10.fill(4.0);
    for (int k = 1; k <= 2; ++k)
        for (int i = 1; i <= 12; ++i) m.WET_LAYER(i, k) = (i == 5 && k == 2) ? 0 : 1;
    RunOf r(*s);
    passDensity(r.run);
    passWaterQualityDryLayers(r.run);
    for (int k = 1; k <= 2; ++k) {
        for (int i = 1; i <= 12; ++i) {
            const bool dry = i == 5 && k == 2;
            EXPECT_EQ(m.TEMPERATURE(i, k), dry ? 0.0 : 7.0);
            EXPECT_EQ(m.CHLORINITY(i, k), dry ? 0.0 : 7.0);
            EXPECT_EQ(m.DENSITY(i, k), dry ? 0.0 : KNUDSEN_DENSITY(7.0, 7.0));
            for (auto* a : {&m.RIN10, &m.RPO10, &m.RDO10, &m.TNI10, &m.TNPO10, &m.TNDO10})
                EXPECT_EQ((*a)(i, k), dry ? 0.0 : 7.0);
            EXPECT_EQ(m.DO10(i, k), 7.0); // oxygen and solids stay
            EXPECT_EQ(m.SS10(i, k), 7.0);
            for (int g = 1; g <= 2; ++g) {
                EXPECT_EQ(m.CHL10(i, k, g), dry ? 0.0 : 3.0);
                EXPECT_EQ(m.ZPN10(i, k, g), dry ? 0.0 : 4.0);
            }
        }
    }
}

// layerflow_zonewind's pass and start-up keep the temperature and
// chlorinity of a dry layer; only its density is 0.
TEST(PassStages, DensityOnlyKeepsTheScalarsOfDryLayers)
{
    auto s = modelState(2, 1);
    ModelArrays& m = *s->m;
    m.TEMPERATURE.fill(7.0);
    m.CHLORINITY.fill(6.0);
    m.DENSITY.fill(-1.0);
    for (int k = 1; k <= 2; ++k)
        for (int i = 1; i <= 12; ++i) m.WET_LAYER(i, k) = (i == 5 && k == 2) ? 0 : 1;
    RunOf r(*s);
    passDensity(r.run, DryLayers::DensityOnly);
    for (int k = 1; k <= 2; ++k) {
        for (int i = 1; i <= 12; ++i) {
            const bool dry = i == 5 && k == 2;
            EXPECT_EQ(m.TEMPERATURE(i, k), 7.0);
            EXPECT_EQ(m.CHLORINITY(i, k), 6.0);
            EXPECT_EQ(m.DENSITY(i, k), dry ? 0.0 : KNUDSEN_DENSITY(7.0, 6.0));
        }
    }
}

// ELEM_GRAV_DENSITY of every listed triangle and layer: gravity over the
// mean density of its ring nodes that take part in the layer; gravity /
// 1000 where none does (layer 2 here).
TEST(ElementGravityDensity, IsGravityOverTheMeanOfTheActiveRingNodes)
{
    auto s = modelState(2, 1);
    ModelArrays& m = *s->m;
    const int nact = m.LAYER_NELEM(1);
    ASSERT_GT(nact, 0);
    for (int k = 1; k <= 2; ++k) {
        for (int i = 1; i <= 12; ++i) {
            m.DENSITY(i, k) = 1000.0 + 3.0 * i + 0.5 * k;
            m.ACTIVE_LAYER(i, k) = k == 1 && i % 4 != 0 ? 1 : 0;
        }
    }
    m.ELEM_GRAV_DENSITY.fill(-1.0);
    RunOf r(*s);
    elementGravityDensity(r.run, m.DENSITY);
    const double g = s->gc.GRAVITY;
    for (int j = 1; j <= nact; ++j) {
        ASSERT_EQ(m.ACTIVE_ELEM_NLAYER(j), 2);
        // The mean over the ring nodes of the triangle (MESH_TOPOLOGY's
        // list) outside the inactive column i % 4 = 0.
        const int e = m.ELEM_LIST(j);
        double sum = 0.0;
        int count = 0;
        for (int v = 1; v <= m.ELEM_RING_COUNT(e); ++v) {
            const int n = m.ELEM_RING_NODES(e, v);
            if (n % 4 == 0) continue;
            sum += 1000.0 + 3.0 * n + 0.5;
            ++count;
        }
        ASSERT_GT(count, 0);
        EXPECT_DOUBLE_EQ(m.ELEM_GRAV_DENSITY(j, 1), g / (sum / count)) << j;
        EXPECT_EQ(m.ELEM_GRAV_DENSITY(j, 2), g / 1000.0) << j;
    }
}

TEST(ResetStart, TakesTheModelsFromTheirInitialFields)
{
    auto s = modelState(2, 1);
    ModelArrays& m = *s->m;
    s->gc.icon(7) = 3;
    for (int k = 1; k <= 2; ++k) {
        for (int i = 1; i <= 12; ++i) {
            m.TTT_INT(i, k) = 10.0 + i;
            m.SAL_INT(i, k) = 0.5 * k;
            m.WET_LAYER(i, k) = 0; // the reset start recomputes dry layers too
            m.RIN10_INIT(i, k) = i * k;
            for (int g = 1; g <= 2; ++g) m.ZPN10_INIT(i, k, g) = g + 0.1 * i;
        }
    }
    m.TEMPERATURE.fill(-3.0);
    m.RIN10.fill(-3.0);
    m.ZPN10.fill(-3.0);
    RunOf r(*s);
    restartResetModels(r.run);
    for (int k = 1; k <= 2; ++k) {
        for (int i = 1; i <= 12; ++i) {
            EXPECT_EQ(m.TEMPERATURE(i, k), 10.0 + i);
            EXPECT_EQ(m.CHLORINITY(i, k), 0.5 * k);
            EXPECT_EQ(m.DENSITY(i, k), KNUDSEN_DENSITY(10.0 + i, 0.5 * k));
            EXPECT_EQ(m.RIN10(i, k), i * k);
            for (int g = 1; g <= 2; ++g) EXPECT_EQ(m.ZPN10(i, k, g), g + 0.1 * i);
        }
    }
}

// The sediment model on a closed flume of still water, switched on by the
// test hook: three grain classes, a movable depth of 0.6 m in bed layers of
// 0.25 m.
class SedimentRun : public lftest::CaseTest {};

TEST_F(SedimentRun, TheHookRunsTheBedSetUpAndTheBedStepsOnItsSchedule)
{
    const lftest::FlowCase c = lftest::sedimentFlume({});
    const std::string file = makeCase([&](lftest::CalcFile& f) { lftest::writeFlowCase(f, c); });
    std::vector<double> thick;
    std::vector<int> bedSteps;
    double bedMoved = 0.0;
    solver::FArray<double, 1> bed0;
    lftest::runWithSedimentHook(
        file, Variant{}, {true, false, 3}, {},
        [&](layerflow::Run& r) {
            for (int k = 1; k <= 5; ++k) thick.push_back(r.m.BED_LAYER_THICK(1, k));
            bed0 = r.m.BED_ELEV;
        },
        [&](layerflow::Run& r) {
            if (r.gc.SED_STEP_COUNT == 0) bedSteps.push_back(r.state.step);
            if (r.state.step < r.state.nstep) return;
            for (int i = 1; i <= r.d.NNODE; ++i) {
                bedMoved = std::max(bedMoved, std::fabs(r.m.BED_ELEV(i) - bed0(i)));
                bedMoved = std::max(bedMoved, std::fabs(r.m.BED_CHANGE(i)));
            }
        });
    ASSERT_EQ(thick.size(), 5u);
    EXPECT_EQ(thick[0], 0.25);
    EXPECT_EQ(thick[1], 0.25);
    EXPECT_NEAR(thick[2], 0.1, 1e-12);
    EXPECT_EQ(thick[3], 0.0);
    EXPECT_EQ(thick[4], 0.0);
    EXPECT_EQ(bedSteps, (std::vector<int>{100, 200}));
    EXPECT_EQ(bedMoved, 0.0);
}

} // namespace
