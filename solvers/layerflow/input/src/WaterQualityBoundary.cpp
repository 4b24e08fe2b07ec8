/*
 * Reads the water quality condition of each boundary line into the model arrays. READ_WQ_BOUNDARY
 * builds a set of table descriptions, which name the columns to read and point at the arrays that
 * receive them, and then goes through the boundaries one by one. The integer kind read for a
 * boundary selects the descriptions, and readTable reads, checks and copies each of them. Layer
 * count, boundary count and the chosen model must already be in GlobalConditions. Input that fails
 * a check ends in a stop message.
 */
#include "layerflow/input/WaterQualityBoundary.h"

#include "LayerFunctional.h"
#include "layerflow/core/CalcAccess.h"
#include "layerflow/core/Messages.h"

#include <string>
#include <vector>

namespace layerflow {

namespace {

using Table2 = solver::FArray<double, 2>;
using Table3 = solver::FArray<double, 3>;

// Rows of a load series.
constexpr std::int32_t kLoadRowsMax = 100000;

// Model part of the messages, put in front of the condition's name; the trailing の joins the two.
const char* const kSingle = "単一物質の";
const char* const kSimple = "生態系（簡易）モデルの";
const char* const kDetailed = "生態系（詳細）モデルの";

// One table of a boundary group: a per-layer table (layer column first) or
// a load series (time column first). Column c + 1 goes to outputs[c], or,
// for the plankton, column m to group m of `plankton`.
struct BoundaryTable {
    const char* key;
    bool series;
    // Name 0 is the layer or time column. A series stores its time too, so outputs is as long as
    // columns; a per-layer table without plankton has one output fewer, as its layer column is not
    // stored.
    std::vector<std::string> columns;
    std::vector<Table2*> outputs;
    std::string family;     // per-layer: the model's part and the condition's name
    int countWidth = 3;     // per-layer: width of the row count in its message
    std::string seriesLine; // load series: the second line of its message
    // Set together with planktonCount for the two plankton tables, whose outputs list is then
    // empty. Elsewhere the count of 0 keeps readTable from using the null pointer.
    Table3* plankton = nullptr;
    std::int32_t planktonCount = 0;
};

// Builds seven column names: `first`, then six numbered ones. LAY_NM51 and VCHL_CM10_BND give
// LAY_NM51, VCHL_CM10_BND01 and so on to VCHL_CM10_BND06. The number of plankton groups stored
// must therefore not exceed six.
std::vector<std::string> numbered(const char* first, const char* prefix)
{
    std::vector<std::string> v{first};
    for (int i = 1; i <= 6; ++i) v.push_back(prefix + std::string("0") + std::to_string(i));
    return v;
}

struct Tables {
    BoundaryTable C1, N1, C6, D6, N6, CM10, CZ10, D10, C10, N10;
};

// The descriptions keep addresses of arrays inside m, so m has to outlive them. Some share a
// target: C1 and C6 both fill BC_COD, and the three series fill WQ_BND_TIME. This does not clash,
// because a run has one model and a boundary one kind.
Tables boundaryTables(const Dimensions& d, ModelArrays& m)
{
    Tables t{};
    t.C1 = {"IPON_COD_C1",
            false,
            {"LAY_NM42", "COD_C1_BND"},
            {&m.BC_COD},
            std::string(kSingle) + "濃度指定境界条件",
            3,
            ""};
    // In a series, names and outputs pair up by equal position, starting with the time; reorder
    // both lists together.
    t.N1 = {"IPON_COD_N1",
            true,
            {"IPON_COD_T1", "COD_N1_BND"},
            {&m.WQ_BND_TIME, &m.BL_COD},
            "",
            3,
            std::string(kSingle) + "負荷量指定境界条件が " + "正しく設定されていません"};
    // In a per-layer table the pairs are shifted by one: VCOD_C6_BND, the second name, belongs to
    // BC_COD, the first output.
    t.C6 = {"IPON_MTR_C6",
            false,
            {"LAY_NM43", "VCOD_C6_BND", "VPI_C6_BND", "VPO_C6_BND", "VNI_C6_BND", "VNO_C6_BND"},
            {&m.BC_COD, &m.BC_PI6, &m.BC_PO6, &m.BC_NI6, &m.BC_NO6},
            std::string(kSimple) + "濃度指定境界条件",
            5,
            ""};
    t.D6 = {"IPON_MTR_D6",
            false,
            {"LAY_NM44", "VDO_C6_BND"},
            {&m.BC_DO6},
            std::string(kSimple) + "溶存酸素量濃度指定境界条件",
            5,
            ""};
    t.N6 = {"IPON_MTR_N6",
            true,
            {"IPON_MTR_T6", "BCDL_N6_BND", "BPIL_N6_BND", "BPOL_N6_BND", "BNIL_N6_BND", "BNOL_N6_BND"},
            {&m.WQ_BND_TIME, &m.BL_COD, &m.BL_PI6, &m.BL_PO6, &m.BL_NI6, &m.BL_NO6},
            "",
            3,
            std::string(kSimple) + "負荷量指定境界条件が正しく設定されていません"};
    t.CM10 = {"IPON_MTR_CM10",
              false,
              numbered("LAY_NM51", "VCHL_CM10_BND"),
              {},
              std::string(kDetailed) + "植物プランクトン濃度指定境界条件",
              5,
              "",
              &m.BC_CHL10,
              d.NPHYTO};
    t.CZ10 = {"IPON_MTR_CZ10",
              false,
              numbered("LAY_NM52", "VZPN_CZ10_BND"),
              {},
              std::string(kDetailed) + "動物プランクトン濃度指定境界条件",
              5,
              "",
              &m.BC_ZPN10,
              d.NZOO};
    t.D10 = {"IPON_MTR_D10",
             false,
             {"LAY_NM54", "VDO_C10_BND"},
             {&m.BC_DO10},
             std::string(kDetailed) + "溶存酸素量濃度指定境界条件",
             5,
             ""};
    t.C10 = {"IPON_MTR_C10",
             false,
             {"LAY_NM53", "VIP_C10_BND", "VNOP_C10_BND", "VDOP_C10_BND", "VIN_C10_BND", "VNON_C10_BND", "VPON_C10_BND",
              "VSS_C10_BND"},
             {&m.BC_IP10, &m.BC_NOP10, &m.BC_DOP10, &m.BC_IN10, &m.BC_NON10, &m.BC_PON10, &m.BC_SS10},
             std::string(kDetailed) + "リン・窒素濃度指定境界条件",
             5,
             ""};
    t.N10 = {"IPON_MTR_N10",
             true,
             {"IPON_MTR_T10", "BIP_N10_BND", "BNOP_N10_BND", "BPOP_N10_BND", "BIN_N10_BND", "BNON_N10_BND",
              "BDON_N10_BND", "BSS_N10_BND"},
             {&m.WQ_BND_TIME, &m.BL_IP10, &m.BL_NOP10, &m.BL_POP10, &m.BL_IN10, &m.BL_NON10, &m.BL_DON10, &m.BL_SS10},
             "",
             3,
             std::string(kDetailed) + "リン・窒素負荷量指定境界条件が" + "正しく設定されていません"};
    return t;
}

// The tables of kind 1 .. 6 in reading order, and the mode the kind stores.
std::vector<const BoundaryTable*> tablesOfKind(const Tables& t, std::int32_t kind)
{
    // Kinds 4 and 6 read per-layer concentrations beside their load series: dissolved oxygen, and
    // for 6 the plankton as well. Kind 7 has no table and takes the default. The pointers refer
    // into t, which must outlive the list.
    switch (kind) {
    case 1: return {&t.C1};
    case 2: return {&t.N1};
    case 3: return {&t.C6, &t.D6};
    case 4: return {&t.D6, &t.N6};
    case 5: return {&t.CM10, &t.CZ10, &t.D10, &t.C10};
    case 6: return {&t.CM10, &t.CZ10, &t.D10, &t.N10};
    default: return {};
    }
}

// Odd kinds give 1 (concentrations) and even ones 2 (loads), whatever the model: 5 gives 1, 6
// gives 2. Kind 7 is tested first because it is odd too.
std::int32_t modeOfKind(std::int32_t kind) { return kind == 7 ? 7 : (kind % 2 == 1 ? 1 : 2); }

// The kinds of a model's groups: its two (2 n - 1 and 2 n for model number
// n) and the return kind 7.
bool kindAllowed(WaterQualityModel model, std::int32_t kind)
{
    // For the simple model n is 2, so 3, 4 and 7 pass. A kind left at 0 is refused for each model
    // number from 1 to 3.
    const std::int32_t n = modelNumber(model);
    return kind == 7 || kind == 2 * n - 1 || kind == 2 * n;
}

void readTable(CalcAccess& calc, const BoundaryTable& b, std::int32_t ib, std::int32_t nlayer, std::int32_t nseries,
               ModelArrays& m)
{
    const char* bc = "IPON_PARM";
    const std::string line1 = iw(ib, 5) + "  番目の境界線";
    std::int32_t n = 0;
    // The row count comes first, since the limits and the size of the table read depend on it.
    // Nothing of a table is stored until its checks are done.
    calc.bcFunctionalSize(bc, ib, b.key, n);
    const auto read = [&](const std::string& column, std::int32_t rows) {
        return calc.bcColumn(bc, ib, b.key, column, rows);
    };
    if (b.series) {
        // A series longer than a row of the series arrays is refused too.
        if (n < 1 || n > kLoadRowsMax || n > nseries) stopWith({line1, b.seriesLine});
        const LayerTable t = readSizedTable(n, b.columns, nlayer, read);
        m.WQ_BND_NPT(ib) = n;
        // Columns of t count from 0 and rows from 1. Column 0 is the time, which has its own
        // output, so c needs no shift here.
        for (std::size_t c = 0; c < b.outputs.size(); ++c) {
            for (std::int32_t i = 1; i <= n; ++i) (*b.outputs[c])(ib, i) = t(c, i);
        }
        return;
    }
    // Surplus rows are accepted up to the table limit but not copied: with 5 layers and 8 rows,
    // rows 6 to 8 are not stored.
    if (n < nlayer || n > kLayerTableRows) {
        stopWith({line1, b.family + "が" + "　第" + iw(n, b.countWidth) + "  層までしか設定されていません"});
    }
    const LayerTable t = readSizedTable(n, b.columns, nlayer, read);
    checkLayerRows(t, nlayer, LayerTest::Exact, [&](std::int32_t k) {
        return Lines{line1, b.family + "の" + "　第" + iw(k, 3) + "  層が正しく設定されていません"};
    });
    for (std::int32_t k = 1; k <= nlayer; ++k) {
        // Column 0 holds the layer, hence c + 1; plankton groups count from 1 and use g directly.
        for (std::size_t c = 0; c < b.outputs.size(); ++c) (*b.outputs[c])(ib, k) = t(c + 1, k);
        for (std::int32_t g = 1; g <= b.planktonCount; ++g) (*b.plankton)(ib, k, g) = t(std::size_t(g), k);
    }
}

} // namespace

void READ_WQ_BOUNDARY(const Dimensions& d, ModelArrays& m, int fid, int& ier, GlobalConditions& gc)
{
    const std::int32_t NLAYER = gc.NLAYER, NBOUND = gc.NBOUND, NSERIES_MAX = d.NSERIES;
    const WaterQualityModel model = gc.qualityModel();
    if (NBOUND <= 0 || model == WaterQualityModel::None) return;
    CalcAccess calc(fid, ier);
    const Tables tables = boundaryTables(d, m);
    // The per-layer targets of the descriptions, without the plankton. A new one must be added
    // here as well, or it gets neither the extent check nor the clearing below.
    const std::vector<Table2*> layerArrays = {&m.BC_COD,   &m.BC_PI6,   &m.BC_PO6,   &m.BC_NI6,   &m.BC_NO6,
                                              &m.BC_DO6,   &m.BC_IP10,  &m.BC_NOP10, &m.BC_DOP10, &m.BC_IN10,
                                              &m.BC_NON10, &m.BC_PON10, &m.BC_DO10,  &m.BC_SS10};
    for (const Table2* t : layerArrays) {
        requireExtent(*t, "BC_*", 1, NBOUND);
        requireExtent(*t, "BC_*", 2, NLAYER);
    }
    for (const Table3* t : {&m.BC_CHL10, &m.BC_ZPN10}) {
        requireExtent(*t, "BC_CHL10/BC_ZPN10", 1, NBOUND);
        requireExtent(*t, "BC_CHL10/BC_ZPN10", 2, NLAYER);
    }
    requireExtent(m.BC_CHL10, "BC_CHL10", 3, d.NPHYTO);
    requireExtent(m.BC_ZPN10, "BC_ZPN10", 3, d.NZOO);
    requireExtent(m.WQ_BND_TYPE, "WQ_BND_TYPE", 1, NBOUND);
    requireExtent(m.WQ_BND_NPT, "WQ_BND_NPT", 1, NBOUND);
    requireExtent(m.WQ_BND_RATE, "WQ_BND_RATE", 1, NBOUND);
    // readTable limits a series to NSERIES_MAX rows, so these extents keep its writes inside the
    // arrays.
    for (const BoundaryTable* b : {&tables.N1, &tables.N6, &tables.N10}) {
        for (const Table2* t : b->outputs) {
            requireExtent(*t, "WQ_BND_TIME/BL_*", 1, NBOUND);
            requireExtent(*t, "WQ_BND_TIME/BL_*", 2, NSERIES_MAX);
        }
    }

    const char* mismatch[3][2] = {
        {"単一物質の拡散計算が選択されています", "  番目の境界線に単一物質の"},
        {"生態系（簡易）モデルの拡散計算が選択されています", "  番目の境界線に生態系（簡易）モデルの"},
        {"生態系（詳細）モデルの拡散計算が選択されています", "  番目の境界線に生態系（詳細）モデルの"},
    };
    for (std::int32_t ib = 1; ib <= NBOUND; ++ib) {
        // Clearing comes before the tables are read, as a kind fills only some of the arrays:
        // after kind 1, all but BC_COD stay 0.
        for (std::int32_t k = 1; k <= NLAYER; ++k) {
            for (Table2* t : layerArrays) (*t)(ib, k) = 0.0;
            for (std::int32_t g = 1; g <= d.NPHYTO; ++g) m.BC_CHL10(ib, k, g) = 0.0;
            for (std::int32_t g = 1; g <= d.NZOO; ++g) m.BC_ZPN10(ib, k, g) = 0.0;
        }
        m.WQ_BND_RATE(ib) = 1.0;
        std::int32_t kind = 0;
        calc.bcInteger("IPON_PARM", ib, "IBCON_07", kind);
        if (!kindAllowed(model, kind)) {
            const auto& words = mismatch[modelNumber(model) - 1];
            stopWith({words[0], iw(ib, 5) + words[1] + "拡散計算用境界条件を設定してください"});
        }
        for (const BoundaryTable* b : tablesOfKind(tables, kind)) readTable(calc, *b, ib, NLAYER, NSERIES_MAX, m);
        m.WQ_BND_TYPE(ib) = modeOfKind(kind);
        // Only a return boundary has a rate of its own; the others keep 1.0. The limit itself
        // passes: 0.5 is accepted, 0.49 stops.
        if (kind == 7) {
            double rate = 0.0;
            calc.bcReal("IPON_PARM", ib, "IPON_RATE", rate);
            // A rate that is not a number is refused as well.
            if (!(rate >= 0.5)) stopText("希釈係数が小さすぎます");
            m.WQ_BND_RATE(ib) = rate;
        }
    }
}

} // namespace layerflow
