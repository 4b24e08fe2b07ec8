// The water-quality conditions of layerflow_zonewind on calculation files
// built by umbo_casebuilder: the same file read by both programs, the
// variant's default vertical diffusion ratio, its COD-based simple
// ecosystem model, and its stops. Expected values of the single-precision
// factors come from wq_expected.py (numpy's float32 widening).
#include "ZonewindCase.h"

#include "layerflow/testsupport/QualityKeys.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <set>

namespace {

using namespace lftest;

// ---- Expected values from Python ----

const std::map<std::string, double>& expected()
{
    // The lambda runs once, on the first call, so the Python script starts a single time per test
    // process and later calls share the map. A null pipe or output that is not name and number
    // pairs leaves the map short; no error is raised here, and want() reports the missing name.
    static const std::map<std::string, double> values = [] {
        std::map<std::string, double> v;
        const std::string cmd = "/usr/bin/python3 '" ZONEWIND_TEST_DIR "/wq_expected.py'";
        std::FILE* p = ::popen(cmd.c_str(), "r");
        // Both buffers hold 64 bytes because the scan formats stop at 63 characters and add a
        // terminator. A change of one needs a change of the other.
        char name[64];
        char number[64];
        while (p && std::fscanf(p, "%63s %63s", name, number) == 2) v[name] = std::stod(number);
        if (p) ::pclose(p);
        return v;
    }();
    return values;
}

// Looks a factor up by the name the script prints. The check is non-fatal, so a missing name marks
// the test as failed and the caller goes on with 0.0, which can bring further mismatches after the
// real cause.
double want(const std::string& name)
{
    const auto it = expected().find(name);
    EXPECT_NE(it, expected().end()) << "wq_expected.py gave no " << name;
    return it == expected().end() ? 0.0 : it->second;
}

// ---- Case text ----

std::string num(double v)
{
    char buf[64];
    // Seventeen significant digits let a double survive the trip through text, so 0.1 is written
    // as 0.10000000000000001. The tests compare with EXPECT_EQ and no tolerance, which a shorter
    // format could upset.
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

// A functional statement; `head` is "" or "complex TYPE G " / "bc TYPE G ".
std::string functional(const std::string& head, const std::string& key, const std::vector<std::string>& columns,
                       const std::vector<std::vector<double>>& rows)
{
    // The head goes on the opening line only; rows and "end" carry none. With an empty head, key
    // K, columns A and B and one row {1, 0.5} the result is "functional K A B", then "  1 0.5",
    // then "end".
    std::string s = head + "functional " + key;
    for (const auto& c : columns) s += " " + c;
    s += "\n";
    for (const auto& row : rows) {
        s += " ";
        for (double v : row) s += " " + num(v);
        s += "\n";
    }
    return s + "end\n";
}

// A per-layer functional: the layer column `numbers`, then columns of
// base + c + 0.25 row.
std::string layered(const std::string& head, const std::string& key, const std::string& layer,
                    const std::vector<std::string>& columns, const std::vector<double>& numbers, double base)
{
    std::vector<std::vector<double>> rows;
    // The values follow the row index r and not the layer number in the row, so a table with wrong
    // layer numbers still holds the usual values. Base 10 with two columns gives 10.25 and 11.25
    // in row 1, 10.5 and 11.5 in row 2. Up to three rows no two entries coincide, so a swapped
    // layer or column shows, and quarters are exact in binary.
    for (std::size_t r = 1; r <= numbers.size(); ++r) {
        std::vector<double> row{numbers[r - 1]};
        for (std::size_t c = 0; c < columns.size(); ++c) row.push_back(base + double(c) + 0.25 * double(r));
        rows.push_back(row);
    }
    std::vector<std::string> all{layer};
    all.insert(all.end(), columns.begin(), columns.end());
    return functional(head, key, all, rows);
}

std::string complexHead(const char* type, int g)
{
    // The trailing blank matters: the result is put directly before a statement's type word, and
    // it has to be repeated for each statement of the group.
    return "complex " + std::string(type) + " " + std::to_string(g) + " ";
}

std::vector<std::string> six(const std::string& prefix, const std::string& suffix)
{
    std::vector<std::string> v;
    // Numbers the names 01 to 06 between prefix and suffix: six("MPN", "_FIX") starts with
    // MPN01_FIX, and six("CHL10_INT_", "") with CHL10_INT_01.
    for (int i = 1; i <= 6; ++i) v.push_back(prefix + "0" + std::to_string(i) + suffix);
    return v;
}

// The index column of an ordinary two-row table. It mostly gives layer numbers, but
// detailedKinetics() uses the same pair for its two plankton groups.
const std::vector<double> kTwoLayers{1, 2};

// The density model with uniform wind (needed by the detailed model).
const std::string kDensity = "integer ICON_06 1\ninteger IDH_PARA 2\nreal IDH_RAT_H 3.5\ninteger ICON_14 1\n"
                             "real WIND_MAG 3\nreal WIND_DIR 30\nreal QQS_SURF 500\nreal QCL_SURF 30\n"
                             "real QTMP_SURF 18\nreal QSDP_SURF 70\n"
                             "functional LAY_TTT LAY_NM11 TTT_INT SAL_INT\n  1 20 5\n  2 15 8\nend\n";

const std::string kSettling = "integer DIF_SS_FORM 2\nreal CNB_SS_DPAI10 0.1\nreal CNB_SS_SGM10 2.65\n";

// ---- Diffusion forms ----

struct DiffusionForm {
    // Selects which horizontal statements diffusionText() writes: 0 a table by layer, 1 values by
    // group and layer, 2 one value for the domain, 3 ratios by group, 4 none at all.
    int idhp;
    // With 1 the value of "DIFF_RAT_V" is used as given, also when it is 0. The tests that use 3
    // add the density model's keys, and 2 together with a horizontal option of 0 or 2 makes the
    // program stop.
    int idvp;
    double ratio = 0.003; // "DIFF_RAT_V"
};

// Groups of "DIFF_CO": group 2 with a horizontal value of 0 in layer 2
// (option 1) or ratios (option 3), group 3 with values in both layers.
std::string diffusionText(const DiffusionForm& f, const std::vector<int>& cells)
{
    // The ratio is written for every option, also where it must have no effect, so a reader that
    // took it by mistake would show up in the comparison with the default.
    std::string s = "integer IDHP_PARA " + std::to_string(f.idhp) + "\ninteger IDVP_PARA " + std::to_string(f.idvp) +
                    "\nreal DIFF_RAT_V " + num(f.ratio) + "\n";
    // Row k gives layer k whatever its layer number.
    if (f.idhp == 0) s += functional("", "DIFF_CO_H", {"LAY_DIF_H", "DIF_CNTCO_H"}, {{2, 0.5}, {1, 0.5}});
    if (f.idhp == 2) s += "real DIFF_CNTRT_H 0.7\n";
    // Group 1 is declared with "DIFF_CO_PARA" 0 and no values, which makes it the group that falls
    // back on the defaults. Groups 2 and 3 carry the numbers.
    if (f.idhp == 1 || f.idhp == 3) {
        s += complexHead("DIFF_CO", 1) + "integer DIFF_CO_PARA 0\n";
        for (int g = 2; g <= 3; ++g) {
            const std::string h = complexHead("DIFF_CO", g);
            if (f.idhp == 1) {
                // Group 2 gets 1.0 in layer 1 and 0 in layer 2 with vertical ratio 0.002; group 3
                // gets 1.5 and 0.2 with 0.003. The single 0 is there to trigger the fallback for
                // one layer of a group that otherwise has values.
                s += h + "integer DIFF_CO_PARA 1\n" +
                     functional(h, "DFC_DIFF_H", {"LAY_CO_DIF", "DIFF_FRX_H"}, {{1, 0.5 * g}, {2, g == 2 ? 0 : 0.2}}) +
                     h + "real DIFF_RAT_V_P " + num(0.001 * g) + "\n";
            } else {
                // Ratios have no layer table: group 2 gets 2 horizontally and 0.5 vertically,
                // group 3 gets 3 and 0.75.
                s += h + "integer DIFF_CO_PARA 2\n" + h + "real DIFF_RAT_H_P " + num(g) + "\n" + h +
                     "real DIFF_RAT_V_P " + num(0.25 * g) + "\n";
            }
        }
        // One group number per triangle in mesh order, so options 1 and 3 need a list of nelem()
        // entries. The other options never look at it, and callers may pass an empty list there.
        s += "cell-attribute integer DIFF_CO\n";
        for (int c : cells) s += std::to_string(c) + "\n";
    }
    return s;
}

// Whether element e (group `group` of "DIFF_CO") in layer k takes the
// default vertical ratio.
bool takesDefault(const DiffusionForm& f, int group, int k)
{
    // Without groups the vertical option alone decides, and only option 1 supplies a ratio of its
    // own.
    if (f.idhp == 0 || f.idhp == 2) return f.idvp != 1;
    // Group 1 has no values, and the horizontal 0 of group 2 in layer 2 replaces the vertical
    // ratio along with the horizontal value. The vertical option plays no part once groups are in
    // use.
    if (f.idhp == 1) return group == 1 || (group == 2 && k == 2);
    if (f.idhp == 3) return group == 1;
    // Reached for horizontal option 4, where both programs must hold the same ratio, so the caller
    // compares the two dumps directly.
    return false;
}

// ---- Initial values and kinetics of the three models ----

std::string initialText(int model, int form, const std::vector<int>& nodeGroups)
{
    // Pairs the names of one table in its two forms: the fix names serve the table for the whole
    // domain, the set names the table inside a "DIF_INT" group. The index column is kept apart
    // because layered() fills it from the layer numbers and not from the base.
    struct Family {
        const char *fixKey, *fixLayer;
        std::vector<std::string> fixColumns;
        const char *setKey, *setLayer;
        std::vector<std::string> setColumns;
    };
    std::vector<Family> fams;
    if (model == 1) fams = {{"COD_INT1_FIX", "LAY_FIX11", {"COD1_FIX"}, "COD_INT1_SET", "LAY_NM21", {"COD1_INT"}}};
    if (model == 2) {
        fams = {{"PARA_INT6_FIX",
                 "LAY_FIX21",
                 {"COD6_FIX", "RIN6_FIX", "RON6_FIX", "TIN6_FIX", "TON6_FIX", "DO6_FIX"},
                 "PARA_INT6_SET",
                 "LAY_NM22",
                 {"COD6_INT", "RIN6_INT", "RON6_INT", "TIN6_INT", "TON6_INT", "DO6_INT"}}};
    }
    if (model == 3) {
        // The third model spreads its initial values over three tables. The order of the entries
        // matters because the position i enters the base values below.
        fams = {
            {"DIF_INT_MPN01", "MPN_FIX31", six("MPN", "_FIX"), "PARA_MPN10_SET", "MPN_NM23", six("CHL10_INT_", "")},
            {"DIF_INT_ZPN01", "ZPN_FIX32", six("ZPN", "_FIX"), "PARA_ZPN10_SET", "ZPN_NM24", six("ZPN10_INT_", "")},
            {"PARA_INT10_FIX",
             "LAY_FIX33",
             {"PIN10_FIX", "PDO10_FIX", "PPO10_FIX", "TNI10_FIX", "TNDO10_FIX", "TNPO10_FIX", "DO10_FIX", "SS10_FIX"},
             "PARA_INT10_SET",
             "LAY_NM25",
             {"RIN10_INT", "RDO10_INT", "RPO10_INT", "TNI10_INT", "TNDO10_INT", "TNPO10_INT", "DO10_INT", "SS10_INT"}}};
    }
    const char* key = model == 1 ? "DIF_INT1_FIX" : model == 2 ? "DIF_INT6_FIX" : "DIF_INT10_FIX";
    std::string s = std::string("integer ") + key + " " + std::to_string(form) + "\n";
    // The domain form needs no groups, so nodeGroups is ignored and may be empty. The tables get
    // bases 10, 20 and 30.
    if (form == 0) {
        for (std::size_t i = 0; i < fams.size(); ++i)
            s += layered("", fams[i].fixKey, fams[i].fixLayer, fams[i].fixColumns, kTwoLayers, 10.0 * double(i + 1));
        return s;
    }
    s += complexHead("DIF_INT", 1) + "integer DIF_INT_P 0\n";
    // Groups 2 and 3 carry the model number in "DIF_INT_P", while group 1 has 0 and no table. The
    // base 100 g + 10 i keeps groups and tables apart: the third table of group 3 starts at
    // 320.25, and even eight columns reach only 7.5 above their base, short of the next one.
    for (int g = 2; g <= 3; ++g) {
        s += complexHead("DIF_INT", g) + "integer DIF_INT_P " + std::to_string(model) + "\n";
        for (std::size_t i = 0; i < fams.size(); ++i) {
            s += layered(complexHead("DIF_INT", g), fams[i].setKey, fams[i].setLayer, fams[i].setColumns, kTwoLayers,
                         100.0 * g + 10.0 * double(i));
        }
    }
    // Initial values are chosen by node, not by triangle, so this list needs nnode() entries;
    // nodeShares() makes it.
    s += "node-attribute integer DIF_INT\n";
    for (int c : nodeGroups) s += std::to_string(c) + "\n";
    return s;
}

std::string cells(const char* key, const std::vector<int>& values)
{
    // The values carry no triangle number; their order is the order of the triangles, and the list
    // needs one entry for each.
    std::string s = std::string("cell-attribute integer ") + key + "\n";
    for (int v : values) s += std::to_string(v) + "\n";
    return s;
}

// The keys of the single-substance model. Form 0 writes domain tables and ignores cellGroups; form
// 1 writes groups and the attribute. The two forms list their columns in a different order,
// starting with DCY1_FIX in one and PRC1_INT in the other, so the same position does not hold the
// same quantity.
std::string singleKinetics(int form, const std::vector<int>& cellGroups)
{
    std::string s = "integer DIF_PARA1_FIX " + std::to_string(form) + "\n" + kSettling;
    if (form == 0) {
        return s + layered("", "DIF_IPC1_FIX", "LAY_FIX12", {"DCY1_FIX", "PRC1_FIX", "WSC1_FIX"}, kTwoLayers, 2) +
               "real BRG1_FIX 86.4\n";
    }
    // One bed value of 0 is enough to make group 1 exist without a layer table. Groups 2 and 3 use
    // bases 6 and 9, so their table values run from 6.25 to 8.5 and from 9.25 to 11.5, with bed
    // values 80 and 120.
    s += complexHead("DIF_PARA_1", 1) + "real BRG1_INT 0\n";
    for (int g = 2; g <= 3; ++g) {
        s += layered(complexHead("DIF_PARA_1", g), "DIF_IPC1_00", "LAY_NM31", {"PRC1_INT", "DCY1_INT", "WSC1_INT"},
                     kTwoLayers, 3.0 * g) +
             complexHead("DIF_PARA_1", g) + "real BRG1_INT " + num(40.0 * g) + "\n";
    }
    return s + cells("DIF_PARA_1", cellGroups);
}

// Every key of the detailed model with two groups of each plankton.
std::string detailedKinetics(int form, const std::vector<int>& cellGroups)
{
    // The counts of 2 must agree with the two rows that kTwoLayers gives each plankton table
    // below; here its numbers 1 and 2 are plankton groups, not layers.
    std::string s = "integer MPN_COUNT 2\ninteger ZPN_COUNT 2\n" + kSettling;
    const std::pair<const char*, std::vector<std::string>> phyto[] = {
        {"PARA_PRC_MPN10", {"MPN_FIX41", "PRCA10_CHL_FIX", "PRCB10_CHL_FIX"}},
        {"PARA_DTC_MPN10", {"MPN_FIX42", "DTCA10_CHL_FIX", "DTCB10_CHL_FIX"}},
        {"PARA_BRT_MPN10", {"MPN_FIX43", "BRTA10_CHL_FIX", "BRTB10_CHL_FIX"}},
        {"PARA_BMT_MPN10", {"MPN_FIX44", "BTM10_CHL_FIX", "FIS10_CHL_FIX"}},
        {"PARA_WSC_MPN10", {"MPN_FIX45", "WSC10_CHL_FIX"}},
        {"PARA_GCA_MPN10", {"MPN_FIX46", "EXR10_CHL_FIX"}},
        {"DIF_ZPN_FIX11", {"ZPN_FIX51", "ALZE_ZPN10_FIX", "BTZE_ZPN10_FIX"}},
        {"DIF_ZPN_FIX12", {"ZPN_FIX52", "ALZD_ZPN10_FIX", "BTZD_ZPN10_FIX"}},
    };
    // The first name of each entry is the index column and the rest are value columns, so the
    // vector is split before layered() puts the index back in front.
    for (const auto& [key, cols] : phyto) {
        s += layered("", key, cols[0], std::vector<std::string>(cols.begin() + 1, cols.end()), kTwoLayers, 20);
    }
    for (const char* key :
         {"RTCL10_CHL_FIX",  "PCYA_RIN10_FIX",  "PCYB_RIN10_FIX",  "DCYA_RIN10_FIX",  "DCYB_RIN10_FIX",
          "WSCD_RIN10_FIX",  "BRGAR_RIN10_FIX", "SPO_RIN10_FIX",   "BRGBT_RIN10_FIX", "SAT_RIN_FIX10",
          "RTPC_RIN10_FIX",  "RTPZ_RIN10_FIX",  "RTDCP_RIN10_FIX", "PCYA_TNT10_FIX",  "PCYB_TNT10_FIX",
          "DCYA_TNT10_FIX",  "DCYB_TNT10_FIX",  "WSCD_TNT10_FIX",  "BRGAR_TNT10_FIX", "SPO_TNT10_FIX",
          "BRGBT_TNT10_FIX", "SAT_TNT_FIX10",   "RTPC_TNT10_FIX",  "RTPZ_TNT10_FIX",  "RTPCN_TNT10_FIX",
          "RTDCN_TNT10_FIX", "CNB_DO_FIX10",    "PADM_DO_FIX10",   "SAT_DO_FIX10",    "RAT_DOCHL_FIX10",
          "RAT_DOZP_FIX10",  "RAT_DOPOP_FIX10", "RAT_DODOP_FIX10", "RAT_CDCHL_FIX10", "RAT_CDZP_FIX10",
          "RAT_CDDOP_FIX10", "DIF_ZPN_IVL",     "DIF_ZPN_ZSC"}) {
        s += std::string("real ") + key + " 5\n";
    }
    // These keys differ from the common 5 of the loop above. The two ratios that must be positive,
    // "RAT_CDCHL_FIX10" and "RAT_CDZP_FIX10", stay at 5, and the test of their limit adds a second
    // statement after these.
    s += "real ZPE_ZPN10_FIX 0.7\nreal ZPG_ZPN10_FIX 0.3\nreal PCYE_RIN10_FIX 20\nreal PCYE_TNT10_FIX 20\n"
         "real RTPCP_RIN10_FIX 2\nreal RAT_CDPOP_FIX10 3\n";
    // The three switches always move together, so mixed forms are not covered by texts from this
    // function.
    s += "integer DIF_PARA11_FIX " + std::to_string(form) + "\ninteger DIF_PARA12_FIX " + std::to_string(form) +
         "\ninteger DIF_PARA13_FIX " + std::to_string(form) + "\n";
    if (form == 1) {
        // Unlike the other group sets, group 1 has values here too. The value is 10 g plus the
        // key's position, so group 2 runs from 20 to 24 and each pair of group and key has its own
        // number.
        for (int g = 1; g <= 3; ++g) {
            int i = 0;
            for (const char* key :
                 {"SPOP_RIN_PARA10", "BRG_RIN_PARA10", "SPON_TNT_PARA10", "BRG_TNT_PARA10", "CNB_DO_10"}) {
                s += complexHead("DIF_PARA_10", g) + "real " + key + " " + num(g * 10.0 + i++) + "\n";
            }
        }
        s += cells("DIF_PARA_10", cellGroups);
    }
    return s;
}

// Both sets of ratio keys and the reaeration coefficient 1 per day.
const std::string kRatios6 = "real RAT_TOCOP_FIX6 2\nreal RAT_TOCON_FIX6 3\nreal RAT_CODTOC_FIX6 5\n"
                             "real RAT_DOTOC_FIX6 7\nreal RAT_CODOP_FIX6 1.5\nreal RAT_CODON_FIX6 2.5\n"
                             "real RAT_DOOP_FIX6 3.5\nreal RAT_DOON_FIX6 4.5\nreal PADM_DO_FIX6 1\n";

// Layer numbers of block b of group g (domain form: g = 0); `rows` gives
// those of one block as an exception.
struct Bad6 {
    // Group 0 stands for the domain form and the groups of "DIF_PARA_6" count from 1, so the
    // default of -1 matches neither.
    int group = -1;
    int block = -1;
    // Used as the whole index column: its length is also the row count, so {1} makes a table
    // shorter than the two layers and 101 entries make one that is too long.
    std::vector<double> numbers;
};

std::vector<double> numbersOf(int g, int b, const std::vector<Bad6>& bad, int nlayer)
{
    // The first exception for a block wins. Blocks without one get the regular 1 .. nlayer, which
    // keeps a case wrong in just the places it names.
    for (const Bad6& x : bad)
        if (x.group == g && x.block == b) return x.numbers;
    std::vector<double> v;
    for (int k = 1; k <= nlayer; ++k) v.push_back(k);
    return v;
}

std::string simpleDomain(const std::vector<Bad6>& bad = {}, int nlayer = 2)
{
    std::string s;
    // Block b has base 10 (b + 1) and bed value 1000 (b + 1). For b = 2, the COD block, the first
    // column is 30.25 in layer 1 and 30.5 in layer 2, and the bed value is 3000; the COD6_PRC
    // checks rely on these numbers.
    for (int b = 0; b < 4; ++b) {
        const SimpleBlock& k = kSimpleBlocks[b];
        s +=
            layered("", k.fixKey, k.fixLayer, withCodProduction(b, true), numbersOf(0, b, bad, nlayer), 10.0 * (b + 1));
        s += std::string("real ") + k.fixBed + " " + num(1000.0 * (b + 1)) + "\n";
    }
    return s;
}

std::string simpleGroups(int groups, const std::vector<int>& cellGroups, const std::vector<Bad6>& bad = {},
                         int nlayer = 2)
{
    // A lone bed value creates group 1 without layer tables, so its triangles are expected to hold
    // 0. With `groups` = 1 nothing else is written but the attribute.
    std::string s = complexHead("DIF_PARA_6", 1) + "real BRG_RIN_6 0\n";
    for (int g = 2; g <= groups; ++g) {
        for (int b = 0; b < 4; ++b) {
            const SimpleBlock& k = kSimpleBlocks[b];
            // The base 100 g + 10 b separates groups and blocks: group 3, block 2 begins at
            // 320.25. The bed value 10 g + b is 32 there.
            s += layered(complexHead("DIF_PARA_6", g), k.setKey, k.setLayer, withCodProduction(b, false),
                         numbersOf(g, b, bad, nlayer), 100.0 * g + 10.0 * b);
            s += complexHead("DIF_PARA_6", g) + "real " + k.setBed + " " + num(g * 10.0 + b) + "\n";
        }
    }
    return s + cells("DIF_PARA_6", cellGroups);
}

// ---- The fixture ----

// A boundary group of H-Q kind on node 1 with the water-quality values of
// `model`, and temperature and chlorinity when the density model is on.
std::string boundaryText(int model, bool density)
{
    // The prefix ties each statement to boundary group 1, which has to be repeated because a
    // statement's head covers that statement only.
    const std::string b = "bc IPON_PARM 1 ";
    std::string s =
        b + "nodes 1\n" + b + "integer IPON_IN 4\n" + b + "real H_Q_PARM_A 2.5\n" + b + "real H_Q_PARM_B 0.3\n";
    // The switch and its table are written together and only with the density model; callers pass
    // true just when their text also holds kDensity.
    if (density)
        s += b + "integer IBCON_06 1\n" +
             functional(b, "TMP_SAL_SET", {"LAY_NM41", "TMP_BND", "SAL_BND"}, {{1, 11, 4}, {2, 10, 6}});
    // Each model has its own number in "IBCON_07": 1, 3 and 5 for models 1, 2 and 3, with the
    // tables that belong to it.
    if (model == 1)
        s += b + "integer IBCON_07 1\n" + layered(b, "IPON_COD_C1", "LAY_NM42", {"COD_C1_BND"}, kTwoLayers, 7);
    if (model == 2) {
        s += b + "integer IBCON_07 3\n" +
             layered(b, "IPON_MTR_C6", "LAY_NM43",
                     {"VCOD_C6_BND", "VPI_C6_BND", "VPO_C6_BND", "VNI_C6_BND", "VNO_C6_BND"}, kTwoLayers, 8) +
             layered(b, "IPON_MTR_D6", "LAY_NM44", {"VDO_C6_BND"}, kTwoLayers, 9);
    }
    if (model == 3) {
        s += b + "integer IBCON_07 5\n" +
             layered(b, "IPON_MTR_CM10", "LAY_NM51", six("VCHL_CM10_BND", ""), kTwoLayers, 1) +
             layered(b, "IPON_MTR_CZ10", "LAY_NM52", six("VZPN_CZ10_BND", ""), kTwoLayers, 2) +
             layered(b, "IPON_MTR_D10", "LAY_NM54", {"VDO_C10_BND"}, kTwoLayers, 3) +
             layered(b, "IPON_MTR_C10", "LAY_NM53",
                     {"VIP_C10_BND", "VNOP_C10_BND", "VDOP_C10_BND", "VIN_C10_BND", "VNON_C10_BND", "VPON_C10_BND",
                      "VSS_C10_BND"},
                     kTwoLayers, 4);
    }
    return s;
}

// Adds text builders and the stop check to the mesh fixture. The builders that depend on the mesh
// work only after SetUp(), so a parameter list made at registration cannot call them; StopCase
// holds functions of the triangle count for that reason.
class Quality : public ZoneCase {
protected:
    // Groups 1 .. n in equal shares, per triangle and per node.
    std::vector<int> cellShares(int n) const
    {
        std::vector<int> v;
        // Integer division gives near-equal runs of ascending groups and never exceeds n. With 8
        // triangles and 3 groups, triangles 1 to 3 get group 1, 4 to 6 group 2, and 7 and 8 group
        // 3.
        for (int e = 1; e <= nelem(); ++e) v.push_back(shareOf(e, n));
        return v;
    }
    std::vector<int> nodeShares(int n) const
    {
        std::vector<int> v;
        for (int i = 1; i <= nnode(); ++i) v.push_back(1 + (i - 1) * n / nnode());
        return v;
    }

    // Model 2 with valid initial values, diffusion option 4 and the
    // statements `more`; nlayer 2 or 3.
    std::string simpleCase(const std::string& more, int nlayer = 2)
    {
        // `more` comes last, so a test can repeat a key that is already set, as one does with
        // "RAT_CODOP_FIX6".
        std::string text =
            caseText("integer ICON_07 2\ninteger IDHP_PARA 4\n" + initialFor(2, nlayer) + kSettling + kRatios6 + more);
        // The base text has two layers, and the third is patched in: the count, one more density
        // row, and a second row in each of the two interface tables, since three layers have two
        // interfaces. Each search string must match caseText() to the blank and its length must
        // equal the number beside it; if one is not found, replace() throws std::out_of_range and
        // the test fails.
        if (nlayer == 3) {
            text.replace(text.find("LYER_NUMBER 2"), 13, "LYER_NUMBER 3");
            text.replace(text.find("  2 1020\n"), 9, "  2 1020\n  3 1025\n");
            text.replace(text.find("  1 2.0\n"), 8, "  1 2.0\n  2 4.0\n");
            text.replace(text.find("  1 0.01\n"), 9, "  1 0.01\n  2 0.01\n");
        }
        return text;
    }
    static std::string initialFor(int model, int nlayer)
    {
        // Only models 1 and 2 are told apart here: any number other than 2 yields the table of
        // model 1. The domain form is used, so no node groups are needed.
        std::vector<double> layers;
        for (int k = 1; k <= nlayer; ++k) layers.push_back(k);
        return "integer DIF_INT" + std::to_string(model == 2 ? 6 : 1) + "_FIX 0\n" +
               (model == 2 ? layered("", "PARA_INT6_FIX", "LAY_FIX21",
                                     {"COD6_FIX", "RIN6_FIX", "RON6_FIX", "TIN6_FIX", "TON6_FIX", "DO6_FIX"}, layers, 1)
                           : layered("", "COD_INT1_FIX", "LAY_FIX11", {"COD1_FIX"}, layers, 1));
    }

    // Runs layerflow_zonewind; its status must be non-zero and its console
    // end with the lines in CP932.
    void expectStop(const std::string& text, const std::vector<std::string>& lines, const std::string& name = "s.cgn")
    {
        // The build happens first in the test's folder, then the run. Only the end of the console
        // is compared, because the program may print other text before it stops.
        const RunOutput r = run(kZonewind, {build(text, name)});
        EXPECT_NE(r.status, 0) << r.raw;
        std::string tail;
        for (const auto& l : lines) tail += toCp932(l) + "\n";
        // An empty list of lines would match any output, and the size check below keeps the
        // subtraction in substr() from wrapping around. Both are fatal but leave only this helper,
        // not the calling test.
        ASSERT_FALSE(tail.empty());
        ASSERT_GE(r.raw.size(), tail.size()) << r.raw;
        EXPECT_EQ(r.raw.substr(r.raw.size() - tail.size()), tail) << r.raw;
    }
};

// Arrays the programs hold differently whatever the water quality: the
// wind, and the fields the variant keeps at full size (zero in both where
// the extents differ).
bool windArray(const std::string& name) { return name.rfind("WIND_SER_", 0) == 0 || name.rfind("ELEM_WIND_", 0) == 0; }

// Compares the base dump with the variant's: every entry equal except the
// names in `skip` and the wind; returns the number compared.
int expectSameEntries(const Dump& base, const Dump& variant, const std::set<std::string>& skip)
{
    // Walks the base dump, so an entry found only in the variant, such as COD6_PRC, goes unnoticed
    // and needs its own check. Callers test the returned count, because two nearly empty dumps
    // would otherwise agree.
    int compared = 0;
    for (const auto& [name, entry] : base) {
        if (windArray(name) || skip.count(name)) continue;
        EXPECT_TRUE(variant.count(name)) << name;
        // The check before is non-fatal, so the entry has to be skipped here or at() would throw
        // and hide the remaining differences.
        if (!variant.count(name)) continue;
        const DumpEntry& v = variant.at(name);
        // Arrays of different size cannot be compared by element. Four names may differ in extent,
        // and only while both sides hold nothing but zeros; they are not added to the count.
        if (entry.extents != v.extents) {
            EXPECT_TRUE(name == "TEMPERATURE" || name == "CHLORINITY" || name == "DENSITY" || name == "DO6") << name;
            for (double x : v.values) EXPECT_EQ(x, 0.0) << name;
            for (double x : entry.values) EXPECT_EQ(x, 0.0) << name;
            continue;
        }
        EXPECT_EQ(entry.values, v.values) << name;
        ++compared;
    }
    return compared;
}

// ---- The same file, read by both programs ----

struct SameFileCase {
    const char* name;
    // Only 1 and 3 occur in the list; model 2 has a test of its own because its ratios differ
    // between the programs.
    int model;
    DiffusionForm diffusion;
    // 0 takes the initial values from domain tables, 1 from groups on the nodes. The next field
    // makes the same choice for the kinetics, with groups on the triangles.
    int initForm;
    int kineticsForm;
};

// GoogleTest finds this by argument type and prints the case name in a failure instead of the
// bytes of the struct.
void PrintTo(const SameFileCase& c, std::ostream* os) { *os << c.name; }

// Quality is already a test fixture, so the parameter comes in through WithParamInterface;
// TestWithParam would bring a second Test base.
class SameFile : public Quality, public ::testing::WithParamInterface<SameFileCase> {};

TEST_P(SameFile, VariantReadersFillEveryOutputAsLayerflows)
{
    const SameFileCase& c = GetParam();
    const std::vector<int> diffCells = cellShares(3);
    // The detailed model and vertical option 3 both need the density keys. The same flag goes to
    // boundaryText() so that the temperature and chlorinity values appear exactly when the model
    // is on.
    const bool density = c.model == 3 || c.diffusion.idvp == 3;
    std::string text = "integer ICON_07 " + std::to_string(c.model) + "\n" + (density ? kDensity : "") +
                       diffusionText(c.diffusion, diffCells) + initialText(c.model, c.initForm, nodeShares(3)) +
                       (c.model == 1 ? singleKinetics(c.kineticsForm, cellShares(3))
                                     : detailedKinetics(c.kineticsForm, cellShares(3))) +
                       boundaryText(c.model, density);
    // Both drivers get one file, so a difference in the dumps can come only from the programs.
    const std::string file = build(caseText(text));
    const Dump base = readers(kBaseDriver, file);
    const Dump variant = readers(kZonewindDriver, file);
    ASSERT_TRUE(base.count("WQ_DIFF_V") && variant.count("WQ_DIFF_V"));

    // WQ_DIFF_V is left out because the two defaults differ; it is compared element by element
    // below.
    const int compared = expectSameEntries(base, variant, {"WQ_DIFF_V"});
    // A floor on the number of equal entries, so that a short dump cannot pass as agreement.
    EXPECT_GT(compared, 400);

    // The vertical ratio: the variant's default where one applies.
    const auto& bv = base.at("WQ_DIFF_V").values;
    const auto& vv = variant.at("WQ_DIFF_V").values;
    ASSERT_EQ(bv.size(), std::size_t(nelem()) * 2);
    ASSERT_EQ(vv.size(), bv.size());
    int defaults = 0;
    for (int k = 1; k <= 2; ++k) {
        for (int e = 1; e <= nelem(); ++e) {
            // Layers follow one another and the triangles run fastest within a layer. With 8
            // triangles, triangle 3 of layer 2 is at (2 - 1) * 8 + 3 - 1 = 10.
            const std::size_t i = std::size_t((k - 1) * nelem() + e - 1);
            if (takesDefault(c.diffusion, diffCells[std::size_t(e - 1)], k)) {
                EXPECT_EQ(bv[i], want("RATIO_V4")) << e << "," << k;
                EXPECT_EQ(vv[i], want("RATIO_V3")) << e << "," << k;
                ++defaults;
            } else {
                EXPECT_EQ(vv[i], bv[i]) << e << "," << k;
            }
        }
    }
    // Every other combination in the list must reach the default at least once; otherwise
    // takesDefault() could return false throughout and the special branch would go untested.
    if (c.diffusion.idhp != 4 && c.diffusion.idvp != 1) {
        EXPECT_GT(defaults, 0);
    }

    // The readers did read: the outputs of the model are set, COD6_PRC is
    // not touched.
    EXPECT_EQ(base.at("WQ_GROUP_MODE").values[0], c.kineticsForm ? (c.model == 1 ? 1.0 : 3.0) : 0.0);
    EXPECT_EQ(base.at("WQ_INIT_MODE").values[0], c.initForm);
    EXPECT_NE(base.at("WQ_BND_TYPE").values[0], 0.0);
    // Equal dumps prove little if both are all zero, so one array that the model must fill is
    // checked for a value other than 0.
    const auto& init = base.at(c.model == 1 ? "COD_INIT" : "DO10_INIT").values;
    EXPECT_NE(*std::max_element(init.begin(), init.end()), 0.0);
    for (double x : variant.at("COD6_PRC").values) EXPECT_EQ(x, 0.0);
}

// The names become part of the test names, so they must be unique and made of letters, digits and
// underscores. The inner braces fill DiffusionForm and leave its ratio at 0.003.
INSTANTIATE_TEST_SUITE_P(Zonewind, SameFile,
                         ::testing::Values(SameFileCase{"Single_LayerTable_RatioRead", 1, {0, 1}, 0, 0},
                                           SameFileCase{"Single_LayerTable_Default", 1, {0, 0}, 1, 1},
                                           SameFileCase{"Single_Domain_Default3", 1, {2, 3}, 0, 1},
                                           SameFileCase{"Single_Direct_Groups", 1, {1, 0}, 1, 0},
                                           SameFileCase{"Single_RatioGroups", 1, {3, 0}, 0, 0},
                                           SameFileCase{"Single_Fill", 1, {4, 0}, 1, 1},
                                           SameFileCase{"Detailed_Domain_Default", 3, {2, 0}, 0, 0},
                                           SameFileCase{"Detailed_LayerTable_Richardson", 3, {0, 3}, 1, 1},
                                           SameFileCase{"Detailed_Direct_Groups", 3, {1, 0}, 1, 0},
                                           SameFileCase{"Detailed_RatioGroups", 3, {3, 0}, 0, 1},
                                           SameFileCase{"Detailed_Domain_RatioRead", 3, {2, 1}, 1, 0},
                                           SameFileCase{"Detailed_Fill", 3, {4, 0}, 1, 1}),
                         [](const ::testing::TestParamInfo<SameFileCase>& i) { return std::string(i.param.name); });

TEST_F(Quality, SimpleModelWithBothRatioSetsDiffersOnlyInRatiosAndCodProduction)
{
    const std::vector<int> groups = cellShares(3);
    for (const int form : {0, 1}) {
        SCOPED_TRACE("DIF_PARA6_FIX " + std::to_string(form));
        const std::string text =
            caseText("integer ICON_07 2\n" + kDensity + "integer IDHP_PARA 4\n" + initialText(2, form, nodeShares(3)) +
                     kSettling + kRatios6 + "integer DIF_PARA6_FIX " + std::to_string(form) + "\n" +
                     (form == 0 ? simpleDomain() : simpleGroups(3, groups)) + boundaryText(2, true));
        const std::string file = build(text, "simple" + std::to_string(form) + ".cgn");
        const Dump base = readers(kBaseDriver, file);
        const Dump variant = readers(kZonewindDriver, file);
        // The eight entries that may differ: the four ratios in use and the four keys that only
        // layerflow takes. Their values are checked below, so leaving them out of the comparison
        // loses nothing.
        const std::set<std::string> differ = {"TOC6_RATIOS_1",  "TOC6_RATIOS_2",  "TOC6_RATIOS_3",   "TOC6_RATIOS_4",
                                              "RAT_TOCOP_FIX6", "RAT_TOCON_FIX6", "RAT_CODTOC_FIX6", "RAT_DOTOC_FIX6"};
        EXPECT_GT(expectSameEntries(base, variant, differ), 400);
        // Rules out agreement between arrays that neither program filled.
        for (const char* name : {"PRC_RIN6", "DCY_RIN6", "WSC_RIN6", "PRC_TNT6", "DCY_TNT6", "WSC_TNT6", "DCY_COD",
                                 "WSC_COD", "PRC_DO6", "DCY_DO6", "BRG_RIN6", "BRG_TNT6", "BRG_COD", "CNB_DO6"}) {
            const auto& v = variant.at(name).values;
            EXPECT_NE(*std::max_element(v.begin(), v.end()), 0.0) << name;
        }
        EXPECT_EQ(base.at("WQ_GROUP_MODE").values[0], form ? 2.0 : 0.0);
        // The four ratios: the variant's as read, layerflow's as half products.
        const double read[] = {1.5, 2.5, 3.5, 4.5};
        // "TOC6_RATIOS_1" to "_4" must hold 1.5, 2.5, 3.5 and 4.5 in the variant, the second set
        // of keys in kRatios6. The two key sets have no value in common, so a reader that took the
        // wrong set is caught.
        for (int i = 1; i <= 4; ++i) {
            const std::string n = "TOC6_RATIOS_" + std::to_string(i);
            EXPECT_EQ(variant.at(n).values[0], read[i - 1]) << n;
            EXPECT_EQ(base.at(n).values[0], want("TOC_RATIO_" + std::to_string(i))) << n;
        }
        // The variant leaves this key unread although the file has it, hence 0.0 against the 2.0
        // of layerflow.
        EXPECT_EQ(variant.at("RAT_TOCOP_FIX6").values[0], 0.0);
        EXPECT_EQ(base.at("RAT_TOCOP_FIX6").values[0], 2.0);
        EXPECT_EQ(variant.at("PADM_DO").values[0], want("PER_DAY"));
        // COD6_PRC: the production item times PER_DAY (COD block, column 1).
        const auto& prc = variant.at("COD6_PRC").values;
        ASSERT_EQ(prc.size(), std::size_t(nelem()) * 2);
        for (int k = 1; k <= 2; ++k) {
            for (int e = 1; e <= nelem(); ++e) {
                const int g = groups[std::size_t(e - 1)];
                // Repeats the arithmetic of simpleDomain() and simpleGroups() for block 2: layer 2
                // gives 30.5 in the domain form and 320.5 for group 3, and group 1 gives 0. A new
                // base in either builder has to be carried over here.
                const double item = form == 0 ? 30.0 + 0.25 * k : g == 1 ? 0.0 : 100.0 * g + 20.0 + 0.25 * k;
                EXPECT_EQ(prc[std::size_t((k - 1) * nelem() + e - 1)], item * want("PER_DAY")) << e << "," << k;
            }
        }
        // The comparison above starts from the base dump, so this entry, which only the variant
        // has, needs an explicit check.
        EXPECT_FALSE(base.count("COD6_PRC"));
    }
}

// ---- Defaults of the vertical ratio ----

TEST_F(Quality, DefaultVerticalRatioStandsInItsTwoPlacesOnly)
{
    struct Case {
        DiffusionForm form;
        std::string more;
        double h1;     // the horizontal value of an element of group 3 (options 1, 3) or everywhere
        double layer2; // WQ_DIFF_V of layer 2 for group 3 / everywhere
    };
    const double v3 = want("RATIO_V3"), v4 = want("RATIO_V4");
    const std::vector<int> diffCells = cellShares(3);
    // The vertical option -1 takes the default like 0 and 3. Horizontal option 4 holds the other
    // ratio, v4. In the last case an explicit 0 must stay 0 and not be replaced by the default.
    const std::vector<std::pair<std::string, Case>> cases = {
        {"IDHP 0 IDVP 0", {{0, 0}, "", 0.5, v3}},
        {"IDHP 0 IDVP 3", {{0, 3}, kDensity, 0.5, v3}},
        {"IDHP 2 IDVP 0", {{2, 0}, "", 0.7, v3}},
        {"IDHP 2 IDVP 3", {{2, 3}, kDensity, 0.7, v3}},
        {"IDHP 2 IDVP -1", {{2, -1}, "", 0.7, v3}},
        {"IDHP 4", {{4, 0}, "", 1.0, v4}},
        {"IDHP 2 IDVP 1 DIFF_RAT_V 0", {{2, 1, 0.0}, "", 0.7, 0.0}},
    };
    for (const auto& [label, c] : cases) {
        SCOPED_TRACE(label);
        const std::string text = caseText("integer ICON_07 1\n" + c.more + diffusionText(c.form, diffCells) +
                                          initialFor(1, 2) + singleKinetics(0, {}));
        const Dump d = readers(kZonewindDriver, build(text, "d.cgn"));
        // None of these cases uses groups, so a single value is expected for every triangle in
        // both layers, and the whole array is compared at once.
        EXPECT_EQ(d.at("WQ_DIFF_V").values, std::vector<double>(std::size_t(nelem()) * 2, c.layer2));
        EXPECT_EQ(d.at("WQ_DIFF_HY").values, std::vector<double>(std::size_t(nelem()) * 2, c.h1));
    }

    // "DIFF_CO" with a second "DIFF_FRX_H" of 0 in group 2: 1.0, 1.0 and
    // the default in layer 2 only; group 1 takes the defaults in both.
    const std::string text =
        caseText("integer ICON_07 1\n" + diffusionText({1, 0}, diffCells) + initialFor(1, 2) + singleKinetics(0, {}));
    const Dump d = readers(kZonewindDriver, build(text, "g.cgn"));
    for (int k = 1; k <= 2; ++k) {
        for (int e = 1; e <= nelem(); ++e) {
            const std::size_t i = std::size_t((k - 1) * nelem() + e - 1);
            const int g = diffCells[std::size_t(e - 1)];
            SCOPED_TRACE("triangle " + std::to_string(e) + " layer " + std::to_string(k));
            const bool byDefault = g == 1 || (g == 2 && k == 2);
            const double h = g == 2 ? 1.0 : 0.2;
            // Group 2 reads 0.5 * 2 = 1.0 in layer 1, and its 0 in layer 2 must come out as 1.0.
            // Group 3 reads 1.5 and 0.2. The products are written as in diffusionText(), so both
            // sides round alike.
            EXPECT_EQ(d.at("WQ_DIFF_HX").values[i], byDefault ? 1.0 : k == 1 ? 0.5 * g : h);
            EXPECT_EQ(d.at("WQ_DIFF_HY").values[i], d.at("WQ_DIFF_HX").values[i]);
            EXPECT_EQ(d.at("WQ_DIFF_V").values[i], byDefault ? v3 : 0.001 * g);
        }
    }
}

// ---- The COD-based simple ecosystem model ----

TEST_F(Quality, SimpleModelDomainAndGroupValues)
{
    const double perDay = want("PER_DAY");
    // Domain form: phosphorus decay 1 per day in layer 2, COD production 1
    // per day in layer 1, a phosphorus bed value of 1000.
    std::string blocks =
        functional("", "DIF_RIN_FIX6", {"LAY_FIX23", "PRC_RIN6_FIX", "DCY_RIN6_FIX", "WSC_RIN6_FIX"},
                   {{1, 0, 3, 0}, {2, 0, 1, 0}}) +
        "real BRG_RIN_FIX6 1000\n" +
        layered("", "DIF_TNT_FIX6", "LAY_FIX24", kSimpleBlocks[1].fixColumns, kTwoLayers, 1) + "real BRG_TNT_FIX6 1\n" +
        functional("", "DIF_COD_FIX6", {"LAY_FIX25", "PRC_COD6_FIX", "DCY_COD6_FIX", "WSC_COD6_FIX"},
                   {{1, 1, 0, 0}, {2, 2, 0, 0}}) +
        "real BRG_COD_FIX6 1\n" + layered("", "CND_DO_FIX6", "LAY_FIX26", kSimpleBlocks[3].fixColumns, kTwoLayers, 1) +
        "real CNB_DO_FIX6 1\n";
    const Dump d =
        readers(kZonewindDriver, build(simpleCase("real RAT_CODOP_FIX6 1.5\ninteger DIF_PARA6_FIX 0\n" + blocks)));
    const std::size_t n = std::size_t(nelem());
    EXPECT_EQ(d.at("TOC6_RATIOS_1").values[0], 1.5);
    EXPECT_EQ(d.at("PADM_DO").values[0], perDay);
    const auto& dcy = d.at("DCY_RIN6").values;
    // The second half of the array is layer 2, where the decay of 1 per day stands; layer 1 was
    // given 3 so that a mix-up of layers would be seen.
    EXPECT_EQ(std::vector<double>(dcy.begin() + long(n), dcy.end()), std::vector<double>(n, perDay));
    EXPECT_EQ(d.at("BRG_RIN6").values, std::vector<double>(n, want("BED_1000")));
    // Makes sure the bed value's expected number differs from the per-day factor; if they were
    // equal, the check before could not tell which conversion was applied.
    EXPECT_NE(want("BED_1000"), perDay);
    const auto& prc = d.at("COD6_PRC").values;
    EXPECT_EQ(std::vector<double>(prc.begin(), prc.begin() + long(n)), std::vector<double>(n, perDay));
    // The production read from the file goes to COD6_PRC in the variant, and PRC_COD must stay 0
    // although both layers have a production item.
    EXPECT_EQ(d.at("PRC_COD").values, std::vector<double>(n * 2, 0.0));

    // Two groups with every triangle in group 1: 0 everywhere, COD6_PRC
    // included.
    const Dump zero =
        readers(kZonewindDriver,
                build(simpleCase("integer DIF_PARA6_FIX 1\n" + simpleGroups(2, std::vector<int>(n, 1))), "zero.cgn"));
    for (const char* name :
         {"PRC_RIN6", "DCY_RIN6", "WSC_RIN6", "PRC_TNT6", "DCY_TNT6", "WSC_TNT6", "COD6_PRC", "DCY_COD", "WSC_COD",
          "PRC_DO6", "DCY_DO6", "BRG_RIN6", "BRG_TNT6", "BRG_COD", "CNB_DO6"}) {
        // The expected zeros take the length of the array itself, so an empty array would match;
        // the size check after it excludes that.
        const auto& v = zero.at(name).values;
        EXPECT_EQ(v, std::vector<double>(v.size(), 0.0)) << name;
        EXPECT_GE(v.size(), n) << name;
    }
    EXPECT_EQ(zero.at("WQ_GROUP_MODE").values[0], 2.0);

    // More than 100 groups: the tables follow the count.
    std::vector<int> many(n, 101);
    // Triangle 1 is in group 2 and the others in group 101, so both a low group and one beyond 100
    // are looked up in the same run.
    many[0] = 2;
    const Dump big =
        readers(kZonewindDriver, build(simpleCase("integer DIF_PARA6_FIX 1\n" + simpleGroups(101, many)), "big.cgn"));
    // Index 1 is triangle 2 in layer 1, of group 101: 100 * 101 + 10 * 2 + 0.25 = 10120.25 per
    // day. The next check takes triangle 1, of group 2, with the bed value 2 * 10 + 3 = 23.
    EXPECT_EQ(big.at("COD6_PRC").values[1], (10100.0 + 20.0 + 0.25) * perDay);
    EXPECT_EQ(big.at("CNB_DO6").values[0], 23.0 * want("BED_FACTOR"));
}

TEST_F(Quality, SimpleModelLayerItemsAndFormSwitch)
{
    // Three layers: items 1, 2, 3.9 pass in both forms.
    const std::vector<int> all2(std::size_t(nelem()), 2);
    for (const bool groups : {false, true}) {
        // The 3.9 must be accepted as layer 3, so the fraction is dropped, not rounded. The values
        // do not depend on it: row 3 adds 0.75 to the base.
        const std::vector<Bad6> items = {{groups ? 2 : 0, 2, {1, 2, 3.9}}};
        const std::string more = groups ? "integer DIF_PARA6_FIX 1\n" + simpleGroups(2, all2, items, 3)
                                        : "integer DIF_PARA6_FIX 0\n" + simpleDomain(items, 3);
        const Dump d = readers(kZonewindDriver, build(simpleCase(more, 3), groups ? "g3.cgn" : "d3.cgn"));
        EXPECT_EQ(d.at("COD6_PRC").extents, (std::vector<long long>{nelem(), 3}));
        // The last element belongs to the last triangle in layer 3: 30.75 per day in the domain
        // form and 220.75 in group 2.
        EXPECT_EQ(d.at("COD6_PRC").values.back(), ((groups ? 220.0 : 30.0) + 0.75) * want("PER_DAY"));
    }
    // 1, 3, 2 stops at layer 2.
    expectStop(simpleCase("integer DIF_PARA6_FIX 0\n" + simpleDomain({{0, 0, {1, 3, 2}}}, 3), 3),
               {"生態系（簡易）モデル拡散計算の第  2 層の有機態リンの諸係数が設定されていません"});

    // Switch 1 never reads the domain blocks (bad ones here); 0 never
    // reads "DIF_PARA_6" (one group here, which would stop).
    const std::string badDomain = simpleDomain({{0, 0, {2, 1}}, {0, 3, {1}}});
    EXPECT_EQ(
        run(kZonewind, {build(simpleCase("integer DIF_PARA6_FIX 1\n" + badDomain + simpleGroups(2, all2)), "one.cgn")})
            .status,
        0);
    EXPECT_EQ(run(kZonewind, {build(simpleCase("integer DIF_PARA6_FIX 0\n" + simpleDomain() +
                                               complexHead("DIF_PARA_6", 1) + "real BRG_RIN_6 0\n"),
                                    "zero.cgn")})
                  .status,
              0);
}

// ---- Messages and refusals ----

struct StopCase {
    // Also serves as the suffix of the test name, so it must be unique and have only letters,
    // digits and underscores.
    std::string name;
    // Statements of the simple model after the valid ones, for a mesh of
    // n triangles.
    std::function<std::string(int n)> more;
    // The last console lines in order, in UTF-8; expectStop() converts them and adds the line
    // ends.
    std::vector<std::string> lines;
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

const std::string kGeo = "「オブジェクトブラウザー：地理情報」の";
// The message pieces are compared byte for byte after conversion, so wording, spelling and blanks
// must follow what the program prints, not normal usage.
const std::string kSimpleHead = kGeo + "物質拡散の緒係数（生態系（簡易）モデル）、";
const std::string kBadSet = "正しく定されていません";
// Indexed by block like kSimpleBlocks. The group messages and the domain messages name the same
// blocks differently, so there are two lists, and the blank after "COD" is part of the text.
const char* const kWhat[] = {"リン", "窒素", "COD ", "溶存酸素量"};
const char* const kDomainWhat[] = {"有機態リン", "有機態チッソ", "有機態 COD ", "溶存酸素量"};

// Triangles in groups 2 .. groups in turn.
std::vector<int> groupCells(int n, int groups)
{
    std::vector<int> v;
    // With three groups the triangles get 2, 3, 2, 3 and so on; group 1 is never assigned.
    // `groups` must be at least 2, as the divisor would otherwise be 0.
    for (int e = 1; e <= n; ++e) v.push_back(2 + (e - 1) % (groups - 1));
    return v;
}

// The groups 2 .. groups with the blocks of `bad` as given.
std::function<std::string(int)> groupsWith(int groups, const std::vector<Bad6>& bad)
{
    // The arguments are captured by copy because the function runs long after this call, once the
    // test has a mesh and knows n.
    return
        [groups, bad](int n) { return "integer DIF_PARA6_FIX 1\n" + simpleGroups(groups, groupCells(n, groups), bad); };
}

std::function<std::string(int)> domainWith(const std::vector<Bad6>& bad)
{
    return [bad](int) { return "integer DIF_PARA6_FIX 0\n" + simpleDomain(bad); };
}

std::function<std::string(int)> text(const std::string& s)
{
    return [s](int) { return s; };
}

std::vector<StopCase> stopCases()
{
    std::vector<StopCase> t;
    const std::string oneGroup = kGeo + "物質拡散の緒係数（生態系（一般）モデル）にデータを設定してください。";
    t.push_back({"OneGroup",
                 text("integer DIF_PARA6_FIX 1\n" + complexHead("DIF_PARA_6", 1) + "real BRG_RIN_6 0\n"),
                 {oneGroup}});
    // A missing group set and a set with group 1 alone must end in the same message, as at least
    // two groups are needed.
    t.push_back({"NoGroup", text("integer DIF_PARA6_FIX 1\n"), {oneGroup}});
    for (int b = 0; b < 4; ++b) {
        const std::string tag = std::to_string(b + 1);
        // One row for two layers is an error of the whole table, so the message names the group
        // but no layer. The 101 rows of the next case give the same form of message.
        t.push_back({"GroupBelowLayers" + tag,
                     groupsWith(3, {{3, b, {1}}}),
                     {kSimpleHead + kWhat[b] + "の緒係数", "第  3 グループが" + kBadSet}});
        t.push_back({"GroupAbove100_" + tag,
                     groupsWith(3, {{2, b, std::vector<double>(101, 1)}}),
                     {kSimpleHead + kWhat[b] + "の緒係数", "第  2 グループが" + kBadSet}});
        // Here the row count is right and 1.5 becomes 1 in the row for layer 2, so the message
        // names the layer as well.
        t.push_back({"GroupLayer" + tag,
                     groupsWith(3, {{2, b, {1, 1.5}}}),
                     {kSimpleHead + kWhat[b] + "の緒係数の", "第  2 グループ 、第  2 層が" + kBadSet}});
        t.push_back({"DomainLayer" + tag,
                     domainWith({{0, b, {1, 1}}}),
                     {std::string("生態系（簡易）モデル拡散計算の第  2 層の") + kDomainWhat[b] +
                      "の諸係数が設定されていません"}});
    }
    t.push_back({"Group4Layer2Nitrogen",
                 groupsWith(4, {{4, 1, {1, 3}}}),
                 {kSimpleHead + "窒素の緒係数の", "第  4 グループ 、第  2 層が" + kBadSet}});
    // Two errors in one file fix the order of checking: all blocks of group 2 come before those of
    // group 3. The next case does the same for the blocks of the domain form.
    t.push_back({"NitrogenOfGroup2BeforePhosphorusOfGroup3",
                 groupsWith(3, {{2, 1, {1, 3}}, {3, 0, {2, 1}}}),
                 {kSimpleHead + "窒素の緒係数の", "第  2 グループ 、第  2 層が" + kBadSet}});
    t.push_back({"PhosphorusBeforeNitrogenInTheDomainForm",
                 domainWith({{0, 0, {1, 1}}, {0, 1, {2, 2}}}),
                 {"生態系（簡易）モデル拡散計算の第  2 層の有機態リンの諸係数が設定されていません"}});
    // Refusals the reader inherits.
    t.push_back({"CellGroupOutside",
                 [](int n) {
                     std::vector<int> cells = groupCells(n, 3);
                     // Index 1 is triangle 2, and group 4 is one above the three that exist. The
                     // blanks in the expected line are the padding of number fields and must be
                     // kept.
                     cells[1] = 4;
                     return "integer DIF_PARA6_FIX 1\n" + simpleGroups(3, cells);
                 },
                 {" Cell attribute \"DIF_PARA_6\": triangle         2 has group           4, outside 1 ..     3."}});
    t.push_back({"DomainFunctionalOver100Rows",
                 domainWith({{0, 2, std::vector<double>(101, 1)}}),
                 {" Functional \"DIF_COD_FIX6\" has     101 rows; at most 100 layers are read."}});
    t.push_back({"SwitchTwo",
                 text("integer DIF_PARA6_FIX 2\n"),
                 {" Key \"DIF_PARA6_FIX\" is           2; it must be 0 or 1."}});
    return t;
}

class QualityStops : public Quality, public ::testing::WithParamInterface<StopCase> {};

TEST_P(QualityStops, WriteTheirMessageInCp932AndFail)
{
    // The triangle count is available only now that SetUp() has made the mesh, so the statements
    // are generated here and not in the list.
    expectStop(simpleCase(GetParam().more(nelem())), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(Zonewind, QualityStops, ::testing::ValuesIn(stopCases()),
                         [](const ::testing::TestParamInfo<StopCase>& i) { return i.param.name; });

TEST_F(Quality, VerticalOptionTwoWithDomainHorizontalStops)
{
    // Neither option writes "DIFF_CO", so the empty group list is enough. Both must be refused
    // with the same two lines.
    for (const int idhp : {0, 2}) {
        expectStop(
            caseText("integer ICON_07 1\n" + diffusionText({idhp, 2}, {}) + initialFor(1, 2) + singleKinetics(0, {})),
            {"物質拡散の水平拡散係数を「全領域一定」と設定した場合", "鉛直拡散係数も「全領域一定」と設定してください"});
    }
}

TEST_F(Quality, PlanktonCodRatiosMustBePositiveInTheDetailedModel)
{
    const std::string base =
        "integer ICON_07 3\n" + kDensity + "integer IDHP_PARA 4\n" + initialText(3, 0, {}) + detailedKinetics(0, {});
    for (const auto& [key, value] : {std::pair{"RAT_CDCHL_FIX10", "0"}, std::pair{"RAT_CDZP_FIX10", "-1"}}) {
        SCOPED_TRACE(key);
        // The message shows the number in a field of 12 characters with three decimals, so the
        // padding depends on the sign.
        const std::string shown = std::string(value) == "0" ? "       0.000" : "      -1.000";
        // The key already stands in `base` with the valid value 5; this second statement comes
        // after it and has to take its place for the stop to occur.
        expectStop(caseText(base + "real " + key + " " + value + "\n"),
                   {std::string(" Key \"") + key + "\" is" + shown + "; it must be greater than 0."});
        // layerflow multiplies by them: its readers take the value.
        readers(kBaseDriver, build(caseText(base + "real " + key + " " + value + "\n"), "base.cgn"));
    }
    // The single-substance model does not read them.
    EXPECT_EQ(run(kZonewind, {build(caseText("integer ICON_07 1\ninteger IDHP_PARA 4\n" + initialFor(1, 2) +
                                             singleKinetics(0, {}) + "real RAT_CDCHL_FIX10 0\n"),
                                    "one.cgn")})
                  .status,
              0);
}

} // namespace
