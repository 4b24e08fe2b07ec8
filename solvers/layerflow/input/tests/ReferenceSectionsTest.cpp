/*
 * Checks how layer-level groups and bank groups turn into tables indexed by area and by the rank
 * of a section within its area. The first tests call the table routines directly on short vectors;
 * the later ones write a calculation file and run the complete reader on it. Both fill an
 * AreaTables, but the counts pass through the shared conditions(), so a test starts from
 * resetGlobals(). Every bank call rewrites the section counts in AREA_NSEC, so the last call
 * decides them. Input that cannot be placed either ends the run or is reported and left out.
 */
#include "layerflow/core/Conditions.h"
#include "layerflow/testsupport/CaseFile.h"
#include "layerflow/testsupport/FatalStop.h"
#include "layerflow/testsupport/Fixtures.h"

#include <solver/TextFile.h>

#include <layerflow/input/ReferenceSections.h>

using namespace layerflow;
using namespace lftest;

namespace {

using I1 = solver::FArray<std::int32_t, 1>;
using I2 = solver::FArray<std::int32_t, 2>;
using I3 = solver::FArray<std::int32_t, 3>;
using R1 = solver::FArray<double, 1>;
using R2 = solver::FArray<double, 2>;

// Area tables of NAREA x NSEC for nnode nodes.
struct AreaTables {
    // These sizes are the capacity of the tables, not the numbers in use; the areas and sections
    // found come back in NLAY_AREA and AREA_NSEC.
    int narea, nsec, nnode;
    I1 AREA_NSEC;
    I2 SEC_LEFT_NODES, SEC_RIGHT_NODES, SEC_RANGE_NNODE, SEC_LEVEL_MODE;
    R2 SEC_LEVEL_VALUE;
    // Indexed by area, section rank and position in the list; only the first SEC_RANGE_NNODE
    // entries of a list count. The last extent is nnode, so one section can hold the whole grid.
    I3 SEC_RANGE_NODES;
    I1 NODE_LAY_AREA, NODE_LAY_GROUP;

    AreaTables(int na, int ns, int nn) : narea(na), nsec(ns), nnode(nn)
    {
        AREA_NSEC.allocate(na);
        // The loop runs over pointers because a braced list of the arrays themselves would hold
        // const copies, and the members would stay unallocated.
        for (auto* a : {&SEC_LEFT_NODES, &SEC_RIGHT_NODES, &SEC_RANGE_NNODE, &SEC_LEVEL_MODE}) a->allocate(na, ns);
        SEC_LEVEL_VALUE.allocate(na, ns);
        SEC_RANGE_NODES.allocate(na, ns, nn);
        NODE_LAY_AREA.allocate(nn);
        NODE_LAY_GROUP.allocate(nn);
    }

    // Entry 0 of the four group vectors belongs to group 1, and entry 0 of nodeGroup to node 1.
    // The group vectors must have equal lengths, as only the length of area is passed on.
    void levelGroups(const std::vector<int>& area, const std::vector<int>& section, const std::vector<int>& mode,
                     const std::vector<double>& level, const std::vector<int>& nodeGroup)
    {
        // The call below has no argument for the number of groups, so it has to be in conditions()
        // beforehand.
        conditions().NLEVEL_GROUP = static_cast<int>(area.size());
        NODE_LAY_GROUP = ints(nodeGroup);
        SET_LAYER_LEVEL_GROUPS(nnode, narea, nsec, AREA_NSEC, ints(area), ints(section), ints(mode), reals(level),
                               NODE_LAY_GROUP, SEC_LEVEL_MODE, SEC_LEVEL_VALUE, SEC_RANGE_NNODE, SEC_RANGE_NODES,
                               conditions());
    }
};

} // namespace

