/*
 * Checks element geometry, mesh topology, finite element tables, boundary normals and input checks
 * against exact values, CGAL's own connectivity or plain brute-force scans. The usual path is to
 * build a Grid, allocate a ModelArrays from meshDims, set the inputs, call one routine and read
 * its tables back. Large-scale properties use one lazily built mesh that several tests share,
 * while rules and edge cases use meshes of a few nodes whose results can be worked out by hand.
 * The fatal paths run inside expectFatalStop, and the tests match the message it returns. Tables
 * must be allocated and node codes set before MESH_TOPOLOGY runs.
 */
#include "MeshFixture.h"
#include "layerflow/testsupport/FatalStop.h"
#include "layerflow/testsupport/ThreadCount.h"

#include "layerflow/core/Conditions.h"
#include "layerflow/core/PrintFile.h"
#include "layerflow/mesh/BoundaryNormals.h"
#include "layerflow/mesh/Geometry.h"
#include "layerflow/mesh/MeshChecks.h"
#include "layerflow/mesh/Topology.h"

#include <solver/Stop.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <unistd.h>

using namespace layerflow;
using namespace lftest;

namespace {

// About 50k triangles on a 3 km x 2 km rectangle, built once.
struct Big {
    // The tests that use it share one instance, so whatever one of them writes is seen by those
    // that run later. The constructor does the steps in order: mesh, constants, allocation, node
    // codes and depths, then geometry and topology.
    CgalMesh mesh;
    std::unique_ptr<ModelArrays> m = std::make_unique<ModelArrays>();
    Constants c;
    GlobalConditions gc;
    Big()
    {
        // 160 x 160 points give 25600 nodes and, with the whole rim on the hull, 2 * 159 * 159 =
        // 50562 triangles.
        buildCgalMesh(mesh, 160, 3000.0, 2000.0);
        setConstantsBlock(c);
        gc.GRADIENT_CODE = 1;
        const Dimensions d = meshDims(mesh.grid);
        allocateModelArrays(*m, d);
        // The rings and stencils a run keeps no table of, in full.
        m->RING4_ELEMS.allocate(d.NELEM, d.ELEM_ADJ_W3);
        // Resized before MESH_TOPOLOGY, so that the rows are there to be filled and the tests
        // below can read them.
        m->STENCIL1_NODES.allocate(d.NELEM, d.ELEM_ADJ_W1);
        boundaryCodes(mesh.grid, m->NODE_CODE);
        for (int i = 1; i <= mesh.grid.nnode(); ++i) m->DEPTH_INIT(i) = 2.0;
        ELEMENT_AREAS_GRADIENTS(mesh.grid, *m, gc, c);
        MESH_TOPOLOGY(mesh.grid, *m, c);
    }
};

Big& big()
{
    // Built on the first call and kept until the program ends, so tests that never call big()
    // don't pay for the mesh.
    static Big b;
    return b;
}

std::string readAll(std::FILE* f)
{
    // C requires a flush or a repositioning between writing and reading the same stream. The
    // rewind makes the text come back from its first byte.
    std::fflush(f);
    std::rewind(f);
    std::string s;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    return s;
}

} // namespace

TEST(ElementGeometry, AreasSumToTheDomainAndGradientsAreExact)
{
    Big& b = big();
    const Grid& g = b.mesh.grid;
    ASSERT_GT(g.nelem(), 45000);
    double sum = 0;
    // The triangles tile the rectangle without gaps or overlaps, so a missing, doubled or wrongly
    // sized one shows up in the sum of 6,000,000.
    for (int e = 1; e <= g.nelem(); ++e) sum += b.m->ELEM_AREA(e);
    EXPECT_NEAR(sum, 3000.0 * 2000.0, 1e-6);

    // Any linear function: f = 2 + 3x - 5y has gradient (3, -5) on every triangle.
    auto f = [](double x, double y) { return 2.0 + 3.0 * x - 5.0 * y; };
    // The three shape functions of a triangle add up to 1 everywhere, so their derivatives must
    // add up to 0. Weighting the derivatives with the nodal values of f gives its gradient, which
    // has to come out as (3, -5) whatever the shape of the triangle.
    for (int e = 1; e <= g.nelem(); ++e) {
        const int n[3] = {g.ELEM_N1(e), g.ELEM_N2(e), g.ELEM_N3(e)};
        double sx = 0, sy = 0, fx = 0, fy = 0;
        for (int k = 1; k <= 3; ++k) {
            sx += b.m->ELEM_DNDX(e, k);
            sy += b.m->ELEM_DNDY(e, k);
            const double v = f(g.NODE_X(n[k - 1]), g.NODE_Y(n[k - 1]));
            fx += v * b.m->ELEM_DNDX(e, k);
            fy += v * b.m->ELEM_DNDY(e, k);
        }
        ASSERT_NEAR(sx, 0.0, 1e-12) << e;
        ASSERT_NEAR(sy, 0.0, 1e-12) << e;
        ASSERT_NEAR(fx, 3.0, 1e-8) << e;
        ASSERT_NEAR(fy, -5.0, 1e-8) << e;
        ASSERT_DOUBLE_EQ(b.m->ELEM_AREA3(e), b.m->ELEM_AREA(e) * b.c.ONE_THIRD);
        // BED_ELEV is never set for this mesh, so the area along the bed equals the plan area, up
        // to the rounding of a different formula.
        ASSERT_NEAR(b.m->ELEM_AREA_BED(e), b.m->ELEM_AREA(e), 1e-9 * b.m->ELEM_AREA(e)) << "level bed";
    }
}

