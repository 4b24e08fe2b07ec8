/*
 * Runs READ_INFLOW_POINTS on generated files and checks how groups of inflow and outflow nodes
 * become single entries in the model tables. The helpers point, mark and detailedGroup write a
 * group's series, its nodes and its plankton data; InflowRun sizes the tables and calls the
 * reader. Each node of a group becomes one entry: discharges and loads are divided by the number
 * of nodes, while temperature, chlorinity, oxygen and plankton concentrations are copied. The last
 * test checks the text of each message that ends a run.
 */
#include "layerflow/testsupport/CaseFile.h"
#include "layerflow/testsupport/FatalStop.h"

#include "layerflow/input/InflowPoints.h"

namespace {

using namespace lftest;
using layerflow::GlobalConditions;
using solver::FArray;

Scope group(int K) { return Scope::complex("IN_OUT_FLOW_CB", K); }

constexpr int kNodesPerRow = 25; // 50 nodes

// A small model record holding only the inflow entry tables, with their
// capacities.
struct InflowRun {
    // Must equal the node count of the strip, which the tests build with kNodesPerRow nodes in
    // each of two rows.
    int NNODE = 2 * kNodesPerRow;
    // Numbers of phytoplankton and zooplankton species. Set them before read, which sizes the two
    // plankton tables from them.
    int MPN_COUNT = 1, ZPN_COUNT = 1;
    // Kept small so that a short file can go beyond them: the message cases use 9 nodes against 8
    // entries and 5 rows against 4.
    int NINFLOW_MAX = 8, NSERIES_MAX = 4;
    GlobalConditions gc;
    layerflow::Dimensions d;
    layerflow::ModelArrays m;
    // Second names for arrays inside m, which is why m is declared first. Copying an InflowRun
    // would leave the references bound to the m of the source object.
    FArray<std::int32_t, 1>&INFLOW_NODE = m.INFLOW_NODE, &INFLOW_NQ = m.INFLOW_NQ, &INFLOW_PRT = m.INFLOW_PRT,
                         &INFLOW_WQ_NODE = m.WQ_INFLOW_NODE, &INFLOW_WQ_NROW = m.INFLOW_WQ_NROW;
    FArray<double, 1>&INFLOW_CHLOR = m.INFLOW_CHLOR, &INFLOW_TEMP = m.INFLOW_TEMP, &INFLOW_DO6 = m.INFLOW_DO6,
                   &INFLOW_DO10 = m.INFLOW_DO10;
    FArray<double, 2>&INFLOW_QTIME = m.INFLOW_QTIME, &INFLOW_Q = m.INFLOW_Q, &INFLOW_WQ_TIME = m.INFLOW_WQ_TIME,
                   &INFLOW_COD1 = m.INFLOW_COD1, &INFLOW_COD6 = m.INFLOW_COD6, &INFLOW_PI6 = m.INFLOW_PI6,
                   &INFLOW_PO6 = m.INFLOW_PO6, &INFLOW_TNI6 = m.INFLOW_TNI6, &INFLOW_TNO6 = m.INFLOW_TNO6,
                   &INFLOW_PI10 = m.INFLOW_PI10, &INFLOW_PDO10 = m.INFLOW_PDO10, &INFLOW_PPO10 = m.INFLOW_PPO10,
                   &INFLOW_TNI10 = m.INFLOW_TNI10, &INFLOW_TNDO10 = m.INFLOW_TNDO10, &INFLOW_TNPO10 = m.INFLOW_TNPO10,
                   &INFLOW_SS10 = m.INFLOW_SS10, &INFLOW_CHL10 = m.INFLOW_CHL10, &INFLOW_ZPN10 = m.INFLOW_ZPN10;

    // The driver test builds its own conditions and has to set this switch itself.
    InflowRun() { gc.icon(10) = 1; }

