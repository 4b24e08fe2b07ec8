/*
 * Reads the reaction, settling and bed coefficients of the water quality models and stores them,
 * scaled, in the model arrays and global conditions. READ_WQ_KINETICS picks the reader of the
 * active model; that reader takes scalars and mesh-wide values, and leaves WQ_GROUP_MODE set when
 * values per grid group are wanted. The settling constants of suspended solids follow for
 * whichever model runs. The group pass comes last, because it is chosen from the mode left behind.
 * The helpers share one Reader and describe input as tables that pair a key, a target and a
 * factor.
 */
#include "layerflow/input/WaterQualityKinetics.h"

#include "LayerFunctional.h"
#include "layerflow/core/CalcAccess.h"
#include "layerflow/core/Messages.h"

#include <solver/FloatingPoint.h>

#include <cmath>
#include <functional>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

namespace layerflow {

namespace {

using Table1 = solver::FArray<double, 1>;
using Table2 = solver::FArray<double, 2>;

// Both factors start from float literals, so they carry the rounding of 0.001f and 0.01f. Writing
// 0.001 or 0.01 as double would shift the scaled inputs from about the eighth significant digit
// on.
const double kMilli = solver::single(0.001f);
const double kPercent = solver::single(0.01f);

// Opening words of the messages about group data; the model's own wording is appended to it.
const std::string kGeo = "「オブジェクトブラウザー：地理情報」の";

// A per-layer parameter: its column, target (element x layer) and factor.
struct Layered {
    const char* column;
    Table2* target;
    double factor;
};

// A per-element parameter: its key, target and factor.
struct PerElement {
    const char* key;
    Table1* target;
    double factor;
};

// One set of the fixed-value form or of a group pass: a functional with
// its layer column and per-layer parameters, and one per-element key.
struct ParameterSet {
    const char* functional;
    const char* layer;
    // The order here fixes the table columns: the layer column is column 0, so entry c is read
    // back as t(c + 1, L).
    std::vector<Layered> layered;
    PerElement perElement;
    RowLines fixedLines;                  // fixed form: the layer message of layer L
    std::function<Lines(bool)> groupHead; // group pass: the first lines (of the layer message when true)
};

// Bundles what the reading functions share. Apart from NLAYER, which is a copy, the members are
// references, so values written through gc and m reach the caller at once.
struct Reader {
    CalcAccess& calc;
    GlobalConditions& gc;
    const Constants& k;
    const Dimensions& d;
    ModelArrays& m;
    const WqKineticsOptions& options;
    std::int32_t NLAYER;

