/*
 * Checks that a polygon's or polyline's GEOS form and bounding rectangle follow its vertex list
 * through edits, copies and moves, and that intersections, point coverage and rings with holes
 * come out right. Small helpers in the unnamed namespace read area and vertex count from the raw
 * GEOS pointers and build the lines to cut with. Expected values are worked out by hand from small
 * shapes, and the parameterized suite runs one check over several ring layouts.
 */
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/exception/RuntimeException.h"
#include "tin/core/Point.h"
#include "tin/core/Polygon.h"

using namespace tin::core;

namespace {
double area(const geos::geom::Geometry* g) { return g->getArea(); }

// Counts the closing vertex too, so a ring of 4 distinct corners gives 5.
std::size_t numPoints(const geos::geom::Polygon* g) { return g->getExteriorRing()->getNumPoints(); }

std::unique_ptr<geos::geom::LineString> line(double x0, double y0, double x1, double y1)
{
    return geosSegment(x0, y0, x1, y1);
}
} // namespace

TEST(PolygonTest, GeosFormClosesAndNormalizes)
{
    // The closing vertex is added whether or not the list already ends with its first point: 4
    // vertices give 5, and the 5 of the closed list give 6. The doubled end adds no area.
    Polygon square{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    EXPECT_EQ(numPoints(square.geosPolygon()), 5u);
    EXPECT_DOUBLE_EQ(area(square.geosPolygon()), 1);
    EXPECT_EQ(square.geosGeometry(), square.geosPolygon());
    Polygon closed{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
    EXPECT_EQ(numPoints(closed.geosPolygon()), 6u);
    EXPECT_DOUBLE_EQ(area(closed.geosPolygon()), 1);
}

TEST(PolygonTest, EditsDropCaches)
{
    // Each form is read before the next edit, so a cached form that outlived the edit would show
    // the old value: the triangle's area is 2, and 4 once (0, 2) makes it a square.
    Polygon p{{0, 0}, {2, 0}, {2, 2}};
    EXPECT_DOUBLE_EQ(area(p.geosPolygon()), 2);
    EXPECT_EQ(p.boundingRect().xMax(), 2);
    p.addPoint(Point2D(0, 2, 4));
    EXPECT_DOUBLE_EQ(area(p.geosPolygon()), 4);
    // An index equal to the count is allowed and appends.
    p.insertPoint(p.pointsCount(), Point2D(-1, 1));
    EXPECT_EQ(p.points().back().x(), -1);
    EXPECT_EQ(p.boundingRect().xMin(), -1);
    p.setLastPoint(Point2D(0, 1));
    EXPECT_EQ(p.boundingRect().xMin(), 0);
    p.setPoint(0, Point2D(0, 0, 7));
    EXPECT_EQ(p.points()[0].id(), 7);
    p.removeLastPoint();
    EXPECT_EQ(p.pointsCount(), 4);
    // The third argument of Point2D is the id, so id 4 shows that the point added first is last
    // again.
    EXPECT_EQ(p.points()[3].id(), 4);
    p.removePoint(0);
    EXPECT_EQ(p.pointsCount(), 3);
    p.clear();
    EXPECT_TRUE(p.empty());
    EXPECT_FALSE(p.boundingRect().isValid());
}

TEST(PolygonTest, RemoveByPosition)
{
    Polygon p{{0, 0, 1}, {1, 0, 2}, {1, 0, 3}, {0, 1, 4}};
    // Points are matched by coordinates alone: id 99 is in no vertex. Of the two at (1, 0) the
    // first, id 2, goes, which leaves id 3 at index 1.
    p.removePoint(Point2D(1, 0, 99));
    ASSERT_EQ(p.pointsCount(), 3);
    EXPECT_EQ(p.points()[1].id(), 3);
    try {
        p.removePoint(Point2D(5, 5));
        FAIL();
    } catch (const common::exception::RuntimeException& e) {
        EXPECT_STREQ(e.what(), "The point to remove not found.");
    }
    EXPECT_EQ(p.pointsCount(), 3);
}

TEST(PolygonTest, TooFewPointsReportAnError)
{
    Polygon two{{0, 0}, {1, 1}};
    EXPECT_THROW(two.geosPolygon(), common::exception::RuntimeException);
    // The GEOS text goes along, and a failed build leaves nothing cached.
    try {
        // Asks the same object again after the failure above; it must throw a second time.
        two.geosGeometry();
        ADD_FAILURE() << "no exception";
    } catch (const common::exception::RuntimeException& e) {
        EXPECT_THAT(e.what(), testing::MatchesRegex("GEOS [a-z ]+ failed: .*Exception: .+"));
    }
    // No points at all is not an error but gives an empty geometry, unlike one or two points.
    Polygon none;
    EXPECT_TRUE(none.geosPolygon()->isEmpty());
    Polyline one{{0, 0}};
    EXPECT_THROW(one.geosLineString(), common::exception::RuntimeException);
}

TEST(PolygonTest, CopiesAreIndependent)
{
    Polygon a{{0, 0}, {1, 0}, {1, 1}};
    // Fills both caches before the copy, so that a form shared with or carried over to b would
    // show after b is edited. Moving (1, 0) to (4, 0) takes b's area from 0.5 to 2.
    a.geosPolygon();
    a.boundingRect();
    Polygon b(a);
    b.setPoint(1, Point2D(4, 0));
    EXPECT_DOUBLE_EQ(area(a.geosPolygon()), 0.5);
    EXPECT_DOUBLE_EQ(area(b.geosPolygon()), 2);
    Polygon c;
    c = b;
    c.addPoint(Point2D(0, 1));
    EXPECT_EQ(b.pointsCount(), 3);
    Polygon d(std::move(c));
    EXPECT_EQ(d.pointsCount(), 4);
    // A moved-from polygon must still accept an assignment.
    c = a;
    EXPECT_EQ(c.pointsCount(), 3);
}

TEST(PolygonTest, IntersectionEdges)
{
    struct Case {
        Polygon polygon;
        std::unique_ptr<geos::geom::LineString> other;
        std::size_t edges;
    };
    // A plain array, as the unique_ptr makes Case move-only and a vector's initializer list would
    // have to copy it. At y = 2 the concave outline is cut into 0 to 1.33 and 2.67 to 4, hence two
    // edges.
    Case cases[] = {
        {Polygon{{0, 0}, {4, 0}, {4, 4}, {0, 4}}, line(-1, 2, 5, 2), 1},
        {Polygon{{0, 0}, {4, 0}, {4, 4}, {2, 1}, {0, 4}}, line(-1, 2, 5, 2), 2}, // concave
        {Polygon{{0, 0}, {4, 0}, {4, 4}, {0, 4}}, line(-1, 5, 0, 4), 0},         // touches a corner
    };
    for (Case& c : cases) {
        std::vector<Edge2D*> edges = c.polygon.intersectionEdges(c.other.get());
        EXPECT_EQ(edges.size(), c.edges);
        for (Edge2D* e : edges) {
            EXPECT_EQ(e->id(), 0);
            EXPECT_EQ(e->point1()->id(), -1);
            EXPECT_DOUBLE_EQ(e->point1()->y(), 2);
            // The returned edges belong to the caller.
            delete e;
        }
    }
}

TEST(PolylineTest, LineStringAndIntersectionPoints)
{
    Polyline l{{0, 0}, {4, 0}, {4, 4}};
    EXPECT_EQ(l.geosLineString()->getNumPoints(), 3u);
    EXPECT_EQ(l.geosGeometry(), l.geosLineString());
    // On y = x - 3, so it meets the polyline at (3, 0) and (4, 1).
    std::unique_ptr<geos::geom::LineString> crossing = line(2, -1, 5, 2); // crosses both segments
    std::vector<Point2D> points = l.intersectionPoints(crossing.get());
    ASSERT_EQ(points.size(), 2u);
    for (const Point2D& p : points) EXPECT_EQ(p.id(), -1);
    // Shares a stretch of the first segment, not single points, and so yields none.
    std::unique_ptr<geos::geom::LineString> overlap = line(1, 0, 3, 0);
    EXPECT_TRUE(l.intersectionPoints(overlap.get()).empty());
    Polyline empty;
    EXPECT_TRUE(empty.geosLineString()->isEmpty());
}

TEST(PolygonTest, PointCoverage)
{
    Polygon square{{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    EXPECT_TRUE(Point(1, 1).isInPolygon(square));
    // A point on the border counts as inside.
    EXPECT_TRUE(Point(0, 1).isInPolygon(square));
    EXPECT_FALSE(Point(3, 1).isInPolygon(square));
}

namespace {

// A vertex list of an outer ring and holes, each ring closed by its first
// vertex but the last (closed or not), at the origin or at survey
// coordinates: the GEOS form is the outer ring with the holes, valid, of
// the outer ring's area less the holes'.
struct RingsCase {
    const char* name;
    std::vector<std::vector<std::pair<double, double>>> rings;
    bool lastClosed;
    bool survey;
    double area;
};

// Found by GoogleTest through argument-dependent lookup, so that a failure prints the case's name.
void PrintTo(const RingsCase& c, std::ostream* os) { *os << c.name; }

class PolygonWithHoles : public ::testing::TestWithParam<RingsCase> {};

TEST_P(PolygonWithHoles, GeosFormIsTheOuterRingWithItsHoles)
{
    const RingsCase& c = GetParam();
    const double ox = c.survey ? 512375 : 0, oy = c.survey ? 5212350 : 0;
    std::vector<Point2D> points;
    for (std::size_t r = 0; r < c.rings.size(); ++r) {
        for (const auto& xy : c.rings[r]) points.emplace_back(ox + xy.first, oy + xy.second);
        // OneHole thus gives 5 + 4 = 9 vertices and OneHoleClosed 10, both for the same shape.
        if (r + 1 < c.rings.size() || c.lastClosed)
            points.emplace_back(ox + c.rings[r][0].first, oy + c.rings[r][0].second);
    }
    const Polygon polygon(points);
    const geos::geom::Polygon* g = polygon.geosPolygon();
    EXPECT_TRUE(g->isValid());
    EXPECT_EQ(g->getNumInteriorRing(), c.rings.size() - 1);
    EXPECT_NEAR(g->getArea(), c.area, 1e-6);
}

const std::vector<std::pair<double, double>> kOuter{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
// Clockwise, while the triangular hole runs counter-clockwise, so holes of both directions are
// covered. Their areas are 4 and 2, which leaves 94 of the outer 100.
const std::vector<std::pair<double, double>> kHole{{2, 2}, {2, 4}, {4, 4}, {4, 2}};
const std::vector<std::pair<double, double>> kTriangleHole{{6, 6}, {8, 6}, {8, 8}};
// A hole that touches the outer ring at one corner: still valid.
const std::vector<std::pair<double, double>> kTouchingHole{{0, 5}, {3, 6}, {3, 4}};

INSTANTIATE_TEST_SUITE_P(
    Rings, PolygonWithHoles,
    ::testing::Values(RingsCase{"OuterOnly", {kOuter}, false, false, 100},
                      RingsCase{"OneHole", {kOuter, kHole}, false, false, 96},
                      RingsCase{"OneHoleClosed", {kOuter, kHole}, true, false, 96},
                      RingsCase{"TwoHoles", {kOuter, kHole, kTriangleHole}, false, false, 94},
                      RingsCase{"HoleTouchingTheOuterRing", {kOuter, kTouchingHole}, false, false, 97},
                      RingsCase{"TwoHolesAtSurveyCoordinates", {kOuter, kHole, kTriangleHole}, true, true, 94}),
    [](const ::testing::TestParamInfo<RingsCase>& p) { return std::string(p.param.name); });

} // namespace
