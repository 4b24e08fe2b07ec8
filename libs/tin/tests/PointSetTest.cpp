/*
 * Pins down what PointSet promises about membership, spatial queries, breaklines, rings, copying
 * and listing order. Points and breaklines are shared objects, so the tests tell them apart by
 * pointer even where coordinates are equal. Several tests run a query, change the set and query
 * again, because an answer must follow the current members and not an index or box made earlier.
 * Tests that depend on the spatial index run for both container types and expect the same results.
 * The bool passed to addBreakline decides about crossings: with false, crossing breaklines may be
 * replaced; with true, they are left in place.
 */
#include <algorithm>
#include <memory>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "tin/core/PointSet.h"

using namespace tin::core;

namespace {
using P = std::shared_ptr<Point>;
using B = std::shared_ptr<Breakline>;

// Makes a new object on every call, unlike addPoint with a Point by value, which can hand back an
// existing one. Two calls with equal coordinates therefore give two different points.
P sp(double x, double y, double z = 0) { return std::make_shared<Point>(x, y, z); }

// Allows comparison without regard to order, since the order of a query's results is not part of
// what these tests check. Repeated entries collapse, so a duplicate in the result would not show
// here.
template <class T>
std::set<T> asSet(const std::vector<T>& v)
{
    return std::set<T>(v.begin(), v.end());
}

const ContainerType KINDS[] = {ContainerType::Quadtree, ContainerType::STRtree};
} // namespace

TEST(PointSetTest, AddPointByValueUsesTheRegistry)
{
    PointSet set;
    P a = set.addPoint(Point(7001, 1, 2.0, 9));
    // Equal x, y and elevation give the same object back, and the id is left out of the
    // comparison: the 9 passed above is not kept, and the point reports -1. A different elevation,
    // 2.5 instead of 2.0, makes a second point at the same location.
    EXPECT_EQ(set.addPoint(Point(7001, 1, 2.0)), a);
    EXPECT_EQ(a->id(), -1);
    EXPECT_EQ(set.allPoints().size(), 1u);
    P higher = set.addPoint(Point(7001, 1, 2.5));
    EXPECT_NE(higher, a);
    EXPECT_EQ(set.allPoints().size(), 2u);
    PointSet listed{Point(7002, 0, 1.0), Point(7002, 0, 1.0), Point(7003, 0, 1.0)};
    EXPECT_EQ(listed.allPoints().size(), 2u);
}

TEST(PointSetTest, SharedPointsAtOneLocation)
{
    for (ContainerType kind : KINDS) {
        PointSet set(kind);
        // a and b are separate objects at one location, while c is 1e-9 away. Lookup by location
        // is exact, so it finds a and b but not c.
        P a = sp(1, 1), b = sp(1, 1), c = sp(1, 1 + 1e-9);
        set.addPoint(a);
        set.addPoint(b);
        set.addPoint(c);
        // Adding an object already held changes nothing, so the count stays at three.
        set.addPoint(a);
        EXPECT_EQ(set.allPoints().size(), 3u);
        EXPECT_EQ(asSet(set.findPointsAt(Point2D(1, 1))), (std::set<P>{a, b}));
        EXPECT_EQ(asSet(set.findPointsAt(*a)), (std::set<P>{a, b}));
        EXPECT_TRUE(set.hasPoint(c));
        // Membership goes by object: a new point at (1, 1) is not held although two others are
        // there.
        EXPECT_FALSE(set.hasPoint(sp(1, 1)));
    }
}

TEST(PointSetTest, BoxQueriesAfterChanges)
{
    for (ContainerType kind : KINDS) {
        PointSet set(kind);
        P a = sp(1, 1), b = sp(2, 2), c = sp(5, 5);
        set.addPoint(a);
        set.addPoint(b);
        EXPECT_EQ(set.findPointsInRect(Rect(0, 0, 3, 3)).size(), 2u);
        set.addPoint(c); // after a query
        EXPECT_EQ(set.findPointsInRect(Rect(4, 4, 6, 6)), std::vector<P>{c});
        // The two rectangle queries differ at the border. Here a has x = 1, the rectangle's own
        // side, so only b counts as inside; the intersecting query below returns both.
        EXPECT_TRUE(set.findPointsInRect(Rect(1, 0, 3, 3)).size() == 1u); // a on the border
        EXPECT_EQ(set.findPointsIntersectRect(Rect(1, 0, 3, 3)).size(), 2u);
        EXPECT_TRUE(set.removePoint(a));
        EXPECT_FALSE(set.removePoint(a));
        EXPECT_EQ(set.findPointsIntersectRect(Rect(0, 0, 6, 6)).size(), 2u);
    }
}

