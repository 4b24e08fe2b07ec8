/*
 * Sets up the diffusion arrays and the starting concentrations of a water quality run.
 * READ_WQ_INITIAL first stores the two diffusion options in GlobalConditions, because the later
 * branches ask it which way to go, and readDiffusion then fills horizontal and vertical values per
 * triangle and layer. For the initial values, modelInit turns the chosen model into a list of
 * column families; constantInitialValues or groupInitialValues reads them, and both write through
 * storeLayer. Without a quality model the diffusion arrays are still filled, but no initial value
 * is read.
 */
#include "layerflow/input/WaterQualityInitial.h"

#include "LayerFunctional.h"
#include "layerflow/core/CalcAccess.h"
#include "layerflow/core/Messages.h"

#include <solver/FloatingPoint.h>

#include <string>
#include <vector>

namespace layerflow {

namespace {

using Table2 = solver::FArray<double, 2>;
using Table3 = solver::FArray<double, 3>;

// Horizontal value where nothing is set: used by the fill and by triangles whose group gives none.
const double kDefaultH = 1.0;
// The vertical ratio of the fill of IDHP_PARA other than 0 and 2.
const double kFillV = solver::single(1.0e-4f);

const char* const kGeoInfo = "「オブジェクトブラウザー：地理情報」の";

// ---- Diffusion settings ----

struct DiffusionTables {
    // References to the caller's arrays, so set and fill write straight into them. The extents
    // must have been checked against nelem and nlayer beforehand.
    Table2& HX;
    Table2& HY;
    Table2& V;
    std::int32_t nelem;
    std::int32_t nlayer;

