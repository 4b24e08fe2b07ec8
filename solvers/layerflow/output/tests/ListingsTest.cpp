// The print-file listings of a small state against a gfortran program that
// writes the same records with the same layouts (CP932 literals): the files
// must agree byte for byte. Also the selection of blank lines and the
// values the listings form.

#include "GfortranRunner.h"
#include "OutputFixture.h"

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
using lftest::OutputModel;

namespace {

struct Record {
    std::string layout;
    solver::FormatValues values;
};

// One listing run: the print file it wrote and the records it went through.
struct ListingRun {
    std::string name;
    std::string bytes;
    std::vector<Record> records;
};

// Fortran format of a layout: items joined by commas, and a 0P before an F
// field that follows a scale factor (F fields are never scaled here).
std::string fortranFormat(const std::string& layout)
{
    std::vector<std::string> items;
    std::string cur;
    bool quoted = false;
    for (char ch : layout) {
        if (ch == '"') quoted = !quoted;
        if (!quoted && ch == ' ') {
            if (!cur.empty()) items.push_back(cur);
            cur.clear();
        } else {
            cur += ch;
        }
    }
    if (!cur.empty()) items.push_back(cur);
    std::string f = "(";
    bool scaled = false;
    bool afterOpen = true;
    for (const std::string& it : items) {
        std::string item = it;
        if (item == "Q") item = "'\"'";
        if (item[0] != '"' && item[0] != '\'') {
            if (item.find('P') != std::string::npos) scaled = true;
            const std::size_t digits = item.find_first_not_of("0123456789");
            if (scaled && digits != std::string::npos && item[digits] == 'F') {
                item = "0P," + item;
                scaled = false;
            }
        }
        if (item != ")" && !afterOpen) f += ",";
        f += item;
        afterOpen = item.back() == '(';
    }
    return f + ")";
}

class Listings : public lftest::CaseTest {
protected:
    void SetUp() override
    {
        CaseTest::SetUp();
        resetConditions();
        setConstantsBlock(constants());
        setListingClock([] { return std::string("12:34:56"); });
    }
    void TearDown() override
    {
        setListingClock(nullptr);
        setListingTap(nullptr);
        setPrintFile(nullptr);
        CaseTest::TearDown();
    }

    // Runs `body` with the print channel on a file of its own.
    ListingRun capture(const std::string& name, const std::function<void()>& body)
    {
        ListingRun run;
        run.name = name;
        const std::string file = path(name + ".txt");
        std::FILE* f = std::fopen(file.c_str(), "wb");
        setPrintFile(f);
        setListingTap([&](const std::string& layout, const solver::FormatValues& values) {
            run.records.push_back({layout, values});
        });
        body();
        setListingTap(nullptr);
        setPrintFile(nullptr);
        std::fclose(f);
        run.bytes = lftest::readText(file);
        return run;
    }