TEST(PointSetTest, PolygonQueryOnAGridFindsBorderPoints)
{
    for (ContainerType kind : KINDS) {
        PointSet set(kind);
        for (int i = 0; i <= 20; ++i) {
            for (int j = 0; j <= 20; ++j) set.addPoint(sp(i, j));
        }
        struct Case {
            Polygon polygon;
            std::size_t expected;
        };
        // Expected counts include grid nodes on the border. The first rectangle has x from 2 to 10
        // and y from 2 to 8, so 9 * 7 = 63 nodes; the triangle has rows of 7, 6, 5, 4, 3, 2 and 1
        // nodes, 28 in all; the small square around (1, 1) holds that node alone.
        Case cases[] = {
            {Polygon{{2, 2}, {10, 2}, {10, 8}, {2, 8}}, 9 * 7},     // rectangle: border included
            {Polygon{{0, 0}, {20, 0}, {20, 20}, {0, 20}}, 21 * 21}, // the whole grid
            {Polygon{{0, 0}, {6, 0}, {0, 6}}, 28},                  // triangle with a diagonal side
            {Polygon{{0.5, 0.5}, {1.5, 0.5}, {1.5, 1.5}, {0.5, 1.5}}, 1},
            {Polygon{{30, 30}, {31, 30}, {31, 31}}, 0},
        };
        for (Case& c : cases) {
            std::vector<P> found = set.findPointsInPolygon(c.polygon);
            EXPECT_EQ(found.size(), c.expected);
            for (const P& p : found) EXPECT_TRUE(p->isInPolygon(c.polygon));
            EXPECT_EQ(asSet(set.findPointsInGeometry(c.polygon.geosGeometry())), asSet(found));
        }
    }
}

TEST(PointSetTest, BreaklinesNeedHeldPoints)
{
    PointSet set;
    P a = sp(0, 0), b = sp(4, 4), outside = sp(9, 9);
    set.addPoint(a);
    set.addPoint(b);
    // One end is not in the set, so the breakline is ignored without an exception and the missing
    // point is not added.
    set.addBreakline(a, outside, false);
    EXPECT_TRUE(set.allBreaklines().empty());
    B ab = std::make_shared<Breakline>(a, b);
    set.addBreakline(ab, false);
    // The same object is taken once only. A different Breakline object between the same two
    // points, as added further down, counts as another breakline.
    set.addBreakline(ab, false);
    EXPECT_EQ(set.allBreaklines().size(), 1u);
    EXPECT_EQ(set.findBreaklinesFromPoint(a), std::vector<B>{ab});
    set.addBreakline(a, b, false); // a second object between the same points
    EXPECT_EQ(set.allBreaklines().size(), 2u);
    EXPECT_TRUE(set.hasBreakline(ab));
    // The lookup by end points ignores direction.
    EXPECT_TRUE(set.hasBreakline(b, a));
    EXPECT_FALSE(set.hasBreakline(a, outside));
    EXPECT_TRUE(set.removeBreakline(ab));
    EXPECT_FALSE(set.removeBreakline(ab));
    set.removeAllBreaklines();
    EXPECT_TRUE(set.allBreaklines().empty());
    EXPECT_TRUE(set.findBreaklinesFromPoint(a).empty());
}

TEST(PointSetTest, CrossingBreaklinesAreReplaced)
{
    for (ContainerType kind : KINDS) {
        PointSet set(kind);
        // The diagonal a-b crosses c-d at (5, 5) and e-f at (7.5, 7.5). Its box runs from 0 to 10
        // both ways, which holds c-d whole but not e-f, whose ends are at (-5, 20) and (20, -5).
        P a = sp(0, 0), b = sp(10, 10), c = sp(4, 6), d = sp(6, 4), e = sp(-5, 20), f = sp(20, -5);
        P g = sp(10, 0);
        for (const P& p : {a, b, c, d, e, f, g}) set.addPoint(p);
        B shortOne = std::make_shared<Breakline>(c, d);
        B longOne = std::make_shared<Breakline>(e, f);
        B sharing = std::make_shared<Breakline>(a, g);
        set.addBreakline(shortOne, false);
        set.addBreakline(longOne, false); // crosses shortOne? no: parallel
        set.addBreakline(sharing, false);
        ASSERT_EQ(set.allBreaklines().size(), 3u);
        B diagonal = std::make_shared<Breakline>(a, b);
        set.addBreakline(diagonal, false);
        // The short crossing one lies inside the diagonal's box and goes; the
        // long one reaches beyond it and stays; the one sharing a stays.
        EXPECT_EQ(asSet(set.allBreaklines()), (std::set<B>{longOne, sharing, diagonal}));
        EXPECT_TRUE(set.findBreaklinesFromPoint(c).empty());
        B skipped = std::make_shared<Breakline>(c, d);
        // With true no crossing is resolved: c-d crosses the diagonal again, yet all four
        // breaklines remain.
        set.addBreakline(skipped, true);
        EXPECT_EQ(set.allBreaklines().size(), 4u);
    }
}