TEST(ElementGeometry, OneTriangleAndTheExtentOptions)
{
    const Grid g = makeGrid({{0, 0}, {1, 0}, {0, 1}}, {{1, 2, 3}});
    Constants c;
    setConstantsBlock(c);
    GlobalConditions gc;
    gc.GRADIENT_CODE = 1;
    auto m = std::make_unique<ModelArrays>();
    allocateModelArrays(*m, meshDims(g));
    // The floor is a strict comparison: a depth equal to HMIN survives, while 0.05 becomes 0, so
    // HMIN has to lie slightly above the double 0.05.
    m->DEPTH_INIT(1) = c.HMIN; // stays
    m->DEPTH_INIT(2) = 0.05;   // below the widened HMIN: floored
    m->DEPTH_INIT(3) = 0.0499;
    // With node 3 raised by 1 the triangle's true area is sqrt(2) / 2, about 0.707, against a plan
    // area of 0.5.
    m->BED_ELEV(3) = 1.0; // tilted bed
    ELEMENT_AREAS_GRADIENTS(g, *m, gc, c);
    EXPECT_EQ(m->ELEM_AREA(1), 0.5);
    EXPECT_EQ(m->ELEM_AREA_REL(1), 1.0);
    // With twice the area equal to 1, the derivatives are plain coordinate differences: dN1/dx =
    // y2 - y3 = 0 - 1 = -1, dN2/dx = y3 - y1 = 1 and dN3/dy = x2 - x1 = 1.
    EXPECT_EQ(m->ELEM_DNDX(1, 1), -1.0);
    EXPECT_EQ(m->ELEM_DNDX(1, 2), 1.0);
    EXPECT_EQ(m->ELEM_DNDY(1, 3), 1.0);
    // By default an extent of 1 in x is stored as 2.0; the call with SpanAndSquare further down
    // stores the extent itself.
    EXPECT_EQ(m->ELEM_SPAN2_X(1), 2.0);
    EXPECT_GT(m->ELEM_AREA_BED(1), 0.5);
    EXPECT_EQ(m->DEPTH_INIT(1), c.HMIN);
    EXPECT_EQ(m->DEPTH_INIT(2), 0.0);
    EXPECT_EQ(m->DEPTH_INIT(3), 0.0);

    // The eddy4 variant keeps the span and stores its square.
    solver::FArray<double, 1> sqx(1), sqy(1);
    const Grid g2 = makeGrid({{0, 0}, {2, 0}, {0, 3}}, {{1, 2, 3}});
    // The record m is used again, which works because g2 has the same three nodes and one element
    // as g. Extents of 2 and 3 are stored as they are, and their squares 4 and 9 go to the two
    // arrays passed in.
    ELEMENT_AREAS_GRADIENTS(g2, *m, gc, c, ExtentOutput::SpanAndSquare, {&sqx, &sqy});
    EXPECT_EQ(m->ELEM_SPAN2_X(1), 2.0);
    EXPECT_EQ(m->ELEM_SPAN2_Y(1), 3.0);
    EXPECT_EQ(sqx(1), 4.0);
    EXPECT_EQ(sqy(1), 9.0);
}

TEST(ElementGeometry, SliverTriangleHasAFiniteBedArea)
{
    // Counter-clockwise, but so thin that Heron's product rounds below 0.
    const Grid g = makeGrid({{566.5059489664624, 169.3695395657555},
                             {603.4583262735805, 254.6515571033398},
                             {575.8573325046011, 190.95150307428025}},
                            {{1, 2, 3}});
    Constants c;
    setConstantsBlock(c);
    GlobalConditions gc;
    gc.GRADIENT_CODE = 1;
    auto m = std::make_unique<ModelArrays>();
    allocateModelArrays(*m, meshDims(g));
    ELEMENT_AREAS_GRADIENTS(g, *m, gc, c);
    ASSERT_GT(m->ELEM_AREA(1), 0.0);
    // The square root of a negative product would be NaN, and NaN would pass unnoticed into later
    // sums. The plan area is still positive here, and on a level bed the two areas have to agree
    // closely.
    EXPECT_TRUE(std::isfinite(m->ELEM_AREA_BED(1)));
    EXPECT_NEAR(m->ELEM_AREA_BED(1), m->ELEM_AREA(1), 1e-4);
}

TEST(ElementGeometry, TidePhasesFollowTheBoundaryLength)
{
    // Five equally spaced nodes on a line, one tide group with two constituents.
    const Grid g =
        makeGrid({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {2, 1}}, {{1, 2, 6}, {2, 3, 6}, {3, 4, 6}, {4, 5, 6}});
    Constants c;
    setConstantsBlock(c);
    GlobalConditions gc;
    gc.GRADIENT_CODE = 1;
    gc.NBOUND = 1;
    gc.NTIDE_BC = 1;
    // One boundary group with room for five nodes. NTIDE_CONST has to be set before
    // allocateModelArrays, as the phase tables are sized from these dimensions.
    Dimensions d = meshDims(g, 1, 20, 1, 5);
    d.NTIDE_CONST = 2;
    auto m = std::make_unique<ModelArrays>();
    allocateModelArrays(*m, d);
    m->BND_NNODE(1) = 5;
    for (int j = 1; j <= 5; ++j) m->BND_NODES(1, j) = j;
    m->TIDE_GROUP(1) = 1;
    m->TIDE_COUNT(1) = 2;
    // The first constituent runs from 0 at the first node to 100 at the last, so node 2, one of
    // four unit lengths along, gets 0 + 100 * 1 / 4 = 25. The second has equal ends and must stay
    // at 10 on every node.
    m->PHASE_S(1, 1) = 0.0;
    m->PHASE_N(1, 1) = 100.0;
    m->PHASE_S(1, 2) = 10.0;
    m->PHASE_N(1, 2) = 10.0;
    ELEMENT_AREAS_GRADIENTS(g, *m, gc, c);
    const double expected[5] = {0, 25, 50, 75, 100};
    for (int j = 1; j <= 5; ++j) {
        EXPECT_DOUBLE_EQ(m->TIDE_PHASE_NODE(1, j, 1), expected[j - 1]);
        EXPECT_DOUBLE_EQ(m->TIDE_PHASE_NODE(1, j, 2), 10.0);
        EXPECT_EQ(m->TIDE_NODES(1, j), j);
    }
    // Five nodes make four segments; this is the last one, from node 4 to node 5.
    EXPECT_DOUBLE_EQ(m->BND_SEG_LEN(1, 4), 1.0);
}

