/*
 * Runs READ_DENSITY_CONDITIONS on small generated case files and checks the model arrays it fills
 * and the messages it stops with. DensityRun holds the sized arrays and the conditions, and its
 * read method passes them to the reader. Most tests start from validDensity and then write some
 * keys again, relying on the later write to win. The message table pairs a broken file or changed
 * conditions with the text expected from the run. Arrays are pre-filled with negative markers
 * where a test must tell a written zero from an untouched entry.
 */
#include "layerflow/testsupport/CaseFile.h"
#include "layerflow/testsupport/FatalStop.h"

#include "layerflow/input/DensityConditions.h"

#include <solver/FloatingPoint.h>

#include <cmath>

namespace {

using namespace lftest;
using layerflow::Constants;
using layerflow::GlobalConditions;
using solver::FArray;

const Scope top = Scope::top();
Scope bcGroup(int b) { return Scope::bc("IPON_PARM", b); }
Scope diffGroup(int g) { return Scope::complex("DEN_DIFF_CO", g); }
Scope initGroup(int g) { return Scope::complex("DEN_INT_PARA", g); }

// The literal is a float, so widened to double it differs slightly from 1.0e-4. The tests compare
// diffusion values exactly and would fail against the double literal.
const double kDefaultV = solver::single(1.0e-4f);

// The reader's arguments for a strip of 4 nodes (2 triangles), 2 layers and
// two boundary groups of 2 and 1 nodes.
// A small model record holding only the tables of the density model.
struct DensityRun {
    // These sizes must agree with makeStripCase(2, ...), whose strip has 2 nodes in each of its 2
    // rows. BND_NODE_MAX is the size of the larger boundary group.
    static constexpr int NNODE = 4, NELEM = 2, NLAYER = 2, NBOUND = 2, BND_NODE_MAX = 2;
    // Number of rows in the five heat tables, passed to the reader as NHEAT_SERIES. The
    // constructor sizes the tables from it, so a later change needs them allocated again before
    // read.
    int nheat = 1;
    GlobalConditions gc;
    Constants k;
    layerflow::Dimensions d;
    layerflow::ModelArrays m;
    // The references below are second names for arrays inside m, so m has to be declared before
    // them. A copy of a DensityRun would have its own m but references still bound to the m of the
    // source object.
    FArray<std::int32_t, 1>& BND_NNODE = m.BND_NNODE;
    FArray<double, 1>& LAYER_DENSITY = m.DEN_INT;
    FArray<double, 2>&DEN_DIFF_H1 = m.DEN_DIFF_H1, &DEN_DIFF_H2 = m.DEN_DIFF_H2, &DEN_DIFF_V = m.DEN_DIFF_V;
    FArray<double, 2>&TEMP_INIT = m.TTT_INT, &CHL_INIT = m.SAL_INT;
    FArray<std::int32_t, 1>& DEN_BC_KIND = m.DEN_BND_TYPE;
    FArray<double, 2>&DEN_BC_TEMP = m.TMP_BND, &DEN_BC_CHL = m.SAL_BND;
    FArray<double, 3>&DEN_BC_NODE_TEMP = m.TMP_BND_NODE, &DEN_BC_NODE_CHL = m.SAL_BND_NODE;
    FArray<double, 1>&HEAT_TIME = m.HEAT_SER_TIME, &HEAT_SOLAR = m.HEAT_SER_QQS, &HEAT_CLOUD = m.HEAT_SER_QCL,
                   &HEAT_AIR_TEMP = m.HEAT_SER_QTMP, &HEAT_HUMIDITY = m.HEAT_SER_QSDP;
    FArray<double, 1>& DEN_BC_RATE = m.DEN_RATE;

    explicit DensityRun(int heatRows = 1) : nheat(heatRows)
    {
        layerflow::setConstantsBlock(k);
        gc.NLAYER = NLAYER;
        gc.NBOUND = NBOUND;
        // Switches the density model on. A test that wants it off must set this to 0 before
        // calling read, which derives two array dimensions from it.
        gc.icon(6) = 1;
        gc.icon(14) = 1;
        // The heat series tests rely on this run from 0 to 3600: their first and last times are
        // chosen to meet or miss these limits.
        gc.START_TIME = 0.0;
        gc.END_TIME = 3600.0;
        BND_NNODE.allocate(NBOUND);
        LAYER_DENSITY.allocate(NLAYER);
        for (auto* t : {&DEN_DIFF_H1, &DEN_DIFF_H2, &DEN_DIFF_V}) t->allocate(NELEM, NLAYER);
        for (auto* t : {&TEMP_INIT, &CHL_INIT}) t->allocate(NNODE, NLAYER);
        DEN_BC_KIND.allocate(NBOUND);
        for (auto* t : {&DEN_BC_TEMP, &DEN_BC_CHL}) t->allocate(NBOUND, NLAYER);
        for (auto* t : {&DEN_BC_NODE_TEMP, &DEN_BC_NODE_CHL}) t->allocate(NBOUND, BND_NODE_MAX, NLAYER);
        DEN_BC_RATE.allocate(NBOUND);
        // The counts repeat the node lists that validDensity writes, {1, 2} and {3}. The reader
        // gets them from this record, as the test with an empty group shows.
        BND_NNODE(1) = 2;
        BND_NNODE(2) = 1;
        for (auto* t : {&HEAT_TIME, &HEAT_SOLAR, &HEAT_CLOUD, &HEAT_AIR_TEMP, &HEAT_HUMIDITY}) t->allocate(nheat);
        // None of the files gives -1 for these values, so a remaining -1 means the reader left the
        // entry alone and a 0 means it wrote one.
        TEMP_INIT.fill(-1.0);
        CHL_INIT.fill(-1.0);
        HEAT_SOLAR.fill(-1.0);
    }

