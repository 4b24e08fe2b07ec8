/*
 * Checks the value behaviour of points and edges, the GEOS geometries they hand out and the
 * registry that gives one shared edge per pair of points. Many point tests run a table of cases
 * through the same checks. The edge factory is a single instance shared by all tests in the
 * process, so its tests make their own points and measure the registry against its size at the
 * start. It doesn't keep edges alive: an edge lasts only as long as a caller holds it.
 */
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "GeosTestSupport.h"
#include "tin/core/Edge.h"
#include "tin/core/Point.h"

using namespace tin::core;

namespace {
// z is a double here, so sp(0, 0, 5) sets the elevation and leaves the id at -1, unlike Point(0,
// 0, 5).
std::shared_ptr<Point> sp(double x, double y, double z = 0) { return std::make_shared<Point>(x, y, z); }

std::unique_ptr<geos::geom::Geometry> unitSquare() { return readWkt("POLYGON ((0 0, 1 0, 1 1, 0 1, 0 0))"); }

void expectGeosXY(const geos::geom::Point* g, double x, double y)
{
    Point2D p(*g);
    EXPECT_DOUBLE_EQ(p.x(), x);
    EXPECT_DOUBLE_EQ(p.y(), y);
}
} // namespace

TEST(PointTest, Constructors)
{
    struct Case {
        Point p;
        int id;
        double elevation;
    };
    // The type of the third argument decides its meaning: the integer 5 becomes the id, 5.0 the
    // elevation. The last row shows that a Point made from a Point2D doesn't take over its id 17.
    const Case cases[] = {
        {Point(1, 2), -1, 0},
        {Point(1, 2, 5), 5, 0},
        {Point(1, 2, 5.0), -1, 5},
        {Point(1, 2, 5.0, 6), 6, 5},
        {Point(Point2D(1, 2, 17)), -1, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.p.x(), 1);
        EXPECT_EQ(c.p.y(), 2);
        EXPECT_EQ(c.p.id(), c.id);
        EXPECT_EQ(c.p.elevation(), c.elevation);
    }
    EXPECT_EQ(Point::UNDEFINED_ID, -1);
    Point p(3, 4, 9.0, 17);
    // The plane point comes without the id as well, so 17 turns into -1.
    EXPECT_EQ(p.point2d().id(), -1);
    EXPECT_EQ(p.point3d().z(), 9);
}

TEST(PointTest, Closeness)
{
    struct Case {
        Point a;
        Point b;
        bool close;
        bool elevationClose;
    };
    // The plane tolerance holds per axis: the first row is 1e-8 off in both x and y, about 1.4e-8
    // in a straight line, and still counts as close, while 2e-8 on one axis doesn't. Elevation is
    // judged separately and more tightly, with 5e-9 close and 1e-8 not.
    const Case cases[] = {
        {Point(1, 2), Point(1 + 1e-8, 2 - 1e-8), true, true},
        {Point(1, 2, 0.0), Point(1 + 2e-8, 2, 0.0), false, true},
        {Point(1, 2, 0.0), Point(1, 2 - 2e-8, 100.0), false, false},
        {Point(0, 0), Point(1e-8, -1e-8), true, true},
        {Point(0, 0, 0.0), Point(0, 0, 1e-8), true, false},
        {Point(0, 0, 0.0), Point(0, 0, 5e-9), true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a.isCloseTo(c.b), c.close);
        EXPECT_EQ(c.a.isElevationCloseTo(c.b), c.elevationClose);
    }
}

// The rectangle reaches 1e-8 to each side, matching the tolerance of isCloseTo, so a search by
// rectangle can find points that are close but not equal. The 1e-15 allows for rounding of
// coordinates near 1 and 2.
TEST(PointTest, BoundingRectCoversCloseRange)
{
    Point p(1, 2);
    Rect r = p.boundingRect();
    EXPECT_TRUE(r.isValid());
    EXPECT_NEAR(r.width(), 2e-8, 1e-15);
    EXPECT_NEAR(r.height(), 2e-8, 1e-15);
    EXPECT_TRUE(r.contains(Point2D(1 + 1e-8, 2 - 1e-8)));
    EXPECT_FALSE(r.contains(Point2D(1 + 2e-8, 2)));
}