using ElementGeometryDeathTest = testing::Test;

TEST(ElementGeometryDeathTest, ClockwiseTriangleAndBadOptionStopTheRun)
{
    // Triangle 2 runs (1,0), (0,1), (1,1), which is clockwise: its signed area is -0.5. Triangle 1
    // is good, so the number in the message must be 2.
    const Grid g = makeGrid({{0, 0}, {1, 0}, {0, 1}, {1, 1}}, {{1, 2, 3}, {2, 3, 4}});
    Constants c;
    setConstantsBlock(c);
    GlobalConditions gc;
    gc.GRADIENT_CODE = 1;
    auto m = std::make_unique<ModelArrays>();
    allocateModelArrays(*m, meshDims(g));
    EXPECT_THAT(expectFatalStop([&] { ELEMENT_AREAS_GRADIENTS(g, *m, gc, c); }),
                testing::HasSubstr(" AREA OF ELEMENT(    2) IS NEGATIVE OR ZERO ... STOP"));
    // The mesh still holds the clockwise triangle, so this message comes out only if the gradient
    // code is tested before the areas.
    gc.GRADIENT_CODE = -1;
    EXPECT_THAT(expectFatalStop([&] { ELEMENT_AREAS_GRADIENTS(g, *m, gc, c); }),
                testing::HasSubstr("GRADIENT CODE ERROR"));
}

TEST(ElementGeometryDeathTest, OnTheThreadsTheFirstBadTriangleStopsTheRun)
{
    std::vector<std::array<int, 3>> tri(60, std::array<int, 3>{1, 2, 3});
    // An even split of 60 triangles over three threads, 1-20, 21-40 and 41-60, puts one bad
    // triangle in each share. Whichever thread meets its own first, the report must name the
    // lowest number, 7, as a serial loop would.
    for (const int e : {45, 7, 30}) tri[static_cast<std::size_t>(e - 1)] = {2, 3, 4};
    const Grid g = makeGrid({{0, 0}, {1, 0}, {0, 1}, {1, 1}}, tri);
    Constants c;
    setConstantsBlock(c);
    GlobalConditions gc;
    gc.GRADIENT_CODE = 1;
    auto m = std::make_unique<ModelArrays>();
    allocateModelArrays(*m, meshDims(g));
    // It has a name so that it lives until the end of the test; an unnamed temporary would be gone
    // before the call below.
    const lftest::OnThreads threads(3);
    const std::string out = expectFatalStop([&] { ELEMENT_AREAS_GRADIENTS(g, *m, gc, c); });
    EXPECT_THAT(out, testing::HasSubstr(" AREA OF ELEMENT(    7) IS NEGATIVE OR ZERO ... STOP"));
    EXPECT_THAT(out, testing::Not(testing::HasSubstr("(   30)")));
}

TEST(MeshTopology, RingsAgreeWithTheCounterClockwiseNeighbours)
{
    Big& b = big();
    const Grid& g = b.mesh.grid;
    const ModelArrays& m = *b.m;
    std::int64_t sumNeighbours = 0;
    for (int i = 1; i <= g.nnode(); ++i) {
        // CGAL's neighbours in counter-clockwise order, the infinite vertex removed.
        std::vector<int> ccw;
        int infAt = -1;
        auto circ = b.mesh.dt.incident_vertices(b.mesh.handle[static_cast<std::size_t>(i - 1)]), done = circ;
        do {
            // infAt becomes the number of finite neighbours met before the infinite vertex, and so
            // the index of the one that follows it. It stays -1 at an inner node. Neighbours 5, 8,
            // infinite, 3 give ccw = {5, 8, 3} and infAt = 2, and the rotation then yields {3, 5,
            // 8}.
            if (b.mesh.dt.is_infinite(circ))
                infAt = static_cast<int>(ccw.size());
            else
                ccw.push_back(circ->info());
        } while (++circ != done);
        // A ring row holds the c neighbours in entries 2 to c + 1, plus one closing entry at each
        // end. On the boundary the ends repeat themselves, as in 3 3 5 8 8; at an inner node they
        // wrap around, as in 8 3 5 8 3.
        const int c = m.NODE_RING_COUNT(i) - 2;
        ASSERT_EQ(c, static_cast<int>(ccw.size())) << i;
        sumNeighbours += c;
        std::vector<int> ring;
        for (int k = 2; k <= c + 1; ++k) ring.push_back(m.NODE_RING(i, k));
        if (infAt >= 0) {
            // A boundary ring starts just counter-clockwise of the outside wedge.
            std::rotate(ccw.begin(), ccw.begin() + infAt, ccw.end());
            ASSERT_EQ(ring, ccw) << i;
            ASSERT_EQ(m.NODE_RING(i, 1), ring.front());
            ASSERT_EQ(m.NODE_RING(i, c + 2), ring.back());
        } else {
            // An inner ring is closed and may start at any neighbour, so CGAL's list is turned to
            // the same start before the two are compared in order.
            auto it = std::find(ccw.begin(), ccw.end(), ring.front());
            ASSERT_NE(it, ccw.end());
            std::rotate(ccw.begin(), it, ccw.end());
            ASSERT_EQ(ring, ccw) << i;
            ASSERT_EQ(m.NODE_RING(i, 1), ring.back());
            ASSERT_EQ(m.NODE_RING(i, c + 2), ring.front());
        }
        // NODE_NBRS: the node itself, then the same neighbours.
        ASSERT_EQ(m.NODE_NBRS(i, 1), i);
        // This count includes the node itself, so it is one more than the number of neighbours.
        ASSERT_EQ(m.NODE_NNBR(i), c + 1);
    }
    // Euler: V - E + F = 1 for a mesh of a disk.
    ASSERT_EQ(sumNeighbours % 2, 0);
    // Each edge was counted from both of its ends, so half the sum is E. Here that is 25600 -
    // 76161 + 50562 = 1.
    EXPECT_EQ(g.nnode() - sumNeighbours / 2 + g.nelem(), 1);
}

