/*
 * Builds the tables of reference sections, indexed by area and section column, from the grouped
 * conditions of the calculation file. readReferenceSections reads the range groups and then the
 * groups of the left and right banks, and passes them to SET_LAYER_LEVEL_GROUPS and twice to
 * SET_SIDE_LAYER_LEVELS. The range call has to come first, since it derives gc.NLAY_AREA, which
 * the side calls use as their number of areas. In these tables a section's column is its rank
 * among the sorted section numbers of its area, not the number itself.
 */
#include "layerflow/input/ReferenceSections.h"

#include "layerflow/core/Messages.h"
#include "layerflow/core/CalcAccess.h"

#include <layerflow/core/Conditions.h>

#include <solver/FloatingPoint.h>
#include <solver/Format.h>
#include <solver/Stop.h>
#include <solver/TextFile.h>

#include <algorithm>
#include <string>
#include <vector>

namespace layerflow {

namespace {

// One group as a section of its area. The group index travels with the record, so that after
// sorting the nodes marked with that group can still be found.
struct SectionRecord {
    std::int32_t group = 0;
    std::int32_t section = 0;
    std::int32_t mode = 0;
    double value = 0.0;
};

// The count is compared in 64 bits, before the callers narrow it to 32 bits and use it as a column
// bound.
void checkSections(std::int32_t area, std::size_t count, std::int32_t capacity)
{
    if (static_cast<std::int64_t>(count) > capacity) {
        stopWith({" LAYER-LEVEL AREA" + iw(area, 5) + " HAS" + iw(static_cast<std::int64_t>(count), 5) +
                  " REFERENCE SECTIONS; THE TABLES HOLD" + iw(capacity, 5)});
    }
}

// Section numbers serve for ordering, so gaps close up: sections 10 and 20 become columns 1 and 2.
// The sort is stable, so equal numbers stay in group order: groups 2, 3, 4 with sections 2, 1, 1
// come out as 3, 4, 2.
void sortBySection(std::vector<SectionRecord>& records)
{
    std::stable_sort(records.begin(), records.end(),
                     [](const SectionRecord& a, const SectionRecord& b) { return a.section < b.section; });
}

} // namespace

// Works in two passes: the groups are first sorted into (area, column) places, then each node is
// appended to the place of the group it is marked with.
void SET_LAYER_LEVEL_GROUPS(
    std::int32_t NNODE, std::int32_t NAREA, std::int32_t NSEC, solver::FArray<std::int32_t, 1>& AREA_NSEC,
    const solver::FArray<std::int32_t, 1>& LEVEL_GROUP_NO, const solver::FArray<std::int32_t, 1>& LEVEL_SECTION_NO,
    const solver::FArray<std::int32_t, 1>& LEVEL_MODE, const solver::FArray<double, 1>& LEVEL_VALUE,
    const solver::FArray<std::int32_t, 1>& NODE_LAY_GROUP, solver::FArray<std::int32_t, 2>& SEC_LEVEL_MODE,
    solver::FArray<double, 2>& SEC_LEVEL_VALUE, solver::FArray<std::int32_t, 2>& SEC_RANGE_NNODE,
    solver::FArray<std::int32_t, 3>& SEC_RANGE_NODES, GlobalConditions& gc)
{
    // A negative group count is treated as 0; the function then still writes one area with no
    // sections.
    const std::int32_t ngroup = std::max(gc.NLEVEL_GROUP, 0);
    requireExtent(LEVEL_GROUP_NO, "LEVEL_GROUP_NO", 1, ngroup);
    requireExtent(LEVEL_SECTION_NO, "LEVEL_SECTION_NO", 1, ngroup);
    requireExtent(LEVEL_MODE, "LEVEL_MODE", 1, ngroup);
    requireExtent(LEVEL_VALUE, "LEVEL_VALUE", 1, ngroup);

    // The search for the largest area number starts at 1, so at least one area exists. Area
    // numbers may have gaps: groups in areas 1 and 3 give three areas, and area 2 gets a section
    // count of 0.
    gc.NLAY_AREA = 1;
    for (std::int32_t g = 1; g <= ngroup; ++g) gc.NLAY_AREA = std::max(gc.NLAY_AREA, LEVEL_GROUP_NO(g));
    const std::int32_t nArea = gc.NLAY_AREA;
    // Checked before anything is written to the area tables. The message gives the smaller of the
    // two bounds, which is the one that was exceeded.
    if (nArea > NAREA || AREA_NSEC.size() < nArea) {
        stopWith({" LAYER-LEVEL AREA" + iw(nArea, 5) + " EXCEEDS THE" +
                  iw(std::min<std::int64_t>(NAREA, AREA_NSEC.size()), 5) + " AREAS OF THE SECTION TABLES"});
    }
    requireExtent(SEC_LEVEL_MODE, "SEC_LEVEL_MODE", 1, nArea);
    requireExtent(SEC_LEVEL_VALUE, "SEC_LEVEL_VALUE", 1, nArea);
    requireExtent(SEC_RANGE_NNODE, "SEC_RANGE_NNODE", 1, nArea);
    requireExtent(SEC_RANGE_NODES, "SEC_RANGE_NODES", 1, nArea);
    // The usable number of columns is the smallest among NSEC and the second extents of the four
    // tables, so a single check per area covers the writes to each of them.
    const std::int32_t capacity = static_cast<std::int32_t>(
        std::min({static_cast<std::int64_t>(NSEC), SEC_LEVEL_MODE.extent(2), SEC_LEVEL_VALUE.extent(2),
                  SEC_RANGE_NNODE.extent(2), SEC_RANGE_NODES.extent(2)}));

    std::vector<std::vector<SectionRecord>> area(static_cast<std::size_t>(nArea) + 1);
    for (std::int32_t g = 1; g <= ngroup; ++g) {
        const std::int32_t a = LEVEL_GROUP_NO(g);
        // A group numbered below 1 belongs to no area. Its position stays {0, 0}, which the node
        // loop below recognises and skips.
        if (a < 1) continue;
        area[static_cast<std::size_t>(a)].push_back({g, LEVEL_SECTION_NO(g), LEVEL_MODE(g), LEVEL_VALUE(g)});
    }

    // Position (a, c) of every group, for the range nodes.
    std::vector<std::pair<std::int32_t, std::int32_t>> position(static_cast<std::size_t>(ngroup) + 1, {0, 0});
    for (std::int32_t a = 1; a <= nArea; ++a) {
        auto& records = area[static_cast<std::size_t>(a)];
        checkSections(a, records.size(), capacity);
        sortBySection(records);
        AREA_NSEC(a) = static_cast<std::int32_t>(records.size());
        for (std::int32_t c = 1; c <= AREA_NSEC(a); ++c) {
            const SectionRecord& r = records[static_cast<std::size_t>(c - 1)];
            SEC_LEVEL_MODE(a, c) = r.mode;
            SEC_LEVEL_VALUE(a, c) = r.value;
            // The node count must start at 0, because the node loop uses it as the fill level of
            // the section.
            SEC_RANGE_NNODE(a, c) = 0;
            // Stored under the original group index, since sorting has separated the column c from
            // the order of the groups.
            position[static_cast<std::size_t>(r.group)] = {a, c};
        }
    }

    for (std::int32_t n = 1; n <= NNODE; ++n) {
        const std::int32_t g = NODE_LAY_GROUP(n);
        // Marks outside 1 .. ngroup mean that the node lies in no range; the test also guards the
        // index into position.
        if (g < 1 || g > ngroup) continue;
        const auto [a, c] = position[static_cast<std::size_t>(g)];
        if (a == 0) continue;
        const std::int32_t k = SEC_RANGE_NNODE(a, c) + 1;
        // The slot is checked before the count is raised, so SEC_RANGE_NNODE does not exceed the
        // third extent of SEC_RANGE_NODES.
        if (k > SEC_RANGE_NODES.extent(3)) {
            stopWith({" TABLE SEC_RANGE_NODES CANNOT HOLD" + iw(k, 9) + " NODES OF LAYER-LEVEL AREA" + iw(a, 5) +
                      ", SECTION" + iw(c, 5)});
        }
        SEC_RANGE_NNODE(a, c) = k;
        // Nodes are visited in ascending order, so the list of each section is ascending too.
        // Entries past SEC_RANGE_NNODE(a, c) are not cleared and must not be read.
        SEC_RANGE_NODES(a, c, k) = n;
    }
}

// Gives each section of one bank a single node. Columns are ranked by section number as in the
// range tables, so column c means the same section in both when the groups carry the same area and
// section numbers without repeats. AREA_NSEC is written again from this bank's groups.
void SET_SIDE_LAYER_LEVELS(std::int32_t NNODE, std::int32_t NAREA, std::int32_t NSEC,
                           solver::FArray<std::int32_t, 1>& AREA_NSEC, const solver::FArray<std::int32_t, 1>& GROUP_NO,
                           const solver::FArray<std::int32_t, 1>& SECTION_NO,
                           const solver::FArray<std::int32_t, 1>& NODE_GROUP,
                           solver::FArray<std::int32_t, 2>& SEC_NODES, const GlobalConditions& gc)
{
    const std::int32_t ngroup = std::max(gc.NLEVEL_GROUP, 0);
    // The number of areas comes from the range groups. A bank group with a larger area number
    // matches no pass of the area loop and gets no column.
    const std::int32_t nArea = std::max(gc.NLAY_AREA, 1);
    requireExtent(GROUP_NO, "GROUP_NO", 1, ngroup);
    requireExtent(SECTION_NO, "SECTION_NO", 1, ngroup);
    if (nArea > NAREA || AREA_NSEC.size() < nArea) {
        stopWith({" LAYER-LEVEL AREA" + iw(nArea, 5) + " EXCEEDS THE" +
                  iw(std::min<std::int64_t>(NAREA, AREA_NSEC.size()), 5) + " AREAS OF THE SECTION TABLES"});
    }
    requireExtent(SEC_NODES, "SEC_NODES", 1, nArea);
    const std::int32_t capacity = static_cast<std::int32_t>(std::min<std::int64_t>(NSEC, SEC_NODES.extent(2)));

    // Largest node of every group mark.
    solver::FArray<std::int32_t, 1> lastNode(ngroup);
    for (std::int32_t n = 1; n <= NNODE; ++n) {
        const std::int32_t g = NODE_GROUP(n);
        // A later node replaces an earlier one: if nodes 4 and 9 both carry mark 2, lastNode(2)
        // ends as 9.
        if (g >= 1 && g <= ngroup) lastNode(g) = n;
    }

    for (std::int32_t a = 1; a <= nArea; ++a) {
        std::vector<SectionRecord> records;
        for (std::int32_t g = 1; g <= ngroup; ++g) {
            if (GROUP_NO(g) == a) records.push_back({g, SECTION_NO(g), 0, 0.0});
        }
        checkSections(a, records.size(), capacity);
        sortBySection(records);
        AREA_NSEC(a) = static_cast<std::int32_t>(records.size());
        for (std::int32_t c = 1; c <= AREA_NSEC(a); ++c) {
            // The record's group index leads back from the sorted column to the node of that
            // group.
            SEC_NODES(a, c) = lastNode(records[static_cast<std::size_t>(c - 1)].group);
        }
    }
}

// Reads the conditions into local arrays first and builds the section tables at the end, when the
// range groups and both banks are complete. Group 1 of each condition is not read, so the data
// begin at group 2.
void readReferenceSections(std::int32_t NNODE, std::int32_t NAREA, std::int32_t NSEC,
                           solver::FArray<std::int32_t, 1>& AREA_NSEC, solver::FArray<std::int32_t, 2>& SEC_LEFT_NODES,
                           solver::FArray<std::int32_t, 2>& SEC_RIGHT_NODES,
                           solver::FArray<std::int32_t, 2>& SEC_RANGE_NNODE,
                           solver::FArray<std::int32_t, 3>& SEC_RANGE_NODES,
                           solver::FArray<std::int32_t, 1>& NODE_LAY_AREA,
                           solver::FArray<std::int32_t, 1>& NODE_LAY_GROUP,
                           solver::FArray<std::int32_t, 2>& SEC_LEVEL_MODE, solver::FArray<double, 2>& SEC_LEVEL_VALUE,
                           int fid, int& ier, GlobalConditions& gc)
{
    CalcAccess calc(fid, ier);
    const std::int32_t fileNodes = calc.gridNodeCount();
    // The buffers must serve two lengths: the file access is given fileNodes, and the copies run
    // to NNODE. The 1 keeps them from being empty.
    const std::int32_t gridNodes = std::max({fileNodes, NNODE, 1});

    for (std::int32_t n = 1; n <= NNODE; ++n) NODE_LAY_AREA(n) = NODE_LAY_GROUP(n) = 0;
    {
        solver::FArray<double, 1> area(gridNodes);
        calc.nodeReals("LAY_AREA", area.data(), fileNodes);
        // The area is stored as a real and truncated, so 2.9 becomes area 2.
        for (std::int32_t n = 1; n <= NNODE; ++n) NODE_LAY_AREA(n) = solver::truncInt32(area(n));
    }

    calc.complexCount("LAY_LEVEL", gc.NLEVEL_GROUP);
    // The count includes the unread group 1, so 2 is the smallest count that brings any data.
    if (gc.NLEVEL_GROUP <= 1) stopWith({"可変境界層基準断面 平均水位考慮範囲を設定してください"});
    const std::int32_t ngroup = gc.NLEVEL_GROUP;

    // Writes a line to the console and returns; an incomplete group does not end the run here.
    auto warn = [](const char* text, std::int32_t g) {
        static const solver::Layout kLine("(A)");
        solver::console().write(kLine, {std::string(text) + " 第" + iw(g, 3) + " グループの" +
                                        "可変境界層設定範囲 あるいは 断面番号" + "を設定してください"});
    };

    solver::FArray<std::int32_t, 1> LEVEL_GROUP_NO(ngroup), LEVEL_SECTION_NO(ngroup), LEVEL_MODE(ngroup);
    solver::FArray<double, 1> LEVEL_VALUE(ngroup);
    {
        // The work values are kept from one group to the next.
        double groupNo = 0.0, sectionNo = 0.0, levelValue = 0.0;
        std::int32_t levelMode = 0;
        for (std::int32_t g = 1; g <= ngroup; ++g) {
            LEVEL_VALUE(g) = 0.0;
            LEVEL_MODE(g) = 0;
            // Group 1 gets its zero level and mode, and no item of it is read.
            if (g < 2) continue;
            calc.complexReal("LAY_LEVEL", g, "LAY_GROUP_NO", groupNo);
            calc.complexReal("LAY_LEVEL", g, "LAY_DM_NO", sectionNo);
            calc.complexInteger("LAY_LEVEL", g, "LAY_DM_PAR", levelMode);
            // A level is read and stored for mode 1 alone. Another mode, such as 2, is recorded as
            // 0 with level 0.0, even if levelValue still holds the level of an earlier group.
            if (levelMode == 1) {
                calc.complexReal("LAY_LEVEL", g, "LAY_DM_LV", levelValue);
                LEVEL_VALUE(g) = levelValue;
                LEVEL_MODE(g) = 1;
            }
            LEVEL_GROUP_NO(g) = solver::truncInt32(groupNo);
            LEVEL_SECTION_NO(g) = solver::truncInt32(sectionNo);
            // Tested after truncation, so a number such as 0.5 also counts as not set.
            if (LEVEL_GROUP_NO(g) == 0 || LEVEL_SECTION_NO(g) == 0) warn("可変境界層基準断面　平均水位考慮範囲、", g);
        }
    }
    {
        solver::FArray<std::int32_t, 1> groups(gridNodes);
        calc.nodeGroups("LAY_LEVEL", groups.data(), fileNodes);
        for (std::int32_t n = 1; n <= NNODE; ++n) NODE_LAY_GROUP(n) = groups(n);
    }

    // The item names, message texts and arrays of one bank, so that a single loop can read both
    // banks by the same steps.
    struct Bank {
        const char* type;
        const char* groupItem;
        const char* sectionItem;
        const char* missing;
        const char* mismatch;
        const char* warning;
        solver::FArray<std::int32_t, 1> GROUP_NO, SECTION_NO, NODE_GROUP;
    };
    // The order matters: entry 0 is the left bank and entry 1 the right, as the calls at the end
    // expect.
    Bank banks[2] = {
        {"LAY_LEVEL_L",
         "LAY_GROUP_NO_L",
         "LAY_DM_NO_L",
         "可変境界層基準断面 左岸基点節点を設定してください",
         "可変境界層基準断面     平均水位考慮範囲と左岸基点節点が一致していません",
         "可変境界層基準断面　左岸基点節点、",
         {},
         {},
         {}},
        {"LAY_LEVEL_R",
         "LAY_GROUP_NO_R",
         "LAY_DM_NO_R",
         "可変境界層基準断面 右岸基点節点を設定してください",
         "可変境界層基準断面     平均水位考慮範囲と右岸基点節点が一致していません",
         "可変境界層基準断面　右岸基点節点、",
         {},
         {},
         {}},
    };
    for (Bank& b : banks) {
        std::int32_t count = 0;
        calc.complexCount(b.type, count);
        if (count <= 1) stopWith({b.missing});
        // Both banks need as many groups as the range condition, because SET_SIDE_LAYER_LEVELS
        // runs over their arrays up to gc.NLEVEL_GROUP.
        if (count != ngroup) stopWith({b.mismatch});
        b.GROUP_NO.allocate(ngroup);
        b.SECTION_NO.allocate(ngroup);
        b.NODE_GROUP.allocate(std::max(NNODE, 1));
        // Declared outside the group loop, so the values carry over between the groups of one bank
        // but start again at 0 for the other.
        double groupNo = 0.0, sectionNo = 0.0;
        for (std::int32_t g = 2; g <= ngroup; ++g) {
            calc.complexReal(b.type, g, b.groupItem, groupNo);
            calc.complexReal(b.type, g, b.sectionItem, sectionNo);
            b.GROUP_NO(g) = solver::truncInt32(groupNo);
            b.SECTION_NO(g) = solver::truncInt32(sectionNo);
            if (b.GROUP_NO(g) == 0 || b.SECTION_NO(g) == 0) warn(b.warning, g);
        }
        solver::FArray<std::int32_t, 1> groups(gridNodes);
        calc.nodeGroups(b.type, groups.data(), fileNodes);
        for (std::int32_t n = 1; n <= NNODE; ++n) b.NODE_GROUP(n) = groups(n);
    }

    SET_LAYER_LEVEL_GROUPS(NNODE, NAREA, NSEC, AREA_NSEC, LEVEL_GROUP_NO, LEVEL_SECTION_NO, LEVEL_MODE, LEVEL_VALUE,
                           NODE_LAY_GROUP, SEC_LEVEL_MODE, SEC_LEVEL_VALUE, SEC_RANGE_NNODE, SEC_RANGE_NODES, gc);
    SET_SIDE_LAYER_LEVELS(NNODE, NAREA, NSEC, AREA_NSEC, banks[0].GROUP_NO, banks[0].SECTION_NO, banks[0].NODE_GROUP,
                          SEC_LEFT_NODES, gc);
    SET_SIDE_LAYER_LEVELS(NNODE, NAREA, NSEC, AREA_NSEC, banks[1].GROUP_NO, banks[1].SECTION_NO, banks[1].NODE_GROUP,
                          SEC_RIGHT_NODES, gc);
}

} // namespace layerflow