    // The gfortran program writes every run's records to run_<i>.txt; each
    // must equal the run's print file.
    void expectFortranAgrees(const std::vector<ListingRun>& runs)
    {
        const std::string fc = LFOUT_GFORTRAN;
        if (fc.empty()) GTEST_SKIP() << "gfortran not installed";
        std::map<std::string, int> labels;
        std::string body, formats;
        for (std::size_t i = 0; i < runs.size(); ++i) {
            body += "  open(10, file='run_" + std::to_string(i) + ".txt', status='replace', form='formatted')\n";
            for (const Record& r : runs[i].records) {
                auto it = labels.find(r.layout);
                if (it == labels.end()) {
                    it = labels.emplace(r.layout, 1000 + static_cast<int>(labels.size())).first;
                    formats += std::to_string(it->second) + " format" + solver::toCp932(fortranFormat(r.layout)) + "\n";
                }
                body += "  write(10, " + std::to_string(it->second) + ")";
                for (std::size_t k = 0; k < r.values.size(); ++k)
                    body += (k ? ", " : " ") + testutil::fortranValue(r.values[k]);
                body += "\n";
            }
            body += "  close(10)\n";
        }
        const std::string src = "program listings\n  implicit none\n" + body + formats + "end program\n";
        lftest::writeText(dir_ / "listings.f90", src);
        std::string out;
        ASSERT_EQ(lftest::runCommand("cd " + lftest::shellQuote(dir_.string()) + " && " + lftest::shellQuote(fc) +
                                         " -ffree-line-length-none -o listings listings.f90 && ./listings",
                                     &out),
                  0)
            << out;
        for (std::size_t i = 0; i < runs.size(); ++i) {
            const std::string expected = lftest::readText(dir_ / ("run_" + std::to_string(i) + ".txt"));
            EXPECT_FALSE(runs[i].bytes.empty()) << runs[i].name;
            EXPECT_EQ(runs[i].bytes, expected) << runs[i].name;
        }
    }
};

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
            runs.push_back(capture("hydraulics_" + tag, [&] { PRINT_HYDRAULICS(r.d, *r.m, r.m->ACTIVE_LAYER); }));
            runs.push_back(capture("hydraulics_cod_" + tag, [&] { PRINT_HYDRAULICS_COD(r.d, *r.m); }));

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
        runs.push_back(capture("simple", [&] { PRINT_WQ_SIMPLE(r.d, *r.m); }));
        EXPECT_DOUBLE_EQ(lineOf(runs.back(), "I10 F13.4", 1)[2].real(), 0.01 + 0.002);
    }
    for (int groups : {2, 6}) {
        OutputModel r(3, [&](Dimensions& d) {
            d.NNODE_WQ = d.NNODE_WQ10 = d.NNODE;
            d.NPHYTO = d.NZOO = groups;
        });
        fillState(r);
        runs.push_back(capture("detailed_" + std::to_string(groups), [&] { PRINT_WQ_DETAILED(r.d, *r.m); }));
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
        runs.push_back(capture(suspended ? "bedload_suspended" : "bedload", [&] { PRINT_BEDLOAD(r.d, m); }));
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
    const ListingRun two = capture("step", [&] { printStep(r.d, *r.m); });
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
    const ListingRun one = capture("step1", [&] { printStep(r.d, *r.m); });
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
    const ListingRun restart = capture("restart", [&] { restartListing(r.d, *r.m); });
    const ListingRun step = capture("step", [&] { printStep(r.d, *r.m); });
    const std::string notice = "\n\n\n          Input from RESTART FILE \n";
    ASSERT_EQ(restart.bytes.rfind(notice, 0), 0u);
    EXPECT_EQ(restart.bytes.substr(notice.size()).size(), step.bytes.size());
    const std::string blank3 = "         3" + std::string(98, ' ') + "         3\n";
    EXPECT_NE(restart.bytes.find(blank3), std::string::npos);
    EXPECT_EQ(step.bytes.find(blank3), std::string::npos);
    EXPECT_NE(restart.bytes.find(solver::toCp932("有機態(COD)")), std::string::npos);
    expectFortranAgrees({restart});

    gc.icon(1) = 1;
    EXPECT_EQ(capture("off", [&] { restartListing(r.d, *r.m); }).bytes, "");
}

} // namespace

#include "layerflow/output/Echo.h"

