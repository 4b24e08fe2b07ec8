// layerflow_eddy4 on calculation files built by umbo_casebuilder: its
// eddy-viscosity numbering in the hydraulic reader (messages and exit
// codes, coefficients), the start-up state against layerflow's on files
// that cover every section of the reader, its refusals and the program.
#include "Eddy4Case.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <regex>

namespace {

using namespace lftest;

// "EDDY_PAR" = 1 with groups 1 (kind 1, no values) .. n; `kinds` and
// `rows` give groups 2 ..; every triangle lies in group `used`.
struct Group {
    // Kind 1 writes a Parameter-A table and kind 2 a direct viscosity table. Another value writes
    // the kind alone, which gives the "group kind 3" case a group with no table.
    int kind;
    // One line per layer, row number then value.
    std::string rows = "  1 0.3\n  2 0.0\n";
};

class Eddy4Reader : public ZoneCase {
protected:
    // Entry i of `gs` becomes group i + 2, because the header already writes group 1. With `used`
    // 0 the triangles are spread over the groups, so `gs` must then hold at least one entry.
    std::string groups(const std::vector<Group>& gs, int used)
    {
        std::string s = "integer EDDY_PAR 1\ncomplex EDY_CO 1 integer EDY_CO_PARA 1\n";
        for (std::size_t i = 0; i < gs.size(); ++i) {
            const std::string c = "complex EDY_CO " + std::to_string(i + 2);
            s += c + " integer EDY_CO_PARA " + std::to_string(gs[i].kind) + "\n";
            if (gs[i].kind == 1) s += c + " functional EDY_CO_PAA LAY_CPA1 EDY_CO_CPA1\n" + gs[i].rows + "end\n";
            if (gs[i].kind == 2) s += c + " functional EDY_CO_DIN LAY_CDIN1 EDY_CO_DIN1\n" + gs[i].rows + "end\n";
        }
        std::vector<int> cell;
        // With two groups and `used` 0, triangles 1, 2, 3 get groups 2, 3, 2.
        for (int e = 1; e <= nelem(); ++e) cell.push_back(used > 0 ? used : 2 + (e - 1) % int(gs.size()));
        return s + cellAttribute("EDY_CO", cell);
    }
    std::string method(int icon9, const std::string& more)
    {
        return caseText("integer ICON_09 " + std::to_string(icon9) + "\n" + more);
    }
    // Runs a program on the text; expects a failing exit and the lines at
    // the end of its console output.
    void expectStop(const std::string& exe, const std::string& text, const std::vector<std::string>& lines)
    {
        const RunOutput r = run(exe, {build(text)});
        EXPECT_NE(r.status, 0);
        // The programs print in CP932, so the expected lines are converted and compared as bytes.
        const std::string expected = cp932Lines(lines);
        // This has to be fatal: with output shorter than the message the subtraction below would
        // wrap round and substr would throw.
        ASSERT_GE(r.raw.size(), expected.size()) << r.raw;
        EXPECT_EQ(r.raw.substr(r.raw.size() - expected.size()), expected) << r.raw;
    }
    // Returns one coefficient array as a flat list: the triangles of layer 1 first, then those of
    // layer 2, so triangle e of layer 2 is at nelem() + e - 1.
    std::vector<double> coefficients(const std::string& driver, const std::string& text, const char* name)
    {
        return readers(driver, build(text)).at(name).values;
    }
};

// First line of the messages about a faulty group; the second names the group and, for a bad row,
// the layer.
const std::string kHead = "「オブジェクトブラウザー：地理情報」の渦動粘性係数";
// Printed when method 3 or 4 meets triangles in a direct group.
const std::vector<std::string> kParameterAMethod = {
    "計算条件で渦動粘性係数は「簡易型κ－εモデル」あるいは「ゼロ方程式モデル」が選択されています。",
    "「オブジェクトブラウザー：地理情報」では渦動粘性係数（係数Ａ）を選択してください"};
// The reverse case: method 5 with triangles in a Parameter-A group.
const std::vector<std::string> kDirectMethod = {"計算条件で渦動粘性係数は直接設定が選択されています。",
                                                "「オブジェクトブラウザー：地理情報」でも直接設定を選択してください"};

struct StopCase {
    const char* name;
    int icon9;
    // Otherwise the group that holds every triangle; `tables` is then ignored.
    int groupsUsed; // 0: per-layer tables
    std::vector<Group> groups;
    std::string tables;
    std::vector<std::string> message;
};

// Methods 3 and 4 need the Parameter-A table, method 5 the direct one. Row n must carry the number
// n, and the message names the first layer that fails: rows 1 and 3 stop at layer 2, and so does a
// table with row 1 only. A group table of the wrong length has its own message, without a layer.
TEST_F(Eddy4Reader, MethodTablesStopWithTheBaseMessages)
{
    const StopCase cases[] = {
        {"mixing length, row number 0.9",
         3,
         0,
         {},
         parameterA("  0.9 0.25\n  2 0.5\n"),
         {" 第  1 層のParameter A が正しく設定されていません"}},
        {"Smagorinsky, one row of two",
         4,
         0,
         {},
         parameterA("  1 0.25\n"),
         {" 第  2 層のParameter A が正しく設定されていません"}},
        {"Smagorinsky, only the direct table",
         4,
         0,
         {},
         direct(),
         {" 第  1 層のParameter A が正しく設定されていません"}},
        {"direct input, row number 3",
         5,
         0,
         {},
         parameterA() + direct("  1 0.015\n  3 0.025\n"),
         {" 第  2 層の渦動粘性係数が正しく設定されていません"}},
        {"mixing length, a direct group in use", 3, 3, {{1}, {2}}, "", kParameterAMethod},
        {"Smagorinsky, a direct group in use", 4, 3, {{1}, {2}}, "", kParameterAMethod},
        {"direct input, a Parameter-A group in use", 5, 2, {{1}, {2}}, "", kDirectMethod},
        {"mixing length, Parameter-A group size",
         3,
         2,
         {{1, "  1 0.3\n"}},
         "",
         {kHead, "第  2 グループの Parameter A が正しく設定されていません"}},
        {"Smagorinsky, Parameter-A group row",
         4,
         2,
         {{1, "  1 0.3\n  3 0.2\n"}},
         "",
         {kHead, "第  2 グループの Parameter A の、第  2 層が正しく設定されていません"}},
        {"direct input, direct group size",
         5,
         2,
         {{2, "  1 0.3\n"}},
         "",
         {kHead, "第  2 グループの直接設定の渦動粘性係数が正しく設定されていません"}},
        {"direct input, direct group row",
         5,
         2,
         {{2, "  -1 0.3\n  2 0.2\n"}},
         "",
         {kHead, "第  2 グループの直接設定の渦動粘性係数の第  1 層が正しく設定されていません"}},
        {"Smagorinsky, group kind 3", 4, 2, {{3}}, "", {kHead, "第  2 グループの渦動粘性係数が、設定されていません"}},
        {"mixing length, one group",
         3,
         1,
         {},
         "",
         {"渦動粘性係数（オブジェクトブラウザー：地理情報が設定されていません"}},
    };
    for (const StopCase& c : cases) {
        // A fatal assertion in expectStop leaves only that helper, so later cases still run; the
        // trace tells which one failed.
        SCOPED_TRACE(c.name);
        // The text has three sources: the per-layer tables, the header with group 1 alone when no
        // groups are listed, or the groups with their triangle attribute.
        const std::string tables = c.groupsUsed == 0
                                       ? c.tables
                                       : (c.groups.empty() ? std::string("integer EDDY_PAR 1\ncomplex EDY_CO 1 integer "
                                                                         "EDY_CO_PARA 1\n")
                                                           : groups(c.groups, c.groupsUsed));
        expectStop(kEddy4, method(c.icon9, tables), c.message);
    }
}

TEST_F(Eddy4Reader, OtherNumbersReadNothingAndSetOne)
{
    // Broken tables of both kinds are present; neither is read.
    const std::string broken = parameterA("  0 0.25\n") + direct("  7 1\n");
    // Row numbers 0 and 7 do not match their layers, so a method that read these tables would stop
    // instead of giving 1.0.
    for (int icon9 : {0, 6}) {
        SCOPED_TRACE(icon9);
        const Dump d = readers(kEddy4Dump, build(method(icon9, broken)));
        for (const char* name : {"EDY_PAR_H", "EDY_PAR_A"}) {
            EXPECT_EQ(d.at(name).values, std::vector<double>(std::size_t(2 * nelem()), 1.0)) << name;
        }
    }
    // Groups with ICON_09 = 0: the values of either kind, with no method
    // test; 0 becomes 1.0.
    const Dump d =
        readers(kEddy4Dump, build(method(0, groups({{1, "  1 0.3\n  2 0.0\n"}, {2, "  1 0.02\n  2 -0.5\n"}}, 0))));
    // Odd triangles lie in group 2 and even ones in group 3. Triangle 2 thus has 0.02 in layer 1
    // and -0.5 in layer 2: only the zero is replaced, a negative value is kept.
    for (int e = 1; e <= nelem(); ++e) {
        const bool second = (e - 1) % 2 == 1;
        EXPECT_EQ(d.at("EDY_PAR_H").values[std::size_t(e - 1)], second ? 0.02 : 0.3) << e;
        EXPECT_EQ(d.at("EDY_PAR_A").values[std::size_t(nelem() + e - 1)], second ? -0.5 : 1.0) << e;
    }
}

// The same number selects different tables in the two programs. Only the direct table is broken at
// first, so layerflow stops on it while layerflow_eddy4 never looks at it.
TEST_F(Eddy4Reader, MethodThreeReadsParameterAHereAndTheViscosityInLayerflow)
{
    const std::string text = method(3, parameterA() + direct("  0 0.015\n  2 0.025\n"));
    expectStop(kLayerflow, text, {" 第  1 層の渦動粘性係数が正しく設定されていません"});
    std::vector<double> a(std::size_t(nelem()), 0.25);
    // resize fills only the added elements: 0.25 stays for layer 1 and 0.5 is appended for layer
    // 2.
    a.resize(std::size_t(2 * nelem()), 0.5);
    EXPECT_EQ(coefficients(kEddy4Dump, text, "EDY_PAR_H"), a);
    // Method 5 reads the viscosity table as layerflow's method 3 does.
    const std::string table = parameterA("  0 0.25\n") + direct();
    // The roles are swapped: Parameter A is now the broken table, so both runs succeed only by
    // leaving it unread.
    EXPECT_EQ(coefficients(kEddy4Dump, method(5, table), "EDY_PAR_H"),
              coefficients(kBaseDump, method(3, table), "EDY_PAR_H"));
    const std::vector<double> viscosity = coefficients(kEddy4Dump, method(5, table), "EDY_PAR_A");
    EXPECT_EQ(viscosity.front(), 0.015);
    EXPECT_EQ(viscosity.back(), 0.025);
}

// ---- Refusals and the program ----

// The pressure option and the Richardson-number diffusivity are built: the
// program refuses neither.
TEST_F(Eddy4Reader, PressureOptionAndRichardsonDiffusivityAreNotRefused)
{
    // The density model (with the wind it needs) reads IDV_PARA.
    const std::string density =
        "integer ICON_06 1\ninteger ICON_14 1\nreal WIND_MAG 2\nreal WIND_DIR 0\n"
        "integer DEN_INT_P 0\nfunctional LAY_TTT LAY_NM11 TTT_INT SAL_INT\n  1 20 5\n  2 15 8\nend\n"
        "integer IDH_PARA 2\nreal IDH_RAT_H 3.5\nreal QQS_SURF 500\nreal QCL_SURF 30\nreal QTMP_SURF 18\n"
        "real QSDP_SURF 70\n";
    // Each case pairs the input text with the wording that a refusal of that option would contain.
    const std::pair<std::string, std::string> cases[] = {
        {"integer PRSS_FRX 1\n" + density, "its pressure option (\"PRSS_FRX\" = 1)"},
        {"integer IDV_PARA 3\n" + density, "the Richardson-number vertical diffusivity (\"IDV_PARA\" = 3)"},
        {"integer ICON_07 1\ninteger IDVP_PARA 3\ninteger IDHP_PARA 2\nreal DIFF_CNTRT_H 1\n"
         "functional COD_INT1_FIX LAY_FIX11 COD1_FIX\n  1 2\n  2 2\nend\n"
         "functional DIF_IPC1_FIX LAY_FIX12 BRG1_FIX DCY1_FIX PRC1_FIX WSC1_FIX\n  1 0 0.1 0 0\n  2 0 0.1 0 0\nend\n" +
             density,
         "the Richardson-number vertical diffusivity (\"IDVP_PARA\" = 3)"},
    };
    for (const auto& [text, what] : cases) {
        SCOPED_TRACE(what);
        // The run is cut to one minute. Its exit status is not tested, only that no refusal is
        // printed.
        const RunOutput r =
            run(kEddy4, {build(replaced(caseText(text), "real END_TIME 3600", "real END_TIME 60"), "options.cgn")});
        EXPECT_EQ(r.raw.find("layerflow_eddy4 does not run"), std::string::npos) << r.raw;
        EXPECT_EQ(r.raw.find(what), std::string::npos) << r.raw;
    }
}

TEST_F(Eddy4Reader, PrintFileDiffersFromLayerflowsByTheBedEvolutionLine)
{
    // One minute with the print file on.
    auto printFile = [&](const std::string& exe, int icon9, const std::string& name) {
        const std::string text = replaced(replaced(method(icon9, parameterA() + direct() + "string PRINT_FILE " + name +
                                                                     ".prt\nreal PS_TIME 0\nreal PDL_TIME 30\n"),
                                                   "integer ICON_01 1", "integer ICON_01 0"),
                                          "real END_TIME 3600", "real END_TIME 60");
        // The name serves both the case file and the print file, which keeps the four runs from
        // overwriting each other.
        const RunOutput r = run(exe, {build(text, name + ".cgn")});
        EXPECT_EQ(r.status, 0) << r.raw;
        const fs::path print = dir_ / (name + ".prt");
        // iconv fails on bytes that are not valid CP932, so status 0 shows that the whole print
        // file converts.
        EXPECT_EQ(std::system(("iconv -f CP932 -t UTF-8 '" + print.string() + "' > /dev/null").c_str()), 0);
        // Clock times differ from run to run and are masked before the comparison.
        return std::regex_replace(readText(print), std::regex("\\d\\d:\\d\\d:\\d\\d"), "HH:MM:SS");
    };
    // Both line breaks belong to the search text, so the erase below removes them together with
    // the line.
    const std::string bed = "\n" + std::string(15, ' ') + toCp932("河床変動は行わない ") + "\n";
    // Method 5 here is paired with layerflow's 3, as both read the direct table; 2 is compared
    // with the same number.
    const std::pair<int, int> pairs[] = {{2, 2}, {5, 3}};
    for (const auto& [mine, theirs] : pairs) {
        SCOPED_TRACE(mine);
        std::string base = printFile(kLayerflow, theirs, "base" + std::to_string(theirs));
        const std::string eddy4 = printFile(kEddy4, mine, "eddy4_" + std::to_string(mine));
        const std::size_t at = base.find(bed);
        // Fatal, because erase at npos would throw.
        ASSERT_NE(at, std::string::npos);
        base.erase(at, bed.size());
        // Guards against two nearly empty files passing as equal.
        ASSERT_GT(eddy4.size(), 1000u);
        EXPECT_EQ(eddy4, base);
    }
}

TEST_F(Eddy4Reader, WithoutArgumentStops)
{
    const RunOutput r = run(kEddy4, {});
    EXPECT_NE(r.status, 0);
    // The whole output is compared here, not just its end, so nothing else may be printed before
    // the stop.
    EXPECT_EQ(r.raw, " Input File not specified.\n");
}

} // namespace
