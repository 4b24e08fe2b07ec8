/*
 * Checks the outline of a triangle network, both as GEOS polygons and as rings sorted into regions
 * and holes. The networks are mostly cut from a unit grid by a predicate that says which cells
 * stay, so the expected area is a count of cells. The GEOS outline is compared with an independent
 * union of the triangles, while the rings are rebuilt as polygons, tested for validity and added
 * up. Further tests put polygons to the outline predicates and hand a single ring to the sorting
 * function.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <set>
#include <memory>
#include <vector>

#include <geos/geom/GeometryCollection.h>

#include "TinEditFixtures.h"
#include "tin/core/Polygon.h"
#include "tin/core/Tin.h"
#include "core/TinOutline.h"

using namespace tin::core;

namespace {

using Placement = std::function<Point2D(double, double)>;

// Two triangles per unit cell (i, j) of an n x n grid where `keep` holds,
// its corners placed by `place`.
Tin gridTin(
    int n, const std::function<bool(int, int)>& keep,
    const Placement& place = [](double x, double y) { return Point2D(x, y); })
{
    Tin tin;
    auto p = [&](int i, int j) {
        const Point2D at = place(i, j);
        // The elevation comes from the grid indices, so neighbouring cells hand in equal corners
        // and these fall on shared points. Otherwise the triangles would have no sides in common.
        return Point(at.x(), at.y(), 0.25 * i + 0.5 * j);
    };
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            if (!keep(i, j)) continue;
            tin.addTriangle(p(i, j), p(i + 1, j), p(i + 1, j + 1));
            tin.addTriangle(p(i, j), p(i + 1, j + 1), p(i, j + 1));
        }
    }
    return tin;
}

double area(const geos::geom::Geometry* g) { return g->getArea(); }

// Area of the symmetric difference between the outline and the union of the
// triangles, computed here independently.
double outlineMismatch(const Tin& tin)
{
    std::vector<std::unique_ptr<geos::geom::Geometry>> parts;
    // The collection takes ownership of its parts, so each polygon is cloned and the triangles
    // keep theirs.
    for (const auto& t : tin.allTriangles()) parts.push_back(t->geosPolygon()->clone());
    std::unique_ptr<geos::geom::GeometryCollection> all =
        defaultGeometryFactory()->createGeometryCollection(std::move(parts));
    std::unique_ptr<geos::geom::Geometry> u = all->Union();
    // An outline of the right area in the wrong place would pass a comparison of areas; the
    // symmetric difference shows it.
    std::unique_ptr<geos::geom::Geometry> diff = tin.geosMultiPolygon()->symDifference(u.get());
    return area(diff.get());
}

struct Shape {
    const char* name;
    int n;
    std::function<bool(int, int)> keep;
    int regions;
    int holes;
    // The number of cells that keep accepts, as 8 x 8 - 16 + 4 = 52 for the island in a hole.
    double area;
};

bool inBox(int i, int j, int lo, int hi) { return i >= lo && i <= hi && j >= lo && j <= hi; }

std::vector<Shape> shapes()
{
    // Cells that touch at a corner are not joined, and gaps that touch at a corner are separate
    // holes unless their chain cuts kept cells off from the rest. In the checkerboard the cells
    // (3, 4) and (4, 3) have gaps on all four sides, so there are three regions. In the chain the
    // gap at (0, 0) opens to the border and is a notch, so seven gaps less this one leave the
    // holes.
    return {
        {"annulus", 6, [](int i, int j) { return !inBox(i, j, 2, 3); }, 1, 1, 32},
        {"two islands", 6, [](int i, int j) { return inBox(i, j, 0, 1) || inBox(i, j, 3, 5); }, 2, 0, 13},
        {"island in hole", 8, [](int i, int j) { return !inBox(i, j, 2, 5) || inBox(i, j, 3, 4); }, 2, 1, 52},
        {"holes touching at a corner", 6, [](int i, int j) { return !(i == 2 && j == 2) && !(i == 3 && j == 3); }, 1, 2,
         34},
        {"islands touching at a corner", 6, [](int i, int j) { return inBox(i, j, 0, 1) || inBox(i, j, 2, 3); }, 2, 0,
         8},
        {"hole touching the border at a point", 6,
         [](int i, int j) { return !(i == 0 && j == 0) && !(i == 1 && j == 1); }, 1, 1, 34},
        {"L-shaped islands meeting at two corners", 3, [](int i, int j) { return i != j; }, 2, 0, 6},
        {"island ringed by gaps meeting at its corners", 7,
         [](int i, int j) { return std::abs(i - 3) + std::abs(j - 3) != 1; }, 2, 1, 45},
        {"checkerboard of gaps", 8, [](int i, int j) { return !(inBox(i, j, 2, 5) && (i + j) % 2 == 0); }, 3, 3, 56},
        {"chain of gaps from the border", 9, [](int i, int j) { return !(i == j && i <= 4) && !(i == 6 && j == 6); }, 1,
         5, 75},
    };
}

} // namespace

TEST(TinOutline, EqualsUnionOfTrianglesOnRepeatedRuns)
{
    for (const Shape& s : shapes()) {
        // Each run builds new point and triangle objects, so an outline that hung on their
        // addresses could change from one run to the next.
        for (int run = 0; run < 5; ++run) {
            Tin tin = gridTin(s.n, s.keep);
            EXPECT_LT(outlineMismatch(tin), 1e-9) << s.name << " run " << run;
            EXPECT_NEAR(area(tin.geosGeometry()), s.area, 1e-9) << s.name;
            std::vector<std::shared_ptr<PointRing>> regions, holes;
            tin.regionsAndHoles(regions, holes);
            EXPECT_EQ(static_cast<int>(regions.size()), s.regions) << s.name;
            EXPECT_EQ(static_cast<int>(holes.size()), s.holes) << s.name;
        }
    }
}

// Every ring passes each corner once, the outline built from them is valid,
// each region with the holes it takes is valid, and the regions less the
// holes cover the triangles' area.
TEST(TinOutline, RingsAreSimpleAndValid)
{
    // Mirroring turns the corner order of the triangles from counterclockwise to clockwise. The
    // third placement turns by 90 degrees and moves the grid to large coordinates, where a double
    // has fewer digits left for fractions.
    const std::vector<std::pair<const char*, Placement>> placements{
        {"as is", [](double x, double y) { return Point2D(x, y); }},
        {"mirrored", [](double x, double y) { return Point2D(-x, y); }},
        {"turned, at survey coordinates", [](double x, double y) { return Point2D(512375 - y, 5212350 + x); }},
    };
    for (const auto& placed : placements) {
        for (const Shape& s : shapes()) {
            SCOPED_TRACE(testing::Message() << s.name << ", " << placed.first);
            const Tin tin = gridTin(s.n, s.keep, placed.second);
            EXPECT_TRUE(tin.geosMultiPolygon()->isValid());
            for (std::size_t i = 0; i < tin.geosMultiPolygon()->getNumGeometries(); ++i) {
                EXPECT_TRUE(tin.geosMultiPolygon()->getGeometryN(i)->isValid());
            }
            std::vector<std::shared_ptr<PointRing>> regions, holes;
            tin.regionsAndHoles(regions, holes);
            double covered = 0;
            for (const auto* rings : {&regions, &holes}) {
                for (const auto& r : *rings) {
                    const std::vector<std::shared_ptr<Point>> pts = r->points();
                    // A ring is closed by naming its first point object again, so the smallest one
                    // has four entries for three corners. Without the last entry the points have
                    // to be distinct.
                    ASSERT_GE(pts.size(), 4u);
                    EXPECT_EQ(pts.front(), pts.back());
                    EXPECT_EQ(std::set<std::shared_ptr<Point>>(pts.begin(), pts.end() - 1).size(), pts.size() - 1);
                    std::unique_ptr<geos::geom::CoordinateSequence> seq = geosCoordSeq(pts.size());
                    for (std::size_t k = 0; k < pts.size(); ++k) {
                        seq->setAt(geos::geom::Coordinate(pts[k]->x(), pts[k]->y()), k);
                    }
                    std::unique_ptr<geos::geom::Polygon> poly = defaultGeometryFactory()->createPolygon(
                        defaultGeometryFactory()->createLinearRing(std::move(seq)));
                    EXPECT_TRUE(poly->isValid());
                    // getArea() does not depend on the ring's direction, so the sign comes from
                    // the list it is in: the island in a hole gives 64 + 4 - 16 = 52.
                    covered += (rings == &regions ? 1 : -1) * poly->getArea();
                }
            }
            EXPECT_NEAR(covered, s.area, 1e-9);
            EXPECT_EQ(static_cast<int>(regions.size()), s.regions);
            EXPECT_EQ(static_cast<int>(holes.size()), s.holes);
        }
    }
}

TEST(TinOutline, RegionsComeLargestFirst)
{
    Tin tin = gridTin(6, [](int i, int j) { return inBox(i, j, 0, 1) || inBox(i, j, 3, 5); });
    std::vector<std::shared_ptr<PointRing>> regions, holes;
    tin.regionsAndHoles(regions, holes);
    ASSERT_EQ(regions.size(), 2u);
    // The 3 x 3 island has a border of 12 unit segments, the 2 x 2 one of 8. The smaller is built
    // first, so size and not insertion decides the order.
    EXPECT_EQ(regions[0]->segmentCount(), 12);
    EXPECT_EQ(regions[1]->segmentCount(), 8);
}

TEST(TinOutline, EmptyNetwork)
{
    Tin tin;
    EXPECT_TRUE(tin.geosPolygons().empty());
    EXPECT_EQ(tin.geosMultiPolygon()->getNumGeometries(), 0u);
    std::vector<std::shared_ptr<PointRing>> regions, holes;
    tin.regionsAndHoles(regions, holes);
    EXPECT_TRUE(regions.empty());
    EXPECT_TRUE(holes.empty());
}

TEST(TinOutline, TrianglesMeetingAtACornerGiveTwoUnionPolygons)
{
    Tin tin;
    tin.addTriangle(Point(0, 0, 0), Point(1, 0, 0), Point(1, 1, 0));
    tin.addTriangle(Point(1, 1, 0), Point(2, 1, 0), Point(2, 2, 0));
    // The triangles share just the point (1, 1), and areas joined at a single point do not make
    // one valid polygon.
    EXPECT_EQ(tin.geosPolygons().size(), 2u);
    EXPECT_LT(outlineMismatch(tin), 1e-9);
}

TEST(TinOutline, OutlineFollowsEdits)
{
    Tin tin = gridTin(2, [](int, int) { return true; });
    EXPECT_NEAR(area(tin.geosGeometry()), 4, 1e-12);
    // Comes after the outline has been asked for once, so an outline kept from before the edit
    // would still give 4.
    tin.addTriangle(Point(2, 0, 0), Point(3, 0, 0), Point(2, 1, 0));
    EXPECT_NEAR(area(tin.geosGeometry()), 4.5, 1e-12);
}

TEST(TinOutline, Predicates)
{
    Tin tin = gridTin(2, [](int, int) { return true; });
    const Polygon inner{Point2D(0.5, 0.5), Point2D(1.5, 0.5), Point2D(1.5, 1.5)};
    const Polygon onBorder{Point2D(0, 0), Point2D(1, 0), Point2D(1, 1)};
    const Polygon across{Point2D(1, 1), Point2D(3, 1), Point2D(3, 3)};
    const Polygon around{Point2D(-1, -1), Point2D(3, -1), Point2D(3, 3), Point2D(-1, 3)};
    EXPECT_TRUE(tin.isInsideTin(inner));
    // Whether a polygon that touches the border is inside is left open; the rule is that inside
    // implies covered.
    EXPECT_FALSE(tin.isInsideTin(onBorder) && !tin.isCoveredByTin(onBorder));
    EXPECT_TRUE(tin.isCoveredByTin(onBorder));
    EXPECT_TRUE(tin.isOverlappedByTin(across));
    EXPECT_TRUE(tin.isIntersectedByTin(across));
    EXPECT_FALSE(tin.isCoveredByTin(across));
    EXPECT_TRUE(tin.isCoversTin(around));
    EXPECT_TRUE(tin.isWithinGeometry(around));
    EXPECT_FALSE(tin.isWithinGeometry(inner));
}

TEST(TinOutline, RingWithoutCoverIsAHole)
{
    // The square ring around an empty cell, handed in on its own.
    Tin tin = gridTin(3, [](int i, int j) { return !(i == 1 && j == 1); });
    std::vector<std::shared_ptr<PointRing>> regions, holes;
    tin.regionsAndHoles(regions, holes);
    ASSERT_EQ(holes.size(), 1u);
    std::vector<std::shared_ptr<PointRing>> r2, h2;
    // No region comes along to claim the ring, so just the missing triangles inside it can mark it
    // as a hole.
    buildRegionsAndHoles({holes[0]}, r2, h2, tin);
    EXPECT_TRUE(r2.empty());
    EXPECT_EQ(h2.size(), 1u);
}

// About 100,000 triangles with few rings (each looked up by a walk over the
// triangles) and with many (looked up in the spatial index): the outline is
// the union of the triangles, the rings sort into the same regions and holes.
TEST(TinOutline, LargeNetworkEqualsUnionOfTriangles)
{
    for (bool manyHoles : {false, true}) {
        SCOPED_TRACE(manyHoles ? "23 rings" : "3 rings");
        const Tin tin = tinedit::gridTin(
            tinedit::kLargeGrid, tinedit::kLargeGrid, [](double x, double y) { return 0.01 * x * y; },
            tinedit::largeHoledGrid(manyHoles));
        EXPECT_LT(outlineMismatch(tin), 1e-6);
        EXPECT_EQ(tin.geosMultiPolygon()->getNumGeometries(), 2u);
        std::vector<std::shared_ptr<PointRing>> regions, holes;
        tin.regionsAndHoles(regions, holes);
        EXPECT_EQ(regions.size(), 2u);
        EXPECT_EQ(holes.size(), manyHoles ? 21u : 1u);
    }
}