    void read(const std::string& path)
    {
        // The case must stay open until the reader returns, because its file id and error variable
        // are handed over below.
        OpenCase c(path);
        const bool den = gc.icon(6) == 1;
        d.NNODE = NNODE;
        d.NLAYER = NLAYER;
        d.NBOUND = gc.NBOUND;
        d.NBND_NODE_MAX = BND_NODE_MAX;
        // With density off the reader is told 1 node and 1 element for the density arrays,
        // although the arrays here keep their full size.
        d.NNODE_DEN = den ? NNODE : 1;
        d.NELEM_DEN = den ? NELEM : 1;
        d.NHEAT_SERIES = nheat;
        READ_DENSITY_CONDITIONS(d, m, c.fid, c.ier, gc, k);
    }
};

// A valid density-model file: one value per layer, uniform diffusion,
// constant heat budget, a given-values group and a dilution group.
void validDensity(CalcFile& f)
{
    // Option 0 takes the initial values from the LAY_TTT table below, one row per layer. Option 1
    // takes them from regions.
    f.writeInteger(top, "DEN_INT_P", 0);
    f.writeFunctional(top, "LAY_TTT", {{"LAY_NM11", {1, 2}}, {"TTT_INT", {20, 15}}, {"SAL_INT", {1, 2}}});
    // Option 0 reads the horizontal coefficients by layer from IDH_DEN_H. It goes together with
    // IDV_PARA 1, the given vertical value DEN_RAT_V; case M4 shows that IDV_PARA 2 is refused
    // here.
    f.writeInteger(top, "IDH_PARA", 0);
    f.writeInteger(top, "IDV_PARA", 1);
    f.writeReal(top, "DEN_RAT_V", 0.002);
    f.writeFunctional(top, "IDH_DEN_H", {{"LAY_DEN_H", {1, 2}}, {"DEN_CO_DH", {0.5, 0.25}}});
    // Gives a round result after the unit change: 864 * 10000 cm2 per m2 / 86400 s per day = 100.
    f.writeReal(top, "QQS_SURF", 864);
    f.writeReal(top, "QCL_SURF", 50);
    f.writeReal(top, "QTMP_SURF", 21);
    f.writeReal(top, "QSDP_SURF", 70);
    f.writeBcNodes("IPON_PARM", 1, {1, 2});
    // Kind 1 means values given per layer in TMP_SAL_SET. Group 2 below has kind 2, which needs
    // DEN_RATE instead of a table.
    f.writeInteger(bcGroup(1), "IBCON_06", 1);
    f.writeFunctional(bcGroup(1), "TMP_SAL_SET", {{"LAY_NM41", {1, 2}}, {"TMP_BND", {10, 9}}, {"SAL_BND", {3, 4}}});
    f.writeBcNodes("IPON_PARM", 2, {3});
    f.writeInteger(bcGroup(2), "IBCON_06", 2);
    f.writeReal(bcGroup(2), "DEN_RATE", 0.5);
}

using DensityConditions = CaseTest;

TEST_F(DensityConditions, DensityOffReadsOnlyTheLayerDensities)
{
    DensityRun run;
    // The file still holds every density section, so the zeros checked below show that the switch
    // and not a lack of data kept them out.
    run.gc.icon(6) = 0;
    run.read(makeStripCase(2, [](CalcFile& f) {
        validDensity(f);
        // The layer numbers are cut to whole numbers, 1.9 to 1 and 2.5 to 2, and so match their
        // row positions.
        f.writeFunctional(top, "LAY_ROU", {{"LAY_NM1", {1.9, 2.5}}, {"DEN_INT", {1000.5, 1001.25}}});
    }));
    EXPECT_EQ(run.LAYER_DENSITY(1), 1000.5);
    EXPECT_EQ(run.LAYER_DENSITY(2), 1001.25);
    for (int l = 1; l <= 2; ++l) {
        for (int i = 1; i <= 4; ++i) {
            // The constructor filled these fields with -1, so 0 proves that the reader clears them
            // even when density is off.
            EXPECT_EQ(run.TEMP_INIT(i, l), 0.0);
            EXPECT_EQ(run.CHL_INIT(i, l), 0.0);
        }
    }
    EXPECT_EQ(run.HEAT_SOLAR(1), 0.0);
    // The same field becomes 1000 when the density model is on, as the next test checks.
    EXPECT_EQ(run.gc.RHO_WATER, 0.0);
    EXPECT_EQ(run.DEN_BC_KIND(1), 0); // no boundary group read
    EXPECT_EQ(run.gc.IDH_PARA, 0);
}

TEST_F(DensityConditions, LayerValuesUniformDiffusionConstantHeatAndBoundaries)
{
    DensityRun run;
    run.read(makeStripCase(2, validDensity));
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(run.TEMP_INIT(i, 1), 20.0);
        EXPECT_EQ(run.TEMP_INIT(i, 2), 15.0);
        EXPECT_EQ(run.CHL_INIT(i, 2), 2.0);
    }
    for (int e = 1; e <= 2; ++e) {
        // Row 1 of IDH_DEN_H gives 0.5 and row 2 gives 0.25. Each serves both horizontal tables,
        // so checking H1 in one layer and H2 in the other covers both rows.
        EXPECT_EQ(run.DEN_DIFF_H1(e, 1), 0.5);
        EXPECT_EQ(run.DEN_DIFF_H2(e, 2), 0.25);
        EXPECT_EQ(run.DEN_DIFF_V(e, 2), 0.002);
    }
    // 864 per cm2 and day is 100 per m2 and second; percentages become fractions.
    EXPECT_NEAR(run.HEAT_SOLAR(1), 100.0, 1e-5);
    EXPECT_NEAR(run.HEAT_CLOUD(1), 0.5, 1e-7);
    EXPECT_EQ(run.HEAT_AIR_TEMP(1), 21.0);
    EXPECT_NEAR(run.HEAT_HUMIDITY(1), 0.7, 1e-7);
    EXPECT_EQ(run.gc.RHO_WATER, 1000.0);
    EXPECT_EQ(run.gc.IDV_PARA, 1);