TEST(MeshTopology, TrianglesAtNodesAndStencils)
{
    Big& b = big();
    const Grid& g = b.mesh.grid;
    const ModelArrays& m = *b.m;
    std::int64_t total = 0;
    for (int i = 1; i <= g.nnode(); ++i) {
        total += m.NODE_ELEM_COUNT(i);
        // Strictly ascending element numbers also rule out a triangle listed twice at a node.
        for (int k = 2; k <= m.NODE_ELEM_COUNT(i); ++k) ASSERT_LT(m.NODE_ELEM_LIST(i, k - 1), m.NODE_ELEM_LIST(i, k));
        std::set<int> two;
        for (int k = 1; k <= m.NODE_RING2_COUNT(i); ++k) two.insert(m.NODE_RING2_LIST(i, k));
        ASSERT_EQ(static_cast<int>(two.size()), m.NODE_RING2_COUNT(i)) << "no repeats";
    }
    // Each triangle has to appear in the lists of its three nodes, which gives three entries per
    // triangle.
    EXPECT_EQ(total, 3 * std::int64_t(g.nelem()));
    // A sample of about 520 of the 50562 triangles. A stencil row starts with the triangle's own
    // nodes, and a ring row holds neither the triangle itself nor any repeats.
    for (int e = 1; e <= g.nelem(); e += 97) {
        ASSERT_EQ(m.STENCIL1_NODES(e, 1), g.ELEM_N1(e));
        ASSERT_EQ(m.STENCIL1_NODES(e, 3), g.ELEM_N3(e));
        std::set<int> four;
        for (int k = 1; k <= m.RING4_NELEM(e); ++k) four.insert(m.RING4_ELEMS(e, k));
        ASSERT_EQ(four.count(e), 0u);
        ASSERT_EQ(static_cast<int>(four.size()), m.RING4_NELEM(e));
    }
    const TopologyWidths w = topologyWidths(g, m.NODE_CODE, b.c);
    // 12 * 20 is the ELEM_ADJ_W3 that meshDims gave this mesh, so the width the mesh needs has to
    // fit in the tables that Big allocated.
    EXPECT_LE(w.ELEM_ADJ_W3, 12 * 20);
    EXPECT_GT(w.ELEM_ADJ_W3, w.ELEM_ADJ_W2 / 4);
}

TEST(MeshTopology, SmallCasesOfTheRingRules)
{
    Constants c;
    setConstantsBlock(c);
    // One triangle: every node has two neighbours and four ring entries.
    const Grid one = makeGrid({{0, 0}, {1, 0}, {0, 1}}, {{1, 2, 3}});
    auto m = std::make_unique<ModelArrays>();
    allocateModelArrays(*m, meshDims(one));
    boundaryCodes(one, m->NODE_CODE);
    MESH_TOPOLOGY(one, *m, c);
    // Node 1 has the neighbours 2 and 3, both ends of a boundary ring, so its row is 2 2 3 3. The
    // triangle has no others around it, hence an empty ring, while the node's two-step list counts
    // the node itself and makes three.
    EXPECT_EQ(m->NODE_RING_COUNT(1), 4);
    EXPECT_EQ(m->NODE_RING(1, 1), m->NODE_RING(1, 2));
    EXPECT_EQ(m->NODE_RING(1, 4), m->NODE_RING(1, 3));
    EXPECT_EQ(m->RING4_NELEM(1), 0);
    EXPECT_EQ(m->STENCIL1_NNODE(1), 3);
    EXPECT_EQ(m->NODE_RING2_COUNT(1), 3);

    // The arguments are y, then x. std::atan2 would return 0 for two zeros, whereas this rule
    // gives a quarter turn, for -0.0 as well, so a negative zero must not be taken for a negative
    // y.
    EXPECT_EQ(SAFE_ATAN2(0.0, 0.0, c.HALF_PI), c.HALF_PI);
    EXPECT_EQ(SAFE_ATAN2(-0.0, 0.0, c.HALF_PI), c.HALF_PI);
    EXPECT_EQ(SAFE_ATAN2(-1.0, 0.0, c.HALF_PI), -c.HALF_PI);
    EXPECT_EQ(SAFE_ATAN2(0.0, -1.0, c.HALF_PI), c.PI);
}