// The second index is a rank, not the section number: section 3 of area 1 sits in slot 2 and again
// in slot 3. Groups with equal section numbers keep their group order, so group 2 comes before
// group 5.
TEST(SetLayerLevelGroups, SortsSectionsAndListsRangeNodes)
{
    resetGlobals();
    AreaTables t(3, 4, 8);
    // Group 1 unused; groups 2 and 5 share section number 3 of area 1;
    // group 6 has no area.
    t.levelGroups({0, 1, 1, 2, 1, 0}, {0, 3, 1, 5, 3, 9}, {0, 1, 0, 0, 0, 0}, {0, 12.75, 0, 0, 0, 0},
                  {2, 3, 0, 2, 5, 6, 1, 3});
    EXPECT_EQ(conditions().NLAY_AREA, 2);
    ASSERT_EQ(t.AREA_NSEC(1), 3);
    EXPECT_EQ(t.AREA_NSEC(2), 1);
    // Area 1 in section order: group 3 (section 1), group 2, group 5.
    EXPECT_EQ(t.SEC_LEVEL_MODE(1, 2), 1);
    EXPECT_EQ(t.SEC_LEVEL_VALUE(1, 2), 12.75);
    EXPECT_EQ(t.SEC_LEVEL_MODE(1, 1), 0);
    // Nodes 2 and 8 carry group 3, and the list keeps them in ascending order. Nodes 6 and 7
    // belong to groups 6 and 1, which have no area, so they turn up in no list.
    EXPECT_EQ(t.SEC_RANGE_NNODE(1, 1), 2);
    EXPECT_EQ(t.SEC_RANGE_NODES(1, 1, 1), 2);
    EXPECT_EQ(t.SEC_RANGE_NODES(1, 1, 2), 8);
    EXPECT_EQ(t.SEC_RANGE_NNODE(1, 2), 2);
    EXPECT_EQ(t.SEC_RANGE_NODES(1, 2, 1), 1);
    EXPECT_EQ(t.SEC_RANGE_NODES(1, 2, 2), 4);
    EXPECT_EQ(t.SEC_RANGE_NNODE(1, 3), 1);
    EXPECT_EQ(t.SEC_RANGE_NODES(1, 3, 1), 5);
    // Group 4 makes area 2 count one section although no node carries it: an empty range is kept
    // with length 0.
    EXPECT_EQ(t.SEC_RANGE_NNODE(2, 1), 0);
}

// A bank slot holds one node, the highest numbered of those marked with the group, or 0 where none
// is marked.
TEST(SetSideLayerLevels, LargestMarkedNodeAndBankCounts)
{
    resetGlobals();
    AreaTables t(2, 3, 6);
    t.levelGroups({0, 1, 1, 2}, {0, 2, 1, 1}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0, 0, 0});
    // With -1 beforehand, the 0 expected for area 2 proves that the routine writes the slot even
    // when no node is marked.
    t.SEC_LEFT_NODES.fill(-1);
    // Bank entries: group 2 is section 2 of area 1, group 3 section 1 of
    // area 1, group 4 section 1 of area 2 (marks no node).
    SET_SIDE_LAYER_LEVELS(6, 2, 3, t.AREA_NSEC, ints({0, 1, 1, 2}), ints({0, 2, 1, 1}), ints({2, 3, 0, 2, 3, 3}),
                          t.SEC_LEFT_NODES, conditions());
    EXPECT_EQ(t.SEC_LEFT_NODES(1, 1), 6); // group 3: nodes 2, 5, 6
    EXPECT_EQ(t.SEC_LEFT_NODES(1, 2), 4); // group 2: nodes 1, 4
    EXPECT_EQ(t.SEC_LEFT_NODES(2, 1), 0); // no node marked
    // The right bank lists one section less in area 1: the counts follow it.
    SET_SIDE_LAYER_LEVELS(6, 2, 3, t.AREA_NSEC, ints({0, 1, 0, 2}), ints({0, 2, 0, 1}), ints({2, 0, 0, 4, 0, 0}),
                          t.SEC_RIGHT_NODES, conditions());
    EXPECT_EQ(t.AREA_NSEC(1), 1);
    // Section 2 is now the only one of area 1 and moves up to rank 1, so node 1 of group 2 is
    // found in slot 1.
    EXPECT_EQ(t.SEC_RIGHT_NODES(1, 1), 1);
    EXPECT_EQ(t.SEC_RIGHT_NODES(2, 1), 4);
}

// Each limit is exceeded by exactly one: area 3 in tables for 2 areas, then 3 sections in tables
// for 2. The first case has a single section, so only the area limit can stop it.
TEST(ReferenceSectionsDeathTest, TablesTooSmallStopTheRun)
{
    resetGlobals();
    std::string out = expectFatalStop([] {
        AreaTables t(2, 3, 2);
        t.levelGroups({0, 3}, {0, 1}, {0, 0}, {0, 0}, {0, 0});
    });
    EXPECT_NE(out.find(" LAYER-LEVEL AREA    3 EXCEEDS THE    2 AREAS OF THE SECTION TABLES"), std::string::npos)
        << out;
    out = expectFatalStop([] {
        AreaTables t(2, 2, 2);
        t.levelGroups({0, 1, 1, 1}, {0, 1, 2, 3}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0});
    });
    EXPECT_NE(out.find(" LAYER-LEVEL AREA    1 HAS    3 REFERENCE SECTIONS; THE TABLES HOLD    2"), std::string::npos)
        << out;
}

