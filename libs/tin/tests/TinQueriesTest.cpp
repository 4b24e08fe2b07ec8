#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <set>
#include <vector>

#include "tin/core/Point2D.h"
#include "tin/core/Tin.h"

#include "core/TriangleChoice.h"

using namespace tin::core;

namespace {

using TrianglePtr = std::shared_ptr<Triangle>;

// A 3 x 3 grid of unit squares, each split along its rising diagonal;
// elevation z = x + 10 y.
struct Grid {
    Tin tin;
    std::shared_ptr<Point> p[4][4];
    explicit Grid(ContainerType type = ContainerType::Quadtree) : tin(type)
    {
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 4; ++j) p[i][j] = std::make_shared<Point>(i, j, i + 10.0 * j);
        }
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                tin.addTriangle(p[i][j], p[i + 1][j], p[i + 1][j + 1]);
                tin.addTriangle(p[i][j], p[i + 1][j + 1], p[i][j + 1]);
            }
        }
    }
};

std::set<Triangle*> asSet(const std::vector<TrianglePtr>& v)
{
    std::set<Triangle*> s;
    for (const auto& t : v) s.insert(t.get());
    return s;
}

} // namespace

TEST(TinQueries, BoxQueries)
{
    Grid g;
    EXPECT_EQ(g.tin.findTrianglesInRect(Rect(0, 0, 1, 1)).size(), 2u);
    EXPECT_EQ(g.tin.findTrianglesInRect(Rect(0, 0, 1, 0.999)).size(), 0u);
    EXPECT_EQ(g.tin.findTrianglesInRect(Rect(0, 0, 3, 3)).size(), 18u);
    // Touching the border counts as meeting it.
    EXPECT_EQ(g.tin.findTrianglesIntersectRect(Rect(3, 3, 4, 4)).size(), 2u);
    EXPECT_EQ(g.tin.findTrianglesIntersectRect(Rect(3.01, 3.01, 4, 4)).size(), 0u);
    EXPECT_TRUE(g.tin.findTrianglesIntersectRect(Rect()).empty());
    EXPECT_EQ(g.tin.findTrianglesIntersectRect(Envelope{0.5, 0.6, 0.5, 0.6}).size(), 2u);
}

TEST(TinQueries, ContainerKindsGiveTheSameTriangles)
{
    Grid quad(ContainerType::Quadtree);
    Grid str(ContainerType::STRtree);
    for (const Rect& r : {Rect(0.5, 0.5, 1.5, 2), Rect(0, 0, 3, 3), Rect(2.2, 0.1, 2.3, 0.2)}) {
        std::set<std::pair<double, double>> a, b;
        for (const auto& t : quad.tin.findTrianglesIntersectRect(r))
            a.insert({t->getInteriorPoint().x(), t->getInteriorPoint().y()});
        for (const auto& t : str.tin.findTrianglesIntersectRect(r))
            b.insert({t->getInteriorPoint().x(), t->getInteriorPoint().y()});
        EXPECT_EQ(a, b);
    }
    // Edits after the first query reach the index.
    auto extra = str.tin.addTriangle(str.p[3][0], std::make_shared<Point>(5, 0, 0.0), str.p[3][1]);
    EXPECT_EQ(str.tin.findTrianglesIntersectRect(Rect(4, 0, 4.5, 0.1)).size(), 1u);
    str.tin.removeTriangle(extra);
    EXPECT_TRUE(str.tin.findTrianglesIntersectRect(Rect(4, 0, 4.5, 0.1)).empty());
}

TEST(TinQueries, Elevation)
{
    Grid g;
    double z = -1;
    ASSERT_TRUE(g.tin.interpolatedElevation(Point2D(2, 1), &z));
    EXPECT_EQ(z, 12);
    ASSERT_TRUE(g.tin.interpolatedElevation(Point2D(0.5, 0.5), &z)); // on a shared diagonal
    EXPECT_NEAR(z, 5.5, 1e-12);
    ASSERT_TRUE(g.tin.interpolatedElevation(Point2D(2.25, 0.75), &z));
    EXPECT_NEAR(z, 9.75, 1e-12);
    z = -1;
    EXPECT_FALSE(g.tin.interpolatedElevation(Point2D(3.5, 1), &z));
    EXPECT_EQ(z, -1);

    Point q(1.5, 2.5, 0.0);
    ASSERT_TRUE(g.tin.interpolateElevation(&q));
    EXPECT_NEAR(q.elevation(), 26.5, 1e-12);
    Point outside(-1, 0, 7.0);
    EXPECT_FALSE(g.tin.interpolateElevation(&outside));
    EXPECT_EQ(outside.elevation(), 7);
}