TEST(MeshTopologyDeathTest, ATooNarrowTableNamesTheNode)
{
    Constants c;
    setConstantsBlock(c);
    // A fan of six triangles around node 1 needs eight ring entries.
    std::vector<std::pair<double, double>> xy{{0, 0}};
    // The rim nodes get the numbers 2 to 7, counter-clockwise, and the modulo closes the fan: the
    // last triangle is {1, 7, 2}.
    for (int k = 0; k < 6; ++k) xy.emplace_back(std::cos(k * M_PI / 3), std::sin(k * M_PI / 3));
    std::vector<std::array<int, 3>> tri;
    for (int k = 0; k < 6; ++k) tri.push_back({1, 2 + k, 2 + (k + 1) % 6});
    const Grid fan = makeGrid(xy, tri);
    auto m = std::make_unique<ModelArrays>();
    // A width of 7 is one short for the centre, which needs 6 + 2 entries. A rim node needs only 3
    // + 2 = 5, so node 1 is the one that must be named.
    allocateModelArrays(*m, meshDims(fan, 1, 7));
    boundaryCodes(fan, m->NODE_CODE);
    EXPECT_THAT(expectFatalStop([&] { MESH_TOPOLOGY(fan, *m, c); }),
                testing::HasSubstr("NODE_RING NODE(       1) NEEDS 8 ENTRIES"));
}

TEST(FemIntegrals, TablesFollowTheFactorialRule)
{
    FemIntegrals t;
    FEM_CONSTANTS(t);
    auto fact = [](int n) {
        double f = 1;
        for (int k = 2; k <= n; ++k) f *= k;
        return f;
    };
    // Over a triangle of unit area, the integral of a product of shape functions is 2 a! b! c! /
    // (a + b + c + 2)!, where a, b and c count how often each index occurs. Indices (1, 1) give 2
    // * 2 / 24 = 1/6, and (1, 2, 2, 1) give 2 * 2 * 2 / 720 = 1/90.
    auto rule = [&](std::initializer_list<int> idx) {
        int mult[3] = {0, 0, 0};
        for (int v : idx) ++mult[v - 1];
        return 2 * fact(mult[0]) * fact(mult[1]) * fact(mult[2]) / fact(mult[0] + mult[1] + mult[2] + 2);
    };
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) {
            EXPECT_NEAR(t.M2(i, j), rule({i, j}), 1e-8);
            // The tables hold single precision values widened to double, so equality is tested
            // after rounding the rule the same way. Entries computed in full double precision
            // would fail here, though they would pass the tolerance above.
            EXPECT_EQ(t.M2(i, j), static_cast<double>(static_cast<float>(rule({i, j}))));
            for (int k = 1; k <= 3; ++k) {
                EXPECT_EQ(t.M3(i, j, k), static_cast<double>(static_cast<float>(rule({i, j, k}))));
                for (int l = 1; l <= 3; ++l)
                    EXPECT_EQ(t.M4(i, j, k, l), static_cast<double>(static_cast<float>(rule({i, j, k, l}))));
            }
        }
    EXPECT_EQ(t.M2(1, 1), 0.1666666716337204);
    EXPECT_EQ(t.M4(1, 2, 2, 1), 0.011111111380159855);
    EXPECT_EQ(t.M4(1, 1, 2, 3), 0.0055555556900799274);
}

TEST(BoundaryNormals, MassRowSumAndBoundaryDirections)
{
    Big& b = big();
    FemIntegrals fem;
    FEM_CONSTANTS(fem);
    // With no boundary groups the call on the large mesh leaves only the element matrices to look
    // at. This changes the shared Big, so a later test that needs groups there must set its own
    // count.
    b.gc.NBOUND = 0;
    BOUNDARY_NORMALS(b.mesh.grid, *b.m, b.gc, b.c, fem);
    for (int e = 1; e <= b.mesh.grid.nelem(); e += 13) {
        for (int i = 1; i <= 3; ++i) {
            const double row = b.m->ELEM_MATRIX(e, i, 1) + b.m->ELEM_MATRIX(e, i, 2) + b.m->ELEM_MATRIX(e, i, 3);
            // A row of the mass matrix is the area times 1/6 + 1/12 + 1/12 = 1/3. The tolerance is
            // relative and as wide as 1e-7 because the factors carry only single precision.
            ASSERT_NEAR(row, b.m->ELEM_AREA(e) / 3.0, 1e-7 * b.m->ELEM_AREA(e));
            for (int j = 1; j <= 3; ++j) ASSERT_NEAR(b.m->ELEM_KXX(e, i, j), b.m->ELEM_KXX(e, j, i), 1e-14);
        }
    }

    // Straight groups running in +x and in +y.
    const Grid g = makeGrid({{0, 0}, {1, 0}, {2, 0}, {0, 1}, {0, 2}}, {{1, 2, 4}, {2, 3, 4}, {1, 4, 5}});
    Constants c;
    setConstantsBlock(c);
    GlobalConditions gc;
    gc.NBOUND = 2;
    auto m = std::make_unique<ModelArrays>();
    allocateModelArrays(*m, meshDims(g, 1, 20, 2, 3));
    m->BND_NNODE(1) = 3;
    m->BND_NODES(1, 1) = 1;
    m->BND_NODES(1, 2) = 2;
    m->BND_NODES(1, 3) = 3;
    m->BND_NNODE(2) = 3;
    m->BND_NODES(2, 1) = 1;
    m->BND_NODES(2, 2) = 4;
    m->BND_NODES(2, 3) = 5;
    BOUNDARY_NORMALS(g, *m, gc, c, fem);
    // The chord runs from the first to the last node of a group. The normal is the direction of
    // travel turned a quarter counter-clockwise: (1, 0) gives (0, 1) and (0, 1) gives (-1, 0). It
    // thus depends on the order of the nodes in BND_NODES, and reversing a group flips its
    // normals.
    EXPECT_EQ(m->BND_CHORD_COS(1), 1.0);
    EXPECT_EQ(m->BND_CHORD_SIN(1), 0.0);
    for (int j = 1; j <= 3; ++j) {
        EXPECT_EQ(m->BND_NX(1, j), 0.0);
        EXPECT_EQ(m->BND_NY(1, j), 1.0);
        EXPECT_EQ(m->BND_NX(2, j), -1.0);
        EXPECT_EQ(m->BND_NY(2, j), 0.0);
    }
}

