// The print-file listings of a small state against a gfortran program that
// writes the same records with the same layouts (CP932 literals): the files
// must agree byte for byte. Also the selection of blank lines and the
// values the listings form.

#include "ListingFixture.h"

#include "layerflow/core/Constants.h"
#include "layerflow/core/PrintFile.h"
#include "layerflow/output/Listings.h"
#include "layerflow/output/Steps.h"

#include <solver/Cp932.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <sstream>

using namespace layerflow;
using lftest::kStripNodes;
using lftest::ListingRun;
using lftest::Listings;
using lftest::OutputModel;
using lftest::Record;

namespace {

// Node 2 has no layer and a dry, inactive surface; node 4 one layer; node 6
// two; node 5 all layers present but layer 3 inactive. Values span the
// field widths, with one too wide for its field.
void fillState(OutputModel& r)
{
    ModelArrays& m = *r.m;
    const int L = r.d.NLAYER;
    const int layers[] = {0, L, 0, L, 1, L, std::min(L, 2)};
    for (int j = 1; j <= kStripNodes; ++j) {
        m.NODE_NLAYER(j) = layers[j];
        m.H_SURF(j) = 0.5 * j;
        m.Z_BOT(j, 1) = -1.0 * j;
        m.DEPTH_INIT(j) = 0.4 * j;
        m.INIT_ELEV(j) = 12.5 - j;
        m.BED_ELEV(j) = 12.25 - j;
        m.NODE_NBRS(j, 1) = j;
        for (int k = 1; k <= L; ++k) {
            const bool present = k <= layers[j];
            m.ACTIVE_LAYER(j, k) = present && !(j == 5 && k == 3) ? 1 : 0;
            m.WET_LAYER(j, k) = m.ACTIVE_LAYER(j, k);
            m.U_VEL(j, k) = 0.123456 * j - 0.05 * k;
            m.V_VEL(j, k) = -0.0000456 * j * k;
            m.W_VEL(j, k) = 1.25e-5 * (j - 3) * k;
            m.LAYER_THICK(j, k) = 0.75 + 0.5 * k;
            if (r.d.NNODE_DEN > 1) {
                m.DENSITY(j, k) = 1020.5 + 0.001 * j;
                m.TEMPERATURE(j, k) = 18.25 - k;
                m.CHLORINITY(j, k) = 16.5 + 0.01 * j;
            }
            if (r.d.NNODE_WQ > 1) m.COD(j, k) = 2.5 * j + k;
            if (r.d.NNODE_WQ6 > 1) {
                m.RIN6(j, k) = 0.01 * j, m.RON6(j, k) = 0.002 * k, m.TIN6(j, k) = 0.3 * j;
                m.TON6(j, k) = 0.04 * k, m.DO6(j, k) = 8.5 - 0.1 * j;
            }
            if (r.d.NNODE_WQ10 > 1) {
                for (int g = 1; g <= r.d.NPHYTO; ++g) m.CHL10(j, k, g) = 10.0 * g + j;
                for (int g = 1; g <= r.d.NZOO; ++g) m.ZPN10(j, k, g) = 0.5 * g * k;
                m.RIN10(j, k) = 0.01 * j, m.RPO10(j, k) = 0.02 * k, m.RDO10(j, k) = 0.003;
                m.TNI10(j, k) = 0.2 * j, m.TNPO10(j, k) = 0.05 * k, m.TNDO10(j, k) = 0.1;
                m.DO10(j, k) = 7.5, m.SS10(j, k) = 3.25 * k;
            }
        }
    }
    m.U_VEL(3, 1) = 1.5e12; // too wide for F11.4
    // Neighbours: node 1 sees 2 (inactive) and 4; node 3 none; node 5 sees 4
    // and 6.
    m.NODE_NNBR(1) = 3, m.NODE_NBRS(1, 2) = 2, m.NODE_NBRS(1, 3) = 4;
    m.NODE_NNBR(3) = 1;
    m.NODE_NNBR(4) = 2, m.NODE_NBRS(4, 2) = 1;
    m.NODE_NNBR(5) = 3, m.NODE_NBRS(5, 2) = 4, m.NODE_NBRS(5, 3) = 6;
    m.NODE_NNBR(6) = 2, m.NODE_NBRS(6, 2) = 5;
    for (int g = 1; g <= r.d.NPHYTO; ++g) m.CHL_COD_RATIO(g) = 50.0;
    for (int g = 1; g <= r.d.NZOO; ++g) m.ZPN_COD_RATIO(g) = 30.0;
}

const std::vector<Record>* recordsOf(const ListingRun& run) { return &run.records; }

// The values of the record written with `layout` whose first value is j.
const solver::FormatValues& lineOf(const ListingRun& run, const char* layoutStart, std::int64_t j)
{
    for (const Record& r : *recordsOf(run)) {
        if (r.layout.rfind(layoutStart, 0) == 0 && r.values.size() > 1 && r.values[0].integer() == j) return r.values;
    }
    static const solver::FormatValues none;
    ADD_FAILURE() << "no line of node " << j << " in " << run.name;
    return none;
}

// Node lines of a table (a node number in the first columns) have one
// width, blank lines included.
void expectEvenTables(const ListingRun& run)
{
    std::istringstream in(run.bytes);
    std::string line;
    std::size_t width = 0;
    while (std::getline(in, line)) {
        const bool nodeLine =
            line.size() > 20 && line.find_first_not_of(' ') < 10 && std::isdigit(static_cast<unsigned char>(line[9]));
        if (!nodeLine) {
            width = 0;
            continue;
        }
        if (width == 0) width = line.size();
        EXPECT_EQ(line.size(), width) << run.name << ": " << line;
    }
}

TEST_F(Listings, HydraulicListingsMatchGfortran)
{
    std::vector<ListingRun> runs;
    for (int L : {1, 3}) {
        for (int density : {0, 1}) {
            OutputModel r(L, [&](Dimensions& d) {
                if (density) d.NNODE_DEN = d.NNODE;
                d.NNODE_WQ = d.NNODE;
                d.NODE_ELEM_W = 4;
            });
            fillState(r);
            GlobalConditions& gc = conditions();
            gc.TIME = 3600.5;
            gc.icon(6) = density;
            const std::string tag = "L" + std::to_string(L) + (density ? "_density" : "");
            runs.push_back(
                capture("hydraulics_" + tag, [&] { PRINT_HYDRAULICS(r.d, *r.m, r.m->ACTIVE_LAYER, conditions()); }));
            runs.push_back(
                capture("hydraulics_cod_" + tag, [&] { PRINT_HYDRAULICS_COD(r.d, *r.m, conditions(), constants()); }));

            // Smoothed surface thickness: node 1 falls below HMIN, node 3
            // has no neighbour, node 5 takes the mean of nodes 4 and 6.
            const ListingRun& cod = runs.back();
            const int codColumn = 5;
            EXPECT_EQ(lineOf(cod, "I10 2F11.4 \"  :\"", 1)[codColumn].real(), constants().HMIN);
            EXPECT_EQ(lineOf(cod, "I10 2F11.4 \"  :\"", 3)[codColumn].real(), 1.5);
            EXPECT_DOUBLE_EQ(lineOf(cod, "I10 2F11.4 \"  :\"", 5)[codColumn].real(), 2.5);
            // Total depth of the plain listing: H_SURF and the lower layers.
            const double depth = 0.5 + (L == 3 ? 1.75 + 2.25 : 0.0);
            EXPECT_DOUBLE_EQ(lineOf(runs[runs.size() - 2], "I10 2F11.4 \"  :\"", 1)[6].real(), depth);
        }
    }
    for (const ListingRun& run : runs) expectEvenTables(run);
    // Node 2 has no active surface: its line holds only its number, twice.
    EXPECT_NE(runs[0].bytes.find("         2" + std::string(98, ' ') + "         2\n"), std::string::npos);
    expectFortranAgrees(runs);
}

TEST_F(Listings, WaterQualityAndBedloadListingsMatchGfortran)
{
    std::vector<ListingRun> runs;
    GlobalConditions& gc = conditions();
    gc.TIME = 7200.0;
    gc.COD10_RATIOS[0] = 1.0, gc.COD10_RATIOS[1] = 2.0, gc.COD10_RATIOS[2] = 3.0, gc.COD10_RATIOS[3] = 4.0;
    {
        OutputModel r(3, [](Dimensions& d) { d.NNODE_WQ = d.NNODE_WQ6 = d.NNODE; });
        fillState(r);
        runs.push_back(capture("simple", [&] { PRINT_WQ_SIMPLE(r.d, *r.m, conditions()); }));
        EXPECT_DOUBLE_EQ(lineOf(runs.back(), "I10 F13.4", 1)[2].real(), 0.01 + 0.002);
    }
    for (int groups : {2, 6}) {
        OutputModel r(3, [&](Dimensions& d) {
            d.NNODE_WQ = d.NNODE_WQ10 = d.NNODE;
            d.NPHYTO = d.NZOO = groups;
        });
        fillState(r);
        runs.push_back(
            capture("detailed_" + std::to_string(groups), [&] { PRINT_WQ_DETAILED(r.d, *r.m, conditions()); }));
        if (groups == 2) {
            // COD of node 1, layer 1: 1 x 0.02 + 2 x 0.003 + 3 x 0.05 + 4 x 0.1
            // + 0.001 x (11 + 21) x 50 + 0.001 x (0.5 + 1) x 30.
            EXPECT_NEAR(lineOf(runs.back(), "I10 F12.4", 1)[1].real(), 0.576 + 1.6 + 0.045, 1e-6);
        }
    }
    for (int suspended : {1, 0}) {
        OutputModel r(3, [](Dimensions& d) {
            d.NNODE_SED = d.NNODE;
            d.NGRAIN_SED = 3;
            d.NBED_SED = 15;
        });
        fillState(r);
        ModelArrays& m = *r.m;
        gc.icon(12) = suspended;
        gc.NGRAIN = 3;
        gc.NSUS_CLASS = 2;
        for (int i = 1; i <= 3; ++i) m.GRAIN_DIAM(i) = 0.0005 * i;
        for (int j = 1; j <= kStripNodes; ++j) {
            m.VEL_BOTTOM_X(j) = 0.01 * j, m.VEL_BOTTOM_Y(j) = -0.02 * j;
            m.BEDLOAD_X(j) = 1e-5 * j, m.BEDLOAD_Y(j) = -2e-6 * j;
            m.INIT_SCALARS_A95(j) = 0.001 * j, m.BED_CHANGE(j) = -0.002 * j;
            m.INIT_SCALARS_A96(j) = 3e-4, m.SUS_BED_CHANGE(j) = -1e-4;
            for (int k = 1; k <= 3; ++k) m.SUS_LOAD(j, k) = 7.0 + k;
            for (int i = 1; i <= 3; ++i) {
                m.PRINT_BEDLOAD_A19(j, i) = 0.1 * i, m.PRINT_BEDLOAD_A20(j, i) = 1e-6 * i;
                for (int b = 1; b <= 3; ++b) m.BED_FRACTION(j, i, b) = (i + b) / 10.0;
                for (int k = 1; k <= 3; ++k) m.SUS_CONC(j, i, k) = 1e-4 * i * k + j;
            }
            for (int b = 1; b <= 3; ++b) m.BED_LAYER_THICK(j, b) = 0.05 * b;
        }
        runs.push_back(
            capture(suspended ? "bedload_suspended" : "bedload", [&] { PRINT_BEDLOAD(r.d, m, conditions()); }));
        if (suspended) {
            // The node without layers shows no suspended load; node 4 its
            // lowest layer's; the class sums stop at the suspended classes.
            EXPECT_EQ(lineOf(runs.back(), "I6", 2)[9].real(), 0.0);
            EXPECT_EQ(lineOf(runs.back(), "I6", 4)[9].real(), 8.0);
            EXPECT_DOUBLE_EQ(lineOf(runs.back(), "I6", 1)[11].real(), 0.1 + 0.2);
        }
    }
    for (const ListingRun& run : runs) expectEvenTables(run);
    expectFortranAgrees(runs);
}

// layerflow_zonewind divides the plankton by the COD ratios: two groups of
// 10 and 20 mg/m3 with ratio 50 carry 0.0006 mg/L of COD, where layerflow
// shows 1.5; the rest of the listing is the base's.
TEST_F(Listings, DetailedListingWithThePlanktonCodDivided)
{
    std::vector<ListingRun> runs;
    GlobalConditions& gc = conditions();
    gc.TIME = 7200.0;
    for (int groups : {2, 6}) {
        OutputModel r(3, [&](Dimensions& d) {
            d.NNODE_WQ = d.NNODE_WQ10 = d.NNODE;
            d.NPHYTO = d.NZOO = groups;
        });
        fillState(r);
        ModelArrays& m = *r.m;
        for (int g = 1; g <= groups; ++g) {
            m.CHL10(1, 1, g) = g == 1 ? 10.0 : g == 2 ? 20.0 : 0.0;
            m.ZPN10(1, 1, g) = 0.0;
        }
        m.CHL_COD_RATIO.fill(50.0);
        m.RPO10(1, 1) = m.RDO10(1, 1) = m.TNPO10(1, 1) = m.TNDO10(1, 1) = 0.0;
        const std::string name = "detailed_divided_" + std::to_string(groups);
        runs.push_back(capture(name, [&] { PRINT_WQ_DETAILED(r.d, m, gc, PlanktonCod::Divide); }));
        const ListingRun base = capture("detailed_base", [&] { PRINT_WQ_DETAILED(r.d, m, conditions()); });
        const std::string& v = runs.back().bytes;
        const std::size_t at = v.find("         1      0.0006 :");
        ASSERT_NE(at, std::string::npos) << name;
        EXPECT_EQ(v.find('\n', at) - at, 156u);
        EXPECT_NE(base.bytes.find("         1      1.5000 :"), std::string::npos);
        // Only the COD of the plankton differs.
        ASSERT_EQ(base.records.size(), runs.back().records.size());
        for (std::size_t i = 0; i < base.records.size(); ++i) {
            const Record &a = base.records[i], &b = runs.back().records[i];
            EXPECT_EQ(a.layout, b.layout);
            ASSERT_EQ(a.values.size(), b.values.size());
            for (std::size_t q = 0; q < a.values.size(); ++q) {
                if (q == 1 && a.layout.rfind("I10 F12.4", 0) == 0) continue;
                EXPECT_TRUE(a.values[q].integer() == b.values[q].integer() &&
                            a.values[q].real() == b.values[q].real() && a.values[q].text() == b.values[q].text())
                    << i << " " << q;
            }
        }
    }
    for (const ListingRun& run : runs) expectEvenTables(run);
    expectFortranAgrees(runs);
}

// The print step calls the listings of the models that are on, in order.
TEST_F(Listings, PrintStepOrder)
{
    OutputModel r(2, [](Dimensions& d) { d.NNODE_WQ = d.NNODE_WQ6 = d.NNODE; });
    fillState(r);
    GlobalConditions& gc = conditions();
    struct Case {
        int wq;
        std::vector<std::string> firstLines; // first layout of each listing
    };
    gc.icon(7) = 2;
    const ListingRun two = capture("step", [&] { printStep(r.d, *r.m, conditions(), constants()); });
    ASSERT_FALSE(two.records.empty());
    // hydraulic time record, clock, surface heading ... then the simple
    // listing's time record.
    std::vector<std::size_t> timeRecords;
    for (std::size_t i = 0; i < two.records.size(); ++i) {
        if (two.records[i].layout.find("TIME=") != std::string::npos) timeRecords.push_back(i);
    }
    ASSERT_EQ(timeRecords.size(), 2u);
    EXPECT_NE(two.records[timeRecords[1] + 2].layout.find("有機態(COD)"), std::string::npos);
    gc.icon(7) = 1;
    const ListingRun one = capture("step1", [&] { printStep(r.d, *r.m, conditions(), constants()); });
    EXPECT_NE(one.records[2].layout.find("濃度(COD)"), std::string::npos);
}

} // namespace

