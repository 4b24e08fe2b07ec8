/*
 * Checks the small value types and plane geometry functions that the rest of the code builds on:
 * boxes, 2D and 3D points, hashing, angles, line crossings and nearest points. Boxes are closed,
 * so touching counts as meeting, whereas segment intersection is strict and excludes touching.
 * Point comparison and hashing look at x and y alone, and computed points carry id -1 unless an
 * existing end point is returned. Many tests run a table of cases through one loop.
 */
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "tin/core/PlaneGeometry.h"
#include "tin/core/Point.h"
#include "tin/core/Point2D.h"
#include "tin/core/Rect.h"

using namespace tin::core;

namespace {

// Takes both x bounds first and then both y bounds, unlike the Rect constructor, which takes two
// corners: Rect(1, 5, 3, 2) spans x 1 to 3 and y 2 to 5.
void expectRect(const Rect& r, double xMin, double xMax, double yMin, double yMax, bool valid)
{
    EXPECT_DOUBLE_EQ(r.xMin(), xMin);
    EXPECT_DOUBLE_EQ(r.xMax(), xMax);
    EXPECT_DOUBLE_EQ(r.yMin(), yMin);
    EXPECT_DOUBLE_EQ(r.yMax(), yMax);
    EXPECT_EQ(r.isValid(), valid);
}
} // namespace

TEST(RectTest, CornersInAnyOrderAndListBounds)
{
    expectRect(Rect(1, 5, 3, 2), 1, 3, 2, 5, true);
    expectRect(Rect(std::vector<Point2D>{{2, 3}, {-1, 7}, {4, 0}}), -1, 4, 0, 7, true);
    // No points means no extent: the bounds read as zero, and only the validity flag tells this
    // apart from a box at the origin.
    Rect empty{std::vector<Point2D>{}};
    expectRect(empty, 0, 0, 0, 0, false);
}

TEST(RectTest, DefaultIsInvalidAndTakesPartInNothing)
{
    Rect r;
    Rect unit(0, 0, 1, 1);
    EXPECT_FALSE(r.isValid());
    // The bounds of a default box are zero, yet it does not contain the origin. Each test must
    // consult validity before comparing numbers.
    EXPECT_FALSE(r.contains(Point2D(0, 0)));
    EXPECT_FALSE(r.intersects(unit));
    EXPECT_FALSE(unit.intersects(r));
    EXPECT_FALSE(r.isInside(unit));
    EXPECT_FALSE(unit.isInside(r));
    EXPECT_EQ(r.width(), 0);
    EXPECT_EQ(r.height(), 0);
    EXPECT_EQ(r.area(), 0);
}