TEST(PointSetTest, RemovingAPointRemovesItsBreaklines)
{
    PointSet set;
    P a = sp(0, 0), b = sp(1, 0), c = sp(0, 1), d = sp(1, 1);
    for (const P& p : {a, b, c, d}) set.addPoint(p);
    set.addBreakline(a, b, false);
    set.addBreakline(a, c, false);
    set.addBreakline(b, d, false);
    auto ring = std::make_shared<PointRing>(std::vector<P>{a, b, d, c, a});
    set.addRegion(ring);
    EXPECT_TRUE(set.removePoint(a));
    // Both breaklines ending at a go with it, leaving b-d. The lists at the other ends must be
    // updated too, so c has none left and b has one.
    EXPECT_EQ(set.allBreaklines().size(), 1u);
    EXPECT_EQ(set.findBreaklinesFromPoint(b).size(), 1u);
    EXPECT_TRUE(set.findBreaklinesFromPoint(c).empty());
    // Rings do not follow point removal: the region still has its five entries, a among them.
    EXPECT_EQ(set.allRegions()[0]->points().size(), 5u);
    EXPECT_TRUE(set.hasBreakline(c, d)); // a region side
}

// The lists of breaklines at a point keep the order the breaklines were
// taken in, through queries, removals, copies and further adds.
TEST(PointSetTest, BreaklinesAtAPointKeepTheirOrder)
{
    PointSet set;
    P a = sp(0, 0), b = sp(1, 0), c = sp(0, 1), d = sp(-1, 0), e = sp(0, -1), f = sp(1, 1);
    for (const P& p : {a, b, c, d, e, f}) set.addPoint(p);
    B ab = std::make_shared<Breakline>(a, b), ca = std::make_shared<Breakline>(c, a);
    B ad = std::make_shared<Breakline>(a, d), ea = std::make_shared<Breakline>(e, a);
    B af = std::make_shared<Breakline>(a, f), bf = std::make_shared<Breakline>(b, f);
    // The list at a point takes in breaklines that start there and those that end there: ca and ea
    // run towards a.
    for (const B& l : {ab, ca, ad}) set.addBreakline(l, true);
    EXPECT_EQ(set.findBreaklinesFromPoint(a), (std::vector<B>{ab, ca, ad}));
    set.addBreakline(ea, true);
    EXPECT_TRUE(set.removeBreakline(ca));
    EXPECT_EQ(set.findBreaklinesFromPoint(a), (std::vector<B>{ab, ad, ea}));
    EXPECT_TRUE(set.findBreaklinesFromPoint(c).empty());

    set.addBreakline(af, true);
    PointSet copy(set);
    copy.addBreakline(bf, true);
    // Removing d takes ad out of the copy alone; the source still lists it below.
    EXPECT_TRUE(copy.removePoint(d));
    EXPECT_EQ(copy.findBreaklinesFromPoint(a), (std::vector<B>{ab, ea, af}));
    EXPECT_EQ(copy.findBreaklinesFromPoint(f), (std::vector<B>{af, bf}));
    EXPECT_TRUE(copy.hasBreakline(f, b));
    EXPECT_EQ(set.findBreaklinesFromPoint(a), (std::vector<B>{ab, ad, ea, af}));
    EXPECT_TRUE(set.findBreaklinesFromPoint(f) == std::vector<B>{af});

    // Removing them all also empties a breakline index made before.
    EXPECT_EQ(set.findBreaklinesIntersectRect(Rect(-2, -2, 2, 2)).size(), 4u);
    set.addBreakline(bf, true);
    set.removeAllBreaklines();
    EXPECT_TRUE(set.allBreaklines().empty());
    EXPECT_TRUE(set.findBreaklinesIntersectRect(Rect(-2, -2, 2, 2)).empty());
    EXPECT_TRUE(set.findBreaklinesFromPoint(a).empty());
    EXPECT_FALSE(set.hasBreakline(a, b));
    // Adding after the removal must work from an empty state: only ad may appear, with none of the
    // earlier breaklines coming back.
    set.addBreakline(ad, true);
    EXPECT_EQ(set.findBreaklinesFromPoint(d), std::vector<B>{ad});
    EXPECT_EQ(set.findBreaklinesIntersectRect(Rect(-2, -2, 2, 2)), std::vector<B>{ad});
}

