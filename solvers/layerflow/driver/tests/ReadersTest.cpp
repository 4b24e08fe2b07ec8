// Values that the main program and the readers produce on valid files.
#include "BaseCase.h"

#include "layerflow/core/Conditions.h"
#include "layerflow/input/ConditionSizes.h"
#include "layerflow/input/HydraulicConditions.h"
#include "layerflow/driver/RunSolver.h"
#include "layerflow/driver/SolverMain.h"
#include "layerflow/driver/Variant.h"

#include <umbolib/umbolib.h>

#include <fstream>

namespace {

using namespace lftest;
using layerflow::conditions;
using layerflow::GlobalConditions;
using layerflow::ModelArrays;
using layerflow::RunInput;

// Fixture for tests that run the preparation, and mostly the hydraulic reader too, on a small case
// file. The results land in two places: the members in_ and a_, new for each test, and the object
// behind conditions(), which outlives a test and so has to be reset.
class Readers : public BaseCaseTest {
protected:
    void SetUp() override
    {
        BaseCaseTest::SetUp();
        // conditions() is shared by the whole test program. Without this reset, a switch that one
        // test reads from its file could still be set when the next test checks a default.
        layerflow::resetConditions();
    }
    void TearDown() override
    {
        // A positive fid marks a file still open through in_. Tests that never call prepare(), or
        // that close the file themselves and put 0 in fid, pass by here, so no file is closed
        // twice.
        if (in_.fid > 0) {
            int ier = 0;
            CG_UMBO_CLOSE_F2C(&in_.fid, &ier);
        }
        BaseCaseTest::TearDown();
    }

    // Builds the file, runs the main program's preparation and the
    // hydraulic reader on it.
    void prepare(const Build& build)
    {
        const std::string file = makeCase(build);
        layerflow::openCalculationFile(in_, file);
        layerflow::prepareRun(in_, conditions());
    }
    // The order matters: prepare() fills in_.dims, the arrays get their extents from those, and
    // only then can the reader store into them. It reads from the file that prepare() left open in
    // in_.fid.
    void readAll(const Build& build)
    {
        prepare(build);
        layerflow::allocateModelArrays(a_, in_.dims, false);
        layerflow::READ_HYDRAULIC_CONDITIONS(in_.dims, a_, in_.fid, in_.ier, conditions());
    }