TEST(PointTest, DistanceAndInterpolation)
{
    // Distances are taken in the plane: the sides 3 and 4 give 5, and the height difference of 100
    // has no effect.
    EXPECT_DOUBLE_EQ(distance(Point(0, 0, 0.0), Point(3, 4, 100.0)), 5);
    EXPECT_DOUBLE_EQ(distanceSqr(Point(0, 0, 0.0), Point(3, 4, 100.0)), 25);
    Point a(0, 0, 0.0, 3), b(4, 8, 4.0, 4);
    // A quarter of the way from (0, 0, 0) to (4, 8, 4) is (1, 2, 1). The new point gets no id from
    // either end.
    Point m = innerPoint(0.25, a, b);
    EXPECT_DOUBLE_EQ(m.x(), 1);
    EXPECT_DOUBLE_EQ(m.y(), 2);
    EXPECT_DOUBLE_EQ(m.elevation(), 1);
    EXPECT_EQ(m.id(), -1);
    // Factors above 1 aren't clamped but extrapolate past b: twice (4, 8, 4) puts x and elevation
    // at 8.
    Point e = innerPoint(2, a, b);
    EXPECT_DOUBLE_EQ(e.x(), 8);
    EXPECT_DOUBLE_EQ(e.elevation(), 8);
    // The elevation comes from the first line alone, as the second has none: x = 1 is halfway
    // between 0 and 10, hence 5.
    Point x = intersection(Point(0, 0, 0.0), Point(2, 0, 10.0), Point2D(1, -1), Point2D(1, 1));
    EXPECT_DOUBLE_EQ(x.x(), 1);
    EXPECT_DOUBLE_EQ(x.elevation(), 5);
}

// The moves add to the current values (1 + 2, 1 + 3, 1 - 4), while the setters replace them.
TEST(PointTest, EditsAndMoves)
{
    Point p(1, 1, 1.0);
    p.move(2, 3);
    p.moveVertically(-4);
    EXPECT_EQ(p.x(), 3);
    EXPECT_EQ(p.y(), 4);
    EXPECT_EQ(p.elevation(), -3);
    p.setPosition(7, 8);
    p.setElevation(2);
    p.setId(4);
    EXPECT_EQ(p.xRef(), 7);
    EXPECT_EQ(p.yRef(), 8);
    EXPECT_EQ(p.id(), 4);
}