// Two triangles meeting in a vertical step along x = 1 (each with points of
// its own), the left at elevation 0 and the right at 5: the holder of a
// point, and so the elevation read there, is the same whatever the order in
// which the candidates come.
TEST(TinQueries, HolderOnAStepDoesNotDependOnTheCandidatesOrder)
{
    auto triangle = [](double x0, double z, bool pointingRight) {
        auto a = std::make_shared<Point>(1, 0, z);
        auto b = std::make_shared<Point>(x0, 1, z);
        auto c = std::make_shared<Point>(1, 2, z);
        Tin tin;
        return pointingRight ? tin.addTriangle(a, c, b) : tin.addTriangle(a, b, c);
    };
    const TrianglePtr left = triangle(0, 0, false);
    const TrianglePtr right = triangle(2, 5, true);
    const std::vector<TrianglePtr> orders[2] = {{left, right}, {right, left}};
    // On the step both hold the point equally: the one whose corners come
    // first (the left). Within the tolerance beside the step, the one that
    // holds it inside.
    const struct {
        Point2D p;
        TrianglePtr expected;
    } cases[] = {{Point2D(1, 1), left}, {Point2D(1 + 1e-9, 1), right}, {Point2D(1 - 1e-9, 1), left}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.p.x());
        for (const auto& candidates : orders) EXPECT_EQ(deepestHolder(candidates, c.p, true), c.expected);
    }
    Tin tin;
    tin.addTriangle(right);
    tin.addTriangle(left);
    double z = -1;
    ASSERT_TRUE(tin.interpolatedElevation(Point2D(1, 1), &z));
    EXPECT_EQ(z, 0.0);
}

TEST(TinQueries, PointsAtAPosition)
{
    Grid g;
    auto at = g.tin.findPointsAt(Point2D(1, 2));
    ASSERT_EQ(at.size(), 1u);
    EXPECT_EQ(at[0], g.p[1][2]);
    EXPECT_TRUE(g.tin.findPointsAt(Point2D(1 + 1e-12, 2)).empty());
    // The hint chooses among the points at a position by their triangles.
    EXPECT_EQ(g.tin.findPointAtWithHint(Point2D(1, 2), Point2D(1.2, 2.1)), g.p[1][2]);
    EXPECT_FALSE(g.tin.findPointAtWithHint(Point2D(1, 2), Point2D(9, 9)));
}

TEST(TinQueries, AdjacencyAndOuterEdges)
{
    Grid g;
    auto tris = g.tin.findTriangleFromPoint(g.p[1][1]);
    EXPECT_EQ(tris.size(), 6u);
    EXPECT_EQ(g.tin.outerEdges().size(), 12u);
    Tin other;
    auto foreign = other.addTriangle(std::make_shared<Point>(0, 0, 0.0), std::make_shared<Point>(1, 0, 0.0),
                                     std::make_shared<Point>(0, 1, 0.0));
    EXPECT_TRUE(g.tin.findTriangleFromEdge(foreign->edge1()).empty());
    EXPECT_FALSE(g.tin.containsTriangle(foreign));
}

TEST(TinQueries, PolygonAndPolylineQueries)
{
    Grid g;
    // Touching the polygon's border is enough.
    Polygon square{{1, 1}, {2, 1}, {2, 2}, {1, 2}};
    auto meets = g.tin.findTrianglesIntersectPolygon(square);
    EXPECT_EQ(asSet(meets), asSet(g.tin.findTrianglesInsidePolygon(square)));
    EXPECT_EQ(meets.size(), 16u); // all 18 but two corner triangles that miss it
    EXPECT_EQ(asSet(g.tin.findTrianglesIntersectPolygon(*square.geosGeometry())), asSet(meets));
    EXPECT_TRUE(g.tin.findTrianglesIntersectPolygon(Polygon()).empty());

    auto inside = g.tin.findPointsInPolygon(square);
    EXPECT_EQ(inside.size(), 4u);

    // A horizontal line at y = 0.5 across the first row crosses 7 distinct edges.
    Polyline line{{-1, 0.5}, {4, 0.5}};
    auto edges = g.tin.findEdgesIntersectPolyline(line);
    EXPECT_EQ(edges.size(), 7u);
    EXPECT_EQ(std::set<std::shared_ptr<Edge>>(edges.begin(), edges.end()).size(), edges.size());
    EXPECT_EQ(g.tin.findTrianglesIntersectPolyline(line).size(), 6u);
}

TEST(TinQueries, InteriorPoint)
{
    Tin tin;
    tin.addTriangle(std::make_shared<Point>(0, 0, 0.0), std::make_shared<Point>(3, 0, 0.0),
                    std::make_shared<Point>(0, 3, 0.0));
    EXPECT_EQ(tin.getInteriorPoint().x(), 1);
    EXPECT_EQ(tin.getInteriorPoint().y(), 1);
}