    void set(std::int32_t e, std::int32_t k, double h, double v)
    {
        // Both horizontal directions get the same value; no input here tells them apart.
        HX(e, k) = HY(e, k) = h;
        V(e, k) = v;
    }
    void fill(double h, double v)
    {
        for (std::int32_t k = 1; k <= nlayer; ++k) {
            for (std::int32_t e = 1; e <= nelem; ++e) set(e, k, h, v);
        }
    }
};

// The vertical value of the options 0 and 2.
double verticalValue(CalcAccess& calc, const GlobalConditions& gc, const WqInitialOptions& options)
{
    // One horizontal value for the whole domain cannot be combined with vertical ratios by group,
    // so that pair stops. If the vertical option is not the uniform ratio either, the caller's
    // default applies and DIFF_RAT_V is not read.
    if (gc.qualityVertical().groupRatios()) {
        stopWith(
            {"物質拡散の水平拡散係数を「全領域一定」と設定した場合", "鉛直拡散係数も「全領域一定」と設定してください"});
    }
    if (!gc.qualityVertical().uniformRatio()) return options.defaultVerticalRatio;
    double v = 0.0;
    calc.real("DIFF_RAT_V", v);
    return v;
}

// Per-triangle values from the cell groups of "DIFF_CO" (options 1 and 3).
void groupDiffusion(CalcAccess& calc, const GlobalConditions& gc, const WqInitialOptions& options, DiffusionTables& t)
{
    const std::int32_t NLAYER = t.nlayer;
    const char* type = "DIFF_CO";
    const std::int32_t n = readGroupCount(calc, type, {"物質拡散計算の拡散係数が設定されていません"});
    const std::string head = std::string(kGeoInfo) + "物質拡散の拡散係数";
    // Values are gathered per group first and spread over the triangles in the last loop. Row 1 is
    // never written here; its zeros lead to the defaults there.
    Table2 HVAL(n, NLAYER), VVAL(n, NLAYER);
    solver::FArray<std::int32_t, 1> GMODE(n);
    for (std::int32_t g = 2; g <= n; ++g) {
        calc.complexInteger(type, g, "DIFF_CO_PARA", GMODE(g));
        // Mode 1 gives a horizontal coefficient for each layer, but one vertical ratio for the
        // whole group.
        if (GMODE(g) == 1) {
            const LayerTable f = readGroupLayerFunctional(
                calc, type, g, "DFC_DIFF_H", {"LAY_CO_DIF", "DIFF_FRX_H"}, NLAYER, [&](std::int32_t m) {
                    return Lines{head, "第" + iw(g, 3) + " グループの拡散係数が第" + iw(m, 3) +
                                           " 層までしか設定されていません"};
                });
            double v = 0.0;
            calc.complexReal(type, g, "DIFF_RAT_V_P", v);
            checkLayerRows(f, NLAYER, LayerTest::Range, [&](std::int32_t k) {
                return Lines{head + "の",
                             "第" + iw(g, 3) + " グループの第" + iw(k, 3) + " 層が正しく設定されていません"};
            });
            for (std::int32_t k = 1; k <= NLAYER; ++k) {
                HVAL(g, k) = f(1, k);
                VVAL(g, k) = v;
            }
        } else if (GMODE(g) == 2) {
            double h = 0.0, v = 0.0;
            calc.complexReal(type, g, "DIFF_RAT_H_P", h);
            calc.complexReal(type, g, "DIFF_RAT_V_P", v);
            // Mode 2 gives one pair for all layers. A horizontal 0 would later be taken as "no
            // setting" and replaced by the defaults, so it is refused here, as is a vertical 0.
            // The message names layer 1 because the pair is the same in each layer.
            if (h == 0.0 || v == 0.0) {
                stopWith({head, "第" + iw(g, 3) + " グループの第" + iw(1, 3) + " 層が 0 と設定されています"});
            }
            for (std::int32_t k = 1; k <= NLAYER; ++k) {
                HVAL(g, k) = h;
                VVAL(g, k) = v;
            }
        } else {
            stopWith({head, "第" + iw(g, 3) + " グループの拡散係数が設定されていません"});
        }
    }

    const solver::FArray<std::int32_t, 1> CELLGROUP = cellZones(calc, type, t.nelem, n);
    // The mode is compared with the option triangle by triangle, so a group of the wrong mode
    // stops the run only if some triangle belongs to it. A group with neither mode has already
    // stopped above.
    for (std::int32_t e = 1; e <= t.nelem; ++e) {
        const std::int32_t G = CELLGROUP(e);
        // Group 1 carries no setting: its triangles take the defaults.
        if (G >= 2 && gc.qualityHorizontal().groupCoefficients() && GMODE(G) != 1) {
            stopWith({"計算条件で物質拡散の拡散係数は直接設定が選択されています。",
                      "「オブジェクトブラウザー：地理情報」でも直接設定を選択してください"});
        }
        if (G >= 2 && gc.qualityHorizontal().groupRatios() && GMODE(G) != 2) {
            stopWith({"計算条件で物質拡散の拡散係数は渦動粘性係数に対する倍率が選択されています。",
                      "「オブジェクトブラウザー：地理情報」でも渦動粘性係数に対する倍率を選択してください"});
        }
        for (std::int32_t k = 1; k <= NLAYER; ++k) {
            // A horizontal 0 selects both defaults together, and a vertical value stored beside it
            // is not used. The test is made per layer, so one layer can take the defaults while
            // the next keeps its group's pair.
            if (HVAL(G, k) != 0.0) {
                t.set(e, k, HVAL(G, k), VVAL(G, k));
            } else {
                t.set(e, k, kDefaultH, options.defaultVerticalRatio);
            }
        }
    }
}

void readDiffusion(CalcAccess& calc, const GlobalConditions& gc, const WqInitialOptions& options, DiffusionTables& t)
{
    const std::int32_t NLAYER = t.nlayer;
    // Each of the three branches writes every triangle in every layer, so no element keeps an
    // earlier value.
    if (gc.qualityHorizontal().uniformCoefficients()) {
        const LayerTable f = readLayerFunctional(calc, "DIFF_CO_H", {"LAY_DIF_H", "DIF_CNTCO_H"}, NLAYER);
        // Comes before the row check, so a vertical option that does not fit is reported ahead of
        // a bad layer.
        const double v = verticalValue(calc, gc, options);
        checkLayerRows(f, NLAYER, LayerTest::Range, [](std::int32_t k) {
            return Lines{"物質拡散計算、第" + iw(k, 3) + " 層の水平拡散係数が設定されていません"};
        });
        for (std::int32_t k = 1; k <= NLAYER; ++k) {
            // Column 0 of f is the layer and column 1 the coefficient; the vertical value is the
            // same in all layers.
            for (std::int32_t e = 1; e <= t.nelem; ++e) t.set(e, k, f(1, k), v);
        }
    } else if (gc.qualityHorizontal().uniformRatios()) {
        double h = 0.0;
        calc.real("DIFF_CNTRT_H", h);
        t.fill(h, verticalValue(calc, gc, options));
    } else {
        // Stays in place for an option that is neither uniform nor by groups. With groups,
        // groupDiffusion overwrites all of it, so the fill has to come first.
        t.fill(kDefaultH, kFillV);
    }
    if (gc.qualityHorizontal().byGroups()) groupDiffusion(calc, gc, options, t);
}

// ---- Initial values ----

// One family of constituents read from one functional per source: the
// per-layer constants (source 0) and the group values (source 1). Column
// c + 1 of a functional goes to outputs[c], or, for the plankton, column m
// to group m of `plankton` (groups 1 .. planktonCount).
struct InitFamily {
    const char* fixKey;
    const char* fixLayer;
    // The two sources have their own row tests, which may differ: the simple model uses Range for
    // the constants and Exact for the groups.
    LayerTest fixTest;
    std::string fixMessage; // first part; the layer k and the tail follow
    std::string fixTail;
    const char* setKey;
    const char* setLayer;
    LayerTest setTest;
    std::string setHead; // first line of the group messages
    // Both lists name the same quantities in the same order, as they are stored through one
    // outputs list. Neither holds the layer column, which withLayer puts in front.
    std::vector<std::string> fixColumns;
    std::vector<std::string> setColumns;
    std::vector<Table2*> outputs;
    Table3* plankton = nullptr;
    std::int32_t planktonCount = 0;
};

// Holds what differs between the models, so that the reading functions need no branch on the
// model. The families point at arrays of ModelArrays, which must outlive this object.
struct ModelInit {
    const char* switchKey;
    // Bounds both the extent checks and the loops that write; each model has its own count.
    std::int32_t nnode; // nodes of the model
    std::vector<InitFamily> families;
    // These three parts form the message for a group that was set up for another model.
    std::string mismatchFirst;
    std::string mismatchSecond; // before the group number
    std::string mismatchTail;
};

// Builds six names with a two-digit number between the parts: "MPN" and "_FIX" give MPN01_FIX to
// MPN06_FIX, while "CHL10_INT_" and an empty suffix give CHL10_INT_01 to CHL10_INT_06.
std::vector<std::string> numbered(const char* prefix, const char* suffix)
{
    std::vector<std::string> v;
    for (int i = 1; i <= 6; ++i) v.push_back(prefix + std::string(i < 10 ? "0" : "") + std::to_string(i) + suffix);
    return v;
}

// The layer column takes position 0 and moves entry c of the list to column c + 1 of the table
// read. The t(c + 1, k) accesses further down depend on this.
std::vector<std::string> withLayer(const char* layer, const std::vector<std::string>& columns)
{
    std::vector<std::string> v{layer};
    v.insert(v.end(), columns.begin(), columns.end());
    return v;
}

ModelInit modelInit(WaterQualityModel model, const Dimensions& d, ModelArrays& m)
{
    const std::string sameLayer = " 層の初期値が正しく設定されていません";
    const std::string detail = "生態系（詳細）モデル拡散計算の第";
    const std::string setHead = std::string(kGeoInfo);
    // The single and simple models return from the switch; the detailed one is put together after
    // it from three families. None would leave the switch the same way, but READ_WQ_INITIAL
    // returns before asking for it.
    switch (model) {
    case WaterQualityModel::Single:
        return {"DIF_INT1_FIX",
                d.NNODE_WQ,
                {{"COD_INT1_FIX",
                  "LAY_FIX11",
                  LayerTest::Range,
                  "単一拡散物質(COD)拡散計算の第",
                  sameLayer,
                  "COD_INT1_SET",
                  "LAY_NM21",
                  LayerTest::Range,
                  setHead + "単一拡散物質(COD)拡散計算",
                  {"COD1_FIX"},
                  {"COD1_INT"},
                  {&m.COD_INIT}}},
                "計算条件で単一拡散物質(COD)拡散計算が選択されています。",
                setHead + "拡散計算の初期値の第",
                " グループには は単一拡散物質(COD)を設定してください"};
    case WaterQualityModel::Simple:
        // COD_INIT serves this model as well as the single one, here with NNODE_WQ6 nodes.
        // Position ties the names to the array: TIN6_FIX and TIN6_INT are fourth in their lists
        // and go to TIN6_INIT, the fourth output.
        return {"DIF_INT6_FIX",
                d.NNODE_WQ6,
                {{"PARA_INT6_FIX",
                  "LAY_FIX21",
                  LayerTest::Range,
                  "生態系（簡易）モデル拡散計算の第",
                  sameLayer,
                  "PARA_INT6_SET",
                  "LAY_NM22",
                  LayerTest::Exact,
                  setHead + "生態系（簡易）モデル拡散計算",
                  {"COD6_FIX", "RIN6_FIX", "RON6_FIX", "TIN6_FIX", "TON6_FIX", "DO6_FIX"},
                  {"COD6_INT", "RIN6_INT", "RON6_INT", "TIN6_INT", "TON6_INT", "DO6_INT"},
                  {&m.COD_INIT, &m.RIN6_INIT, &m.RON6_INIT, &m.TIN6_INIT, &m.TON6_INIT, &m.DO6_INIT}}},
                "計算条件で生態系（簡易）モデル拡散計算が選択されています。",
                "「オブジェクトブラウザー：地理情報」でも拡散計算の初期値の第",
                " グループには は生態系（簡易）モデルを設定してください"};
    case WaterQualityModel::Detailed:
    case WaterQualityModel::None: break;
    }
    const std::string detailHead = setHead + "生態系（詳細）モデル拡散計算、";
    // All six columns are read and checked whatever NPHYTO is, but only the first NPHYTO are
    // stored, so it must not exceed six. With NPHYTO = 3, MPN04_FIX to MPN06_FIX are read and then
    // dropped. The zooplankton family works the same way with NZOO.
    InitFamily phyto{"DIF_INT_MPN01",
                     "MPN_FIX31",
                     LayerTest::Exact,
                     detail,
                     " 層の植物プランクトン濃度初期値が正しく設定されていません",
                     "PARA_MPN10_SET",
                     "MPN_NM23",
                     LayerTest::Exact,
                     detailHead + "植物プランクトン",
                     numbered("MPN", "_FIX"),
                     numbered("CHL10_INT_", ""),
                     {},
                     &m.CHL10_INIT,
                     d.NPHYTO};
    InitFamily zoo{"DIF_INT_ZPN01",
                   "ZPN_FIX32",
                   LayerTest::Exact,
                   detail,
                   " 層の動物プランクトン濃度初期値が正しく設定されていません",
                   "PARA_ZPN10_SET",
                   "ZPN_NM24",
                   LayerTest::Exact,
                   detailHead + "動物プランクトン",
                   numbered("ZPN", "_FIX"),
                   numbered("ZPN10_INT_", ""),
                   {},
                   &m.ZPN10_INIT,
                   d.NZOO};
    // The two sources spell some quantities differently: PIN10_FIX and RIN10_INT are both first in
    // their lists and fill RIN10_INIT. Go by position, not by name, when changing a column.
    InitFamily rest{
        "PARA_INT10_FIX",
        "LAY_FIX33",
        LayerTest::Exact,
        detail,
        " 層のリン・窒素・溶存酸素量濃度初期値が正しく設定されていません",
        "PARA_INT10_SET",
        "LAY_NM25",
        LayerTest::Exact,
        detailHead + "　リン・窒素・溶存酸素量",
        {"PIN10_FIX", "PDO10_FIX", "PPO10_FIX", "TNI10_FIX", "TNDO10_FIX", "TNPO10_FIX", "DO10_FIX", "SS10_FIX"},
        {"RIN10_INT", "RDO10_INT", "RPO10_INT", "TNI10_INT", "TNDO10_INT", "TNPO10_INT", "DO10_INT", "SS10_INT"},
        {&m.RIN10_INIT, &m.RDO10_INIT, &m.RPO10_INIT, &m.TNI10_INIT, &m.TNDO10_INIT, &m.TNPO10_INIT, &m.DO10_INIT,
         &m.SS10_INIT}};
    return {"DIF_INT10_FIX",
            d.NNODE_WQ10,
            {phyto, zoo, rest},
            "計算条件で生態系（詳細）モデル拡散計算が選択されています。",
            "「オブジェクトブラウザー：地理情報」でも拡散計算の初期値の第",
            " グループには は生態系（詳細）モデルを設定してください"};
}

// Has to run before either reader, as storeLayer does no extent check of its own. Only the arrays
// that the chosen model fills are tested.
void requireOutputs(const ModelInit& mi, std::int32_t nlayer)
{
    for (const InitFamily& f : mi.families) {
        for (const Table2* t : f.outputs) {
            requireExtent(*t, "initial values", 1, mi.nnode);
            requireExtent(*t, "initial values", 2, nlayer);
        }
        if (f.plankton) {
            requireExtent(*f.plankton, "initial plankton", 1, mi.nnode);
            requireExtent(*f.plankton, "initial plankton", 2, nlayer);
            requireExtent(*f.plankton, "initial plankton", 3, f.planktonCount);
        }
    }
}

// Writes the values of layer k of a family at every node, value(c, i)
// giving column c + 1 (or plankton group c + 1) of node i.
template <typename Value>
void storeLayer(const InitFamily& f, std::int32_t nnode, std::int32_t k, const Value& value)
{
    // value counts columns from 0 in both loops, so plankton group g asks for g - 1. The families
    // built by modelInit fill either outputs or plankton, so just one of the loops does any work.
    for (std::size_t c = 0; c < f.outputs.size(); ++c) {
        for (std::int32_t i = 1; i <= nnode; ++i) (*f.outputs[c])(i, k) = value(c, i);
    }
    if (f.plankton) {
        for (std::int32_t g = 1; g <= f.planktonCount; ++g) {
            for (std::int32_t i = 1; i <= nnode; ++i) (*f.plankton)(i, k, g) = value(std::size_t(g - 1), i);
        }
    }
}

void constantInitialValues(CalcAccess& calc, const ModelInit& mi, std::int32_t nlayer)
{
    // Families are handled one after the other: the checks of a family come before its own first
    // write, but after the writes of the families ahead of it.
    for (const InitFamily& f : mi.families) {
        const LayerTable t = readLayerFunctional(calc, f.fixKey, withLayer(f.fixLayer, f.fixColumns), nlayer);
        checkLayerRows(t, nlayer, f.fixTest,
                       [&](std::int32_t k) { return Lines{f.fixMessage + iw(k, 3) + f.fixTail}; });
        requireInitialValues(t, f.fixColumns, nlayer, "Key \"" + std::string(f.fixKey) + "\"");
        for (std::int32_t k = 1; k <= nlayer; ++k) {
            // The node number is ignored, which gives every node the constant of its layer; c + 1
            // skips the layer column.
            storeLayer(f, mi.nnode, k, [&](std::size_t c, std::int32_t) { return t(c + 1, k); });
        }
    }
}

void groupInitialValues(CalcAccess& calc, const ModelInit& mi, WaterQualityModel model, std::int32_t nlayer)
{
    const char* type = "DIF_INT";
    const std::int32_t n = readGroupCount(calc, type, {"物質拡散計算の初期値を設定してください"});
    // GROUPVAL of every column of every family: group x layer.
    std::vector<std::vector<Table2>> GROUPVAL;
    // One table for each column, addressed as [family][column](group, layer), in the order of
    // mi.families and setColumns. Groups are buffered like this so that all of them are read and
    // checked before the first node is written.
    for (const InitFamily& f : mi.families) GROUPVAL.emplace_back(f.setColumns.size(), Table2(n, nlayer));
    for (std::int32_t g = 2; g <= n; ++g) {
        std::int32_t p = 0;
        calc.complexInteger(type, g, "DIF_INT_P", p);
        // Each group from 2 on states the model it was made for, and one mismatch stops the run:
        // in a simple model run (number 2) a group with p = 1 is refused, even if no node belongs
        // to it.
        if (p != modelNumber(model)) stopWith({mi.mismatchFirst, mi.mismatchSecond + iw(g, 3) + mi.mismatchTail});
        for (std::size_t fi = 0; fi < mi.families.size(); ++fi) {
            const InitFamily& f = mi.families[fi];
            const LayerTable t = readGroupLayerFunctional(
                calc, type, g, f.setKey, withLayer(f.setLayer, f.setColumns), nlayer, [&](std::int32_t rows) {
                    return Lines{f.setHead, "第" + iw(g, 3) + " グループの初期値が第" + iw(rows, 3) +
                                                " 層までしか設定されていません"};
                });
            checkLayerRows(t, nlayer, f.setTest, [&](std::int32_t k) {
                return Lines{f.setHead,
                             "第" + iw(g, 3) + " グループ第" + iw(k, 3) + " 層の初期値が正しく設定されていません"};
            });
            requireInitialValues(t, f.setColumns, nlayer,
                                 std::string("Key \"") + type + "\" group" + iw(g, 4) + ", \"" + f.setKey + "\"");
            // Plankton columns beyond planktonCount are kept here as well; storeLayer just never
            // asks for them.
            for (std::size_t c = 0; c < f.setColumns.size(); ++c) {
                for (std::int32_t k = 1; k <= nlayer; ++k) GROUPVAL[fi][c](g, k) = t(c + 1, k);
            }
        }
    }
    // Nodes of group 1 (never read) start from 0.
    const solver::FArray<std::int32_t, 1> NODEGROUP = attributeZones(calc, Attribute::Node, type, mi.nnode, n, "group");
    // Each node takes the row of its group: a node with NODEGROUP 3 gets GROUPVAL[fi][c](3, k) in
    // layer k.
    for (std::int32_t k = 1; k <= nlayer; ++k) {
        for (std::size_t fi = 0; fi < mi.families.size(); ++fi) {
            storeLayer(mi.families[fi], mi.nnode, k,
                       [&](std::size_t c, std::int32_t i) { return GROUPVAL[fi][c](NODEGROUP(i), k); });
        }
    }
}

} // namespace

void READ_WQ_INITIAL(const Dimensions& d, ModelArrays& m, int fid, int& ier, GlobalConditions& gc,
                     const WqInitialOptions& options)
{
    const std::int32_t NLAYER = gc.NLAYER;
    CalcAccess calc(fid, ier);

    // Both options start from 0, which stands if the read leaves them alone. They have to be
    // stored before qualityHorizontal and qualityVertical are asked, first by the Richardson test
    // and then by readDiffusion.
    gc.IDHP_PARA = 0;
    calc.integer("IDHP_PARA", gc.IDHP_PARA);
    gc.IDVP_PARA = 0;
    calc.integer("IDVP_PARA", gc.IDVP_PARA);
    // The Richardson diffusivity that option 3 runs reads the density.
    if (gc.qualityVertical().richardson() && !gc.densityModel()) {
        stopWith({" Key \"IDVP_PARA\" is 3 (Richardson vertical diffusion), which needs the density model;"
                  " \"ICON_06\" is" +
                  iw(gc.icon(6), 3) + "."});
    }

    // Only binds the arrays; nothing is written until readDiffusion, after the extents have been
    // checked.
    DiffusionTables diffusion{m.WQ_DIFF_HX, m.WQ_DIFF_HY, m.WQ_DIFF_V, d.NELEM_WQ, NLAYER};
    for (const auto* t : {&m.WQ_DIFF_HX, &m.WQ_DIFF_HY, &m.WQ_DIFF_V}) {
        requireExtent(*t, "WQ_DIFF", 1, d.NELEM_WQ);
        requireExtent(*t, "WQ_DIFF", 2, NLAYER);
    }
    readDiffusion(calc, gc, options, diffusion);

    // Reset ahead of the early return, so a run without a quality model ends with mode 0 and not
    // with a value left from before.
    gc.WQ_INIT_MODE = 0;
    const WaterQualityModel model = gc.qualityModel();
    if (model == WaterQualityModel::None) return;
    const ModelInit mi = modelInit(model, d, m);
    // The key depends on the model, so modelInit has to come first. The value is checked as a 0/1
    // switch before the choice between the two readers below.
    calc.integer(mi.switchKey, gc.WQ_INIT_MODE);
    requireSwitch01(mi.switchKey, gc.WQ_INIT_MODE);
    requireOutputs(mi, NLAYER);
    if (gc.qualityLayerInitial()) {
        constantInitialValues(calc, mi, NLAYER);
    } else {
        groupInitialValues(calc, mi, model, NLAYER);
    }
}

} // namespace layerflow
