// Results in the calculation file: names, masks and values as VTK's CGNS
// reader and umbolib read them back, the water-quality derivation, and the
// stop on a failed write.

#include "OutputFixture.h"

#include "layerflow/output/ResultNames.h"
#include "layerflow/output/ResultOutput.h"
#include "layerflow/output/Steps.h"
#include "layerflow/testsupport/FatalStop.h"

#include <solver/Stop.h>
#include <umbolib/umbolib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace layerflow;
using lftest::buildStripCalcFile;
using lftest::kStripNodes;
using lftest::OutputModel;

namespace {

// Per-layer name as the file format lists it: the three fixed texts, then
// prefix, the layer number right-justified in two columns (three for 100)
// and the suffix.
std::string listed(const char* l1, const char* l2, const char* l3, const char* prefix, const char* suffix, int k)
{
    if (k == 1) return l1;
    if (k == 2) return l2;
    if (k == 3) return l3;
    char num[16];
    // Two is a minimum width: 4 gives "Velocity( 4th_lay) (m_s)_X", 21 fills both columns and 100
    // widens the text instead of being cut.
    std::snprintf(num, sizeof num, "%2d", k);
    return std::string(prefix) + num + suffix;
}

std::string velX(int k)
{
    return listed("Velocity(1st_lay) (m_s)_X", "Velocity(2nd_lay) (m_s)_X", "Velocity(3rd_lay) (m_s)_X", "Velocity(",
                  "th_lay) (m_s)_X", k);
}
std::string velY(int k)
{
    return listed("Velocity(1st_lay) (m_s)_Y", "Velocity(2nd_lay) (m_s)_Y", "Velocity(3rd_lay) (m_s)_Y", "Velocity(",
                  "th_lay) (m_s)_Y", k);
}
std::string vertV(int k)
{
    // Layer 1 has no vertical velocity result, hence the empty first text; callers start at k = 2.
    return listed("", "Vertical_V(2nd_lay) (m_s)", "Vertical_V(3rd_lay) (m_s)", "Vertical_V(", "th_lay) (m_s)", k);
}

std::vector<std::string> flowNames(int L)
{
    std::vector<std::string> n = {"Initial Elevation (m)", "Water surface elevation (m)", "Depth (m)"};
    for (int k = 1; k <= L; ++k) n.insert(n.end(), {velX(k), velY(k)});
    // The average and the vertical velocities exist from two layers on. L = 1 gives 5 names, L = 3
    // gives 3 + 6 + 1 + 2 = 12.
    if (L >= 2) n.push_back("Average_V (m_s)");
    for (int k = 2; k <= L; ++k) n.push_back(vertV(k));
    return n;
}

// A state of the strip at output s (0, 1, 2). Node 2 is dry and has no
// layer; node 5 has every layer present but its surface is dry; the other
// nodes have fewer layers than the run, so values past them are masked.
int nodeLayers(int j, int L)
{
    // Entry 0 is a filler so that nodes count from 1. For L = 12 nodes 1 to 6 get 12, 0, 11, 1, 12
    // and 6 layers; for L = 1 the max keeps node 3 at one layer.
    const int n[] = {0, L, 0, std::max(1, L - 1), 1, L, (L + 1) / 2};
    return n[j];
}

// Values depend on node, layer and output, so a mixed-up index or a stale step shows as a wrong
// number. The flow test calls this again while checking, so it must give the same state for the
// same s.
void fillState(OutputModel& r, int s)
{
    ModelArrays& m = *r.m;
    const int L = r.d.NLAYER;
    for (int j = 1; j <= kStripNodes; ++j) {
        m.NODE_NLAYER(j) = nodeLayers(j, L);
        m.H_SURF(j) = 1.0 + 0.25 * j + s;
        m.Z_BOT(j, 1) = -2.0 - j;
        if (L >= 2) m.COLUMN_HEIGHT(j, 2) = 3.0 * j;
        m.INIT_ELEV(j) = 10.0 - j;
        for (int k = 1; k <= L; ++k) {
            const bool present = k <= m.NODE_NLAYER(j);
            m.ACTIVE_LAYER(j, k) = present ? 1 : 0;
            // Node 5 parts the two masks: its surface layer is active but not wet. The tests then
            // expect a velocity there, but 0 for the quantities that follow the wet surface.
            m.WET_LAYER(j, k) = present && !(j == 5 && k == 1) ? 1 : 0;
            m.U_VEL(j, k) = 0.5 + j + 0.01 * k + s;
            // Taken from U_VEL, which must therefore be set first.
            m.V_VEL(j, k) = -0.5 * m.U_VEL(j, k);
            m.W_VEL(j, k) = 0.001 * (j + 10 * k) + 0.1 * s;
            m.LAYER_THICK(j, k) = 1.0;
        }
    }
}

class ResultOutput : public lftest::CaseTest {
protected:
    void SetUp() override
    {
        CaseTest::SetUp();
        // Tests write TIME, icon and other settings straight into the record behind conditions(),
        // so a test must not start with what the one before it left there.
        resetConditions();
    }
};

TEST(ResultNames, LayerTokensAndNamesPastThirty)
{
    const std::vector<std::pair<int, std::string>> tokens = {{4, " 4"},  {9, " 9"},  {10, "10"}, {21, "21"},
                                                             {30, "30"}, {31, "31"}, {99, "99"}, {100, "100"}};
    // 9 to 10 and 99 to 100 are the steps where the token changes its number of digits.
    for (const auto& [k, t] : tokens) EXPECT_EQ(LAYER_TOKEN(k), t) << k;
    EXPECT_EQ(layerName(kVelocityXNames, 21), "Velocity(21th_lay) (m_s)_X");
    // Names are compared character by character, parentheses included. Readers look results up by
    // these exact texts, so a tidier spelling in the tables would fail here.
    EXPECT_EQ(layerName(kDissolvedOxygenNames, 4), "Dissolved Oxygen( 4th_lay (g_m**3)");
    EXPECT_EQ(layerName(kNitrogenNames, 2), "Nitrogen(2nd_lay (g_m**3)");
    EXPECT_EQ(layerName(kTemperatureNames, 35), "Temperature(35th_lay) (degree)");
    EXPECT_EQ(layerName(kDissolvedOxygenNames, 100), "Dissolved Oxygen(100th_lay (g_m**3)");

    // Every entry of a 100-layer table is blank-padded to 40 bytes; the
    // table ends at its last layer.
    RESULT_NAME_TABLE t(100);
    t.fill(kSuspendedLoadNames, 1, 100);
    // The explicit length keeps the trailing blanks in the comparison and needs no terminator
    // after the entry.
    EXPECT_EQ(std::string(t.entry(100), kResultNameWidth), "Suspended load(100th_lay *e+06)         ");
    EXPECT_EQ(std::string(t.entry(1), kResultNameWidth), "Suspended load(1st_lay *e+06)           ");
    EXPECT_THROW(t.entry(101), std::out_of_range);
}

// Flow results of 1, 3, 12 and 35 layers at three times, read back by VTK.
TEST_F(ResultOutput, FlowResultsReadBackByVtk)
{
    // All three are exact in binary, which matters because the times serve as map keys and are
    // looked up by equality.
    const double times[3] = {0.0, 60.0, 3600.5};
    // One layer leaves out the average and vertical results, 3 stays within the fixed texts, 12
    // reaches two-digit tokens and 35 goes past thirty.
    for (int L : {1, 3, 12, 35}) {
        SCOPED_TRACE("NLAYER " + std::to_string(L));
        const std::string calc = path("flow" + std::to_string(L) + ".cgn");
        buildStripCalcFile(dir_, calc);
        OutputModel r(L);
        {
            // The inner block ends the life of the open case before cgnscheck and VTK read the
            // file.
            lftest::OpenCase f(calc);
            for (int s = 0; s < 3; ++s) {
                fillState(r, s);
                conditions().TIME = times[s];
                resultStep(r.d, *r.m, f.fid, f.ier, conditions());
            }
        }
        EXPECT_EQ(lftest::cgnsCheckFailure(calc), "");
        const std::vector<std::string> names = flowNames(L);
        const lftest::VtkView v = lftest::readWithVtk(calc, 3, names);
        // GTEST_SKIP returns from the whole test, so without VTK just the one-layer file is
        // written and checked by cgnscheck.
        if (!v.ran) GTEST_SKIP() << "no Python with VTK";
        ASSERT_EQ(v.exitCode, 0) << v.output;
        EXPECT_EQ(names.size(), L == 1 ? 5u : static_cast<std::size_t>(3 + 2 * L + 1 + (L - 1)));
        for (int s = 0; s < 3; ++s) {
            const double t = times[s];
            SCOPED_TRACE("time " + std::to_string(t));
            // Equal counts rule out extra arrays; missing ones would make the lookups below throw.
            EXPECT_EQ(v.arrayCount.at(t), static_cast<int>(names.size()));
            // After the writing loop the record holds output 2, so the state of output s is
            // rebuilt before m supplies expected values.
            fillState(r, s);
            const ModelArrays& m = *r.m;
            const auto at = [&](const std::string& name) { return v.values.at({t, name}); };
            for (int j = 1; j <= kStripNodes; ++j) {
                const int i = j - 1;
                // Node 2 has no layer and the surface of node 5 is not wet; both must read 0 for
                // elevation and depth.
                const bool wet = j != 2 && j != 5;
                EXPECT_EQ(at("Initial Elevation (m)")[i], 10.0 - j);
                // Surface thickness plus bottom level: node 1 at output 0 gives 1.25 - 3 = -1.75.
                EXPECT_EQ(at("Water surface elevation (m)")[i], wet ? m.H_SURF(j) + (-2.0 - j) : 0.0) << j;
                // With several layers the height below the surface layer is added: node 1 at
                // output 0 gives 1.25 + 3 = 4.25.
                EXPECT_EQ(at("Depth (m)")[i], wet ? m.H_SURF(j) + (L == 1 ? 0.0 : 3.0 * j) : 0.0) << j;
                for (int k = 1; k <= L; ++k) {
                    const bool present = k <= nodeLayers(j, L);
                    // Spelled in the same order of operations as fillState, so that both round
                    // alike and exact equality can hold.
                    EXPECT_EQ(at(velX(k))[i], present ? 0.5 + j + 0.01 * k + s : 0.0) << j << " " << k;
                    EXPECT_EQ(at(velY(k))[i], present ? -0.5 * (0.5 + j + 0.01 * k + s) : 0.0) << j << " " << k;
                    if (k >= 2) {
                        // The result named for layer k takes W_VEL of index k - 1 but is masked by
                        // layer k. Node 4 with its single layer shows 0 at k = 2, although
                        // W_VEL(4, 1) is not zero.
                        EXPECT_EQ(at(vertV(k))[i], present ? m.W_VEL(j, k - 1) : 0.0) << j << " " << k;
                    }
                }
                if (L >= 2 && j == 2) {
                    // Checks the mask alone; the averages themselves are worked out in the
                    // two-layer case below.
                    EXPECT_EQ(at("Average_V (m_s)")[i], 0.0);
                }
            }
        }
    }
}

// Depth-averaged speed by hand: layers of 1 m and 2 m, (3, 4) at the
// surface and (1, 2) with w = 2 below: (5 * 1 + 3 * 2) / 3. A node with
// one layer gets its surface speed; thickness 0 gives 0 (no division); a
// lower layer flagged while the surface is not does not count.
TEST_F(ResultOutput, AverageSpeedOfTwoLayerHandCase)
{
    const std::string calc = path();
    buildStripCalcFile(dir_, calc);
    OutputModel r(2);
    ModelArrays& m = *r.m;
    for (int j = 1; j <= kStripNodes; ++j) {
        m.NODE_NLAYER(j) = 2;
        for (int k = 1; k <= 2; ++k) m.ACTIVE_LAYER(j, k) = m.WET_LAYER(j, k) = 1;
        m.LAYER_THICK(j, 1) = 1.0;
        m.LAYER_THICK(j, 2) = 2.0;
        m.U_VEL(j, 1) = 3.0;
        m.V_VEL(j, 1) = 4.0;
        m.U_VEL(j, 2) = 1.0;
        m.V_VEL(j, 2) = 2.0;
        // Index 1 is the vertical velocity that goes with layer 2, whose speed becomes sqrt(1 + 4
        // + 4) = 3; the surface speed stays sqrt(9 + 16) = 5.
        m.W_VEL(j, 1) = 2.0;
    }
    // ACTIVE_LAYER(2, 2) is still 1, so the expected 5 shows that the layer count bounds the sum.
    m.NODE_NLAYER(2) = 1;                                  // one layer: surface speed 5
    m.LAYER_THICK(3, 1) = m.LAYER_THICK(3, 2) = 0.0;       // no thickness: 0
    // Speed and thickness of the lower layer must both drop out: 5 x 1 / 1 = 5. Keeping its 2 m in
    // the divisor would give 5 / 3.
    m.LAYER_EDGE_FLAG(4, 2) = 1;                           // lower layer left out: 5
    m.LAYER_EDGE_FLAG(5, 1) = m.LAYER_EDGE_FLAG(5, 2) = 1; // surface flagged: all count
    // WET_LAYER(6, 1) stays 1, so the 0 expected here comes from the active mask.
    m.ACTIVE_LAYER(6, 1) = 0;                              // inactive surface: 0
    {
        lftest::OpenCase f(calc);
        resultStep(r.d, m, f.fid, f.ier, conditions());
    }
    umbolib::CalcFile f(calc, umbolib::OpenMode::Read);
    std::vector<double> avg;
    // Solutions count from 1, the values of a solution from 0: avg[0] belongs to node 1.
    ASSERT_TRUE(f.readSolutionValues(1, "Average_V (m_s)", umbolib::Location::Node, avg));
    const std::vector<double> expected = {11.0 / 3.0, 5.0, 0.0, 5.0, 11.0 / 3.0, 0.0};
    for (int i = 0; i < kStripNodes; ++i) EXPECT_DOUBLE_EQ(avg[i], expected[i]) << i + 1;
}

// Every name of every output, read back through umbolib, against the
// file format's list; 21 layers reach the two-digit tokens.
TEST_F(ResultOutput, EveryNameOfEveryOutput)
{
    const int L = 21;
    const std::string calc = path();
    buildStripCalcFile(dir_, calc);
    // The counts of all models are raised together because the arrays are allocated once, while
    // the loop below switches the water-quality model between outputs.
    OutputModel r(L, [](Dimensions& d) {
        d.NNODE_DEN = d.NNODE_WQ = d.NNODE_WQ6 = d.NNODE_WQ10 = d.NNODE_SED = d.NNODE;
        d.NGRAIN_SED = 2;
        d.NBED_SED = 15;
    });
    GlobalConditions& gc = conditions();
    gc.icon(6) = 1;
    gc.icon(12) = 1;
    gc.icon(13) = 1;
    gc.NGRAIN = 2;
    fillState(r, 0);
    {
        lftest::OpenCase f(calc);
        for (int wq = 1; wq <= 3; ++wq) {
            gc.icon(7) = wq;
            // wq serves three ends: model number, output time and, when reading back, the number
            // of the solution in the file.
            gc.TIME = wq;
            resultStep(r.d, *r.m, f.fid, f.ier, conditions());
        }
    }
    const auto layers = [&](const char* l1, const char* l2, const char* l3, const char* prefix, const char* suffix) {
        std::vector<std::string> n;
        // Expected names come from listed() and not from the tables of the code under test, so an
        // error in a table cannot confirm itself.
        for (int k = 1; k <= L; ++k) n.push_back(listed(l1, l2, l3, prefix, suffix, k));
        return n;
    };
    const auto cod =
        layers("COD(1st_lay) (g_m**3)", "COD(2nd_lay) (g_m**3)", "COD(3rd_lay) (g_m**3)", "COD(", "th_lay) (g_m**3)");
    // The closing parenthesis after "lay" varies by quantity and by layer: nitrogen has it for
    // layer 1 alone, oxygen for layers 1 to 3. That is why the first three texts are given
    // separately.
    const auto nitrogen = layers("Nitrogen(1st_lay) (g_m**3)", "Nitrogen(2nd_lay (g_m**3)", "Nitrogen(3rd_lay (g_m**3)",
                                 "Nitrogen(", "th_lay (g_m**3)");
    const auto phosphorus = layers("Phosphorus(1st_lay) (g_m**3)", "Phosphorus(2nd_lay (g_m**3)",
                                   "Phosphorus(3rd_lay (g_m**3)", "Phosphorus(", "th_lay (g_m**3)");
    const auto oxygen = layers("Dissolved Oxygen(1st_lay) (g_m**3)", "Dissolved Oxygen(2nd_lay) (g_m**3)",
                               "Dissolved Oxygen(3rd_lay) (g_m**3)", "Dissolved Oxygen(", "th_lay (g_m**3)");
    const auto solids = layers("Suspended Solid(1st_lay) (g_m**3)", "Suspended Solid(2nd_lay) (g_m**3)",
                               "Suspended Solid(3rd_lay) (g_m**3)", "Suspended Solid(", "th_lay (g_m**3)");
    std::vector<std::string> common = flowNames(L);
    for (const auto& q : {layers("Density(1st_lay) (kg_m**3)", "Density(2nd_lay) (kg_m**3)",
                                 "Density(3rd_lay) (kg_m**3)", "Density(", "th_lay) (kg_m**3)"),
                          layers("Temperature(1st_lay) (degree)", "Temperature(2nd_lay) (degree)",
                                 "Temperature(3rd_lay) (degree)", "Temperature(", "th_lay) (degree)"),
                          layers("Salinity(1st_lay) (1_1000)", "Salinity(2nd_lay) (1_1000)",
                                 "Salinity(3rd_lay) (1_1000)", "Salinity(", "th_lay) (1_1000)")})
        common.insert(common.end(), q.begin(), q.end());
    const std::vector<std::string> sediment = {
        "Vel(bottom) (m_s)_X",    "Vel(bottom) (m_s)_Y",       "Friction velocity (m_s)",   "Elevation (m)",
        "Elevation change (m)",   "Bedload (*e+03 mm**2_s)_X", "Bedload (*e+03 mm**2_s)_Y", "Central g_d(Ex-L) (mm)",
        "Central g_d(Tr-L) (mm)", "Central g_d(Sb-L) (mm)",    "El_change(Suspended) (m)"};
    const auto load = layers("Suspended load(1st_lay *e+06)", "Suspended load(2nd_lay *e+06)",
                             "Suspended load(3rd_lay *e+06)", "Suspended load(", "th_lay *e+06)");

    std::vector<std::vector<std::string>> models = {cod, cod, cod}; // then the further quantities of models 6 and 10
    for (int wq : {1, 2}) {
        for (const auto* q : {&nitrogen, &phosphorus, &oxygen})
            models[wq].insert(models[wq].end(), q->begin(), q->end());
    }
    // Suspended solids belong to model 3 alone, which sits at index 2.
    models[2].insert(models[2].end(), solids.begin(), solids.end());

    umbolib::CalcFile f(calc, umbolib::OpenMode::Read);
    ASSERT_EQ(f.solutionCount(), 3);
    for (int wq = 1; wq <= 3; ++wq) {
        SCOPED_TRACE("water-quality model " + std::to_string(wq));
        std::vector<std::string> expected = common;
        expected.insert(expected.end(), models[wq - 1].begin(), models[wq - 1].end());
        expected.insert(expected.end(), sediment.begin(), sediment.end());
        expected.insert(expected.end(), load.begin(), load.end());
        std::vector<std::string> stored = f.solutionValueNames(wq, umbolib::Location::Node);
        // Sorting leaves the storage order out of the comparison, yet a missing, extra or doubled
        // name still fails. With 21 layers the models should store 182, 245 and 266 names.
        std::sort(expected.begin(), expected.end());
        std::sort(stored.begin(), stored.end());
        EXPECT_EQ(stored, expected);
    }
    // These literals are written out in full and do not pass through listed(), so they also guard
    // against a mistake in that helper.
    const std::vector<std::string> spot = f.solutionValueNames(3, umbolib::Location::Node);
    for (const char* name :
         {"Velocity(21th_lay) (m_s)_X", "Dissolved Oxygen(1st_lay) (g_m**3)", "Suspended Solid(1st_lay) (g_m**3)",
          "Dissolved Oxygen( 4th_lay (g_m**3)", "Nitrogen(2nd_lay (g_m**3)", "Phosphorus(21th_lay (g_m**3)"})
        EXPECT_NE(std::find(spot.begin(), spot.end(), name), spot.end()) << name;
}

// Values of the scalar outputs: wet masks, salinity from chlorinity, the
// bedload and suspended-load scales and the central grain size in mm.
TEST_F(ResultOutput, ScalarValuesAndScales)
{
    const std::string calc = path();
    buildStripCalcFile(dir_, calc);
    OutputModel r(2, [](Dimensions& d) {
        d.NNODE_DEN = d.NNODE_WQ = d.NNODE_WQ6 = d.NNODE_SED = d.NNODE;
        d.NGRAIN_SED = 2;
        d.NBED_SED = 15;
    });
    ModelArrays& m = *r.m;
    fillState(r, 0);
    GlobalConditions& gc = conditions();
    gc.icon(6) = 1;
    gc.icon(7) = 2;
    gc.icon(12) = 1;
    gc.icon(13) = 1;
    gc.NGRAIN = 2;
    for (int j = 1; j <= kStripNodes; ++j) {
        for (int k = 1; k <= 2; ++k) {
            m.CHLORINITY(j, k) = 10.0;
            m.DO6(j, k) = 8.0;
            // The name announces a factor of 1e6, so 2e-6 must be stored as 2.
            m.SUS_LOAD(j, k) = 2e-6;
        }
        m.BEDLOAD_X(j) = 0.004;
        m.GRAIN_DIAM(1) = 0.001;
        m.GRAIN_DIAM(2) = 0.003;
        // Indices are node, grain class and bed layer. Bed layer 2 is the one behind "Tr-L": 0.25
        // x 1 mm + 0.75 x 3 mm = 2.5 mm. Bed layer 1 gets no fractions, and "Ex-L" is expected to
        // be 0.
        m.BED_FRACTION(j, 1, 2) = 0.25;
        m.BED_FRACTION(j, 2, 2) = 0.75;
    }
    {
        lftest::OpenCase f(calc);
        resultStep(r.d, m, f.fid, f.ier, conditions());
    }
    umbolib::CalcFile f(calc, umbolib::OpenMode::Read);
    const auto read = [&](const std::string& name) {
        std::vector<double> v;
        EXPECT_TRUE(f.readSolutionValues(1, name, umbolib::Location::Node, v)) << name;
        // After a failed read the vector is brought to six zeros, so the indexing below stays in
        // range and the failure is reported as a test result.
        v.resize(kStripNodes);
        return v;
    };
    // The factors are single-precision constants widened to double. Writing 1.805 and 0.03 as
    // doubles would differ in the last digits and break the exact comparison.
    const double salinity = static_cast<double>(1.805f) * 10.0 + static_cast<double>(0.03f);
    const auto sal = read("Salinity(1st_lay) (1_1000)");
    const auto dox = read("Dissolved Oxygen(2nd_lay) (g_m**3)");
    for (int j = 1; j <= kStripNodes; ++j) {
        // Node 5 tells the layers apart: salinity is 0 at its dry surface, while oxygen in its wet
        // second layer is 8. Nodes 3, 4 and 6 have one layer here and show the opposite.
        EXPECT_EQ(sal[j - 1], m.WET_LAYER(j, 1) == 1 ? salinity : 0.0) << j;
        EXPECT_EQ(dox[j - 1], m.WET_LAYER(j, 2) == 1 ? 8.0 : 0.0) << j;
    }
    // Element 0 is node 1, which has both layers wet, so no mask hides the scaled values: 0.004 x
    // 1000 = 4.
    EXPECT_DOUBLE_EQ(read("Bedload (*e+03 mm**2_s)_X")[0], 4.0);
    EXPECT_DOUBLE_EQ(read("Suspended load(2nd_lay *e+06)")[0], 2.0);
    EXPECT_DOUBLE_EQ(read("Central g_d(Tr-L) (mm)")[0], 2.5);
    EXPECT_EQ(read("Central g_d(Ex-L) (mm)")[0], 0.0);
}

// The derivation against totals by hand, 0 above a node's layers.
TEST_F(ResultOutput, DerivedWaterQualityTotals)
{
    OutputModel r(3, [](Dimensions& d) {
        d.NNODE_WQ = d.NNODE_WQ6 = d.NNODE_WQ10 = d.NNODE;
        d.NPHYTO = 2;
        d.NZOO = 1;
    });
    ModelArrays& m = *r.m;
    GlobalConditions& gc = conditions();
    for (int j = 1; j <= kStripNodes; ++j) {
        // Two of the three layers are present, which leaves layer 3 to show the zeroing above a
        // node's layers.
        m.NODE_NLAYER(j) = j == 2 ? 0 : 2;
        for (int k = 1; k <= 3; ++k) {
            m.COD(j, k) = 6.0;
            m.RIN6(j, k) = 1.0, m.RON6(j, k) = 2.0, m.TIN6(j, k) = 4.0, m.TON6(j, k) = 5.0;
            m.CHL10(j, k, 1) = 10.0, m.CHL10(j, k, 2) = 20.0, m.ZPN10(j, k, 1) = 0.0;
            m.RIN10(j, k) = 0.5, m.RPO10(j, k) = 1.0, m.RDO10(j, k) = 2.0;
            m.TNI10(j, k) = 0.25, m.TNPO10(j, k) = 4.0, m.TNDO10(j, k) = 8.0;
            // 99 marks entries the derivation has not touched: model 1 must leave it in the
            // phosphorus and nitrogen totals, the other models must replace it.
            m.OUT_COD(j, k) = m.OUT_TP(j, k) = m.OUT_TN(j, k) = 99.0;
        }
    }
    m.CHL_COD_RATIO(1) = m.CHL_COD_RATIO(2) = 50.0;
    m.ZPN_COD_RATIO(1) = 7.0;

    struct Case {
        int model;
        double cod, tp, tn;
    };
    // Model 1 leaves the totals alone; model 3 without the COD10 ratios has
    // COD 1.5 from the plankton (0.001 x (10 + 20) x 50).
    for (const Case& c : {Case{1, 6.0, 99.0, 99.0}, Case{2, 6.0, 3.0, 9.0}, Case{3, 1.5, 3.5, 12.25}}) {
        SCOPED_TRACE("model " + std::to_string(c.model));
        gc.icon(7) = c.model;
        DERIVE_WQ_OUTPUT(r.d, m, gc);
        EXPECT_NEAR(m.OUT_COD(1, 2), c.cod, 1e-6);
        EXPECT_EQ(m.OUT_TP(1, 1), c.tp);
        EXPECT_EQ(m.OUT_TN(1, 1), c.tn);
        EXPECT_EQ(m.OUT_COD(1, 3), 0.0); // above the node's layers
        EXPECT_EQ(m.OUT_COD(2, 1), 0.0); // node without layers
        if (c.model > 1) {
            EXPECT_EQ(m.OUT_TN(1, 3), 0.0);
        }
    }
    // The organic pools enter with their ratios: 1 x 1 + 2 x 2 + 3 x 4 + 4 x 8.
    gc.COD10_RATIOS[0] = 1, gc.COD10_RATIOS[1] = 2, gc.COD10_RATIOS[2] = 3, gc.COD10_RATIOS[3] = 4;
    // Zooplankton adds 0.001 x 100 x 7 = 0.7 at this one point. The derivation below still runs as
    // model 3, the last value the loop gave icon(7).
    m.ZPN10(1, 1, 1) = 100.0;
    DERIVE_WQ_OUTPUT(r.d, m, gc);
    // 49 is the sum of the weighted organic pools, 1.5 the phytoplankton share and 0.7 the
    // zooplankton share.
    EXPECT_NEAR(m.OUT_COD(1, 1), 49.0 + 1.5 + 0.7, 1e-6);
}

// A failed write stops the run naming the result and the time; what was
// written before stays readable.
TEST_F(ResultOutput, FailedWriteStopsAndKeepsEarlierOutputs)
{
    const std::string calc = path();
    buildStripCalcFile(dir_, calc);
    OutputModel r(2);
    fillState(r, 0);
    {
        lftest::OpenCase f(calc);
        // These two outputs are the ones that must survive both failures below.
        for (double t : {0.0, 60.0}) {
            conditions().TIME = t;
            resultStep(r.d, *r.m, f.fid, f.ier, conditions());
        }
        // Outside a solution a node write is refused: the message names it.
        const std::string out = lftest::expectFatalStop([&] {
            conditions().TIME = 90.0;
            RESULT_NAME_TABLE t(21);
            // Fills layer 21 alone, though the model has two layers; the name is wanted for the
            // message, and its two-digit token shows there.
            t.fill(kVelocityXNames, 21, 21);
            writeNodeResult(f.fid, f.ier, t.entry(21), kResultNameWidth, r.m->U_VEL.data(), conditions());
        });
        // The full text is compared: the name appears without the blanks that pad its entry, and
        // the time takes ten columns with two decimals.
        EXPECT_EQ(out, lftest::stopLines({" Error in writing the result \"Velocity(21th_lay) (m_s)_X\" to the "
                                          "calculation file.",
                                          " TIME=     90.00  SEC"}));
    }
    const std::string out = lftest::expectFatalStop([&] {
        // Opening for reading makes the write inside resultStep fail, this time through the normal
        // output path.
        const int mode = UMBO_MODE_READ;
        int fid = 0, ier = 0;
        CG_UMBO_OPEN_F2C(calc.c_str(), &mode, &fid, &ier, static_cast<int>(calc.size()));
        // A failed open leaves with its own code and without the stop message, so it cannot pass
        // for the expected write failure.
        if (ier != 0) std::_Exit(50);
        // The hook closes the file when the run stops. It holds its own copy of fid and so does
        // not depend on the local variable.
        solver::addExitHook([fid] {
            int e = 0;
            CG_UMBO_CLOSE_F2C(&fid, &e);
        });
        conditions().TIME = 120.0;
        ier = 0;
        resultStep(r.d, *r.m, fid, ier, conditions());
    });
    // Just the start of the message is checked, which leaves open the result at which the write
    // failed.
    EXPECT_TRUE(lftest::holds(out, " Error in writing")) << out;
    EXPECT_TRUE(lftest::holds(out, " TIME=    120.00  SEC")) << out;
    EXPECT_EQ(lftest::cgnsCheckFailure(calc), "");
    // Two outputs are expected, at 0 and 60 s; the attempts at 90 and 120 s must leave nothing
    // behind.
    const lftest::VtkView v = lftest::readWithVtk(calc, 2, flowNames(2));
    if (!v.ran) GTEST_SKIP() << "no Python with VTK";
    EXPECT_EQ(v.exitCode, 0) << v.output;
}

} // namespace
