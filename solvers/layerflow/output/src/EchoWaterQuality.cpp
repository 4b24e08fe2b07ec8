/*
 * Writes the settings of the chosen water-quality model to the listing as labelled records.
 * ECHO_WQ_PARAMETERS builds one WqEcho and calls single, simple or detailed according to the
 * model; these follow the same sequence of titles, initial values, coefficients, uniform
 * diffusion, open boundaries and inflow points. The constructor first limits the counts to the
 * sizes of the arrays, and small helpers then gather the numbers that put sends out with a layout.
 * Values meet their layout by position alone, so a layout and its value list must change together.
 */
#include "layerflow/output/Echo.h"

#include "PrintRecords.h"

#include <algorithm>

namespace layerflow {

namespace {

using I32 = std::int32_t;
using solver::FormatValues;
using Real1 = solver::FArray<double, 1>;
using Real2 = solver::FArray<double, 2>;
using Real3 = solver::FArray<double, 3>;

// Per-group plankton lines: more than ten layers continue on further lines
// under the first value.
const char* const kInitialPlanktonLine = R"L(47X I10 3X 10F10.5 : / ( 60X 10F10.5 : ))L";
// The first line uses 54 + 10 = 64 columns before its first value, which is why the continuation
// skips 64X. The initial-value layout does the same with 47 + 10 + 3 = 60. A change to the indent
// must be made in both halves.
const char* const kBoundaryPlanktonLine = R"L(54X I10 10F10.5 : / ( 64X 10F10.5 : ))L";
// Ten values of width 10 match the 10I10 of the headings given to groupTable, so a ratio takes as
// many columns as its group number.
const char* const kGroupRatios = "75X 10F10.4";
// Used by the three models for a boundary of type 7; the values are the boundary number, then its
// rate.
const char* const kDilution = R"L(/ 15X "開境界線番号　:　" I3 5X "希釈係数 = " F10.2)L";
// The heading names X, Y and vertical, and uniformDiffusion passes three values in that order; the
// fourth F12.3 field receives none.
const char* const kUniformDiffusion =
    R"L(/ / 15X "拡散係数を全領域一定とする" / 20X " 　　水平(X) 　　水平(Y) " "　　鉛直(Z)" / 20X 4F12.3)L";
// Column order is time, then inorganic, dissolved organic and particulate organic phosphorus, then
// the same three for nitrogen. The values given to kLoadLine must follow this order, as must those
// under kInflowLoadHead, which differs just in its title.
const char* const kBoundaryLoadHead =
    R"L(/ 25X "リン・窒素（g/s）" / 36X " 時間 " "      無機態リン" "  溶存態有機リン" "  懸濁態有機リン" "      無機態窒素" "  溶存態有機窒素" "  懸濁態有機窒素")L";
const char* const kInflowLoadHead =
    R"L(/ 25X "リン・窒素負荷量（g/s）" / 36X " 時間 " "      無機態リン" "  溶存態有機リン" "  懸濁態有機リン" "      無機態窒素" "  溶存態有機窒素" "  懸濁態有機窒素")L";
// One time and six loads, shared by the boundary and inflow tables of the detailed model.
const char* const kLoadLine = "29X F12.3 6F16.5";

// The echo of one water-quality model: the counts it lists and the records.
class WqEcho {
public:
    // Keeps references to the four arguments, so they must outlive the object. The counts are
    // fixed here once, and the loops of the three models rely on them to stay inside the arrays.
    WqEcho(const Dimensions& d, const ModelArrays& m, const GlobalConditions& gc, const EchoOptions& o)
        : d_(d), m_(m), gc_(gc), o_(o)
    {
        L_ = d.NLAYER;
        // Limited to the groups PRCA10_CHL has room for, and never negative: NPHYTO = 5 with an
        // extent of 3 gives 3, and an empty array gives 0, which leaves the group loops without a
        // pass. The zooplankton count works the same way on ALZE_ZPN10.
        nphyto_ = std::max<I32>(0, std::min<I32>(d.NPHYTO, static_cast<I32>(m.PRCA10_CHL.extent(1))));
        nzoo_ = std::max<I32>(0, std::min<I32>(d.NZOO, static_cast<I32>(m.ALZE_ZPN10.extent(1))));
        // No floor at zero is applied to this count or the next. A zero or negative value still
        // gives no output, since the loops start at 1 and the inflow sections test for a count
        // above 0.
        nbound_ = std::min<I32>(gc.NBOUND, static_cast<I32>(m.WQ_BND_TYPE.extent(1)));
        ninflow_ = std::min<I32>(gc.NINFLOW_WQ, static_cast<I32>(m.WQ_INFLOW_NODE.extent(1)));
    }

    // Passes one layout with its values to the listing. The empty default serves titles, which
    // consist of text alone.
    void put(const char* layout, const FormatValues& values = {}) { out_.record(layout, values); }

