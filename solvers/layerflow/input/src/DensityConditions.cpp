/*
 * Reads the density conditions of a run from the condition file into the model arrays.
 * READ_DENSITY_CONDITIONS is the entry. With the density model off it takes one density per layer
 * and returns; otherwise it fills initial values and diffusion coefficients for the whole area,
 * reads the surface heat budget, overwrites the first two by region where that is selected, and
 * ends with the open boundaries. The regional steps must follow the general ones, or their values
 * would be lost. Tables are read column by column into zeroed buffers, checked by row, and then
 * spread over nodes or elements.
 */
#include "layerflow/input/DensityConditions.h"

#include "ReaderUtil.h"
#include "layerflow/core/CalcAccess.h"
#include "layerflow/core/Messages.h"
#include "layerflow/core/Series.h"
#include "layerflow/mesh/Threads.h"

#include <solver/Pages.h>
#include <solver/FloatingPoint.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace layerflow {

namespace {

using Lines = std::vector<std::string>;
using RowMessage = std::function<Lines(std::int32_t)>;
using Column = solver::FArray<double, 1>;

// Rows of the work buffers of a per-layer table.
constexpr std::int32_t kLayerRows = kLayerTableRows;

const double kDefaultH = 1.0;
// Built from a float literal, so it carries float rounding. The same holds for kPercent: 0.01f is
// about 0.0099999998, and writing 0.01 instead would change results in the last digits.
const double kDefaultV = solver::single(1.0e-4f);
const double kPercent = solver::single(0.01f);

// Work buffer of a per-layer table: at least 100 rows and at least
// `nlayer`, zero where the table gives nothing.
Column layerBuffer(std::int32_t nlayer) { return Column(std::max(kLayerRows, nlayer)); }

// A per-layer series of the conditions read column by column into 100-row
// buffers. A series of more than 100 rows stops with the row message of
// row 101.
std::vector<Column> readLayerSeries(CalcAccess& calc, const char* key, const std::vector<const char*>& columns,
                                    std::int32_t nlayer, const RowMessage& message)
{
    std::vector<Column> out;
    for (const char* column : columns) {
        out.push_back(layerBuffer(nlayer));
        // The test below relies on the returned count being the row count of the table itself,
        // which may exceed the 100 rows offered. In a shorter table the remaining rows stay zero,
        // and the callers meet them in their layerOk check.
        const std::int32_t rows = calc.functional(key, column, out.back().data(), kLayerRows);
        if (rows > kLayerRows) stopWith(message(kLayerRows + 1));
    }
    return out;
}

// A grouped or boundary series of m rows (m already checked against
// 1 .. 100) into 100-row buffers.
template <typename ReadColumn>
std::vector<Column> readGroupSeries(const std::vector<const char*>& columns, std::int32_t m, std::int32_t nlayer,
                                    const ReadColumn& readColumn)
{
    std::vector<Column> out;
    for (const char* column : columns) {
        Column buffer = layerBuffer(nlayer);
        // The copy is not bounded here. It fits because m is at most 100 and the buffer has at
        // least 100 rows, so the caller's check of m has to come first.
        const std::vector<double> v = readColumn(column, m);
        std::copy(v.begin(), v.end(), buffer.data());
        out.push_back(std::move(buffer));
    }
    return out;
}

// The layer-number check of row l.
bool layerOk(const Column& numbers, std::int32_t l, std::int32_t nlayer)
{
    // The number has to lie in 1 .. nlayer; the callers then use the values by row position.
    const std::int32_t v = rowNumber(numbers(l));
    return v >= 1 && v <= nlayer;
}

const char* const kGeoInfo = "「オブジェクトブラウザー：地理情報」の";

// Diffusion coefficients per region of "DEN_DIFF_CO".
void regionalDiffusion(CalcAccess& calc, const GlobalConditions& gc, std::int32_t NELEM_DEN,
                       solver::FArray<double, 2>& H1, solver::FArray<double, 2>& H2, solver::FArray<double, 2>& V)
{
    const std::int32_t NLAYER = gc.NLAYER;
    const char* key = "DEN_DIFF_CO";
    std::int32_t n = 0;
    calc.complexCount(key, n);
    // Region 1 stands for the unset zone, so a file with at least one real region has a count of 2
    // or more. For the same reason the loop below starts at 2.
    if (n < 2) stopWith({std::string("密度の拡散係数（オブジェクトブラウザー：地理情報）を") + "設定してください"});

    const std::string head = std::string(kGeoInfo) + "密度の拡散係数";
    solver::FArray<std::int32_t, 1> kind(n);
    // Row 1 is not filled by the loop below. It relies on staying zero, which the last loop of
    // this function takes as the sign for the default coefficients.
    solver::FArray<double, 2> regionH(n, NLAYER), regionV(n, NLAYER);
    for (std::int32_t g = 2; g <= n; ++g) {
        calc.complexInteger(key, g, "DEN_DIFF_CO_PARA", kind(g));
        if (kind(g) == 1) {
            std::int32_t m = 0;
            calc.complexFunctionalSize(key, g, "DFC_DEN_H", m);
            // With 10 layers, 10 to 100 rows pass and the rows after the tenth are not used. A
            // shorter table stops the run.
            if (m < NLAYER || m > kLayerRows)
                stopWith({head, "第" + iw(g, 3) + " グループが" + "正しく定されていません"});
            const auto t =
                readGroupSeries({"LAY_CO_DEN", "DIF_COH_DEN"}, m, NLAYER, [&](const char* c, std::int32_t rows) {
                    return calc.complexColumn(key, g, "DFC_DEN_H", c, rows);
                });
            // The vertical value is a single number for the region, even where the horizontal one
            // varies by layer.
            double v = 0.0;
            calc.complexReal(key, g, "DIF_RATV_DEN", v);
            for (std::int32_t l = 1; l <= NLAYER; ++l) {
                if (!layerOk(t[0], l, NLAYER)) {
                    stopWith(
                        {head, "第" + iw(g, 3) + " グループの" + "第" + iw(l, 3) + " 層が正しく設定されていません"});
                }
                regionH(g, l) = t[1](l);
                regionV(g, l) = v;
            }
        } else if (kind(g) == 2) {
            // Kind 2 gives one horizontal and one vertical value, repeated over the layers so that
            // both kinds can be used alike below.
            double h = 0.0, v = 0.0;
            calc.complexReal(key, g, "DIF_RATH_DEN", h);
            calc.complexReal(key, g, "DIF_RATV_DEN", v);
            for (std::int32_t l = 1; l <= NLAYER; ++l) {
                regionH(g, l) = h;
                regionV(g, l) = v;
            }
        } else {
            stopWith({head, "第" + iw(g, 3) + " グループが" + "設定されていません"});
        }
    }

    // The zone number of each triangle is used directly as the row of regionH and regionV, so it
    // has to lie in 1 .. n.
    const solver::FArray<std::int32_t, 1> region = attributeZones(calc, Attribute::Cell, key, NELEM_DEN, n, "region");
    for (std::int32_t e = 1; e <= NELEM_DEN; ++e) {
        // The kind of a region is compared with the calculation settings per triangle, so a region
        // that no triangle uses does not stop the run.
        const std::int32_t g = region(e);
        // Region 1 is the unset zone: its triangles keep the defaults.
        if (g >= 2 && gc.densityHorizontal().groupCoefficients() && kind(g) != 1) {
            stopWith({std::string("計算条件で密度の拡散係数は直接設定が") + "選択されています。",
                      std::string("「オブジェクトブラウザー：地理情報」でも") + "直接設定を選択してください"});
        }
        if (g >= 2 && gc.densityHorizontal().groupRatios() && kind(g) != 2) {
            stopWith({std::string("計算条件で密度の拡散係数は渦動粘性係数に対する倍率が") + "選択されています。",
                      std::string("「オブジェクトブラウザー：地理情報」でも") +
                          "渦動粘性係数に対する倍率を選択してください"});
        }
        for (std::int32_t l = 1; l <= NLAYER; ++l) {
            // A horizontal value of exactly 0 selects both defaults. A region given 0 horizontally
            // and 0.5 vertically therefore gets 1.0 and about 1.0e-4, not 0.5.
            if (regionH(g, l) == 0.0) {
                H1(e, l) = H2(e, l) = kDefaultH;
                V(e, l) = kDefaultV;
            } else {
                H1(e, l) = H2(e, l) = regionH(g, l);
                V(e, l) = regionV(g, l);
            }
        }
    }
}

// Initial temperature and chlorinity per region of "DEN_INT_PARA".
void regionalInitialValues(CalcAccess& calc, const GlobalConditions& gc, std::int32_t NNODE_DEN,
                           solver::FArray<double, 2>& TEMP_INIT, solver::FArray<double, 2>& CHL_INIT)
{
    const std::int32_t NLAYER = gc.NLAYER;
    const char* key = "DEN_INT_PARA";
    std::int32_t n = 0;
    calc.complexCount(key, n);
    if (n < 2) stopText("密度の初期条件を設定してください");

    const std::string head = std::string(kGeoInfo) + "密度の初期条件";
    // Region 1, and regions whose DEN_INT_FX is not 1, keep the zeros these tables start with.
    solver::FArray<double, 2> regionTemp(n, NLAYER), regionChl(n, NLAYER);
    for (std::int32_t g = 2; g <= n; ++g) {
        std::int32_t fx = 0;
        calc.complexInteger(key, g, "DEN_INT_FX", fx);
        if (fx != 1) continue;
        std::int32_t m = 0;
        calc.complexFunctionalSize(key, g, "DEN_INT_SET", m);
        // Too few rows and more than 100 both stop here, and the message quotes the number of rows
        // found.
        if (m < NLAYER || m > kLayerRows) {
            stopWith({head, "第" + iw(g, 3) + " グループが" + "第" + iw(m, 3) + " 層までしか設定されていません"});
        }
        const auto t =
            readGroupSeries({"LAY_DEN1", "TMP1_INT", "SAL1_INT"}, m, NLAYER, [&](const char* c, std::int32_t rows) {
                return calc.complexColumn(key, g, "DEN_INT_SET", c, rows);
            });
        for (std::int32_t l = 1; l <= NLAYER; ++l) {
            if (!layerOk(t[0], l, NLAYER)) {
                stopWith({head, "第" + iw(g, 3) + " グループが" + "第" + iw(l, 3) + " 層が正しく設定されていません"});
            }
            regionTemp(g, l) = t[1](l);
            regionChl(g, l) = t[2](l);
        }
    }

    const solver::FArray<std::int32_t, 1> region = attributeZones(calc, Attribute::Node, key, NNODE_DEN, n, "region");
    // Writes every node and layer, so any values set per layer earlier are replaced. Nodes of a
    // region without its own table receive 0.
    for (std::int32_t l = 1; l <= NLAYER; ++l) {
        for (std::int32_t i = 1; i <= NNODE_DEN; ++i) {
            const std::int32_t g = region(i);
            TEMP_INIT(i, l) = regionTemp(g, l);
            CHL_INIT(i, l) = regionChl(g, l);
        }
    }
}

// The layer densities of a run without the density model; the initial
// temperature and chlorinity stay zero.
void readLayerDensities(CalcAccess& calc, std::int32_t NLAYER, std::int32_t NNODE,
                        solver::FArray<double, 1>& LAYER_DENSITY, solver::FArray<double, 2>& TEMP_INIT,
                        solver::FArray<double, 2>& CHL_INIT)
{
    // The extents are checked first, because the loops below index the arrays up to NNODE and
    // NLAYER.
    requireExtent(LAYER_DENSITY, "LAYER_DENSITY", 1, NLAYER);
    requireExtent(TEMP_INIT, "TEMP_INIT", 1, NNODE);
    requireExtent(TEMP_INIT, "TEMP_INIT", 2, NLAYER);
    requireExtent(CHL_INIT, "CHL_INIT", 1, NNODE);
    requireExtent(CHL_INIT, "CHL_INIT", 2, NLAYER);
    const RowMessage m1 = [](std::int32_t l) {
        return Lines{" 第" + iw(l, 3) + " 層の密度の初期条件が正しく" + "設定されていません"};
    };
    const auto t = readLayerSeries(calc, "LAY_ROU", {"LAY_NM1", "DEN_INT"}, NLAYER, m1);
    for (std::int32_t l = 1; l <= NLAYER; ++l) {
        // A table with fewer rows than layers is caught here, since its unfilled rows hold the
        // number 0, which is below 1.
        if (!layerOk(t[0], l, NLAYER)) stopWith(m1(l));
        // The start-up coefficients of a layered run divide by it.
        if (NLAYER >= 2 && !(t[1](l) > 0.0)) stopWith(m1(l));
        // With two or more layers the value is known to be positive here, and a NaN fails that
        // test as well. A single-layer run may carry 0.
        LAYER_DENSITY(l) = t[1](l);
    }
    // Tables of exactly these rows and layers are cleared without keeping
    // their pages: with the density model off no routine writes them again.
    for (solver::FArray<double, 2>* table : {&TEMP_INIT, &CHL_INIT}) {
        // zero() clears the whole table, so it is used only when the extents match exactly. In a
        // larger one, say 600 rows for 500 nodes, the loops below clear rows 1 .. 500 and leave
        // the rest alone.
        if (table->extent(1) == NNODE && table->extent(2) == NLAYER) {
            table->zero();
            continue;
        }
        for (std::int32_t l = 1; l <= NLAYER; ++l)
            for (std::int32_t i = 1; i <= NNODE; ++i) (*table)(i, l) = 0.0;
    }
}

// Initial temperature and chlorinity, one per layer, unless set by region.
void readLayerInitialValues(CalcAccess& calc, GlobalConditions& gc, std::int32_t NNODE_DEN,
                            solver::FArray<double, 2>& TEMP_INIT, solver::FArray<double, 2>& CHL_INIT)
{
    const std::int32_t NLAYER = gc.NLAYER;
    calc.integer("DEN_INT_P", gc.DEN_INT_P);
    // If the values are not given per layer, nothing is written here, and the regional reader may
    // fill the tables later.
    if (gc.densityLayerInitial()) {
        const RowMessage m2 = [](std::int32_t l) {
            return Lines{" 第" + iw(l, 3) + " 層の密度の初期条件（水温・塩素量）が" + "正しく設定されていません"};
        };
        const auto t = readLayerSeries(calc, "LAY_TTT", {"LAY_NM11", "TTT_INT", "SAL_INT"}, NLAYER, m2);
        for (std::int32_t l = 1; l <= NLAYER; ++l) {
            if (!layerOk(t[0], l, NLAYER)) stopWith(m2(l));
            // One row serves all nodes: 12.5 in the temperature column of row 3 becomes
            // TEMP_INIT(i, 3) for each i up to NNODE_DEN.
            for (std::int32_t i = 1; i <= NNODE_DEN; ++i) {
                TEMP_INIT(i, l) = t[1](l);
                CHL_INIT(i, l) = t[2](l);
            }
        }
    }
}

// Horizontal and vertical diffusion coefficients, the same for every element
// (per layer, constant or default); regional values are read later.
void readDiffusionCoefficients(CalcAccess& calc, GlobalConditions& gc, std::int32_t NELEM_DEN,
                               solver::FArray<double, 2>& DEN_DIFF_H1, solver::FArray<double, 2>& DEN_DIFF_H2,
                               solver::FArray<double, 2>& DEN_DIFF_V)
{
    const std::int32_t NLAYER = gc.NLAYER;
    // Requested before the fills below, which write the tables over all elements and layers.
    for (auto* t : {&DEN_DIFF_H1, &DEN_DIFF_H2, &DEN_DIFF_V}) solver::preferLargePages(*t, NELEM_DEN, 0, NLAYER);
    calc.integer("IDH_PARA", gc.IDH_PARA);
    calc.integer("IDV_PARA", gc.IDV_PARA);
    // Used when the horizontal setting is uniform. It gives DEN_RAT_V for a uniform vertical ratio
    // and the default for the remaining choices, except vertical values by group.
    const auto vertical = [&]() {
        double v = kDefaultV;
        if (gc.densityVertical().uniformRatio()) {
            calc.real("DEN_RAT_V", v);
        } else if (gc.densityVertical().groupRatios()) {
            // Region tables are read only when the horizontal setting is by groups, so a uniform
            // horizontal setting would leave vertical group values unread. The run stops instead.
            stopWith(
                {"密度の水平拡散係数を「全領域一定」と設定した場合", "鉛直拡散係数も「全領域一定」と設定してください"});
        }
        return v;
    };
    const auto fillAll = [&](double h, double v) {
        for (std::int32_t l = 1; l <= NLAYER; ++l) {
            // Elements count from 1 and the end of the range is exclusive, hence NELEM_DEN + 1.
            parallelFor(1, NELEM_DEN + 1, [&](std::int32_t e) {
                DEN_DIFF_H1(e, l) = DEN_DIFF_H2(e, l) = h;
                DEN_DIFF_V(e, l) = v;
            });
        }
    };
    if (gc.densityHorizontal().uniformCoefficients()) {
        const RowMessage m3 = [](std::int32_t l) {
            return Lines{" 第" + iw(l, 3) + " 層の密度の水平拡散係数が正しく" + "設定されていません"};
        };
        const auto t = readLayerSeries(calc, "IDH_DEN_H", {"LAY_DEN_H", "DEN_CO_DH"}, NLAYER, m3);
        const double v = vertical();
        for (std::int32_t l = 1; l <= NLAYER; ++l) {
            // Checked outside the parallel loop, so a bad row stops the run before any thread
            // starts on that layer.
            if (!layerOk(t[0], l, NLAYER)) stopWith(m3(l));
            parallelFor(1, NELEM_DEN + 1, [&](std::int32_t e) {
                DEN_DIFF_H1(e, l) = DEN_DIFF_H2(e, l) = t[1](l);
                DEN_DIFF_V(e, l) = v;
            });
        }
    } else if (gc.densityHorizontal().uniformRatios()) {
        // The default of 1.0 remains if the file does not supply IDH_RAT_H.
        double h = kDefaultH;
        calc.real("IDH_RAT_H", h);
        const double v = vertical();
        fillAll(h, v);
    } else {
        // Reached also when the coefficients come by groups. The defaults written here are then
        // overwritten by regionalDiffusion.
        fillAll(kDefaultH, kDefaultV);
    }
}

// Stops where the heat-budget series from `first` to `last` does not cover
// the run from START_TIME to END_TIME.
void stopOutsideHeatSeries(const GlobalConditions& gc, double first, double last)
{
    // Equal times are accepted. A series from 0 to 48 covers a run from 0 to 48, while an end time
    // of 49 stops.
    if (gc.START_TIME < first) {
        stopWith({"「時系列の水面熱収支データの開始時間" + f12(first) + "  が、計算開始時間" + f12(gc.START_TIME) +
                  "  より遅くなっています"});
    }
    if (gc.END_TIME > last) {
        stopWith({"「時系列の水面熱収支データの終了時間" + f12(last) + "  が、計算終了時間" + f12(gc.END_TIME) +
                  "  より早くなっています"});
    }
}

// A program whose heat budget is its constants (layerflow_zonewind): with
// "QS_PARA" = 1 in the file, the times of the series "TIME_Q_SURF" must
// cover the run as they must where the series is read; the series gives
// nothing else. A missing or empty series is not checked.
void checkUnreadHeatSeries(CalcAccess& calc, const GlobalConditions& gc)
{
    std::int32_t mode = 0;
    calc.integer("QS_PARA", mode);
    if (mode != 1) return;
    std::int32_t rows = 0;
    // rows must be at least 1 before front() and back() are used on the times below.
    if (!calc.functionalSize("TIME_Q_SURF", rows) || rows < 1) return;
    std::vector<double> times(static_cast<std::size_t>(rows), 0.0);
    // A read that does not deliver all rows also ends the check quietly, so this function stops
    // the run only through stopOutsideHeatSeries.
    if (calc.functional("TIME_Q_SURF", "LAY_NM03", times.data(), rows) != rows) return;
    stopOutsideHeatSeries(gc, times.front(), times.back());
}

// The surface heat budget: a time series or constant values.
void readHeatBudget(CalcAccess& calc, const GlobalConditions& gc, const Constants& k, std::int32_t T_Q_SURF_NUMBER,
                    solver::FArray<double, 1>& HEAT_TIME, solver::FArray<double, 1>& HEAT_SOLAR,
                    solver::FArray<double, 1>& HEAT_CLOUD, solver::FArray<double, 1>& HEAT_AIR_TEMP,
                    solver::FArray<double, 1>& HEAT_HUMIDITY)
{
    // The five arrays are indexed by the same row number, so all of them need the same minimum
    // length.
    const auto requireHeatRows = [&](std::int32_t rows) {
        requireExtent(HEAT_TIME, "HEAT_TIME", 1, rows);
        requireExtent(HEAT_SOLAR, "HEAT_SOLAR", 1, rows);
        requireExtent(HEAT_CLOUD, "HEAT_CLOUD", 1, rows);
        requireExtent(HEAT_AIR_TEMP, "HEAT_AIR_TEMP", 1, rows);
        requireExtent(HEAT_HUMIDITY, "HEAT_HUMIDITY", 1, rows);
    };
    if (gc.heatSeries()) {
        const std::int32_t n = T_Q_SURF_NUMBER;
        requireHeatRows(n);
        std::int32_t rows = 0;
        calc.functionalSize("TIME_Q_SURF", rows);
        // The arrays were sized with T_Q_SURF_NUMBER, so the file must hold exactly that many
        // rows. The n < 1 test also guards HEAT_TIME(1) and HEAT_TIME(n) below.
        if (n < 1 || rows != n) {
            stopWith({" Heat-budget series \"TIME_Q_SURF\" has" + iw(rows, 8) + " rows; T_Q_SURF_NUMBER is" + iw(n, 8) +
                      "."});
        }
        // The raw columns go into temporaries, because three of the four are scaled before they
        // are stored. The times need no scaling and are read straight into HEAT_TIME.
        Column qqs(n), qcl(n), qtmp(n), qsdp(n);
        calc.functional("TIME_Q_SURF", "LAY_NM03", HEAT_TIME.data(), n);
        calc.functional("TIME_Q_SURF", "TIME_QQS", qqs.data(), n);
        calc.functional("TIME_Q_SURF", "TIME_QCL", qcl.data(), n);
        calc.functional("TIME_Q_SURF", "TIME_QTMP", qtmp.data(), n);
        calc.functional("TIME_Q_SURF", "TIME_QSDP", qsdp.data(), n);
        stopOutsideHeatSeries(gc, HEAT_TIME(1), HEAT_TIME(n));
        // The series lookup searches by bisection, which needs times in order.
        if (const std::int32_t p = firstDecrease(HEAT_TIME, n)) {
            stopWith({" Heat-budget series \"TIME_Q_SURF\": the time of row" + iw(p, 8) + " lies before that of row" +
                      iw(p - 1, 8) + "."});
        }
        // The factors must stay equal to those of the constant branch below, or the same input
        // would give a different heat budget in the two modes. A cloud or humidity value of 80 is
        // stored as about 0.8.
        for (std::int32_t r = 1; r <= n; ++r) {
            HEAT_SOLAR(r) = qqs(r) * 10000.0 * k.PER_DAY;
            HEAT_CLOUD(r) = qcl(r) * kPercent;
            HEAT_AIR_TEMP(r) = qtmp(r);
            HEAT_HUMIDITY(r) = qsdp(r) * kPercent;
        }
    } else {
        // Constant values occupy row 1 of the same arrays. HEAT_TIME is not written in this
        // branch.
        requireHeatRows(1);
        double qqs = 0.0, qcl = 0.0, qtmp = 0.0, qsdp = 0.0;
        calc.real("QQS_SURF", qqs);
        calc.real("QCL_SURF", qcl);
        calc.real("QTMP_SURF", qtmp);
        calc.real("QSDP_SURF", qsdp);
        HEAT_SOLAR(1) = qqs * 10000.0 * k.PER_DAY;
        HEAT_CLOUD(1) = qcl * kPercent;
        HEAT_AIR_TEMP(1) = qtmp;
        HEAT_HUMIDITY(1) = qsdp * kPercent;
    }
}

// Density boundary conditions of the open-boundary groups.
void readDensityBoundaries(CalcAccess& calc, const Dimensions& d, ModelArrays& m, const GlobalConditions& gc,
                           const DensityOptions& options)
{
    // BND_NNODE must already hold the node count of each group, since it sets the loop lengths
    // below.
    const std::int32_t BND_NODE_MAX = d.NBND_NODE_MAX;
    const solver::FArray<std::int32_t, 1>& BND_NNODE = m.BND_NNODE;
    solver::FArray<std::int32_t, 1>& DEN_BC_KIND = m.DEN_BND_TYPE;
    solver::FArray<double, 2>&DEN_BC_TEMP = m.TMP_BND, &DEN_BC_CHL = m.SAL_BND;
    solver::FArray<double, 3>&DEN_BC_NODE_TEMP = m.TMP_BND_NODE, &DEN_BC_NODE_CHL = m.SAL_BND_NODE;
    solver::FArray<double, 1>& DEN_BC_RATE = m.DEN_RATE;
    const std::int32_t NLAYER = gc.NLAYER;
    const std::int32_t NBOUND = gc.NBOUND;
    requireExtent(BND_NNODE, "BND_NNODE", 1, NBOUND);
    requireExtent(DEN_BC_KIND, "DEN_BC_KIND", 1, NBOUND);
    requireExtent(DEN_BC_RATE, "DEN_BC_RATE", 1, NBOUND);
    for (const auto* t : {&DEN_BC_TEMP, &DEN_BC_CHL}) {
        requireExtent(*t, t == &DEN_BC_TEMP ? "DEN_BC_TEMP" : "DEN_BC_CHL", 1, NBOUND);
        requireExtent(*t, t == &DEN_BC_TEMP ? "DEN_BC_TEMP" : "DEN_BC_CHL", 2, NLAYER);
    }
    // The node tables have to be as wide as the largest group actually present, which may be less
    // than BND_NODE_MAX. Groups of 3 and 8 nodes require a second extent of 8.
    std::int32_t widest = 0;
    for (std::int32_t b = 1; b <= NBOUND; ++b) {
        if (BND_NNODE(b) > BND_NODE_MAX) {
            stopWith({" Boundary group" + iw(b, 5) + " has" + iw(BND_NNODE(b), 10) + " nodes, more than BND_NODE_MAX" +
                      iw(BND_NODE_MAX, 10) + "."});
        }
        widest = std::max(widest, BND_NNODE(b));
    }
    for (const auto* t : {&DEN_BC_NODE_TEMP, &DEN_BC_NODE_CHL}) {
        const char* name = t == &DEN_BC_NODE_TEMP ? "DEN_BC_NODE_TEMP" : "DEN_BC_NODE_CHL";
        requireExtent(*t, name, 1, NBOUND);
        requireExtent(*t, name, 2, widest);
        requireExtent(*t, name, 3, NLAYER);
    }

    const char* bc = "IPON_PARM";
    for (std::int32_t b = 1; b <= NBOUND; ++b) {
        const std::int32_t nodes = BND_NNODE(b);
        for (std::int32_t l = 1; l <= NLAYER; ++l) {
            // Cleared before the kind is known, so a dilution group, which has no table, ends up
            // with zero temperature and chlorinity rather than values from an earlier use.
            DEN_BC_TEMP(b, l) = DEN_BC_CHL(b, l) = 0.0;
            for (std::int32_t kk = 1; kk <= nodes; ++kk) DEN_BC_NODE_TEMP(b, kk, l) = DEN_BC_NODE_CHL(b, kk, l) = 0.0;
        }
        // A rate of 1.0 is the neutral start. A group with a table keeps it.
        DEN_BC_RATE(b) = 1.0;
        // Starts at 0, which matches neither branch below, so a group without a setting ends in
        // the stop at the end of the chain.
        std::int32_t kind = 0;
        calc.bcInteger(bc, b, "IBCON_06", kind);
        if (kind == 1) {
            DEN_BC_KIND(b) = 1;
            std::int32_t setRows = 0;
            calc.bcFunctionalSize(bc, b, "TMP_SAL_SET", setRows);
            // The lower limit ensures that each layer has a row; the upper one keeps the copy in
            // readGroupSeries inside its buffer.
            if (setRows < NLAYER || setRows > kLayerRows) {
                stopWith({"密度の境界条件、 第" + iw(b, 3) + " 番目の境界線の" + "境界条件が第" + iw(setRows, 3) +
                          " 層までしか設定されていません"});
            }
            const auto t = readGroupSeries(
                {"LAY_NM41", "TMP_BND", "SAL_BND"}, setRows, NLAYER,
                [&](const char* c, std::int32_t rows) { return calc.bcColumn(bc, b, "TMP_SAL_SET", c, rows); });
            for (std::int32_t l = 1; l <= NLAYER; ++l) {
                DEN_BC_TEMP(b, l) = t[1](l);
                DEN_BC_CHL(b, l) = t[2](l);
            }
            // The group's value for a layer is repeated for each of its nodes. With 5 nodes, 18.0
            // in layer 2 fills DEN_BC_NODE_TEMP(b, 1 .. 5, 2).
            for (std::int32_t l = 1; l <= NLAYER; ++l) {
                for (std::int32_t kk = 1; kk <= nodes; ++kk) {
                    DEN_BC_NODE_TEMP(b, kk, l) = DEN_BC_TEMP(b, l);
                    DEN_BC_NODE_CHL(b, kk, l) = DEN_BC_CHL(b, l);
                }
            }
        } else if (kind == 2 && options.dilution) {
            // Reached only if the program allows dilution through its options. Without that, kind
            // 2 is refused like an unset group.
            DEN_BC_KIND(b) = 2;
            double r = 1.0;
            calc.bcReal(bc, b, "DEN_RATE", r);
            // Exactly 0.5 is accepted. If the file gives no rate, r keeps 1.0 and passes.
            if (r < 0.5) stopText("密度の希釈係数が小さすぎます");
            DEN_BC_RATE(b) = r;
        } else {
            stopWith({iw(b, 5) + "  番目の境界線に" + "密度の境界条件が設定されていません"});
        }
    }
}

} // namespace