    // Called by read, after the test has chosen its sizes. The double tables except the two
    // plankton tables get the marker -1, so that entries the reader did not touch can be
    // recognised.
    void allocate()
    {
        for (auto* t : {&INFLOW_NODE, &INFLOW_NQ, &INFLOW_PRT, &INFLOW_WQ_NODE, &INFLOW_WQ_NROW})
            t->allocate(NINFLOW_MAX);
        for (auto* t : {&INFLOW_CHLOR, &INFLOW_TEMP, &INFLOW_DO6, &INFLOW_DO10}) {
            t->allocate(NINFLOW_MAX);
            t->fill(-1.0);
        }
        for (auto* t : {&INFLOW_QTIME, &INFLOW_Q, &INFLOW_WQ_TIME, &INFLOW_COD1, &INFLOW_COD6, &INFLOW_PI6, &INFLOW_PO6,
                        &INFLOW_TNI6, &INFLOW_TNO6, &INFLOW_PI10, &INFLOW_PDO10, &INFLOW_PPO10, &INFLOW_TNI10,
                        &INFLOW_TNDO10, &INFLOW_TNPO10, &INFLOW_SS10}) {
            t->allocate(NINFLOW_MAX, NSERIES_MAX);
            t->fill(-1.0);
        }
        INFLOW_CHL10.allocate(NINFLOW_MAX, MPN_COUNT);
        INFLOW_ZPN10.allocate(NINFLOW_MAX, ZPN_COUNT);
    }