    // Row `row` of a per-layer array, layers 1 to NLAYER.
    FormatValues layers(const Real2& a, I32 row = 1) const
    {
        // The result is empty when the row lies outside the array, and shorter than NLAYER when
        // the array has fewer layers: L_ = 3 with a second extent of 2 gives two values. The
        // callers write the label in either case.
        FormatValues v;
        if (row < 1 || row > a.extent(1)) return v;
        for (I32 k = 1; k <= std::min<I32>(L_, static_cast<I32>(a.extent(2))); ++k) v.add(a(row, k));
        return v;
    }
    // The first value of an array held per element or node.
    static double first(const Real1& a) { return a.extent(1) >= 1 ? a(1) : 0.0; }
    // Gathers the values of groups 1 to n, stopping early at the end of the array, so a
    // coefficient array with no elements yields an empty list instead of a read past its end.
    static FormatValues groupValues(const Real1& a, I32 n)
    {
        FormatValues v;
        for (I32 i = 1; i <= std::min<I32>(n, static_cast<I32>(a.extent(1))); ++i) v.add(a(i));
        return v;
    }
    // Group number g, then its value in each layer of row `row`.
    FormatValues planktonLine(const Real3& a, I32 row, I32 g) const
    {
        // The group number goes in before the range test, so a row or group outside the array
        // still yields a line that names the group. With L_ = 3 and a full array the list holds
        // four values: g and three concentrations.
        FormatValues v{g};
        if (row < 1 || row > a.extent(1) || g > a.extent(3)) return v;
        for (I32 k = 1; k <= std::min<I32>(L_, static_cast<I32>(a.extent(2))); ++k) v.add(a(row, k, g));
        return v;
    }
    // Number of time rows to list for boundary g: the stated count, limited to the second extent
    // of the given array and never below 0. Callers pass one load array and use the result for the
    // times and the companion loads too, so those must be at least as wide.
    I32 seriesRows(I32 g, const Real2& a) const
    {
        return std::max<I32>(0, std::min<I32>(m_.WQ_BND_NPT(g), static_cast<I32>(a.extent(2))));
    }
    // The counterpart of seriesRows for inflow point p, with INFLOW_WQ_NROW as the stated count. A
    // count of 12 against an array with 10 columns gives 10 rows.
    I32 inflowRows(I32 p, const Real2& a) const
    {
        return std::max<I32>(0, std::min<I32>(m_.INFLOW_WQ_NROW(p), static_cast<I32>(a.extent(2))));
    }

    // Writes nothing unless the coefficients are uniform. In that case element (1, 1) represents
    // the whole area, so one value per direction is enough.
    void uniformDiffusion()
    {
        if (!gc_.qualityHorizontal().uniformCoefficients()) return;
        put(kUniformDiffusion, {m_.WQ_DIFF_HX(1, 1), m_.WQ_DIFF_HY(1, 1), m_.WQ_DIFF_V(1, 1)});
    }

    void single();
    void simple();
    void detailed();

private:
    void boundaryPlankton(I32 g);
    void groupTable(const char* head, I32 n, const Real1& ratios);