    // Given values per layer, copied to every node of the group.
    EXPECT_EQ(run.DEN_BC_KIND(1), 1);
    EXPECT_EQ(run.DEN_BC_TEMP(1, 1), 10.0);
    EXPECT_EQ(run.DEN_BC_CHL(1, 2), 4.0);
    // The group has two nodes, and both must carry the values of the layer: 9 is the temperature
    // of layer 2 and 3 the chlorinity of layer 1.
    for (int kk = 1; kk <= 2; ++kk) {
        EXPECT_EQ(run.DEN_BC_NODE_TEMP(1, kk, 2), 9.0);
        EXPECT_EQ(run.DEN_BC_NODE_CHL(1, kk, 1), 3.0);
    }
    // The file gives no rate for group 1; a group with given values gets the factor 1.
    EXPECT_EQ(run.DEN_BC_RATE(1), 1.0);
    // Dilution of exactly 0.5 is accepted; its values stay 0.
    EXPECT_EQ(run.DEN_BC_KIND(2), 2);
    EXPECT_EQ(run.DEN_BC_RATE(2), 0.5);
    EXPECT_EQ(run.DEN_BC_TEMP(2, 1), 0.0);
    EXPECT_EQ(run.DEN_BC_NODE_CHL(2, 1, 1), 0.0);
}

TEST_F(DensityConditions, DriverFormFillsTheModelArrays)
{
    const std::string p = makeStripCase(2, validDensity);
    layerflow::Dimensions d;
    // The reader takes its sizes from these dimensions, so they are set by hand here, where
    // DensityRun::read would otherwise do it. The density counts equal the full counts because the
    // model is on.
    d.NNODE = d.NNODE_DEN = 4;
    d.NELEM = d.NELEM_DEN = 2;
    d.NLAYER = 2;
    d.NBOUND = 2;
    d.NBND_NODE_MAX = 2;
    auto m = std::make_unique<layerflow::ModelArrays>();
    // The reader fills storage that the caller owns. Each array it writes for this file is
    // therefore sized first, including the per-node boundary tables.
    for (auto* a : {&m->TTT_INT, &m->SAL_INT}) a->allocate(d.NNODE, d.NLAYER);
    for (auto* a : {&m->DEN_DIFF_H1, &m->DEN_DIFF_H2, &m->DEN_DIFF_V}) a->allocate(d.NELEM, d.NLAYER);
    // One row is enough because the constant heat budget is stored as row 1 of the series arrays.
    for (auto* a : {&m->HEAT_SER_TIME, &m->HEAT_SER_QQS, &m->HEAT_SER_QCL, &m->HEAT_SER_QTMP, &m->HEAT_SER_QSDP})
        a->allocate(1);
    for (auto* a : {&m->TMP_BND, &m->SAL_BND}) a->allocate(d.NBOUND, d.NLAYER);
    for (auto* a : {&m->TMP_BND_NODE, &m->SAL_BND_NODE}) a->allocate(d.NBOUND, d.NBND_NODE_MAX, d.NLAYER);
    m->BND_NNODE.allocate(d.NBOUND);
    m->DEN_BND_TYPE.allocate(d.NBOUND);
    m->DEN_RATE.allocate(d.NBOUND);
    m->DEN_INT.allocate(d.NLAYER);
    m->BND_NNODE(1) = 2;
    m->BND_NNODE(2) = 1;
    DensityRun run; // for its conditions and constants
    OpenCase c(p);
    layerflow::READ_DENSITY_CONDITIONS(d, *m, c.fid, c.ier, run.gc, run.k);
    EXPECT_EQ(m->TTT_INT(3, 2), 15.0);
    EXPECT_EQ(m->SAL_INT(3, 1), 1.0);
    EXPECT_EQ(m->DEN_DIFF_V(2, 1), 0.002);
    EXPECT_NEAR(m->HEAT_SER_QQS(1), 100.0, 1e-5);
    EXPECT_EQ(m->DEN_BND_TYPE(2), 2);
    EXPECT_EQ(m->DEN_RATE(2), 0.5);
    // Indices are group, node within the group, layer: the second node of group 1 gets the layer 1
    // temperature.
    EXPECT_EQ(m->TMP_BND_NODE(1, 2, 1), 10.0);
}

