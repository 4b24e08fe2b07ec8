/*
 * Writes the model's settings to a listing as fixed-width tables: nodes, elements, density, water
 * quality and sediment, in that order. ECHO_WQ_SETTINGS builds one SettingsEcho per call and runs
 * its five table methods; the last three look at the global conditions before they write. A table
 * is a head sent through put(), then rows whose values are gathered in the shared buffer v_ and
 * sent through line(). Rows go through a record with just the fields to be filled, so the values
 * pushed and the fields of that record have to agree in number and order. Tables with layers side
 * by side stop at eight layers.
 */
#include "layerflow/output/Echo.h"

#include "PrintRecords.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace layerflow {

namespace {

using I32 = std::int32_t;
using solver::FastRecord;
using solver::FastValue;
using solver::FormatValues;
using Real2 = solver::FArray<double, 2>;

// ---- Layouts of the node and element tables ----

const char* const kNodeHead =
    R"L(/ / "　節点番号　　コード　    　Ｘ座標     　　Ｙ座標 " "　　　水深　　地盤高　　エリア　節点領域")L";
// Eight fields, the last for the layer group. nodes() spells out the seven-field form by hand, so
// a change of width or order here has to be made there as well.
const char* const kNodeLine = "2I10 2F15.3 2F10.3 2I10";
const char* const kElemHead =
    R"L(/ / 100X 30X "内　部　摩　擦　係　数" / 2X "要素番号" 6X "要　素　構　成　節　点" 4X ":      面積     摩擦係数 渦動粘性係数" "  :  樹木密度 パラメータ  :" 8( " 第" I3 " 層 " ))L";
const char* const kElemHeadShear =
    R"L(/ / 100X 30X "内　部　摩　擦　係　数" / 2X "要素番号" 6X "要　素　構　成　節　点" 4X ":      面積     せん断力 渦動粘性係数" "  :  樹木密度 パラメータ  :" 8( " 第" I3 " 層 " ))L";
// Element rows by wind switch (0 or not) and vegetation (present or not).
const char* const kElemCalmVeg = R"L(4I10 "  :" F12.3 F12.4 F12.4 "  : " F10.4 F10.2 "  :" 20X "  :" 8F10.4)L";
// elements() cuts the last six characters, "8F10.4", off the chosen row layout and puts the real
// number of interface fields in their place. Each element row layout therefore has to end in
// exactly that text, with nothing after it.
const char* const kElemWindVeg = R"L(4I10 "  :" F12.3 F12.4 F12.4 "  : " F10.4 F10.2 "  :" 8F10.4)L";
// The first 20X stands in for F10.4 F10.2, which are also 20 columns wide, so rows without
// vegetation keep their later columns in line with rows that have it.
const char* const kElemCalm = R"L(4I10 "  :" F12.3 F12.4 F12.4 "  : " 20X "  :" 20X "  :" 8F10.4)L";
const char* const kElemWind = R"L(4I10 "  :" F12.3 F12.4 F12.4 "  : " 20X "  :" 8F10.4)L";
// With the wind of every element (layerflow_zonewind): its heads, and the
// rows with the speed and direction where ICON(14) is not 0.
const char* const kElemHeadWind =
    R"L(/ / 100X 30X "内　部　摩　擦　係　数" / 2X "要素番号" 6X "要　素　構　成　節　点" 4X ":      面積     摩擦係数 渦動粘性係数" "  :  樹木密度 パラメータ  :      風速      風向  :" 8( " 第" I3 " 層 " ))L";
const char* const kElemHeadShearWind =
    R"L(/ / 100X 30X "内　部　摩　擦　係　数" / 2X "要素番号" 6X "要　素　構　成　節　点" 4X ":      面積     せん断力 渦動粘性係数" "  :  樹木密度 パラメータ  :      風速      風向  :" 8( " 第" I3 " 層 " ))L";
const char* const kElemVegWind = R"L(4I10 "  :" F12.3 F12.4 F12.4 "  : " F10.4 F10.2 "  :" 2F10.3 "  :" 8F10.4)L";
// The blank 20X replaces the two vegetation fields; the 2F10.3 after it takes the wind pair. The
// calm layouts hold 20X in the place of that pair, so both kinds of row fit the same heads.
const char* const kElemBareWind = R"L(4I10 "  :" F12.3 F12.4 F12.4 "  : " 20X "  :" 2F10.3 "  :" 8F10.4)L";

// Density model.
const char* const kDenInitHead =
    R"L(/ / "水温・塩素濃度の初期値を水域毎可変とする" / / "　節点番号" 8( 8X "第" I3 " 層" 4X ))L";
const char* const kDenInitUnits = R"L(10X 8( "      水温    塩素量" ) / 10X 8( "      (℃)     (‰) " ))L";
const char* const kDenInitLine = "I10 8( F10.3 F10.3 )";
const char* const kDenDiffHead = R"L(/ / "密度の拡散係数を水域毎可変とする" / "　要素番号" 8( 12X "第" I5 " 層" 2X ))L";
const char* const kDenDiffUnits = R"L(10X 8( "  :     水平(X)  鉛直(Z)" ))L";
const char* const kDenDiffLine = R"L(I10 8( "  : " 2F10.3 ))L";
const char* const kDenRatioHead =
    R"L(/ / "密度の拡散係数を渦動粘性係数に対する" "倍率を指定し、水域毎可変とする" / / 5X "　要素番号     水平(X)    鉛直(Z)")L";
const char* const kRatioLine = "5X I10 2F12.3";

// Water quality.
const char* const kWqDiffHead =
    R"L(/ / "拡散係数を水域毎可変とする" / "　要素番号" 8( 12X "第" I5 " 層" 2X ) / 10X 8( "  :     水平(X)  鉛直(Z)" ))L";
const char* const kWqDiffLine = R"L(5X I10 8( "  :" 2F12.3 ))L";
const char* const kWqRatioHead =
    R"L(/ / "拡散係数をを渦動粘性係数に対する倍率を指定し、" "水域毎可変とする" / / 5X "　要素番号     水平(X)    鉛直(Z)")L";
const char* const kCodInitHead =
    R"L(/ / "初期濃度（g/m**3）を水域毎可変とする" / / 5X "　節点番号" 10( " 第" I3 " 層 " ) / 15X 10( "（g/m**3）" ))L";
const char* const kCodInitLine = "5X I10 20F10.4";
const char* const kCodParamHead = R"L(/ / "各種パラメーター" / / 30X 7( 12X " 第" I5 5X "層" 11X ))L";
const char* const kCodParamUnits =
    R"L(10X "　要素番号   底面溶出" "    浄化係数  内部生産量    沈降速度 " 7( " :   浄化係数  内部生産量    沈降速度 " ) / 20X " （g/m**2/s）    （1/s）  （g/m**3/s）   （m/s）" 7( " :   （1/s）   （g/m**3/s）    （m/s）" ))L";
// The first four E fields are the bed value and the three rates of layer 1; each of the seven
// groups after them holds the three rates of one deeper layer, which makes eight layers.
const char* const kCodParamLine = R"L(10X I10 4E12.4 7( " :" 3E12.4 ))L";
const char* const kSimpleInitTitle = R"L(/ / "初期濃度を水域毎可変とする")L";
const char* const kSimpleInitHead =
    R"L(/ / 5X "第" I3 "  層 " / 10X "　節点番号  " "     COD    無機態リン  有機態リン " " 無機態窒素  有機態窒素  溶存酸素量" / 21X 6( "  （g/m**3）" ))L";
const char* const kSimpleInitLine = "10X I10 6F12.4";
const char* const kSimpleParamHead1 =
    R"L(/ / "各種パラメーターを水域毎可変とする" / / 5X " 第　１　層" / 40X "有機態(COD) " 32X "有機態リン" 13X "無機態リン" 17X "有機態窒素" 13X "無機態窒素" 17X "溶存酸素量" / 10X " 要素番号 " "   浄化係数    沈降速度    底面溶出 " " :   生産速度    浄化係数    沈降速度    底面溶出 " " :   生産速度    浄化係数    沈降速度    底面溶出 " " :   生産速度    消費速度    底泥消費 " / 20X "     （1/s）     （m/s）（g/m**2/s）" " :     （1/s）     （1/s）     （m/s）（g/m**2/s）" " :     （1/s）     （1/s）     （m/s）（g/m**2/s）" " :     （1/s）     （1/s）  （g/m2/s）")L";
// Fifteen value fields after the element number, filled completely only when the COD production is
// given. simple() has its own fourteen-field text for the other case, so the two have to be
// changed together.
const char* const kSimpleParamLine1 = R"L(10X I10 4E12.3 " :" 4E12.3 " :" 4E12.3 " :" 3E12.3)L";
const char* const kSimpleParamHeadK =
    R"L(/ 5X " 第" I3 " 層 " / 32X " 有機態(COD)" 28X "有機態リン" 28X "有機態窒素" 20X "溶存酸素量" / 10X " 要素番号 " "   浄化係数    沈降速度  :" 2( "   生産速度    浄化係数    沈降速度  :" ) "   生産速度    消費速度" / 20X "    （1/s）     （m/s） :" 2( "     （1/s）     （1/s）     （m/s） :" ) "     （1/s）     （1/s）")L";
// Eleven value fields, four fewer than for layer 1 because the four bed values are missing. The
// ten-field form is written out in simple().
const char* const kSimpleParamLineK = R"L(10X I10 3E12.3 " :" 3E12.3 " :" 3E12.3 " :" 2E12.3)L";
// The simple model on COD (layerflow_zonewind): the COD production heads
// the tables.
const char* const kCodParamHead1 =
    R"L(/ / "各種パラメーターを水域毎可変とする" / / 5X " 第　１　層" / 40X "有機態(COD) " 32X "有機態リン" 13X "無機態リン" 17X "有機態窒素" 13X "無機態窒素" 17X "溶存酸素量" / 10X " 要素番号 " "   生産速度    浄化係数    沈降速度    底面溶出 " " :   生産速度    浄化係数    沈降速度    底面溶出 " " :   生産速度    浄化係数    沈降速度    底面溶出 " " :   生産速度    消費速度    底泥消費 " / 20X "     （1/s）     （1/s）     （m/s）（g/m**2/s）" " :     （1/s）     （1/s）     （m/s）（g/m**2/s）" " :     （1/s）     （1/s）     （m/s）（g/m**2/s）" " :     （1/s）     （1/s）  （g/m2/s）")L";
const char* const kCodParamHeadK =
    R"L(/ 5X " 第" I3 " 層 " / 32X " 有機態(COD)" 28X "有機態リン" 28X "有機態窒素" 20X "溶存酸素量" / 10X " 要素番号 " 3( "   生産速度    浄化係数    沈降速度  :" ) "   生産速度    消費速度" / 20X 3( "     （1/s）     （1/s）     （m/s） :" ) "     （1/s）     （1/s）")L";
const char* const kDetailedInitTitle =
    R"L(/ / "初期濃度（g/m**3）を水域毎可変とする" / / 5X "植物プランクトン初期条件 （mg/m**3）")L";
const char* const kZooInitTitle = R"L(/ / 5X "動物プランクトン初期条件 （mg/m**3）")L";
const char* const kPlanktonLayerHead =
    R"L(/ / 8X "第" I3 "  層" / 10X "　節点番号 " 6( "     種番号 " ) / 10X 6( I10 2X ))L";
// The six value fields are the reason why detailed() lists at most six groups of plankton.
const char* const kPlanktonInitLine = "10X I10 6F12.5";
const char* const kConstituentTitle = R"L(/ / 5X "リン・窒素・ＤＯ 初期条件 （g/m**3）")L";
const char* const kConstituentHead =
    R"L(/ / 5X "第" I3 "  層" / / 10X "　節点番号  " " 無機態リン  D_有機リン  P_有機リン " " 無機態窒素  D_有機窒素  P_有機窒素 " " 溶存酸素量 ")L";
const char* const kConstituentLine = "10X I10 7F12.4";
const char* const kDetailedParamHead =
    R"L(/ / 33X "リ  ン" 32X "窒  素" 17X "溶存酸素量" / 10X "　節点番号" 2( "    沈降速度  巻上げ割合  底面溶出量" ) "   消費速度 ")L";
const char* const kDetailedParamLine = "10X I10 9E12.4";

// Sediment.
const char* const kBedHead =
    R"L(/ / " 粒径別含有率" / / "　　　節点　洗堀限界　　安息角" "　交換層厚　中央粒径" 20( "    粒　径" ) / 50X 20F10.3)L";
// Four bed values and up to 20 class contents fill at most 24 of the 25 fields; sediment() caps
// the classes at 20.
const char* const kBedLine = "I10 25F10.3";
const char* const kBedLayerNumber = R"L(/ / " 第" I10 "   層")L";
const char* const kBedLayerHead =
    R"L(/ / " 粒径別含有率" / / "　　　節点　　　層厚　中央粒径" 20( "    粒　径" ) / 30X 20F10.3)L";
const char* const kBedLayerLine = "I10 22F10.3";
const char* const kSusDiffHead =
    R"L(/ / 5X "浮遊砂の拡散係数" / 10X "　要素番号　　水平(X) 　　水平(Y) " "　　鉛直(Z)")L";
const char* const kSusDiffLine = "10X I10 2F12.3 E12.3";

// A value record written with a layout of exactly the fields its values
// fill, which writes what the full layout writes with those values (the
// text after the last value up to the next field included); kept per text.
const FastRecord& sized(const std::string& layout)
{
    // The cache lives as long as the program and drops no entry. Callers keep the returned
    // references while they ask for further layouts, as elements() does with two; this works
    // because map insertion moves no element and each record sits in its own heap object.
    static std::map<std::string, std::unique_ptr<FastRecord>> cache;
    auto it = cache.find(layout);
    // The record is built only the first time a text is seen. The key is the exact text, so two
    // layouts that differ by a single blank get separate records.
    if (it == cache.end()) it = cache.emplace(layout, std::make_unique<FastRecord>(layout)).first;
    return *it->second;
}

// "nF10.4"-like items: n fields, or nothing when n is 0.
std::string fields(I32 n, const char* form) { return n > 0 ? " " + std::to_string(n) + form : std::string(); }

// n repetitions of a group and, when n is short of `full`, the text that
// opens the next repetition.
std::string groups(I32 n, I32 full, const std::string& group, const std::string& opening)
{
    std::string s;
    // With n = 3, full = 8 and the group "  : " 2F10.3 this gives 3( "  : " 2F10.3 ), and the next
    // line adds one more "  : " as the start of the fourth group. With n = 8 nothing is added;
    // with n = 0 only the opening text remains.
    if (n > 0) s = " " + std::to_string(n) + "( " + group + " )";
    if (n < full) s += " " + opening;
    return s;
}

// Keeps references to the caller's data and copies none of it, so the object must not outlive the
// arguments of its constructor. The public methods don't depend on each other's results; the order
// of the calls only sets the order of the tables.
class SettingsEcho {
public:
    SettingsEcho(const Dimensions& d, const ModelArrays& m, const EchoGrid& grid, const GlobalConditions& gc,
                 const EchoOptions& o)
        : d_(d), m_(m), grid_(grid), gc_(gc), o_(o), L_(d.NLAYER), L8_(std::min<I32>(d.NLAYER, 8))
    {}