    double real(const char* key)
    {
        // Starting from 0 gives the result a defined value even if the call leaves v untouched.
        double v = 0.0;
        calc.real(key, v);
        return v;
    }
    std::int32_t integer(const char* key)
    {
        std::int32_t v = 0;
        calc.integer(key, v);
        return v;
    }
};

// Runs before any input of the set is read, so a target too small for nelem elements or nlayer
// layers is met before anything is written to it.
void requireExtents(const ParameterSet& s, std::int32_t nelem, std::int32_t nlayer)
{
    for (const Layered& l : s.layered) {
        requireExtent(*l.target, l.column, 1, nelem);
        requireExtent(*l.target, l.column, 2, nlayer);
    }
    requireExtent(*s.perElement.target, s.perElement.key, 1, nelem);
}

// The fixed-value form of one set for elements 1 .. nelem.
void fixedSet(Reader& r, const ParameterSet& s, std::int32_t nelem)
{
    requireExtents(s, nelem, r.NLAYER);
    // The layer column must go in first; the value columns follow in the order of s.layered, which
    // the c + 1 lookup below depends on.
    std::vector<std::string> columns{s.layer};
    for (const Layered& l : s.layered) columns.push_back(l.column);
    const LayerTable t = readLayerFunctional(r.calc, s.functional, columns, r.NLAYER);
    // The per-element value is read before the rows are checked, but nothing is stored until the
    // check has run.
    const double single = r.real(s.perElement.key);
    checkLayerRows(t, r.NLAYER, LayerTest::Exact, s.fixedLines);
    for (std::int32_t L = 1; L <= r.NLAYER; ++L) {
        for (std::size_t c = 0; c < s.layered.size(); ++c) {
            // The factor is applied once per layer and the product copied to the elements. With
            // kPercent, for instance, an input of 25 would be stored as about 0.25 in (1, L) to
            // (nelem, L).
            const double v = t(c + 1, L) * s.layered[c].factor;
            for (std::int32_t e = 1; e <= nelem; ++e) (*s.layered[c].target)(e, L) = v;
        }
    }
    const double v = single * s.perElement.factor;
    for (std::int32_t e = 1; e <= nelem; ++e) (*s.perElement.target)(e) = v;
}

// The group pass over the grid-attribute group type `type` for elements
// 1 .. nelem: every element takes the values of its group (group 1: 0).
void groupPass(Reader& r, const char* type, const Lines& missing, const std::vector<ParameterSet>& sets,
               std::int32_t nelem)
{
    for (const ParameterSet& s : sets) requireExtents(s, nelem, r.NLAYER);
    // n counts the groups including group 1, which has no input of its own. With n = 1 the reading
    // loop does not run and the elements receive the initial zeros.
    const std::int32_t n = readGroupCount(r.calc, type, missing);
    // Buffers indexed by set, then by column, holding group x layer values that are already
    // scaled. Group 1 is never written, so its result of 0 rests on new arrays starting at zero.
    std::vector<std::vector<Table2>> layered;
    std::vector<Table1> perGroup;
    for (const ParameterSet& s : sets) {
        layered.emplace_back(s.layered.size(), Table2(n, r.NLAYER));
        perGroup.emplace_back(n);
    }
    // Groups form the outer loop, so group 2 is read and checked in all sets before group 3 is
    // looked at.
    for (std::int32_t g = 2; g <= n; ++g) {
        for (std::size_t si = 0; si < sets.size(); ++si) {
            const ParameterSet& s = sets[si];
            std::vector<std::string> columns{s.layer};
            for (const Layered& l : s.layered) columns.push_back(l.column);
            // The two lambdas differ in the layer they name: this one reports a group as a whole,
            // while the row check below reports group and layer. Both capture by reference, which
            // suits calls made during the read and the check.
            const LayerTable t =
                readGroupLayerFunctional(r.calc, type, g, s.functional, columns, r.NLAYER, [&](std::int32_t) {
                    Lines lines = s.groupHead(false);
                    lines.push_back("第" + iw(g, 3) + " グループが" + "正しく定されていません");
                    return lines;
                });
            checkLayerRows(t, r.NLAYER, LayerTest::Exact, [&](std::int32_t L) {
                Lines lines = s.groupHead(true);
                lines.push_back("第" + iw(g, 3) + " グループ 、第" + iw(L, 3) + " 層が" + "正しく定されていません");
                return lines;
            });
            for (std::size_t c = 0; c < s.layered.size(); ++c) {
                for (std::int32_t L = 1; L <= r.NLAYER; ++L) layered[si][c](g, L) = t(c + 1, L) * s.layered[c].factor;
            }
            double v = 0.0;
            r.calc.complexReal(type, g, s.perElement.key, v);
            perGroup[si](g) = v * s.perElement.factor;
        }
    }
    // The element groups are fetched after the values and are used directly as row numbers of the
    // buffers, so they have to lie in 1 .. n.
    const solver::FArray<std::int32_t, 1> group = cellZones(r.calc, type, nelem, n);
    for (std::size_t si = 0; si < sets.size(); ++si) {
        const ParameterSet& s = sets[si];
        for (std::int32_t e = 1; e <= nelem; ++e) {
            for (std::size_t c = 0; c < s.layered.size(); ++c) {
                // Example: an element of group 3 takes row 3 of each buffer, for layer L the value
                // layered[si][c](3, L).
                for (std::int32_t L = 1; L <= r.NLAYER; ++L) (*s.layered[c].target)(e, L) = layered[si][c](group(e), L);
            }
            (*s.perElement.target)(e) = perGroup[si](group(e));
        }
    }
}

// ---- Single-substance model ----

std::vector<ParameterSet> singleSets(Reader& r, bool groups)
{
    ModelArrays& m = r.m;
    // Rates are scaled by PER_DAY alone; bed values take a further 0.001, so an input of 2 becomes
    // 0.002 * PER_DAY.
    const double perDay = r.k.PER_DAY, bed = kMilli * r.k.PER_DAY;
    const std::string head = kGeo + "物質拡散の緒係数（単一物質）の";
    ParameterSet s{groups ? "DIF_IPC1_00" : "DIF_IPC1_FIX",
                   groups ? "LAY_NM31" : "LAY_FIX12",
                   {},
                   {groups ? "BRG1_INT" : "BRG1_FIX", &m.BRG_COD, bed},
                   [](std::int32_t L) {
                       return Lines{"単一拡散物質(COD)拡散計算の第" + iw(L, 3) + " 層の諸係数が設定されていません"};
                   },
                   [head](bool) { return Lines{head}; }};
    // The two forms list their columns in a different order. Each entry carries its own target and
    // factor, so the order decides the column position and not where a value ends up.
    if (groups) {
        s.layered = {{"PRC1_INT", &m.PRC_COD, bed}, {"DCY1_INT", &m.DCY_COD, perDay}, {"WSC1_INT", &m.WSC_COD, perDay}};
    } else {
        s.layered = {{"DCY1_FIX", &m.DCY_COD, perDay}, {"PRC1_FIX", &m.PRC_COD, bed}, {"WSC1_FIX", &m.WSC_COD, perDay}};
    }
    return {s};
}

// Reads the switch straight into WQ_GROUP_MODE, so the same number decides here whether the fixed
// values are read and later whether the group pass runs. Exactly one of the two fills the arrays.
void singleSubstance(Reader& r)
{
    r.calc.integer("DIF_PARA1_FIX", r.gc.WQ_GROUP_MODE);
    requireSwitch01("DIF_PARA1_FIX", r.gc.WQ_GROUP_MODE);
    if (r.gc.qualityGroupPass() == WaterQualityModel::None) fixedSet(r, singleSets(r, false).front(), r.d.NELEM_WQ);
}

// ---- Simple ecosystem model ----

std::vector<ParameterSet> simpleSets(Reader& r, bool groups)
{
    ModelArrays& m = r.m;
    const double perDay = r.k.PER_DAY, bed = kMilli * r.k.PER_DAY;
    // The message builders capture their text by value, because the returned functions outlive
    // this call inside the ParameterSet.
    const auto fixedLines = [](const std::string& what) {
        return [what](std::int32_t L) {
            return Lines{"生態系（簡易）モデル拡散計算の第" + iw(L, 3) + " 層の" + what +
                         "の諸係数が設定されていません"};
        };
    };
    const auto groupHead = [](const std::string& what) {
        return [what](bool layer) {
            return Lines{kGeo + "物質拡散の緒係数（生態系（簡易）モデル）、" + what + "の緒係数" + (layer ? "の" : "")};
        };
    };
    // Picks the key of the form being built, so each pair below names the fixed key first and the
    // group key second.
    const auto col = [groups](const char* fixed, const char* group) { return groups ? group : fixed; };
    const SimpleModelKeys& keys = *r.options.simpleModel;
    std::vector<Layered> cod;
    // A null production key means the program has no COD production, and the set then starts with
    // the decay column. With a key, an output array is mandatory and is checked before the set is
    // built.
    if (keys.codProductionFixed) {
        if (!r.options.COD6_PRC) stopWith({" The COD production of the simple ecosystem model has no output array."});
        cod.push_back({col(keys.codProductionFixed, keys.codProductionGroup), r.options.COD6_PRC, perDay});
    }
    cod.push_back({col("DCY_COD6_FIX", "DCY_COD6_INT"), &m.DCY_COD, perDay});
    cod.push_back({col("WSC_COD6_FIX", "WSC_COD6_INT"), &m.WSC_COD, perDay});
    // Example with groups false: the first set reads DIF_RIN_FIX6 with layer column LAY_FIX23 and
    // three value columns, then the element value BRG_RIN_FIX6. The oxygen set has two value
    // columns instead of three.
    return {
        {col("DIF_RIN_FIX6", "DIF_RIN_PARA6"),
         col("LAY_FIX23", "LAY_NM33"),
         {{col("PRC_RIN6_FIX", "PRC_RIN6_INT"), &m.PRC_RIN6, perDay},
          {col("DCY_RIN6_FIX", "DCY_RIN6_INT"), &m.DCY_RIN6, perDay},
          {col("WSC_RIN6_FIX", "WSC_RIN6_INT"), &m.WSC_RIN6, perDay}},
         {col("BRG_RIN_FIX6", "BRG_RIN_6"), &m.BRG_RIN6, bed},
         fixedLines("有機態リン"),
         groupHead("リン")},
        {col("DIF_TNT_FIX6", "DIF_TNT_PARA6"),
         col("LAY_FIX24", "LAY_NM34"),
         {{col("PRC_TNT6_FIX", "PRC_TNT6_INT"), &m.PRC_TNT6, perDay},
          {col("DCY_TNT6_FIX", "DCY_TNT6_INT"), &m.DCY_TNT6, perDay},
          {col("WSC_TNT6_FIX", "WSC_TNT6_INT"), &m.WSC_TNT6, perDay}},
         {col("BRG_TNT_FIX6", "BRG_TNT_6"), &m.BRG_TNT6, bed},
         fixedLines("有機態チッソ"),
         groupHead("窒素")},
        {col("DIF_COD_FIX6", "DIF_COD_PARA6"),
         col("LAY_FIX25", "LAY_NM35"),
         cod,
         {col("BRG_COD_FIX6", "BRG_COD_6"), &m.BRG_COD, bed},
         fixedLines("有機態 COD "),
         groupHead("COD ")},
        {col("CND_DO_FIX6", "CND_DO_PARA6"),
         col("LAY_FIX26", "LAY_NM36"),
         {{col("PRC_DO6_FIX", "PRC_DO6_INT"), &m.PRC_DO6, perDay},
          {col("DCY_DO6_FIX", "CND_DO6_INT"), &m.DCY_DO6, perDay}},
         {col("CNB_DO_FIX6", "CNB_DO_6"), &m.CNB_DO6, bed},
         fixedLines("溶存酸素量"),
         groupHead("溶存酸素量")},
    };
}

// Called from one of two places in simpleEcosystem, so the switch is read and validated once per
// run, at the point the key table asks for.
void simpleSwitch(Reader& r)
{
    GlobalConditions& gc = r.gc;
    gc.DIF_PARA6_FIX = r.integer("DIF_PARA6_FIX");
    requireSwitch01("DIF_PARA6_FIX", gc.DIF_PARA6_FIX);
}

// Reads the ratios, PADM_DO and the switch, then either the fixed sets or nothing more. The switch
// must have been read by one of the two simpleSwitch calls before simpleGroupCoefficients is
// asked.
void simpleEcosystem(Reader& r)
{
    GlobalConditions& gc = r.gc;
    const SimpleModelKeys& keys = *r.options.simpleModel;
    if (keys.switchFirst) simpleSwitch(r);
    // Same order as the ratioKeys of tocSimpleModel; changing one list without the other would put
    // ratios into the wrong fields.
    double* const asRead[4] = {&gc.RAT_TOCOP_FIX6, &gc.RAT_TOCON_FIX6, &gc.RAT_CODTOC_FIX6, &gc.RAT_DOTOC_FIX6};
    for (std::size_t i = 0; i < 4; ++i) {
        // With ratiosAsRead the four inputs are the final TOC6_RATIOS. Otherwise they go to their
        // own fields and the ratios are formed from them below.
        r.calc.real(keys.ratioKeys[i], keys.ratiosAsRead ? gc.TOC6_RATIOS[i] : *asRead[i]);
    }
    gc.PADM_DO = r.real("PADM_DO_FIX6");
    if (!keys.ratiosAsRead) {
        // Each ratio is half the product of two inputs: with RAT_TOCOP_FIX6 = 40 and
        // RAT_CODTOC_FIX6 = 3, the first becomes 40 * (0.5 * 3) = 60. Entries 0 and 1 use
        // RAT_CODTOC_FIX6, entries 2 and 3 RAT_DOTOC_FIX6.
        gc.TOC6_RATIOS[0] = gc.RAT_TOCOP_FIX6 * (0.5 * gc.RAT_CODTOC_FIX6);
        gc.TOC6_RATIOS[1] = 0.5 * gc.RAT_CODTOC_FIX6 * gc.RAT_TOCON_FIX6;
        gc.TOC6_RATIOS[2] = 0.5 * gc.RAT_TOCOP_FIX6 * gc.RAT_DOTOC_FIX6;
        gc.TOC6_RATIOS[3] = 0.5 * gc.RAT_TOCON_FIX6 * gc.RAT_DOTOC_FIX6;
    }
    gc.PADM_DO = gc.PADM_DO * r.k.PER_DAY;
    if (!keys.switchFirst) simpleSwitch(r);
    if (gc.simpleGroupCoefficients()) {
        // Hands the work to the group pass: the layer and element arrays stay unfilled here, and
        // READ_WQ_KINETICS fills them after the suspended solids are read.
        gc.WQ_GROUP_MODE = modelNumber(WaterQualityModel::Simple);
        return;
    }
    for (const ParameterSet& s : simpleSets(r, false)) fixedSet(r, s, r.d.NELEM_WQ6);
}

// ---- Detailed ecosystem model: plankton ----

// A parameter that a kinetics formula divides by must be positive.
void requirePositive(const char* key, double v, const char* kind = nullptr, std::int32_t g = 0)
{
    // Written as a test for the good case so that a NaN, which compares false, stops the run just
    // like zero or a negative value.
    if (v > 0.0) return;
    std::string where = kind ? std::string(" (") + kind + " group" + iw(g, 3) + ")" : std::string();
    stopWith({std::string(" Key \"") + key + "\"" + where + " is" + f12(v) + "; it must be greater than 0."});
}

struct GroupColumn {
    const char* column;
    Table1* target;
    double factor;
};

// One input table with a row per plankton group. rowColumn holds the group number, in the place
// where the layer sets have their layer column.
struct PlanktonFunctional {
    const char* functional;
    const char* rowColumn;
    std::vector<GroupColumn> columns;
    std::string what; // the message after the group number
};

// Functionals whose row g belongs to plankton group g (1 .. count): every
// row g is tested in the functionals' order before the row's values are
// stored.
std::vector<LayerTable> planktonTables(Reader& r, const std::vector<PlanktonFunctional>& fs, std::int32_t count)
{
    std::vector<LayerTable> tables;
    for (const PlanktonFunctional& f : fs) {
        std::vector<std::string> columns{f.rowColumn};
        for (const GroupColumn& c : f.columns) {
            columns.push_back(c.column);
            requireExtent(*c.target, c.column, 1, count);
        }
        tables.push_back(readLayerFunctional(r.calc, f.functional, columns, count));
    }
    return tables;
}

// Works in two passes over the functionals so that a bad row g in a later table stops the run
// before any value of group g is stored. Values of lower groups may already be in place by then.
void storePlanktonGroup(const std::vector<PlanktonFunctional>& fs, const std::vector<LayerTable>& tables,
                        std::int32_t g, std::int32_t count, const std::string& head)
{
    for (std::size_t i = 0; i < fs.size(); ++i) {
        if (!layerRowOk(tables[i], g, count, LayerTest::Exact)) stopWith({head + "第" + iw(g, 3) + fs[i].what});
    }
    for (std::size_t i = 0; i < fs.size(); ++i) {
        for (std::size_t c = 0; c < fs[i].columns.size(); ++c) {
            (*fs[i].columns[c].target)(g) = tables[i](c + 1, g) * fs[i].columns[c].factor;
        }
    }
}

void detailedPlankton(Reader& r)
{
    ModelArrays& m = r.m;
    GlobalConditions& gc = r.gc;
    const double perDay = r.k.PER_DAY;
    const std::int32_t MPN = r.d.NPHYTO, ZPN = r.d.NZOO;
    const std::string set = "正しく設定されていません";
    // The position in this list matters: the positivity checks below reach the optimum temperature
    // and light table as pt[3].
    const std::vector<PlanktonFunctional> phyto = {
        {"PARA_PRC_MPN10",
         "MPN_FIX41",
         {{"PRCA10_CHL_FIX", &m.PRCA10_CHL, perDay}, {"PRCB10_CHL_FIX", &m.PRCB10_CHL, 1.0}},
         " 種の生物増殖速度が" + set},
        {"PARA_DTC_MPN10",
         "MPN_FIX42",
         {{"DTCA10_CHL_FIX", &m.DTCA10_CHL, perDay}, {"DTCB10_CHL_FIX", &m.DTCB10_CHL, 1.0}},
         " 種の枯死速度が" + set},
        {"PARA_BRT_MPN10",
         "MPN_FIX43",
         {{"BRTA10_CHL_FIX", &m.BRTA10_CHL, perDay}, {"BRTB10_CHL_FIX", &m.BRTB10_CHL, 1.0}},
         " 種の呼吸速度が" + set},
        {"PARA_BMT_MPN10",
         "MPN_FIX44",
         {{"BTM10_CHL_FIX", &m.BTM10_CHL, 1.0}, {"FIS10_CHL_FIX", &m.FIS10_CHL, 10000.0 * perDay}},
         " 種の最適水温・最適日射量が" + set},
        {"PARA_WSC_MPN10", "MPN_FIX45", {{"WSC10_CHL_FIX", &m.WSC10_CHL, perDay}}, " 種の沈降速度が" + set},
        {"PARA_GCA_MPN10", "MPN_FIX46", {{"EXR10_CHL_FIX", &m.EXR10_CHL, kPercent}}, " 種の細胞外分泌が" + set},
    };
    const std::string phytoHead = "生態系（詳細）モデル拡散計算、植物プランクトン";
    const std::vector<LayerTable> pt = planktonTables(r, phyto, MPN);
    requireExtent(m.RTCL10_CHL, "RTCL10_CHL", 1, MPN);
    // A single input that is copied to each phytoplankton group.
    const double rtcl = r.real("RTCL10_CHL_FIX");
    for (std::int32_t g = 1; g <= MPN; ++g) {
        storePlanktonGroup(phyto, pt, g, MPN, phytoHead);
        m.RTCL10_CHL(g) = rtcl;
        // Tests the values as entered, before their factor, so the message shows the number the
        // user typed. Column 1 is BTM10_CHL_FIX and column 2 FIS10_CHL_FIX.
        requirePositive("BTM10_CHL_FIX", pt[3](1, g), "phytoplankton", g);
        requirePositive("FIS10_CHL_FIX", pt[3](2, g), "phytoplankton", g);
    }
    // Tested outside the loop because the value does not depend on the group; errors in the group
    // rows are therefore reported first.
    requirePositive("RTCL10_CHL_FIX", rtcl);

    gc.DIF_ZPN_IVL = r.real("DIF_ZPN_IVL") * kMilli;
    gc.DIF_ZPN_ZSC = r.real("DIF_ZPN_ZSC") * kMilli;
    const std::vector<PlanktonFunctional> zoo = {
        {"DIF_ZPN_FIX11",
         "ZPN_FIX51",
         {{"ALZE_ZPN10_FIX", &m.ALZE_ZPN10, perDay}, {"BTZE_ZPN10_FIX", &m.BTZE_ZPN10, 1.0}},
         " 種の摂食速度が" + set},
        {"DIF_ZPN_FIX12",
         "ZPN_FIX52",
         {{"ALZD_ZPN10_FIX", &m.ALZD_ZPN10, perDay}, {"BTZD_ZPN10_FIX", &m.BTZD_ZPN10, 1.0}},
         " 種の死亡速度が" + set},
    };
    const std::string zooHead = "生態系（詳細）モデル拡散計算、動物プランクトン";
    const std::vector<LayerTable> zt = planktonTables(r, zoo, ZPN);
    gc.ZPE_ZPN10_FIX = r.real("ZPE_ZPN10_FIX");
    gc.ZPG_ZPN10_FIX = r.real("ZPG_ZPN10_FIX");
    for (std::int32_t z = 1; z <= ZPN; ++z) storePlanktonGroup(zoo, zt, z, ZPN, zooHead);
    // Splits a food intake of 1 into parts. With ZPE 0.7 and ZPG 0.3, egestion is 0.3 and
    // excretion 0.4, which together with the 0.3 of ZPG make 1. Excretion turns negative if ZPG
    // exceeds ZPE.
    gc.ZPN10_EGEST = 1.0 - gc.ZPE_ZPN10_FIX;
    gc.ZPN10_EXCRETE = gc.ZPE_ZPN10_FIX - gc.ZPG_ZPN10_FIX;
}

// ---- Detailed ecosystem model: phosphorus, nitrogen, oxygen, COD ----

void fillNodes(Table1& t, const char* name, std::int32_t nnode, double v)
{
    requireExtent(t, name, 1, nnode);
    for (std::int32_t n = 1; n <= nnode; ++n) t(n) = v;
}

void fillGroups(Table1& t, const char* name, std::int32_t count, double v)
{
    requireExtent(t, name, 1, count);
    for (std::int32_t g = 1; g <= count; ++g) t(g) = v;
}

// A key and the field of the global conditions it is read into.
struct ConditionKey {
    const char* key;
    double GlobalConditions::*field;
};

// A key and the per-node or per-group table (and its name) its value fills.
struct TableKey {
    const char* key;
    Table1 ModelArrays::*table;
    const char* name;
};

// The keys of one nutrient cycle of the detailed model, phosphorus or
// nitrogen, in their reading order.
struct NutrientKeys {
    // Decomposition: the particulate rate (1/day) and its temperature
    // coefficient, the surplus fraction, the dissolved rate (1/day) and its
    // temperature coefficient.
    ConditionKey particulateRate, particulateCoefficient, surplus, dissolvedRate, dissolvedCoefficient;
    TableKey settling; // per node (1/day)
    // The bed switch: 0 one bed release and surplus share over the whole
    // mesh, 1 their values per group of "DIF_PARA_10".
    const char* bedSwitchKey;
    std::int32_t GlobalConditions::*bedSwitch;
    // The nitrogen switch leaves this false: it depends on phosphorus having started the pass,
    // which detailedNutrients verifies.
    bool bedGroupsRunGroupPass; // the switch of 1 runs the group pass (phosphorus)
    bool surplusInPercent;      // the surplus fraction is given in percent (phosphorus)
    TableKey bedRelease, bedSurplus;
    ConditionKey releaseCoefficient, saturation;
    TableKey phytoContent, zooContent; // per plankton group, positive
    ConditionKey particulateCarbon, dissolvedCarbon;
};

// The two flags are the only differences in treatment between the cycles; the remaining entries
// just name keys and targets.
const NutrientKeys kPhosphorus = {
    {"PCYA_RIN10_FIX", &GlobalConditions::PCYA_RIN10_FIX},
    {"PCYB_RIN10_FIX", &GlobalConditions::PCYB_RIN10_FIX},
    {"PCYE_RIN10_FIX", &GlobalConditions::PCYE_RIN10_FIX},
    {"DCYA_RIN10_FIX", &GlobalConditions::DCYA_RIN10_FIX},
    {"DCYB_RIN10_FIX", &GlobalConditions::DCYB_RIN10_FIX},
    {"WSCD_RIN10_FIX", &ModelArrays::WSCD_RIN10, "WSCD_RIN10"},
    "DIF_PARA11_FIX",
    &GlobalConditions::DIF_PARA11_FIX,
    true, // bedGroupsRunGroupPass
    true, // surplusInPercent
    {"BRGAR_RIN10_FIX", &ModelArrays::BRG_RIN10, "BRG_RIN10"},
    {"SPO_RIN10_FIX", &ModelArrays::SPO_RIN10, "SPO_RIN10"},
    {"BRGBT_RIN10_FIX", &GlobalConditions::BRGBT_RIN10_FIX},
    {"SAT_RIN_FIX10", &GlobalConditions::SAT_RIN_FIX10},
    {"RTPC_RIN10_FIX", &ModelArrays::RTPC_RIN10, "RTPC_RIN10"},
    {"RTPZ_RIN10_FIX", &ModelArrays::RTPZ_RIN10, "RTPZ_RIN10"},
    {"RTPCP_RIN10_FIX", &GlobalConditions::RTPCP_RIN10_FIX},
    {"RTDCP_RIN10_FIX", &GlobalConditions::RTDCP_RIN10_FIX},
};

const NutrientKeys kNitrogen = {
    {"PCYA_TNT10_FIX", &GlobalConditions::PCYA_TNT10_FIX},
    {"PCYB_TNT10_FIX", &GlobalConditions::PCYB_TNT10_FIX},
    {"PCYE_TNT10_FIX", &GlobalConditions::PCYE_TNT10_FIX},
    {"DCYA_TNT10_FIX", &GlobalConditions::DCYA_TNT10_FIX},
    {"DCYB_TNT10_FIX", &GlobalConditions::DCYB_TNT10_FIX},
    {"WSCD_TNT10_FIX", &ModelArrays::WSCD_TNT10, "WSCD_TNT10"},
    "DIF_PARA12_FIX",
    &GlobalConditions::DIF_PARA12_FIX,
    false, // bedGroupsRunGroupPass
    false, // surplusInPercent
    {"BRGAR_TNT10_FIX", &ModelArrays::BRG_TNT10, "BRG_TNT10"},
    {"SPO_TNT10_FIX", &ModelArrays::SPO_TNT10, "SPO_TNT10"},
    {"BRGBT_TNT10_FIX", &GlobalConditions::BRGBT_TNT10_FIX},
    {"SAT_TNT_FIX10", &GlobalConditions::SAT_TNT_FIX10},
    {"RTPC_TNT10_FIX", &ModelArrays::RTPC_TNT10, "RTPC_TNT10"},
    {"RTPZ_TNT10_FIX", &ModelArrays::RTPZ_TNT10, "RTPZ_TNT10"},
    {"RTPCN_TNT10_FIX", &GlobalConditions::RTPCN_TNT10_FIX},
    {"RTDCN_TNT10_FIX", &GlobalConditions::RTDCN_TNT10_FIX},
};

// One nutrient cycle: the decomposition rates per second, the settling per
// node, the bed switch, the bed values of the switch 0, the plankton
// contents per group and the carbon ratios.
void nutrientCycle(Reader& r, const NutrientKeys& n)
{
    ModelArrays& m = r.m;
    GlobalConditions& gc = r.gc;
    const double perDay = r.k.PER_DAY, bed = kMilli * r.k.PER_DAY;
    const std::int32_t NN = r.d.NNODE_WQ10;
    for (const ConditionKey& c :
         {n.particulateRate, n.particulateCoefficient, n.surplus, n.dissolvedRate, n.dissolvedCoefficient})
        r.calc.real(c.key, gc.*c.field);
    const double settling = r.real(n.settling.key);
    std::int32_t& bedSwitch = gc.*n.bedSwitch;
    r.calc.integer(n.bedSwitchKey, bedSwitch);
    requireSwitch01(n.bedSwitchKey, bedSwitch);
    const BedValues bedValues{bedSwitch};
    // The mode set here is what later selects detailedGroupPass.
    if (n.bedGroupsRunGroupPass && bedValues.byGroups()) gc.WQ_GROUP_MODE = modelNumber(WaterQualityModel::Detailed);
    gc.*n.particulateRate.field *= perDay;
    gc.*n.dissolvedRate.field *= perDay;
    fillNodes(m.*n.settling.table, n.settling.name, NN, settling * perDay);
    // For phosphorus an input of 25 becomes about 0.25; nitrogen is taken as a fraction already.
    if (n.surplusInPercent) gc.*n.surplus.field *= kPercent;
    // With the switch at 1 the two bed keys are not read and the tables are left for the group
    // pass. The bed surplus is converted from percent in both cycles, regardless of
    // surplusInPercent.
    if (bedValues.uniform()) {
        const double brg = r.real(n.bedRelease.key), spo = r.real(n.bedSurplus.key);
        fillNodes(m.*n.bedRelease.table, n.bedRelease.name, NN, brg * bed);
        fillNodes(m.*n.bedSurplus.table, n.bedSurplus.name, NN, spo * kPercent);
    }
    r.calc.real(n.releaseCoefficient.key, gc.*n.releaseCoefficient.field);
    r.calc.real(n.saturation.key, gc.*n.saturation.field);
    // Handles phytoplankton and zooplankton alike: one positive input is copied to each of the
    // groups.
    for (const auto& [t, count] : {std::pair{n.phytoContent, r.d.NPHYTO}, std::pair{n.zooContent, r.d.NZOO}}) {
        const double v = r.real(t.key);
        requirePositive(t.key, v);
        fillGroups(m.*t.table, t.name, count, v);
    }
    r.calc.real(n.particulateCarbon.key, gc.*n.particulateCarbon.field);
    r.calc.real(n.dissolvedCarbon.key, gc.*n.dissolvedCarbon.field);
}

void detailedNutrients(Reader& r)
{
    ModelArrays& m = r.m;
    GlobalConditions& gc = r.gc;
    const double perDay = r.k.PER_DAY, bed = kMilli * r.k.PER_DAY;
    const std::int32_t NN = r.d.NNODE_WQ10, MPN = r.d.NPHYTO, ZPN = r.d.NZOO;

    // Both cycles come first because the oxygen and COD ratios below multiply by the carbon ratios
    // they read, and the switch check needs both of their bed switches.
    nutrientCycle(r, kPhosphorus);
    nutrientCycle(r, kNitrogen);

    // Oxygen.
    r.calc.integer("DIF_PARA13_FIX", gc.DIF_PARA13_FIX);
    requireSwitch01("DIF_PARA13_FIX", gc.DIF_PARA13_FIX);
    // Group values of nitrogen or oxygen come only with the group pass.
    for (const auto& [key, bedValues] :
         {std::pair{"DIF_PARA12_FIX", gc.nitrogenBed()}, std::pair{"DIF_PARA13_FIX", gc.oxygenBed()}}) {
        // Example: DIF_PARA12_FIX = 1 with DIF_PARA11_FIX = 0 stops here. No group pass would run,
        // and the nitrogen bed tables would be left without values.
        if (bedValues.byGroups() && !gc.phosphorusBed().byGroups()) {
            stopWith({std::string(" Key \"") + key + "\" is 1 (groups of \"DIF_PARA_10\") while \"DIF_PARA11_FIX\" is" +
                      iw(gc.DIF_PARA11_FIX, 3) + "; the group values are read only when it is 1."});
        }
    }
    // The key is read only for a uniform bed; with group values BED_DO_NODE is filled by
    // detailedGroupPass.
    if (gc.oxygenBed().uniform()) fillNodes(m.BED_DO_NODE, "BED_DO_NODE", NN, r.real("CNB_DO_FIX10") * bed);
    gc.PADM_DO = r.real("PADM_DO_FIX10");
    gc.PADM_DO = gc.PADM_DO * perDay;
    r.calc.real("SAT_DO_FIX10", gc.SAT_DO_FIX10);
    fillGroups(m.RAT_DOCHL10, "RAT_DOCHL10", MPN, r.real("RAT_DOCHL_FIX10"));
    fillGroups(m.RAT_DOZP10, "RAT_DOZP10", ZPN, r.real("RAT_DOZP_FIX10"));
    r.calc.real("RAT_DOPOP_FIX10", gc.RAT_DOPOP_FIX10);
    r.calc.real("RAT_DODOP_FIX10", gc.RAT_DODOP_FIX10);
    // Entries 0 and 1 are the particulate and dissolved parts of phosphorus, 2 and 3 those of
    // nitrogen. A carbon ratio of 40 and an oxygen ratio of 3 give 40 * 0.5 * 3 = 60.
    gc.DO10_RATIOS[0] = gc.RTPCP_RIN10_FIX * 0.5 * gc.RAT_DOPOP_FIX10;
    gc.DO10_RATIOS[1] = gc.RTDCP_RIN10_FIX * 0.5 * gc.RAT_DODOP_FIX10;
    gc.DO10_RATIOS[2] = gc.RTPCN_TNT10_FIX * 0.5 * gc.RAT_DOPOP_FIX10;
    gc.DO10_RATIOS[3] = gc.RTDCN_TNT10_FIX * 0.5 * gc.RAT_DODOP_FIX10;

    // COD.
    // A program that divides the plankton by these ratios needs them positive.
    for (const auto& [key, table, name, count] :
         {std::tuple{"RAT_CDCHL_FIX10", &m.CHL_COD_RATIO, "CHL_COD_RATIO", MPN},
          std::tuple{"RAT_CDZP_FIX10", &m.ZPN_COD_RATIO, "ZPN_COD_RATIO", ZPN}}) {
        const double v = r.real(key);
        if (r.options.positivePlanktonCodRatios) requirePositive(key, v);
        fillGroups(*table, name, count, v);
    }
    r.calc.real("RAT_CDPOP_FIX10", gc.RAT_CDPOP_FIX10);
    r.calc.real("RAT_CDDOP_FIX10", gc.RAT_CDDOP_FIX10);
    // Same layout as DO10_RATIOS, with the COD ratios in place of the oxygen ones.
    gc.COD10_RATIOS[0] = gc.RTPCP_RIN10_FIX * 0.5 * gc.RAT_CDPOP_FIX10;
    gc.COD10_RATIOS[1] = gc.RTDCP_RIN10_FIX * 0.5 * gc.RAT_CDDOP_FIX10;
    gc.COD10_RATIOS[2] = gc.RTPCN_TNT10_FIX * 0.5 * gc.RAT_CDPOP_FIX10;
    gc.COD10_RATIOS[3] = gc.RTDCN_TNT10_FIX * 0.5 * gc.RAT_CDDOP_FIX10;
}

// Group pass 3: the bed values of the detailed model per group of
// "DIF_PARA_10", carried to the nodes by the documented node rule.
void detailedGroupPass(Reader& r)
{
    ModelArrays& m = r.m;
    GlobalConditions& gc = r.gc;
    const char* type = "DIF_PARA_10";
    const std::int32_t n = readGroupCount(
        r.calc, type, {kGeo + "物質拡散の緒係数（生態系（詳細）モデル）に" + "データを設定してください。"});
    const double bed = kMilli * r.k.PER_DAY;
    // One bed quantity per entry. Its position i links the input, perGroup[i] and column i + 1 of
    // the sums.
    struct Value {
        const char* key;
        double factor;
        Table1* target;
        bool used;
    };
    // The phosphorus entries are always used, since only the phosphorus switch starts this pass.
    // Nitrogen and oxygen are read as well, but stored only if their own switch asks for groups;
    // otherwise the uniform values stay in place.
    const Value values[] = {
        {"SPOP_RIN_PARA10", kPercent, &m.SPO_RIN10, true},
        {"BRG_RIN_PARA10", bed, &m.BRG_RIN10, true},
        {"SPON_TNT_PARA10", kPercent, &m.SPO_TNT10, gc.nitrogenBed().byGroups()},
        {"BRG_TNT_PARA10", bed, &m.BRG_TNT10, gc.nitrogenBed().byGroups()},
        {"CNB_DO_10", bed, &m.BED_DO_NODE, gc.oxygenBed().byGroups()},
    };
    // Group 1 is never written and keeps the initial zero.
    std::vector<Table1> perGroup(std::size(values), Table1(n));
    for (std::int32_t g = 2; g <= n; ++g) {
        for (std::size_t i = 0; i < std::size(values); ++i) {
            double v = 0.0;
            r.calc.complexReal(type, g, values[i].key, v);
            perGroup[i](g) = v * values[i].factor;
        }
    }

    // The triangles of the whole mesh with their groups and area weights.
    const std::int32_t NELEM = r.d.NELEM, NNODE = r.d.NNODE, NN = r.d.NNODE_WQ10;
    const solver::FArray<std::int32_t, 1> group = cellZones(r.calc, type, NELEM, n);
    solver::FArray<std::int32_t, 1> corners(3 * static_cast<std::int64_t>(NELEM));
    // Coordinates cover the whole mesh, while the results cover nodes 1 .. NN. Corners up to NN
    // index x and y, so NN must not exceed NNODE.
    Table1 x(NNODE), y(NNODE);
    r.calc.triangles(corners.data(), NELEM);
    r.calc.coordinates(x.data(), y.data(), NNODE);
    // Per node: the first group seen (0 none), whether another follows,
    // and the weighted sums of each value with their weight.
    solver::FArray<std::int32_t, 1> nodeGroup(NN), mixed(NN);
    // The sums, weights and group marks are accumulated without being cleared first, so they count
    // on new arrays starting at zero.
    Table2 sum(NN, static_cast<std::int64_t>(std::size(values)));
    Table1 weight(NN);
    for (std::int32_t e = 1; e <= NELEM; ++e) {
        // Corners lie three per triangle, counted from 1: triangle 2 uses entries 4, 5 and 6.
        const std::int32_t a = corners(3 * e - 2), b = corners(3 * e - 1), c = corners(3 * e);
        // A triangle counts only if its three corners are all among the first NN nodes; one corner
        // outside drops it for the other two as well.
        if (a < 1 || a > NN || b < 1 || b > NN || c < 1 || c > NN) continue;
        // Half the absolute cross product, so the corner direction does not matter. Corners (0,0),
        // (4,0), (0,3) give 6, and each corner then gets a third of it, 2.
        const double area = 0.5 * std::fabs((x(b) - x(a)) * (y(c) - y(a)) - (x(c) - x(a)) * (y(b) - y(a)));
        const double w = area * r.k.ONE_THIRD;
        const std::int32_t g = group(e);
        for (const std::int32_t node : {a, b, c}) {
            // Groups start at 1, so 0 can mark a node that no counted triangle has touched.
            if (nodeGroup(node) == 0) {
                nodeGroup(node) = g;
            } else if (nodeGroup(node) != g) {
                mixed(node) = 1;
            }
            // Triangles of group 1 add their weight with a value of 0, which pulls down the mean
            // at nodes on the edge of that group.
            weight(node) += w;
            for (std::size_t i = 0; i < std::size(values); ++i) sum(node, std::int32_t(i + 1)) += w * perGroup[i](g);
        }
    }
    for (std::size_t i = 0; i < std::size(values); ++i) {
        if (!values[i].used) continue;
        Table1& t = *values[i].target;
        requireExtent(t, values[i].key, 1, NN);
        for (std::int32_t node = 1; node <= NN; ++node) {
            if (nodeGroup(node) == 0) {
                t(node) = 0.0;
            } else if (!mixed(node)) {
                // A node inside one group takes the group value itself, free of the rounding that
                // the weighted mean would bring.
                t(node) = perGroup[i](nodeGroup(node));
            } else {
                // Area-weighted mean: weight 2 with value 10 and weight 1 with value 40 give (20 +
                // 40) / 3 = 20. The guard yields 0 when the triangles around the node have no
                // area.
                t(node) = weight(node) > 0.0 ? sum(node, std::int32_t(i + 1)) / weight(node) : 0.0;
            }
        }
    }
}

// ---- Settling constants of suspended solids ----

void suspendedSolids(Reader& r)
{
    GlobalConditions& gc = r.gc;
    r.calc.integer("DIF_SS_FORM", gc.DIF_SS_FORM);
    r.calc.real("CNB_SS_DPAI10", gc.CNB_SS_DPAI10);
    r.calc.real("CNB_SS_SGM10", gc.CNB_SS_SGM10);
    const double d = gc.CNB_SS_DPAI10 / 1000.0;
    const double g = gc.GRAVITY, nu = r.k.KIN_VISCOSITY;
    // With size input 0.1, gravity 9.8 and viscosity 1e-6, d is 1e-4, so this is 9.8e-8 / 1.8e-5,
    // about 0.00544; SS_GD is 9.8e-4 and SS_RUBEY_COEF 9.8. No density term is included.
    gc.SS_STOKES_COEF = (g * d * d) / (18.0 * nu);
    gc.SS_GD = g * d;
    gc.SS_RUBEY_COEF = (d * d * d * g) / (nu * nu);
}

} // namespace

// Key table for the form that derives its ratios from organic carbon. The null production keys
// make simpleSets leave out COD production. The static object lives to the end of the program, so
// its address can be kept in the options.
const SimpleModelKeys& tocSimpleModel()
{
    static const SimpleModelKeys keys{
        false, {"RAT_TOCOP_FIX6", "RAT_TOCON_FIX6", "RAT_CODTOC_FIX6", "RAT_DOTOC_FIX6"}, false, nullptr, nullptr};
    return keys;
}

// Key table for the form whose ratios are final as entered. It reads the switch before the ratios
// and names a COD production column, so options using it must also supply COD6_PRC.
const SimpleModelKeys& codSimpleModel()
{
    static const SimpleModelKeys keys{true,
                                      {"RAT_CODOP_FIX6", "RAT_CODON_FIX6", "RAT_DOOP_FIX6", "RAT_DOON_FIX6"},
                                      true,
                                      "PRC_COD6_FIX",
                                      "PRC_COD6_INT"};
    return keys;
}

// Stores the address of the array, not a copy, so COD6_PRC must outlive each use of the returned
// options.
WqKineticsOptions codBasedKinetics(solver::FArray<double, 2>& COD6_PRC)
{
    WqKineticsOptions o;
    o.simpleModel = &codSimpleModel();
    o.COD6_PRC = &COD6_PRC;
    o.positivePlanktonCodRatios = true;
    return o;
}

// Expects NLAYER, the model choice and GRAVITY to be set in gc beforehand; the dimensions must
// match the arrays in m.
void READ_WQ_KINETICS(const Dimensions& d, ModelArrays& m, int fid, int& ier, GlobalConditions& gc, const Constants& k,
                      const WqKineticsOptions& options)
{
    CalcAccess calc(fid, ier);
    Reader r{calc, gc, k, d, m, options, gc.NLAYER};
    // Cleared first so that a mode left from an earlier read cannot start a group pass; the model
    // readers set it again if needed.
    gc.WQ_GROUP_MODE = 0;
    switch (gc.qualityModel()) {
    case WaterQualityModel::Single: singleSubstance(r); break;
    case WaterQualityModel::Simple: simpleEcosystem(r); break;
    case WaterQualityModel::Detailed:
        // Plankton comes before the nutrients, so its input errors are met first.
        detailedPlankton(r);
        detailedNutrients(r);
        break;
    case WaterQualityModel::None: break;
    }
    suspendedSolids(r);
    // Must stay after the first switch, which sets the mode and has stored the bed switches that
    // detailedGroupPass consults.
    switch (gc.qualityGroupPass()) {
    case WaterQualityModel::Single:
        groupPass(r, "DIF_PARA_1", {kGeo + "物質拡散の緒係数（単一物質）に" + "データを設定してください。"},
                  singleSets(r, true), d.NELEM_WQ);
        break;
    case WaterQualityModel::Simple:
        groupPass(r, "DIF_PARA_6", {kGeo + "物質拡散の緒係数（生態系（一般）モデル）に" + "データを設定してください。"},
                  simpleSets(r, true), d.NELEM_WQ6);
        break;
    case WaterQualityModel::Detailed: detailedGroupPass(r); break;
    case WaterQualityModel::None: break;
    }
}

} // namespace layerflow