// A point on a side or a corner counts as inside. A strict containment test would reject the
// second and third rows.
TEST(PointTest, CoversCountsBoundary)
{
    std::unique_ptr<geos::geom::Geometry> square = unitSquare();
    struct Case {
        Point p;
        bool in;
    };
    const Case cases[] = {
        {Point(0.5, 0.5), true},
        {Point(1, 0.5), true},
        {Point(0, 0), true},
        {Point(1.5, 0.5), false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.p.isInGeometry(square.get()), c.in);
}

TEST(PointTest, GeosPointFollowsAssignmentAndMoves)
{
    Point q(9, 9);
    // Fetched before the changes below on purpose: a GEOS point that was kept and not renewed
    // would go on showing 9, 9. After the assignment the test asks for the point again and no
    // longer uses g.
    const geos::geom::Point* g = q.geosPoint();
    EXPECT_EQ(g, q.geosGeometry());
    expectGeosXY(g, 9, 9);
    q = Point(1, 2, 3.0, 4);
    EXPECT_EQ(q.id(), 4);
    expectGeosXY(q.geosPoint(), 1, 2);
    q.move(1, 1);
    expectGeosXY(q.geosPoint(), 2, 3);
    std::unique_ptr<geos::geom::Geometry> square = unitSquare();
    q.setPosition(0.5, 0.5);
    EXPECT_TRUE(q.isInGeometry(square.get()));
    Point copy(q);
    expectGeosXY(copy.geosPoint(), 0.5, 0.5);
    // A copy has a GEOS point of its own, so moving or destroying one Point leaves the other's
    // geometry alone.
    EXPECT_NE(copy.geosPoint(), q.geosPoint());
}

TEST(EdgeTest, Basics)
{
    auto a = sp(0, 0, 5), b = sp(3, 4, 9);
    Edge e(a, b);
    EXPECT_EQ(e.id(), -1);
    // Measured in the plane, so the elevations 5 and 9 don't lengthen the edge.
    EXPECT_DOUBLE_EQ(e.length(), 5);
    EXPECT_DOUBLE_EQ(e.lengthSqr(), 25);
    Rect r = e.boundingRect();
    EXPECT_EQ(r.xMin(), 0);
    EXPECT_EQ(r.xMax(), 3);
    EXPECT_EQ(r.yMin(), 0);
    EXPECT_EQ(r.yMax(), 4);
    EXPECT_EQ(e.point(0), a);
    EXPECT_EQ(e.point(1), b);
    // The index wraps around, so a loop over corners may ask for the point after the last one.
    EXPECT_EQ(e.point(2), a);
    const geos::geom::LineString* g = e.geosLineString();
    EXPECT_EQ(g, e.geosGeometry());
    const geos::geom::CoordinateSequence* seq = g->getCoordinatesRO();
    ASSERT_EQ(seq->getSize(), 2u);
    EXPECT_EQ(seq->getAt(1).x, 3);
    EXPECT_EQ(seq->getAt(1).y, 4);
    Edge f(a, b, 7);
    EXPECT_EQ(f.id(), 7);
    Edge flat(sp(0, 1), sp(5, 1));
    // An edge parallel to an axis gives a rectangle without height, with no margin added.
    EXPECT_EQ(flat.boundingRect().height(), 0);
}

TEST(EdgeFactoryTest, OnePairOneEdge)
{
    auto a = sp(0, 0), b = sp(1, 1);
    auto e1 = EdgeFactory::instance().factory(a, b);
    auto e2 = EdgeFactory::instance().factory(b, a);
    EXPECT_EQ(e1, e2);
    // The edge stores its ends by address, not in the order of the call, so callers can't rely on
    // point1 being their first argument. std::less orders unrelated pointers reliably, which a
    // plain < doesn't promise.
    Point* lower = std::less<Point*>()(a.get(), b.get()) ? a.get() : b.get();
    EXPECT_EQ(e1->point1().get(), lower);
    // An edge built directly bypasses the registry and is a separate object even for a registered
    // pair.
    Edge direct(a, b);
    EXPECT_NE(&direct, e1.get());
}

TEST(EdgeFactoryTest, ExpiredEdgeIsReplaced)
{
    auto a = sp(0, 0), b = sp(1, 1);
    auto e1 = EdgeFactory::instance().factory(a, b);
    e1->setId(3);
    std::weak_ptr<Edge> old = e1;
    // Drops the last owner. The same pair must then yield a fresh edge, and the id 3 of the old
    // one must not come back.
    e1.reset();
    EXPECT_TRUE(old.expired());
    auto e2 = EdgeFactory::instance().factory(a, b);
    EXPECT_EQ(e2->id(), -1);
}

// An edge with both ends in one point is accepted and registered like any other.
TEST(EdgeFactoryTest, SamePointTwice)
{
    auto a = sp(2, 2);
    auto e1 = EdgeFactory::instance().factory(a, a);
    EXPECT_EQ(e1->point1(), a);
    EXPECT_EQ(e1->point2(), a);
    EXPECT_EQ(EdgeFactory::instance().factory(a, a), e1);
}

TEST(EdgeFactoryTest, DroppedEdgesDoNotGrowTheRegistry)
{
    // Points stay alive across rounds, so every round registers new pairs.
    const std::size_t count = 1000000;
    const int rounds = 10;
    std::vector<std::shared_ptr<Point>> points;
    points.reserve(count + rounds + 1);
    // The highest index used is 999999 + 9 + 1 = 1000009, within the 1000011 points made here.
    for (std::size_t i = 0; i < count + rounds + 1; ++i) points.push_back(sp(double(i), 0));
    EdgeFactory& factory = EdgeFactory::instance();
    const std::size_t before = factory.registeredCount();
    for (int r = 0; r < rounds; ++r) {
        std::vector<std::shared_ptr<Edge>> edges;
        edges.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            // The offset r + 1 differs in each round, so no pair repeats. Without clean-up the
            // registry would grow by 10 million entries.
            edges.push_back(factory.factory(points[i], points[i + r + 1]));
        }
        // Checked while this round's million edges are alive. The limit leaves room for about as
        // many expired entries again, so clean-up may lag but not fall behind by several rounds.
        EXPECT_LE(factory.registeredCount(), before + 2 * count + 50000) << "round " << r;
    }
    EXPECT_LE(factory.registeredCount(), before + 2 * count + 50000);
}
