/*
 * Sets of edges are traced into closed rings and the rings nested into trees, and the tests check
 * both steps. Arrangement supplies edges whose end points are shared objects; its edge set goes to
 * traceRings as the boundary, and edges kept out of that set go in as cuts. The rings then go to
 * nestRings, and for the touching cases and the overlays also to geosNesting, a slow reference
 * that works on the same ring objects. The two forests are compared node by node, so a ring in
 * another place or order fails.
 */
#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <unordered_set>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "OverlayTestSupport.h"
#include "tin/core/Edge2D.h"
#include "tin/core/Geometry.h"
#include "tin/core/Point2DIRepository.h"
#include "tin/core/PointSet.h"
#include "tin/util/PointSetToTin.h"
#include "util/OverlayRegions.h"
#include "util/RegionRings.h"

using namespace tin::core;
using tin::util::edgeOrder;
using tin::util::nestRings;
using tin::util::traceRings;
using Forest = std::vector<std::shared_ptr<Point2DIRingTree>>;

namespace {

using Coords = std::vector<std::pair<double, double>>;

// Equal coordinates give the same point object, so loops that meet at a corner really share it,
// and a side that two loops have in common is one edge. Both the repository and the edge factory
// must live as long as edges are being made.
class Arrangement {
public:
    // The factory is handed the address of the repository member, so m_repository has to stay
    // declared before m_factory: members are built in that order and destroyed in reverse.
    Arrangement() : m_factory(&m_repository) {}

    // The direction of the arguments is lost, since the factory gives one edge for both orders of
    // the end points. Two equal points would give a null edge, so they must differ. The result is
    // not put into edges; tests pass it on as a cut.
    std::shared_ptr<Edge2D> edge(double x1, double y1, double x2, double y2)
    {
        return m_factory.factory(m_repository.add(Point2D(x1, y1)), m_repository.add(Point2D(x2, y2)));
    }

    // Closed polyline through the points.
    void loop(const Coords& points)
    {
        for (std::size_t i = 0; i < points.size(); ++i) {
            const auto& a = points[i];
            // The modulo joins the last point back to the first: with 4 points, i = 3 pairs point
            // 3 with point 0.
            const auto& b = points[(i + 1) % points.size()];
            edges.insert(edge(a.first, a.second, b.first, b.second));
        }
    }

    void square(double x0, double y0, double size)
    {
        loop({{x0, y0}, {x0 + size, y0}, {x0 + size, y0 + size}, {x0, y0 + size}});
    }

    // Keyed by pointer, so a side drawn twice counts once. The set has no defined order, which
    // leaves the order of the rings to the tracing.
    std::unordered_set<std::shared_ptr<Edge2D>> edges;

private:
    Point2DIRepository m_repository;
    Edge2DFactory m_factory;
};

// The first point appears again at the end, because ring.points() is closed: a square gives five
// pairs.
Coords coords(const Point2DIRing& ring)
{
    Coords c;
    for (const auto& p : ring.points()) c.emplace_back(p->x(), p->y());
    return c;
}

// Shoelace formula over consecutive points. It needs the repeated closing point, as the loop never
// joins last to first itself. For (0,0), (1,0), (1,1), (0,0) the terms are 0, 1 and 0, giving 0.5;
// the absolute value drops the sense of rotation.
double area(const Point2DIRing& ring)
{
    double a = 0;
    const auto pts = ring.points();
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
        a += pts[i]->x() * pts[i + 1]->y() - pts[i + 1]->x() * pts[i]->y();
    }
    return std::abs(a) / 2;
}