    // References, not copies: the echo reads the caller's data at the time of writing.
    const Dimensions& d_;
    const ModelArrays& m_;
    const GlobalConditions& gc_;
    const EchoOptions& o_;
    // One listing serves the whole echo, so the records come out in the order of the put calls.
    Listing out_;
    // L_ is the layer count of the run; the other four are the limited counts worked out in the
    // constructor.
    I32 L_ = 0, nphyto_ = 0, nzoo_ = 0, nbound_ = 0, ninflow_ = 0;
};

// Lists the model with a single constituent, COD. Its boundary and inflow series hold one load per
// time.
void WqEcho::single()
{
    const ModelArrays& m = m_;
    put(R"L(/ 15X "１物質の拡散計算を行う")L");
    put(R"L(/ / / 10X "  １物質（COD）の拡散計算を行う。")L");
    if (gc_.qualityLayerInitial()) {
        put(R"L(/ / 15X "初期濃度（g/m**3）       " / 40X 10( "  第" I3 " 層" ))L", numbers(1, L_));
        put("40X 10F10.4", layers(m.COD_INIT));
    }
    // The coefficients are listed just for a group pass of None, where they hold for the whole
    // area as the heading says. That is why layers is called with its default row 1.
    if (gc_.qualityGroupPass() == WaterQualityModel::None) {
        put(R"L(/ / 15X "緒係数を全領域一定とする" / 41X 10( "   第" I3 " 層 " ))L", numbers(1, L_));
        put(R"L(15X "浄化係数（1/s）          " 10E12.3)L", layers(m.DCY_COD));
        put(R"L(15X "内部生産量（g/m**2/s）   " 10E12.3)L", layers(m.PRC_COD));
        put(R"L(15X "沈降速度（m/s）          " 10E12.3)L", layers(m.WSC_COD));
        // Release from the bottom has no layers, so a single value is taken from the first
        // element, or 0 if the array is empty.
        put(R"L(15X "底面溶出量（g/m**2/s）   " 10E12.3)L", {first(m.BRG_COD)});
    }
    uniformDiffusion();
    put(R"L(/ / 15X "拡散計算境界条件(１物質)")L");
    // Type 1 lists constant concentrations by layer, type 2 a time series of loads and type 7 a
    // dilution rate. A boundary of another type adds no record.
    for (I32 g = 1; g <= nbound_; ++g) {
        const I32 kind = m.WQ_BND_TYPE(g);
        if (kind == 1) {
            // The first I3 of the layout takes the boundary number and the repeated ones the
            // layers: boundary 2 with three layers needs the values 2, 1, 2, 3.
            FormatValues head{g};
            for (I32 k = 1; k <= L_; ++k) head.add(k);
            put(R"L(/ 15X "開境界線番号　:　" I3 "  　濃度　一定値" / 40X 10( " 第" I3 " 層 " ))L", head);
            // Here the row is the boundary number, unlike the coefficient tables above, which read
            // row 1.
            put(R"L(21X "濃度（g/m**3） ： " 10F10.4)L", layers(m.BC_COD, g));
        } else if (kind == 2) {
            put(R"L(/ 15X "開境界線番号　:　" I3 "  　時系列で負荷量を指定")L", {g});
            for (I32 j = 1; j <= seriesRows(g, m.BL_COD); ++j) {
                put(R"L(20X "時間 = " F12.3 "　：  負荷量 = " F12.4)L", {m.WQ_BND_TIME(g, j), m.BL_COD(g, j)});
            }
        } else if (kind == 7) {
            put(kDilution, {g, m.WQ_BND_RATE(g)});
        }
    }
    // The test keeps the section title out of the listing when there are no inflow points.
    if (ninflow_ > 0) {
        put(R"L(/ / 15X "閉境界からの負荷量条件 (g/s)")L");
        for (I32 p = 1; p <= ninflow_; ++p) {
            put(R"L(/ 20X "節点番号 =" I7)L", {m.WQ_INFLOW_NODE(p)});
            for (I32 j = 1; j <= inflowRows(p, m.INFLOW_COD1); ++j) {
                put(R"L(25X "時間 = " F12.3 "   負荷量 = " F12.3)L", {m.INFLOW_WQ_TIME(p, j), m.INFLOW_COD1(p, j)});
            }
        }
    }
}

// Lists the model with COD, inorganic and organic phosphorus and nitrogen, and dissolved oxygen.
// The pointer COD6_PRC in the options selects between two sets of ratios and also supplies an
// extra production line.
void WqEcho::simple()
{
    const ModelArrays& m = m_;
    put(R"L(/ 5X "生態系（一般）モデルでの拡散計算を行う")L");
    if (o_.COD6_PRC) {
        // The model on COD: its four ratios as read.
        const double* r = gc_.TOC6_RATIOS;
        put(R"L(/ / / 10X "生態系（簡易）モデルの拡散計算を行う。" / / / 15X "ＣＯＤ・有機態リン比 (COD/OP)        " F12.3 / 15X "ＣＯＤ・有機態窒素比 (COD/ON)        " F12.3 / 15X "ＤＯ・有機態リン比 (DO/OP)           " F12.3 / 15X "ＤＯ・有機態窒素比 (DO/ON)           " F12.3 / 15X "溶存酸素量の再曝気係数 (1/s)         " E12.3)L",
            {r[0], r[1], r[2], r[3], gc_.PADM_DO});
    } else {
        // Without COD6_PRC the ratios refer to total organic matter and come from separate fields.
        // Both branches pass five values, with the re-aeration coefficient last.
        put(R"L(/ / / 10X "生態系（簡易）モデルの拡散計算を行う。" / / / 15X "全有機物・有機態リン比 (TOC/OP)      " F12.3 / 15X "全有機物・有機態窒素比 (TOC/ON)      " F12.3 / 15X "COD・全有機物比 (COD/TOC)            " F12.3 / 15X "DO・全有機物比 (DO/TOC)              " F12.3 / 15X "溶存酸素量の再曝気係数 (1/s)         " E12.3)L",
            {gc_.RAT_TOCOP_FIX6, gc_.RAT_TOCON_FIX6, gc_.RAT_CODTOC_FIX6, gc_.RAT_DOTOC_FIX6, gc_.PADM_DO});
    }
    if (gc_.qualityLayerInitial()) {
        put(R"L(/ / 15X "初期濃度（g/m**3）       " / 40X 10( " 第" I3 " 層 " ))L", numbers(1, L_));
        put(R"L(15X "COD（g/m**3）            " 10F10.4)L", layers(m.COD_INIT));
        put(R"L(15X "無機態リン（g/m**3）     " 10F10.4)L", layers(m.RIN6_INIT));
        put(R"L(15X "有機態リン（g/m**3）     " 10F10.4)L", layers(m.RON6_INIT));
        put(R"L(15X "無機態窒素（g/m**3） 　  " 10F10.4)L", layers(m.TIN6_INIT));
        put(R"L(15X "有機態窒素（g/m**3） 　  " 10F10.4)L", layers(m.TON6_INIT));
        put(R"L(15X "溶存酸素量（g/m**3)  　　" 10F10.4)L", layers(m.DO6_INIT));
    }
    if (gc_.qualityGroupPass() == WaterQualityModel::None) {
        put(R"L(/ / 15X "緒係数を全領域一定とする" / 57X 10( "  第" I3 " 層  " ))L", numbers(1, L_));
        // The pointer is tested again before it is dereferenced, because this block runs for both
        // forms of the model.
        if (o_.COD6_PRC) put(R"L(15X "有機態CODの生産速度（1/s）               " 10E12.3)L", layers(*o_.COD6_PRC));
        put(R"L(15X "有機態CODの浄化係数（1/s）               " 10E12.3)L", layers(m.DCY_COD));
        put(R"L(15X "有機態CODの沈降速度（m/s）               " 10E12.3)L", layers(m.WSC_COD));
        // Bottom fluxes take one value through first, while the rates in the water column take one
        // per layer; the layouts differ accordingly, E12.3 against 10E12.3.
        put(R"L(15X "有機態CODの底面溶出量（g/m**2/s）        " E12.3)L", {first(m.BRG_COD)});
        put(R"L(15X "有機態リンの生産速度（1/s）              " 10E12.3)L", layers(m.PRC_RIN6));
        put(R"L(15X "有機態リンの浄化係数（1/s）              " 10E12.3)L", layers(m.DCY_RIN6));
        put(R"L(15X "無機態リンの沈降速度（m/s）              " 10E12.3)L", layers(m.WSC_RIN6));
        put(R"L(15X "無機態リンの底面溶出量（g/m**2/s）       " E12.3)L", {first(m.BRG_RIN6)});
        put(R"L(15X "有機態窒素の生産速度（1/s）              " 10E12.3)L", layers(m.PRC_TNT6));
        put(R"L(15X "有機態窒素の浄化係数（1/s）              " 10E12.3)L", layers(m.DCY_TNT6));
        put(R"L(15X "無機態窒素の沈降速度（m/s）              " 10E12.3)L", layers(m.WSC_TNT6));
        put(R"L(15X "無機態窒素の底面溶出量（g/m**2/s）       " E12.3)L", {first(m.BRG_TNT6)});
        put(R"L(15X "溶存酸素量の生産速度（1/s）              " 10E12.3)L", layers(m.PRC_DO6));
        put(R"L(15X "溶存酸素量の消費速度（1/s）              " 10E12.3)L", layers(m.DCY_DO6));
        put(R"L(15X "溶存酸素量の底泥での消費速度（g/m**2/s） " E12.3)L", {first(m.CNB_DO6)});
    }
    uniformDiffusion();
    put(R"L(/ / 15X "拡散計算境界条件  生態系（一般）モデル")L");
    for (I32 g = 1; g <= nbound_; ++g) {
        const I32 kind = m.WQ_BND_TYPE(g);
        if (kind == 1) {
            FormatValues head{g};
            for (I32 k = 1; k <= L_; ++k) head.add(k);
            put(R"L(/ 15X "開境界線番号　:　" I3 "  　濃度　一定値" / 40X 10( " 第" I3 " 層 " ))L", head);
            put(R"L(15X "COD（g/m**3）           " 10F10.4)L", layers(m.BC_COD, g));
            put(R"L(15X "無機態リン（g/m**3）    " 10F10.4)L", layers(m.BC_PI6, g));
            put(R"L(15X "有機態リン（g/m**3）    " 10F10.4)L", layers(m.BC_PO6, g));
            put(R"L(15X "無機態窒素（g/m**3）    " 10F10.4)L", layers(m.BC_NI6, g));
            put(R"L(15X "有機態窒素（g/m**3）    " 10F10.4)L", layers(m.BC_NO6, g));
            put(R"L(15X "溶存酸素量（g/m**3)     " 10F10.4)L", layers(m.BC_DO6, g));
        } else if (kind == 2) {
            put(R"L(/ 15X "開境界線番号　:　" I3 "  　時系列で負荷量を指定" / 26X " 時間 " 8X "COD " "   無機リン " "   有機リン " "   無機窒素 " "   有機窒素 ")L",
                {g});
            // The row count comes from BL_COD and also governs the other four load arrays, which
            // are read at the same (g, j).
            for (I32 j = 1; j <= seriesRows(g, m.BL_COD); ++j) {
                put("20X F12.3 7F12.4", {m.WQ_BND_TIME(g, j), m.BL_COD(g, j), m.BL_PI6(g, j), m.BL_PO6(g, j),
                                         m.BL_NI6(g, j), m.BL_NO6(g, j)});
            }
            // Oxygen is given as a concentration per layer even where the other constituents are
            // loads, so it follows the series as a table of its own, read from the row of this
            // boundary.
            put(R"L(/ 20X "溶存酸素量濃度（g/m**3）" 6X 10( " 第" I3 " 層 " ))L", numbers(1, L_));
            put("50X 10F10.4", layers(m.BC_DO6, g));
        } else if (kind == 7) {
            put(kDilution, {g, m.WQ_BND_RATE(g)});
        }
    }
    if (ninflow_ > 0) {
        put(R"L(/ / 15X "閉境界からの負荷量条件")L");
        for (I32 p = 1; p <= ninflow_; ++p) {
            put(R"L(/ 20X "節点番号 =" I7 / 26X " 時間 " 8X "COD " "   無機リン " "   有機リン " "   無機窒素 " "   有機窒素 ")L",
                {m.WQ_INFLOW_NODE(p)});
            for (I32 j = 1; j <= inflowRows(p, m.INFLOW_COD6); ++j) {
                put("20X F12.3 6F12.4", {m.INFLOW_WQ_TIME(p, j), m.INFLOW_COD6(p, j), m.INFLOW_PI6(p, j),
                                         m.INFLOW_PO6(p, j), m.INFLOW_TNI6(p, j), m.INFLOW_TNO6(p, j)});
            }
            // One oxygen concentration belongs to the inflow point as a whole, so it is written
            // once after the time rows.
            put(R"L(/ 25X "溶存酸素量濃度（g/m**3）" F12.4)L", {m.INFLOW_DO6(p)});
        }
    }
}