    void read(const std::string& path)
    {
        d.NNODE = NNODE;
        d.NPHYTO = MPN_COUNT;
        d.NZOO = ZPN_COUNT;
        d.NINFLOW_PT = NINFLOW_MAX;
        d.NSERIES = NSERIES_MAX;
        // Allocation happens here and not in the constructor, so changes to the capacities and
        // species counts take effect. Anything a test stores in the tables before read would be
        // lost.
        allocate();
        OpenCase c(path);
        READ_INFLOW_POINTS(d, m, c.fid, c.ier, gc);
    }
};

// Group K with its kind and discharge series.
void point(CalcFile& f, int K, int prt, std::vector<double> t, std::vector<double> q)
{
    f.writeInteger(group(K), "ICB_PRT", prt);
    // t and q are the two columns of one table and need the same length.
    f.writeFunctional(group(K), "ETCBQQ_00", {{"ETSUT_01", t}, {"ETSUQ_01", q}});
}

// Node attribute with the given nodes (1-based) in the given groups.
void mark(CalcFile& f, const std::vector<std::pair<int, int>>& nodeGroup)
{
    // Covers all 50 nodes; 0 marks a node that belongs to no group.
    std::vector<int> v(2 * kNodesPerRow, 0);
    // Nodes count from 1 and the vector from 0, so node must lie between 1 and 50. If a node is
    // listed twice, the later group replaces the earlier one.
    for (const auto& [node, g] : nodeGroup) v[static_cast<std::size_t>(node - 1)] = g;
    f.writeGridAttribute("IN_OUT_FLOW_CB", Location::Node, v);
}

using InflowPoints = CaseTest;

TEST_F(InflowPoints, GroupOnThreeNodesSharesItsDischarge)
{
    InflowRun run;
    // Needed for temperature and chlorinity to be read; the next test leaves it off and finds both
    // untouched.
    run.gc.icon(6) = 1;
    run.read(makeStripCase(kNodesPerRow, [](CalcFile& f) {
        point(f, 1, 7, {0}, {100}); // the first group is never read
        // Three nodes share the series, so 6 and 3 become 2 and 1 at each node.
        point(f, 2, 2, {0, 3600}, {6, 3});
        f.writeReal(group(2), "ETSCT_02", 15.5);
        f.writeReal(group(2), "ETSCC_02", 0.25);
        // The nodes are listed out of order on purpose, since the entries must come out by rising
        // node number. Node 1 belongs to group 1 and gets no entry.
        mark(f, {{17, 2}, {5, 2}, {40, 2}, {1, 1}});
    }));
    ASSERT_EQ(run.gc.NINFLOW, 3);
    EXPECT_EQ(run.gc.NINFLOW_WQ, 0);
    const int nodes[] = {5, 17, 40};
    for (int e = 1; e <= 3; ++e) {
        EXPECT_EQ(run.INFLOW_NODE(e), nodes[e - 1]);
        EXPECT_EQ(run.INFLOW_NQ(e), 2);
        EXPECT_EQ(run.INFLOW_QTIME(e, 1), 0.0);
        EXPECT_EQ(run.INFLOW_QTIME(e, 2), 3600.0);
        EXPECT_EQ(run.INFLOW_Q(e, 1), 2.0);
        EXPECT_EQ(run.INFLOW_Q(e, 2), 1.0);
        EXPECT_EQ(run.INFLOW_TEMP(e), 15.5);
        EXPECT_EQ(run.INFLOW_CHLOR(e), 0.25);
        EXPECT_EQ(run.INFLOW_PRT(e), 2);
    }
    // Nothing past the last entry or row is written.
    EXPECT_EQ(run.INFLOW_Q(4, 1), -1.0);
    EXPECT_EQ(run.INFLOW_Q(1, 3), -1.0);
    EXPECT_EQ(run.INFLOW_TEMP(4), -1.0);
    EXPECT_EQ(run.INFLOW_DO6(1), -1.0);
}

TEST_F(InflowPoints, GroupsInIndexOrderWithoutDensity)
{
    InflowRun run;
    run.read(makeStripCase(kNodesPerRow, [](CalcFile& f) {
        point(f, 1, 1, {0}, {1});
        // Two nodes share this group: -4 / 2 = -2 and -2 / 2 = -1.
        point(f, 2, 2, {0, 60, 120}, {-4, -2, 0}); // outflow keeps its sign
        f.writeReal(group(2), "ETSCT_02", 15.0);
        point(f, 3, 1, {0}, {9}); // no node carries group 3
        point(f, 4, 1, {10}, {5});
        // Entries follow the group number first and the node number second: 8 and 30 of group 2
        // come before node 3 of group 4.
        mark(f, {{3, 4}, {30, 2}, {8, 2}});
    }));
    ASSERT_EQ(run.gc.NINFLOW, 3);
    EXPECT_EQ(run.INFLOW_NODE(1), 8);
    EXPECT_EQ(run.INFLOW_NODE(2), 30);
    EXPECT_EQ(run.INFLOW_NODE(3), 3);
    EXPECT_EQ(run.INFLOW_Q(1, 1), -2.0);
    EXPECT_EQ(run.INFLOW_Q(2, 2), -1.0);
    EXPECT_EQ(run.INFLOW_NQ(2), 3);
    // A single node takes its group's discharge undivided.
    EXPECT_EQ(run.INFLOW_Q(3, 1), 5.0);
    EXPECT_EQ(run.INFLOW_QTIME(3, 1), 10.0);
    EXPECT_EQ(run.INFLOW_NQ(3), 1);
    EXPECT_EQ(run.INFLOW_PRT(1), 2);
    EXPECT_EQ(run.INFLOW_PRT(3), 1);
    // Temperature and chlorinity belong to the density model only.
    EXPECT_EQ(run.INFLOW_TEMP(1), -1.0);
    EXPECT_EQ(run.INFLOW_CHLOR(1), -1.0);
}

TEST_F(InflowPoints, FewerThanTwoGroupsMakeNoEntry)
{
    for (int groups : {0, 1}) {
        InflowRun run;
        // Impossible counts serve as markers. With fewer than two groups the reader must leave
        // them as they are and not reset them to 0.
        run.gc.NINFLOW = -3;
        run.gc.NINFLOW_WQ = -3;
        run.gc.icon(7) = 1;
        run.read(makeStripCase(
            kNodesPerRow,
            [&](CalcFile& f) {
                // Kind 9 would be refused in a later group, but group 1 on its own is not checked.
                if (groups == 1) point(f, 1, 9, {0}, {1});
                mark(f, {{1, 1}});
            },
            "case" + std::to_string(groups) + ".cgn"));
        EXPECT_EQ(run.gc.NINFLOW, -3);
        EXPECT_EQ(run.gc.NINFLOW_WQ, -3);
        // The integer tables get no marker, so this check relies on allocate leaving them at 0.
        EXPECT_EQ(run.INFLOW_NODE(1), 0);
    }
}

TEST_F(InflowPoints, SingleSubstanceLoadsAreSharedOut)
{
    InflowRun run;
    run.gc.icon(7) = 1;
    run.read(makeStripCase(kNodesPerRow, [](CalcFile& f) {
        point(f, 1, 1, {0}, {1});
        point(f, 2, 1, {0}, {4});
        // In these tests the kind of load has the same number as the active model in icon(7); case
        // W shows that a kind of 4 under model 1 is refused.
        f.writeInteger(group(2), "INCOD_PRT", 1);
        // Four nodes share the load: 8 / 4 = 2 in the first row and 4 / 4 = 1 in the second.
        f.writeFunctional(group(2), "COD_CB_IN1", {{"CODIN_T1", {0, 600}}, {"CODIN_1", {8, 4}}});
        mark(f, {{2, 2}, {4, 2}, {6, 2}, {8, 2}});
    }));
    ASSERT_EQ(run.gc.NINFLOW, 4);
    EXPECT_EQ(run.gc.NINFLOW_WQ, 4);
    for (int e = 1; e <= 4; ++e) {
        EXPECT_EQ(run.INFLOW_WQ_NODE(e), run.INFLOW_NODE(e));
        EXPECT_EQ(run.INFLOW_WQ_NROW(e), 2);
        EXPECT_EQ(run.INFLOW_WQ_TIME(e, 2), 600.0);
        EXPECT_EQ(run.INFLOW_COD1(e, 1), 2.0);
        EXPECT_EQ(run.INFLOW_COD1(e, 2), 1.0);
        // The discharge is shared in the same way, 4 / 4 = 1, independently of the load.
        EXPECT_EQ(run.INFLOW_Q(e, 1), 1.0);
    }
    EXPECT_EQ(run.INFLOW_COD6(1, 1), -1.0); // only the active model's tables
}

TEST_F(InflowPoints, SimpleEcosystemCopiesOxygenAndSharesLoads)
{
    InflowRun run;
    run.gc.icon(7) = 2;
    run.read(makeStripCase(kNodesPerRow, [](CalcFile& f) {
        point(f, 1, 1, {0}, {1});
        point(f, 2, 1, {0}, {4});
        f.writeInteger(group(2), "INCOD_PRT", 2);
        f.writeFunctional(group(2), "MRT_CB_IN6",
                          {{"MRTIN_T6", {0, 60, 120}},
                           {"CODIN_6", {2, 4, 6}},
                           {"PIIN_6", {0.2, 0.4, 0.6}},
                           {"POIN_6", {1, 1, 1}},
                           {"TNIIN_6", {8, 8, 8}},
                           {"TNOIN_6", {-2, 0, 2}}});
        f.writeReal(group(2), "MRT_DO_IN6", 8.0);
        mark(f, {{11, 2}, {12, 2}});
    }));
    ASSERT_EQ(run.gc.NINFLOW, 2);
    for (int e = 1; e <= 2; ++e) {
        // Oxygen is a concentration, so both nodes get the full 8.0, whereas the loads below are
        // halved.
        EXPECT_EQ(run.INFLOW_DO6(e), 8.0);
        EXPECT_EQ(run.INFLOW_WQ_NROW(e), 3);
        EXPECT_EQ(run.INFLOW_WQ_TIME(e, 3), 120.0);
        EXPECT_EQ(run.INFLOW_COD6(e, 3), 3.0);
        // Halving 0.4 is exact in binary floating point and gives the same double as 0.2, so an
        // exact comparison holds.
        EXPECT_EQ(run.INFLOW_PI6(e, 2), 0.2);
        EXPECT_EQ(run.INFLOW_PO6(e, 1), 0.5);
        EXPECT_EQ(run.INFLOW_TNI6(e, 1), 4.0);
        EXPECT_EQ(run.INFLOW_TNO6(e, 1), -1.0);
    }
}

// A detailed-model group: plankton rows as given, loads of two rows.
void detailedGroup(CalcFile& f, int K, std::vector<double> phytoNo, std::vector<double> zooNo)
{
    f.writeInteger(group(K), "INCOD_PRT", 3);
    std::vector<double> pv, zv;
    // The values depend on the row position and not on the species number: 0.5, 0.7, 0.9 here and
    // 3, 4 for zooplankton. A value in the wrong row can thus be recognised.
    for (std::size_t i = 0; i < phytoNo.size(); ++i) pv.push_back(0.5 + 0.2 * static_cast<double>(i));
    for (std::size_t i = 0; i < zooNo.size(); ++i) zv.push_back(3.0 + static_cast<double>(i));
    f.writeFunctional(group(K), "MPN_CB_IN10", {{"MPNIN_T10", phytoNo}, {"CHLIN_01", pv}});
    f.writeFunctional(group(K), "ZPN_CB_IN10", {{"ZPNIN_T10", zooNo}, {"ZPNIN_01", zv}});
    f.writeFunctional(group(K), "MRT_CB_IN10",
                      {{"MRTIN_T10", {0, 100}},
                       {"PIIN_10", {2, 4}},
                       {"PDOIN_10", {6, 8}},
                       {"PPOIN_10", {10, 12}},
                       {"TNIIN_10", {14, 16}},
                       {"TNDOIN_10", {18, 20}},
                       {"TNPOIN_10", {22, 24}},
                       {"SSIN_10", {26, 28}}});
    f.writeReal(group(K), "MRT_DO_IN10", 9.5);
}

TEST_F(InflowPoints, DetailedEcosystemPlanktonAndLoads)
{
    InflowRun run;
    run.gc.icon(6) = 1;
    run.gc.icon(7) = 3;
    // Two species while the file has three rows, so a longer table than needed must be accepted.
    run.MPN_COUNT = 2;
    run.ZPN_COUNT = 1;
    run.read(makeStripCase(kNodesPerRow, [](CalcFile& f) {
        point(f, 1, 2, {0}, {1});
        point(f, 2, 2, {0, 100}, {4, 4});
        detailedGroup(f, 2, {1, 2.9, 3}, {1}); // 2.9 reads as 2; the third row is ignored
        mark(f, {{21, 2}, {22, 2}});
    }));
    ASSERT_EQ(run.gc.NINFLOW, 2);
    EXPECT_EQ(run.gc.NINFLOW_WQ, 2);
    for (int e = 1; e <= 2; ++e) {
        EXPECT_EQ(run.INFLOW_CHL10(e, 1), 0.5);
        // The file value is computed as 0.5 + 0.2, which may differ from the literal 0.7 in the
        // last bit, so an exact comparison would be too strict.
        EXPECT_DOUBLE_EQ(run.INFLOW_CHL10(e, 2), 0.7);
        EXPECT_EQ(run.INFLOW_ZPN10(e, 1), 3.0);
        EXPECT_EQ(run.INFLOW_DO10(e), 9.5);
        EXPECT_EQ(run.INFLOW_WQ_TIME(e, 2), 100.0);
        // Two nodes share the loads, so 2 becomes 1 here, and the columns checked below are halved
        // in the same way.
        EXPECT_EQ(run.INFLOW_PI10(e, 1), 1.0);
        EXPECT_EQ(run.INFLOW_PDO10(e, 2), 4.0);
        EXPECT_EQ(run.INFLOW_PPO10(e, 1), 5.0);
        EXPECT_EQ(run.INFLOW_TNI10(e, 2), 8.0);
        EXPECT_EQ(run.INFLOW_TNDO10(e, 1), 9.0);
        EXPECT_EQ(run.INFLOW_TNPO10(e, 2), 12.0);
        EXPECT_EQ(run.INFLOW_SS10(e, 1), 13.0);
    }
}

TEST_F(InflowPoints, DriverFormFillsTheModelArrays)
{
    const std::string p = makeStripCase(kNodesPerRow, [](CalcFile& f) {
        point(f, 1, 1, {0}, {1});
        point(f, 2, 1, {0, 3600}, {6, 3});
        f.writeInteger(group(2), "INCOD_PRT", 1);
        f.writeFunctional(group(2), "COD_CB_IN1", {{"CODIN_T1", {0}}, {"CODIN_1", {9}}});
        mark(f, {{17, 2}, {5, 2}, {40, 2}});
    });
    layerflow::Dimensions d;
    d.NNODE = 2 * kNodesPerRow;
    // Exactly the three nodes marked above, which shows that a completely filled table is
    // accepted.
    d.NINFLOW_PT = 3;
    d.NSERIES = 3;
    auto m = std::make_unique<layerflow::ModelArrays>();
    // Only the tables that this run writes are sized. Density is off and model 1 is active, so the
    // temperature, oxygen and plankton tables are not needed.
    for (auto* t : {&m->INFLOW_NODE, &m->INFLOW_NQ, &m->INFLOW_PRT, &m->WQ_INFLOW_NODE, &m->INFLOW_WQ_NROW})
        t->allocate(d.NINFLOW_PT);
    for (auto* t : {&m->INFLOW_QTIME, &m->INFLOW_Q, &m->INFLOW_WQ_TIME, &m->INFLOW_COD1})
        t->allocate(d.NINFLOW_PT, d.NSERIES);
    GlobalConditions gc;
    gc.icon(10) = 1;
    gc.icon(7) = 1;
    OpenCase c(p);
    layerflow::READ_INFLOW_POINTS(d, *m, c.fid, c.ier, gc);
    ASSERT_EQ(gc.NINFLOW, 3);
    EXPECT_EQ(m->INFLOW_NODE(2), 17);
    EXPECT_EQ(m->WQ_INFLOW_NODE(3), 40);
    EXPECT_EQ(m->INFLOW_Q(1, 1), 2.0);
    // The load 9 divided among three nodes gives 3 at the second entry.
    EXPECT_EQ(m->INFLOW_COD1(2, 1), 3.0);
}

// ---- messages ----

struct MessageCase {
    const char* name;
    // The water quality model to switch on, 0 for none. It decides which load tables the reader
    // asks for.
    int icon7;
    std::function<void(CalcFile&)> fill;
    std::vector<std::string> lines;
};

std::vector<MessageCase> messageCases()
{
    // Builds a file whose fault can lie only in the species numbers given for the two plankton
    // tables.
    const auto detailed = [](std::vector<double> phyto, std::vector<double> zoo) {
        return [=](CalcFile& f) {
            point(f, 1, 1, {0}, {1});
            point(f, 2, 1, {0}, {1});
            detailedGroup(f, 2, phyto, zoo);
            mark(f, {{1, 2}});
        };
    };
    // Shared start of the plankton messages. A wrong row count continues on the same line, while a
    // wrong species number prints this as a line of its own.
    const std::string head = "    2  番目の流入出点の（詳細）拡散計算の";
    // Row n of a plankton table must carry species n. {1, 3} fails at species 2 and {2, 1} already
    // at species 1, although both species are present; a table with fewer rows than species gets a
    // message without a species number.
    return {
        {"ICB_PRT",
         0,
         [](CalcFile& f) {
             point(f, 1, 5, {0}, {1}); // group 1 is not checked here
             point(f, 2, 1, {0}, {1});
             point(f, 3, 2, {0}, {1});
             // Groups 4 and 5 both have a kind other than 1 or 2. The message names group 4, so
             // the first bad group ends the run.
             point(f, 4, 3, {0}, {1});
             point(f, 5, 0, {0}, {1});
             mark(f, {{1, 2}});
         },
         {"    4  番目の流入出点に負荷量が設定されていません"}},
        {"W",
         1,
         [](CalcFile& f) {
             point(f, 1, 1, {0}, {1});
             point(f, 2, 1, {0}, {1});
             f.writeInteger(group(2), "INCOD_PRT", 4);
             mark(f, {{1, 2}});
         },
         {"    2  番目の流入出点に拡散計算の負荷量が設定されていません"}},
        {"P1", 3, detailed({1}, {1, 2}), {head + "植物プランクトン濃度が正しく設定されていません"}},
        {"P2_gap",
         3,
         detailed({1, 3}, {1, 2}),
         {head, "       植物プランクトン第  2 種の濃度が正しく設定されていません"}},
        {"P2_order",
         3,
         detailed({2, 1}, {1, 2}),
         {head, "       植物プランクトン第  1 種の濃度が正しく設定されていません"}},
        {"Z1", 3, detailed({1, 2}, {1}), {head + "動物プランクトン濃度が正しく設定されていません"}},
        {"Z2", 3, detailed({1, 2}, {1, 3}), {head, "       動物プランクトン第  2 種の濃度が正しく設定されていません"}},
        // Series longer than the series tables stop with their row message.
        {"discharge_rows",
         0,
         [](CalcFile& f) {
             point(f, 1, 1, {0}, {1});
             point(f, 2, 1, {0, 1, 2, 3, 4}, {1, 1, 1, 1, 1});
             mark(f, {{1, 2}});
         },
         {"    2  番目の流入出点に流入出量が正しく設定されていません"}},
        {"load_rows",
         1,
         [](CalcFile& f) {
             point(f, 1, 1, {0}, {1});
             point(f, 2, 1, {0}, {1});
             f.writeInteger(group(2), "INCOD_PRT", 1);
             // The discharge series is short enough, so the five load rows against a capacity of
             // four are what stops this run.
             f.writeFunctional(group(2), "COD_CB_IN1", {{"CODIN_T1", {0, 1, 2, 3, 4}}, {"CODIN_1", {1, 1, 1, 1, 1}}});
             mark(f, {{1, 2}});
         },
         {"    2  番目の流入出点に単一物質の負荷量が正しく設定されていません"}},
        {"entries",
         0,
         [](CalcFile& f) {
             point(f, 1, 1, {0}, {1});
             point(f, 2, 1, {0}, {1});
             std::vector<std::pair<int, int>> nodes;
             // One node more than the eight entries of the tables, all in a single valid group.
             for (int i = 1; i <= 9; ++i) nodes.emplace_back(i, 2);
             mark(f, nodes);
         },
         {" Inflow/outflow points: 9 nodes, more than the         8 entries of the inflow tables."}},
    };
}

TEST_F(InflowPoints, EveryMessageEndsTheRunWithItsText)
{
    for (const MessageCase& c : messageCases()) {
        SCOPED_TRACE(c.name);
        const std::string p = makeStripCase(kNodesPerRow, c.fill, std::string(c.name) + ".cgn");
        const std::string output = expectFatalStop([&]() {
            InflowRun r;
            r.gc.icon(7) = c.icon7;
            // The detailed cases need two species of each kind, or a wrong second row would not be
            // examined. It must be set before read sizes the tables.
            if (c.icon7 == 3) r.MPN_COUNT = r.ZPN_COUNT = 2;
            r.read(p);
        });
        EXPECT_EQ(output, stopLines(c.lines));
    }
}

} // namespace
