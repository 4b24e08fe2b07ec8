/*
 * Reads the inflow and outflow groups and turns them into tables with one entry per mesh node. The
 * groups are parsed into temporary records first, then the nodes of each group are collected, the
 * table sizes are checked, and only then are the tables written. A group's discharge and loads are
 * divided evenly among its nodes, while times, temperature, chlorinity, dissolved oxygen and
 * plankton values are copied to each. Group 1 is never read, so the record at position p belongs
 * to group p + 2, and both the node lists and the fill loop depend on that offset.
 */
#include "layerflow/input/InflowPoints.h"

#include "layerflow/core/CalcAccess.h"
#include "layerflow/core/Messages.h"

#include <solver/FloatingPoint.h>

#include <algorithm>
#include <array>
#include <vector>

namespace layerflow {

namespace {

const char* const kCondition = "IN_OUT_FLOW_CB";

// Load columns of a group: the most any model has (model 3: seven).
constexpr int kLoadColumns = 7;

// One group read: its discharge series, temperature and chlorinity, and
// its water-quality block.
struct InflowGroup {
    // Group index as used in the calculation file, 2 or higher.
    int K = 0;
    std::int32_t nq = 0;
    std::vector<double> qtime, q;
    std::int32_t prt = 0; // "ICB_PRT": 2 = temperature and chlorinity given
    // Both stay 0 unless prt is 2, because only then are their keys read.
    double temp = 0.0, chlor = 0.0;
    // Water quality: load series, dissolved oxygen, plankton values.
    std::int32_t nwq = 0;
    std::vector<double> wqtime;
    // All seven columns are given nwq rows, whatever the group's own model needs, so the fill loop
    // can index any of them.
    std::array<std::vector<double>, kLoadColumns> load;
    double dissolvedOxygen = 0.0;
    std::vector<double> phyto, zoo;
};

// Serves as a size and as an index: a negative table size becomes 0, and a 1-based row r is passed
// as r - 1 to reach its 0-based element.
std::size_t count(std::int32_t n) { return static_cast<std::size_t>(std::max<std::int32_t>(n, 0)); }

// Row count of a grouped series; a series that does not fit the series
// tables stops the run with its row message.
std::int32_t seriesRows(CalcAccess& calc, int K, const char* item, std::int32_t capacity,
                        const std::vector<std::string>& rowMessage)
{
    std::int32_t n = 0;
    calc.complexFunctionalSize(kCondition, K, item, n);
    if (n > capacity) stopWith(rowMessage);
    // A negative size is turned into 0 and yields an empty series; only a size above the capacity
    // stops the run.
    return std::max<std::int32_t>(n, 0);
}

// Plankton values of a group: rows 1 .. groups of `item`, whose number
// column must count 1, 2, ... (messages P1/P2 or Z1/Z2).
std::vector<double> planktonValues(CalcAccess& calc, int K, const char* item, const char* numberColumn,
                                   const char* valueColumn, std::int32_t groups, const char* kind)
{
    const std::string head = iw(K, 5) + "  番目の流入出点の（詳細）拡散計算の";
    std::int32_t m = 0;
    calc.complexFunctionalSize(kCondition, K, item, m);
    // More rows than groups are accepted, and the surplus is read but not used. This check also
    // keeps the indexing below within the m rows that were fetched.
    if (m < groups) stopWith({head + kind + "濃度が正しく設定されていません"});
    const std::vector<double> number = calc.complexColumn(kCondition, K, item, numberColumn, m);
    const std::vector<double> value = calc.complexColumn(kCondition, K, item, valueColumn, m);
    std::vector<double> out(count(groups), 0.0);
    for (std::int32_t i = 1; i <= groups; ++i) {
        // The number column is real and is truncated before the comparison, so 2.0 and 2.7 both
        // pass as row 2, while a gap or a swapped pair of rows stops the run.
        if (solver::truncInt32(number[count(i - 1)]) != i) {
            stopWith(
                {head, "       " + std::string(kind) + "第" + iw(i, 3) + " 種の濃度が" + "正しく設定されていません"});
        }
        out[count(i - 1)] = value[count(i - 1)];
    }
    return out;
}

// The water-quality block of group K (its "INCOD_PRT" decides the keys).
void readLoads(CalcAccess& calc, InflowGroup& g, std::int32_t MPN_COUNT, std::int32_t ZPN_COUNT,
               std::int32_t NSERIES_MAX)
{
    const int K = g.K;
    const std::string G = iw(K, 5);
    std::int32_t kind = 0;
    calc.complexInteger(kCondition, K, "INCOD_PRT", kind);

    const char* series = nullptr;
    const char* timeColumn = nullptr;
    std::vector<const char*> columns;
    std::vector<std::string> rowMessage;
    // The kind comes from the group itself, not from the model chosen for the run. Each case sets
    // the series, its time column, the load columns and the error message together, and the code
    // after the switch treats all kinds alike.
    switch (kind) {
    case 1:
        series = "COD_CB_IN1";
        timeColumn = "CODIN_T1";
        columns = {"CODIN_1"};
        rowMessage = {G + "  番目の流入出点に単一物質の" + "負荷量が正しく設定されていません"};
        break;
    case 2:
        series = "MRT_CB_IN6";
        timeColumn = "MRTIN_T6";
        columns = {"CODIN_6", "PIIN_6", "POIN_6", "TNIIN_6", "TNOIN_6"};
        rowMessage = {G + "  番目の流入出点に生態系（簡易）モデルの" + "負荷量が正しく設定されていません"};
        break;
    case 3:
        g.phyto = planktonValues(calc, K, "MPN_CB_IN10", "MPNIN_T10", "CHLIN_01", MPN_COUNT, "植物プランクトン");
        g.zoo = planktonValues(calc, K, "ZPN_CB_IN10", "ZPNIN_T10", "ZPNIN_01", ZPN_COUNT, "動物プランクトン");
        series = "MRT_CB_IN10";
        timeColumn = "MRTIN_T10";
        // The column order is a contract with the table lists in READ_INFLOW_POINTS: column c of a
        // group is written to table c of the list there. Reordering one side alone would put loads
        // into the wrong tables.
        columns = {"PIIN_10", "PDOIN_10", "PPOIN_10", "TNIIN_10", "TNDOIN_10", "TNPOIN_10", "SSIN_10"};
        rowMessage = {G + "  番目の流入出点に生態系（詳細）モデル、" + "リン・窒素負荷量の負荷量が" +
                      "正しく設定されていません"};
        break;
    default: stopWith({G + "  番目の流入出点に拡散計算の" + "負荷量が設定されていません"});
    }

    g.nwq = seriesRows(calc, K, series, NSERIES_MAX, rowMessage);
    g.wqtime = calc.complexColumn(kCondition, K, series, timeColumn, g.nwq);
    for (std::size_t c = 0; c < g.load.size(); ++c) {
        // Missing columns are filled with zeros of the same length. Kind 1 with 4 rows gives one
        // column read from the file and six columns of 4 zeros, so a model with more loads can
        // still index them.
        g.load[c] = c < columns.size() ? calc.complexColumn(kCondition, K, series, columns[c], g.nwq)
                                       : std::vector<double>(count(g.nwq), 0.0);
    }
    // Kind 1 has no oxygen key, and its value stays at the initial 0.0.
    if (kind == 2) calc.complexReal(kCondition, K, "MRT_DO_IN6", g.dissolvedOxygen);
    if (kind == 3) calc.complexReal(kCondition, K, "MRT_DO_IN10", g.dissolvedOxygen);
    // Plankton values of every entry, also for a group of another model.
    g.phyto.resize(count(MPN_COUNT), 0.0);
    // The fill loop reads MPN_COUNT and ZPN_COUNT values from every group under the detailed
    // model, so shorter vectors would be read past their end.
    g.zoo.resize(count(ZPN_COUNT), 0.0);
}

// The groups from the second on: discharge series, temperature and
// chlorinity, and with a water-quality model the loads.
std::vector<InflowGroup> readInflowGroups(CalcAccess& calc, std::int32_t MPN_COUNT, std::int32_t ZPN_COUNT,
                                          std::int32_t NSERIES_MAX, bool wqOn)
{
    std::int32_t J = 0;
    calc.complexCount(kCondition, J);
    std::vector<InflowGroup> groups;
    // A count of 0 or 1 gives an empty result. No group is skipped inside the loop: a bad one
    // stops the run, which keeps position p equal to group p + 2.
    for (int K = 2; K <= J; ++K) {
        const std::string G = iw(K, 5);
        std::int32_t prt = 0;
        calc.complexInteger(kCondition, K, "ICB_PRT", prt);
        if (prt != 1 && prt != 2) stopWith({G + "  番目の流入出点に" + "負荷量が設定されていません"});
        InflowGroup g;
        g.K = K;
        g.prt = prt;
        g.nq = seriesRows(calc, K, "ETCBQQ_00", NSERIES_MAX,
                          {G + "  番目の流入出点に流入出量が" + "正しく設定されていません"});
        g.qtime = calc.complexColumn(kCondition, K, "ETCBQQ_00", "ETSUT_01", g.nq);
        g.q = calc.complexColumn(kCondition, K, "ETCBQQ_00", "ETSUQ_01", g.nq);
        // Temperature and chlorinity are requested only for prt 2; with prt 1 the record keeps its
        // zeros.
        if (prt == 2) {
            calc.complexReal(kCondition, K, "ETSCT_02", g.temp);
            calc.complexReal(kCondition, K, "ETSCC_02", g.chlor);
        }
        // Without a water-quality model the load keys are not looked at, so incomplete load input
        // does not stop such a run.
        if (wqOn) readLoads(calc, g, MPN_COUNT, ZPN_COUNT, NSERIES_MAX);
        groups.push_back(std::move(g));
    }
    return groups;
}

// The nodes of each group, ascending, in one pass over the nodes
// (groups[p - 1] is group index p + 1).
std::vector<std::vector<std::int32_t>> nodesOfGroups(const solver::FArray<std::int32_t, 1>& nodeGroup,
                                                     std::int32_t NNODE, std::size_t ngroups)
{
    std::vector<std::vector<std::int32_t>> nodes(ngroups);
    for (std::int32_t i = 1; i <= NNODE; ++i) {
        const std::int64_t K = nodeGroup(i);
        // Nodes in group 0 or 1, or in a group above the last one read, are left out. With 3
        // groups the accepted indices are 2 to 4, and they land in lists 0 to 2. The index is
        // widened to 64 bits so that it compares with the group count without overflow or sign
        // trouble.
        if (K >= 2 && K <= static_cast<std::int64_t>(ngroups) + 1) nodes[static_cast<std::size_t>(K - 2)].push_back(i);
    }
    return nodes;
}

} // namespace

// Runs in the order read, count, check, write. All size checks come before the first write, so a
// table that is too small stops the run before any table is partly filled.
void READ_INFLOW_POINTS(const Dimensions& d, ModelArrays& m, int fid, int& ier, GlobalConditions& gc)
{
    const std::int32_t NNODE = d.NNODE, MPN_COUNT = d.NPHYTO, ZPN_COUNT = d.NZOO, NINFLOW_MAX = d.NINFLOW_PT,
                       NSERIES_MAX = d.NSERIES;
    IntTable1 &INFLOW_NODE = m.INFLOW_NODE, &INFLOW_NQ = m.INFLOW_NQ, &INFLOW_PRT = m.INFLOW_PRT,
              &INFLOW_WQ_NODE = m.WQ_INFLOW_NODE, &INFLOW_WQ_NROW = m.INFLOW_WQ_NROW;
    RealTable1 &INFLOW_CHLOR = m.INFLOW_CHLOR, &INFLOW_TEMP = m.INFLOW_TEMP, &INFLOW_DO6 = m.INFLOW_DO6,
               &INFLOW_DO10 = m.INFLOW_DO10;
    RealTable2 &INFLOW_QTIME = m.INFLOW_QTIME, &INFLOW_Q = m.INFLOW_Q, &INFLOW_WQ_TIME = m.INFLOW_WQ_TIME,
               &INFLOW_COD1 = m.INFLOW_COD1, &INFLOW_COD6 = m.INFLOW_COD6, &INFLOW_PI6 = m.INFLOW_PI6,
               &INFLOW_PO6 = m.INFLOW_PO6, &INFLOW_TNI6 = m.INFLOW_TNI6, &INFLOW_TNO6 = m.INFLOW_TNO6,
               &INFLOW_PI10 = m.INFLOW_PI10, &INFLOW_PDO10 = m.INFLOW_PDO10, &INFLOW_PPO10 = m.INFLOW_PPO10,
               &INFLOW_TNI10 = m.INFLOW_TNI10, &INFLOW_TNDO10 = m.INFLOW_TNDO10, &INFLOW_TNPO10 = m.INFLOW_TNPO10,
               &INFLOW_SS10 = m.INFLOW_SS10, &INFLOW_CHL10 = m.INFLOW_CHL10, &INFLOW_ZPN10 = m.INFLOW_ZPN10;
    const bool density = gc.densityModel();
    const WaterQualityModel wq = gc.qualityModel();
    const bool wqOn = wq != WaterQualityModel::None;
    CalcAccess calc(fid, ier);

    // The groups from the second on.
    const std::vector<InflowGroup> groups = readInflowGroups(calc, MPN_COUNT, ZPN_COUNT, NSERIES_MAX, wqOn);

    // The group index of every node.
    solver::FArray<std::int32_t, 1> nodeGroup(NNODE);
    calc.nodeGroups(kCondition, nodeGroup.data(), NNODE);

    // No group beyond the first: nothing to store.
    if (groups.empty()) return;

    // The nodes of each group, ascending (groups[p - 1] is group index p + 1).
    const std::vector<std::vector<std::int32_t>> nodes = nodesOfGroups(nodeGroup, NNODE, groups.size());
    // Counts one entry per node of each group, which is the exact number of rows the fill loop
    // writes. The sum is 64 bits wide, as it is compared with the limit before being narrowed to a
    // table index.
    std::int64_t entries = 0;
    for (const auto& list : nodes) entries += static_cast<std::int64_t>(list.size());

    // The tables must hold every entry and row that is written.
    if (entries > NINFLOW_MAX) {
        stopWith({" Inflow/outflow points: " + std::to_string(entries) + " nodes, more than the" + iw(NINFLOW_MAX, 10) +
                  " entries of the inflow tables."});
    }
    requireExtent(INFLOW_NODE, "INFLOW_NODE", 1, entries);
    requireExtent(INFLOW_NQ, "INFLOW_NQ", 1, entries);
    requireExtent(INFLOW_PRT, "INFLOW_PRT", 1, entries);
    std::int32_t rowsQ = 0, rowsWq = 0;
    for (std::size_t p = 0; p < groups.size(); ++p) {
        // A group without nodes writes nothing, so its series length must not raise the required
        // number of rows. If a group of 50 rows has no nodes and another has 20 rows with nodes,
        // 20 is enough.
        if (nodes[p].empty()) continue;
        rowsQ = std::max(rowsQ, groups[p].nq);
        rowsWq = std::max(rowsWq, groups[p].nwq);
    }
    for (RealTable2* t : {&INFLOW_QTIME, &INFLOW_Q}) {
        requireExtent(*t, t == &INFLOW_Q ? "INFLOW_Q" : "INFLOW_QTIME", 1, entries);
        requireExtent(*t, t == &INFLOW_Q ? "INFLOW_Q" : "INFLOW_QTIME", 2, rowsQ);
    }
    // The two tables are written only with the density model, so their size matters only then.
    if (density) {
        requireExtent(INFLOW_TEMP, "INFLOW_TEMP", 1, entries);
        requireExtent(INFLOW_CHLOR, "INFLOW_CHLOR", 1, entries);
    }
    // Pairs a load table with the name used in its size check.
    struct Series {
        RealTable2* table;
        const char* name;
    };
    std::vector<Series> loads;
    // Only the tables of the chosen model are checked and filled; those of the other models may
    // stay unallocated as far as this function is concerned. The list position k selects column k
    // of a group's load, so the order must match the columns in readLoads.
    switch (wq) {
    case WaterQualityModel::None: break;
    case WaterQualityModel::Single: loads = std::vector<Series>{{&INFLOW_COD1, "INFLOW_COD1"}}; break;
    case WaterQualityModel::Simple:
        loads = std::vector<Series>{{&INFLOW_COD6, "INFLOW_COD6"},
                                    {&INFLOW_PI6, "INFLOW_PI6"},
                                    {&INFLOW_PO6, "INFLOW_PO6"},
                                    {&INFLOW_TNI6, "INFLOW_TNI6"},
                                    {&INFLOW_TNO6, "INFLOW_TNO6"}};
        requireExtent(INFLOW_DO6, "INFLOW_DO6", 1, entries);
        break;
    case WaterQualityModel::Detailed:
        loads = std::vector<Series>{{&INFLOW_PI10, "INFLOW_PI10"},     {&INFLOW_PDO10, "INFLOW_PDO10"},
                                    {&INFLOW_PPO10, "INFLOW_PPO10"},   {&INFLOW_TNI10, "INFLOW_TNI10"},
                                    {&INFLOW_TNDO10, "INFLOW_TNDO10"}, {&INFLOW_TNPO10, "INFLOW_TNPO10"},
                                    {&INFLOW_SS10, "INFLOW_SS10"}};
        requireExtent(INFLOW_DO10, "INFLOW_DO10", 1, entries);
        requireExtent(INFLOW_CHL10, "INFLOW_CHL10", 1, entries);
        requireExtent(INFLOW_CHL10, "INFLOW_CHL10", 2, MPN_COUNT);
        requireExtent(INFLOW_ZPN10, "INFLOW_ZPN10", 1, entries);
        requireExtent(INFLOW_ZPN10, "INFLOW_ZPN10", 2, ZPN_COUNT);
        break;
    }
    if (wqOn) {
        requireExtent(INFLOW_WQ_NODE, "INFLOW_WQ_NODE", 1, entries);
        requireExtent(INFLOW_WQ_NROW, "INFLOW_WQ_NROW", 1, entries);
        // The time table needs the same size check as the loads, so it joins the list for the loop
        // and is removed right after. Left in, it would be divided like a load, and with the seven
        // loads of the detailed model its index 7 would lie past the end of the load array.
        loads.push_back({&INFLOW_WQ_TIME, "INFLOW_WQ_TIME"});
        for (const Series& s : loads) {
            requireExtent(*s.table, s.name, 1, entries);
            requireExtent(*s.table, s.name, 2, rowsWq);
        }
        loads.pop_back();
    }

    // One entry per node; discharges and loads shared out, the rest copied.
    std::int32_t e = 0;
    for (std::size_t p = 0; p < groups.size(); ++p) {
        const InflowGroup& g = groups[p];
        const std::size_t c = nodes[p].size();
        if (c == 0) continue;
        const double share = static_cast<double>(c);
        for (std::int32_t node : nodes[p]) {
            ++e;
            INFLOW_NODE(e) = node;
            INFLOW_NQ(e) = g.nq;
            INFLOW_PRT(e) = g.prt;
            for (std::int32_t r = 1; r <= g.nq; ++r) {
                INFLOW_QTIME(e, r) = g.qtime[count(r - 1)];
                // Dividing by the node count keeps the group total: a discharge of 12 over 3 nodes
                // stores 4 at each. The time values are not divided.
                INFLOW_Q(e, r) = c == 1 ? g.q[count(r - 1)] : g.q[count(r - 1)] / share;
            }
            if (density) {
                INFLOW_TEMP(e) = g.temp;
                INFLOW_CHLOR(e) = g.chlor;
            }
            // Skips the water-quality part of this node only; the discharge entry above is already
            // complete.
            if (!wqOn) continue;
            INFLOW_WQ_NODE(e) = node;
            INFLOW_WQ_NROW(e) = g.nwq;
            switch (wq) {
            case WaterQualityModel::None:
            // The single-substance model has no values beyond its load series, which the loop
            // below stores.
            case WaterQualityModel::Single: break;
            case WaterQualityModel::Simple: INFLOW_DO6(e) = g.dissolvedOxygen; break;
            case WaterQualityModel::Detailed:
                INFLOW_DO10(e) = g.dissolvedOxygen;
                for (std::int32_t i = 1; i <= MPN_COUNT; ++i) INFLOW_CHL10(e, i) = g.phyto[count(i - 1)];
                for (std::int32_t j = 1; j <= ZPN_COUNT; ++j) INFLOW_ZPN10(e, j) = g.zoo[count(j - 1)];
                break;
            }
            for (std::int32_t r = 1; r <= g.nwq; ++r) {
                INFLOW_WQ_TIME(e, r) = g.wqtime[count(r - 1)];
                for (std::size_t k = 0; k < loads.size(); ++k) {
                    // The loads follow the same even split as the discharge, row by row. A load of
                    // 9 in a group of 3 nodes is stored as 3 in each entry.
                    const double v = g.load[k][count(r - 1)];
                    (*loads[k].table)(e, r) = c == 1 ? v : v / share;
                }
            }
        }
    }

    // Entry counts.
    gc.NINFLOW = e;
    if (gc.waterQualityAsked()) gc.NINFLOW_WQ = e;
}

} // namespace layerflow