TEST_F(DensityConditions, HeatSeriesIsConvertedRowByRow)
{
    // Three rows, to match the three times in the file. A different count stops the run, as case
    // heat_rows shows.
    DensityRun run(3);
    // Makes the reader use the TIME_Q_SURF table; the constant values that validDensity also
    // writes must then not appear.
    run.gc.HEAT_SERIES_MODE = 1;
    run.read(makeStripCase(2, [](CalcFile& f) {
        validDensity(f);
        // The series may start at the start time and end at the end time.
        f.writeFunctional(top, "TIME_Q_SURF",
                          {{"LAY_NM03", {0, 1800, 3600}},
                           {"TIME_QQS", {864, 0, 1728}},
                           {"TIME_QCL", {10, 20, 30}},
                           {"TIME_QTMP", {5, 6, 7}},
                           {"TIME_QSDP", {40, 50, 60}}});
    }));
    EXPECT_EQ(run.HEAT_TIME(2), 1800.0);
    EXPECT_NEAR(run.HEAT_SOLAR(1), 100.0, 1e-5);
    EXPECT_EQ(run.HEAT_SOLAR(2), 0.0);
    // The third row converts as 1728 * 10000 / 86400 = 200, so each row uses its own value and not
    // that of the first.
    EXPECT_NEAR(run.HEAT_SOLAR(3), 200.0, 1e-5);
    EXPECT_NEAR(run.HEAT_CLOUD(3), 0.3, 1e-7);
    EXPECT_EQ(run.HEAT_AIR_TEMP(2), 6.0);
    EXPECT_NEAR(run.HEAT_HUMIDITY(1), 0.4, 1e-7);
}

TEST_F(DensityConditions, DiffusionOptionsWithoutRegions)
{
    // One pair of options with the horizontal and vertical value that each element and layer
    // should then hold.
    struct Case {
        int idh, idv;
        double h, v;
    };
    // 2: one ratio and the given vertical value; 2 with IDV 3: default
    // vertical value; 4: every default.
    for (const Case& c : {Case{2, 1, 0.75, 0.002}, Case{2, 3, 0.75, kDefaultV}, Case{4, 2, 1.0, kDefaultV}}) {
        DensityRun run;
        // The options go into the file name, for example case21.cgn, so each pass of the loop has
        // a file of its own.
        run.read(makeStripCase(
            2,
            [&](CalcFile& f) {
                validDensity(f);
                f.writeInteger(top, "IDH_PARA", c.idh);
                f.writeInteger(top, "IDV_PARA", c.idv);
                // Written for each case, including option 4, where the expected 1.0 shows that the
                // ratio in the file is passed over. In the same way DEN_RAT_V = 0.002 from
                // validDensity must not show up when the default vertical value is expected.
                f.writeReal(top, "IDH_RAT_H", 0.75);
            },
            "case" + std::to_string(c.idh) + std::to_string(c.idv) + ".cgn"));
        for (int e = 1; e <= 2; ++e) {
            for (int l = 1; l <= 2; ++l) {
                EXPECT_EQ(run.DEN_DIFF_H1(e, l), c.h) << c.idh;
                EXPECT_EQ(run.DEN_DIFF_H2(e, l), c.h) << c.idh;
                EXPECT_EQ(run.DEN_DIFF_V(e, l), c.v) << c.idh << " " << c.idv;
            }
        }
    }
}