// gc must already hold NLAYER, NBOUND and the model choices, because they steer the branches and
// loop limits here. The references below are other names for members of m, so writing to them
// changes the model arrays directly.
void READ_DENSITY_CONDITIONS(const Dimensions& d, ModelArrays& m, int fid, int& ier, GlobalConditions& gc,
                             const Constants& k, const DensityOptions& options)
{
    const std::int32_t NNODE = d.NNODE, NNODE_DEN = d.NNODE_DEN, NELEM_DEN = d.NELEM_DEN,
                       T_Q_SURF_NUMBER = d.NHEAT_SERIES;
    solver::FArray<double, 1>& LAYER_DENSITY = m.DEN_INT;
    solver::FArray<double, 2>&DEN_DIFF_H1 = m.DEN_DIFF_H1, &DEN_DIFF_H2 = m.DEN_DIFF_H2, &DEN_DIFF_V = m.DEN_DIFF_V,
                           &TEMP_INIT = m.TTT_INT, &CHL_INIT = m.SAL_INT;
    solver::FArray<double, 1>&HEAT_TIME = m.HEAT_SER_TIME, &HEAT_SOLAR = m.HEAT_SER_QQS, &HEAT_CLOUD = m.HEAT_SER_QCL,
                           &HEAT_AIR_TEMP = m.HEAT_SER_QTMP, &HEAT_HUMIDITY = m.HEAT_SER_QSDP;
    // The loops over layers and groups use the global conditions.
    const std::int32_t NLAYER = gc.NLAYER;
    const std::int32_t NBOUND = gc.NBOUND;
    CalcAccess calc(fid, ier);

    // No solar heat until the heat budget is read.
    requireExtent(HEAT_SOLAR, "HEAT_SOLAR", 1, 1);
    // Written before the early return, so a run without the density model also has a defined value
    // in row 1.
    HEAT_SOLAR(1) = 0.0;

    // Density model off.
    if (!gc.densityModel()) {
        // The Poisson pressure option is refused when the density model is off, before any table
        // is read.
        if (gc.poissonPressure()) stopText("圧力計算にポアソン方程式を選択した場合、密度計算を行ってください。");
        readLayerDensities(calc, NLAYER, NNODE, LAYER_DENSITY, TEMP_INIT, CHL_INIT);
        // The heat budget, gc.RHO_WATER, the diffusion tables and the boundary arrays are left
        // untouched on this path.
        return;
    }

    // The tables the density model fills.
    requireExtent(TEMP_INIT, "TEMP_INIT", 1, NNODE_DEN);
    // The readers below write through these tables without checking the extents again, so the
    // checks have to come before the first of them.
    requireExtent(TEMP_INIT, "TEMP_INIT", 2, NLAYER);
    requireExtent(CHL_INIT, "CHL_INIT", 1, NNODE_DEN);
    requireExtent(CHL_INIT, "CHL_INIT", 2, NLAYER);
    for (const auto* t : {&DEN_DIFF_H1, &DEN_DIFF_H2, &DEN_DIFF_V}) {
        const char* name = t == &DEN_DIFF_H1 ? "DEN_DIFF_H1" : t == &DEN_DIFF_H2 ? "DEN_DIFF_H2" : "DEN_DIFF_V";
        requireExtent(*t, name, 1, NELEM_DEN);
        requireExtent(*t, name, 2, NLAYER);
    }

    // Initial values, one per layer.
    readLayerInitialValues(calc, gc, NNODE_DEN, TEMP_INIT, CHL_INIT);

    // Diffusion coefficients.
    readDiffusionCoefficients(calc, gc, NELEM_DEN, DEN_DIFF_H1, DEN_DIFF_H2, DEN_DIFF_V);

    // Surface heat budget.
    if (options.checkUnreadHeatSeries && !gc.heatSeries()) checkUnreadHeatSeries(calc, gc);
    // Runs in both heat modes and replaces the zero put into HEAT_SOLAR(1) at the start.
    readHeatBudget(calc, gc, k, T_Q_SURF_NUMBER, HEAT_TIME, HEAT_SOLAR, HEAT_CLOUD, HEAT_AIR_TEMP, HEAT_HUMIDITY);

    // Reference density of water.
    gc.RHO_WATER = 1000.0;

    // Regional values.
    if (gc.densityHorizontal().byGroups()) regionalDiffusion(calc, gc, NELEM_DEN, DEN_DIFF_H1, DEN_DIFF_H2, DEN_DIFF_V);
    // Has to follow readLayerInitialValues, which reads DEN_INT_P into gc and may fill the same
    // two tables.
    if (gc.densityRegionInitial()) regionalInitialValues(calc, gc, NNODE_DEN, TEMP_INIT, CHL_INIT);

    // Density boundary conditions of the open-boundary groups.
    if (NBOUND <= 0) return;
    // Comes last and reads NBOUND groups, so a run without open boundaries has returned just
    // before.
    readDensityBoundaries(calc, d, m, gc, options);
}

} // namespace layerflow
