/*
 * Writes the result tables of a run: hydraulics with or without COD, the simple and detailed
 * water-quality models, and bed load with suspended sediment. Each PRINT function opens a Listing,
 * writes its time, derives node values where needed and then goes through the nodes in
 * fixed-column records. Layout strings are kept at the top; those of the regular tables are parsed
 * once into a shared Records object. A data line and its blank line have the same width, and a
 * node without data keeps its place in the table. The clock in the headings can be replaced by the
 * caller.
 */
#include "layerflow/output/Listings.h"

#include "PrintRecords.h"

#include "layerflow/core/PrintFile.h"

#include <solver/TextFile.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <utility>
#include <vector>

namespace layerflow {

namespace {

using I32 = std::int32_t;
using solver::FastRecord;
using solver::FastValue;
using solver::Layout;

// ---- Layouts of the print file ----

const char* const kTimeRecord = R"L(/ / " TIME=" F10.2 "  SEC")L";
// A8 holds the eight characters of a time such as 07:05:09 from timeOfDay.
const char* const kClockRecord = R"L(/ 5X " PRINTING TIME AT        : " A8)L";

// Headings.
const char* const kHydSurfHead =
    R"L(/ / 1X "　第　１　層　（表層）" / / 18X "　流        速　　" 8X " :" 11X "流　　量　 　    :" / 6X "節点" 5X "U-成分" 5X "V-成分  :" 5X "U-成分" 7X "V-成分    :" "　　　層厚       水深  水位変動量" "　水位（地盤高）  節点" / 16X "(m/s)" 6X "(m/s)" "  :" 4X "(m**3/s)" 5X "(m**3/s)   :" 7X "(m)" 7X "(m)" 7X "(cm)" 8X "(m)")L";
// Headings for lower layers start with an I4 field and need the layer number as a value; the
// surface headings carry the fixed text for layer 1 and take none.
const char* const kHydLayerHead =
    R"L(/ / "　第" I4 "　層" / / 20X "流          速" 12X " :" 10X "流      量" 8X "：" / 6X "節点" 5X "U-成分" 5X "V-成分" 6X "W-成分   :" 5X "U-成分" 7X "V-成分    :      層厚       節点" / 16X "(m/s)" 6X "(m/s)" 7X "(m/s)   :" 4X "(m**3/s)" 5X "(m**3/s)   :       (m)")L";
const char* const kHydDenSurfHead =
    R"L(/ / 1X "　第　１　層　（表層）" / / 19X "流        速　" " :" 11X "流　　量　 　    :" 45X " ：" 15X "密        度" / 6X "節点" 5X "U-成分" 5X "V-成分  :" 5X "U-成分" 7X "V-成分    :" "　　　層厚  　　水深  水位変動量" "      水位    ：　　 密度　  　 水温     塩素量 " "      節点" / 16X "(m/s)" 6X "(m/s)" "  :" 4X "(m**3/s)" 5X "(m**3/s)   :" 7X "(m)" 7X "(m)" 7X "(cm)" 8X "(m)" "    ： (Kg/m**3)      (℃)       (‰)")L";
const char* const kHydDenLayerHead =
    R"L(/ / "　第" I4 "　層" / / 20X "流          速" 12X " :" 10X "流      量" 19X " :" 12X "密     　　度" / 6X "節点" 5X "U-成分" 5X "V-成分" 6X "W-成分   :" 5X "U-成分" 7X "V-成分        層厚    :" 6X "密度　　   水温　　 塩素量       節点" / 16X "(m/s)" 6X "(m/s)" 7X "(m/s)   :" 4X "(m**3/s)" 5X "(m**3/s)  " 6X "(m)    ： (Kg/m**3)     (℃)       (‰)")L";
const char* const kCodSurfHead =
    R"L(/ / 1X "　第　１　層　（表層）" / / 18X "　流        速　　" 8X " :" 11X "流　　量　 　    :" / 6X "節点" 5X "U-成分" 5X "V-成分  :" 5X "U-成分" 7X "V-成分    :" "　　　層厚  水位変動量" "　水位（地盤高）   濃度(COD)  節点" / 16X "(m/s)" 6X "(m/s)" "  :" 4X "(m**3/s)" 5X "(m**3/s)   :" 7X "(m)" 7X "(cm)" 8X "(m)" "     (mg/L)")L";
const char* const kCodLayerHead =
    R"L(/ / "　第" I4 "　層" / / 20X "流          速" 12X " :" 10X "流      量" 8X "：" / 6X "節点" 5X "U-成分" 5X "V-成分" 6X "W-成分   :" 5X "U-成分" 7X "V-成分    :      層厚  :  濃度(COD)      節点" / 16X "(m/s)" 6X "(m/s)" 7X "(m/s)   :" 4X "(m**3/s)" 5X "(m**3/s)   :       (m)" "  :     (mg/L)")L";
const char* const kCodDenSurfHead =
    R"L(/ / 1X "　第　１　層　（表層）" / / 18X "　流        速  :" 11X "流　　量　 　    :" 34X " ：" 10X "密        度" / 6X "節点" 5X "U-成分" 5X "V-成分  :" 5X "U-成分" 7X "V-成分    :" "　　　層厚  水位変動量" "      水位   ：　　 密度　  　 水温     塩素量 " "  :  濃度(COD)      節点" / 16X "(m/s)" 6X "(m/s)" "  :" 4X "(m**3/s)" 5X "(m**3/s)   :" 7X "(m)" 7X "(cm)" 8X "(m)" "   ： (kg/m**3)       (℃)       (‰)" "  :     (mg/L)")L";
const char* const kCodDenLayerHead =
    R"L(/ / "　第" I4 "　層" / / 20X "流          速             :" 10X "流      量" 18X ":" 10X "密     　　度" / 6X "節点" 5X "U-成分" 5X "V-成分" 6X "W-成分   :" 5X "U-成分" 7X "V-成分        層厚  :" 7X "密度　    水温　　 塩素量   : 濃度(COD)" "        節点" / 16X "(m/s)" 6X "(m/s)" 7X "(m/s)   :" 4X "(m**3/s)" 5X "(m**3/s)  " 6X "(m)  ：  (kg/m**3)      (℃)       (‰)" "  :     (mg/L)")L";
const char* const kSimpleSurfHead =
    R"L(/ / 1X "　第　１　層　（表層）" / 6X "節点" "  有機態(COD)  :" "    全リン   無機態リン   有機態リン   :" "    全窒素   無機態窒素   有機態窒素   :" "   溶存酸素量　　　節点" / 11X "      (mg/L)  : " "    (mg/L)       (mg/L)       (mg/L)  : " "    (mg/L)       (mg/L)       (mg/L)  : " "      (mg/L)")L";
const char* const kSimpleLayerHead =
    R"L(/ / "　第" I4 "　層" / 6X "節点" "  有機態(COD)  :" "    全リン   無機態リン   有機態リン   :" "    全窒素   無機態窒素   有機態窒素   :" "   溶存酸素量　　　節点" / 11X "      (mg/L)  : " "    (mg/L)       (mg/L)       (mg/L)  : " "    (mg/L)       (mg/L)       (mg/L)  : " "      (mg/L)")L";
const char* const kDetailedHead =
    R"L(/ / 6X "節点" 8X "COD  :" "    全リン " 8X "I-P " 7X "P-OP " 7X "D-OP  :" "    全窒素 " 8X "I-N " 7X "P-ON " 7X "D-ON  :  溶存酸素量    浮遊物質" 5X "節点" / 10X "      (mg/L) :" "     (mg/L) " "     (mg/L)      (mg/L)      (mg/L) :" "     (mg/L) " "     (mg/L)      (mg/L)      (mg/L) :" "     (mg/L)      (mg/L)")L";
const char* const kBedHead =
    R"L(/ / "  BED  LOAD  TRANSPORT     TIME=" F10.2 "  SEC" / / 14X "河床面流速" 12X "流砂量ベクトル" / "  NODE" 5X "U-COMP" 5X "V-COMP" 7X "U-COMP" 7X "V-COMP" 3X "初期河床高" "    河床高   河床変動量     全変動量" "   浮遊砂濃度   巻上げ速度   基準点濃度" "   浮遊砂量　全浮遊砂量      NODE" / 12X "(m/s)" 6X "(m/s)" 5X "(m**2/s)" 5X "(m**2/s)" 10X "(m)" 7X "(m)" 10X "(m)" 10X "(m)" 10X "(m)" 7X "(mg/L)")L";
const char* const kPhytoHead = R"L(/ / "　第" I4 "　層" / / 2X "植物プランクトン濃度  (mg/m**3)" / "    種番号" 6I12)L";
const char* const kZooHead = R"L(/ / 2X "動物プランクトン濃度  (mg/m**3)" / "    種番号" 6I12)L";
const char* const kNodeHead = R"L(/ 6X "節点")L";
const char* const kGrainHead =
    R"L(/ / " 粒径別含有率" / 20X 20( "    粒　径" ) / "　　　節点　交換層厚　中央粒径" 20F10.3)L";
const char* const kBedLayerHead = R"L(/ / " 第" I10 "   層")L";
const char* const kSuspendedHead =
    R"L(/ / " 浮遊砂濃度　　　　　第" I4 "　層" / / "　　　節点" 20( "      粒　径 " ) / 10X 20F13.3)L";

// Data and blank lines.
const char* const kHydSurfLine = R"L(I10 2F11.4 "  :" 2( 1PE13.4 ) "  :" 4F11.4 I10)L";
// The gap equals the width of the data between the two node numbers: 22 + 3 + 26 + 3 + 44 = 98
// columns. The blank layouts of the tables below follow the same rule, so a wider data field needs
// a wider gap here.
const char* const kHydSurfBlank = "I10 98X I10";
const char* const kHydLayerLine = R"L(I10 2F11.4 1PE13.4 "  :" 2( 1PE13.4 ) "  :" F11.4 I10)L";
const char* const kHydLayerBlank = "I10 78X I10";
const char* const kHydDenSurfLine = R"L(I10 2F11.4 "  :" 2( 1PE13.4 ) "  :" 4F11.4 "  :" 3F11.3 I10)L";
// The density columns add a separator of 3 and three fields of 11: 98 + 36 = 134.
const char* const kHydDenSurfBlank = "I10 134X I10";
const char* const kHydDenLayerLine = R"L(I10 2F11.4 1PE13.4 "  :" 2( 1PE13.4 ) F11.4 "  :" 3F11.4 I10)L";
const char* const kHydDenLayerBlank = "I10 111X I10";
const char* const kCodSurfLine = R"L(I10 2F11.4 "  :" 2( 1PE13.4 ) "  :" 3F11.4 "  :" F11.4 I10)L";
const char* const kCodSurfBlank = "I10 101X I10";
const char* const kCodLayerLine = R"L(I10 2F11.4 1PE13.4 "  :" 2( 1PE13.4 ) 2( "  :" F11.4 ) I10)L";
// Here the data between the node numbers take 22 + 13 + 3 + 26 + 2 x 14 = 92 columns.
const char* const kCodLayerBlank = "I10 92X I10";
const char* const kCodDenSurfLine = R"L(I10 2F11.4 "  :" 2( 1PE13.4 ) "  :" 3F11.4 "  :" 3F11.3 "  :" F11.4 I10)L";
const char* const kCodDenSurfBlank = "I10 137X I10";
const char* const kCodDenLayerLine = R"L(I10 2F11.4 1PE13.4 "  :" 2( 1PE13.4 ) F11.4 "  :" 3F11.4 "  :" F11.4 I10)L";
const char* const kCodDenLayerBlank = "I10 125X I10";
const char* const kSimpleLine = R"L(I10 F13.4 "  :" F11.4 2( 1PE13.4 ) "  :" F11.4 2( 1PE13.4 ) "  :" F13.4 I10)L";
const char* const kSimpleBlank = "I10 109X I10";
const char* const kPlanktonLine = "I10 6( 1PE12.4 )";
// The 12-column fields match the 6I12 group numbers in the plankton headings.
const char* const kNodeOnly = "I10";
const char* const kDetailedLine = R"L(I10 F12.4 " :" F11.4 3( 1PE12.4 ) " :" F11.4 3( 1PE12.4 ) " :" F12.4 F12.4 I10)L";
// 12 + 2 + 11 + 36 + 2 + 11 + 36 + 2 + 24 = 136 columns between the node numbers.
const char* const kDetailedBlank = "I10 136X I10";
const char* const kBedSusLine = "I6 2F11.5 2( 1PE13.4 ) 3X 2F10.3 7( 1PE13.4 ) I10";
const char* const kBedLine = "I6 2F11.5 2( 1PE13.4 ) 3X 2F10.3 2( 1PE13.4 ) 40X I10";
// Up to 20 classes this writes as I10 22F10.3; further classes continue on
// lines of 20.
const char* const kGrainLine = "I10 2F10.3 20( F10.3 )";
const char* const kSuspendedLine = "I10 20( 1PE13.4 )";

// The value records of the tables, parsed once.
struct Records {
    // The members take their layouts from the constants above, so a layout is changed there and
    // not here. kGrainLine and kSuspendedLine have no member because their tables go through
    // Listing::record with a list built per node.
    const FastRecord BedLine{kBedLine};
    const FastRecord BedSusLine{kBedSusLine};
    const FastRecord CodDenLayerBlank{kCodDenLayerBlank};
    const FastRecord CodDenLayerLine{kCodDenLayerLine};
    const FastRecord CodDenSurfBlank{kCodDenSurfBlank};
    const FastRecord CodDenSurfLine{kCodDenSurfLine};
    const FastRecord CodLayerBlank{kCodLayerBlank};
    const FastRecord CodLayerLine{kCodLayerLine};
    const FastRecord CodSurfBlank{kCodSurfBlank};
    const FastRecord CodSurfLine{kCodSurfLine};
    const FastRecord DetailedBlank{kDetailedBlank};
    const FastRecord DetailedLine{kDetailedLine};
    const FastRecord HydDenLayerBlank{kHydDenLayerBlank};
    const FastRecord HydDenLayerLine{kHydDenLayerLine};
    const FastRecord HydDenSurfBlank{kHydDenSurfBlank};
    const FastRecord HydDenSurfLine{kHydDenSurfLine};
    const FastRecord HydLayerBlank{kHydLayerBlank};
    const FastRecord HydLayerLine{kHydLayerLine};
    const FastRecord HydSurfBlank{kHydSurfBlank};
    const FastRecord HydSurfLine{kHydSurfLine};
    const FastRecord NodeOnly{kNodeOnly};
    const FastRecord PlanktonLine{kPlanktonLine};
    const FastRecord SimpleBlank{kSimpleBlank};
    const FastRecord SimpleLine{kSimpleLine};
};

// The object is built on the first call and reused afterwards. Initialisation of a local static
// runs once even if several threads arrive together.
const Records& records()
{
    static const Records r;
    return r;
}

// Holds the replacement clock. The reference lets setListingClock assign to the same object that
// timeOfDay reads; it starts empty, which means the system clock.
std::function<std::string()>& clockFunction()
{
    static std::function<std::string()> f;
    return f;
}

// Returns the text of the replacement clock if one is set, otherwise the local time as HH:MM:SS. A
// fixed clock makes the headings repeatable from run to run.
std::string timeOfDay()
{
    if (clockFunction()) return clockFunction()();
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills the caller's own structure, so no shared static buffer is involved.
    localtime_r(&now, &local);
    char buf[16];
    // Two digits with leading zeros keep the width constant: 7 h 5 min 9 s becomes 07:05:09, eight
    // characters plus the terminator.
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
    return buf;
}

// The time and clock records; with `console` also on standard output,
// first there.
void timeAndClock(Listing& out, double time, bool console)
{
    const solver::FormatValues t{time};
    // The clock is read once, so the console and the print file show the same time even if a
    // second passes between the writes.
    const solver::FormatValues c{timeOfDay()};
    if (console) solver::console().write(printLayout(kTimeRecord).layout(), t);
    out.record(kTimeRecord, t);
    // The time record is flushed before the clock record goes to either output.
    out.flush();
    if (console) solver::console().write(printLayout(kClockRecord).layout(), c);
    out.record(kClockRecord, c);
    out.flush();
}

// Row j of a per-node model array, 0 past its rows (a switched-off model).
double at(const solver::FArray<double, 2>& a, I32 j, I32 k)
{
    // The test comes before the read, so an array with no rows gives 0.0 and is not touched. Lower
    // bounds are not tested: j and k must be at least 1.
    return j <= a.extent(1) && k <= a.extent(2) ? a(j, k) : 0.0;
}

// The hydraulic tables of both listings.
struct HydraulicTables {
    const char *surfHead, *surfLine, *surfBlank, *layerHead, *layerLine, *layerBlank;
};

} // namespace

// Opens a listing for a single record, for callers that have no table of their own.
void writePrintRecord(const char* layout, const solver::FormatValues& values)
{
    Listing out;
    out.record(layout, values);
}

// Takes over the given function for later headings. Passing an empty function brings back the
// system clock.
void setListingClock(std::function<std::string()> clock) { clockFunction() = std::move(clock); }

void setListingTap(ListingTap tap) { listingTap() = std::move(tap); }

// Lists velocities, discharges per unit width, thicknesses and levels, first for the surface and
// then for the layers below it. LAYER_MASK decides whether the surface line has data; below the
// surface NODE_NLAYER decides. The density flag selects heading, data line and blank line, and
// these three must agree.
void PRINT_HYDRAULICS(const Dimensions& d, const ModelArrays& m, const solver::FArray<I32, 2>& LAYER_MASK,
                      const GlobalConditions& gc)
{
    const Records& R = records();
    const I32 N = d.NNODE;
    const I32 L = d.NLAYER;
    const bool density = gc.densityModel();
    Listing out;
    timeAndClock(out, gc.TIME, true);

    // Derived node values: total depth, level, level change (cm).
    std::vector<double> D(static_cast<std::size_t>(N) + 1), Z(D.size()), C(D.size());
    // The vectors have N + 1 elements so that node numbers from 1 can be used as they are; element
    // 0 stays unused.
    for (I32 j = 1; j <= N; ++j) {
        // The surface layer counts with its current thickness H_SURF and the layers below with
        // LAYER_THICK. With 1.2 m at the surface and layers of 2.0 and 3.0 m, D is 6.2 m. The sum
        // covers L layers whatever NODE_NLAYER says.
        double depth = m.H_SURF(j);
        for (I32 k = 2; k <= L; ++k) depth += m.LAYER_THICK(j, k);
        D[j] = depth;
        // The level is the bottom of layer 1 plus its thickness: -1.0 + 1.2 = 0.2 m.
        Z[j] = m.H_SURF(j) + m.Z_BOT(j, 1);
        // The factor 100 turns metres into centimetres: a depth of 6.2 m against an initial 6.0 m
        // gives 20 cm.
        C[j] = 100.0 * (depth - m.DEPTH_INIT(j));
    }

    if (density) {
        out.record(kHydDenSurfHead);
    } else {
        out.record(kHydSurfHead);
    }
    for (I32 j = 1; j <= N; ++j) {
        const double h = m.H_SURF(j), u = m.U_VEL(j, 1), v = m.V_VEL(j, 1);
        if (LAYER_MASK(j, 1) != 1) {
            // The node number is given twice because it stands at both ends of the line.
            out.line(density ? R.HydDenSurfBlank : R.HydSurfBlank, {j, j});
        } else if (density) {
            // Discharge per unit width is velocity times thickness: 0.5 m/s over 1.2 m gives 0.6.
            // Density, temperature and chlorinity are read through at, so an array that was not
            // allocated shows as 0.
            out.line(R.HydDenSurfLine, {j, u, v, u * h, v * h, h, D[j], C[j], Z[j], at(m.DENSITY, j, 1),
                                        at(m.TEMPERATURE, j, 1), at(m.CHLORINITY, j, 1), j});
        } else {
            out.line(R.HydSurfLine, {j, u, v, u * h, v * h, h, D[j], C[j], Z[j], j});
        }
    }
    // Starts at layer 2 because the surface has its own table; with a single layer the loop does
    // not run.
    for (I32 k = 2; k <= L; ++k) {
        out.record(density ? kHydDenLayerHead : kHydLayerHead, {k});
        for (I32 j = 1; j <= N; ++j) {
            // The vertical velocity has its index one lower than the layer, so layer 2 shows
            // W_VEL(j, 1). These reads come before the test on NODE_NLAYER, which means the arrays
            // must cover N nodes and L layers even where a node has fewer.
            const double t = m.LAYER_THICK(j, k), u = m.U_VEL(j, k), v = m.V_VEL(j, k), w = m.W_VEL(j, k - 1);
            if (m.NODE_NLAYER(j) < k) {
                out.line(density ? R.HydDenLayerBlank : R.HydLayerBlank, {j, j});
            } else if (density) {
                out.line(R.HydDenLayerLine, {j, u, v, w, u * t, v * t, t, at(m.DENSITY, j, k), at(m.TEMPERATURE, j, k),
                                             at(m.CHLORINITY, j, k), j});
            } else {
                out.line(R.HydLayerLine, {j, u, v, w, u * t, v * t, t, j});
            }
        }
    }
}

// Lists the hydraulics together with the COD. Unlike PRINT_HYDRAULICS it smooths the surface
// thickness over the neighbours, leaves out the total depth, and takes the surface state from
// ACTIVE_LAYER. A first loop derives the node values for the tables that follow.
void PRINT_HYDRAULICS_COD(const Dimensions& d, const ModelArrays& m, const GlobalConditions& gc, const Constants& c)
{
    const Records& R = records();
    const I32 N = d.NNODE;
    const I32 L = d.NLAYER;
    const bool density = gc.densityModel();
    Listing out;
    timeAndClock(out, gc.TIME, true);

    // Surface thickness smoothed over the active neighbours, level, level
    // change (cm) and the discharges per unit width.
    std::vector<double> S(static_cast<std::size_t>(N) + 1, 0.0), Z(S.size()), C(S.size());
    solver::FArray<double, 2> qx(N, L), qy(N, L);
    const I32 width = static_cast<I32>(m.NODE_NBRS.extent(2));
    for (I32 j = 1; j <= N; ++j) {
        if (m.ACTIVE_LAYER(j, 1) == 1) {
            // Limited to the second extent of NODE_NBRS, so a larger neighbour count cannot lead
            // the loop past the stored entries.
            const I32 count = std::min(m.NODE_NNBR(j), width);
            double sum = 0.0;
            I32 used = 0;
            // Starts at entry 2, so the first entry in the node's row does not contribute to the
            // mean.
            for (I32 e = 2; e <= count; ++e) {
                const I32 n = m.NODE_NBRS(j, e);
                // Entries outside 1 to N are passed over before they are used as an index, and so
                // are neighbours whose surface is inactive, since their level would distort the
                // mean.
                if (n < 1 || n > N || m.ACTIVE_LAYER(n, 1) != 1) continue;
                sum += m.H_SURF(n) + m.Z_BOT(n, 1);
                ++used;
            }
            // Without an active neighbour the node keeps its own thickness; this also keeps the
            // division by used away from zero.
            if (m.NODE_NNBR(j) < 2 || used == 0) {
                S[j] = m.H_SURF(j);
            } else {
                const double mean = sum / used;
                // Averages the node's level with the mean level of the neighbours, then subtracts
                // the bottom to return to a thickness. A level of 0.0 over a bottom of -1.0 and a
                // neighbour mean of 0.2 give 0.1 + 1.0 = 1.1 m. HMIN is the lower limit.
                S[j] = std::max(c.HMIN, 0.5 * (m.H_SURF(j) + m.Z_BOT(j, 1) + mean) - m.Z_BOT(j, 1));
            }
        }
        Z[j] = m.Z_BOT(j, 1) + S[j];
        // The change is measured against LAYER_THICK of layer 1: a smoothed 1.1 m against 1.0 m
        // gives 10 cm.
        C[j] = 100.0 * (S[j] - m.LAYER_THICK(j, 1));
        // A single-layer run uses the smoothed thickness for the discharge. With several layers
        // LAYER_THICK is used throughout, including layer 1, although the table still prints S as
        // the surface thickness.
        if (L == 1) {
            qx(j, 1) = m.U_VEL(j, 1) * S[j];
            qy(j, 1) = m.V_VEL(j, 1) * S[j];
        } else {
            // Filled just down to the lowest layer of the node; the tables below print a blank
            // line for the deeper ones and do not read them.
            for (I32 k = 1; k <= std::min(m.NODE_NLAYER(j), L); ++k) {
                qx(j, k) = m.U_VEL(j, k) * m.LAYER_THICK(j, k);
                qy(j, k) = m.V_VEL(j, k) * m.LAYER_THICK(j, k);
            }
        }
    }

    out.record(density ? kCodDenSurfHead : kCodSurfHead);
    for (I32 j = 1; j <= N; ++j) {
        const double u = m.U_VEL(j, 1), v = m.V_VEL(j, 1), cod = at(m.COD, j, 1);
        // An inactive node has S = 0, so the level and change computed for it mean nothing; the
        // blank line keeps them out of the table.
        if (m.ACTIVE_LAYER(j, 1) != 1) {
            out.line(density ? R.CodDenSurfBlank : R.CodSurfBlank, {j, j});
        } else if (density) {
            out.line(R.CodDenSurfLine, {j, u, v, qx(j, 1), qy(j, 1), S[j], C[j], Z[j], at(m.DENSITY, j, 1),
                                        at(m.TEMPERATURE, j, 1), at(m.CHLORINITY, j, 1), cod, j});
        } else {
            out.line(R.CodSurfLine, {j, u, v, qx(j, 1), qy(j, 1), S[j], C[j], Z[j], cod, j});
        }
    }
    for (I32 k = 2; k <= L; ++k) {
        out.record(density ? kCodDenLayerHead : kCodLayerHead, {k});
        for (I32 j = 1; j <= N; ++j) {
            const double u = m.U_VEL(j, k), v = m.V_VEL(j, k), w = m.W_VEL(j, k - 1), t = m.LAYER_THICK(j, k);
            if (m.NODE_NLAYER(j) < k) {
                // Both flags matter here: density picks the table, and the node's layer count
                // picks data or blank.
                out.line(density ? R.CodDenLayerBlank : R.CodLayerBlank, {j, j});
            } else if (density) {
                out.line(R.CodDenLayerLine, {j, u, v, w, qx(j, k), qy(j, k), t, at(m.DENSITY, j, k),
                                             at(m.TEMPERATURE, j, k), at(m.CHLORINITY, j, k), at(m.COD, j, k), j});
            } else {
                out.line(R.CodLayerLine, {j, u, v, w, qx(j, k), qy(j, k), t, at(m.COD, j, k), j});
            }
        }
    }
}

// Lists COD, phosphorus, nitrogen and oxygen, with the surface first. The totals are computed here
// from the inorganic and organic parts.
void PRINT_WQ_SIMPLE(const Dimensions& d, const ModelArrays& m, const GlobalConditions& gc)
{
    const Records& R = records();
    const I32 N = d.NNODE;
    const I32 L = d.NLAYER;
    // Number of nodes that have water-quality values, limited by the rows of RIN6. Nodes beyond it
    // are still listed, with 0 for the totals.
    const I32 count = static_cast<I32>(std::min<std::int64_t>(d.NNODE_WQ6, m.RIN6.extent(1)));
    Listing out;
    // With false the time and clock go to the print file and not to the console.
    timeAndClock(out, gc.TIME, false);
    // Guards the direct reads in the totals below: the node must have a row and the layer must
    // exist there.
    const auto present = [&](I32 j, I32 k) { return j <= count && k <= m.NODE_NLAYER(j); };
    const auto data = [&](I32 j, I32 k) {
        // Total phosphorus is the sum of its two parts, 0.02 + 0.03 = 0.05, and nitrogen is
        // treated alike. The parts themselves go through at, which has its own range test.
        const double tp = present(j, k) ? m.RIN6(j, k) + m.RON6(j, k) : 0.0;
        const double tn = present(j, k) ? m.TIN6(j, k) + m.TON6(j, k) : 0.0;
        out.line(R.SimpleLine, {j, at(m.COD, j, k), tp, at(m.RIN6, j, k), at(m.RON6, j, k), tn, at(m.TIN6, j, k),
                                at(m.TON6, j, k), at(m.DO6, j, k), j});
    };
    out.record(kSimpleSurfHead);
    for (I32 j = 1; j <= N; ++j) {
        if (m.ACTIVE_LAYER(j, 1) == 1) {
            data(j, 1);
        } else {
            out.line(R.SimpleBlank, {j, j});
        }
    }
    for (I32 k = 2; k <= L; ++k) {
        out.record(kSimpleLayerHead, {k});
        for (I32 j = 1; j <= N; ++j) {
            // A layer below the node's lowest one gets the blank line, so the table has N lines in
            // each layer.
            if (m.NODE_NLAYER(j) < k) {
                out.line(R.SimpleBlank, {j, j});
            } else {
                data(j, k);
            }
        }
    }
}

// Lists the detailed model layer by layer: phytoplankton by group, zooplankton by group, then the
// constituents with COD and totals. The form argument is handed to planktonCod and affects just
// the plankton share of the COD.
void PRINT_WQ_DETAILED(const Dimensions& d, const ModelArrays& m, const GlobalConditions& gc, PlanktonCod form)
{
    const Records& R = records();
    const I32 N = d.NNODE;
    const I32 L = d.NLAYER;
    const I32 count = static_cast<I32>(std::min<std::int64_t>(d.NNODE_WQ10, m.RIN10.extent(1)));
    // The smallest of three sizes, because the groups index both the concentrations and the COD
    // ratios: 4 groups with ratios for 3 give 3. The zooplankton count follows the same rule.
    const I32 nphyto =
        static_cast<I32>(std::min<std::int64_t>({d.NPHYTO, m.CHL10.extent(3), m.CHL_COD_RATIO.extent(1)}));
    const I32 nzoo = static_cast<I32>(std::min<std::int64_t>({d.NZOO, m.ZPN10.extent(3), m.ZPN_COD_RATIO.extent(1)}));
    // Four factors in the order particulate P, dissolved P, particulate N, dissolved N, as used in
    // the COD sum below.
    const double* cr = gc.COD10_RATIOS;
    Listing out;
    timeAndClock(out, gc.TIME, false);

    for (I32 k = 1; k <= L; ++k) {
        // Phytoplankton, then zooplankton, by group.
        solver::FormatValues head{k};
        // The layer number comes first for the I4 field of kPhytoHead, followed by the group
        // numbers. The zooplankton heading has no layer field and therefore gets the numbers
        // alone.
        for (I32 g = 1; g <= nphyto; ++g) head.add(g);
        // One line per node: its groups' values in layer k, or the node alone
        // where the layer is absent.
        auto groupTable = [&](const auto& conc, I32 ngroup) {
            out.record(kNodeHead);
            for (I32 j = 1; j <= N; ++j) {
                // The count test stands beside the activity test because the arrays of this model
                // may hold fewer rows than there are nodes.
                if (m.ACTIVE_LAYER(j, k) != 1 || j > count) {
                    out.line(R.NodeOnly, {j});
                    continue;
                }
                // The braces create a list with one element, the node number. Parentheses would
                // ask for j elements instead.
                std::vector<FastValue> v{j};
                for (I32 g = 1; g <= ngroup; ++g) v.push_back(conc(j, k, g));
                out.line(R.PlanktonLine, v.data(), v.size());
            }
        };
        out.record(kPhytoHead, head);
        groupTable(m.CHL10, nphyto);
        out.record(kZooHead, numbers(1, nzoo));
        groupTable(m.ZPN10, nzoo);
        // Constituents with the COD and the totals of the present layers.
        out.record(kDetailedHead);
        for (I32 j = 1; j <= N; ++j) {
            if (m.ACTIVE_LAYER(j, k) != 1 || j > count) {
                out.line(R.DetailedBlank, {j, j});
                continue;
            }
            // The COD and the totals stay 0 where the layer is active but lies below NODE_NLAYER;
            // the constituents are still printed as stored.
            double cod = 0.0, tp = 0.0, tn = 0.0;
            if (k <= m.NODE_NLAYER(j)) {
                // With factors 10, 20, 1, 2 and concentrations 0.01, 0.02, 0.1, 0.05 the organic
                // part is 0.1 + 0.4 + 0.1 + 0.1 = 0.7. The shares of the two plankton kinds are
                // added to that.
                cod = cr[0] * m.RPO10(j, k) + cr[1] * m.RDO10(j, k) + cr[2] * m.TNPO10(j, k) + cr[3] * m.TNDO10(j, k) +
                      planktonCod(form, m.CHL10, m.CHL_COD_RATIO, j, k, nphyto) +
                      planktonCod(form, m.ZPN10, m.ZPN_COD_RATIO, j, k, nzoo);
                // The totals are the inorganic, particulate and dissolved parts; phosphorus and
                // nitrogen bound in plankton are not included.
                tp = m.RIN10(j, k) + m.RPO10(j, k) + m.RDO10(j, k);
                tn = m.TNI10(j, k) + m.TNPO10(j, k) + m.TNDO10(j, k);
            }
            out.line(R.DetailedLine, {j, cod, tp, m.RIN10(j, k), m.RPO10(j, k), m.RDO10(j, k), tn, m.TNI10(j, k),
                                      m.TNPO10(j, k), m.TNDO10(j, k), m.DO10(j, k), m.SS10(j, k), j});
        }
    }
}

// Lists bed load per node, then the grain composition of up to three bed layers, then the
// suspended concentrations by class. The simulation time is part of the first heading, so
// timeAndClock is not used and no clock record appears.
void PRINT_BEDLOAD(const Dimensions& d, const ModelArrays& m, const GlobalConditions& gc)
{
    const Records& R = records();
    const I32 L = d.NLAYER;
    const I32 count = static_cast<I32>(std::min<std::int64_t>(d.NNODE_SED, m.VEL_BOTTOM_X.extent(1)));
    const I32 grains =
        static_cast<I32>(std::min<std::int64_t>({gc.NGRAIN, m.GRAIN_DIAM.extent(1), m.BED_FRACTION.extent(2)}));
    // The number of suspended classes is limited by three arrays. PRINT_BEDLOAD_A20 is read over
    // the same range and must have as many columns.
    const I32 suspended = static_cast<I32>(std::min<std::int64_t>(
        {gc.NSUS_CLASS, m.GRAIN_DIAM.extent(1), m.SUS_CONC.extent(2), m.PRINT_BEDLOAD_A19.extent(2)}));
    const bool withSuspended = gc.suspendedLoad();
    Listing out;

    out.record(kBedHead, {gc.TIME});
    for (I32 j = 1; j <= count; ++j) {
        // Index of the node's lowest layer, limited to L; it can be 0, which the next statement
        // has to catch before it reads SUS_LOAD.
        const I32 lowest = std::min(m.NODE_NLAYER(j), L);
        // A node without layers has no suspended load to show.
        const double load = lowest >= 1 ? m.SUS_LOAD(j, lowest) : 0.0;
        if (withSuspended) {
            // The line has one column for each of these quantities, so the values of the classes
            // are added up. With no classes both remain 0.
            double entrain = 0.0, ref = 0.0;
            for (I32 i = 1; i <= suspended; ++i) entrain += m.PRINT_BEDLOAD_A20(j, i);
            for (I32 i = 1; i <= suspended; ++i) ref += m.PRINT_BEDLOAD_A19(j, i);
            out.line(R.BedSusLine, {j, m.VEL_BOTTOM_X(j), m.VEL_BOTTOM_Y(j), m.BEDLOAD_X(j), m.BEDLOAD_Y(j),
                                    m.INIT_ELEV(j), m.BED_ELEV(j), m.INIT_SCALARS_A95(j), m.BED_CHANGE(j), load,
                                    entrain, ref, m.INIT_SCALARS_A96(j), m.SUS_BED_CHANGE(j), j});
        } else {
            // Without suspended load the line ends after the two bed changes, and the layout skips
            // the remaining columns up to the node number.
            out.line(R.BedLine, {j, m.VEL_BOTTOM_X(j), m.VEL_BOTTOM_Y(j), m.BEDLOAD_X(j), m.BEDLOAD_Y(j),
                                 m.INIT_ELEV(j), m.BED_ELEV(j), m.INIT_SCALARS_A95(j), m.BED_CHANGE(j), j});
        }
    }

    // With a single grain class the composition is the same everywhere, so the table is written
    // from two classes on.
    if (grains >= 2) {
        solver::FormatValues diameters;
        // The factor 1000 turns metres into millimetres: 0.0002 m is shown as 0.2.
        for (I32 i = 1; i <= grains; ++i) diameters.add(1000.0 * m.GRAIN_DIAM(i));
        // Stops at three bed layers, or earlier if BED_FRACTION holds fewer. The first has no
        // layer heading; the number appears from the second on.
        for (I32 b = 1; b <= 3 && b <= m.BED_FRACTION.extent(3); ++b) {
            if (b > 1) out.record(kBedLayerHead, {b});
            out.record(kGrainHead, diameters);
            for (I32 j = 1; j <= count; ++j) {
                // A bed layer for which no thickness is stored is shown with 0.
                solver::FormatValues v{j, b <= m.BED_LAYER_THICK.extent(2) ? m.BED_LAYER_THICK(j, b) : 0.0};
                double central = 0.0;
                // The mean diameter weighted by the fractions, in millimetres: 25 % of 0.2 mm and
                // 75 % of 1.0 mm give 0.05 + 0.75 = 0.8. The sum is not divided by the total
                // fraction, so the fractions are expected to add up to 1.
                for (I32 i = 1; i <= grains; ++i) central += m.BED_FRACTION(j, i, b) * 1000.0 * m.GRAIN_DIAM(i);
                v.add(central);
                for (I32 i = 1; i <= grains; ++i) v.add(m.BED_FRACTION(j, i, b));
                out.record(kGrainLine, v);
            }
        }
    }

    if (withSuspended) {
        for (I32 k = 1; k <= L; ++k) {
            // The layer number fills the I4 field of the heading; the class diameters in
            // millimetres follow as column titles.
            solver::FormatValues head{k};
            for (I32 i = 1; i <= suspended; ++i) head.add(1000.0 * m.GRAIN_DIAM(i));
            out.record(kSuspendedHead, head);
            for (I32 j = 1; j <= count; ++j) {
                // A node that does not reach this layer, or a run without classes, gets a line
                // with the node number alone.
                if (m.NODE_NLAYER(j) < k || suspended < 1) {
                    out.line(R.NodeOnly, {j});
                    continue;
                }
                solver::FormatValues v{j};
                // The class is the second index of SUS_CONC and the layer the third, so one line
                // collects the classes of one node in layer k.
                for (I32 i = 1; i <= suspended; ++i) v.add(m.SUS_CONC(j, i, k));
                out.record(kSuspendedLine, v);
            }
        }
    }
}

} // namespace layerflow
