/*
 * Checks how start-up orders the open-boundary groups and codes the boundary nodes. Each test
 * builds a mesh with node groups, runs the whole start-up on it and reads the resulting tables, or
 * compares the stop message when a group cannot be ordered. Expected values come from the mesh
 * geometry or from small hand-worked cases, not from the tables under test.
 */
#include "HydroTestSupport.h"

#include "layerflow/hydro/BoundaryGroups.h"
#include "layerflow/testsupport/FatalStop.h"

#include <gtest/gtest.h>

#include <random>

using namespace layerflow;
using namespace hydrotest;

namespace {

struct BasinGroups {
    // Must stay the first member: the node lists below are initialised from it, and members are
    // initialised in declaration order.
    Mesh mesh = basinMesh();
    // In boundary order (domain on the left): the west side walked south,
    // the head of the bay walked north, the middle of the south side walked east.
    std::vector<int> west = nodesWhere(
        mesh, [](double x, double) { return x == 0; }, [](double, double y) { return -y; });
    std::vector<int> bay = nodesWhere(
        mesh, [](double x, double) { return x == 1200; }, [](double, double y) { return y; });
    std::vector<int> south = nodesWhere(
        mesh, [](double x, double y) { return y == 0 && x >= 200 && x <= 800; }, [](double x, double) { return x; });
};

std::vector<int> reversed(std::vector<int> v)
{
    std::reverse(v.begin(), v.end());
    return v;
}

std::vector<int> shuffled(std::vector<int> v, unsigned seed)
{
    // A fixed seed keeps the permutation the same from run to run, so a failure can be repeated.
    std::mt19937 rng(seed);
    std::shuffle(v.begin(), v.end(), rng);
    return v;
}

lftest::StartupInput basinInput(const Mesh& mesh, std::vector<std::vector<int>> groups)
{
    lftest::StartupInput in;
    in.mesh = mesh;
    in.groups = std::move(groups);
    in.depth.assign(static_cast<std::size_t>(mesh.nnode()), 1.0);
    return in;
}

TEST(BoundaryGroups, ShuffledAndReversedGroupsComeBackAsBoundaryChains)
{
    const BasinGroups b;
    // Guards against selections that come out empty or too short to have an order worth restoring.
    ASSERT_GE(b.west.size(), 5u);
    ASSERT_GE(b.bay.size(), 3u);
    ASSERT_GE(b.south.size(), 3u);
    const auto s = lftest::startUp(basinInput(b.mesh, {reversed(b.west), shuffled(b.bay, 3), shuffled(b.south, 5)}));
    const auto edges = directedEdges(b.mesh);
    const std::vector<std::vector<int>> expected = {b.west, b.bay, b.south};
    for (int g = 1; g <= 3; ++g) {
        const auto& want = expected[static_cast<std::size_t>(g - 1)];
        ASSERT_EQ(s->m->BND_NNODE(g), static_cast<int>(want.size()));
        for (int j = 1; j <= s->m->BND_NNODE(g); ++j) {
            EXPECT_EQ(s->m->BND_NODES(g, j), want[static_cast<std::size_t>(j - 1)]) << "group " << g << " pos " << j;
            // The first node has no predecessor, so a group of n nodes has n - 1 edges to check.
            if (j == 1) continue;
            const int a = s->m->BND_NODES(g, j - 1), c = s->m->BND_NODES(g, j);
            // Two triangles sharing an edge walk it in opposite directions. An edge present only
            // as a -> c therefore lies on the boundary, and the chain runs the same way as its
            // triangle.
            EXPECT_TRUE(edges.count({a, c}) && !edges.count({c, a})) << "group " << g << ": " << a << " -> " << c;
        }
    }
}

TEST(BoundaryGroups, NodesWithACodeAreTheVerticesOfTheUnionBoundary)
{
    const BasinGroups b;
    const auto s = lftest::startUp(basinInput(b.mesh, {shuffled(b.west, 1), reversed(b.bay)}));
    // The rings around the union of all triangles are the mesh boundary, found without using the
    // node codes.
    std::vector<int> all;
    for (int e = 1; e <= s->grid.nelem(); ++e) all.push_back(e);
    const NodeSet boundary = ringNodes(unionRings(s->grid, all));
    NodeSet coded;
    for (int n = 1; n <= s->grid.nnode(); ++n)
        if (s->m->NODE_CODE(n) != 0) coded.insert(n);
    EXPECT_EQ(coded, boundary);
    // Open-boundary nodes carry 2, the group ends 3, the rest of the boundary 1.
    for (int n = 1; n <= s->grid.nnode(); ++n) {
        const bool inWest = std::count(b.west.begin(), b.west.end(), n) > 0;
        const bool inBay = std::count(b.bay.begin(), b.bay.end(), n) > 0;
        // End nodes also belong to their group, so the expected code below tests for an end first:
        // 3 wins over 2.
        const bool end = n == b.west.front() || n == b.west.back() || n == b.bay.front() || n == b.bay.back();
        // Nodes off the boundary are skipped because the set comparison above already requires
        // code 0 for them.
        if (boundary.count(n)) {
            EXPECT_EQ(s->m->NODE_CODE(n), end ? 3 : (inWest || inBay) ? 2 : 1) << n;
        }
    }
}

TEST(BoundaryGroups, RingBrokenOrForeignGroupStopsNamingIt)
{
    const BasinGroups b;
    // The perimeter of the square from 400 to 600. The sort key orders by x and then y, so (400,
    // 600) at 4000600 comes before (600, 400) at 6000400; the nodes are not handed over in ring
    // order.
    const std::vector<int> island = nodesWhere(
        b.mesh,
        [](double x, double y) {
            return (x == 400 || x == 600) && y >= 400 && y <= 600 ? true
                                                                  : (y == 400 || y == 600) && x >= 400 && x <= 600;
        },
        [](double x, double y) { return x * 10000 + y; });
    std::vector<int> gap = b.west;
    // Removing a node from the middle splits the side into two runs; with five nodes, index 2 goes
    // and two pairs remain. Removing an end would leave a valid chain.
    gap.erase(gap.begin() + static_cast<long>(gap.size() / 2));
    // Two of the faulty groups stand second, behind a valid one, so the message has to carry the
    // number of the group at fault.
    const struct {
        std::vector<std::vector<int>> groups;
        const char* text;
    } cases[] = {
        {{b.bay, island},
         " OPEN BOUNDARY GROUP     2: ITS NODES FORM A CLOSED RING; ITS BOUNDARY ORDER CANNOT BE SET."},
        {{gap},
         " OPEN BOUNDARY GROUP     1: ITS NODES DO NOT FORM ONE CHAIN ALONG BOUNDARY EDGES; ITS BOUNDARY ORDER "
         "CANNOT BE SET."},
        {{b.bay, {0}}, " OPEN BOUNDARY GROUP     2: NODE         0 IS NOT A NODE OF THE MESH."},
    };
    for (const auto& c : cases) {
        const std::string out = lftest::expectFatalStop([&] { lftest::startUp(basinInput(b.mesh, c.groups)); });
        EXPECT_EQ(out, lftest::stopLines({c.text}));
    }
}

// A strip of three squares: bottom nodes 1..4, top nodes 5..8.
Mesh stripMesh()
{
    Mesh m;
    for (int i = 0; i < 4; ++i) {
        m.x.push_back(i);
        m.y.push_back(0);
    }
    for (int i = 0; i < 4; ++i) {
        m.x.push_back(i);
        m.y.push_back(1);
    }
    // Each square is cut along the diagonal from its lower left to its upper right node, both
    // triangles counterclockwise: for i = 1 they are 1, 2, 6 and 1, 6, 5.
    for (int i = 1; i <= 3; ++i) m.triangles.insert(m.triangles.end(), {i, i + 1, i + 5, i, i + 5, i + 4});
    return m;
}

TEST(BoundaryGroups, JunctionsAndSingleNodeGroupsFollowTheGroupOrder)
{
    // The strip is one square wide, so its eight nodes all lie on the boundary and no case expects
    // 0. The code of a junction depends on the position of its groups: node 2 between {1, 2} and
    // {2, 3} gets 3 when they are groups 1 and 2, but 2 once {4} is placed before them.
    const struct {
        std::vector<std::vector<int>> groups;
        int node, code;
    } cases[] = {
        {{{2}}, 2, 3},                 // a single node of group 1
        {{{1, 2}, {3}}, 3, 2},         // a single node of a later group equals its own last node
        {{{1, 2}, {2, 3}}, 2, 3},      // group 1 is never the compared group
        {{{4}, {1, 2}, {2, 3}}, 2, 2}, // a junction of groups 2 and 3
        {{{2, 1}, {3, 2}}, 1, 3},      // reversed input: node 1 ends group 1
        {{}, 6, 1},                    // no groups: wall
    };
    for (const auto& c : cases) {
        lftest::StartupInput in;
        in.mesh = stripMesh();
        in.groups = c.groups;
        // One depth for each of the strip's eight nodes.
        in.depth.assign(8, 1.0);
        const auto s = lftest::startUp(in);
        EXPECT_EQ(s->m->NODE_CODE(c.node), c.code) << "case node " << c.node << " groups " << c.groups.size();
    }
}

} // namespace