namespace {

// Area and section are reals here because the file stores them so, which lets a test pass
// fractions such as 1.5 and 2.9.
struct LevelGroup {
    double area, section;
    int mode;
    double level;
};
struct BankGroup {
    double area, section;
};

// A calculation file with a 4-node grid, "LAY_AREA" and the three
// conditions (group 1 carries only a placeholder item).
fs::path writeReferenceCase(const fs::path& dir, const std::vector<LevelGroup>& level,
                            const std::vector<BankGroup>& left, const std::vector<BankGroup>& right,
                            const std::vector<int>& levelNodes, const std::vector<int>& leftNodes,
                            const std::vector<int>& rightNodes)
{
    return lftest::writeCase(dir / "reference.cgn", [&](CalcFile& f) {
        f.writeUnstructuredGrid2d({0, 10, 10, 0}, {0, 0, 10, 10}, {1, 2, 3, 1, 3, 4});
        // The fractions show how the reader turns reals into integers, by cutting towards zero:
        // 1.9 gives 1, 2.7 gives 2 and -0.5 gives 0, where rounding would give 2 and 3 for the
        // first two.
        f.writeGridAttribute("LAY_AREA", umbolib::Location::Node, std::vector<double>{1.9, 1.2, 2.7, -0.5});
        auto group = [&](const char* type, int g) { return umbolib::Scope::complex(type, g); };
        for (std::size_t i = 0; i < level.size(); ++i) {
            const int g = static_cast<int>(i) + 1;
            f.writeInteger(group("LAY_LEVEL", g), "LAY_DM_PAR", level[i].mode);
            // The area, section and level passed for group 1 are therefore never written. The bank
            // groups have no such exception and write their first entry as well.
            if (g == 1) continue;
            f.writeReal(group("LAY_LEVEL", g), "LAY_GROUP_NO", level[i].area);
            f.writeReal(group("LAY_LEVEL", g), "LAY_DM_NO", level[i].section);
            f.writeReal(group("LAY_LEVEL", g), "LAY_DM_LV", level[i].level);
        }
        auto bank = [&](const char* type, const char* areaItem, const char* sectionItem,
                        const std::vector<BankGroup>& b) {
            for (std::size_t i = 0; i < b.size(); ++i) {
                const int g = static_cast<int>(i) + 1;
                f.writeReal(group(type, g), areaItem, b[i].area);
                f.writeReal(group(type, g), sectionItem, b[i].section);
            }
        };
        bank("LAY_LEVEL_L", "LAY_GROUP_NO_L", "LAY_DM_NO_L", left);
        bank("LAY_LEVEL_R", "LAY_GROUP_NO_R", "LAY_DM_NO_R", right);
        f.writeGridAttribute("LAY_LEVEL", umbolib::Location::Node, levelNodes);
        f.writeGridAttribute("LAY_LEVEL_L", umbolib::Location::Node, leftNodes);
        f.writeGridAttribute("LAY_LEVEL_R", umbolib::Location::Node, rightNodes);
    });
}

// The reset comes before the read, so the values that the reader leaves in conditions() are still
// there for the checks afterwards.
void readCase(const fs::path& cgn, AreaTables& t)
{
    resetGlobals();
    OpenCase c(cgn);
    readReferenceSections(t.nnode, t.narea, t.nsec, t.AREA_NSEC, t.SEC_LEFT_NODES, t.SEC_RIGHT_NODES, t.SEC_RANGE_NNODE,
                          t.SEC_RANGE_NODES, t.NODE_LAY_AREA, t.NODE_LAY_GROUP, t.SEC_LEVEL_MODE, t.SEC_LEVEL_VALUE,
                          c.fid, c.ier, conditions());
}

} // namespace

TEST(ReadReferenceSections, TablesFromTheCalculationFile)
{
    const fs::path dir = testFolder();
    // Two sections of area 1 given in reverse order; the second has a given
    // level, the first a mode of 2 whose level is not read.
    const fs::path cgn =
        writeReferenceCase(dir, {{0, 0, 0, 0}, {1.5, 2.9, 1, 12.75}, {1, 1, 2, 5.0}}, {{0, 0}, {1, 2}, {1, 1}},
                           {{0, 0}, {1, 2}, {1, 1}}, {0, 2, 3, 3}, {2, 3, 0, 0}, {0, 0, 2, 3});
    AreaTables t(2, 3, 4);
    readCase(cgn, t);
    // The placeholder group is counted too: three groups, of which two have an area.
    EXPECT_EQ(conditions().NLEVEL_GROUP, 3);
    EXPECT_EQ(conditions().NLAY_AREA, 1);
    EXPECT_EQ(t.NODE_LAY_AREA(1), 1);
    EXPECT_EQ(t.NODE_LAY_AREA(3), 2);
    EXPECT_EQ(t.NODE_LAY_AREA(4), 0);
    ASSERT_EQ(t.AREA_NSEC(1), 2);
    // Mode 2 of the file is stored as 0, and the level 5.0 given with it does not reach the table.
    EXPECT_EQ(t.SEC_LEVEL_MODE(1, 1), 0); // group 3: section 1
    EXPECT_EQ(t.SEC_LEVEL_VALUE(1, 1), 0.0);
    EXPECT_EQ(t.SEC_LEVEL_MODE(1, 2), 1); // group 2: section 2
    EXPECT_EQ(t.SEC_LEVEL_VALUE(1, 2), 12.75);
    EXPECT_EQ(t.SEC_RANGE_NNODE(1, 1), 2);
    EXPECT_EQ(t.SEC_RANGE_NODES(1, 1, 2), 4);
    EXPECT_EQ(t.SEC_RANGE_NNODE(1, 2), 1);
    EXPECT_EQ(t.SEC_LEFT_NODES(1, 1), 2);
    EXPECT_EQ(t.SEC_LEFT_NODES(1, 2), 1);
    EXPECT_EQ(t.SEC_RIGHT_NODES(1, 1), 4);
    EXPECT_EQ(t.SEC_RIGHT_NODES(1, 2), 3);
}