namespace {

// After a continuation start: the notice, then the hydraulic listing with
// WET_LAYER as its mask (node 3 is active but dry at the surface, so its
// surface line is blank here and not at a print step), then the
// water-quality listing; nothing with the print file off.
TEST_F(Listings, RestartListing)
{
    OutputModel r(2, [](Dimensions& d) { d.NNODE_WQ = d.NNODE_WQ6 = d.NNODE; });
    fillState(r);
    r.m->WET_LAYER(3, 1) = 0;
    GlobalConditions& gc = conditions();
    gc.icon(7) = 2;
    const ListingRun restart = capture("restart", [&] { restartListing(r.d, *r.m, conditions(), constants()); });
    const ListingRun step = capture("step", [&] { printStep(r.d, *r.m, conditions(), constants()); });
    const std::string notice = "\n\n\n          Input from RESTART FILE \n";
    ASSERT_EQ(restart.bytes.rfind(notice, 0), 0u);
    EXPECT_EQ(restart.bytes.substr(notice.size()).size(), step.bytes.size());
    const std::string blank3 = "         3" + std::string(98, ' ') + "         3\n";
    EXPECT_NE(restart.bytes.find(blank3), std::string::npos);
    EXPECT_EQ(step.bytes.find(blank3), std::string::npos);
    EXPECT_NE(restart.bytes.find(solver::toCp932("有機態(COD)")), std::string::npos);
    expectFortranAgrees({restart});

    gc.icon(1) = 1;
    EXPECT_EQ(capture("off", [&] { restartListing(r.d, *r.m, conditions(), constants()); }).bytes, "");
}

// The detailed model's listing after a continuation, with the plankton COD
// divided by the group ratios (layerflow_zonewind): the notice, the
// hydraulic listing, then PRINT_WQ_DETAILED of that form.
TEST_F(Listings, RestartListingOfTheDetailedModelTakesThePlanktonForm)
{
    OutputModel r(3, [](Dimensions& d) {
        d.NNODE_WQ = d.NNODE_WQ10 = d.NNODE;
        d.NPHYTO = d.NZOO = 2;
    });
    fillState(r);
    ModelArrays& m = *r.m;
    m.CHL_COD_RATIO.fill(50.0);
    GlobalConditions& gc = conditions();
    gc.icon(7) = 3;
    for (const PlanktonCod form : {PlanktonCod::Multiply, PlanktonCod::Divide}) {
        const ListingRun restart = capture("restart", [&] { restartListing(r.d, m, gc, constants(), form); });
        const ListingRun detailed = capture("detailed", [&] { PRINT_WQ_DETAILED(r.d, m, gc, form); });
        const ListingRun other = capture("other", [&] {
            PRINT_WQ_DETAILED(r.d, m, gc, form == PlanktonCod::Divide ? PlanktonCod::Multiply : PlanktonCod::Divide);
        });
        ASSERT_GT(restart.bytes.size(), detailed.bytes.size());
        EXPECT_EQ(restart.bytes.substr(restart.bytes.size() - detailed.bytes.size()), detailed.bytes);
        EXPECT_NE(detailed.bytes, other.bytes);
    }
}

} // namespace