TEST(PointSetTest, RegionsAndHoles)
{
    PointSet set;
    P a = sp(0, 0), b = sp(4, 0), c = sp(4, 4), d = sp(0, 4), e = sp(1, 1), f = sp(2, 1), g = sp(1, 2);
    auto region = std::make_shared<PointRing>(std::vector<P>{a, b, c, d, a});
    // The ring is handed over as a raw pointer, and the test does not delete it. Later it serves
    // as the key for removal, which looks among regions or among holes but not in both.
    auto hole = new PointRing(std::vector<P>{e, f, g, e});
    set.addRegion(region);
    set.addHole(hole);
    // Four region sides plus three hole sides; the repeated closing point adds no side of its own.
    EXPECT_EQ(set.countSegmentsOfRegionsAndHoles(), 7);
    EXPECT_TRUE(set.hasBreakline(std::make_shared<Breakline>(g, e)));
    EXPECT_FALSE(set.hasBreakline(std::make_shared<Breakline>(a, c)));
    EXPECT_FALSE(set.removeRegion(hole));
    EXPECT_TRUE(set.removeHole(hole));
    EXPECT_EQ(set.countSegmentsOfRegionsAndHoles(), 4);
    set.addRegion(region);
    // The region was added twice and is held twice, so one removal leaves one entry.
    EXPECT_TRUE(set.removeRegion(region.get()));
    EXPECT_EQ(set.allRegions().size(), 1u);
    set.removeAllRegionsAndHoles();
    EXPECT_TRUE(set.allRegions().empty());
    EXPECT_TRUE(set.empty()); // rings do not add points
}

TEST(PointSetTest, BoxAndMultipointFollowMembership)
{
    PointSet set;
    // An empty set has no valid box, while a single point gives a valid one of area 0.
    EXPECT_FALSE(set.boundingRect().isValid());
    P a = sp(3, 4);
    set.addPoint(a);
    Rect r = set.boundingRect();
    EXPECT_TRUE(r.isValid());
    EXPECT_EQ(r.area(), 0);
    EXPECT_EQ(r.xMin(), 3);
    EXPECT_EQ(set.geosMultiPoint()->getNumGeometries(), 1u);
    set.addPoint(sp(5, 6));
    EXPECT_EQ(set.boundingRect().xMax(), 5);
    EXPECT_EQ(set.geosGeometry()->getNumGeometries(), 2u);
    set.removePoint(a);
    // The box shrinks again when the point that defined its edge goes, and assignment replaces it
    // with the other set's.
    EXPECT_EQ(set.boundingRect().xMin(), 5);
    PointSet other;
    other.addPoint(sp(-1, -1));
    set = other;
    EXPECT_EQ(set.boundingRect().xMin(), -1);
    EXPECT_EQ(set.geosMultiPoint()->getNumGeometries(), 1u);
}

TEST(PointSetTest, CopiesShareObjectsButNotMembership)
{
    PointSet source(ContainerType::STRtree);
    P a = sp(0, 0), b = sp(1, 1);
    source.addPoint(a);
    source.addPoint(b);
    source.addBreakline(a, b, false);
    // Querying before the copy means the source may already have an index. Removing a from the
    // copy must then leave the source's results alone.
    source.findPointsInRect(Rect(-1, -1, 2, 2));
    PointSet copy(source);
    a->setElevation(5);
    EXPECT_EQ(copy.findPointsAt(Point2D(0, 0))[0]->elevation(), 5);
    EXPECT_TRUE(copy.removePoint(a));
    EXPECT_TRUE(source.hasPoint(a));
    EXPECT_EQ(source.allBreaklines().size(), 1u);
    EXPECT_EQ(source.findPointsInRect(Rect(-1, -1, 2, 2)).size(), 2u);
    EXPECT_EQ(copy.findPointsInRect(Rect(-1, -1, 2, 2)).size(), 1u);
    PointSet moved(std::move(copy));
    EXPECT_EQ(moved.allPoints().size(), 1u);
    // copy was moved from above; assigning to it makes it a full set again.
    copy = source;
    EXPECT_EQ(copy.allPoints().size(), 2u);
}