TEST(RectTest, ClosedTests)
{
    struct Case {
        Rect other;
        bool intersects;
        bool otherInside;
    };
    Rect unit(0, 0, 1, 1);
    const Case cases[] = {
        {Rect(1, 0, 2, 1), true, false},    // shared edge
        {Rect(1, 1, 2, 2), true, false},    // shared corner
        {Rect(1.1, 0, 2, 1), false, false}, // apart
        {Rect(0.2, 0.2, 0.8, 0.8), true, true},
        {Rect(0, 0, 1, 1), true, true}, // equal boxes: inside, boundary included
        {Rect(-1, -1, 2, 2), true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(unit.intersects(c.other), c.intersects);
        // Intersection is symmetric, so both directions are checked; being inside is not, as the
        // last case shows, where the other box encloses the unit box.
        EXPECT_EQ(c.other.intersects(unit), c.intersects);
        EXPECT_EQ(c.other.isInside(unit), c.otherInside);
    }
    EXPECT_TRUE(unit.contains(Point2D(1, 0.5)));
    EXPECT_TRUE(unit.contains(Point2D(0, 0)));
    EXPECT_FALSE(unit.contains(Point2D(1.0000001, 0.5)));
}

TEST(RectTest, RectRefFollowsItsVariables)
{
    double x0 = 0, y0 = 0, x1 = 2, y1 = 3;
    // The box holds references, not copies, so the four variables must outlive it. Changing x1 and
    // y0 below moves its bounds to x 0 to 5 and y -1 to 3.
    RectRef r(x0, y0, x1, y1);
    EXPECT_TRUE(r.isValid());
    EXPECT_DOUBLE_EQ(r.area(), 6);
    x1 = 5;
    y0 = -1;
    EXPECT_DOUBLE_EQ(r.xMax(), 5);
    EXPECT_DOUBLE_EQ(r.yMin(), -1);
    EXPECT_TRUE(r.contains(Point2D(5, -1)));
    EXPECT_FALSE(r.contains(Point2D(5.1, 0)));
}

TEST(RectTest, EnvelopeWidensOnlyZeroExtents)
{
    Envelope e = rectToEnvelope(Point2D(3, 4).boundingRect());
    // A point's box has no width or height, so each is widened to 1e-6 around its centre: x runs
    // from 3 - 5e-7 to 3 + 5e-7.
    EXPECT_NEAR(e.getMaxX() - e.getMinX(), 1e-6, 1e-15);
    EXPECT_NEAR(e.getMaxY() - e.getMinY(), 1e-6, 1e-15);
    EXPECT_NEAR((e.getMinX() + e.getMaxX()) / 2, 3, 1e-15);
    // Only the y extent is zero here, so x stays exactly 0 to 2.
    Envelope f = rectToEnvelope(Rect(0, 1, 2, 1));
    EXPECT_DOUBLE_EQ(f.getMinX(), 0);
    EXPECT_DOUBLE_EQ(f.getMaxX(), 2);
    EXPECT_NEAR(f.getMaxY() - f.getMinY(), 1e-6, 1e-15);

    double a = 1, b = 2, c = 1, d = 5;
    // The reference form follows the same rule: x is 1 on both sides and gets widened, while y
    // keeps 2 to 5.
    Envelope g = rectRefToEnvelope(RectRef(a, b, c, d));
    EXPECT_NEAR(g.getMaxX() - g.getMinX(), 1e-6, 1e-15);
    EXPECT_DOUBLE_EQ(g.getMinY(), 2);
    EXPECT_DOUBLE_EQ(g.getMaxY(), 5);
}

TEST(RectTest, IntersectionRectIsOverlapOrGap)
{
    // The result spans the two middle values on each axis. Apart in x, 0 to 1 and 3 to 4 give the
    // gap 1 to 3, so a valid result does not prove that the boxes overlap.
    expectRect(intersectionRect(Rect(0, 0, 1, 1), Rect(3, 0, 4, 1)), 1, 3, 0, 1, true);
    expectRect(intersectionRect(Rect(0, 0, 2, 2), Rect(1, 1, 3, 3)), 1, 2, 1, 2, true);
    // Validity of the inputs is not carried over: two invalid boxes give a valid one at the
    // origin.
    expectRect(intersectionRect(Rect(), Rect()), 0, 0, 0, 0, true);
}

TEST(Point2DTest, ConstructionAndCopy)
{
    Point2D d;
    EXPECT_EQ(d.x(), 0);
    EXPECT_EQ(d.id(), -1);
    Point2D p(1, 2, 7);
    // The cast selects the constructor that takes the interface instead of the copy constructor;
    // the id must survive this way too.
    Point2D q(static_cast<const Point2DI&>(p));
    EXPECT_EQ(q.id(), 7);
    Point tinPoint(3, 4, 9, 17);
    Point2D fromPoint(static_cast<const Point2DI&>(tinPoint));
    EXPECT_EQ(fromPoint.x(), 3);
    EXPECT_EQ(fromPoint.id(), 17);
    Point2D fromGeos(*tinPoint.geosPoint());
    EXPECT_EQ(fromGeos.x(), 3);
    EXPECT_EQ(fromGeos.y(), 4);
    // A GEOS point has no id to pass on, so the 17 of its source is lost.
    EXPECT_EQ(fromGeos.id(), -1);
    Rect r = p.boundingRect();
    EXPECT_TRUE(r.isValid());
    EXPECT_EQ(r.area(), 0);
    EXPECT_TRUE(r.contains(p));
    EXPECT_DOUBLE_EQ(Point2D(3, 4).length(), 5);
    EXPECT_DOUBLE_EQ(Point2D(3, 4).lengthSqr(), 25);
}

TEST(Point2DTest, ComparisonIgnoresIds)
{
    EXPECT_TRUE(Point2D(1, 2) == Point2D(1, 2, 7));
    EXPECT_TRUE(Point2D(1, 2) < Point2D(1, 3));
    // Order goes by x first and by y only on a tie, so (0, 9) comes before (1, 0).
    EXPECT_TRUE(Point2D(0, 9) < Point2D(1, 0));
    EXPECT_FALSE(Point2D(1, 2) < Point2D(1, 2));
    EXPECT_TRUE(Point2D(1, 2) != Point2D(1, 2.5));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // NaN equals nothing, so a point holding it does not even equal a point with the same
    // contents.
    EXPECT_FALSE(Point2D(nan, 0) == Point2D(nan, 0));
    // Elevation is left out of the comparison as well, so points at different heights over one
    // position are equal.
    EXPECT_TRUE(Point(1, 2, 9.0) == Point2D(1, 2));
}

TEST(Point2DTest, ArithmeticDropsIds)
{
    Point2D p(1, 2, 5);
    Point2D q(3, -1, 6);
    struct Case {
        Point2D result;
        double x;
        double y;
    };
    const Case cases[] = {
        {p + q, 4, 1}, {p - q, -2, 3}, {-p, -1, -2}, {2.0 * p, 2, 4}, {p / 0.5, 2, 4},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(c.result.x(), c.x);
        EXPECT_DOUBLE_EQ(c.result.y(), c.y);
        // A computed point is a new position, so keeping an operand's id would make it pass for a
        // registered point.
        EXPECT_EQ(c.result.id(), -1);
    }
}

TEST(Point2DTest, HashAgreesWithEquality)
{
    Point2DIHash h;
    // 0.0 and -0.0 compare equal but differ in their sign bit, so the hash must treat them alike
    // or equal keys would land in different buckets.
    EXPECT_EQ(h(Point2D(0.0, 1.0)), h(Point2D(-0.0, 1.0)));
    EXPECT_EQ(h(Point2D(2.0, -0.0)), h(Point2D(2.0, 0.0)));
    // Ids and elevation play no part in equality and so must not affect the hash.
    EXPECT_EQ(h(Point2D(1, 2, 3)), h(Point(1, 2, 9.0, 4)));
    EXPECT_NE(h(Point2D(1, 2)), h(Point2D(2, 1)));
    EXPECT_NE(h(Point2D(1, 2)), h(Point2D(1, 2.0000000001)));
}

TEST(Point2DTest, HashIsFnv1aOfLittleEndianBytes)
{
    // FNV-1a of sixteen zero bytes, folded.
    std::uint64_t h = 14695981039346656037ULL;
    // XOR with a zero byte changes nothing, so just the multiplication remains for each of the
    // sixteen bytes of two doubles. The high half is then folded into the low half.
    for (int i = 0; i < 16; ++i) h *= 1099511628211ULL;
    EXPECT_EQ(Point2DIHash()(Point2D(0, 0)), static_cast<std::size_t>(h ^ (h >> 32)));
}

TEST(Point3DTest, ValuesAndCopy)
{
    Point3D a(1, 2, 3);
    Point3D b(a);
    Point3D c;
    c = a;
    EXPECT_EQ(b.z(), 3);
    EXPECT_EQ(c.y(), 2);
    EXPECT_EQ(Point3D().x(), 0);
}

TEST(PlaneGeometryTest, Angles)
{
    struct Case {
        Point2D a;
        Point2D b;
        double expected;
    };
    const Case cases[] = {
        {{1, 0}, {0, 1}, M_PI / 2}, {{0, 1}, {1, 0}, 3 * M_PI / 2}, {{1, 0}, {-1, 0}, M_PI},
        {{2, 0}, {5, 0}, 0},        {{1, 1}, {-1, 1}, M_PI / 2},    {{1, 0}, {1, -1}, 7 * M_PI / 4},
    };
    // Angles are measured counterclockwise from the first vector to the second and stay between 0
    // and 2 * pi: from (0, 1) to (1, 0) is 270 degrees, not -90.
    for (const Case& c : cases) EXPECT_NEAR(angleRadian(c.a, c.b), c.expected, 1e-12);
    EXPECT_NEAR(angle(Point2D(1, 0), Point2D(0, 1)), 90, 1e-12);
}

TEST(PlaneGeometryTest, Products)
{
    EXPECT_EQ(innerProd(Point2D(1, 2), Point2D(3, 4)), 11);
    // The sign tells the turn: positive when the second vector lies counterclockwise of the first,
    // negative when the order is swapped.
    EXPECT_EQ(outerProd(Point2D(1, 0), Point2D(0, 1)), 1);
    EXPECT_EQ(outerProd(Point2D(0, 1), Point2D(1, 0)), -1);
}

TEST(PlaneGeometryTest, LineCrossing)
{
    // The pair holds the position along each line as a fraction of its length. The crossing (1, 0)
    // halves both segments, hence 0.5 twice.
    auto rs = intersectionRS(Point2D(0, 0), Point2D(2, 0), Point2D(1, -1), Point2D(1, 1));
    EXPECT_DOUBLE_EQ(rs.first, 0.5);
    EXPECT_DOUBLE_EQ(rs.second, 0.5);
    Point2D x = intersection2D(Point2D(0, 0, 4), Point2D(2, 0), Point2D(1, -1), Point2D(1, 1));
    EXPECT_DOUBLE_EQ(x.x(), 1);
    EXPECT_DOUBLE_EQ(x.y(), 0);
    EXPECT_EQ(x.id(), -1);
}

TEST(PlaneGeometryTest, SegmentsIntersectOnlyProperly)
{
    struct Case {
        Point2D c;
        Point2D d;
        bool expected;
    };
    const Point2D a(0, 0), b(2, 0);
    const Case cases[] = {
        {{1, -1}, {1, 1}, true},  {{1, 0}, {1, 1}, false}, // end point on the other segment
        {{1, 0}, {3, 0}, false},                           // collinear overlap
        {{2, 0}, {3, 1}, false},                           // shared end
        {{3, -1}, {3, 1}, false},                          // beyond b
        {{1, 1}, {1, 1}, false},                           // zero length
    };
    for (const Case& c : cases) {
        // Both orders are tested, as the answer must not depend on which segment comes first.
        EXPECT_EQ(intersects(a, b, c.c, c.d), c.expected);
        EXPECT_EQ(intersects(c.c, c.d, a, b), c.expected);
    }
}

TEST(PlaneGeometryTest, NearestPointCases)
{
    struct Case {
        Point2D p;
        double x;
        double y;
        int id;
        // Expected outcome: 1 when the first end is nearest because p lies before it, 2 for the
        // second end, 3 for the foot of the perpendicular. Only the end cases keep an id. A foot
        // that falls exactly on an end still counts as 3 and has id -1, as with (0, 5).
        int where;
    };
    const Point2D a(0, 0, 11), b(10, 0, 12);
    const Case cases[] = {
        {{-3, 4}, 0, 0, 11, 1}, {{13, 4}, 10, 0, 12, 2},  {{4, 7}, 4, 0, -1, 3},
        {{0, 5}, 0, 0, -1, 3},  {{10, -5}, 10, 0, -1, 3},
    };
    for (const Case& c : cases) {
        int where = 0;
        Point2D r = nearestPoint(a, b, c.p, &where);
        EXPECT_DOUBLE_EQ(r.x(), c.x);
        EXPECT_DOUBLE_EQ(r.y(), c.y);
        EXPECT_EQ(r.id(), c.id);
        EXPECT_EQ(where, c.where);
    }
    // The outcome argument is optional, and null is accepted.
    Point2D r = nearestPoint(a, b, Point2D(4, 7), nullptr);
    EXPECT_DOUBLE_EQ(r.x(), 4);
}

TEST(PlaneGeometryTest, NearestPointOnZeroLengthSegmentIsItsEnd)
{
    int where = 0;
    // Equal ends leave no direction to project on. The first end is returned with its id 5 and
    // outcome 1, avoiding a division by a zero length.
    Point2D r = nearestPoint(Point2D(2, 3, 5), Point2D(2, 3, 6), Point2D(7, 7), &where);
    EXPECT_DOUBLE_EQ(r.x(), 2);
    EXPECT_DOUBLE_EQ(r.y(), 3);
    EXPECT_EQ(r.id(), 5);
    EXPECT_EQ(where, 1);
}

TEST(PlaneGeometryTest, InnerPointIsNotClamped)
{
    // The factor may exceed 1 and then extends the line: 0 + 1.5 * (2 - 0) = 3, beyond the second
    // point.
    Point2D r = innerPoint2D(1.5, Point2D(0, 0, 3), Point2D(2, 2));
    EXPECT_DOUBLE_EQ(r.x(), 3);
    EXPECT_DOUBLE_EQ(r.y(), 3);
    EXPECT_EQ(r.id(), -1);
}