// A group-number record of a ratio table, then the ratio of each group.
void WqEcho::groupTable(const char* head, I32 n, const Real1& ratios)
{
    // The heading counts to n, while groupValues may stop earlier at the end of the ratio array.
    // With n = 4 and three ratios, four numbers stand above three values.
    put(head, numbers(1, n));
    put(kGroupRatios, groupValues(ratios, n));
}

// Shared by boundaries of type 1 and type 2. The boundary g selects the row of the concentration
// arrays and the loop variable selects the group, so one line holds the layers of one group.
void WqEcho::boundaryPlankton(I32 g)
{
    put(R"L(/ 25X "植物プランクトン濃度（mg/m**3）   種番号")L");
    for (I32 p = 1; p <= nphyto_; ++p) put(kBoundaryPlanktonLine, planktonLine(m_.BC_CHL10, g, p));
    put(R"L(/ 25X "動物プランクトン濃度（mg/m**3）   種番号")L");
    for (I32 z = 1; z <= nzoo_; ++z) put(kBoundaryPlanktonLine, planktonLine(m_.BC_ZPN10, g, z));
}

// Lists the model with plankton groups and with phosphorus and nitrogen split into inorganic,
// dissolved organic and particulate organic parts. Plankton coefficients are tables by group,
// other coefficients are mostly single numbers, and groupTable handles the ratios that tie the two
// together.
void WqEcho::detailed()
{
    const ModelArrays& m = m_;
    const GlobalConditions& gc = gc_;
    // Boundary values of organic phosphorus and nitrogen: dissolved
    // BC_DOP10, BC_NON10, particulate BC_NOP10, BC_PON10; loads: dissolved
    // BL_NOP10, BL_DON10, particulate BL_POP10, BL_NON10.
    put(R"L(/ / / 5X "生態系（詳細）モデルでの拡散計算を行う")L");
    if (gc.qualityLayerInitial()) {
        put(R"L(/ / 15X "植物プランクトン初期濃度（mg/m**3）" "    種番号  " 10( " 第" I3 " 層 " ))L", numbers(1, L_));
        // Initial values are read from row 1 of the array, with one line per group and the layers
        // side by side.
        for (I32 p = 1; p <= nphyto_; ++p) put(kInitialPlanktonLine, planktonLine(m.CHL10_INIT, 1, p));
        put(R"L(/ / 15X "動物プランクトン初期濃度（mg/m**3）" "    種番号  " 10( " 第" I3 " 層 " ))L", numbers(1, L_));
        for (I32 z = 1; z <= nzoo_; ++z) put(kInitialPlanktonLine, planktonLine(m.ZPN10_INIT, 1, z));
        put(R"L(/ / 15X "各物質初期濃度（g/m**3）" / 50X 10( " 第" I3 " 層 " ))L", numbers(1, L_));
        put(R"L(25X "無機態リン（g/m**3）    " 10F10.4)L", layers(m.RIN10_INIT));
        put(R"L(25X "溶存態有機リン（g/m**3）" 10F10.4)L", layers(m.RDO10_INIT));
        put(R"L(25X "懸濁態有機リン（g/m**3）" 10F10.4)L", layers(m.RPO10_INIT));
        put(R"L(25X "無機態窒素（g/m**3） 　 " 10F10.4)L", layers(m.TNI10_INIT));
        put(R"L(25X "溶存態有機窒素（g/m**3）" 10F10.4)L", layers(m.TNDO10_INIT));
        put(R"L(25X "懸濁態有機窒素（g/m**3）" 10F10.4)L", layers(m.TNPO10_INIT));
        put(R"L(25X "溶存酸素量（g/m**3)  　 " 10F10.4)L", layers(m.DO10_INIT));
    }
    if (gc.qualityGroupPass() == WaterQualityModel::None) {
        const I32 np = nphyto_, nz = nzoo_;
        // The group numbers use I12 and the coefficients below use E12.4 or F12.4, so the fields
        // have equal width. Rates are written with E and temperature coefficients with F.
        put(R"L(/ / 15X "植物プランクトン諸係数" / 55X "  種番号  " 10I12)L", numbers(1, np));
        put(R"L(25X "０度での生物増殖速度（1/s）   " 10X 10E12.4)L", groupValues(m.PRCA10_CHL, np));
        put(R"L(25X "生物増殖速度の温度係数（1/℃）" 10X 10F12.4)L", groupValues(m.PRCB10_CHL, np));
        put(R"L(25X "０度での枯死速度（1/s）       " 10X 10E12.4)L", groupValues(m.DTCA10_CHL, np));
        put(R"L(25X "枯死速度の温度係数（1/℃）    " 10X 10F12.4)L", groupValues(m.DTCB10_CHL, np));
        put(R"L(25X "０度での呼吸速度（1/s）       " 10X 10E12.4)L", groupValues(m.BRTA10_CHL, np));
        put(R"L(25X "呼吸速度の温度係数（1/℃）    " 10X 10F12.4)L", groupValues(m.BRTB10_CHL, np));
        put(R"L(25X "最適水温（℃）                " 10X 10F12.4)L", groupValues(m.BTM10_CHL, np));
        put(R"L(25X "最適日射量(cal/m**2/s)        " 10X 10E12.4)L", groupValues(m.FIS10_CHL, np));
        put(R"L(25X "沈降速度（m/s）               " 10X 10E12.4)L", groupValues(m.WSC10_CHL, np));
        put(R"L(25X "細胞外分泌                    " 10X 10F12.4)L", groupValues(m.EXR10_CHL, np));
        put(R"L(25X "植物プランクトン C/Chla 比    " 10X 10F12.4)L", groupValues(m.RTCL10_CHL, np));

        // These four numbers are scalars that hold for the zooplankton groups together; the rates
        // that differ by group follow in their own table.
        put(R"L(/ / 15X "動物プランクトン諸係数" / 25X "捕食に関する Ivlev 定数 (1/(mg/m**3)) ：" E12.4 / 25X "捕食に関する摂食閾値 (mg/m**3)        ：" E12.4 / 25X "同化係数                              ：" F12.3 / 25X "成長効率                              ：" F12.3)L",
            {gc.DIF_ZPN_IVL, gc.DIF_ZPN_ZSC, gc.ZPE_ZPN10_FIX, gc.ZPG_ZPN10_FIX});
        put(R"L(/ 52X "  種番号  " 10I12)L", numbers(1, nz));
        put(R"L(25X "20度での摂食速度（1/s）    " 10X 10E12.4)L", groupValues(m.ALZE_ZPN10, nz));
        put(R"L(25X "摂食速度の温度係数（1/℃） " 10X 10F12.4)L", groupValues(m.BTZE_ZPN10, nz));
        put(R"L(25X "20度での死亡速度（1/s）    " 10X 10E12.4)L", groupValues(m.ALZD_ZPN10, nz));
        put(R"L(25X "死亡速度の温度係数（1/℃） " 10X 10F12.4)L", groupValues(m.BTZD_ZPN10, nz));

        // Eight values meet eight lines by position: particulate decay rate, its temperature
        // coefficient and the surplus share, dissolved decay rate and its temperature coefficient,
        // the half-saturation constant, then the particulate and dissolved ratios. The E and F
        // fields alternate with them, so a swap would show under a wrong label.
        put(R"L(/ / 15X "リン諸係数" / 25X "懸濁態有機リンの20度での分解速度（1/s）   " 3X E15.4 / 25X "懸濁態有機リンの分解速度の温度係数（1/℃）" 3X F15.4 / 25X "懸濁態有機リンの余剰物生成の割合 (%)      " 3X F15.4 / 25X "溶存態有機リンの20度での分解速度（1/s）   " 3X E15.4 / 25X "溶存態有機リンの分解速度の温度係数（1/℃）" 3X F15.4 / 25X "無機態リンの半飽和定数   (mg/L)           " 3X F15.4 / 25X "全懸濁態有機物・懸濁態有機リン比 " "(POC/C_pop) " F15.4 / 25X "全懸溶存有機物・溶存態有機リン比 " "(DOC/C_dop) " F15.4)L",
            {gc.PCYA_RIN10_FIX, gc.PCYB_RIN10_FIX, gc.PCYE_RIN10_FIX, gc.DCYA_RIN10_FIX, gc.DCYB_RIN10_FIX,
             gc.SAT_RIN_FIX10, gc.RTPCP_RIN10_FIX, gc.RTDCP_RIN10_FIX});
        // These three come from arrays rather than scalars, and their first element is shown for
        // the whole area.
        put(R"L(25X "懸濁態有機リンの沈降速度（m/s）           " 3X E15.4 / 25X "ＳＳ中の懸濁態有機リンの割合 (%) 　　　　 " 3X E15.4 / 25X "無機態リンの底面溶出量（g/m**2/s）        " 3X E15.4)L",
            {first(m.WSCD_RIN10), first(m.SPO_RIN10), first(m.BRG_RIN10)});
        groupTable(R"L(/ 25X "植物プランクトン・リン (Chi/P)            " "種番号  " 10I10)L", np, m.RTPC_RIN10);
        groupTable(R"L(/ 25X "動物プランクトン・リン (Zp/P)             " "種番号  " 10I10)L", nz, m.RTPZ_RIN10);

        // Same order of eight values as in the phosphorus block, taken from the nitrogen fields.
        put(R"L(/ / 15X "窒素諸係数" / 25X "懸濁態有機窒素の０度での分解速度（1/s）   " 3X E15.4 / 25X "懸濁態有機窒素の分解速度の温度係数（1/℃）" 3X F15.4 / 25X "懸濁態有機窒素の余剰物生成の割合 (%)      " 3X F15.4 / 25X "溶存態有機窒素の０度での分解速度（1/s）   " 3X E15.4 / 25X "溶存態有機窒素の分解速度の温度係数（1/℃）" 3X F15.4 / 25X "無機態窒素の半飽和定数   (mg/L)           " 3X F15.4 / 25X "全懸濁態有機物・懸濁態有機窒素比 " "(POC/C_pon) " F15.4 / 25X "全懸溶存有機物・溶存態有機窒素比 " "(DOC/C_don) " F15.4)L",
            {gc.PCYA_TNT10_FIX, gc.PCYB_TNT10_FIX, gc.PCYE_TNT10_FIX, gc.DCYA_TNT10_FIX, gc.DCYB_TNT10_FIX,
             gc.SAT_TNT_FIX10, gc.RTPCN_TNT10_FIX, gc.RTDCN_TNT10_FIX});
        put(R"L(25X "懸濁態有機窒素の沈降速度（m/s）           " 3X E15.4 / 25X "ＳＳ中の懸濁態有機窒素の割合 (%)   　　　 " 3X E15.4 / 25X "無機態窒素の底面溶出量（g/m**2/s）        " 3X E15.4)L",
            {first(m.WSCD_TNT10), first(m.SPO_TNT10), first(m.BRG_TNT10)});
        groupTable(R"L(/ 25X "植物プランクトン・窒素比 (Chi/N)          " "種番号  " 10I10)L", np, m.RTPC_TNT10);
        groupTable(R"L(/ 25X "動物プランクトン・窒素比 (Zp/N)           " "種番号  " 10I10)L", nz, m.RTPZ_TNT10);

        put(R"L(/ / 15X "溶存酸素量諸係数" / 25X "溶存酸素量の再曝気係数 (1/s)              " E15.3 / 25X "溶存酸素量の半飽和定数   (mg/L)           " F15.4 / 25X "溶存酸素量の底面での消費速度 (g/m**2/s)   " E15.4)L",
            {gc.PADM_DO, gc.SAT_DO_FIX10, first(m.BED_DO_NODE)});
        groupTable(R"L(/ 25X "溶存酸素量・植物プランクトン比 (DO/Chi)   " "種番号  " 10I10)L", np, m.RAT_DOCHL10);
        groupTable(R"L(/ 25X "溶存酸素量・動物プランクトン比 (DO/Zp)    " "種番号  " 10I10)L", nz, m.RAT_DOZP10);
        put(R"L(/ 25X "溶存酸素量・懸濁態有機物比 (DO/C_poc)     " F15.4 / 25X "溶存酸素量・溶存態有機物比 (DO/C_doc)    " F15.4)L",
            {gc.RAT_DOPOP_FIX10, gc.RAT_DODOP_FIX10});

        // COD ratios by phytoplankton group, then by zooplankton group; the two for organic matter
        // are scalars and follow in one record.
        groupTable(R"L(/ 25X "ＣＯＤ・植物プランクトン比 (COD/Chi)      " "種番号  " 10I10)L", np, m.CHL_COD_RATIO);
        groupTable(R"L(/ 25X "ＣＯＤ・動物プランクトン比 (CDD/Zp)       " "種番号  " 10I10)L", nz, m.ZPN_COD_RATIO);
        put(R"L(/ 25X "ＣＯＤ・懸濁態有機物比 (CDD/C_poc)        " F15.4 / 25X "ＣＯＤ・溶存態有機物比 (CDD/C_doc)        " F15.4)L",
            {gc.RAT_CDPOP_FIX10, gc.RAT_CDDOP_FIX10});
    }
    uniformDiffusion();
    put(R"L(/ / 15X "拡散計算境界条件  生態系（一般）モデル")L");
    for (I32 g = 1; g <= nbound_; ++g) {
        const I32 kind = m.WQ_BND_TYPE(g);
        // Built before the type is tested because types 1 and 2 both use it: the boundary number
        // first, then the layer numbers.
        FormatValues head{g};
        for (I32 k = 1; k <= L_; ++k) head.add(k);
        if (kind == 1) {
            put(R"L(/ 15X "開境界線番号　:　" I3 "  　濃度　一定値" / / 55X 10( " 第" I3 " 層 " ))L", head);
            boundaryPlankton(g);
            put(R"L(/ 25X "無機態リン（g/m**3）    " 15X 10F10.4)L", layers(m.BC_IP10, g));
            // The dissolved part comes before the particulate one. The array names do not show
            // this plainly, so keep to the mapping given at the top of the method.
            put(R"L(25X "溶存態有機リン（g/m**3）" 15X 10F10.4)L", layers(m.BC_DOP10, g));
            put(R"L(25X "懸濁態有機リン（g/m**3）" 15X 10F10.4)L", layers(m.BC_NOP10, g));
            put(R"L(25X "無機態窒素（g/m**3） 　 " 15X 10F10.4)L", layers(m.BC_IN10, g));
            put(R"L(25X "溶存態有機窒素（g/m**3）" 15X 10F10.4)L", layers(m.BC_NON10, g));
            put(R"L(25X "懸濁態有機窒素（g/m**3）" 15X 10F10.4)L", layers(m.BC_PON10, g));
            put(R"L(25X "溶存酸素量（g/m**3)  　 " 15X 10F10.4)L", layers(m.BC_DO10, g));
        } else if (kind == 2) {
            put(R"L(/ 15X "開境界線番号　:　" I3 "  　時系列で負荷量を指定" / / 64X 10( " 第" I3 " 層 " ))L", head);
            boundaryPlankton(g);
            put(kBoundaryLoadHead);
            for (I32 j = 1; j <= seriesRows(g, m.BL_IP10); ++j) {
                // The order follows kBoundaryLoadHead, not the names: BL_NOP10 goes under
                // dissolved phosphorus, BL_POP10 under particulate phosphorus, BL_DON10 under
                // dissolved nitrogen and BL_NON10 under particulate nitrogen.
                put(kLoadLine, {m.WQ_BND_TIME(g, j), m.BL_IP10(g, j), m.BL_NOP10(g, j), m.BL_POP10(g, j),
                                m.BL_IN10(g, j), m.BL_DON10(g, j), m.BL_NON10(g, j)});
            }
            put(R"L(/ 25X "溶存酸素量濃度（g/m**3）" 2X 10( " 第" I3 " 層 " ))L", numbers(1, L_));
            put("50X 10F10.4", layers(m.BC_DO10, g));
        } else if (kind == 7) {
            put(kDilution, {g, m.WQ_BND_RATE(g)});
        }
    }
    if (ninflow_ > 0) {
        put(R"L(/ / 15X "閉境界からの負荷量条件")L");
        for (I32 p = 1; p <= ninflow_; ++p) {
            put(R"L(/ / 20X "節点番号" I10)L", {m.WQ_INFLOW_NODE(p)});
            // Plankton at an inflow point has one value per group and no time series. The lists
            // are limited by the inflow arrays themselves, since nphyto_ and nzoo_ were measured
            // on other arrays.
            FormatValues phyto, zoo;
            for (I32 i = 1; i <= std::min<I32>(nphyto_, static_cast<I32>(m.INFLOW_CHL10.extent(2))); ++i) {
                phyto.add(m.INFLOW_CHL10(p, i));
            }
            for (I32 i = 1; i <= std::min<I32>(nzoo_, static_cast<I32>(m.INFLOW_ZPN10.extent(2))); ++i) {
                zoo.add(m.INFLOW_ZPN10(p, i));
            }
            put(R"L(/ 25X "植物プランクトン濃度（mg/m**3）   " "  種番号" 10I10)L", numbers(1, nphyto_));
            put("67X 10F10.4", phyto);
            put(R"L(/ 25X "動物プランクトン濃度（mg/m**3）   " "  種番号" 10I10)L", numbers(1, nzoo_));
            put("67X 10F10.4", zoo);
            put(kInflowLoadHead);
            for (I32 j = 1; j <= inflowRows(p, m.INFLOW_PI10); ++j) {
                // Here the order is time, then inorganic, dissolved and particulate phosphorus,
                // then the same for nitrogen, as in kInflowLoadHead.
                put(kLoadLine, {m.INFLOW_WQ_TIME(p, j), m.INFLOW_PI10(p, j), m.INFLOW_PDO10(p, j), m.INFLOW_PPO10(p, j),
                                m.INFLOW_TNI10(p, j), m.INFLOW_TNDO10(p, j), m.INFLOW_TNPO10(p, j)});
            }
            put(R"L(/ 25X "溶存酸素量濃度（g/m**3）" F12.4)L", {m.INFLOW_DO10(p)});
        }
    }
}

} // namespace

// Entry point of the echo. It calls at most one of the three model methods, and the WqEcho lives
// just for this call, so its references to the arguments stay valid.
void ECHO_WQ_PARAMETERS(const Dimensions& d, const ModelArrays& m, const GlobalConditions& gc, const EchoOptions& o)
{
    WqEcho echo(d, m, gc, o);
    switch (gc.qualityModel()) {
    case WaterQualityModel::None:
        // With no model, the note that no diffusion is computed appears just if water quality was
        // not asked for; if it was asked for, nothing is written here.
        if (!gc.waterQualityAsked()) echo.put(R"L(/ 15X "拡散計算を行わない")L");
        break;
    case WaterQualityModel::Single: echo.single(); break;
    case WaterQualityModel::Simple: echo.simple(); break;
    case WaterQualityModel::Detailed: echo.detailed(); break;
    }
}

} // namespace layerflow