// The nesting list scanned as it reads, with GEOS deciding containment: each
// ring, from the largest box down, takes as children the rings of no larger
// box that its polygon contains and that no child taken before holds.
Forest geosNesting(const std::vector<std::shared_ptr<Point2DIRing>>& rings)
{
    struct Entry {
        std::shared_ptr<Point2DIRing> ring;
        // Area of the bounding box, not of the ring. A ring inside another can't have a larger
        // one.
        double key;
        std::unique_ptr<geos::geom::Polygon> polygon;
        // Turns false once the ring's own tree is finished, after which no other ring can take it.
        bool listed = true;
        // Set when the ring's tree is begun and not reset. It keeps a ring from being taken by its
        // own descendants; two rings of the same shape contain each other and would otherwise
        // recurse without end.
        bool building = false;
    };
    std::vector<Entry> list;
    for (const auto& ring : rings) {
        Entry e;
        e.ring = ring;
        e.key = ring->boundingRect().width() * ring->boundingRect().height();
        // The polygon gets its own copy of the line, filled and without holes, so containment
        // looks at the outline alone.
        e.polygon = defaultGeometryFactory()->createPolygon(ring->geosLinearRing()->clone());
        list.push_back(std::move(e));
    }
    // The stable sort keeps rings of equal boxes in the order they were passed in. The comparison
    // goes by position, so an unstable sort could fail it on ties.
    std::stable_sort(list.begin(), list.end(), [](const Entry& a, const Entry& b) { return a.key > b.key; });
    // Builds depth first: a child takes all its descendants before the next candidate is looked
    // at. With squares of side 10, 6 and 2 inside each other, the first takes the second, which
    // takes the third; back in the first, the third is no longer listed and is skipped.
    std::function<std::shared_ptr<Point2DIRingTree>(std::size_t)> build = [&](std::size_t r) {
        auto tree = std::make_shared<Point2DIRingTree>(list[r].ring);
        list[r].building = true;
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (i == r || !list[i].listed || list[i].building || list[i].key > list[r].key) continue;
            // GEOS counts a polygon as contained even where it touches the boundary, as long as
            // the interiors meet and nothing lies outside.
            if (list[r].polygon->contains(list[i].polygon.get())) tree->addChildRing(build(i));
        }
        list[r].listed = false;
        return tree;
    };
    Forest forest;
    for (std::size_t r = 0; r < list.size(); ++r) {
        // What is still listed here was held by no earlier ring and becomes a root.
        if (list[r].listed) forest.push_back(build(r));
    }
    return forest;
}

// Same rings (by object) in the same places and orders.
void expectSameForest(const Forest& a, const Forest& b, const std::string& where)
{
    // Has to come before the loop, which indexes b by the size of a. A failure leaves only this
    // level of the recursion; the caller goes on with the next sibling.
    ASSERT_EQ(a.size(), b.size()) << where;
    for (std::size_t i = 0; i < a.size(); ++i) {
        ASSERT_EQ(a[i]->ring(), b[i]->ring()) << where << " node " << i;
        expectSameForest(a[i]->childRings(), b[i]->childRings(), where + "/" + std::to_string(i));
    }
}

// Compared with the number of traced rings, this shows that nesting neither lost a ring nor placed
// one twice.
std::size_t nodeCount(const Forest& forest)
{
    std::size_t n = 0;
    for (const auto& tree : forest) n += Point2DIRingTree::allMemberRings(tree).size();
    return n;
}

// An empty forest has depth 0 and a lone ring 1, so three squares inside each other give 3. The
// recursion ends at nodes without children.
std::size_t maxDepth(const Forest& forest)
{
    std::size_t depth = 0;
    for (const auto& tree : forest) depth = std::max(depth, 1 + maxDepth(tree->childRings()));
    return depth;
}

} // namespace

TEST(EdgeOrderTest, Cases)
{
    Arrangement a;
    // The x values run against the expected order, (5, 0) before (0, 1), so a comparison by x
    // first would fail.
    auto low = a.edge(5, 0, 6, 0);
    auto high = a.edge(0, 1, 1, 1);
    auto left = a.edge(0, 0, 0, 1);
    auto right = a.edge(1, 0, 1, 1);
    auto flat = a.edge(0, 0, 1, 0);
    auto steep = a.edge(0, 0, 1, 1);
    auto shortEdge = a.edge(0, 0, 0.5, 0);
    struct Case {
        std::shared_ptr<Edge2D> first, second;
    };
    const std::vector<Case> ordered = {
        {low, high},                      // lower y first
        {left, right},                    // then lower x
        {flat, steep},                    // then the counter-clockwise turn
        {steep, left}, {shortEdge, flat}, // then the shorter one
    };
    // Trying each pair both ways shows a strict order: a comparison that answered true both ways
    // would break any sort that uses it.
    for (const auto& c : ordered) {
        EXPECT_TRUE(edgeOrder(c.first, c.second));
        EXPECT_FALSE(edgeOrder(c.second, c.first));
    }
    EXPECT_FALSE(edgeOrder(flat, flat));
}

TEST(RegionRingsTest, SingleSquareGivesOneRing)
{
    Arrangement a;
    a.square(0, 0, 1);
    auto rings = traceRings(a.edges, {});
    ASSERT_EQ(rings.size(), 1u);
    // Pins the start and the sense as well as the shape: from the lowest, leftmost corner,
    // counter-clockwise, and closed.
    EXPECT_EQ(coords(*rings[0]), (Coords{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}));
    auto trees = nestRings(rings);
    ASSERT_EQ(trees.size(), 1u);
    EXPECT_TRUE(trees[0]->childRings().empty());
    EXPECT_EQ(trees[0]->ring(), rings[0]);
}