TEST_F(DensityConditions, DiffusionPerRegion)
{
    DensityRun run;
    run.read(makeStripCase(2, [](CalcFile& f) {
        validDensity(f);
        f.writeInteger(top, "IDH_PARA", 1);
        f.writeInteger(top, "IDV_PARA", 2); // not used with regions
        // Kind 9 in region 1 does not stop the run, whereas case M11 shows that kind 3 in region 2
        // does.
        f.writeInteger(diffGroup(1), "DEN_DIFF_CO_PARA", 9);
        f.writeInteger(diffGroup(2), "DEN_DIFF_CO_PARA", 1);
        // The third row lies beyond the 2 layers of the model. It is accepted, and its 9.0 must
        // not reach a table.
        f.writeFunctional(diffGroup(2), "DFC_DEN_H", {{"LAY_CO_DEN", {1, 2, 3}}, {"DIF_COH_DEN", {0.0, 0.3, 9.0}}});
        f.writeReal(diffGroup(2), "DIF_RATV_DEN", 0.004);
        // Triangle 1 is in region 2 and triangle 2 in region 1, so the two triangles test the set
        // and the unset region side by side.
        f.writeGridAttribute("DEN_DIFF_CO", Location::Cell, std::vector<int>{2, 1});
    }));
    // A layer whose coefficient is 0 takes the defaults, vertical value included.
    EXPECT_EQ(run.DEN_DIFF_H1(1, 1), 1.0);
    // Region 2 gives 0.004 for the vertical value, yet layer 1 does not take it because its
    // horizontal coefficient is 0.
    EXPECT_EQ(run.DEN_DIFF_V(1, 1), kDefaultV);
    EXPECT_EQ(run.DEN_DIFF_H1(1, 2), 0.3);
    EXPECT_EQ(run.DEN_DIFF_H2(1, 2), 0.3);
    EXPECT_EQ(run.DEN_DIFF_V(1, 2), 0.004);
    // A triangle of the unset region 1 keeps the defaults.
    EXPECT_EQ(run.DEN_DIFF_H1(2, 2), 1.0);
    EXPECT_EQ(run.DEN_DIFF_V(2, 2), kDefaultV);
}

TEST_F(DensityConditions, RatioRegionsAndInitialValuesPerRegion)
{
    DensityRun run;
    run.read(makeStripCase(2, [](CalcFile& f) {
        validDensity(f);
        // Option 3 expects regions of kind 2, a ratio. A region of kind 1 would stop the run, as
        // case M13 shows.
        f.writeInteger(top, "IDH_PARA", 3);
        f.writeInteger(diffGroup(1), "DEN_DIFF_CO_PARA", 0);
        f.writeInteger(diffGroup(2), "DEN_DIFF_CO_PARA", 2);
        f.writeReal(diffGroup(2), "DIF_RATH_DEN", 0.6);
        f.writeReal(diffGroup(2), "DIF_RATV_DEN", 0.1);
        f.writeGridAttribute("DEN_DIFF_CO", Location::Cell, std::vector<int>{2, 2});
        f.writeInteger(top, "DEN_INT_P", 1);
        // Region 1 claims to have values but has no DEN_INT_SET table, and this must pass without
        // a message.
        f.writeInteger(initGroup(1), "DEN_INT_FX", 1);
        f.writeInteger(initGroup(2), "DEN_INT_FX", 1);
        f.writeFunctional(initGroup(2), "DEN_INT_SET",
                          {{"LAY_DEN1", {1, 2}}, {"TMP1_INT", {18, 12}}, {"SAL1_INT", {5, 6}}});
        // With DEN_INT_FX at 0 the table that follows must be ignored; its 99s are there to be
        // noticed if they were read.
        f.writeInteger(initGroup(3), "DEN_INT_FX", 0);
        f.writeFunctional(initGroup(3), "DEN_INT_SET",
                          {{"LAY_DEN1", {1, 2}}, {"TMP1_INT", {99, 99}}, {"SAL1_INT", {99, 99}}});
        // Nodes 1 and 4 take region 2, node 2 takes region 1 and node 3 takes region 3, so each
        // kind of region reaches at least one node.
        f.writeGridAttribute("DEN_INT_PARA", Location::Node, std::vector<int>{2, 1, 3, 2});
    }));
    EXPECT_EQ(run.DEN_DIFF_H1(2, 1), 0.6);
    EXPECT_EQ(run.DEN_DIFF_V(1, 2), 0.1);
    EXPECT_EQ(run.TEMP_INIT(1, 1), 18.0);
    EXPECT_EQ(run.CHL_INIT(4, 2), 6.0);
    // Region 1 and a region without values start at 0.
    for (int i : {2, 3}) {
        for (int l = 1; l <= 2; ++l) {
            EXPECT_EQ(run.TEMP_INIT(i, l), 0.0);
            EXPECT_EQ(run.CHL_INIT(i, l), 0.0);
        }
    }
}

TEST_F(DensityConditions, OtherInitialOptionLeavesTheInitialFields)
{
    DensityRun run;
    run.read(makeStripCase(2, [](CalcFile& f) {
        validDensity(f);
        // Neither 0 nor 1, so no initial values are read. The markers stay, unlike with density
        // off, where the reader writes zeros.
        f.writeInteger(top, "DEN_INT_P", 2);
    }));
    EXPECT_EQ(run.TEMP_INIT(1, 1), -1.0);
    EXPECT_EQ(run.CHL_INIT(4, 2), -1.0);
    EXPECT_EQ(run.gc.DEN_INT_P, 2);
}

