// Open-boundary groups "IPON_PARM", sorted into per-type tables.
#include "layerflow/input/HydraulicConditions.h"

#include "ReaderUtil.h"
#include "layerflow/core/Conditions.h"

namespace layerflow::hydraulic {

namespace {

// Turns the open-boundary groups of the calculation file into rows of the model's boundary tables.
// Node list and type are stored under the group number g; the data of types 1 to 5 go to the next
// free row of a per-type table, which records g. Time series take their length from seriesRows,
// their columns from column, and are stored by storeSeries with one extra point. The counters in
// gc serve as row cursors while the loop runs and as row counts afterwards, so gc.NBOUND must be
// set before the call.
constexpr const char* kBc = "IPON_PARM";
constexpr std::int32_t kSeriesMax = 100000;
constexpr double kPi = 3.141592653589793;

// Rows of a group's series; the sizes pass has checked 1 .. 100000, and the
// tables must hold the series with its extension point.
std::int32_t seriesRows(CalcAccess& calc, int g, const char* item, std::int64_t columns)
{
    std::int32_t n = 0;
    calc.bcFunctionalSize(kBc, g, item, n);
    // The upper limit is tested before n + 1 is formed, so the sum cannot overflow. With 25
    // columns a series may have at most 24 rows, the last column being kept for the extension
    // point.
    if (n < 1 || n > kSeriesMax || n + 1 > columns) {
        stopWith({" Boundary group" + iw(g, 4) + ": series \"" + item + "\" has" + iw(n, 8) +
                  " rows; its tables hold 1 .." + iw(columns - 1, 8) + "."});
    }
    return n;
}

// Reads one named column of a group's table into a new 1-based array; n must be the row count
// obtained for the same item.
solver::FArray<double, 1> column(CalcAccess& calc, int g, const char* item, const char* name, std::int32_t n)
{
    solver::FArray<double, 1> v(n);
    calc.bcFunctional(kBc, g, item, name, v.data(), n);
    return v;
}

// Row r of a series table: the values, then the extension point repeating
// the last one.
void storeValues(solver::FArray<double, 2>& table, std::int32_t r, const solver::FArray<double, 1>& v,
                 std::int32_t rows)
{
    for (std::int32_t k = 1; k <= rows; ++k) table(r, k) = v(k);
    // Needs rows >= 1, since the last stored value is read back from the table.
    table(r, rows + 1) = table(r, rows);
}

// Row r of a time table and its value table; the extension point lies at ten
// times the last time.
void storeSeries(solver::FArray<double, 2>& time, solver::FArray<double, 2>& value, std::int32_t r,
                 const solver::FArray<double, 1>& t, const solver::FArray<double, 1>& v, std::int32_t rows)
{
    storeValues(time, r, t, rows);
    // Replaces the repeated time that storeValues has just written, so this must follow it. Times
    // 0, 6, 24 with values 1.0, 1.5, 1.2 gain the point (240, 1.2): interpolating past 24 gives
    // the constant 1.2.
    time(r, rows + 1) = time(r, rows) * 10.0;
    storeValues(value, r, v, rows);
}

} // namespace

void readBoundaryGroups(const Dimensions& d, ModelArrays& a, int fid, int& ier, GlobalConditions& gc)
{
    CalcAccess calc(fid, ier);
    // Reset before the early return, so a run without boundary groups ends with zero counts.
    gc.NTIDE_BC = gc.NLEVEL_BC = gc.NDISCH_BC = gc.NHQ_BC = 0;
    if (gc.NBOUND <= 0) return;
    if (gc.NBOUND > d.NBOUND) {
        stopWith(
            {" Boundary groups: the file has" + iw(gc.NBOUND, 8) + " groups, the tables hold" + iw(d.NBOUND, 8) + "."});
    }
    // This one extent is the limit for all the tide tables filled below.
    const std::int64_t columns = a.T_PERIOD.extent(2);
    for (int g = 1; g <= gc.NBOUND; ++g) {
        // Node list.
        const std::vector<std::int32_t> nodes = calc.bcIndices(kBc, g);
        const std::int32_t n = static_cast<std::int32_t>(nodes.size());
        if (n <= 0) stopWith({" Boundary group" + iw(g, 4) + " of \"IPON_PARM\" has no node."});
        if (n > a.BND_NODES.extent(2)) {
            stopWith({" Boundary group" + iw(g, 4) + " has" + iw(n, 8) + " nodes; the tables hold" +
                      iw(a.BND_NODES.extent(2), 8) + "."});
        }
        for (std::int32_t j = 1; j <= n; ++j) {
            const std::int32_t node = nodes[static_cast<std::size_t>(j - 1)];
            if (node < 1 || node > d.NNODE) {
                stopWith(
                    {" Boundary group" + iw(g, 4) + ": node" + iw(node, 12) + " outside 1 .." + iw(d.NNODE, 10) + "."});
            }
            a.BND_NODES(g, j) = node;
        }
        a.BND_NNODE(g) = n;

        std::int32_t type = 0;
        calc.bcInteger(kBc, g, "IPON_IN", type);
        // A type other than 1 to 5 keeps its nodes and type but gets no row in a per-type table.
        a.BND_TYPE(g) = type;

        if (type == 1) {
            // Rows are numbered per type, not per group: groups of types 1, 3, 1 give tide rows 1
            // and 2 for groups 1 and 3, and discharge row 1 for group 2.
            const std::int32_t i = ++gc.NTIDE_BC;
            a.TIDE_GROUP(i) = g;
            std::int32_t c = 0, m = 0;
            calc.bcInteger(kBc, g, "TIDE_COUNT", c);
            calc.bcFunctionalSize(kBc, g, "TIDAL_C", m);
            // The file may list more constituents than are used: with "TIDE_COUNT" = 4 and six
            // rows, all six are read and the first four stored.
            if (m < c || m > kSeriesMax) {
                stopWith(
                    {"第" + iw(g, 3) + " 境界線の潮汐条件が、" + "第" + iw(m, 3) + " 分潮までしか設定されていません"});
            }
            if (c > columns) {
                stopWith({" Boundary group" + iw(g, 4) + ": \"TIDE_COUNT\" =" + iw(c, 8) +
                          " constituents; the tide tables hold" + iw(columns, 8) + "."});
            }
            column(calc, g, "TIDAL_C", "TIDE_NO", m);
            const auto period = column(calc, g, "TIDAL_C", "T_PERIOD", m);
            const auto amplitude = column(calc, g, "TIDAL_C", "AMPLITUDE", m);
            const auto phaseS = column(calc, g, "TIDAL_C", "PHASE_S", m);
            const auto phaseN = column(calc, g, "TIDAL_C", "PHASE_N", m);
            const auto mean = column(calc, g, "TIDAL_C", "AVRG_WELE", m);
            a.TIDE_COUNT(i) = c;
            for (std::int32_t k = 1; k <= c; ++k) {
                a.AMPLITUDE(i, k) = amplitude(k);
                a.PHASE_S(i, k) = phaseS(k);
                a.PHASE_N(i, k) = phaseN(k);
                a.AVRG_WELE(i, k) = mean(k);
                a.T_PERIOD(i, k) = period(k);
                // The period is in hours and the result in radians per second: 12 h gives 2 pi /
                // 43200, about 1.45e-4. A zero period gives 0 instead of a division by zero.
                a.TIDE_OMEGA(i, k) = period(k) != 0.0 ? 2.0 * kPi / (period(k) * 3600.0) : 0.0;
            }
        } else if (type == 2) {
            const std::int32_t l = ++gc.NLEVEL_BC;
            a.LEVEL_GROUP(l) = g;
            // Types 2 and 5 share the level tables; this entry tells their rows apart.
            a.LEVEL_GROUP_TYPE(l) = 2;
            const std::int32_t rows = seriesRows(calc, g, "HYDOR_ELV_OUT", a.TIME_EL_OUT.extent(2));
            const auto t = column(calc, g, "HYDOR_ELV_OUT", "TIME_EL_OUT", rows);
            const auto z = column(calc, g, "HYDOR_ELV_OUT", "ELV_OUT", rows);
            storeSeries(a.TIME_EL_OUT, a.ELV_OUT, l, t, z, rows);
            // The stored length counts the extension point.
            a.LEVEL_SER_LEN(l) = rows + 1;
        } else if (type == 3) {
            const std::int32_t r = ++gc.NDISCH_BC;
            a.DISCH_GROUP(r) = g;
            const std::int32_t rows = seriesRows(calc, g, "HYDOR_Q", a.HYDRO_TIME.extent(2));
            const auto t = column(calc, g, "HYDOR_Q", "HYDRO_TIME", rows);
            const auto q = column(calc, g, "HYDOR_Q", "HYDRO_QQ", rows);
            storeSeries(a.HYDRO_TIME, a.HYDRO_QQ, r, t, q, rows);
            a.DISCH_SER_LEN(r) = rows + 1;
        } else if (type == 4) {
            const std::int32_t h = ++gc.NHQ_BC;
            a.HQ_GROUP(h) = g;
            calc.bcReal(kBc, g, "H_Q_PARM_A", a.H_Q_PARM_A(h));
            calc.bcReal(kBc, g, "H_Q_PARM_B", a.H_Q_PARM_B(h));
        } else if (type == 5) {
            // Type 5 takes a row in both the discharge and the level tables, and the two numbers
            // can differ: after a single type 2 group, r is 1 and l is 2.
            const std::int32_t r = ++gc.NDISCH_BC;
            const std::int32_t l = ++gc.NLEVEL_BC;
            a.LEVEL_GROUP(l) = g;
            a.DISCH_GROUP(r) = g;
            a.LEVEL_GROUP_TYPE(l) = 5;
            const std::int32_t rows = seriesRows(calc, g, "HYDOR_Q_E", a.TIME_EL_OUT.extent(2));
            const auto t = column(calc, g, "HYDOR_Q_E", "TIME_Q_E", rows);
            const auto z = column(calc, g, "HYDOR_Q_E", "HYD_Q_E", rows);
            const auto q = column(calc, g, "HYDOR_Q_E", "HYD_Q_Q", rows);
            storeSeries(a.TIME_EL_OUT, a.ELV_OUT, l, t, z, rows);
            storeSeries(a.HYDRO_TIME, a.HYDRO_QQ, r, t, q, rows);
            // Keeps the levels in the discharge row too, so that column k of row r pairs a level
            // with its discharge.
            storeValues(a.DISCH_SERIES_LEVEL, r, z, rows);
            a.LEVEL_SER_LEN(l) = rows + 1;
            a.DISCH_SER_LEN(r) = rows + 1;
        }
    }
}

} // namespace layerflow::hydraulic