TEST(PointSetTest, MergeTakesPointsAndBreaklines)
{
    PointSet other;
    P a = sp(0, 0), b = sp(2, 2);
    other.addPoint(a);
    other.addPoint(b);
    other.addBreakline(a, b, true);
    // The ring's third corner is a new object that other does not hold. The merge takes neither
    // the region nor that corner, so four points result and not five.
    other.addRegion(std::make_shared<PointRing>(std::vector<P>{a, b, sp(0, 2), a}));
    PointSet set;
    P c = sp(0, 2), d = sp(2, 0);
    set.addPoint(c);
    set.addPoint(d);
    set.addBreakline(c, d, false);
    set.merge(other);
    EXPECT_EQ(set.allPoints().size(), 4u);
    // other's breakline crosses c-d and replaces it.
    ASSERT_EQ(set.allBreaklines().size(), 1u);
    EXPECT_EQ(set.allBreaklines()[0]->point1(), a);
    EXPECT_TRUE(set.allRegions().empty());
}

TEST(PointSetTest, BreaklineQueries)
{
    PointSet set;
    P a = sp(0, 0), b = sp(2, 2), c = sp(5, 5), d = sp(9, 5);
    for (const P& p : {a, b, c, d}) set.addPoint(p);
    set.addBreakline(a, b, false);
    set.addBreakline(c, d, false);
    // Ends on the rectangle's corners still count as inside here, unlike points on the border in
    // findPointsInRect.
    EXPECT_EQ(set.findBreaklinesInRect(Rect(0, 0, 2, 2)).size(), 1u);
    // a-b only touches this rectangle, at (2, 2), and that is enough to intersect it.
    EXPECT_EQ(set.findBreaklinesIntersectRect(Rect(2, 2, 6, 6)).size(), 2u);
    Polygon square{{-1, -1}, {3, -1}, {3, 3}, {-1, 3}};
    EXPECT_EQ(set.findBreaklinesInPolygon(square).size(), 1u);
    Polygon edge{{0, 0}, {2, 0}, {2, 2}}; // a-b lies on its boundary
    EXPECT_EQ(set.findBreaklinesInPolygon(edge).size(), 1u);
}

// Points and breaklines are listed in the order they were added, whatever
// their addresses; removing some (a few, or most, which closes the holes
// they leave) keeps the others in their order, also in a copy.
TEST(PointSetTest, ListsPointsAndBreaklinesInTheOrderAdded)
{
    // Every seventh point removed, or all but every third.
    for (const bool most : {false, true}) {
        SCOPED_TRACE(most);
        PointSet set;
        std::vector<P> points;
        std::vector<B> lines;
        // 37 and 300 share no factor, so the 300 x values all differ and no two points share a
        // location.
        for (int i = 0; i < 300; ++i) {
            // Made in one order, added in another.
            points.push_back(sp((i * 37) % 300, (i * 11) % 17, i));
        }
        std::reverse(points.begin(), points.end());
        for (const P& p : points) set.addPoint(p);
        // Joins points 0-1, 2-3 and so on: 150 breaklines with no end in common. They are added
        // with true, so crossings remove none of them.
        for (int i = 0; i + 1 < 300; i += 2) {
            lines.push_back(std::make_shared<Breakline>(points[static_cast<std::size_t>(i)],
                                                        points[static_cast<std::size_t>(i + 1)]));
            set.addBreakline(lines.back(), true);
        }
        std::vector<P> keptPoints;
        for (std::size_t i = 0; i < points.size(); ++i) {
            // The first round removes indices 1, 8, 15 and so on, 43 points; the second keeps only
            // multiples of 3, 100 points.
            if (most ? i % 3 != 0 : i % 7 == 1) {
                set.removePoint(points[i]);
            } else {
                keptPoints.push_back(points[i]);
            }
        }
        std::vector<B> keptLines;
        for (const B& b : lines) {
            // A breakline survives only with both ends. In the second round none does, as two
            // neighbouring indices are never both multiples of 3.
            if (set.hasPoint(b->point1()) && set.hasPoint(b->point2())) keptLines.push_back(b);
        }
        EXPECT_EQ(set.allPoints(), keptPoints);
        EXPECT_EQ(set.allBreaklines(), keptLines);
        const PointSet copy(set);
        EXPECT_EQ(copy.allPoints(), keptPoints);
        EXPECT_EQ(copy.allBreaklines(), keptLines);
        // Added again, a point goes to the end.
        set.addPoint(points[1]);
        // Index 1 was removed in both rounds, since 1 % 7 and 1 % 3 are both 1, so the add above
        // is a real one and the point does not return to its old place.
        keptPoints.push_back(points[1]);
        EXPECT_EQ(set.allPoints(), keptPoints);
    }
}