TEST(MeshChecks, SamePositionPairsInOrderAndNodeCodeCounts)
{
    // Three nodes at one place make three pairs, each written as later node, earlier node and
    // sorted in that order. NaN equals nothing, not even another NaN, so nodes 6 and 7 make no
    // pair.
    const Grid g = makeGrid({{5, 5}, {5, 5}, {5, 5}, {1, 0}, {1, 0}, {std::nan(""), 0}, {std::nan(""), 0}}, {});
    using P = std::pair<std::int32_t, std::int32_t>;
    EXPECT_EQ(findSamePositionNodes(g.NODE_X, g.NODE_Y), (std::vector<P>{{2, 1}, {3, 1}, {3, 2}, {5, 4}}));

    solver::FArray<std::int32_t, 1> code(7);
    const int codes[7] = {0, 1, 2, 3, 3, 0, 0};
    for (int i = 1; i <= 7; ++i) code(i) = codes[i - 1];
    std::FILE* f = std::tmpfile();
    setPrintFile(f);
    GlobalConditions gc;
    CHECK_NODE_CODES(g.NODE_X, g.NODE_Y, code, gc);
    // Reset before the file is closed, so that nothing printed later goes to a closed stream.
    setPrintFile(nullptr);
    EXPECT_EQ(gc.NCODE1, 3);
    EXPECT_EQ(gc.NCODE2, 3);
    const std::string out = readAll(f);
    std::fclose(f);
    const std::string line = " INPUT DATA OF COORDINATE OF NODE IS ERROR NODE(";
    // Nodes in the same position are reported but do not stop the run: all four pairs come out in
    // the order of the list above, each message after an empty line.
    EXPECT_EQ(out, "\n" + line + "    2) AND (    1) ARE THE SAME POSITION\n\n" + line +
                       "    3) AND (    1) ARE THE SAME POSITION\n\n" + line +
                       "    3) AND (    2) ARE THE SAME POSITION\n\n" + line +
                       "    5) AND (    4) ARE THE SAME POSITION\n");
}

TEST(MeshChecks, SameElementsMatchOnlyInTheSameCyclicOrder)
{
    // The nodes all lie at the origin, since only the node numbers of the triangles matter here.
    // {1, 3, 2} has the nodes of {1, 2, 3} in the opposite sense and does not match, and a result
    // of {0, 0} means that no pair was found.
    const std::vector<std::pair<double, double>> xy(5, {0.0, 0.0});
    EXPECT_EQ(findSameElements(makeGrid(xy, {{1, 2, 3}, {1, 3, 2}, {3, 4, 5}})), (std::pair<int, int>{0, 0}));
    // Both 3 with 2 and 4 with 1 match. The pair whose later element has the lowest number wins,
    // so the answer is {3, 2}, not the pair that contains element 1.
    EXPECT_EQ(findSameElements(makeGrid(xy, {{1, 2, 3}, {3, 4, 5}, {4, 5, 3}, {2, 3, 1}})),
              (std::pair<int, int>{3, 2}));
    const std::vector<std::pair<double, double>> xy9(9, {0.0, 0.0});
    EXPECT_EQ(findSameElements(makeGrid(xy9, {{7, 8, 9}, {1, 2, 3}, {2, 3, 1}, {8, 9, 7}, {3, 1, 2}})),
              (std::pair<int, int>{3, 2}));
    EXPECT_EQ(findSameElements(makeGrid(xy9, {{7, 8, 9}, {1, 2, 3}, {9, 7, 8}, {2, 3, 1}})),
              (std::pair<int, int>{3, 1}));
}

TEST(MeshChecks, TheThreadsFindTheSamePairsAsOneThread)
{
    // Thousands of nodes on 40 positions and triangles of 12 nodes, in a
    // scrambled order: long enough for the sorts to run on the threads.
    std::vector<std::pair<double, double>> xy;
    std::vector<std::array<int, 3>> tri;
    for (int i = 0; i < 3000; ++i) {
        const int q = (i * 7919) % 40;
        // Some positions differ only in the sign of zero: q = 8 gives (0.0, 1) and q = 10 gives
        // (-0.0, 1). They compare equal, so a sort that told the two zeros apart would lose pairs.
        xy.push_back({q % 5 == 0 ? -0.0 : double(q % 8), double(q / 8)});
    }
    for (int e = 0; e < 3000; ++e) {
        // All three numbers repeat after 12 elements, so matches are certain: e = 0 and e = 12
        // both give {1, 6, 8}.
        const int a = 1 + (e * 31) % 12, b = 1 + (e * 17 + 5) % 12, c = 1 + (e * 13 + 7) % 12;
        tri.push_back({a, b, c});
    }
    const Grid g = makeGrid(xy, tri);
    // The reference results are taken before the thread count changes, and they must not be empty,
    // or the comparison below would prove nothing.
    const auto pairs = findSamePositionNodes(g.NODE_X, g.NODE_Y);
    const auto same = findSameElements(g);
    ASSERT_FALSE(pairs.empty());
    ASSERT_NE(same.first, 0);
    const lftest::OnThreads threads(4);
    EXPECT_EQ(findSamePositionNodes(g.NODE_X, g.NODE_Y), pairs);
    EXPECT_EQ(findSameElements(g), same);
}

