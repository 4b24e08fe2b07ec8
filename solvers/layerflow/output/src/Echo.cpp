/*
 * Turns the run's settings and input tables into fixed-layout records on the print channel, in the
 * order in which the print file shows them. echoRunConditions tests the print switch and calls the
 * three echo stages; ECHO_RUN_CONDITIONS writes its own records and hands the longer sections to
 * helpers, which only read the model and pass each record through put. The stages share no state,
 * so the order of the calls is what fixes the order of the listing. Most loops run to the smaller
 * of the configured count and the table's extent, because a table can be allocated smaller than
 * the count suggests. Texts are held as UTF-8 and brought to their field width in CP932 bytes.
 */
#include "layerflow/output/Echo.h"

#include "PrintRecords.h"

#include <solver/Cp932.h>

#include <algorithm>

namespace layerflow {

namespace {

using I32 = std::int32_t;
using solver::FormatValue;
using solver::FormatValues;

// A CP932 text padded with blanks (or cut) to `width` bytes, written as it is.
FormatValue padded(const std::string& utf8, std::size_t width)
{
    // The conversion comes before the padding because the field width counts CP932 bytes: a kanji
    // takes two of them but three in UTF-8, so padding the UTF-8 text would shift the columns that
    // follow.
    std::string bytes = solver::toCp932(utf8);
    // resize does both jobs: it appends blanks to a shorter text and drops the bytes past the
    // width of a longer one.
    bytes.resize(width, ' ');
    return FormatValue::rawText(bytes);
}

// The layout has to outlive the call, as writePrintRecord requires, so pass a literal and not a
// string built at run time. The layouts are raw literals, R"L(...)L", so that their inner quotes
// need no escapes. Without values the record consists of the layout's fixed text.
void put(const char* layout, const FormatValues& values = {}) { writePrintRecord(layout, values); }

// Boundary kind after removing the offsets of 10 and 20.
I32 reducedKind(I32 kind)
{
    // 20 must be tested before 10: kind 23 also satisfies the second test and would come out as 13
    // instead of 3. Examples: 23 and 13 give 3, 7 stays 7, and 30 gives 10, which no caller knows
    // as a kind. Negative kinds pass through unchanged.
    if (kind >= 20) return kind - 20;
    if (kind >= 10) return kind - 10;
    return kind;
}

// Item 25 of the echo: the density model's parameters and boundaries.
void echoDensity(const Dimensions& d, const ModelArrays& m, const GlobalConditions& gc, const EchoOptions& o)
{
    // Twelve is the repeat count of the layer groups in the layouts below, so a run with 15 layers
    // lists its first 12. Raising the limit means changing those layouts too.
    const I32 L = std::min<I32>(d.NLAYER, 12);
    const auto layerValues = [&](const solver::FArray<double, 2>& a, I32 row) {
        FormatValues v;
        // A row past the first extent gives an empty list instead of a read outside the table.
        // There is no check for a row below 1; the callers pass 1 or a group number counted from
        // 1.
        if (row <= a.extent(1)) {
            // The second extent can be smaller than L, in which case the record has fewer values
            // than its heading has layers.
            for (I32 k = 1; k <= std::min<I32>(L, static_cast<I32>(a.extent(2))); ++k) v.add(a(row, k));
        }
        return v;
    };
    put(R"L(/ / 10X "密度計算用パラメーター")L");
    if (gc.densityLayerInitial()) {
        put(R"L(/ / 15X "水温・塩素濃度の初期値" / 35X 12( "第" I3 " 層  " ))L", numbers(1, L));
        put(R"L(15X "水温 (℃)　　　： " 12F10.3)L", layerValues(m.TTT_INT, 1));
        put(R"L(15X "塩素量 (‰)　  ： " 12F10.3)L", layerValues(m.SAL_INT, 1));
    }
    // Horizontal diffusion is either a coefficient or a multiple of the eddy viscosity, and either
    // uniform or set by element. Both uniform forms read row 1 of DEN_DIFF_H1, so only the heading
    // tells a reader whether 0.5 is a coefficient or a ratio. The forms set by element write their
    // heading alone.
    if (gc.densityHorizontal().uniformCoefficients()) {
        put(R"L(/ 15X "密度の水平拡散係数を　" Q " 直接入力する " Q " 　" "（全領域一定値）" / / 15X 12( "    第" I2 "   層" ))L",
            numbers(1, L));
        put(R"L(15X 12F12.4)L", layerValues(m.DEN_DIFF_H1, 1));
    } else if (gc.densityHorizontal().groupCoefficients()) {
        put(R"L(/ 15X "密度の水平拡散係数を　" Q " 直接入力する " Q " 　" "（要素ごとに設定）")L");
    } else if (gc.densityHorizontal().uniformRatios()) {
        put(R"L(/ 15X "密度の水平拡散係数を　" Q " 渦動粘性係数の倍率で指定する " Q " （" "全領域一定）" / / 15X 12( "    第" I2 "   層" ))L",
            numbers(1, L));
        put(R"L(15X 12F12.4)L", layerValues(m.DEN_DIFF_H1, 1));
    } else if (gc.densityHorizontal().groupRatios()) {
        put(R"L(/ 15X "密度の水平拡散係数を　" Q " 渦動粘性係数と倍率で指定する " Q " （" "要素ごとに設定）")L");
    }
    // Vertical diffusion is a ratio to the horizontal coefficient or follows from the Richardson
    // number; only the uniform ratio has values to list, again from row 1. A setting that matches
    // none of the three writes nothing.
    if (gc.densityVertical().uniformRatio()) {
        put(R"L(/ 15X "密度の鉛直拡散係数を　" " " Q " 水平方向の拡散係数の倍率　" Q " で指定する" "（全領域一定） " / / 15X 12( "    第" I2 "   層" ))L",
            numbers(1, L));
        put(R"L(15X 12F12.4)L", layerValues(m.DEN_DIFF_V, 1));
    } else if (gc.densityVertical().groupRatios()) {
        put(R"L(/ 15X "密度の鉛直拡散係数を　" " " Q " 水平方向の拡散係数の倍率　" Q " で指定する " Q " （" "要素ごとに可変） " Q " ")L");
    } else if (gc.densityVertical().richardson()) {
        put(R"L(/ 15X "密度の鉛直方法の拡散係数を " Q " Richardson 数から求める" Q " ")L");
    }
    // Surface heat budget; cloud cover and humidity are held as fractions.
    if (o.heldWind) {
        // This branch is taken before the series switch is looked at, so with heldWind entry 1 is
        // printed even if a heat series is configured. The factor 100 turns the stored fractions
        // into percent: 0.65 shows as 65.00.
        put(R"L(/ / 15X "完全晴天時の日射量 (cal/m*2/s)  =" F12.2 / 15X "雲量 (%)                        =" F12.2 / 15X "接水気層の温度 (℃)             =" F12.2 / 15X "接水気層の温度 (%)              =" F12.2)L",
            {m.HEAT_SER_QQS(1), m.HEAT_SER_QCL(1) * 100.0, m.HEAT_SER_QTMP(1), m.HEAT_SER_QSDP(1) * 100.0});
    } else if (gc.heatSeries()) {
        put(R"L(/ / 15X "水面での熱収支（時系列データ）" / 26X "No.        時間      日射量 " "       雲量        温度        気温" / 42X " (cal/m*2/s)       (％)        (℃) " "       (％)")L");
        // The extent of HEAT_SER_TIME bounds the reads of all five columns, so the other series
        // arrays must be at least as long.
        const I32 n = std::min<I32>(d.NHEAT_SERIES, static_cast<I32>(m.HEAT_SER_TIME.extent(1)));
        for (I32 i = 1; i <= n; ++i) {
            put(R"L(20X I10 5F12.3)L", {i, m.HEAT_SER_TIME(i), m.HEAT_SER_QQS(i), m.HEAT_SER_QCL(i) * 100.0,
                                        m.HEAT_SER_QTMP(i), m.HEAT_SER_QSDP(i) * 100.0});
        }
    } else {
        // A constant heat budget lives in entry 1 of the same arrays that hold the series.
        put(R"L(/ / 15X "水面での熱収支（一定）" / 20X "完全晴天時の日射量 (cal/m*2/s)  =" F12.3 / 20X "雲量 (%)                        =" F12.3 / 20X "接水気層の温度 (℃)             =" F12.3 / 20X "接水気層の温度 (%)              =" F12.3)L",
            {m.HEAT_SER_QQS(1), m.HEAT_SER_QCL(1) * 100.0, m.HEAT_SER_QTMP(1), m.HEAT_SER_QSDP(1) * 100.0});
    }
    // Density boundaries by group.
    put(R"L(/ / 10X "密度境界条件")L");
    const I32 nbound = std::min<I32>(gc.NBOUND, static_cast<I32>(m.DEN_BND_TYPE.extent(1)));
    for (I32 g = 1; g <= nbound; ++g) {
        // heldWind forces the constant form for every group, whatever its type. Without it, a type
        // other than 1 or 2 leaves no record for the group.
        if (m.DEN_BND_TYPE(g) == 1 || o.heldWind) {
            FormatValues head{g};
            for (I32 k = 1; k <= L; ++k) head.add(k);
            put(R"L(/ 15X "開境界線番号　:　" I3 "  　水温・塩素濃度　一定値" / 40X 12( "第" I3 " 層  " ))L", head);
            put(R"L(20X "水温 (℃)　　　： " 12F10.3)L", layerValues(m.TMP_BND, g));
            put(R"L(20X "塩素濃度 (‰)　： " 12F10.3)L", layerValues(m.SAL_BND, g));
        } else if (m.DEN_BND_TYPE(g) == 2) {
            put(R"L(/ 15X "開境界線番号　:　" I3 "  　水温・塩素濃度を節点ごとに指定")L", {g});
            // Bounded by the node dimension of TMP_BND_NODE; a group with more nodes than the
            // table holds is listed up to that size.
            const I32 n = std::min<I32>(m.BND_NNODE(g), static_cast<I32>(m.TMP_BND_NODE.extent(2)));
            for (I32 i = 1; i <= n; ++i) {
                // The heading record starts with the node number and goes on with the layer
                // numbers, matching the I8 and the repeated I3 of its layout.
                FormatValues head{m.BND_NODES(g, i)};
                for (I32 k = 1; k <= L; ++k) head.add(k);
                put(R"L(/ 20X "節点番号　：　" I8 / 41X 12( " 第" I3 " 層 " ))L", head);
                FormatValues t, c;
                // SAL_BND_NODE is read under the extents of TMP_BND_NODE, so the two tables must
                // be sized alike.
                for (I32 k = 1; k <= std::min<I32>(L, static_cast<I32>(m.TMP_BND_NODE.extent(3))); ++k) {
                    t.add(m.TMP_BND_NODE(g, i, k));
                    c.add(m.SAL_BND_NODE(g, i, k));
                }
                put(R"L(22X "水温 (℃)　　 ： " 12F10.3)L", t);
                put(R"L(22X "塩素濃度 (‰) ： " 12F10.3)L", c);
            }
        }
    }
}

// A sediment formula's name, 26 bytes; blanks for a value outside its table.
FormatValue formulaName(const char* const* names, I32 count, I32 value)
{
    // The array arrives as a pointer without its length, so the caller's count must equal the
    // number of names. With the four entrainment names, value 3 picks the last one and 4 gives
    // blanks. The 26 bytes match the A26 field of the layouts.
    std::string bytes = value >= 0 && value < count ? solver::toCp932(names[value]) : std::string();
    bytes.resize(26, ' ');
    return FormatValue::rawText(bytes);
}

// Item 26 of the echo: the sediment settings.
void echoSediment(const ModelArrays& m, const GlobalConditions& gc)
{
    // The position in each table is the formula's number as held in IFCS_00, IEES_00 and ICAS_00,
    // counted from 0. Reordering an entry would print the wrong name for a run, and adding one
    // needs the count changed at the call.
    static const char* const bedload[] = {"Meyer - Peter - Muller　式", "芦田・道上　式", "Engelund - Hansen　式"};
    static const char* const entrainment[] = {"板倉・岸　式", "Garcia - Parker　式", "Einstein　式", "浸食速度予測式"};
    static const char* const reference[] = {"Lane - Kalinske　改良式", "Lane - Kalinske　式", "Rouse　式"};
    const auto classValues = [](const solver::FArray<double, 1>& a, I32 n) {
        FormatValues v;
        for (I32 i = 1; i <= std::min<I32>(n, static_cast<I32>(a.extent(1))); ++i) v.add(a(i));
        return v;
    };
    // The start and end of the bed computation are held as step numbers and shown as times: with
    // START_TIME 10, DT 0.5 and step 200 the record shows 110.00.
    put(R"L(/ / 15X "河床変動計算を行う" / / 20X "河床変動計算開始時間    = " F10.2 / 20X "河床変動計算終了時間    = " F10.2 / 20X "河床変動加速係数　　    = " F10.2)L",
        {gc.START_TIME + gc.BED_STEP_START * gc.DT, gc.START_TIME + gc.BED_STEP_END * gc.DT, gc.BED_ACCEL_FACTOR});
    put(R"L(/ 20X "河床変動計算用パラメーター" / 20X "    静止摩擦      動摩擦    水中比重" "  空隙率(％)    交換層厚  ２次流強度" / 20X 6F12.3 /)L",
        {gc.STATIC_FRICTION, gc.KINETIC_FRICTION, gc.S_S, gc.RAMDA, gc.DDM, gc.SNS});
    put(R"L(/ 20X "使用する流砂量式　：　" A26)L", {formulaName(bedload, 3, gc.IFCS_00)});
    put(R"L(/ 20X " 粒径(m)       　＝ " 20F12.6)L", classValues(m.GRAIN_DIAM, gc.NGRAIN));
    put(R"L(20X "　 τ-c　　　　　＝ " 20F12.5)L", classValues(m.TAUSTAR_C, gc.NGRAIN));
    // One bound serves two loops: the one below reads BND_SUPPLY_RATIO and the last one of this
    // function reads DEN_BND_TYPE, so both extents enter the minimum.
    const I32 nbound = std::min<I32>(
        {gc.NBOUND, static_cast<I32>(m.BND_SUPPLY_RATIO.extent(1)), static_cast<I32>(m.DEN_BND_TYPE.extent(1))});
    for (I32 g = 1; g <= nbound; ++g) {
        // The comparison is exact: only a ratio of 100 is named equilibrium supply, while 99.9 is
        // printed as a percentage.
        if (m.BND_SUPPLY_RATIO(g) == 100.0) {
            put(R"L(/ 20X "開境界線　    －　" I5 "　：　平衡給砂")L", {g});
        } else {
            put(R"L(/ 20X "開境界線　    －　" I5 "　：　給砂量" F10.2 "　％")L", {g, m.BND_SUPPLY_RATIO(g)});
        }
    }
    if (gc.NFIXED_ELEM > 0) put(R"L(/ 20X "部分河床変動　　" I5 "  要素　　：　　洗堀不可")L", {gc.NFIXED_ELEM});
    if (gc.slopeCollapse()) put(R"L(/ 20X "斜面崩壊を考慮する")L");
    if (gc.hidingEffect()) put(R"L(/ 20X "遮蔽効果を考慮する")L");
    if (gc.suspendedLoad()) {
        put(R"L(/ / 15X "浮遊砂データ" / / 20X "　  　初期濃度　　　水中比重" / 20X F14.4 F14.3 / / 20X "使用する浮遊砂巻き上げ速度式　：　" A26 / 20X "使用する浮遊砂基準点濃度式　　：　" A26)L",
            {gc.SUS_INIT_CONC, gc.SED_SPECIFIC_GRAVITY, formulaName(entrainment, 4, gc.IEES_00),
             formulaName(reference, 3, gc.ICAS_00)});
        if (gc.erosionRateEntrainment()) {
            put(R"L(/ 20X "α ＝　" F10.3 5X "水含有率 ＝　" F10.3)L", {gc.IEES_ALF, gc.IEES_RWC});
        }
        // The class diameters in mm.
        FormatValues diam;
        // The suspended classes are the first NSUS_CLASS entries of GRAIN_DIAM, not a table of
        // their own. A diameter of 0.0002 m shows as 0.20000.
        for (I32 i = 1; i <= std::min<I32>(gc.NSUS_CLASS, static_cast<I32>(m.GRAIN_DIAM.extent(1))); ++i)
            diam.add(1000.0 * m.GRAIN_DIAM(i));
        put(R"L(/ 20X "浮遊砂粒径(mm)   ＝ " 20F12.5)L", diam);
        if (gc.stokesSettling()) {
            put(R"L(/ 20X "沈降速度算出に Stokes式 を使用" / 20X "沈降速度(m/s)    ＝ " 20E12.4)L",
                classValues(m.FALL_VELOCITY, gc.NSUS_CLASS));
        } else {
            put(R"L(/ 20X "沈降速度算出に Rubey式 を使用" / 20X "沈降速度(m/s)    ＝ " 20E12.4)L",
                classValues(m.FALL_VELOCITY, gc.NSUS_CLASS));
        }
    }
    // Either table may be empty, so element 1 is read only if it exists and 0 stands in otherwise.
    const double horizontal = m.SUS_DIFF_H.extent(1) >= 1 ? m.SUS_DIFF_H(1) : 0.0;
    const double vertical = m.SUS_DIFF_V.extent(1) >= 1 ? m.SUS_DIFF_V(1) : 0.0;
    // The horizontal setting picks the wording for both directions; settings other than the two
    // uniform ones write no line here.
    if (gc.suspendedHorizontal().uniformCoefficients()) {
        put(R"L(/ 20X "拡散係数（直接入力・全領域一定） ：" "　　　水平方向　＝　" F12.3 "　、　　鉛直方向　＝　" E12.4)L",
            {horizontal, vertical});
    } else if (gc.suspendedHorizontal().uniformRatios()) {
        put(R"L(/ 20X "拡散係数（" "渦動粘性系数に対する比率・全領域一定） ：" "　　　水平方向　＝　" F12.3 "　、　　鉛直方向　＝　" E12.4)L",
            {horizontal, vertical});
    }
    // Per group by the kind that the density boundaries are listed by.
    for (I32 g = 1; g <= nbound; ++g) {
        // Kinds 0 to 3 are equilibrium supply, constant concentration per class, a discharge curve
        // and a share of another boundary. Any other kind is passed over without a record.
        const I32 kind = m.DEN_BND_TYPE(g);
        if (kind == 0) {
            put(R"L(/ 20X "開境界線　    －　" I5 5X "　　平衡給砂")L", {g});
        } else if (kind == 1) {
            FormatValues v{g};
            for (I32 i = 1; i <= std::min<I32>(gc.NSUS_CLASS, static_cast<I32>(m.BND_SUS_CONC.extent(2))); ++i) {
                v.add(m.BND_SUS_CONC(g, i));
            }
            put(R"L(/ 20X "開境界線　－　" I5 5X / 20X "浮遊砂濃度一定   mg/L" 20F13.5)L", v);
        } else if (kind == 2) {
            put(R"L(/ / 20X "開境界線　－　" I5 5X "流量－浮遊砂濃度　曲線　：")L", {g});
            // The record spells out the curve: with 2.5 and exponent -3, a discharge of 20 stands
            // for 2.5 * 0.001 * 400 = 1.
            put(R"L(/ 20X "  浮遊砂濃度 =" F5.1 " * 10 ** ( " I4 " ) * 流量 ** 2")L",
                {m.BND_QPS_SS(g), m.BND_IQS_SS(g)});
        } else if (kind == 3) {
            // The bed set-up has turned the percentage into a factor by now.
            put(R"L(/ 20X "開境界線　    －　" I5 5X / 20X "指定開境界線番号　" I5 / 20X "指定百分率　　　　" 10F10.2)L",
                {g, m.BND_LINN_ES(g), 100.0 * m.SUS_BND_RATIO(g)});
        }
    }
}

// The wind of layerflow: none, constant or a series.
void echoWindSeries(const Dimensions& d, const ModelArrays& m, const GlobalConditions& gc)
{
    if (gc.noWind()) put(R"L(/ 15X "風の影響を考慮しない")L");
    if (gc.constantWind()) {
        // A constant wind is entry 1 of the series arrays; direction precedes speed here and in
        // the series table.
        put(R"L(/ / 10X "水面剪断力（一定）" / 15X "水面上 10m での風向         =" F12.3 / 15X "水面上 10m での風速 (m/s)   =" F12.3)L",
            {m.WIND_SER_DIR(1), m.WIND_SER_SPEED(1)});
    }
    if (gc.windSeries()) {
        put(R"L(/ / 10X "水面剪断力（時系列データ）" / 21X "No.        時間        風向   風速(m/s)")L");
        const I32 n = std::min<I32>(d.NWIND_SERIES, static_cast<I32>(m.WIND_SER_TIME.extent(1)));
        for (I32 i = 1; i <= n; ++i) {
            put(R"L(15X I10 3F12.3)L", {i, m.WIND_SER_TIME(i), m.WIND_SER_DIR(i), m.WIND_SER_SPEED(i)});
        }
    }
}

// The model choices: density model, bed evolution, eddy viscosity, wind held
// per triangle and vegetation.
void echoModelChoices(const Dimensions& d, const ModelArrays& m, const GlobalConditions& gc, const EchoOptions& o)
{
    // Density model, bed evolution.
    if (gc.densityModelOff()) {
        put(R"L(/ 15X "密度流計算を行わない")L");
    } else {
        put(R"L(/ 15X "密度流計算を行う")L");
    }
    // With five eddy-viscosity methods there is no bed-evolution line.
    if (o.methods == EddyMethods::Three) {
        // The suspended-load switch is looked at only with the sediment model on; with the model
        // off, the line says that there is no bed evolution whatever that switch holds.
        if (!gc.sedimentModel()) {
            put(R"L(/ 15X "河床変動は行わない ")L");
        } else if (!gc.suspendedLoad()) {
            put(R"L(/ 15X "掃流砂のみの河床変動を行う ")L");
        } else {
            put(R"L(/ 15X "掃流砂と浮遊砂の河床変動を行う ")L");
        }
    }

    // Eddy viscosity: the line of the method, none for a number outside the numbering.
    const I32 method = gc.eddyMethod();
    // Numbers 1 and 2 mean the same method in both numberings and need no test of o.methods.
    if (method == 1) put(R"L(/ 15X "渦動粘性係数を　" Q " κ－εモデル（禰津・中川簡易モデル） " Q " " "にて設定")L");
    if (method == 2) put(R"L(/ 15X "渦動粘性係数を　" Q "　０－方程式 " Q " " "にて設定")L");
    // Method 3 is mixing length under Five but direct input under Three, so these two lines depend
    // on the numbering. The direct-input line below goes through eddyTable for the same reason.
    if (o.methods == EddyMethods::Five) {
        if (method == 3) put(R"L(/ 15X "渦動粘性係数を　" Q " 混合距離にて設定 " Q " ")L");
        if (method == 4) put(R"L(/ 15X "渦動粘性係数を" " " Q " Smagorinsky モデルにて設定 " Q " ")L");
    }
    if (eddyTable(method, o.methods) == EddyTable::Direct)
        put(R"L(/ 15X "渦動粘性係数を　" Q " 直接入力する " Q " ")L");

    // Wind held per triangle: one line.
    if (o.heldWind) {
        if (gc.constantWind() || gc.windSeries()) {
            put(R"L(/ 15X "風の影響を考する")L");
        } else {
            put(R"L(/ 15X "風の影響を考慮しない")L");
        }
    }

    // Vegetation: the elements with a vegetation coefficient.
    I32 vegetated = 0;
    for (I32 e = 1; e <= std::min<I32>(d.NELEM, static_cast<I32>(m.VEG_COEF.extent(1))); ++e) {
        // Counts any coefficient that is not exactly 0, negative ones included. The count is shown
        // only if one of the two vegetation models is on.
        if (m.VEG_COEF(e) != 0.0) ++vegetated;
    }
    if (gc.treeDensityVegetation()) {
        put(R"L(/ 15X "植生等による抵抗を「樹木密度」として考慮する" / 30X "考慮する要素数　：　" I5)L", {vegetated});
    } else if (gc.permeabilityVegetation()) {
        put(R"L(/ 15X "植生等による抵抗を「透過係数」として考慮する" / 30X "考慮する要素数　：　" I5)L", {vegetated});
    } else {
        put(R"L(/ 15X "植生等による抵抗を考慮しない")L");
    }
}

// The tidal constituents of the open boundaries, with the phases per node.
void echoTides(const ModelArrays& m, const GlobalConditions& gc, I32 nbound)
{
    // Tides.
    for (I32 k = 1; k <= std::min<I32>(gc.NTIDE_BC, static_cast<I32>(m.TIDE_GROUP.extent(1))); ++k) {
        // Two indices are in play: k is the row of the tide tables, g the open boundary that this
        // row belongs to. Only BND_NNODE is read with g.
        const I32 g = m.TIDE_GROUP(k);
        const I32 n = std::min<I32>(m.TIDE_COUNT(k), static_cast<I32>(m.T_PERIOD.extent(2)));
        FormatValues head{g};
        for (I32 c = 1; c <= n; ++c) head.add(c);
        put(R"L(/ 13X "開境界線番号" I5 "　：　　潮汐条件" / 37X 10( "   分潮 " I2 ))L", head);
        FormatValues period, amplitude, mean;
        for (I32 c = 1; c <= n; ++c) {
            period.add(m.T_PERIOD(k, c));
            amplitude.add(m.AMPLITUDE(k, c));
            mean.add(m.AVRG_WELE(k, c));
        }
        put(R"L(/ 20X "周期（時間）   = " 10F10.3)L", period);
        put(R"L(20X "振幅(m)        = " 10F10.3)L", amplitude);
        put(R"L(20X "平均潮位(m)  　= " 10F10.3 / 20X "位相 ")L", mean);
        put(R"L(20X "位相 ")L");
        // The group number comes from the tide table and may lie outside 1..nbound; the node count
        // is then 0 and the phase lines are skipped, instead of BND_NNODE being read out of range.
        const I32 nodes =
            g >= 1 && g <= nbound ? std::min<I32>(m.BND_NNODE(g), static_cast<I32>(m.TIDE_NODES.extent(2))) : 0;
        for (I32 i = 1; i <= nodes; ++i) {
            FormatValues v{m.TIDE_NODES(k, i)};
            for (I32 c = 1; c <= n; ++c) v.add(m.TIDE_PHASE_NODE(k, i, c));
            // More than ten phases continue under the first one.
            put(R"L(22X "節点番号 =" I5 10F10.2 : / ( 37X 10F10.2 : ))L", v);
        }
    }
}

// The level and discharge series and the H-Q parameters of the open boundaries.
void echoBoundarySeries(const ModelArrays& m, const GlobalConditions& gc, I32 nbound)
{
    // Level series.
    for (I32 k = 1; k <= std::min<I32>(gc.NLEVEL_BC, static_cast<I32>(m.LEVEL_GROUP.extent(1))); ++k) {
        put(R"L(/ 13X "開境界線番号   " I5 "　：　　時系列水位")L", {m.LEVEL_GROUP(k)});
        // One entry fewer than the stored length is listed: a length of 25 gives 24 lines. A
        // length of 0 or 1 gives the heading alone.
        const I32 n = std::min<I32>(m.LEVEL_SER_LEN(k) - 1, static_cast<I32>(m.TIME_EL_OUT.extent(2)));
        for (I32 j = 1; j <= n; ++j) {
            put(R"L(20X "時間 = " F12.3 "　：　　水位 = " F12.3)L", {m.TIME_EL_OUT(k, j), m.ELV_OUT(k, j)});
        }
    }

    // Discharge series.
    for (I32 k = 1; k <= std::min<I32>(gc.NDISCH_BC, static_cast<I32>(m.DISCH_GROUP.extent(1))); ++k) {
        const I32 g = m.DISCH_GROUP(k);
        // A group outside 1..nbound gets -1, which matches neither branch, so its series is left
        // out altogether. Offsets are removed first, so types 3, 13 and 23 are all listed as a
        // discharge series.
        const I32 kind = g >= 1 && g <= nbound ? reducedKind(m.BND_TYPE(g)) : -1;
        const I32 n = std::min<I32>(m.DISCH_SER_LEN(k) - 1, static_cast<I32>(m.HYDRO_TIME.extent(2)));
        if (kind == 3) {
            put(R"L(/ 13X "開境界線番号　　" I5 "　：  　時系列流量ハイドロ")L", {g});
            for (I32 j = 1; j <= n; ++j) {
                put(R"L(20X "時間 = " F12.3 "　：    流量 = " F12.5)L", {m.HYDRO_TIME(k, j), m.HYDRO_QQ(k, j)});
            }
        } else if (kind == 5) {
            // Level and discharge share the times of HYDRO_TIME, so each line takes the same j
            // from all three tables.
            put(R"L(/ 13X "開境界線番号　　" I5 "　：　　時系列水位　・　時系列流量ハイドロ")L", {g});
            for (I32 j = 1; j <= n; ++j) {
                put(R"L(20X "時間 = " F12.3 "　：    水位 = " F12.5 "　：    流量 = " F12.5)L",
                    {m.HYDRO_TIME(k, j), m.DISCH_SERIES_LEVEL(k, j), m.HYDRO_QQ(k, j)});
            }
        }
    }

    // H-Q parameters.
    for (I32 k = 1; k <= std::min<I32>(gc.NHQ_BC, static_cast<I32>(m.HQ_GROUP.extent(1))); ++k) {
        put(R"L(/ 13X "開境界線番号" I5 "　：　　H - Q パラメーター" / / 15X "PARAMETER A = " F10.3 5X "PARAMETER B = " F10.3)L",
            {m.HQ_GROUP(k), m.H_Q_PARM_A(k), m.H_Q_PARM_B(k)});
    }
}

// Walks the inflow points row by row, each with its own series length. INFLOW_NQ is used in full
// here, unlike the boundary series lengths, from which 1 is taken. Temperature and chlorinity are
// one value per point, so they follow the series once, and only with the density model on.
void echoInflowPoints(const ModelArrays& m, const GlobalConditions& gc)
{
    // Inflow and outflow points.
    if (gc.inflowPointsOn()) {
        put(R"L(/ / 10X "閉境界からの流入出条件")L");
        for (I32 p = 1; p <= std::min<I32>(gc.NINFLOW, static_cast<I32>(m.INFLOW_NODE.extent(1))); ++p) {
            put(R"L(/ 15X "節点番号 =" I7)L", {m.INFLOW_NODE(p)});
            const I32 n = std::min<I32>(m.INFLOW_NQ(p), static_cast<I32>(m.INFLOW_QTIME.extent(2)));
            for (I32 j = 1; j <= n; ++j) {
                put(R"L(20X "時間 = " F12.3 "     流量 = " F12.3)L", {m.INFLOW_QTIME(p, j), m.INFLOW_Q(p, j)});
            }
            if (gc.densityModel()) {
                put(R"L(/ 20X "流入水温 (℃)    = " F12.3 / 20X "流入塩素量 (‰)　= " F12.3)L",
                    {m.INFLOW_TEMP(p), m.INFLOW_CHLOR(p)});
            }
        }
    }
}

} // namespace

// The kind loses its offset, picks a name and is brought to exactly 40 bytes, the width of the A40
// field that receives it. Kind 26 gives the name of 6; -1 and 30 (reduced to 10) fall outside the
// table and give blanks. The result is already CP932, so callers must pass it on as raw text and
// not convert it again.
std::string boundaryKindName(std::int32_t kind)
{
    static const char* const names[] = {"　 　  　　開境界指定無し         ", "　 　  　　潮位変動を指定         ",
                                        "　 　  　　水位変動を指定         ", " 　　  　　断面流量を指定         ",
                                        "   　　　H - Q 曲線を指定         ", "  水位変動・断面流量を指定        ",
                                        "水位変動を指定（流入時は流速一様）", "   節点毎の水位変動を指定       "};
    const I32 k = reducedKind(kind);
    std::string bytes = k >= 0 && k <= 7 ? solver::toCp932(names[k]) : std::string();
    bytes.resize(40, ' ');
    return bytes;
}

void ECHO_RUN_CONDITIONS(const Dimensions& d, const ModelArrays& m, const GlobalConditions& gc, const EchoOptions& o)
{
    // The full layer count; the limit of 12 applies inside echoDensity only.
    const I32 L = d.NLAYER;

    // Title, counts.
    put(R"L(/ / 10X A256)L", {padded(gc.TITLE, 256)});
    put(R"L(/ / / 10X "層数　　　　　     = " I5 / 10X "総要素数　　　     = " I5 / 10X "総節点数　　       = " I5 / 10X "総陸境界節点数     = " I5 / 10X "開境界線数　　　   = " I5 / 10X "総開境界節点数　   = " I5)L",
        {L, d.NELEM, d.NNODE, gc.NCODE1, gc.NBOUND, gc.NCODE2});

    // Layer interfaces.
    if (gc.fixedInterfaces()) put(R"L(/ / 10X "境界層　：　固定")L");
    if (gc.sectionInterfaces()) put(R"L(/ / 10X "境界層　：　断面間内挿方式の可動式")L");
    if (gc.nodeInterfaces()) put(R"L(/ / 10X "境界層　：　節点ごとの可動式")L");

    // Times, print steps.
    put(R"L(/ / / 15X "計算開始時間      = " F15.3 / 15X "タイムステップ    = " F15.3 / 15X "計算ステップ数　  = " I15)L",
        {gc.START_TIME, gc.DT, gc.NSTEP});
    put(R"L(/ / / 10X "計算結果の出力条件" / 15X "出力開始時間ステップ" I10 "　ステップ" / 15X "出力終了時間ステップ" I10 "　ステップ" / 15X "出力ステップ間隔    " I10 "　ステップ")L",
        {gc.PRN_STEP1, gc.PRN_STEPN, gc.PRN_DSTEP});

    // Restart and plot files.
    if (gc.restartInputOn()) put(R"L(/ / / 10X "初期条件を     Restart File から読み込む")L");
    if (gc.restartOutputOn()) put(R"L(/ / / 10X "最終ステップを Restart File 書き込む　　")L");
    if (gc.plotFileOn()) {
        put(R"L(/ / / 10X "プロッター用ファイルへの出力パラメーター" / 15X "出力開始時間ステップ" I10 "　ステップ" / 15X "出力終了時間ステップ" I10 "　ステップ" / 15X "出力ステップ間隔    " I10 "　ステップ")L",
            {gc.PLT_STEP1, gc.PLT_STEPN, gc.PLT_DSTEP});
    }

    echoModelChoices(d, m, gc, o);

    // Constants.
    put(R"L(/ / / 10X "重力加速度　　　　　　　　　 = " F10.3 / 10X "地理的緯度　　　　　　　　　 = " F10.3 / 10X "コリオリパラメーター         = " E12.4)L",
        {gc.GRAVITY, gc.LATITUDE, gc.CORIOLIS});

    // Layers.
    put(R"L(/ / 28X 10( "  第" I3 " 層" ))L", numbers(1, L));
    // With the density model on this record is dropped, and echoDensity lists initial temperature
    // and chlorinity by layer where they are given that way.
    if (!gc.densityModel()) {
        FormatValues v;
        for (I32 k = 1; k <= std::min<I32>(L, static_cast<I32>(m.DEN_INT.extent(1))); ++k) v.add(m.DEN_INT(k));
        put(R"L(10X "初期密度　　　：　" 10F10.3)L", v);
    }
    {
        FormatValues v;
        // Thicknesses are listed for all layers but the last: three layers show two values, and a
        // single layer has none.
        for (I32 k = 1; k <= std::min<I32>(L - 1, static_cast<I32>(m.LAY_DEP.extent(1))); ++k) v.add(m.LAY_DEP(k));
        put(R"L(10X "各層の厚さ　　：　" 10F10.3)L", v);
    }

    // Wind series (layerflow).
    if (!o.heldWind) echoWindSeries(d, m, gc);

    // 18., 19. Open boundaries with their kind names and nodes.
    const I32 nbound = std::min<I32>(gc.NBOUND, static_cast<I32>(m.BND_NNODE.extent(1)));
    put(R"L(/ / / 10X "開境界")L");
    for (I32 g = 1; g <= nbound; ++g) {
        const I32 n = std::min<I32>(m.BND_NNODE(g), static_cast<I32>(m.BND_NODES.extent(2)));
        // The count printed is BND_NNODE itself, while the list of nodes below it is limited to
        // what BND_NODES can hold.
        put(R"L(/ / 10X " 　節点数 　　= " I5 5X "境界条件 = " A40 / 10X " 　節点番号　 = ")L",
            {m.BND_NNODE(g), FormatValue::rawText(boundaryKindName(m.BND_TYPE(g)))});
        FormatValues nodes;
        for (I32 i = 1; i <= n; ++i) nodes.add(m.BND_NODES(g, i));
        put(R"L(25X 10I10)L", nodes);
    }

    // nbound goes along so that the helpers can check a group number from their own tables before
    // reading BND_NNODE or BND_TYPE with it.
    echoTides(m, gc, nbound);
    echoBoundarySeries(m, gc, nbound);
    echoInflowPoints(m, gc);

    // Density model, at most 12 layers.
    if (gc.densityModel()) echoDensity(d, m, gc, o);

    // Sediment settings.
    if (gc.sedimentModel()) echoSediment(m, gc);
}

void echoRunConditions(const Dimensions& d, const ModelArrays& m, const EchoGrid& grid, const GlobalConditions& gc,
                       const EchoOptions& o)
{
    // ECHO_RUN_CONDITIONS does not test the print switch itself, so calling it directly writes its
    // records even with the print file off.
    if (!gc.printFileOn()) return;
    ECHO_RUN_CONDITIONS(d, m, gc, o);
    if (gc.waterQualityAsked()) ECHO_WQ_PARAMETERS(d, m, gc, o);
    if (gc.settingsListing()) ECHO_WQ_SETTINGS(d, m, grid, gc, o);
}

} // namespace layerflow
