// READ_WQ_BOUNDARY on calculation files: every boundary kind of the three
// models with what it stores and leaves at 0, the dilution limit, and
// every stop with its exact console bytes and exit status.
#include "WaterQualityRun.h"

#include "layerflow/input/WaterQualityBoundary.h"

#include <cmath>
#include <limits>

namespace {

using namespace lftest;
using layerflow::ModelArrays;
using solver::FArray;

using Array2 = FArray<double, 2> ModelArrays::*;
using Array3 = FArray<double, 3> ModelArrays::*;

// The name must match the one given to writeBcNodes and bcCount, or the tables land outside the
// group that the reader counts. Groups count from 1.
Scope bc(int b) { return Scope::bc("IPON_PARM", b); }

// One table of the calculation file as a user writes it.
struct Tab {
    const char* key;
    // Decides what a row means: a point in time if true, a layer if false. writeTab then fills the
    // first column with 60, 120, 180 or with 1, 2, 3 when no numbers are given.
    bool series;
    const char* first; // layer or time column
    // Runs parallel to arrays where that list is filled: column c is expected in arrays[c], so an
    // entry added or moved in one list needs the same change in the other.
    std::vector<std::string> columns;
    std::vector<Array2> arrays; // per-layer: BC_*; series: BL_*
    Array3 plankton = nullptr;
};

// Yields prefix01 to prefix06. The plankton tables carry six columns whatever the number of groups
// in the run, so with NPHYTO = 2 the columns 03 to 06 are present in the file but not compared.
std::vector<std::string> six(const std::string& prefix)
{
    std::vector<std::string> v;
    for (int i = 1; i <= 6; ++i) v.push_back(prefix + "0" + std::to_string(i));
    return v;
}

// C1 and C6 both expect their first column in BC_COD, and N1 and N6 in BL_COD: the models share
// these arrays.
const Tab C1{"IPON_COD_C1", false, "LAY_NM42", {"COD_C1_BND"}, {&ModelArrays::BC_COD}};
const Tab N1{"IPON_COD_N1", true, "IPON_COD_T1", {"COD_N1_BND"}, {&ModelArrays::BL_COD}};
const Tab C6{
    "IPON_MTR_C6",
    false,
    "LAY_NM43",
    {"VCOD_C6_BND", "VPI_C6_BND", "VPO_C6_BND", "VNI_C6_BND", "VNO_C6_BND"},
    {&ModelArrays::BC_COD, &ModelArrays::BC_PI6, &ModelArrays::BC_PO6, &ModelArrays::BC_NI6, &ModelArrays::BC_NO6}};
const Tab D6{"IPON_MTR_D6", false, "LAY_NM44", {"VDO_C6_BND"}, {&ModelArrays::BC_DO6}};
const Tab N6{
    "IPON_MTR_N6",
    true,
    "IPON_MTR_T6",
    {"BCDL_N6_BND", "BPIL_N6_BND", "BPOL_N6_BND", "BNIL_N6_BND", "BNOL_N6_BND"},
    {&ModelArrays::BL_COD, &ModelArrays::BL_PI6, &ModelArrays::BL_PO6, &ModelArrays::BL_NI6, &ModelArrays::BL_NO6}};
// The array list stays empty because the target has a third index for the plankton group; the
// loops over arrays pass this table by and EveryKindStoresItsTablesAndZeroElsewhere compares
// BC_CHL10 separately.
const Tab CM10{"IPON_MTR_CM10", false, "LAY_NM51", six("VCHL_CM10_BND"), {}, &ModelArrays::BC_CHL10};
const Tab CZ10{"IPON_MTR_CZ10", false, "LAY_NM52", six("VZPN_CZ10_BND"), {}, &ModelArrays::BC_ZPN10};
const Tab D10{"IPON_MTR_D10", false, "LAY_NM54", {"VDO_C10_BND"}, {&ModelArrays::BC_DO10}};
const Tab C10{
    "IPON_MTR_C10",
    false,
    "LAY_NM53",
    {"VIP_C10_BND", "VNOP_C10_BND", "VDOP_C10_BND", "VIN_C10_BND", "VNON_C10_BND", "VPON_C10_BND", "VSS_C10_BND"},
    {&ModelArrays::BC_IP10, &ModelArrays::BC_NOP10, &ModelArrays::BC_DOP10, &ModelArrays::BC_IN10,
     &ModelArrays::BC_NON10, &ModelArrays::BC_PON10, &ModelArrays::BC_SS10}};
const Tab N10{
    "IPON_MTR_N10",
    true,
    "IPON_MTR_T10",
    {"BIP_N10_BND", "BNOP_N10_BND", "BPOP_N10_BND", "BIN_N10_BND", "BNON_N10_BND", "BDON_N10_BND", "BSS_N10_BND"},
    {&ModelArrays::BL_IP10, &ModelArrays::BL_NOP10, &ModelArrays::BL_POP10, &ModelArrays::BL_IN10,
     &ModelArrays::BL_NON10, &ModelArrays::BL_DON10, &ModelArrays::BL_SS10}};

// Model m owns the kinds 2m - 1 (per-layer tables) and 2m (with a series), so model 2 has 3 and 4.
// Kinds 4 and 6 still need per-layer tables beside the series, for oxygen and plankton. Kind 7
// falls to the default, as it has a rate instead of tables.
std::vector<Tab> tabsOfKind(int kind)
{
    switch (kind) {
    case 1: return {C1};
    case 2: return {N1};
    case 3: return {C6, D6};
    case 4: return {D6, N6};
    case 5: return {CM10, CZ10, D10, C10};
    case 6: return {CM10, CZ10, D10, N10};
    default: return {};
    }
}

// Covers the arrays of all three models, so that a run of one model also proves the others' arrays
// to be 0. A new per-layer array is checked for stray values only once it is listed here.
const std::vector<Array2> kLayerArrays = {&ModelArrays::BC_COD,  &ModelArrays::BC_PI6,   &ModelArrays::BC_PO6,
                                          &ModelArrays::BC_NI6,  &ModelArrays::BC_NO6,   &ModelArrays::BC_DO6,
                                          &ModelArrays::BC_IP10, &ModelArrays::BC_NOP10, &ModelArrays::BC_DOP10,
                                          &ModelArrays::BC_IN10, &ModelArrays::BC_NON10, &ModelArrays::BC_PON10,
                                          &ModelArrays::BC_DO10, &ModelArrays::BC_SS10};

// Value of column c of group b in row r.
double cell(int b, std::size_t c, int r) { return 100.0 * b + double(c) + 0.25 * r; }

// Writes table t of group b with `rows` rows; a per-layer table carries
// the layer numbers `numbers` (default 1 .. rows).
void writeTab(CalcFile& f, int b, const Tab& t, int rows, std::vector<double> numbers = {})
{
    // An explicit list takes precedence over `rows`: the columns below get as many values as there
    // are numbers. Callers that pass both keep them equal.
    if (numbers.empty()) {
        for (int r = 1; r <= rows; ++r) numbers.push_back(t.series ? 60.0 * r : r);
    }
    Columns cols{{t.first, numbers}};
    for (std::size_t c = 0; c < t.columns.size(); ++c) {
        std::vector<double> v;
        // The row index r, not the number in the first column, sets the cell value. Group 2,
        // column 0, row 3 holds 200 + 0 + 0.75 = 200.75, which tells group, column and row apart;
        // quarters are exact in binary, so the tests can compare with EXPECT_EQ.
        for (int r = 1; r <= int(numbers.size()); ++r) v.push_back(cell(b, c, r));
        cols.push_back({t.columns[c], v});
    }
    f.writeFunctional(bc(b), t.key, cols);
}

// Group b of kind `kind` with valid tables (nlayer layers, 3 series points).
void writeGroup(CalcFile& f, int b, int kind, int nlayer, double rate = 0.75)
{
    // Each group gets one node; the remainder wraps round after kWqNodes, so a high group number
    // still names an existing node.
    f.writeBcNodes("IPON_PARM", b, {(b - 1) % kWqNodes + 1});
    f.writeInteger(bc(b), "IBCON_07", kind);
    for (const Tab& t : tabsOfKind(kind)) writeTab(f, b, t, t.series ? 3 : nlayer);
    if (kind == 7) f.writeReal(bc(b), "IPON_RATE", rate);
}

class WqBoundary : public CaseTest {
protected:
    static WqOptions options(int model, int nbound, int nlayer = 2)
    {
        WqOptions o;
        o.model = model;
        o.nbound = nbound;
        o.nlayer = nlayer;
        // Two and three differ on purpose of the check: an array sized or looped with the wrong
        // one of the two counts does not fit the expected values.
        o.nphyto = 2;
        o.nzoo = 3;
        return o;
    }
    static void read(WqRun& r, const std::string& path)
    {
        r.read(path, [&](int fid, int& ier) { layerflow::READ_WQ_BOUNDARY(r.d, r.m, fid, ier, r.gc); });
    }
};

TEST_F(WqBoundary, EveryKindStoresItsTablesAndZeroElsewhere)
{
    for (const int model : {1, 2, 3}) {
        SCOPED_TRACE("model " + std::to_string(model));
        // Model 2, for example, gives the kinds 3, 4 and 7: its concentration kind, its load kind
        // and the dilution kind that is valid in each model.
        const int kinds[] = {2 * model - 1, 2 * model, 7};
        WqRun r(options(model, 3));
        // With -1 beforehand, a 0 found afterwards must have been written by the call and cannot
        // be left over from allocation.
        for (Array2 a : kLayerArrays) (r.m.*a).fill(-1.0);
        r.m.BC_CHL10.fill(-1.0);
        r.m.BC_ZPN10.fill(-1.0);
        r.m.WQ_BND_RATE.fill(-1.0);
        read(r, makeStripCase(2, [&](CalcFile& f) {
                 for (int b = 1; b <= 3; ++b) writeGroup(f, b, kinds[b - 1], 2);
             }));
        for (int b = 1; b <= 3; ++b) {
            const int kind = kinds[b - 1];
            SCOPED_TRACE("kind " + std::to_string(kind));
            // Kind 7 has to be tested first because it is odd too. The stored type drops the
            // model: kinds 1, 3 and 5 become 1, and kinds 2, 4 and 6 become 2.
            EXPECT_EQ(r.m.WQ_BND_TYPE(b), kind == 7 ? 7 : kind % 2 == 1 ? 1 : 2);
            EXPECT_EQ(r.m.WQ_BND_RATE(b), kind == 7 ? 0.75 : 1.0);
            const std::vector<Tab> tabs = tabsOfKind(kind);
            for (Array2 a : kLayerArrays) {
                // Element 0 is a filler so that layer k reads want[k]. The zeros remain unless a
                // per-layer table of this kind names the array: for kind 4 just BC_DO6 gets
                // values, 100b + 0.25 and 100b + 0.5.
                double want[3] = {0.0, 0.0, 0.0}; // by layer
                for (const Tab& t : tabs) {
                    for (std::size_t c = 0; c < t.arrays.size(); ++c) {
                        if (!t.series && t.arrays[c] == a) want[1] = cell(b, c, 1), want[2] = cell(b, c, 2);
                    }
                }
                for (int k = 1; k <= 2; ++k) EXPECT_EQ((r.m.*a)(b, k), want[k]);
            }
            const bool plankton = kind == 5 || kind == 6;
            for (int k = 1; k <= 2; ++k) {
                // Plankton group g counts from 1 and column c from 0, hence g - 1: group 1 comes
                // from the column ending in 01.
                for (int g = 1; g <= r.d.NPHYTO; ++g)
                    EXPECT_EQ(r.m.BC_CHL10(b, k, g), plankton ? cell(b, g - 1, k) : 0.0);
                for (int g = 1; g <= r.d.NZOO; ++g)
                    EXPECT_EQ(r.m.BC_ZPN10(b, k, g), plankton ? cell(b, g - 1, k) : 0.0);
            }
            for (const Tab& t : tabs) {
                if (!t.series) continue;
                EXPECT_EQ(r.m.WQ_BND_NPT(b), 3);
                for (int i = 1; i <= 3; ++i) {
                    EXPECT_EQ(r.m.WQ_BND_TIME(b, i), 60.0 * i);
                    for (std::size_t c = 0; c < t.arrays.size(); ++c)
                        EXPECT_EQ((r.m.*t.arrays[c])(b, i), cell(b, c, i));
                }
            }
        }
    }
}

TEST_F(WqBoundary, DilutionLimitAndLayerNumbersThatTruncate)
{
    WqRun r(options(1, 2, 3));
    read(r, makeStripCase(2, [](CalcFile& f) {
             // 0.5 is accepted and stored as it is, while 0.499 ends the run in stopCases, so the
             // limit itself belongs to the valid range.
             writeGroup(f, 1, 7, 3, 0.5);
             f.writeBcNodes("IPON_PARM", 2, {2});
             f.writeInteger(bc(2), "IBCON_07", 1);
             // Four rows for three layers; 2.7 truncates to 2; row 4 is not looked at.
             writeTab(f, 2, C1, 4, {1, 2.7, 3.2, 99});
         }));
    EXPECT_EQ(r.m.WQ_BND_RATE(1), 0.5);
    // The cells of row 2 are expected in layer 2 and those of row 3 in layer 3, 200.5 and 200.75,
    // although the file numbers them 2.7 and 3.2.
    EXPECT_EQ(r.m.BC_COD(2, 2), cell(2, 0, 2));
    EXPECT_EQ(r.m.BC_COD(2, 3), cell(2, 0, 3));
}

TEST_F(WqBoundary, NoGroupReadsNothing)
{
    // No groups is valid input: the call must return normally and leave the type array with size
    // 0.
    WqRun r(options(2, 0));
    read(r, makeStripCase(2, nullptr));
    EXPECT_EQ(r.m.WQ_BND_TYPE.size(), 0);
}

// ---- Stops ----

struct StopCase {
    int model;
    Build build;
    // The complete expected message in printing order; the test compares it with the whole output,
    // so an extra or missing line fails.
    std::vector<std::string> lines;
};

// GoogleTest finds this overload by argument type. The last line is printed because the first is
// the same kLine1 in many of the cases.
void PrintTo(const StopCase& c, std::ostream* os) { *os << c.lines.back(); }

// Group 1 of `kind` whose table `bad` has these rows (per-layer: layer
// numbers; series: the row count).
Build badTable(int kind, const Tab& bad, int rows, std::vector<double> numbers = {})
{
    // The capture is by value since the builder runs long after badTable has returned; `bad` is
    // copied as well, though it came in as a reference.
    return [=](CalcFile& f) {
        f.writeBcNodes("IPON_PARM", 1, {1});
        f.writeInteger(bc(1), "IBCON_07", kind);
        for (const Tab& t : tabsOfKind(kind)) {
            // This compares pointers, not text. It holds because both tables are copies of the
            // same constant and share its key; a Tab made with a key stored elsewhere might not
            // match.
            if (t.key == bad.key) {
                // With 0 rows the table is left out of the file altogether, which is the
                // missing-series case.
                if (rows > 0) writeTab(f, 1, t, rows, numbers);
            } else {
                writeTab(f, 1, t, t.series ? 3 : 2);
            }
        }
    };
}

const std::string kLine1 = "    1  番目の境界線";

std::vector<StopCase> stopCases()
{
    std::vector<StopCase> t;
    const char* sentence[] = {"単一物質の拡散計算が選択されています",
                              "生態系（簡易）モデルの拡散計算が選択されています",
                              "生態系（詳細）モデルの拡散計算が選択されています"};
    const char* model[] = {"単一物質の", "生態系（簡易）モデルの", "生態系（詳細）モデルの"};
    for (int m = 1; m <= 3; ++m) {
        // Group 2 carries a kind of the next model.
        const int kind = (2 * m + 1) % 6;
        // The remainder brings the last model back to the start: m = 1, 2, 3 give the kinds 3, 5
        // and 1. Group 1 is a valid dilution group, so the stop must come from group 2 and name
        // that number.
        t.push_back({m,
                     [kind](CalcFile& f) {
                         writeGroup(f, 1, 7, 2);
                         f.writeBcNodes("IPON_PARM", 2, {2});
                         // Group 2 needs no tables, as the expected message is about its kind.
                         f.writeInteger(bc(2), "IBCON_07", kind);
                     },
                     {sentence[m - 1],
                      std::string("    2  番目の境界線に") + model[m - 1] + "拡散計算用境界条件を設定してください"}});
    }
    struct Layered {
        int model, kind;
        const Tab* tab;
        std::string name;
        int width; // of the row count
    };
    const Layered layered[] = {
        {1, 1, &C1, "単一物質の濃度指定境界条件", 3},
        {2, 3, &C6, "生態系（簡易）モデルの濃度指定境界条件", 5},
        {2, 4, &D6, "生態系（簡易）モデルの溶存酸素量濃度指定境界条件", 5},
        {3, 5, &CM10, "生態系（詳細）モデルの植物プランクトン濃度指定境界条件", 5},
        {3, 6, &CZ10, "生態系（詳細）モデルの動物プランクトン濃度指定境界条件", 5},
        {3, 6, &D10, "生態系（詳細）モデルの溶存酸素量濃度指定境界条件", 5},
        {3, 5, &C10, "生態系（詳細）モデルのリン・窒素濃度指定境界条件", 5},
    };
    for (const Layered& l : layered) {
        // The count is right-aligned in a field of 3 or 5 characters, and the output is compared
        // exactly, so the blanks matter.
        const std::string one = l.width == 3 ? "  1" : "    1";
        t.push_back({l.model,
                     badTable(l.kind, *l.tab, 1),
                     {kLine1, l.name + "が　第" + one + "  層までしか設定されていません"}});
        // A cell holding 1.9 in row 2 truncates to 1.
        t.push_back({l.model,
                     badTable(l.kind, *l.tab, 2, {1, 1.9}),
                     {kLine1, l.name + "の　第  2  層が正しく設定されていません"}});
    }
    // Over 100 rows: the count message prints the count even with two layers.
    t.push_back(
        {1, badTable(1, C1, 101), {kLine1, "単一物質の濃度指定境界条件が　第101  層までしか設定されていません"}});
    struct Series {
        int model, kind;
        const Tab* tab;
        std::string line;
    };
    // The first line has a blank after が and the other two have none; these are the expected bytes
    // and must not be evened out.
    const Series series[] = {
        {1, 2, &N1, "単一物質の負荷量指定境界条件が 正しく設定されていません"},
        {2, 4, &N6, "生態系（簡易）モデルの負荷量指定境界条件が正しく設定されていません"},
        {3, 6, &N10, "生態系（詳細）モデルのリン・窒素負荷量指定境界条件が正しく設定されていません"},
    };
    for (const Series& s : series) t.push_back({s.model, badTable(s.kind, *s.tab, 0), {kLine1, s.line}});
    // A series longer than a row of the series arrays (NSERIES = 4).
    t.push_back({1, badTable(2, N1, 5), {kLine1, series[0].line}});
    // NaN compares false with any limit, so a plain "rate < 0.5" would let it through; it must end
    // the run just like 0.499.
    for (const double rate : {0.499, std::numeric_limits<double>::quiet_NaN()}) {
        t.push_back({2, [rate](CalcFile& f) { writeGroup(f, 1, 7, 2, rate); }, {"希釈係数が小さすぎます"}});
    }
    return t;
}

class WqBoundaryStop : public CaseTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(WqBoundaryStop, WritesTheMessageAndEndsTheRun)
{
    const StopCase& c = GetParam();
    WqOptions o;
    o.model = c.model;
    // Sized for the largest case, the one with two groups; NBOUND is lowered below to what the
    // file holds.
    o.nbound = 2;
    o.nphyto = 2;
    o.nzoo = 2;
    WqRun r(o);
    const std::string file = makeStripCase(2, c.build);
    // Groups that the file lacks are not reached.
    std::int32_t groups = 0;
    {
        // The inner block closes this access to the file before the stop run opens it again.
        OpenCase oc(file);
        layerflow::CalcAccess(oc.fid, oc.ier).bcCount("IPON_PARM", groups);
    }
    r.gc.NBOUND = groups;
    const std::string out =
        WqRun::stop(file, [&](int fid, int& ier) { layerflow::READ_WQ_BOUNDARY(r.d, r.m, fid, ier, r.gc); });
    EXPECT_EQ(out, stopLines(c.lines));
    expectCgnsCheckClean(file);
}

INSTANTIATE_TEST_SUITE_P(Files, WqBoundaryStop, ::testing::ValuesIn(stopCases()));

} // namespace