TEST(RegionRingsTest, DiagonalSplitsSquareIntoTwoSideBySide)
{
    Arrangement a;
    a.square(0, 0, 1);
    // Not added to a.edges, so the diagonal reaches the tracing only as a cut, and it borders a
    // face on either side.
    auto diagonal = a.edge(0, 0, 1, 1);
    auto rings = traceRings(a.edges, {diagonal});
    ASSERT_EQ(rings.size(), 2u);
    std::set<Coords> found;
    for (const auto& r : rings) {
        EXPECT_DOUBLE_EQ(area(*r), 0.5);
        found.insert(coords(*r));
    }
    // Two different point lists rule out the same triangle traced twice, which the areas alone
    // would let through.
    EXPECT_EQ(found.size(), 2u);
    auto trees = nestRings(rings);
    // Both triangles have the unit square as their box, yet neither holds the other, so both stay
    // at the top.
    ASSERT_EQ(trees.size(), 2u);
    EXPECT_EQ(trees[0]->ring(), rings[0]); // equal boxes keep the traced order
    EXPECT_TRUE(trees[0]->childRings().empty());
    EXPECT_TRUE(trees[1]->childRings().empty());
}

TEST(RegionRingsTest, CrossCutsSquareIntoFour)
{
    Arrangement a;
    // The middles of the sides are listed as points so that the cuts end at corners of the
    // boundary edges instead of somewhere along them.
    a.loop({{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}});
    auto rings = traceRings(a.edges, {a.edge(1, 0, 1, 1), a.edge(1, 1, 1, 2), a.edge(0, 1, 1, 1), a.edge(1, 1, 2, 1)});
    ASSERT_EQ(rings.size(), 4u);
    for (const auto& r : rings) EXPECT_DOUBLE_EQ(area(*r), 1.0);
    EXPECT_EQ(nestRings(rings).size(), 4u);
}

// The boxes measure 100, 36 and 4. The area of the outer region takes off its direct child only,
// 100 - 36 = 64; the innermost square belongs to the middle node and isn't added back.
TEST(RegionRingsTest, NestedSquaresMakeChildren)
{
    Arrangement a;
    a.square(0, 0, 10);
    a.square(2, 2, 6);
    a.square(4, 4, 2);
    auto rings = traceRings(a.edges, {});
    ASSERT_EQ(rings.size(), 3u);
    auto trees = nestRings(rings);
    ASSERT_EQ(trees.size(), 1u);
    EXPECT_DOUBLE_EQ(trees[0]->boundingRect().area(), 100);
    auto middle = trees[0]->childRings();
    ASSERT_EQ(middle.size(), 1u);
    EXPECT_DOUBLE_EQ(middle[0]->boundingRect().area(), 36);
    auto small = middle[0]->childRings();
    ASSERT_EQ(small.size(), 1u);
    EXPECT_DOUBLE_EQ(small[0]->boundingRect().area(), 4);
    EXPECT_TRUE(small[0]->childRings().empty());
    // The outer region is the band between its ring and the middle one.
    EXPECT_NEAR(trees[0]->geosPolygon()->getArea(), 64, 1e-9);
}

// The islands lie apart, so neither can take the other and both hang from the outer ring.
TEST(RegionRingsTest, TwoIslandsAreSiblings)
{
    Arrangement a;
    a.square(0, 0, 10);
    a.square(1, 1, 2);
    a.square(5, 5, 3);
    auto trees = nestRings(traceRings(a.edges, {}));
    ASSERT_EQ(trees.size(), 1u);
    auto children = trees[0]->childRings();
    ASSERT_EQ(children.size(), 2u);
    EXPECT_DOUBLE_EQ(children[0]->boundingRect().area(), 9); // larger first
    EXPECT_DOUBLE_EQ(children[1]->boundingRect().area(), 4);
}

// The cut leaves the corner (0, 0) and ends at (1, 1), where no other edge goes on. The square
// must still come out as one ring.
TEST(RegionRingsTest, DanglingEdgeClosesNoRing)
{
    Arrangement a;
    a.square(0, 0, 4);
    auto rings = traceRings(a.edges, {a.edge(0, 0, 1, 1)});
    ASSERT_EQ(rings.size(), 1u);
    EXPECT_EQ(rings[0]->points().front()->x(), 0);
}