namespace {

std::string cp(const std::string& utf8) { return solver::toCp932(utf8); }

// A run with every kind of open boundary, tides of 3 and 12 constituents,
// a wind series, vegetation and inflow points, on 11 layers.
void fillRichCase(OutputModel& r, GlobalConditions& gc)
{
    ModelArrays& m = *r.m;
    gc.TITLE = "河川 test run";
    gc.NCODE1 = 4, gc.NCODE2 = 3, gc.NBOUND = 7;
    gc.LAYER_MODE = 1;
    gc.START_TIME = 3600.0, gc.DT = 0.5, gc.NSTEP = 14400;
    gc.PRN_STEP1 = 1, gc.PRN_STEPN = 14400, gc.PRN_DSTEP = 720;
    gc.PLT_STEP1 = 2, gc.PLT_STEPN = 14000, gc.PLT_DSTEP = 360;
    gc.icon(3) = 1, gc.icon(4) = 1, gc.icon(5) = 1, gc.icon(6) = 1, gc.icon(9) = 1, gc.icon(10) = 1;
    gc.icon(14) = 2, gc.icon(15) = 1;
    gc.GRAVITY = static_cast<double>(9.8f), gc.LATITUDE = 35.25, gc.CORIOLIS = 8.4168e-5;
    for (int e = 1; e <= r.d.NELEM; ++e) m.VEG_COEF(e) = e % 2 == 0 ? 0.5 : 0.0;
    for (int k = 1; k <= r.d.NLAYER; ++k) m.LAY_DEP(k) = 0.5 * k, m.DEN_INT(k) = 1000.0 + 0.25 * k;
    for (int i = 1; i <= 3; ++i) {
        m.WIND_SER_TIME(i) = 3600.0 * (i - 1), m.WIND_SER_DIR(i) = 90.0 * i, m.WIND_SER_SPEED(i) = 1.5 * i;
    }
    const int kinds[] = {0, 1, 11, 2, 13, 25, 4, 9};
    for (int g = 1; g <= 7; ++g) {
        m.BND_TYPE(g) = kinds[g];
        m.BND_NNODE(g) = g == 7 ? 0 : 2;
        m.BND_NODES(g, 1) = g, m.BND_NODES(g, 2) = 100000 + g;
    }
    gc.NTIDE_BC = 2;
    for (int k = 1; k <= 2; ++k) {
        m.TIDE_GROUP(k) = k;
        m.TIDE_COUNT(k) = k == 1 ? 3 : 12;
        for (int c = 1; c <= m.TIDE_COUNT(k); ++c) {
            m.T_PERIOD(k, c) = 12.42 + c, m.AMPLITUDE(k, c) = 0.1 * c, m.AVRG_WELE(k, c) = -0.05 * c;
            for (int i = 1; i <= 2; ++i) m.TIDE_PHASE_NODE(k, i, c) = 10.0 * c + i;
        }
        m.TIDE_NODES(k, 1) = 11 * k, m.TIDE_NODES(k, 2) = 12 * k;
    }
    gc.NLEVEL_BC = 2;
    m.LEVEL_GROUP(1) = 3, m.LEVEL_GROUP(2) = 5, m.LEVEL_SER_LEN(1) = 3, m.LEVEL_SER_LEN(2) = 2;
    gc.NDISCH_BC = 2;
    m.DISCH_GROUP(1) = 4, m.DISCH_GROUP(2) = 5, m.DISCH_SER_LEN(1) = 3, m.DISCH_SER_LEN(2) = 2;
    for (int k = 1; k <= 2; ++k) {
        for (int j = 1; j <= 2; ++j) {
            m.TIME_EL_OUT(k, j) = 600.0 * j, m.ELV_OUT(k, j) = 1.25 - 0.5 * j;
            m.HYDRO_TIME(k, j) = 900.0 * j, m.HYDRO_QQ(k, j) = 12.34567 * j, m.DISCH_SERIES_LEVEL(k, j) = 0.75 * j;
        }
    }
    gc.NHQ_BC = 1;
    m.HQ_GROUP(1) = 6, m.H_Q_PARM_A(1) = 2.5, m.H_Q_PARM_B(1) = -0.125;
    gc.NINFLOW = 2;
    for (int p = 1; p <= 2; ++p) {
        m.INFLOW_NODE(p) = 3 + p, m.INFLOW_NQ(p) = p;
        for (int j = 1; j <= p; ++j) m.INFLOW_QTIME(p, j) = 60.0 * j, m.INFLOW_Q(p, j) = 0.5 * j;
        m.INFLOW_TEMP(p) = 15.0 + p, m.INFLOW_CHLOR(p) = 0.01 * p;
    }
    // Density: uniform initial fields, uniform diffusion, a heat series,
    // boundaries constant per layer (group 1) and per node (group 2).
    gc.DEN_INT_P = 0, gc.IDH_PARA = 0, gc.IDV_PARA = 1, gc.HEAT_SERIES_MODE = 1;
    for (int k = 1; k <= r.d.NLAYER; ++k) {
        m.TTT_INT(1, k) = 20.0 - 0.5 * k, m.SAL_INT(1, k) = 16.0 + 0.125 * k;
        m.DEN_DIFF_H1(1, k) = 0.05 * k, m.DEN_DIFF_V(1, k) = 0.001 * k;
        for (int g = 1; g <= 2; ++g) {
            m.TMP_BND(g, k) = 18.0 + k, m.SAL_BND(g, k) = 17.5;
            for (int i = 1; i <= 2; ++i) m.TMP_BND_NODE(g, i, k) = 10.0 + i + k, m.SAL_BND_NODE(g, i, k) = 0.5 * i;
        }
    }
    m.DEN_BND_TYPE(1) = 1, m.DEN_BND_TYPE(2) = 2;
    for (int i = 1; i <= r.d.NHEAT_SERIES; ++i) {
        m.HEAT_SER_TIME(i) = 3600.0 * i, m.HEAT_SER_QQS(i) = 0.25 * i, m.HEAT_SER_QCL(i) = 0.3;
        m.HEAT_SER_QTMP(i) = 21.5, m.HEAT_SER_QSDP(i) = 0.65;
    }
}

TEST_F(Listings, EchoOfTheRunConditions)
{
    GlobalConditions& gc = conditions();
    OutputModel rich(11, [](Dimensions& d) {
        d.NBOUND = 7;
        d.NBND_NODE_MAX = 2;
        d.NSERIES = 13;
        d.NWIND_SERIES = 3;
        d.NINFLOW_PT = 2;
        d.NHEAT_SERIES = 2;
    });
    fillRichCase(rich, gc);
    rich.d.NNODE = 100000; // wider than its field
    std::vector<ListingRun> runs;
    runs.push_back(capture("echo_rich", [&] { ECHO_RUN_CONDITIONS(rich.d, *rich.m); }));
    const std::string& e = runs.back().bytes;

    // Eleven layers: the header continues on a second line without the
    // indent, ending with the text before the next value; the initial
    // density is not listed with the density model on.
    EXPECT_NE(e.find(cp("\n  第 11 層  第\n")), std::string::npos);
    EXPECT_EQ(e.find(cp("初期密度")), std::string::npos);
    EXPECT_NE(e.find(cp("総節点数　　       = *****\n")), std::string::npos);
    // Kinds 11, 13 and 25 are named as 1, 3 and 5; kind 9 shows blanks.
    EXPECT_NE(e.find(boundaryKindName(3)), std::string::npos);
    EXPECT_EQ(boundaryKindName(13), boundaryKindName(3));
    EXPECT_EQ(boundaryKindName(25), boundaryKindName(5));
    EXPECT_NE(e.find(cp("境界条件 = ") + std::string(40, ' ') + "\n"), std::string::npos);
    // Three constituents: a trailing "   分潮 ", no phase line in the mean
    // levels, then the phase record; twelve: the phases go on under the
    // first one.
    EXPECT_NE(e.find(cp("   分潮  3   分潮 \n")), std::string::npos);
    EXPECT_NE(e.find(cp("    -0.150\n                    位相 \n                      節点番号 =   11")),
              std::string::npos);
    EXPECT_NE(e.find("\n" + std::string(37, ' ') + "    111.00    121.00\n"), std::string::npos);
    // Vegetation: the elements with a coefficient.
    EXPECT_NE(e.find(cp("考慮する要素数　：　    2\n")), std::string::npos);

    // One layer, density off, an empty wind series.
    resetConditions();
    OutputModel one(1, [](Dimensions& d) { d.NWIND_SERIES = 0; });
    one.m->DEN_INT(1) = 1020.5;
    gc.icon(14) = 2;
    runs.push_back(capture("echo_one", [&] { ECHO_RUN_CONDITIONS(one.d, *one.m); }));
    const std::string& o = runs.back().bytes;
    EXPECT_NE(o.find(cp("\n          初期密度　　　：　  1020.500\n          各層の厚さ　　：　\n")),
              std::string::npos);
    EXPECT_NE(
        o.find(cp("水面剪断力（時系列データ）\n                     No.        時間        風向   風速(m/s)\n\n\n")),
        std::string::npos);

    // Eleven initial densities: two lines, each with the indent and label.
    gc.icon(14) = 0;
    rich.d.NNODE = kStripNodes;
    runs.push_back(capture("echo_density_off", [&] { ECHO_RUN_CONDITIONS(rich.d, *rich.m); }));
    EXPECT_NE(runs.back().bytes.find(cp("\n          初期密度　　　：　  1002.750\n")), std::string::npos);

    // Fifteen layers with the density model: its records show twelve.
    resetConditions();
    OutputModel deep(15, [](Dimensions& d) {
        d.NBOUND = 7;
        d.NBND_NODE_MAX = 2;
        d.NSERIES = 13;
        d.NWIND_SERIES = 3;
        d.NINFLOW_PT = 2;
    });
    fillRichCase(deep, gc);
    gc.HEAT_SERIES_MODE = 0, gc.IDH_PARA = 2, gc.IDV_PARA = 3;
    runs.push_back(capture("echo_density15", [&] { ECHO_RUN_CONDITIONS(deep.d, *deep.m); }));
    const std::string& dd = runs.back().bytes;
    const std::string section = dd.substr(dd.find(cp("密度計算用パラメーター")));
    EXPECT_NE(section.find(cp("第 12 層  \n")), std::string::npos);
    EXPECT_EQ(section.find(cp("第 13")), std::string::npos);
    EXPECT_NE(section.find(cp("雲量 (%)                        =      30.000\n")), std::string::npos);

    for (const ListingRun& run : runs) {
        const std::string file = path(run.name + ".decoded");
        lftest::writeText(path(run.name + ".cp932"), run.bytes);
        EXPECT_EQ(lftest::runCommand("iconv -f CP932 -t UTF-8 " + lftest::shellQuote(path(run.name + ".cp932")) +
                                         " > " + lftest::shellQuote(file),
                                     nullptr),
                  0)
            << run.name;
    }
    expectFortranAgrees(runs);
}

} // namespace