TEST_F(DensityConditions, BoundaryGroupWithoutNodesStillGetsItsLayerValues)
{
    DensityRun run;
    // The file still lists two nodes for the group. The reader must go by this count, or it would
    // overwrite the -5 checked below.
    run.BND_NNODE(1) = 0;
    run.DEN_BC_NODE_TEMP.fill(-5.0);
    run.read(makeStripCase(2, validDensity));
    EXPECT_EQ(run.DEN_BC_TEMP(1, 2), 9.0);
    EXPECT_EQ(run.DEN_BC_CHL(1, 1), 3.0);
    EXPECT_EQ(run.DEN_BC_NODE_TEMP(1, 1, 1), -5.0);
}

// ---- messages ----

struct MessageCase {
    // Labels the failure trace and becomes part of the file name, so it should be unique in the
    // table and use characters that fit a file name.
    const char* name;
    // Writes the whole case file, including the valid part, before the fault is added.
    std::function<void(CalcFile&)> fill;
    // Changes the conditions or sizes of the run after construction and before read.
    std::function<void(DensityRun&)> setup;
    // The expected text, one entry per printed line; stopLines turns it into the full output.
    std::vector<std::string> lines;
};

std::vector<MessageCase> messageCases()
{
    const auto none = [](DensityRun&) {};
    const auto off = [](DensityRun& r) { r.gc.icon(6) = 0; };
    // Sets only the row count. The tables still have one row at this point, and the test allocates
    // them again after setup.
    const auto series = [](DensityRun& r) {
        r.gc.HEAT_SERIES_MODE = 1;
        r.nheat = 2;
    };
    const std::string geo = "「オブジェクトブラウザー：地理情報」の";
    // Builds a series with the given times. The other columns have two rows, so t must hold two
    // times as well.
    const auto heat = [](std::vector<double> t) {
        // The times are captured by value because the returned function runs long after heat and
        // its argument are gone.
        return [t](CalcFile& f) {
            validDensity(f);
            f.writeFunctional(top, "TIME_Q_SURF",
                              {{"LAY_NM03", t},
                               {"TIME_QQS", {1, 1}},
                               {"TIME_QCL", {1, 1}},
                               {"TIME_QTMP", {1, 1}},
                               {"TIME_QSDP", {1, 1}}});
        };
    };
    // Builds a file with count diffusion regions of kind 0 and lets group2 turn region 2 into the
    // fault under test. With count 1 group2 is not called, which gives the case of too few
    // regions.
    const auto diffRegion = [](int idh, std::function<void(CalcFile&)> group2, int count = 2) {
        return [=](CalcFile& f) {
            validDensity(f);
            f.writeInteger(top, "IDH_PARA", idh);
            for (int g = 1; g <= count; ++g) f.writeInteger(diffGroup(g), "DEN_DIFF_CO_PARA", 0);
            f.writeGridAttribute("DEN_DIFF_CO", Location::Cell, std::vector<int>{2, 1});
            // Called last, so what it writes replaces the kind 0 and the region numbers set above;
            // triangle_region depends on this.
            if (count >= 2) group2(f);
        };
    };
    // Makes region 2 a region of kind 1 whose rows carry the given layer numbers, each with
    // coefficient 0.5.
    const auto kind1 = [](std::vector<double> numbers) {
        return [numbers](CalcFile& f) {
            f.writeInteger(diffGroup(2), "DEN_DIFF_CO_PARA", 1);
            f.writeFunctional(diffGroup(2), "DFC_DEN_H",
                              {{"LAY_CO_DEN", numbers}, {"DIF_COH_DEN", std::vector<double>(numbers.size(), 0.5)}});
        };
    };
    // The counterpart of diffRegion for initial values: regions start without values, nodes 1 and
    // 2 lie in region 2, and group2 runs last.
    const auto initRegion = [](std::function<void(CalcFile&)> group2, int count = 2) {
        return [=](CalcFile& f) {
            validDensity(f);
            f.writeInteger(top, "DEN_INT_P", 1);
            for (int g = 1; g <= count; ++g) f.writeInteger(initGroup(g), "DEN_INT_FX", 0);
            f.writeGridAttribute("DEN_INT_PARA", Location::Node, std::vector<int>{2, 2, 1, 1});
            if (count >= 2) group2(f);
        };
    };
    const auto initSet = [](std::vector<double> numbers) {
        return [numbers](CalcFile& f) {
            f.writeInteger(initGroup(2), "DEN_INT_FX", 1);
            const std::vector<double> v(numbers.size(), 1.0);
            f.writeFunctional(initGroup(2), "DEN_INT_SET", {{"LAY_DEN1", numbers}, {"TMP1_INT", v}, {"SAL1_INT", v}});
        };
    };
    // The lambda keeps key as a bare pointer, so pass a string literal or something else that
    // outlives the table.
    const auto layerTable = [](const char* key, std::vector<Columns::value_type> cols) {
        return [=](CalcFile& f) {
            validDensity(f);
            f.writeFunctional(top, key, Columns(cols.begin(), cols.end()));
        };
    };

    // Layer tables must have row n numbered n. In M1 the second number 0.5 is cut to 0, not 2, so
    // layer 2 is named; a missing row gives the same text. M3_over100 has 101 rows all numbered 1,
    // yet layer 101 is named and not layer 2, so the row limit is tested before the numbers.
    return {
        {"M1",
         layerTable("LAY_ROU", {{"LAY_NM1", {1, 0.5}}, {"DEN_INT", {1000, 1000}}}),
         off,
         {" 第  2 層の密度の初期条件が正しく設定されていません"}},
        {"M1_short",
         layerTable("LAY_ROU", {{"LAY_NM1", {1}}, {"DEN_INT", {1000}}}),
         off,
         {" 第  2 層の密度の初期条件が正しく設定されていません"}},
        {"M2",
         layerTable("LAY_TTT", {{"LAY_NM11", {1, 3}}, {"TTT_INT", {1, 1}}, {"SAL_INT", {1, 1}}}),
         none,
         {" 第  2 層の密度の初期条件（水温・塩素量）が正しく設定されていません"}},
        {"M3",
         layerTable("IDH_DEN_H", {{"LAY_DEN_H", {0.5, 2}}, {"DEN_CO_DH", {1, 1}}}),
         none,
         {" 第  1 層の密度の水平拡散係数が正しく設定されていません"}},
        {"M3_over100",
         layerTable("IDH_DEN_H",
                    {{"LAY_DEN_H", std::vector<double>(101, 1.0)}, {"DEN_CO_DH", std::vector<double>(101, 1.0)}}),
         none,
         {" 第101 層の密度の水平拡散係数が正しく設定されていません"}},
        {"M4",
         [](CalcFile& f) {
             validDensity(f);
             f.writeInteger(top, "IDV_PARA", 2);
         },
         none,
         {"密度の水平拡散係数を「全領域一定」と設定した場合", "鉛直拡散係数も「全領域一定」と設定してください"}},
        {"M5",
         heat({10, 3000}),
         series, // both ends fail: the start is checked first
         {"「時系列の水面熱収支データの開始時間      10.000  が、計算開始時間       0.000  より遅くなっています"}},
        {"M6",
         heat({0, 3000}),
         series,
         {"「時系列の水面熱収支データの終了時間    3000.000  が、計算終了時間    3600.000  より早くなっています"}},
        {"M7",
         [](CalcFile& f) { validDensity(f); },
         [](DensityRun& r) {
             r.gc.icon(6) = 0;
             // The Poisson pressure option needs the density model, so this setting together with
             // icon(6) at 0 must stop the run.
             r.gc.PRSS_FRX = 1;
         },
         {"圧力計算にポアソン方程式を選択した場合、密度計算を行ってください。"}},
        {"M8",
         diffRegion(
             1, [](CalcFile&) {}, 1),
         none,
         {"密度の拡散係数（オブジェクトブラウザー：地理情報）を設定してください"}},
        {"M9", diffRegion(1, kind1({1})), none, {geo + "密度の拡散係数", "第  2 グループが正しく定されていません"}},
        {"M10",
         diffRegion(1, kind1({1, 5})),
         none,
         {geo + "密度の拡散係数", "第  2 グループの第  2 層が正しく設定されていません"}},
        {"M11",
         diffRegion(1, [](CalcFile& f) { f.writeInteger(diffGroup(2), "DEN_DIFF_CO_PARA", 3); }),
         none,
         {geo + "密度の拡散係数", "第  2 グループが設定されていません"}},
        {"M12",
         diffRegion(1, [](CalcFile& f) { f.writeInteger(diffGroup(2), "DEN_DIFF_CO_PARA", 2); }),
         none,
         {"計算条件で密度の拡散係数は直接設定が選択されています。",
          "「オブジェクトブラウザー：地理情報」でも直接設定を選択してください"}},
        {"M13",
         diffRegion(3, kind1({1, 2})),
         none,
         {"計算条件で密度の拡散係数は渦動粘性係数に対する倍率が選択されています。",
          "「オブジェクトブラウザー：地理情報」でも渦動粘性係数に対する倍率を選択してください"}},
        {"M14", initRegion([](CalcFile&) {}, 1), none, {"密度の初期条件を設定してください"}},
        {"M15",
         initRegion(initSet({1})),
         none,
         {geo + "密度の初期条件", "第  2 グループが第  1 層までしか設定されていません"}},
        {"M16",
         initRegion(initSet({1, 0})),
         none,
         {geo + "密度の初期条件", "第  2 グループが第  2 層が正しく設定されていません"}},
        {"M17",
         [](CalcFile& f) {
             validDensity(f);
             // One row for two layers: the message names the last layer that was set, here 1.
             f.writeFunctional(bcGroup(1), "TMP_SAL_SET", {{"LAY_NM41", {1}}, {"TMP_BND", {1}}, {"SAL_BND", {1}}});
         },
         none,
         {"密度の境界条件、 第  1 番目の境界線の境界条件が第  1 層までしか設定されていません"}},
        {"M18",
         [](CalcFile& f) {
             validDensity(f);
             // Just below the lowest accepted dilution of 0.5, to pin the limit from its other
             // side.
             f.writeReal(bcGroup(2), "DEN_RATE", 0.4999);
         },
         none,
         {"密度の希釈係数が小さすぎます"}},
        {"M19",
         [](CalcFile& f) {
             validDensity(f);
             f.writeInteger(bcGroup(1), "IBCON_06", 0);
         },
         none,
         {"    1  番目の境界線に密度の境界条件が設定されていません"}},
        // Region numbers are checked before they index a region.
        {"triangle_region",
         diffRegion(1,
                    [kind1](CalcFile& f) {
                        // Gives region 2 a complete table first, so the region number 3 written
                        // next is the one fault left in the file.
                        kind1({1, 2})(f);
                        f.writeGridAttribute("DEN_DIFF_CO", Location::Cell, std::vector<int>{3, 1});
                    }),
         none,
         {" Cell attribute \"DEN_DIFF_CO\": triangle         1 has region           3, outside 1 ..     2."}},
        {"node_region",
         initRegion([](CalcFile& f) {
             // Tests the lower bound: node 2 has region 0, while regions count from 1.
             f.writeGridAttribute("DEN_INT_PARA", Location::Node, std::vector<int>{2, 0, 1, 1});
         }),
         none,
         {" Node attribute \"DEN_INT_PARA\": node         2 has region           0, outside 1 ..     2."}},
        {"boundary_nodes",
         [](CalcFile& f) { validDensity(f); },
         [](DensityRun& r) { r.BND_NNODE(2) = 3; },
         {" Boundary group    2 has         3 nodes, more than BND_NODE_MAX         2."}},
        {"heat_rows",
         heat({0, 3600}),
         [](DensityRun& r) {
             r.gc.HEAT_SERIES_MODE = 1;
             // One row more than the two times in the file, so the counts disagree although the
             // times cover the run.
             r.nheat = 3;
         },
         {" Heat-budget series \"TIME_Q_SURF\" has       2 rows; T_Q_SURF_NUMBER is       3."}},
        {"heat_order",
         [](CalcFile& f) {
             validDensity(f);
             // The first time 0 and the last time 3600 satisfy both end checks. Only the step from
             // 4000 back to 3600 is wrong, so the order check is what stops the run.
             f.writeFunctional(top, "TIME_Q_SURF",
                               {{"LAY_NM03", {0, 4000, 3600}},
                                {"TIME_QQS", {1, 1, 1}},
                                {"TIME_QCL", {1, 1, 1}},
                                {"TIME_QTMP", {1, 1, 1}},
                                {"TIME_QSDP", {1, 1, 1}}});
         },
         [](DensityRun& r) {
             r.gc.HEAT_SERIES_MODE = 1;
             r.nheat = 3;
         },
         {" Heat-budget series \"TIME_Q_SURF\": the time of row       3 lies before that of row       2."}},
    };
}