    RunInput in_;
    ModelArrays a_;
};

// One row of the schedule test. The five doubles are times written to the file; the four integers
// are the step numbers expected from them: the last step, then the first, spacing and last of the
// result outputs.
struct Schedule {
    double start, dt, end, resFirst, resInterval;
    int nstep, res1, resd, resn;
};

// GoogleTest finds this overload by argument lookup and uses it to name the parameter in its
// messages, in place of a dump of the bytes.
void PrintTo(const Schedule& s, std::ostream* os)
{
    *os << "end " << s.end << " dt " << s.dt << " first " << s.resFirst << " interval " << s.resInterval;
}

class StepSchedule : public Readers, public ::testing::WithParamInterface<Schedule> {};

// Times become step counts by division by the time step, cut down to a whole number except just
// below one. With dt 1, an end of 3599.9995 gives 3600 steps but 3599.99 gives 3599; an interval
// of 0.9995 with dt 0.5 is 1.999 steps and gives 2.
TEST_P(StepSchedule, FollowsTheRoundingRule)
{
    const Schedule s = GetParam();
    prepare([&](CalcFile& f) {
        real(f, "START_TIME", s.start);
        real(f, "DLETA_T", s.dt);
        real(f, "END_TIME", s.end);
        real(f, "UMBO_STR_TIME", s.resFirst);
        real(f, "UMBO_DLT_TIME", s.resInterval);
    });
    const GlobalConditions& gc = conditions();
    EXPECT_EQ(gc.NSTEP, s.nstep);
    EXPECT_EQ(gc.RES_STEP1, s.res1);
    EXPECT_EQ(gc.RES_DSTEP, s.resd);
    EXPECT_EQ(gc.RES_STEPN, s.resn);
}

// A first output time not after the start is replaced by one interval: first 0 with interval 600
// gives step 600, and first 50 with start 100, interval 10 and dt 2 gives step 5. Steps count from
// the start time, so (1100 - 100) / 2 gives 500. A first time of 30 with dt 0.5 is kept, as step
// 60.
INSTANTIATE_TEST_SUITE_P(Times, StepSchedule,
                         ::testing::Values(Schedule{0, 1, 3600, 0, 600, 3600, 600, 600, 3600},
                                           Schedule{0, 1, 3599.9995, 0, 600, 3600, 600, 600, 3600},
                                           Schedule{0, 1, 3599.99, 0, 600, 3599, 600, 600, 3599},
                                           Schedule{100, 2, 1100, 50, 10, 500, 5, 5, 500},
                                           Schedule{0, 0.5, 100, 30, 0.9995, 200, 60, 2, 200}));

TEST_F(Readers, SwitchesAndCountsOfTheMainProgram)
{
    prepare([](CalcFile& f) {
        integer(f, "ICON_03", 2);
        integer(f, "ICON_04", 1);
        f.writeString(Scope::top(), "OR_FILE", "restart.out");
        integer(f, "ICON_06", 1);
        integer(f, "ICON_14", 1);
        integer(f, "ICON_07", 3);
        integer(f, "MPN_COUNT", 9);
        integer(f, "ZPN_COUNT", 4);
        integer(f, "ICON_10", 0);
        integer(f, "ICON_05", 1);
        f.writeString(Scope::top(), "PLOT_FILE", "plot.txt");
        real(f, "FS_TIME", 0.0);
        real(f, "DL_TIME", 120.0);
    });
    const GlobalConditions& gc = conditions();
    // Stored switches need not equal those in the file: ICON_03 goes in as 2 and is held as 0,
    // ICON_04 goes in as 1 and is held as 21, ICON_05 goes in as 1 and is held as 22. Code that
    // tests icon() has to compare with the stored values.
    EXPECT_EQ(gc.icon(3), 0);
    EXPECT_EQ(gc.icon(4), 21);
    EXPECT_EQ(gc.icon(5), 22);
    EXPECT_EQ(gc.icon(8), 1);
    EXPECT_EQ(gc.OR_FILE, "restart.out");
    EXPECT_EQ(gc.PLOT_FILE, "plot.txt");
    // The plot triple follows the rule of the result outputs: a first time of 0 takes the
    // interval, so FS_TIME 0 and DL_TIME 120 put the first plot at step 120.
    EXPECT_EQ(gc.PLT_STEP1, 120);
    EXPECT_EQ(gc.PLT_DSTEP, 120);
    EXPECT_EQ(gc.PLT_STEPN, 3600);
    EXPECT_EQ(gc.PRN_STEP1, 0); // no print file: the print triple stays 0
    EXPECT_EQ(gc.PRN_DSTEP, 0);
    EXPECT_EQ(gc.TITLE, "set-up test");
    EXPECT_EQ(gc.NNODE, kNodes);
    EXPECT_EQ(gc.NELEM, kElems);
    const layerflow::Dimensions& d = in_.dims;
    // The file asks for 9 and 4 in MPN_COUNT and ZPN_COUNT, while the extents come out as 6 and 4.
    EXPECT_EQ(d.NPHYTO, 6);
    EXPECT_EQ(d.NZOO, 4);
    EXPECT_EQ(d.NNODE_DEN, kNodes);
    EXPECT_EQ(d.NNODE_WQ10, kNodes);
    // Extents that this case does not need stay at 1 rather than 0, as NINFLOW_PT does with
    // ICON_10 at 0.
    EXPECT_EQ(d.NNODE_WQ6, 1);
    EXPECT_EQ(d.NINFLOW_PT, 1);
    EXPECT_EQ(d.NSERIES, 2);
    EXPECT_EQ(d.NWIND_SERIES, 1);
    // These arrays are indexed from 1, so element 8 and node 9 are the last of the mesh; an index
    // shifted by one would show here.
    EXPECT_EQ(in_.ELEM_N1(8), 5);
    EXPECT_EQ(in_.ELEM_N3(8), 8);
    EXPECT_DOUBLE_EQ(in_.NODE_X(9), 20.0);
}

TEST_F(Readers, InflowNodesAndSeriesOfActiveGroupsOnly)
{
    prepare([](CalcFile& f) {
        integer(f, "ICON_10", 1);
        const auto g1 = Scope::complex("IN_OUT_FLOW_CB", 1), g2 = Scope::complex("IN_OUT_FLOW_CB", 2);
        f.writeInteger(g1, "ICB_PRT", 1);
        f.writeFunctional(g1, "ETCBQQ_00", {{"t", {0, 60, 120}}, {"q", {1, 2, 3}}});
        f.writeInteger(g2, "ICB_PRT", 3); // skipped: neither its series nor its nodes count
        f.writeFunctional(g2, "ETCBQQ_00", {{"t", std::vector<double>(9, 0.0)}});
        // One entry a node, naming its group: nodes 1, 2 and 9 belong to group 1, nodes 3 and 6 to
        // the skipped group 2. Counting both groups would give 5 inflow nodes instead of 3.
        f.writeGridAttribute("IN_OUT_FLOW_CB", Location::Node, std::vector<int>{1, 1, 2, 0, 0, 2, 0, 0, 1});
    });
    EXPECT_EQ(in_.sizes.NINFLOW_MAX, 3);
    EXPECT_EQ(in_.dims.NINFLOW_PT, 3);
    // The three rows of group 1 plus one for the tail point. The nine rows of group 2 would have
    // made it 10.
    EXPECT_EQ(in_.dims.NSERIES, 4);
}

TEST_F(Readers, WaterQualityLoadSeriesSizeTheSeriesExtent)
{
    // Kinds 2, 4 and 6 carry "IPON_COD_N1", "IPON_MTR_N6" and
    // "IPON_MTR_N10"; the longest (6 rows) counts while a water-quality
    // model is on, whatever the model.
    const char* series[] = {"IPON_COD_N1", "IPON_MTR_N6", "IPON_MTR_N10"};
    for (const int model : {0, 1}) {
        SCOPED_TRACE("ICON_07 " + std::to_string(model));
        // The loop prepares two files within one test, so the reset in SetUp() does not cover the
        // second pass.
        layerflow::resetConditions();
        prepare([&](CalcFile& f) {
            integer(f, "ICON_07", model);
            for (int g = 1; g <= 3; ++g) {
                f.writeBcNodes("IPON_PARM", g, {g});
                f.writeInteger(Scope::bc("IPON_PARM", g), "IBCON_07", 2 * g);
                // Only group 2, of kind 4, has six rows; the others have three. The expected
                // extent of 7 thus shows that the longest series sets it, not the first or the
                // last.
                f.writeFunctional(Scope::bc("IPON_PARM", g), series[g - 1],
                                  {{"t", std::vector<double>(g == 2 ? 6 : 3, 0.0)}});
            }
        });
        // Six rows and a tail point make 7. With the model off no series counts, and the extent
        // falls back to 2.
        EXPECT_EQ(in_.dims.NSERIES, model == 0 ? 2 : 7);
        // The next prepare() stores a new file id over this one, so the file has to be closed
        // here. The zero then tells TearDown() that nothing is left to close.
        int ier = 0;
        CG_UMBO_CLOSE_F2C(&in_.fid, &ier);
        in_.fid = 0;
    }
}

TEST_F(Readers, CoriolisGravityAndLayers)
{
    readAll(nullptr);
    const GlobalConditions& gc = conditions();
    // This is 2 * (2 pi / 86400) * sin(35 degrees), with the rotation taken over a day of 86400 s.
    // The sidereal day would give about 8.365e-5, far outside the tolerance.
    EXPECT_NEAR(gc.CORIOLIS, 8.3423e-5, 1e-9);
    // The single-precision 9.8 widened to double. The comparison is exact, so a constant written
    // as the double 9.8 would fail.
    EXPECT_EQ(gc.GRAVITY, 9.800000190734863);
    EXPECT_EQ(a_.LAY_DEP(1), 2.0);
    EXPECT_EQ(a_.BED_ELEV(9), -5.0);
    EXPECT_EQ(a_.DEPTH_INIT(1), 5.0);
    EXPECT_EQ(a_.ELEM_MANNING(3), 0.025);
    EXPECT_EQ(a_.EDY_PAR_H(8, 2), 1.0); // no eddy method: 1 everywhere
    EXPECT_EQ(a_.VEG_COEF(1), 0.0);
}

TEST_F(Readers, SouthernLatitudeAndDefaultRoughness)
{
    readAll([](CalcFile& f) {
        real(f, "LATITUDE", -35.0);
        real(f, "ROUGH_CONST_MN", 0.0);
    });
    // The sign follows the latitude: the same size as at 35 degrees north, but negative.
    EXPECT_NEAR(conditions().CORIOLIS, -8.3423e-5, 1e-9);
    // A roughness of 0 in the file stands for the default, which is a float widened to double;
    // 0.03 as a double differs from it in the last digits.
    EXPECT_EQ(a_.ELEM_MANNING(1), static_cast<double>(0.03f));
}

TEST_F(Readers, BoundaryTablesAndTailPoints)
{
    readAll([](CalcFile& f) {
        // Writes what every group needs, its node list and its kind in IPON_IN. The series or
        // coefficients that belong to the kind are added after the call.
        auto bc = [&](int g, std::vector<int> nodes, int type) {
            f.writeBcNodes("IPON_PARM", g, nodes);
            f.writeInteger(Scope::bc("IPON_PARM", g), "IPON_IN", type);
        };
        bc(1, {1, 2}, 3);
        f.writeFunctional(Scope::bc("IPON_PARM", 1), "HYDOR_Q", {{"HYDRO_TIME", {0, 60}}, {"HYDRO_QQ", {5, 6}}});
        // Kind 5 gives both level and discharge in one series, so this group gets a row in the
        // level table and another in the discharge table.
        bc(2, {3, 6, 9}, 5);
        f.writeFunctional(Scope::bc("IPON_PARM", 2), "HYDOR_Q_E",
                          {{"TIME_Q_E", {0, 30, 90}}, {"HYD_Q_E", {1.0, 1.1, 1.2}}, {"HYD_Q_Q", {7, 8, 9}}});
        bc(3, {7, 8}, 3);
        f.writeFunctional(Scope::bc("IPON_PARM", 3), "HYDOR_Q", {{"HYDRO_TIME", {0}}, {"HYDRO_QQ", {4}}});
        bc(4, {4}, 2);
        f.writeFunctional(Scope::bc("IPON_PARM", 4), "HYDOR_ELV_OUT", {{"TIME_EL_OUT", {600}}, {"ELV_OUT", {1.2}}});
        bc(5, {5}, 4);
        f.writeReal(Scope::bc("IPON_PARM", 5), "H_Q_PARM_A", 0.5);
        f.writeReal(Scope::bc("IPON_PARM", 5), "H_Q_PARM_B", 1.5);
        // Kind 7 enters none of the discharge, level, H-Q or tide tables, but still counts in
        // NBOUND and keeps its type and nodes.
        bc(6, {1, 4, 7}, 7);
    });
    const GlobalConditions& gc = conditions();
    ASSERT_EQ(gc.NBOUND, 6);
    // Groups 1, 2 and 3 give discharge; groups 2 and 4 give level. Group 2 counts twice, so the
    // table counts need not add up to NBOUND.
    EXPECT_EQ(gc.NDISCH_BC, 3);
    EXPECT_EQ(gc.NLEVEL_BC, 2);
    EXPECT_EQ(gc.NHQ_BC, 1);
    EXPECT_EQ(gc.NTIDE_BC, 0);
    // The longest series has three rows, and each series needs room for one more, its tail point.
    EXPECT_EQ(in_.dims.NSERIES, 4);
    EXPECT_EQ(in_.dims.NBND_NODE_MAX, 3);
    for (int d = 1; d <= 3; ++d) EXPECT_EQ(a_.DISCH_GROUP(d), d);
    EXPECT_EQ(a_.BND_NNODE(2), 3);
    EXPECT_EQ(a_.BND_NODES(2, 3), 9);
    EXPECT_EQ(a_.BND_TYPE(6), 7);
    EXPECT_EQ(a_.BND_NODES(6, 2), 4);
    // Level table: group 2 (kind 5) then group 4 (kind 2).
    EXPECT_EQ(a_.LEVEL_GROUP(1), 2);
    EXPECT_EQ(a_.LEVEL_GROUP_TYPE(1), 5);
    EXPECT_EQ(a_.LEVEL_GROUP(2), 4);
    EXPECT_EQ(a_.LEVEL_GROUP_TYPE(2), 2);
    // The type-5 series: both rows with the tail point at ten times the last time.
    EXPECT_EQ(a_.LEVEL_SER_LEN(1), 4);
    EXPECT_EQ(a_.DISCH_SER_LEN(2), 4);
    // The last time is 90, so the tail lies at 900 and repeats the last level, 1.2. The tail holds
    // the final value beyond the end of the series.
    EXPECT_EQ(a_.TIME_EL_OUT(1, 4), 900.0);
    EXPECT_EQ(a_.ELV_OUT(1, 4), 1.2);
    EXPECT_EQ(a_.HYDRO_TIME(2, 4), 900.0);
    EXPECT_EQ(a_.HYDRO_QQ(2, 4), 9.0);
    EXPECT_EQ(a_.DISCH_SERIES_LEVEL(2, 2), 1.1);
    EXPECT_EQ(a_.DISCH_SERIES_LEVEL(2, 4), 1.2);
    // One-point level hydrograph.
    EXPECT_EQ(a_.LEVEL_SER_LEN(2), 2);
    EXPECT_EQ(a_.TIME_EL_OUT(2, 1), 600.0);
    EXPECT_EQ(a_.TIME_EL_OUT(2, 2), 6000.0);
    EXPECT_EQ(a_.ELV_OUT(2, 2), 1.2);
    // A discharge series of one point at time 0.
    EXPECT_EQ(a_.DISCH_SER_LEN(3), 2);
    // Ten times a last time of 0 is still 0, so both points of this series share one time. Code
    // that interpolates between them has to allow for an interval of zero length.
    EXPECT_EQ(a_.HYDRO_TIME(3, 2), 0.0);
    EXPECT_EQ(a_.HYDRO_QQ(3, 2), 4.0);
    EXPECT_EQ(a_.HYDRO_QQ(1, 3), 6.0);
    // The tables are indexed by their own row and hold the group number: row 1 of the H-Q table
    // points to group 5, and its coefficients are found under row 1, not 5.
    EXPECT_EQ(a_.HQ_GROUP(1), 5);
    EXPECT_EQ(a_.H_Q_PARM_A(1), 0.5);
    EXPECT_EQ(a_.H_Q_PARM_B(1), 1.5);
}

TEST_F(Readers, TideTablesKeepTheCountedConstituents)
{
    readAll([](CalcFile& f) {
        f.writeBcNodes("IPON_PARM", 1, {1, 2, 3});
        const auto s = Scope::bc("IPON_PARM", 1);
        f.writeInteger(s, "IPON_IN", 1);
        // Only the first two of the four rows below are in use. The second has a period of 0, to
        // test the angular speed without a division by zero.
        f.writeInteger(s, "TIDE_COUNT", 2);
        f.writeFunctional(s, "TIDAL_C",
                          {{"TIDE_NO", {1, 2, 3, 4}},
                           {"T_PERIOD", {12.42, 0, 24, 6}},
                           {"AMPLITUDE", {0.5, 0.2, 0.1, 0.1}},
                           {"PHASE_S", {100, 200, 0, 0}},
                           {"PHASE_N", {150, 250, 0, 0}},
                           {"AVRG_WELE", {0.3, 0.0, 0, 0}}});
    });
    const GlobalConditions& gc = conditions();
    EXPECT_EQ(gc.NTIDE_BC, 1);
    EXPECT_EQ(in_.dims.NSERIES, 2);     // a tide table does not size the series extent
    EXPECT_EQ(in_.dims.NTIDE_CONST, 2); // the tide tables hold the constituents in use
    EXPECT_EQ(a_.T_PERIOD.extent(2), 2);
    EXPECT_EQ(a_.TIDE_PHASE_NODE.extent(3), 2);
    EXPECT_EQ(a_.TIDE_GROUP(1), 1);
    EXPECT_EQ(a_.TIDE_COUNT(1), 2);
    EXPECT_NEAR(a_.TIDE_OMEGA(1, 1), 1.4053e-4, 1e-8);
    // Periods are in hours, hence the 3600. The comparison is exact, so it also holds the reader
    // to a double-precision pi.
    EXPECT_EQ(a_.TIDE_OMEGA(1, 1), 2.0 * 3.141592653589793 / (12.42 * 3600.0));
    EXPECT_EQ(a_.TIDE_OMEGA(1, 2), 0.0);
    EXPECT_EQ(a_.PHASE_N(1, 2), 250.0);
    EXPECT_EQ(a_.AVRG_WELE(1, 1), 0.3);
}

TEST_F(Readers, LayerTablesEddyFrictionVegetationAndWind)
{
    // Each table here gives one value a layer for the whole mesh, while vegetation goes by cell
    // group. The checks look at elements such as 5 and 8 to see that layer values reach elements
    // beyond the first.
    readAll([](CalcFile& f) {
        integer(f, "LYER_NUMBER", 3);
        f.writeFunctional(Scope::top(), "LAY_DEP", {{"LAY_NM2", {2, 3, 9}}, {"DEP_INT", {1.5, 2.5, -1}}});
        integer(f, "ICON_09", 1);
        f.writeFunctional(Scope::top(), "EDY_PAR_H", {{"LAY_PA", {1, 2, 3}}, {"EDY_PAR_A", {0.8, 1.2, 1.4}}});
        integer(f, "LAY_FRC_PARA", 1);
        f.writeFunctional(Scope::top(), "LAY_FRC", {{"LAY_NM3", {1, 2}}, {"FRIC_LAY", {0.001, 0.002}}});
        integer(f, "ICON_15", 1);
        f.writeInteger(Scope::complex("TR_EFCT", 1), "TR_COD", 0);
        f.writeInteger(Scope::complex("TR_EFCT", 2), "TR_COD", 1);
        f.writeReal(Scope::complex("TR_EFCT", 2), "TR_COE1", 0.5);
        f.writeInteger(Scope::complex("TR_EFCT", 3), "TR_COD", 2);
        f.writeReal(Scope::complex("TR_EFCT", 3), "TR_COE2", 0.7);
        f.writeReal(Scope::complex("TR_EFCT", 3), "VEG_HT", 0.0);
        f.writeGridAttribute("TR_EFCT", Location::Cell, std::vector<int>{1, 2, 3, 2, 2, 2, 2, 2});
        integer(f, "ICON_14", 2);
        integer(f, "T_WIND_NUMBER", 3);
        f.writeFunctional(
            Scope::top(), "TIME_WIND",
            {{"LAY_NM02", {0, 1800, 3600}}, {"TIME_WIND_MAG", {1, 2, 3}}, {"TIME_WIND_DIR", {0, 90, 180}}});
    });
    EXPECT_EQ(a_.LAY_DEP(1), 1.5);
    EXPECT_EQ(a_.LAY_DEP(2), 2.5);
    // The one column EDY_PAR_A of the file fills both arrays, EDY_PAR_H and EDY_PAR_A.
    EXPECT_EQ(a_.EDY_PAR_H(5, 1), 0.8);
    EXPECT_EQ(a_.EDY_PAR_A(5, 3), 1.4);
    EXPECT_EQ(a_.INTER_STRESS_COEF(8, 2), 0.002);
    // Layer 3 has no row in the LAY_FRC table, so its coefficient stays 0.
    EXPECT_EQ(a_.INTER_STRESS_COEF(8, 3), 0.0);
    EXPECT_EQ(a_.VEG_COEF(1), 0.0);
    EXPECT_EQ(a_.VEG_TOP(1), 0.0);
    EXPECT_EQ(a_.VEG_COEF(2), 0.5);
    // Group 2 has no VEG_HT in the file, and its top comes out as 1.0. A height of 0 written to
    // the file, as in group 3, is different: it removes the vegetation although TR_COE2 is 0.7.
    EXPECT_EQ(a_.VEG_TOP(2), 1.0);
    EXPECT_EQ(a_.VEG_COEF(3), 0.0); // height 0: no vegetation
    EXPECT_EQ(a_.WIND_SER_TIME(3), 3600.0);
    EXPECT_EQ(a_.WIND_SER_DIR(2), 90.0);
    EXPECT_EQ(a_.WIND_SER_SPEED(3), 3.0);
}

TEST_F(Readers, ZonedRoughnessShearAndEddy)
{
    readAll([](CalcFile& f) {
        integer(f, "ICON_02", 4);
        f.writeInteger(Scope::complex("ROUGH_MN", 1), "ROUGH_CO_PARA", 9);
        f.writeInteger(Scope::complex("ROUGH_MN", 2), "ROUGH_CO_PARA", 2);
        f.writeReal(Scope::complex("ROUGH_MN", 2), "ROUGH_CO_STR", 0.0);
        f.writeInteger(Scope::complex("ROUGH_MN", 3), "ROUGH_CO_PARA", 2);
        f.writeReal(Scope::complex("ROUGH_MN", 3), "ROUGH_CO_STR", 0.004);
        // Cells alternate between groups 2 and 3, so elements 1 and 2 show one group each. No cell
        // uses group 1.
        f.writeGridAttribute("ROUGH_MN", Location::Cell, std::vector<int>{2, 3, 2, 3, 2, 3, 2, 3});
        integer(f, "LAY_FRC_PARA", 2);
        f.writeInteger(Scope::complex("INTER_STRESS", 1), "INTER_STRESS_PARA", 0);
        f.writeInteger(Scope::complex("INTER_STRESS", 2), "INTER_STRESS_PARA", 1);
        f.writeFunctional(Scope::complex("INTER_STRESS", 2), "INTER_STRESS_SET",
                          {{"LAY_STR", {1}}, {"INTER_STR", {0.05}}});
        f.writeGridAttribute("INTER_STRESS", Location::Cell, std::vector<int>{1, 2, 2, 2, 2, 2, 2, 2});
        integer(f, "ICON_09", 3);
        integer(f, "EDDY_PAR", 1);
        f.writeInteger(Scope::complex("EDY_CO", 1), "EDY_CO_PARA", 2);
        f.writeInteger(Scope::complex("EDY_CO", 2), "EDY_CO_PARA", 2);
        f.writeFunctional(Scope::complex("EDY_CO", 2), "EDY_CO_DIN",
                          {{"LAY_CDIN1", {1, 2}}, {"EDY_CO_DIN1", {0.0, 0.3}}});
        f.writeGridAttribute("EDY_CO", Location::Cell, std::vector<int>{1, 2, 2, 2, 2, 2, 2, 2});
    });
    // The default for a zone is 0.003f, not the 0.03f that a constant roughness of 0 takes.
    EXPECT_EQ(a_.ELEM_MANNING(1), static_cast<double>(0.003f)); // zone value 0 takes the default
    EXPECT_EQ(a_.ELEM_MANNING(2), 0.004);
    EXPECT_EQ(a_.INTER_STRESS_COEF(1, 1), 0.0);
    EXPECT_EQ(a_.INTER_STRESS_COEF(2, 1), 0.05);
    // Group 1 has no EDY_CO_DIN table, so its elements keep the neutral factor 1.
    EXPECT_EQ(a_.EDY_PAR_H(1, 2), 1.0); // group 1 gives 1
    EXPECT_EQ(a_.EDY_PAR_H(2, 1), 1.0); // a zone value of 0 becomes 1
    EXPECT_EQ(a_.EDY_PAR_A(2, 2), 0.3);
}

TEST(NeighbourhoodWidths, SmallMeshes)
{
    struct Mesh {
        std::vector<std::int32_t> n1, n2, n3;
        std::int32_t nnode;
        std::array<std::int32_t, 6> widths;
    };
    // Widths are in the order of the array got below. RING_WIDTH is two more than the most
    // neighbours of a node: 2, 3, 0 and 4 neighbours give 4, 5, 2 and 6. NODE_ELEMS_WIDTH is the
    // most triangles at one node, 3 in the strip (nodes 3 and 4). The empty mesh shows the least
    // values, none of them 0.
    const std::vector<Mesh> meshes = {
        {{1}, {2}, {3}, 3, {4, 3, 1, 3, 3, 1}},
        {{1, 1}, {2, 3}, {3, 4}, 4, {5, 4, 2, 4, 4, 1}},
        {{}, {}, {}, 0, {2, 1, 1, 1, 1, 1}},
        // A strip of four triangles: every triangle reaches all others.
        {{1, 2, 3, 4}, {2, 4, 4, 6}, {3, 3, 5, 5}, 6, {6, 6, 3, 6, 6, 3}},
    };
    for (const Mesh& m : meshes) {
        layerflow::ConditionSizes s;
        layerflow::meshNeighbourhoodWidths(m.n1.data(), m.n2.data(), m.n3.data(),
                                           static_cast<std::int32_t>(m.n1.size()), m.nnode, s);
        const std::array<std::int32_t, 6> got = {s.RING_WIDTH,     s.NBR2_WIDTH,     s.NODE_ELEMS_WIDTH,
                                                 s.STENCIL1_WIDTH, s.STENCIL2_WIDTH, s.RING4_WIDTH};
        EXPECT_EQ(got, m.widths) << "mesh of " << m.n1.size() << " triangles";
    }
}

TEST_F(Readers, SurveyDataLinesEndAtTheHashLine)
{
    {
        // A free read may continue on the next line; that line is not counted.
        std::ofstream a(path("a.txt"));
        // Five values make a record: 6 to 10 lie on two lines, so the four lines before the hash
        // hold three records. The stream closes with its block, so the text is on disk before the
        // reader opens the file.
        a << "header\n1 2 3 4 5\n 6 7 8\n 9 10\n11,12,13,14,15\n# end\nignored\n";
    }
    const std::string file = makeCase([&](CalcFile& f) {
        integer(f, "IBH_00", 1);
        f.writeInteger(Scope::complex("AREA_CORD", 1), "IAREA", 2);
        f.writeString(Scope::complex("AREA_CORD", 1), "SURVEY_FILE", path("a.txt"));
    });
    // This test opens the file by itself and calls the size reader directly, without prepare(), so
    // in_ plays no part.
    OpenCase c(file);
    ASSERT_EQ(c.ier, 0);
    const std::vector<std::int32_t> n1 = {1}, n2 = {2}, n3 = {3};
    const layerflow::ConditionSizes s =
        layerflow::READ_CONDITION_SIZES(n1.data(), n2.data(), n3.data(), 1, kNodes, 1, 1, c.fid, c.ier, conditions());
    EXPECT_EQ(s.NAREA, 1);
    EXPECT_EQ(s.MAXROW, 3);
}

TEST_F(Readers, SizesOfSurveyFilesAndLayerLevels)
{
    {
        std::ofstream a(path("a.txt"));
        a << "header\n1 2 3 4 5\n 6 7 8\n 9 10\n11,12,13,14,15\n# end\nignored\n";
        std::ofstream b(path("b.txt"));
        // A file whose hash line follows the header at once has no data lines.
        b << "header\n#\n";
    }
    const std::string file = makeCase([&](CalcFile& f) {
        integer(f, "IBH_00", 1);
        f.writeInteger(Scope::complex("AREA_CORD", 1), "IAREA", 1);
        f.writeString(Scope::complex("AREA_CORD", 1), "SURVEY_FILE", path("a.txt"));
        f.writeInteger(Scope::complex("AREA_CORD", 2), "IAREA", 2);
        f.writeString(Scope::complex("AREA_CORD", 2), "SURVEY_FILE", path("b.txt"));
        f.writeInteger(Scope::complex("AREA_CORD", 3), "IAREA", 0);
        integer(f, "LAY_FRX", 1);
        std::vector<double> area(kNodes, 0.0);
        // The vector counts from 0, so these are nodes 3 and 6. The values are real numbers used
        // as area numbers.
        area[2] = 2.9;
        area[5] = 3.2;
        f.writeGridAttribute("LAY_AREA", Location::Node, area);
        f.writeReal(Scope::complex("LAY_LEVEL", 1), "LAY_DM_NO", 4.7);
        f.writeReal(Scope::complex("LAY_LEVEL", 2), "LAY_DM_NO", 2.0);
    });
    OpenCase c(file);
    ASSERT_EQ(c.ier, 0);
    // prepareRun() is not called here, so the node count it would have put into the conditions has
    // to be set by hand.
    conditions().NNODE = kNodes;
    const std::vector<std::int32_t> n1 = {1}, n2 = {2}, n3 = {3};
    const layerflow::ConditionSizes s =
        layerflow::READ_CONDITION_SIZES(n1.data(), n2.data(), n3.data(), 1, kNodes, 1, 1, c.fid, c.ier, conditions());
    EXPECT_EQ(conditions().SURVEY_MODE, 1);
    EXPECT_EQ(conditions().LAYER_MODE, 1);
    EXPECT_EQ(conditions().NLEVEL_GROUP, 2);
    EXPECT_EQ(s.NAREA, 3);  // three survey items; the areas reach 3 too
    // The 4.7 counts as 4, cut rather than rounded.
    EXPECT_EQ(s.MAXROW, 4); // LAY_DM_NO 4.7 beats the 3 data lines of a.txt
    EXPECT_EQ(s.BND_NODE_MAX, 0);
    // With no series in the file the longest counts as 1, not 0, which fits the least NSERIES of 2
    // once the tail point is added.
    EXPECT_EQ(s.SERIES_LONGEST, 1);
}

} // namespace