// Area 0.9 is cut to 0, so level group 2 counts as undefined; left group 3 lacks its section
// number. Both give a message and the run goes on, while the complete right bank gives none.
TEST(ReadReferenceSections, GroupWithoutAreaIsReportedAndKept)
{
    const fs::path dir = testFolder();
    const fs::path cgn = writeReferenceCase(dir, {{0, 0, 0, 0}, {0.9, 1, 0, 0}, {1, 1, 0, 0}}, {{0, 0}, {1, 1}, {1, 0}},
                                            {{0, 0}, {1, 1}, {1, 1}}, {2, 3, 0, 0}, {2, 3, 0, 0}, {2, 3, 0, 0});
    AreaTables t(1, 2, 4);
    testing::internal::CaptureStdout();
    readCase(cgn, t);
    // Text still held by the console has to be written out before the capture ends, or it would be
    // missing from the string.
    solver::console().flush();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(holds(out, "可変境界層基準断面　平均水位考慮範囲、 第  2 グループの可変境界層設定範囲 あるいは "
                           "断面番号を設定してください\n"))
        << out;
    EXPECT_TRUE(holds(out, "可変境界層基準断面　左岸基点節点、 第  3 グループの"));
    EXPECT_FALSE(holds(out, "右岸基点節点、"));
    // Group 2 has area 0 and is left out: the only section of area 1 is
    // group 3, whose range is node 2.
    EXPECT_EQ(t.SEC_RANGE_NNODE(1, 1), 1);
    EXPECT_EQ(t.SEC_RANGE_NODES(1, 1, 1), 2);
    EXPECT_EQ(t.AREA_NSEC(1), 2); // the counts of the right bank
}

// A condition needs at least two groups, since the first is a placeholder: one group, as for the
// left bank, is refused like the empty right bank. With enough groups, each bank must also match
// the number of level groups, so 2 or 4 against 3 stops the run.
TEST(ReadReferenceSectionsDeathTest, IncompleteDefinitionsStop)
{
    const fs::path dir = testFolder();
    struct Case {
        const char* name;
        std::vector<LevelGroup> level;
        std::vector<BankGroup> left, right;
        const char* message;
    };
    const std::vector<LevelGroup> three = {{0, 0, 0, 0}, {1, 1, 0, 0}, {1, 2, 0, 0}};
    const std::vector<BankGroup> bank3 = {{0, 0}, {1, 1}, {1, 2}};
    const Case cases[] = {
        {"single level group", {{0, 0, 0, 0}}, bank3, bank3, "可変境界層基準断面 平均水位考慮範囲を設定してください\n"},
        {"no left bank", three, {{0, 0}}, bank3, "可変境界層基準断面 左岸基点節点を設定してください\n"},
        {"left count differs",
         three,
         {{0, 0}, {1, 1}},
         bank3,
         "可変境界層基準断面     平均水位考慮範囲と左岸基点節点が一致していません\n"},
        {"no right bank", three, bank3, {}, "可変境界層基準断面 右岸基点節点を設定してください\n"},
        {"right count differs",
         three,
         bank3,
         {{0, 0}, {1, 1}, {1, 2}, {1, 3}},
         "可変境界層基準断面     平均水位考慮範囲と右岸基点節点が一致していません\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases write to the same path, so each file must be used before the next is written.
        const fs::path cgn =
            writeReferenceCase(dir, c.level, c.left, c.right, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0});
        const std::string out = expectFatalStop([&] {
            AreaTables t(2, 3, 4);
            readCase(cgn, t);
        });
        EXPECT_TRUE(holds(out, c.message)) << out;
    }
}