TEST_F(DensityConditions, EveryMessageEndsTheRunWithItsText)
{
    for (const MessageCase& c : messageCases()) {
        SCOPED_TRACE(c.name);
        const std::string p = makeStripCase(2, c.fill, std::string(c.name) + ".cgn");
        const std::string output = expectFatalStop([&]() {
            DensityRun r;
            c.setup(r);
            // The constructor sized the heat tables for one row. If setup raised nheat, they must
            // grow before read, or the reader would be told more rows than they hold.
            if (r.nheat != 1) {
                for (auto* t : {&r.HEAT_TIME, &r.HEAT_SOLAR, &r.HEAT_CLOUD, &r.HEAT_AIR_TEMP, &r.HEAT_HUMIDITY})
                    t->allocate(r.nheat);
            }
            r.read(p);
        });
        // Compares the whole output, so a second message or a different first one fails the case
        // too.
        EXPECT_EQ(output, stopLines(c.lines));
    }
}

TEST_F(DensityConditions, LayerNumbersAreTruncated)
{
    // 1.9 reads as layer 1; NLAYER + 0.5 as layer NLAYER.
    DensityRun run;
    run.read(makeStripCase(2, [](CalcFile& f) {
        validDensity(f);
        f.writeFunctional(top, "LAY_TTT", {{"LAY_NM11", {1.9, 2.5}}, {"TTT_INT", {7, 8}}, {"SAL_INT", {1, 2}}});
    }));
    // The 8 comes from the row numbered 2.5, which counts as layer 2 and matches its position.
    EXPECT_EQ(run.TEMP_INIT(2, 2), 8.0);
}

} // namespace