TEST(RegionRingsTest, EmptyInput)
{
    EXPECT_TRUE(traceRings({}, {}).empty());
    EXPECT_TRUE(nestRings({}).empty());
}

// Rings that share points and sides, as the overlay's do: islands side by
// side at one height, an island in the neighbour of a face, islands that
// touch their surrounding ring or each other at one point, a chain of
// touching rings, and faces of a cut square with an island each.
TEST(RegionRingsTest, NestingAgreesWithGeosWhereRingsTouch)
{
    struct Case {
        const char* name;
        std::function<void(Arrangement*, std::vector<std::shared_ptr<Edge2D>>*)> make;
        // Expected number of roots.
        std::size_t topLevel;
        // Expected result of maxDepth.
        std::size_t depth;
    };
    // Each entry draws its boundary into the arrangement and adds its cuts to the vector. The
    // expected numbers are written out, so a mistake shared by nestRings and the reference would
    // still show.
    const std::vector<Case> cases = {
        {"side by side",
         [](Arrangement* a, std::vector<std::shared_ptr<Edge2D>>*) {
             // The three islands all start at y = 1, so height can't tell them apart.
             a->square(0, 0, 10);
             a->square(1, 1, 2);
             a->square(5, 1, 2);
             a->square(7.5, 1, 2);
         },
         1, 2},
        {"island right of a cut",
         [](Arrangement* a, std::vector<std::shared_ptr<Edge2D>>* cuts) {
             // The points (5, 0) and (5, 10) are there for the cut to end on. Each half is 5 by
             // 10, so the two faces tie on box area.
             a->loop({{0, 0}, {5, 0}, {10, 0}, {10, 10}, {5, 10}, {0, 10}});
             cuts->push_back(a->edge(5, 0, 5, 10));
             a->square(6, 2, 2);
             a->square(1, 2, 2);
         },
         2, 2},
        {"island touching its ring at a corner",
         [](Arrangement* a, std::vector<std::shared_ptr<Edge2D>>*) {
             // The three triangles touch the outer line at two opposite corners and at (5, 0),
             // which is listed as a point of the side for that reason.
             a->loop({{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}});
             a->loop({{0, 0}, {4, 1}, {1, 4}});
             a->loop({{10, 10}, {6, 9}, {9, 6}});
             a->loop({{5, 0}, {6, 2}, {4, 2}});
         },
         3, 2},
        {"islands touching each other",
         [](Arrangement* a, std::vector<std::shared_ptr<Edge2D>>*) {
             // The squares meet at (4, 4) and (6, 4). The middle one holds two triangles, one free
             // inside and one touching it at (6, 6), which makes the third level.
             a->square(0, 0, 10);
             a->square(2, 2, 2);
             a->square(4, 4, 2);
             a->square(6, 2, 2);
             a->loop({{4.5, 4.5}, {5.5, 4.5}, {5, 5.5}});
             a->loop({{6, 6}, {5, 5.7}, {5.7, 5}});
         },
         1, 3},
        {"nested islands touching at the bottom",
         [](Arrangement* a, std::vector<std::shared_ptr<Edge2D>>*) {
             // All three outlines pass through their lowest point (5, 0), so that point says
             // nothing about which is outermost. The boxes do: 100, 48 and 8.
             a->loop({{5, 0}, {10, 5}, {5, 10}, {0, 5}});
             a->loop({{5, 0}, {8, 5}, {5, 8}, {2, 5}});
             a->loop({{5, 0}, {6, 3}, {5, 4}, {4, 3}});
         },
         1, 3},
        {"cut square with an island in each face",
         [](Arrangement* a, std::vector<std::shared_ptr<Edge2D>>* cuts) {
             // Both triangular faces have the full square as their box, and both islands lie in
             // that box. Only the true outline tells which face holds which island.
             a->loop({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
             cuts->push_back(a->edge(0, 0, 10, 10));
             a->loop({{6, 1}, {9, 1}, {9, 4}});
             a->loop({{1, 6}, {4, 9}, {1, 9}});
         },
         2, 2},
    };
    for (const Case& c : cases) {
        // A new arrangement for each case, so that no point or edge carries over.
        Arrangement a;
        std::vector<std::shared_ptr<Edge2D>> cuts;
        c.make(&a, &cuts);
        const auto rings = traceRings(a.edges, cuts);
        const Forest nested = nestRings(rings);
        // The reference gets the very rings that were nested, as the comparison is by object.
        expectSameForest(nested, geosNesting(rings), c.name);
        EXPECT_EQ(nodeCount(nested), rings.size()) << c.name;
        EXPECT_EQ(nested.size(), c.topLevel) << c.name;
        EXPECT_EQ(maxDepth(nested), c.depth) << c.name;
    }
}

// The rings of overlays of random networks whose surfaces cross in
// islands and winding lines, and of grids whose surfaces meet at corners
// (rings that touch at points), nest as GEOS nests them.
TEST(RegionRingsTest, OverlayRingsNestAsGeosNestsThem)
{
    // Samples z at the corners of a 40 by 40 square and 700 random places, all turned about its
    // centre (20, 20). The height is taken at the turned place, so the surface stays where it is
    // and only the triangulation changes.
    auto randomTin = [](unsigned seed, double turn, const std::function<double(double, double)>& z) {
        std::mt19937 gen(seed);
        std::uniform_real_distribution<double> d(0, 40);
        const double c = std::cos(turn), s = std::sin(turn);
        PointSet set;
        auto add = [&](double u, double v) {
            const double x = 20 + (u - 20) * c - (v - 20) * s, y = 20 + (u - 20) * s + (v - 20) * c;
            set.addPoint(Point(x, y, z(x, y)));
        };
        for (double u : {0.0, 40.0}) {
            for (double v : {0.0, 40.0}) add(u, v);
        }
        for (int i = 0; i < 700; ++i) {
            // Drawn in its own statement because the order in which arguments are evaluated is
            // unspecified; two draws in one call could swap u and v between compilers.
            const double u = d(gen);
            add(u, d(gen));
        }
        return tin::util::PointSetToTin::convertCleanPointSet(set, false, false);
    };
    auto base = [](double x, double y) { return std::sin(0.2 * x) + std::cos(0.15 * y); };
    // Differs from base by a ripple plus a slow wave. The ripple alone is zero along straight
    // crossing lines; the wave shifts the zero lines off that lattice into closed and winding
    // ones.
    auto islands = [&](double x, double y) {
        return base(x, y) + std::sin(0.9 * x) * std::sin(1.1 * y) + 0.3 * std::sin(0.1 * (x - y));
    };
    // Integer steps apart on one grid: the surfaces coincide on patches and
    // part at their sides and corners, so that the rings touch at points.
    auto stepsA = [](double x, double y) { return std::floor(2 * std::sin(0.4 * x)) + std::floor(std::cos(0.5 * y)); };
    // The added step is 0 where the product of sines lies from -0.3125 up to but not including
    // 0.3125, and there the surfaces coincide. A product of 0.5 gives floor(1.3) = 1.
    auto stepsB = [&](double x, double y) {
        return stepsA(x, y) + std::floor(1.6 * std::sin(0.9 * x) * std::sin(1.1 * y) + 0.5);
    };
    // Where the rings touch at points, the faces go round the touching
    // islands, which nest in nothing.
    struct Pair {
        const char* name;
        Tin first;
        Tin second;
        std::size_t depth;
    };
    std::vector<Pair> pairs;
    pairs.push_back({"random islands", randomTin(1, 0, base), randomTin(2, 0.1, islands), 2});
    pairs.push_back({"random islands turned", randomTin(3, 0, islands), randomTin(4, 0.6, base), 3});
    pairs.push_back({"grids meeting at corners", overlaytest::grid(0, 0, 30, 30, 30, stepsA),
                     overlaytest::grid(0, 0, 30, 30, 30, stepsB), 1});
    pairs.push_back({"grids meeting at corners, shifted", overlaytest::grid(0, 0, 30, 30, 30, stepsA),
                     overlaytest::grid(7, 4, 37, 34, 15, stepsB), 1});
    for (const Pair& p : pairs) {
        // The callback does nothing, since only the boundary edges and crossing segments are used
        // here.
        const tin::util::OverlayRegions r =
            tin::util::buildOverlayRegions(p.first, p.second, [](tin::util::RegionList*, const Tin&, const Tin&) {});
        const auto rings = traceRings(r.boundaryEdges, r.crossingSegments);
        // Guards against an overlay with so few rings that agreement would mean little. A failure
        // ends the whole test, including the remaining pairs.
        ASSERT_GT(rings.size(), 40u) << p.name;
        const Forest nested = nestRings(rings);
        expectSameForest(nested, geosNesting(rings), p.name);
        EXPECT_EQ(nodeCount(nested), rings.size()) << p.name;
        EXPECT_EQ(maxDepth(nested), p.depth) << p.name;
    }
}