TEST(MeshChecksDeathTest, SameElementsAndBadCodesStopTheRun)
{
    // {2, 3, 1} is {1, 2, 3} turned by one place. The message lists the nodes of the later element
    // in its own order.
    const Grid g = makeGrid({{0, 0}, {1, 0}, {0, 1}}, {{1, 2, 3}, {2, 3, 1}});
    EXPECT_THAT(
        expectFatalStop([&] { CHECK_SAME_ELEMENTS(g); }),
        testing::HasSubstr(
            "ELEMENT(    2) AND (    1) ARE SAME COMPOSED OF THE SAME NODES    2    3    1\nSAME NODE OF ELEMENT"));
    solver::FArray<std::int32_t, 1> code(3);
    // A single code out of range is enough to stop the run; the other two nodes keep what the
    // allocation left.
    code(2) = 6;
    GlobalConditions gc;
    EXPECT_THAT(expectFatalStop([&] { CHECK_NODE_CODES(g.NODE_X, g.NODE_Y, code, gc); }),
                testing::HasSubstr(" NODE CODE ERROR "));
}

namespace {

// The record of g as a run allocates it, with `widen` allocating some of
// its tables in full, filled by MESH_TOPOLOGY.
std::unique_ptr<ModelArrays> topologyOf(const Grid& g,
                                        const std::function<void(ModelArrays&, const Dimensions&)>& widen)
{
    Constants c;
    setConstantsBlock(c);
    auto m = std::make_unique<ModelArrays>();
    const Dimensions d = meshDims(g);
    allocateModelArrays(*m, d);
    // It has to come after the usual allocation, which would otherwise set the sizes again, and
    // before MESH_TOPOLOGY, which leaves a table alone if it cannot hold every row.
    widen(*m, d);
    boundaryCodes(g, m->NODE_CODE);
    MESH_TOPOLOGY(g, *m, c);
    return m;
}

} // namespace

TEST(MeshTopology, DirectionsAndTwoStepStencilsOnlyInTablesThatHoldEveryRow)
{
    CgalMesh mesh;
    buildCgalMesh(mesh, 24, 50.0, 40.0, 11);
    const Grid& g = mesh.grid;
    for (const bool full : {false, true}) {
        SCOPED_TRACE(full);
        const auto m = topologyOf(g, [full](ModelArrays& a, const Dimensions& d) {
            if (!full) return;
            // Same shape as the ring table, one direction per ring entry, including the closing
            // entries at both ends.
            a.NODE_RING_SIN.allocate(d.NNODE, d.NODE_ELEM_W);
            a.NODE_RING_COS.allocate(d.NNODE, d.NODE_ELEM_W);
        });
        if (!full) {
            // The run's tables: too short to hold the rows, left as they are.
            for (const auto* t : {&m->NODE_RING_SIN, &m->NODE_RING_COS})
                for (double v : *t) EXPECT_EQ(v, 0.0);
            for (int v : m->ELEM_RING_NODES) EXPECT_EQ(v, 0);
            continue;
        }
        // The direction from each ring entry to the node.
        for (int i = 1; i <= g.nnode(); ++i) {
            for (int k = 1; k <= m->NODE_RING_COUNT(i); ++k) {
                // The vector points from the ring entry j to the node i. Swapping the two would
                // flip the sign of both sine and cosine.
                const int j = m->NODE_RING(i, k);
                const double dx = g.NODE_X(i) - g.NODE_X(j), dy = g.NODE_Y(i) - g.NODE_Y(j);
                const double dist = std::hypot(dx, dy);
                ASSERT_NEAR(m->NODE_RING_SIN(i, k), dy / dist, 1e-12) << i << " " << k;
                ASSERT_NEAR(m->NODE_RING_COS(i, k), dx / dist, 1e-12) << i << " " << k;
            }
        }
    }
}