    void nodes();
    void elements();
    void density();
    void waterQuality();
    void sediment();

private:
    void put(const char* layout, const FormatValues& values = {}) { out_.record(layout, values); }
    void line(const FastRecord& r, const char* layout)
    {
        // Takes both the record that matches the values and the full layout text. The buffer is
        // emptied afterwards, so no value of this row can slip into the next one.
        out_.line(r, layout, v_.data(), v_.size());
        v_.clear();
    }
    // Entries of a model array's rows that exist: rows 1..min(count, rows).
    template <typename A>
    static I32 rows(I32 count, const A& a)
    {
        // Keeps the row loops inside the array: a count of 10 with a first extent of 7 gives 7,
        // and a negative count gives 0, so that the loops from 1 don't run. Only the first extent
        // is looked at; layers and classes need their own limits.
        return std::max<I32>(0, std::min<I32>(count, static_cast<I32>(a.extent(1))));
    }

    void singleSubstance();
    void simple();
    void codParameters();
    void simpleParamValues(I32 e, I32 k, const Real2* codProduction);
    void detailed();

    const Dimensions& d_;
    const ModelArrays& m_;
    const EchoGrid& grid_;
    const GlobalConditions& gc_;
    const EchoOptions& o_;
    // L_ is the true number of layers, L8_ the number shown side by side: 12 layers give L_ = 12
    // and L8_ = 8. Tables that write one block per layer can use L_, because their width does not
    // grow with the layers.
    const I32 L_, L8_;
    Listing out_;
    // Values of the row being built, shared by all methods. Its storage is reused from row to row.
    std::vector<FastValue> v_;
};

void SettingsEcho::nodes()
{
    const ModelArrays& m = m_;
    // The layer group needs both at least two layers and section interfaces. The same flag picks
    // the record and decides whether the eighth value is pushed, which keeps the two in step.
    const bool group = L_ >= 2 && gc_.sectionInterfaces();
    // Without the layer group the record ends after the area.
    const FastRecord& r = sized(group ? kNodeLine : "2I10 2F15.3 2F10.3 I10");
    put(kNodeHead);
    // Only the coordinates and the node codes limit the rows; the depth, bed level and area arrays
    // are read with the same index and have to be at least as long.
    const I32 n = std::min<I32>({d_.NNODE, static_cast<I32>(grid_.NODE_X.extent(1)), rows(d_.NNODE, m.NODE_CODE)});
    for (I32 j = 1; j <= n; ++j) {
        v_ = {j, m.NODE_CODE(j), grid_.NODE_X(j), grid_.NODE_Y(j), m.DEPTH_INIT(j), m.BED_ELEV(j), m.LAY_AREA(j)};
        if (group) v_.push_back(m.NODE_LAY_GROUP(j));
        line(r, kNodeLine);
    }
}

void SettingsEcho::elements()
{
    const ModelArrays& m = m_;
    // Layers have one interface fewer than their number: 3 layers show 2, and a single layer shows
    // none, in which case the field list below becomes empty.
    const I32 faces = L8_ - 1; // layer interfaces shown
    // Each element's wind (layerflow_zonewind): two more columns.
    const bool elementWind = o_.ELEM_WIND_SPEED && o_.ELEM_WIND_DIR;
    if (elementWind) {
        put(gc_.frictionCoefficientModes() ? kElemHeadShearWind : kElemHeadWind, numbers(1, faces));
    } else {
        put(gc_.frictionCoefficientModes() ? kElemHeadShear : kElemHead, numbers(1, faces));
    }
    const bool calm = gc_.noWind();
    // Calm is tested first, so a run with element winds but the wind switched off still gets the
    // wide heads, with blanks under speed and direction.
    const char* const vegLayout = calm ? kElemCalmVeg : elementWind ? kElemVegWind : kElemWindVeg;
    const char* const bareLayout = calm ? kElemCalm : elementWind ? kElemBareWind : kElemWind;
    const bool windColumns = elementWind && !calm;
    const std::string iface = fields(faces, "F10.4");
    // For 3 layers the trailing "8F10.4" is replaced by " 2F10.4". The records for rows with and
    // without vegetation are both prepared here, since the choice changes from element to element.
    const FastRecord& veg = sized(std::string(vegLayout).substr(0, std::string(vegLayout).size() - 6) + iface);
    const FastRecord& bare = sized(std::string(bareLayout).substr(0, std::string(bareLayout).size() - 6) + iface);
    I32 n = std::min<I32>(d_.NELEM, static_cast<I32>(grid_.ELEM_N1.extent(1)));
    // The wind arrays limit the rows only when their values are printed. In a calm run they are
    // not read, so a short array must not shorten the table.
    if (windColumns) n = std::min({n, rows(n, *o_.ELEM_WIND_SPEED), rows(n, *o_.ELEM_WIND_DIR)});
    for (I32 e = 1; e <= n; ++e) {
        v_ = {e,
              grid_.ELEM_N1(e),
              grid_.ELEM_N2(e),
              grid_.ELEM_N3(e),
              m.ELEM_AREA(e),
              m.ELEM_MANNING(e),
              m.EDY_PAR_H(e, 1)};
        // Any coefficient other than exactly zero counts as vegetation. The flag decides both the
        // values pushed here and the record used below; if the two differed, all later values
        // would land in the wrong columns.
        const bool vegetated = m.VEG_COEF(e) != 0.0;
        if (vegetated) {
            v_.push_back(m.VEG_COEF(e));
            v_.push_back(m.VEG_TOP(e));
        }
        // The wind pair has to come after the vegetation and before the interface coefficients, as
        // the fields of the row layouts are filled from left to right.
        if (windColumns) {
            v_.push_back((*o_.ELEM_WIND_SPEED)(e));
            v_.push_back((*o_.ELEM_WIND_DIR)(e));
        }
        for (I32 k = 1; k <= faces; ++k) v_.push_back(m.INTER_STRESS_COEF(e, k));
        if (vegetated) {
            line(veg, vegLayout);
        } else {
            line(bare, bareLayout);
        }
    }
}

void SettingsEcho::density()
{
    const ModelArrays& m = m_;
    if (!gc_.densityModel()) return;
    if (gc_.densityRegionInitial()) {
        put(kDenInitHead, numbers(1, L8_));
        put(kDenInitUnits);
        // Two fields per layer, temperature then salinity, in the order of the pushes below: 3
        // layers give six fields after the node number.
        const FastRecord& r = sized("I10" + fields(2 * L8_, "F10.3"));
        for (I32 j = 1; j <= rows(d_.NNODE, m.TTT_INT); ++j) {
            v_ = {j};
            for (I32 k = 1; k <= L8_; ++k) {
                v_.push_back(m.TTT_INT(j, k));
                v_.push_back(m.SAL_INT(j, k));
            }
            line(r, kDenInitLine);
        }
    }
    // Row count for both diffusion tables. It uses the density model's own element count, not
    // NELEM as the element table does.
    const I32 nelem = rows(d_.NELEM_DEN, m.DEN_DIFF_H1);
    if (gc_.densityHorizontal().groupCoefficients()) {
        put(kDenDiffHead, numbers(1, L8_));
        put(kDenDiffUnits);
        const FastRecord& r = sized("I10" + groups(L8_, 8, R"L("  : " 2F10.3)L", R"L("  : ")L"));
        for (I32 e = 1; e <= nelem; ++e) {
            v_ = {e};
            for (I32 k = 1; k <= L8_; ++k) {
                v_.push_back(m.DEN_DIFF_H1(e, k));
                v_.push_back(m.DEN_DIFF_V(e, k));
            }
            line(r, kDenDiffLine);
        }
    } else if (gc_.densityHorizontal().groupRatios()) {
        put(kDenRatioHead);
        const FastRecord& r = printLayout(kRatioLine);
        for (I32 e = 1; e <= nelem; ++e) {
            // The ratio table has no layer columns, so only the entries of layer 1 are shown. The
            // three values fill the layout completely and no shortened record is needed.
            v_ = {e, m.DEN_DIFF_H1(e, 1), m.DEN_DIFF_V(e, 1)};
            line(r, kRatioLine);
        }
    }
}

void SettingsEcho::waterQuality()
{
    const ModelArrays& m = m_;
    if (!gc_.waterQualityAsked()) return;
    // Serves the two diffusion tables only; the model tables called from the switch work out their
    // own row counts.
    const I32 nelem = rows(d_.NELEM_WQ, m.WQ_DIFF_HX);
    if (gc_.qualityHorizontal().groupCoefficients()) {
        put(kWqDiffHead, numbers(1, L8_));
        const FastRecord& r = sized("5X I10" + groups(L8_, 8, R"L("  :" 2F12.3)L", R"L("  :")L"));
        for (I32 e = 1; e <= nelem; ++e) {
            v_ = {e};
            for (I32 k = 1; k <= L8_; ++k) {
                v_.push_back(m.WQ_DIFF_HX(e, k));
                v_.push_back(m.WQ_DIFF_V(e, k));
            }
            line(r, kWqDiffLine);
        }
    } else if (gc_.qualityHorizontal().groupRatios()) {
        put(kWqRatioHead);
        const FastRecord& r = printLayout(kRatioLine);
        for (I32 e = 1; e <= nelem; ++e) {
            v_ = {e, m.WQ_DIFF_HX(e, 1), m.WQ_DIFF_V(e, 1)};
            line(r, kRatioLine);
        }
    }
    // The diffusion table comes first whichever model runs. Each model method then checks
    // separately for initial values and for parameters, so either table can appear without the
    // other.
    switch (gc_.qualityModel()) {
    case WaterQualityModel::None: break;
    case WaterQualityModel::Single: singleSubstance(); break;
    case WaterQualityModel::Simple: simple(); break;
    case WaterQualityModel::Detailed: detailed(); break;
    }
}

void SettingsEcho::singleSubstance()
{
    const ModelArrays& m = m_;
    if (gc_.qualityGroupInitial()) {
        put(kCodInitHead, numbers(1, L8_));
        const FastRecord& r = sized("5X I10" + fields(L8_, "F10.4"));
        for (I32 j = 1; j <= rows(d_.NNODE, m.COD_INIT); ++j) {
            v_ = {j};
            for (I32 k = 1; k <= L8_; ++k) v_.push_back(m.COD_INIT(j, k));
            line(r, kCodInitLine);
        }
    }
    if (gc_.qualityGroupPass() == WaterQualityModel::Single) {
        put(kCodParamHead, numbers(1, L8_));
        put(kCodParamUnits);
        // Layer 1 is covered by the fixed 4E12.4, which leaves L8_ - 1 groups. With 3 layers the
        // row has the element, the bed value and 3 x 3 rates: 11 values for I10, 4E12.4 and two
        // groups of 3E12.4.
        const FastRecord& r = sized("10X I10 4E12.4" + groups(L8_ - 1, 7, R"L(" :" 3E12.4)L", R"L(" :")L"));
        for (I32 e = 1; e <= rows(d_.NELEM, m.BRG_COD); ++e) {
            v_ = {e, m.BRG_COD(e)};
            for (I32 k = 1; k <= L8_; ++k) {
                v_.push_back(m.DCY_COD(e, k));
                v_.push_back(m.PRC_COD(e, k));
                v_.push_back(m.WSC_COD(e, k));
            }
            line(r, kCodParamLine);
        }
    }
}

void SettingsEcho::simple()
{
    const ModelArrays& m = m_;
    if (gc_.qualityGroupInitial()) {
        put(kSimpleInitTitle);
        const FastRecord& r = printLayout(kSimpleInitLine);
        const I32 n = std::min(rows(d_.NNODE, m.COD_INIT), rows(d_.NNODE, m.RIN6_INIT));
        // layerflow_zonewind lists at most 8 layers.
        for (I32 k = 1; k <= (o_.heldWind ? L8_ : L_); ++k) {
            put(kSimpleInitHead, {k});
            for (I32 j = 1; j <= n; ++j) {
                v_ = {j,
                      m.COD_INIT(j, k),
                      m.RIN6_INIT(j, k),
                      m.RON6_INIT(j, k),
                      m.TIN6_INIT(j, k),
                      m.TON6_INIT(j, k),
                      m.DO6_INIT(j, k)};
                line(r, kSimpleInitLine);
            }
        }
    }
    // A given COD production array selects the tables with one more column; without it the same
    // rates are written through the shorter records below.
    if (gc_.qualityGroupPass() == WaterQualityModel::Simple && o_.COD6_PRC) {
        codParameters();
    } else if (gc_.qualityGroupPass() == WaterQualityModel::Simple) {
        const I32 n = std::min(rows(d_.NELEM, m.BRG_COD), rows(d_.NELEM, m.BRG_RIN6));
        // Fourteen values in fifteen fields: the last stays empty.
        put(kSimpleParamHead1);
        const FastRecord& first = sized(R"L(10X I10 4E12.3 " :" 4E12.3 " :" 4E12.3 " :" 2E12.3)L");
        for (I32 e = 1; e <= n; ++e) {
            simpleParamValues(e, 1, nullptr);
            line(first, kSimpleParamLine1);
        }
        // Ten values in eleven fields.
        const FastRecord& later = sized(R"L(10X I10 3E12.3 " :" 3E12.3 " :" 3E12.3 " :" E12.3)L");
        for (I32 k = 2; k <= L8_; ++k) {
            put(kSimpleParamHeadK, {k});
            for (I32 e = 1; e <= n; ++e) {
                simpleParamValues(e, k, nullptr);
                line(later, kSimpleParamLineK);
            }
        }
    }
}

// One element's row of the simple model's rates in layer k (COD, RIN6, TNT6,
// DO6), led by the COD production by area when it is given. Layer 1 also
// carries each constituent's bed value; deeper layers do not.
void SettingsEcho::simpleParamValues(I32 e, I32 k, const Real2* codProduction)
{
    const ModelArrays& m = m_;
    const bool bed = k == 1;
    // The order of the pushes is the order of the columns. Layer 1 gives 14 values after the
    // element number and a deeper layer 10; the COD production adds one to each, for 15 and 11. A
    // value added here needs a field in the matching layouts of simple() and codParameters().
    v_ = {e};
    if (codProduction) v_.push_back((*codProduction)(e, k));
    v_.push_back(m.DCY_COD(e, k));
    v_.push_back(m.WSC_COD(e, k));
    if (bed) v_.push_back(m.BRG_COD(e));
    v_.push_back(m.PRC_RIN6(e, k));
    v_.push_back(m.DCY_RIN6(e, k));
    v_.push_back(m.WSC_RIN6(e, k));
    if (bed) v_.push_back(m.BRG_RIN6(e));
    v_.push_back(m.PRC_TNT6(e, k));
    v_.push_back(m.DCY_TNT6(e, k));
    v_.push_back(m.WSC_TNT6(e, k));
    if (bed) v_.push_back(m.BRG_TNT6(e));
    v_.push_back(m.PRC_DO6(e, k));
    v_.push_back(m.DCY_DO6(e, k));
    if (bed) v_.push_back(m.CNB_DO6(e));
}

// The parameters of the simple model on COD by area: layer 1 with the
// fifteen values of its heads, the layers 2..min(NLAYER, 8) with eleven.
void SettingsEcho::codParameters()
{
    const ModelArrays& m = m_;
    // Dereferenced without a test: simple() calls this method only when the pointer is set.
    const Real2& prc = *o_.COD6_PRC;
    const I32 n = std::min({rows(d_.NELEM, m.BRG_COD), rows(d_.NELEM, m.BRG_RIN6), rows(d_.NELEM, prc)});
    put(kCodParamHead1);
    const FastRecord& first = sized(kSimpleParamLine1);
    for (I32 e = 1; e <= n; ++e) {
        simpleParamValues(e, 1, &prc);
        line(first, kSimpleParamLine1);
    }
    const FastRecord& later = sized(kSimpleParamLineK);
    // The layers also stop at the second extent of the production array: with L8_ = 8 and an
    // extent of 5, the layers 2 to 5 are written.
    for (I32 k = 2; k <= std::min<I32>(L8_, static_cast<I32>(prc.extent(2))); ++k) {
        put(kCodParamHeadK, {k});
        for (I32 e = 1; e <= n; ++e) {
            simpleParamValues(e, k, &prc);
            line(later, kSimpleParamLineK);
        }
    }
}

void SettingsEcho::detailed()
{
    const ModelArrays& m = m_;
    const I32 n = rows(d_.NNODE, m.RIN10_INIT);
    if (gc_.qualityGroupInitial()) {
        // Shared by phytoplankton and zooplankton, whose arrays run over node, layer and group. A
        // group count of zero still writes the layer heads and the node numbers, without values.
        const auto plankton = [&](const solver::FArray<double, 3>& a, I32 count) {
            const I32 groupCount = std::max<I32>(0, std::min<I32>({count, static_cast<I32>(a.extent(3)), 6}));
            const FastRecord& r = sized("10X I10" + fields(groupCount, "F12.5"));
            for (I32 k = 1; k <= L_; ++k) {
                put(kPlanktonLayerHead, {k});
                for (I32 j = 1; j <= n; ++j) {
                    v_ = {j};
                    for (I32 g = 1; g <= groupCount; ++g) v_.push_back(a(j, k, g));
                    line(r, kPlanktonInitLine);
                }
            }
        };
        put(kDetailedInitTitle);
        plankton(m.CHL10_INIT, d_.NPHYTO);
        put(kZooInitTitle);
        plankton(m.ZPN10_INIT, d_.NZOO);
        put(kConstituentTitle);
        const FastRecord& r = printLayout(kConstituentLine);
        // All layers are listed, not just eight, because each one starts a new block under its own
        // head.
        for (I32 k = 1; k <= L_; ++k) {
            put(kConstituentHead, {k});
            for (I32 j = 1; j <= n; ++j) {
                v_ = {j,
                      m.RIN10_INIT(j, k),
                      m.RDO10_INIT(j, k),
                      m.RPO10_INIT(j, k),
                      m.TNI10_INIT(j, k),
                      m.TNDO10_INIT(j, k),
                      m.TNPO10_INIT(j, k),
                      m.DO10_INIT(j, k)};
                line(r, kConstituentLine);
            }
        }
    }
    if (gc_.qualityGroupPass() == WaterQualityModel::Detailed) {
        put(kDetailedParamHead);
        // Seven values in nine fields.
        const FastRecord& r = sized("10X I10 7E12.4");
        // n already carries the limit from RIN10_INIT, so this table has no more rows than that
        // array even when the initial values are not listed.
        for (I32 j = 1; j <= rows(n, m.WSCD_RIN10); ++j) {
            v_ = {j,
                  m.WSCD_RIN10(j),
                  m.SPO_RIN10(j),
                  m.BRG_RIN10(j),
                  m.WSCD_TNT10(j),
                  m.SPO_TNT10(j),
                  m.BRG_TNT10(j),
                  m.BED_DO_NODE(j)};
            line(r, kDetailedParamLine);
        }
    }
}

// The graded bed (at least two classes): per node the first bed layer's
// scour limit, repose angle, thickness, median diameter and class contents;
// with ISDM = 1 the deeper layers' thickness, median diameter (the
// content-weighted class diameter) and contents. Then the suspended-load
// diffusion per element.
void SettingsEcho::sediment()
{
    const ModelArrays& m = m_;
    if (!gc_.sedimentModel()) return;
    // The smallest of four limits, so that neither the 20 class columns nor the two arrays are
    // overrun. The same number sizes the heads, the records and the value loops.
    const I32 grains = std::max<I32>(0, std::min<I32>({gc_.NGRAIN, 20, static_cast<I32>(m.GRAIN_DIAM.extent(1)),
                                                       static_cast<I32>(m.BED_FRACTION.extent(2))}));
    const I32 n = rows(d_.NNODE, m.BED_FRACTION);
    // With fewer than two classes the bed tables are left out, but the suspended-load part further
    // down is still reached.
    if (grains >= 2) {
        FormatValues diameters;
        for (I32 i = 1; i <= grains; ++i) diameters.add(m.GRAIN_DIAM(i));
        put(kBedHead, diameters);
        const FastRecord& r = sized("I10" + fields(4 + grains, "F10.3"));
        for (I32 j = 1; j <= n; ++j) {
            // For the first layer the mean diameter is taken from MEAN_DIAM; for the deeper layers
            // it is worked out from the class contents.
            v_ = {j, m.MOVABLE_DEPTH(j), m.BED_ANGLE(j), m.BED_LAYER_THICK(j, 1), m.MEAN_DIAM(j)};
            for (I32 i = 1; i <= grains; ++i) v_.push_back(m.BED_FRACTION(j, i, 1));
            line(r, kBedLine);
        }
        if (gc_.separateBedDistributions()) {
            const FastRecord& deeper = sized("I10" + fields(2 + grains, "F10.3"));
            // A deeper layer needs both its contents and its thickness, so the shorter of the two
            // arrays decides. If either holds one layer only, the loop from 2 writes nothing.
            const I32 layers = std::min<I32>(static_cast<I32>(m.BED_FRACTION.extent(3)),
                                             static_cast<I32>(m.BED_LAYER_THICK.extent(2)));
            for (I32 b = 2; b <= layers; ++b) {
                put(kBedLayerNumber, {b});
                put(kBedLayerHead, diameters);
                for (I32 j = 1; j <= n; ++j) {
                    double median = 0.0;
                    // Contents of 0.25 and 0.75 with diameters 1.0 and 2.0 give 0.25 + 1.5 = 1.75.
                    // The sum is not divided by the total content, so it is a weighted mean only
                    // where the contents are fractions that add up to 1.
                    for (I32 i = 1; i <= grains; ++i) median += m.BED_FRACTION(j, i, b) * m.GRAIN_DIAM(i);
                    v_ = {j, m.BED_LAYER_THICK(j, b), median};
                    for (I32 i = 1; i <= grains; ++i) v_.push_back(m.BED_FRACTION(j, i, b));
                    line(deeper, kBedLayerLine);
                }
            }
        }
    }
    if (!gc_.suspendedLoad()) return;
    if (gc_.suspendedHorizontal().groupCoefficients()) {
        put(kSusDiffHead);
        const FastRecord& r = printLayout(kSusDiffLine);
        for (I32 e = 1; e <= rows(d_.NELEM, m.SUS_DIFF_H); ++e) {
            v_ = {e, m.SUS_DIFF_H(e), m.SUS_DIFF_H2(e), m.SUS_DIFF_V(e)};
            line(r, kSusDiffLine);
        }
    } else if (gc_.suspendedHorizontal().groupRatios()) {
        put("");
    }
}

} // namespace

void ECHO_WQ_SETTINGS(const Dimensions& d, const ModelArrays& m, const EchoGrid& grid, const GlobalConditions& gc,
                      const EchoOptions& o)
{
    // The object lives for this call only, so the references it holds stay valid throughout.
    // Changing the order of the calls below changes the order of the tables in the listing.
    SettingsEcho echo(d, m, grid, gc, o);
    echo.nodes();
    echo.elements();
    echo.density();
    echo.waterQuality();
    echo.sediment();
}

} // namespace layerflow