TEST(MeshTopology, ListsComeOutInTheOrderOfTheLiteralScans)
{
    CgalMesh mesh;
    buildCgalMesh(mesh, 24, 50.0, 40.0, 11);
    const Grid& g = mesh.grid;
    const auto m = topologyOf(g, [](ModelArrays& a, const Dimensions& d) {
        // These two tables need all their rows here, because the scans below compare every entry
        // and not just the counts.
        a.ELEM_RING_NODES.allocate(d.NELEM, d.ELEM_ADJ_W2);
        a.RING4_ELEMS.allocate(d.NELEM, d.ELEM_ADJ_W3);
    });
    TriangleRing4 formed; // the rows the wet/dry pass forms

    // Triangle rings by the plain scans: one step over shared nodes, then
    // three growth steps over every listed entry.
    const int ne = g.nelem();
    // Sharing one node is enough to be neighbours; a common edge is not required. Testing every
    // pair of the 1058 triangles takes about a million calls, so this scan suits only a small
    // mesh.
    auto shares = [&](int a, int b) {
        const int na[3] = {g.ELEM_N1(a), g.ELEM_N2(a), g.ELEM_N3(a)};
        const int nb[3] = {g.ELEM_N1(b), g.ELEM_N2(b), g.ELEM_N3(b)};
        for (int p : na)
            for (int q : nb)
                if (p == q) return true;
        return false;
    };
    std::vector<std::vector<int>> ring1(static_cast<std::size_t>(ne) + 1);
    for (int e = 1; e <= ne; ++e)
        for (int f = 1; f <= ne; ++f)
            if (f != e && shares(e, f)) ring1[static_cast<std::size_t>(e)].push_back(f);
    for (int e = 1; e <= ne; ++e) {
        std::vector<int> ring = ring1[static_cast<std::size_t>(e)];
        std::vector<int> ring2;
        for (int step = 2; step <= 4; ++step) {
            // A copy is needed: ring grows inside the loop, which could invalidate iterators into
            // it, and the entries added in this step must wait for the next one to be expanded.
            const std::vector<int> prev = ring;
            for (int f : prev)
                for (int h : ring1[static_cast<std::size_t>(f)])
                    if (h != e && std::find(ring.begin(), ring.end(), h) == ring.end()) ring.push_back(h);
            // The ring after two steps is kept aside, since the node stencil below is built from
            // it and not from the full four steps.
            if (step == 2) ring2 = ring;
        }
        ASSERT_EQ(m->RING4_NELEM(e), static_cast<int>(ring.size())) << e;
        for (std::size_t k = 0; k < ring.size(); ++k) ASSERT_EQ(m->RING4_ELEMS(e, k + 1), ring[k]) << e;
        // The ring formed on demand for one triangle has to match the stored row in order as well
        // as in content.
        ASSERT_EQ(formed.of(g, *m, e), ring) << e;
        // Two-step stencil: own nodes, then the nodes of ring2 in order.
        std::vector<int> st{g.ELEM_N1(e), g.ELEM_N2(e), g.ELEM_N3(e)};
        for (int f : ring2)
            for (int v : {g.ELEM_N1(f), g.ELEM_N2(f), g.ELEM_N3(f)})
                if (std::find(st.begin(), st.end(), v) == st.end()) st.push_back(v);
        ASSERT_EQ(m->ELEM_RING_COUNT(e), static_cast<int>(st.size())) << e;
        for (std::size_t k = 0; k < st.size(); ++k) ASSERT_EQ(m->ELEM_RING_NODES(e, k + 1), st[k]) << e;
    }
    // Two-step node neighbourhoods by the plain scan.
    for (int i = 1; i <= g.nnode(); ++i) {
        // Starts empty, as both pointers are equal. The next loop copies row i, whose first entry
        // is i itself, and the neighbours' rows then add the nodes not yet listed, in the order
        // they are met.
        std::vector<int> nb2(&m->NODE_NBRS(i, 1), &m->NODE_NBRS(i, 1) + 0);
        for (int k = 1; k <= m->NODE_NNBR(i); ++k) nb2.push_back(m->NODE_NBRS(i, k));
        for (int k = 1; k <= m->NODE_NNBR(i); ++k) {
            const int j = m->NODE_NBRS(i, k);
            for (int q = 1; q <= m->NODE_NNBR(j); ++q) {
                const int v = m->NODE_NBRS(j, q);
                if (v != i && std::find(nb2.begin(), nb2.end(), v) == nb2.end()) nb2.push_back(v);
            }
        }
        ASSERT_EQ(m->NODE_RING2_COUNT(i), static_cast<int>(nb2.size())) << i;
        for (std::size_t k = 0; k < nb2.size(); ++k) ASSERT_EQ(m->NODE_RING2_LIST(i, k + 1), nb2[k]) << i;
    }
}

TEST(BoundaryNormals, InnerNodesOfDischargeRowsAreCollectedOnce)
{
    // 3 x 3 nodes; the bottom and top rows are boundary groups, both discharge rows.
    std::vector<std::pair<double, double>> xy;
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) xy.emplace_back(i, j);
    std::vector<std::array<int, 3>> tri;
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i) {
            // a is the lower left node of a cell. The first cell gives {1, 2, 5} and {1, 5, 4},
            // both counter-clockwise and split along the diagonal from 1 to 5.
            const int a = 3 * j + i + 1;
            tri.push_back({a, a + 1, a + 4});
            tri.push_back({a, a + 4, a + 3});
        }
    const Grid g = makeGrid(xy, tri);
    Constants c;
    setConstantsBlock(c);
    GlobalConditions gc;
    gc.NBOUND = 2;
    gc.NDISCH_BC = 2;
    auto m = std::make_unique<ModelArrays>();
    allocateModelArrays(*m, meshDims(g, 1, 20, 2, 3));
    boundaryCodes(g, m->NODE_CODE);
    // Must follow boundaryCodes, which allocates the codes afresh. Nodes 4 and 6 keep code 1 from
    // the side edges, and node 5 keeps 0.
    for (int i : {1, 2, 3, 7, 8, 9}) m->NODE_CODE(i) = 2;
    MESH_TOPOLOGY(g, *m, c);
    m->BND_NNODE(1) = 3;
    m->BND_NNODE(2) = 3;
    for (int k = 1; k <= 3; ++k) {
        m->BND_NODES(1, k) = k;
        // The top row is listed as 9, 8, 7, so both groups run with the mesh on their left and
        // their normals point into it.
        m->BND_NODES(2, k) = 10 - k;
    }
    m->DISCH_GROUP(1) = 1;
    m->DISCH_GROUP(2) = 2;
    FemIntegrals fem;
    FEM_CONSTANTS(fem);
    BOUNDARY_NORMALS(g, *m, gc, c, fem);
    // The middle row 4, 5, 6 lies next to both discharge rows. The first group collects all three,
    // including the side nodes 4 and 6, and the second finds them already taken and gets none.
    ASSERT_EQ(m->DISCH_INNER_NNODE(1), 3);
    std::set<int> inner;
    for (int k = 1; k <= 3; ++k) inner.insert(m->DISCH_INNER_NODES(1, k));
    EXPECT_EQ(inner, (std::set<int>{4, 5, 6}));
    EXPECT_EQ(m->DISCH_INNER_NNODE(2), 0);
    // The top row runs in -x: normals point down, the chord is (-1, 0).
    EXPECT_EQ(m->BND_CHORD_COS(2), -1.0);
    EXPECT_EQ(m->BND_NY(2, 2), -1.0);
}
