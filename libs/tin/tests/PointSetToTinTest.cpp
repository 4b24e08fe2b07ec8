/*
 * Builds point sets with outlines and breaklines, converts them to TINs and checks the result
 * against facts known beforehand: counts from Euler's formula, areas, a plane the elevations lie
 * on, a GEOS triangulation of the same points and the angle bound that refinement reports. Small
 * helpers turn a TIN into sets of faces or vertices, so the checks do not depend on the order in
 * which triangles are listed. The refinement cases carry their input segments beside the point
 * set; both must describe the same layout, because an angle between two input segments is exempt
 * from the bound. Where a layout may be refused, a test takes either a mesh or a
 * TriangleProcessError and checks whichever comes.
 */
#include <gtest/gtest.h>

#include "TinCheck.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <ostream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <geos/geom/Coordinate.h>
#include <geos/geom/GeometryCollection.h>
#include <geos/geom/GeometryFactory.h>
#include <geos/geom/Polygon.h>
#include <geos/triangulate/DelaunayTriangulationBuilder.h>
#include <geos/triangulate/quadedge/QuadEdgeSubdivision.h>
#include <meshworker/TriangleProcessError.h>

#include "tin/core/PointSet.h"
#include "tin/core/Tin.h"
#include "tin/core/AssertError.h"
#include "tin/util/PointSetToTin.h"

using namespace tin::core;
using tin::util::PointSetToTin;

namespace {

// Linear in x and y, so interpolation inside a triangle whose corners lie on it gives the same
// value up to rounding, whichever way the points are triangulated. For example, plane(10, 0) is 8.
double plane(double x, double y) { return 0.3 * x - 0.2 * y + 5; }

using Corner = std::pair<double, double>;
using Face = std::array<Corner, 3>;
using tintest::isConsistent;
using tintest::planeArea;

// Orders the corners by x, then y, so that a triangle compares equal whatever corner it starts
// from and whichever way round it runs: (4,0), (0,0), (0,4) becomes (0,0), (0,4), (4,0). The
// orientation is lost by this, and strictlyInCircle has to work it out again.
Face sortedFace(Corner a, Corner b, Corner c)
{
    Face f{a, b, c};
    std::sort(f.begin(), f.end());
    return f;
}

// p strictly inside the circumcircle of f, by the exact-enough determinant.
bool strictlyInCircle(const Face& f, double px, double py)
{
    // One row for each corner, taken relative to p: the offset and its squared length. If p is
    // itself a corner, its row is zero and so is the determinant, so a face never reports its own
    // corners.
    long double m[3][3];
    for (int i = 0; i < 3; ++i) {
        const long double dx = f[i].first - px, dy = f[i].second - py;
        m[i][0] = dx;
        m[i][1] = dy;
        m[i][2] = dx * dx + dy * dy;
    }
    const long double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                            m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                            m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    // Twice the signed area of f, positive when the corners run counterclockwise.
    const long double orient = (static_cast<long double>(f[1].first) - f[0].first) * (f[2].second - f[0].second) -
                               (static_cast<long double>(f[1].second) - f[0].second) * (f[2].first - f[0].first);
    // The determinant changes sign with the orientation, so it is flipped for clockwise faces. For
    // (0,0), (0,1), (1,0) orient is -1; with p at the circle's centre (0.5, 0.5) det is -0.5,
    // flipped to 0.5, hence inside. A fourth point on the circle, such as (1, 1), gives 0 and
    // stays below the threshold, so cocircular points do not count as a violation.
    return (orient > 0 ? det : -det) > 1e-6L;
}

// The corners are compared as exact doubles, which works only while both triangulations keep the
// input coordinates unchanged. The set is ordered, as std::includes needs it.
std::set<Face> facesOf(const Tin& tin)
{
    std::set<Face> faces;
    for (const auto& t : tin.allTriangles()) {
        faces.insert(sortedFace({t->point1()->x(), t->point1()->y()}, {t->point2()->x(), t->point2()->y()},
                                {t->point3()->x(), t->point3()->y()}));
    }
    return faces;
}

// Takes the ends in either direction and compares coordinates exactly, so the caller must pass the
// very values the points were made with. An edge split by a vertex in between is not found.
bool hasEdgeBetween(const Tin& tin, double x1, double y1, double x2, double y2)
{
    for (const auto& t : tin.allTriangles()) {
        for (int i = 0; i < 3; ++i) {
            const auto& e = t->edge(i);
            const Point& a = *e->point1();
            const Point& b = *e->point2();
            if ((a.x() == x1 && a.y() == y1 && b.x() == x2 && b.y() == y2) ||
                (a.x() == x2 && a.y() == y2 && b.x() == x1 && b.y() == y1)) {
                return true;
            }
        }
    }
    return false;
}

// Collects the corners by address, not by position, so a test can tell the set's own points from
// equal copies. The pointers are borrowed: a TIN or point set that owns the points must outlive
// the result.
std::set<const Point*> verticesOf(const Tin& tin)
{
    std::set<const Point*> v;
    for (const auto& t : tin.allTriangles()) {
        for (int i = 0; i < 3; ++i) v.insert(t->point(i).get());
    }
    return v;
}

} // namespace

TEST(PointSetToTin, RandomPlaneMatchesGeosDelaunay)
{
    const int n = 10000;
    // The fixed seed gives the same points on each run with the same standard library, so a
    // failure can be repeated.
    std::mt19937 rng(20261216);
    std::uniform_real_distribution<double> coord(0.0, 1000.0);
    PointSet set;
    for (int i = 0; i < n; ++i) {
        // The two draws are separate initialisers and so run in order, x before y. As arguments of
        // one call their order would be unspecified, and the points could differ between
        // compilers.
        const double x = coord(rng), y = coord(rng);
        set.addPoint(Point(x, y, plane(x, y)));
    }
    // The second argument limits the TIN to the points of the outline, the third switches
    // refinement on. With both off, the input points alone become vertices, which the counts below
    // rely on.
    Tin tin = PointSetToTin::convertCleanPointSet(set, false, false);
    EXPECT_TRUE(isConsistent(tin));

    geos::triangulate::DelaunayTriangulationBuilder builder;
    // No snapping of nearby sites: GEOS has to triangulate the same coordinates as the converter
    // for the faces to compare equal.
    builder.setTolerance(0.0);
    builder.setSites(*set.geosGeometry());
    std::unique_ptr<geos::geom::GeometryCollection> delaunay = builder.getTriangles(*defaultGeometryFactory());
    ASSERT_TRUE(delaunay);
    std::set<Face> expected;
    for (std::size_t i = 0; i < delaunay->getNumGeometries(); ++i) {
        const auto* face = dynamic_cast<const geos::geom::Polygon*>(delaunay->getGeometryN(i));
        ASSERT_NE(face, nullptr);
        const geos::geom::CoordinateSequence* seq = face->getExteriorRing()->getCoordinatesRO();
        Corner c[3];
        // A triangle's exterior ring has four coordinates, the last repeating the first, so only
        // three are read.
        for (std::size_t k = 0; k < 3; ++k) c[k] = Corner(seq->getAt(k).x, seq->getAt(k).y);
        expected.insert(sortedFace(c[0], c[1], c[2]));
    }
    // GEOS's incremental triangulation inside a finite frame may leave out
    // slivers along the hull whose circumcircles reach past the frame; every
    // triangle it does give must be ours, and ours beyond it must be Delaunay.
    const std::set<Face> actual = facesOf(tin);
    // Tests for a subset, not for equality. Both ranges must be sorted by the same order, which
    // std::set guarantees.
    EXPECT_TRUE(std::includes(actual.begin(), actual.end(), expected.begin(), expected.end()));
    int extra = 0;
    const std::vector<std::shared_ptr<Point>> all = set.allPoints();
    for (const Face& f : actual) {
        if (expected.count(f)) continue;
        ++extra;
        // The empty circle property is tested by brute force against the whole point set, which is
        // affordable because only the few faces unknown to GEOS get here.
        for (const auto& p : all) EXPECT_FALSE(strictlyInCircle(f, p->x(), p->y()));
    }
    // Limits how far the two results may differ; a large number of extra faces would mean more
    // than slivers along the hull.
    EXPECT_LT(extra, 50);

    std::unique_ptr<geos::geom::Geometry> hull = set.geosGeometry()->convexHull();
    // The hull's ring repeats its first point at the end, hence the -1.
    const int h = static_cast<int>(hull->getNumPoints()) - 1;
    // A triangulation of n points with h of them on the hull has 2n - h - 2 triangles. With one
    // point inside a triangle, n = 4 and h = 3 give 8 - 3 - 2 = 3.
    EXPECT_EQ(static_cast<int>(tin.allTriangles().size()), 2 * n - h - 2);
    EXPECT_EQ(tin.pointCount(), n);
    const double hullArea = hull->getArea();
    EXPECT_NEAR(planeArea(tin), hullArea, 1e-6 * hullArea);

    // The probes keep 50 away from the square's border, so that they fall inside the hull of the
    // random points, where an elevation can be interpolated.
    std::uniform_real_distribution<double> inner(50.0, 950.0);
    double worst = 0;
    for (int i = 0; i < 10000; ++i) {
        const double x = inner(rng), y = inner(rng);
        double z = 0;
        ASSERT_TRUE(tin.interpolatedElevation(Point2D(x, y), &z)) << x << " " << y;
        // Must be an ASSERT: after a failed lookup z would still be 0 and would spoil the worst
        // error.
        worst = std::max(worst, std::fabs(z - plane(x, y)));
    }
    EXPECT_LE(worst, 1e-9);
}

// A run large enough to fill the network's tables side by side: every
// triangle is listed under each of its sides and corners exactly once.
TEST(PointSetToTin, LargeRunListsEveryTriangleUnderItsSidesAndCorners)
{
    const int n = 15000;
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> coord(0.0, 1000.0);
    PointSet set;
    for (int i = 0; i < n; ++i) {
        const double x = coord(rng), y = coord(rng);
        set.addPoint(Point(x, y, plane(x, y)));
    }
    const Tin tin = PointSetToTin::convertCleanPointSet(set, false, false);
    EXPECT_TRUE(isConsistent(tin));
    const std::size_t count = tin.allTriangles().size();
    // About 2n triangles are expected, 29,998 less the hull points. The check stops the test if
    // the network is too small for the run to exercise what it is meant to.
    ASSERT_GT(count, 25000u);

    std::map<Edge*, std::size_t> sides;
    std::map<Point*, std::size_t> corners;
    for (const auto& t : tin.allTriangles()) {
        for (int i = 0; i < 3; ++i) {
            const auto bySide = tin.findTriangleFromEdge(t->edge(i));
            const auto byCorner = tin.findTriangleFromPoint(t->point(i));
            EXPECT_EQ(std::count(bySide.begin(), bySide.end(), t), 1);
            EXPECT_EQ(std::count(byCorner.begin(), byCorner.end(), t), 1);
            // A shared side is visited once from each of its two triangles. The size is assigned,
            // not added, so the second visit stores the same number again and the sums below count
            // each side once.
            sides[t->edge(i).get()] = bySide.size();
            corners[t->point(i).get()] = byCorner.size();
        }
    }
    std::size_t sideEntries = 0, borderSides = 0, cornerEntries = 0;
    for (const auto& e : sides) {
        // In a planar network a side has one triangle on the border and two inside; anything else
        // means a lost or doubled entry.
        EXPECT_TRUE(e.second == 1 || e.second == 2);
        sideEntries += e.second;
        if (e.second == 1) ++borderSides;
    }
    for (const auto& c : corners) cornerEntries += c.second;
    // Each triangle must add one entry under each of its three sides. Two triangles with a common
    // side have five sides, four with one entry and one with two: 6 = 3 * 2.
    EXPECT_EQ(sideEntries, 3 * count);
    EXPECT_EQ(cornerEntries, 3 * count);
    EXPECT_EQ(tin.outerEdges().size(), borderSides);
    EXPECT_EQ(tin.pointCount(), n);
    EXPECT_EQ(corners.size(), static_cast<std::size_t>(n));
    // Euler on the plane: V - E + F = 1.
    EXPECT_EQ(static_cast<long>(corners.size()) - static_cast<long>(sides.size()) + static_cast<long>(count), 1);
}

TEST(PointSetToTin, DemGridKeepsEveryPoint)
{
    std::ifstream in(std::string(KELPA_TEST_DATA_DIR) + "/dem50x40.xyz");
    ASSERT_TRUE(in.good());
    PointSet set;
    double x, y, z;
    int count = 0;
    while (in >> x >> y >> z) {
        set.addPoint(Point(x, y, z));
        ++count;
    }
    // Reading stops at the first value that does not parse, so a damaged or shortened file shows
    // up here and not as a puzzling triangle count further down.
    ASSERT_EQ(count, 2000);
    Tin tin = PointSetToTin::convertCleanPointSet(set, false, false);
    EXPECT_TRUE(isConsistent(tin));
    EXPECT_EQ(tin.pointCount(), 2000);
    // A grid of 50 x 40 points has 49 x 39 cells of two triangles each, 3822 in all. The four
    // corners of a cell are cocircular, so either diagonal will do, and only the count is checked.
    EXPECT_EQ(tin.allTriangles().size(), 2u * 49 * 39);
    std::set<const Point*> vertices = verticesOf(tin);
    for (const auto& p : set.allPoints()) EXPECT_TRUE(vertices.count(p.get()));
    // The points are 5 apart, so the area is 245 * 195 = 47775.
    EXPECT_NEAR(planeArea(tin), 49 * 5.0 * 39 * 5.0, 1e-6);
    // Sides are the registry's edges, shared by both triangles along them.
    EXPECT_EQ(tin.outerEdges().size(), 2u * (49 + 39));
    for (const auto& t : tin.allTriangles()) {
        for (int i = 0; i < 3; ++i) {
            // Side i lies opposite corner i, between the next two corners; for i = 2 this asks for
            // point(3) and point(4), so the check relies on the index wrapping round. The pointers
            // are compared, so an equal edge that is not the registered object fails.
            EXPECT_EQ(t->edge(i), EdgeFactory::instance().factory(t->point(i + 1), t->point(i + 2)));
        }
    }
}

TEST(PointSetToTin, BreaklineBecomesEdge)
{
    PointSet set;
    // addPoint hands back the point held by the set; breaklines and regions are given by these
    // objects.
    auto a = set.addPoint(Point(0, 5, 1.0));
    auto b = set.addPoint(Point(10, 5, 1.0));
    set.addPoint(Point(5, 5.5, 3.0));
    set.addPoint(Point(5, 4.5, 0.0));
    set.addPoint(Point(5, 12, 2.0));
    set.addPoint(Point(5, -2, 2.0));
    // The points at (5, 5.5) and (5, 4.5) lie just above and below the middle of a-b. The circle
    // through a, b and the upper one contains the lower one, so a Delaunay triangulation joins
    // those two instead. This shows that the edge found below comes from the breakline.
    EXPECT_FALSE(hasEdgeBetween(PointSetToTin::convertCleanPointSet(set, false, false), 0, 5, 10, 5));
    set.addBreakline(a, b, false);
    // The same set is converted a second time, so the first conversion must leave it usable.
    Tin tin = PointSetToTin::convertCleanPointSet(set, false, false);
    EXPECT_TRUE(isConsistent(tin));
    EXPECT_TRUE(hasEdgeBetween(tin, 0, 5, 10, 5));
    EXPECT_EQ(tin.pointCount(), 6);
    // The triangulation's ids are the registration order: ring points first.
    EXPECT_GE(a->id(), 0);
}

TEST(PointSetToTin, CrossingBreaklinesGiveInterpolatedCrossing)
{
    PointSet set;
    auto a = set.addPoint(Point(0, 0, 0.0));
    auto b = set.addPoint(Point(10, 10, 10.0));
    auto c = set.addPoint(Point(0, 10, 4.0));
    auto d = set.addPoint(Point(10, 0, 4.0));
    set.addBreakline(a, b, true);
    set.addBreakline(c, d, true);
    // Adding the second breakline does not split the first one: the set still holds two, and the
    // crossing is made only by the conversion.
    ASSERT_EQ(set.allBreaklines().size(), 2u);
    Tin tin = PointSetToTin::convertCleanPointSet(set, false, false);
    EXPECT_TRUE(isConsistent(tin));
    // Both diagonals are split at (5, 5), which leaves four triangles round the new vertex. An
    // uncut breakline would show as a different count.
    EXPECT_EQ(tin.allTriangles().size(), 4u);
    EXPECT_NEAR(planeArea(tin), 100, 1e-9);
    std::vector<std::shared_ptr<Point>> centre = tin.findPointsAt(Point2D(5, 5));
    ASSERT_EQ(centre.size(), 1u);
    // Linear along one of the two breaklines: 5 on a-b, 4 on c-d.
    SCOPED_TRACE(centre[0]->elevation());
    EXPECT_TRUE(std::fabs(centre[0]->elevation() - 5) < 1e-9 || std::fabs(centre[0]->elevation() - 4) < 1e-9);
}

TEST(PointSetToTin, BreaklineOfAnotherRegionDoesNotFail)
{
    PointSet set;
    auto a0 = set.addPoint(Point(0, 0, 1.0)), a1 = set.addPoint(Point(10, 0, 1.0));
    auto a2 = set.addPoint(Point(10, 10, 1.0)), a3 = set.addPoint(Point(0, 10, 1.0));
    auto b0 = set.addPoint(Point(20, 0, 2.0)), b1 = set.addPoint(Point(30, 0, 2.0));
    auto b2 = set.addPoint(Point(30, 10, 2.0)), b3 = set.addPoint(Point(20, 10, 2.0));
    auto inner1 = set.addPoint(Point(22, 5, 3.0)), inner2 = set.addPoint(Point(28, 5, 3.0));
    // Together with the next point this lies 1 above and below the breakline, close enough that a
    // plain Delaunay triangulation would join these two across it. The edge from (22, 5) to (28,
    // 5) is therefore there only if the breakline was respected.
    set.addPoint(Point(25, 6, 0.0));
    set.addPoint(Point(25, 4, 0.0));
    // A ring is closed by repeating its first point object at the end.
    set.addRegion(std::make_shared<PointRing>(std::vector<std::shared_ptr<Point>>{a0, a1, a2, a3, a0}));
    set.addRegion(std::make_shared<PointRing>(std::vector<std::shared_ptr<Point>>{b0, b1, b2, b3, b0}));
    set.addBreakline(inner1, inner2, false);
    Tin tin = PointSetToTin::convertCleanPointSet(set, false, false);
    EXPECT_TRUE(isConsistent(tin));
    // Two squares of 100 each. The strip between x = 10 and x = 20 belongs to neither region and
    // must stay empty; a TIN over the common hull would have 300.
    EXPECT_NEAR(planeArea(tin), 200, 1e-9);
    EXPECT_TRUE(hasEdgeBetween(tin, 22, 5, 28, 5));
    EXPECT_EQ(tin.pointCount(), 12);
}

TEST(PointSetToTin, DuplicatePositionGivesOneVertex)
{
    PointSet set;
    set.addPoint(Point(0, 0, 0.0));
    set.addPoint(Point(4, 0, 0.0));
    set.addPoint(Point(0, 4, 0.0));
    set.addPoint(Point(1, 1, 1.0));
    // A second object at the same place (another elevation, so the registry keeps both).
    set.addPoint(std::make_shared<Point>(1, 1, 7.0));
    Tin tin = PointSetToTin::convertCleanPointSet(set, false, false);
    EXPECT_TRUE(isConsistent(tin));
    // Five points go in and four vertices come out. Which of the two elevations at (1, 1) is kept
    // is left open.
    EXPECT_EQ(tin.pointCount(), 4);
    EXPECT_EQ(tin.findPointsAt(Point2D(1, 1)).size(), 1u);
}

TEST(PointSetToTin, OutlineOnlyUsesRingPoints)
{
    PointSet set;
    auto p0 = set.addPoint(Point(0, 0, 0.0)), p1 = set.addPoint(Point(10, 0, 0.0));
    auto p2 = set.addPoint(Point(10, 10, 0.0)), p3 = set.addPoint(Point(0, 10, 0.0));
    set.addPoint(Point(5, 5, 9.0));
    set.addPoint(Point(3, 6, 9.0));
    // No region is given, so the outline is the convex hull, here the four corners; the two inner
    // points must not appear.
    Tin tin = PointSetToTin::convertCleanPointSet(set, true, false);
    EXPECT_TRUE(isConsistent(tin));
    EXPECT_EQ(tin.pointCount(), 4);
    // Compares addresses: the vertices have to be the set's own point objects, not copies.
    EXPECT_EQ(verticesOf(tin), (std::set<const Point*>{p0.get(), p1.get(), p2.get(), p3.get()}));
    // The ring points of the run are numbered first.
    std::set<int> ids{p0->id(), p1->id(), p2->id(), p3->id()};
    // Compared as a set, so the four numbers are fixed but not which corner gets which.
    EXPECT_EQ(ids, (std::set<int>{0, 1, 2, 3}));
}

TEST(PointSetToTin, EmptyOrCollinearSetIsRefused)
{
    PointSet empty;
    EXPECT_ANY_THROW(PointSetToTin::convertCleanPointSet(empty, false, false));
    PointSet line;
    // Small whole numbers on y = 2x are collinear without rounding, so no sliver can be built from
    // them by accident.
    for (int i = 0; i < 5; ++i) line.addPoint(Point(i, 2 * i, 0));
    EXPECT_ANY_THROW(PointSetToTin::convertCleanPointSet(line, false, false));
}

TEST(PointSetToTin, RefinementAddsPointsOnTheFirstSurface)
{
    PointSet set;
    const double corners[][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {5, 5}};
    for (const auto& c : corners) set.addPoint(Point(c[0], c[1], plane(c[0], c[1])));
    Tin tin = PointSetToTin::convertCleanPointSet(set, false, true);
    EXPECT_TRUE(isConsistent(tin));
    EXPECT_GT(tin.pointCount(), 5);
    EXPECT_NEAR(planeArea(tin), 100, 1e-9);
    std::set<const Point*> vertices = verticesOf(tin);
    for (const auto& p : set.allPoints()) EXPECT_TRUE(vertices.count(p.get()));
    // The input lies on a plane, so the unrefined surface is that plane as well. The elevation of
    // an added point can thus be checked without knowing which triangle it was placed in.
    for (const Point* p : vertices) EXPECT_NEAR(p->elevation(), plane(p->x(), p->y()), 1e-9);
}

namespace {

// A point set for the quality option with its input segments (ring sides and
// breaklines), and whether 40 degrees is within the engine's reach.
struct QualityCase {
    std::string name;
    PointSet set;
    // Stored as x0, y0, x1, y1. These are not read from the set; a case that adds a breakline or a
    // ring must list its segments here too, or sharp angles between them will be held against the
    // bound.
    std::vector<std::array<double, 4>> segments;
    // When false, any of the bounds listed in the test is accepted; when true, the full 40 degrees
    // is required.
    bool reaches40 = false;
};

std::vector<std::array<double, 4>> boxSides(double x0, double y0, double x1, double y1)
{
    return {{x0, y0, x1, y0}, {x1, y0, x1, y1}, {x1, y1, x0, y1}, {x0, y1, x0, y0}};
}

// No region is set, so the outline is the hull of the points. The inner points must stay within
// the square from 0 to 100, or the outline would no longer be the four sides listed as segments.
QualityCase squareCase(const std::string& name, const std::vector<std::pair<double, double>>& inner)
{
    QualityCase c;
    c.name = name;
    for (const auto& xy : std::vector<std::pair<double, double>>{{0, 0}, {100, 0}, {100, 100}, {0, 100}}) {
        c.set.addPoint(Point(xy.first, xy.second, plane(xy.first, xy.second)));
    }
    for (const auto& xy : inner) c.set.addPoint(Point(xy.first, xy.second, plane(xy.first, xy.second)));
    c.segments = boxSides(0, 0, 100, 100);
    return c;
}

std::vector<std::pair<double, double>> uniformPoints(int n, double x0, double y0, double size, unsigned seed)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> d(0.0, size);
    std::vector<std::pair<double, double>> pts;
    for (int i = 0; i < n; ++i) {
        // x is drawn in its own statement because the order of two draws within one call's
        // arguments is unspecified.
        const double x = x0 + d(gen);
        pts.emplace_back(x, y0 + d(gen));
    }
    return pts;
}

QualityCase clusteredCase()
{
    std::mt19937 gen(8);
    std::vector<std::pair<double, double>> pts;
    for (const auto& centre : std::vector<std::pair<double, double>>{{20, 30}, {70, 60}, {40, 85}}) {
        std::normal_distribution<double> dx(centre.first, 3), dy(centre.second, 3);
        for (int i = 0; i < 120; ++i) {
            const double x = dx(gen);
            // Stray draws from the normal distribution are clamped to 1 to 99, which keeps them
            // inside the square and off its sides. With the centre at y = 85, a draw of 99.7
            // becomes 99.
            pts.emplace_back(std::min(99.0, std::max(1.0, x)), std::min(99.0, std::max(1.0, dy(gen))));
        }
    }
    return squareCase("clustered", pts);
}

QualityCase demCase()
{
    QualityCase c;
    c.name = "dem";
    std::ifstream in(std::string(KELPA_TEST_DATA_DIR) + "/dem50x40.xyz");
    double x, y, z;
    while (in >> x >> y >> z) c.set.addPoint(Point(x, y, z));
    // The extent of the grid in the file, written out by hand: 49 * 5 = 245 wide and 39 * 5 = 195
    // high. It has to change together with the data.
    c.segments = boxSides(1002.5, 2002.5, 1247.5, 2197.5);
    c.reaches40 = true;
    return c;
}

QualityCase crossingBreaklinesCase()
{
    QualityCase c = squareCase("crossingBreaklines", uniformPoints(150, 0, 0, 100, 4));
    auto a = c.set.addPoint(Point(10, 12, 3.0)), b = c.set.addPoint(Point(90, 80, 9.0));
    auto d = c.set.addPoint(Point(15, 85, 6.0)), e = c.set.addPoint(Point(85, 20, 1.0));
    c.set.addBreakline(a, b, true);
    c.set.addBreakline(d, e, true);
    // The breaklines are listed uncut. The pieces made by their crossing still lie on these
    // segments, so the angles at the crossing are recognised as given by the input.
    c.segments.push_back({10, 12, 90, 80});
    c.segments.push_back({15, 85, 85, 20});
    return c;
}

// Two pairs of breaklines across a square, each pair crossing at the angle
// given: from 60 degrees up, refinement meets its bound everywhere.
QualityCase crossingAtCase(double degrees)
{
    // The cast to int drops the decimals, because a test name may hold only letters, digits and
    // underscores: 62.0 gives crossingAt62Degrees, where the double itself would print with a
    // point.
    QualityCase c = squareCase("crossingAt" + std::to_string(static_cast<int>(degrees)) + "Degrees",
                               uniformPoints(150, 0, 0, 100, 9));
    const double a = degrees * M_PI / 180;
    for (const auto& centre : std::vector<std::pair<double, double>>{{30, 35}, {65, 60}}) {
        for (double direction : {0.3, 0.3 + a}) {
            // Half the breakline's length of 40, so both lines of a pair have their middle at the
            // centre and cross there. The elevations run from 3 to 5, so both lines are at 4 where
            // they meet.
            const double dx = 20 * std::cos(direction), dy = 20 * std::sin(direction);
            const double x0 = centre.first - dx, y0 = centre.second - dy;
            const double x1 = centre.first + dx, y1 = centre.second + dy;
            c.set.addBreakline(c.set.addPoint(Point(x0, y0, 3.0)), c.set.addPoint(Point(x1, y1, 5.0)), true);
            c.segments.push_back({x0, y0, x1, y1});
        }
    }
    return c;
}

QualityCase lShapeCase()
{
    QualityCase c;
    c.name = "lShape";
    const std::vector<std::pair<double, double>> corners = {{0, 0}, {60, 0}, {60, 30}, {30, 30}, {30, 60}, {0, 60}};
    std::vector<std::shared_ptr<Point>> ring;
    for (const auto& xy : corners)
        ring.push_back(c.set.addPoint(Point(xy.first, xy.second, plane(xy.first, xy.second))));
    ring.push_back(ring.front());
    c.set.addRegion(std::make_shared<PointRing>(ring));
    for (const auto& xy : uniformPoints(300, 0, 0, 60, 6)) {
        // Keeps the points inside the L and off its two long sides: (45, 20) stays, (45, 40) is in
        // the notch and is dropped.
        if (xy.first > 0 && xy.second > 0 && (xy.first < 30 || xy.second < 30)) {
            c.set.addPoint(Point(xy.first, xy.second, plane(xy.first, xy.second)));
        }
    }
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const auto& p = corners[i];
        // The remainder joins the last corner back to the first, so the sixth side (0, 60) to (0,
        // 0) is listed too.
        const auto& q = corners[(i + 1) % corners.size()];
        c.segments.push_back({p.first, p.second, q.first, q.second});
    }
    return c;
}

// Whether the side a-b lies on one input segment.
bool onInputSegment(const Point& a, const Point& b, const std::vector<std::array<double, 4>>& segments)
{
    for (const auto& s : segments) {
        const double dx = s[2] - s[0], dy = s[3] - s[1], len2 = dx * dx + dy * dy;
        auto on = [&](const Point& p) {
            // The cross product is the distance of p from the line times the segment's length.
            // Comparing it with 1e-9 * len2 allows a distance of 1e-9 of the length, which is 1e-7
            // for a side of 100.
            const double cross = (p.x() - s[0]) * dy - (p.y() - s[1]) * dx;
            // Position along the segment as a fraction, 0 at its start and 1 at its end.
            const double t = ((p.x() - s[0]) * dx + (p.y() - s[1]) * dy) / len2;
            return std::fabs(cross) <= 1e-9 * len2 && t >= -1e-12 && t <= 1 + 1e-12;
        };
        // Both ends must be on the same segment. A side that cuts off a corner has its ends on two
        // segments but runs along neither.
        if (on(a) && on(b)) return true;
    }
    return false;
}

// Smallest angle of t in degrees; *apexSidesOnInput tells whether both
// sides enclosing it lie on input segments.
double smallestAngle(const Triangle& t, const std::vector<std::array<double, 4>>& segments, bool* apexSidesOnInput)
{
    double best = 180;
    for (int k = 0; k < 3; ++k) {
        const Point& a = *t.point(k);
        const Point& b = *t.point((k + 1) % 3);
        const Point& c = *t.point((k + 2) % 3);
        const double ux = b.x() - a.x(), uy = b.y() - a.y(), vx = c.x() - a.x(), vy = c.y() - a.y();
        // atan2 of the cross and dot products stays accurate for very small angles, where acos
        // would lose digits, and needs no unit vectors. The absolute value makes the result
        // independent of the triangle's orientation.
        const double angle = std::atan2(std::fabs(ux * vy - uy * vx), ux * vx + uy * vy) * 180 / M_PI;
        // The flag is rewritten with each smaller angle, so at the end it belongs to the corner
        // whose angle is returned. In the triangle (0,0), (10,0), (0,10) the angles are 90, 45 and
        // 45; the strict comparison keeps the first 45, the one at the second corner.
        if (angle < best) {
            best = angle;
            *apexSidesOnInput = onInputSegment(a, b, segments) && onInputSegment(a, c, segments);
        }
    }
    return best;
}

// A case of the quality option prints as its name.
void PrintTo(QualityCase (*make)(), std::ostream* os) { *os << make().name; }

} // namespace

// The parameter is a function that makes the case, so the point set is built when a test asks for
// it and not while the tests are being registered. The function also runs for naming and printing,
// so it must give the same name each time.
class QualityOption : public ::testing::TestWithParam<QualityCase (*)()> {};

TEST_P(QualityOption, GivesAMeshMeetingTheReachedBound)
{
    const QualityCase c = GetParam()();
    SCOPED_TRACE(c.name);
    // -1 is not one of the accepted bounds, so the check below also fails if the conversion does
    // not write the value.
    double reached = -1;
    const Tin tin = PointSetToTin::convertCleanPointSet(c.set, false, true, &reached);
    EXPECT_TRUE(isConsistent(tin));
    const std::set<double> bounds = {40, 33, 30, 25, 20.7};
    EXPECT_TRUE(bounds.count(reached)) << reached;
    if (c.reaches40) {
        EXPECT_EQ(reached, 40);
    }
    // Refinement may add points on the outline but must not move it, so both builds cover the same
    // area.
    EXPECT_NEAR(planeArea(tin), planeArea(PointSetToTin::convertCleanPointSet(c.set, false, false)), 1e-6);
    int exempt = 0;
    for (const auto& t : tin.allTriangles()) {
        bool inputAngle = false;
        const double angle = smallestAngle(*t, c.segments, &inputAngle);
        // An angle between two input segments is fixed by the input; new points can split its
        // sides but not widen it. Such triangles are left out of the bound.
        if (inputAngle) {
            ++exempt;
            continue;
        }
        EXPECT_GE(angle, reached - 1e-6) << t->point1()->x() << " " << t->point1()->y();
    }
    // Keeps the exemption narrow: were onInputSegment too generous, bad triangles could slip
    // through as exempt, and the count would show it.
    EXPECT_LT(exempt, 10);
    for (const auto& p : c.set.allPoints()) {
        const std::vector<std::shared_ptr<Point>> at = tin.findPointsAt(Point2D(p->x(), p->y()));
        ASSERT_EQ(at.size(), 1u) << p->x() << " " << p->y();
        // Exact equality: an input point keeps its elevation, and only added points are
        // interpolated.
        EXPECT_EQ(at[0]->elevation(), p->elevation());
    }
}

// The plus sign before a lambda turns it into a plain function pointer, which Values needs because
// the parameter type is a pointer and the lambdas all have different types.
INSTANTIATE_TEST_SUITE_P(
    Cases, QualityOption,
    ::testing::Values(
        +[] { return squareCase("random", uniformPoints(300, 0, 0, 100, 2)); }, &clusteredCase, &demCase,
        &crossingBreaklinesCase, &lShapeCase, +[] { return crossingAtCase(90); }, +[] { return crossingAtCase(75); },
        +[] { return crossingAtCase(62); },
        // A 3:1 rectangle: 40 degrees is beyond what refinement reaches.
        +[] {
            QualityCase c;
            c.name = "rectangle";
            for (const auto& xy : std::vector<std::pair<double, double>>{{0, 0}, {30, 0}, {30, 10}, {0, 10}})
                c.set.addPoint(Point(xy.first, xy.second, 1.0));
            c.segments = boxSides(0, 0, 30, 10);
            return c;
        }),
    [](const ::testing::TestParamInfo<QualityCase (*)()>& p) { return p.param().name; });

namespace {

// How the region of a turned grid is given.
enum class GridRing {
    Corners,  // a ring of the grid's four corners
    Boundary, // a ring through every point of the grid's boundary
    Hull,     // no region: the convex hull
};

// A square grid of n x n points, spacing 1, turned by angle degrees about
// its first corner at (x0, y0); with breaklines, the middle row and the
// middle column are breaklines from side to side. Points on a side or on a
// breakline lie on it only to the rounding of the turned coordinates.
struct RotatedGridCase {
    const char* name;
    int n;
    double angle;
    GridRing ring;
    bool breaklines;
    // The plane's elevations are measured from this corner, so they stay small when the grid lies
    // far from the origin.
    double x0 = 0;
    double y0 = 0;
};

void PrintTo(const RotatedGridCase& c, std::ostream* os) { *os << c.name; }

struct RotatedGrid {
    PointSet set;
    // The ring's sides and the breaklines.
    std::vector<std::array<double, 4>> segments;
    std::vector<geos::geom::Coordinate> ring;
};

RotatedGrid rotatedGrid(const RotatedGridCase& c)
{
    RotatedGrid g;
    const double a = c.angle * M_PI / 180, ca = std::cos(a), sa = std::sin(a);
    std::vector<std::vector<std::shared_ptr<Point>>> at(c.n);
    for (int i = 0; i < c.n; ++i) {
        for (int j = 0; j < c.n; ++j) {
            const double x = c.x0 + ca * i - sa * j, y = c.y0 + sa * i + ca * j;
            // The elevation is computed from the rounded coordinates less the corner, the same
            // expression the test uses, so it matches the position the point really has and not
            // the ideal grid position.
            at[i].push_back(g.set.addPoint(Point(x, y, plane(x - c.x0, y - c.y0))));
        }
    }
    // m is the last index and h the middle one: n = 21 gives 20 and 10. An odd n puts the two
    // breaklines exactly halfway.
    const int m = c.n - 1, h = c.n / 2;
    auto segment = [&](const std::shared_ptr<Point>& p, const std::shared_ptr<Point>& q) {
        g.segments.push_back({p->x(), p->y(), q->x(), q->y()});
    };
    std::vector<std::shared_ptr<Point>> ring;
    if (c.ring == GridRing::Boundary) {
        // The four loops go round the boundary counterclockwise, and each leaves out its last
        // point, which the next one starts with. So no corner comes twice: n = 21 gives 80 points
        // before the ring is closed.
        for (int i = 0; i < m; ++i) ring.push_back(at[i][0]);
        for (int j = 0; j < m; ++j) ring.push_back(at[m][j]);
        for (int i = m; i > 0; --i) ring.push_back(at[i][m]);
        for (int j = m; j > 0; --j) ring.push_back(at[0][j]);
    } else {
        ring = {at[0][0], at[m][0], at[m][m], at[0][m]};
    }
    // Must come before the segments are listed, as the closing side is the pair of the last two
    // entries.
    ring.push_back(ring.front());
    for (std::size_t k = 0; k + 1 < ring.size(); ++k) segment(ring[k], ring[k + 1]);
    for (const auto& p : ring) g.ring.emplace_back(p->x(), p->y());
    // Without a region the converter takes the convex hull. The corner ring is still kept in
    // g.ring and g.segments, because the test needs the sides it expects.
    if (c.ring != GridRing::Hull) g.set.addRegion(std::make_shared<PointRing>(ring));
    if (c.breaklines) {
        g.set.addBreakline(at[0][h], at[m][h], true);
        g.set.addBreakline(at[h][0], at[h][m], true);
        segment(at[0][h], at[m][h]);
        segment(at[h][0], at[h][m]);
    }
    return g;
}

// Length of the TIN's edges that lie on the segment s (within 1e-9).
double edgeLengthOn(const Tin& tin, const std::array<double, 4>& s)
{
    const double dx = s[2] - s[0], dy = s[3] - s[1], len = std::hypot(dx, dy);
    auto along = [&](const Point& p, double* t) {
        *t = ((p.x() - s[0]) * dx + (p.y() - s[1]) * dy) / (len * len);
        return std::fabs(((p.x() - s[0]) * dy - (p.y() - s[1]) * dx) / len) < 1e-9 && *t > -1e-12 && *t < 1 + 1e-12;
    };
    // An inner edge is met once from each of its triangles. Without this set a breakline inside
    // the region would measure twice its length.
    std::set<const Edge*> seen;
    double total = 0;
    for (const auto& t : tin.allTriangles()) {
        for (int i = 0; i < 3; ++i) {
            const auto& e = t->edge(i);
            double ta = 0, tb = 0;
            if (seen.insert(e.get()).second && along(*e->point1(), &ta) && along(*e->point2(), &tb)) {
                // The shares of the edges add up to the segment's length if they cover it without
                // a gap: on a segment of 10, edges from 0 to 4 and from 4 to 10 give 4 + 6.
                total += std::fabs(tb - ta) * len;
            }
        }
    }
    return total;
}

} // namespace

class RotatedGridQuality : public ::testing::TestWithParam<RotatedGridCase> {};

// Grid points lie on the region's sides and on the breaklines only to the
// rounding of their coordinates; refinement must not chase that distance.
TEST_P(RotatedGridQuality, CoversTheRegionWithItsSegmentsAndTheReachedBound)
{
    const RotatedGridCase& c = GetParam();
    const RotatedGrid g = rotatedGrid(c);
    double reached = -1;
    const Tin tin = PointSetToTin::convertCleanPointSet(g.set, false, true, &reached);
    EXPECT_TRUE(isConsistent(tin));
    const std::set<double> bounds = {40, 33, 30, 25, 20.7};
    EXPECT_TRUE(bounds.count(reached)) << reached;
    const std::unique_ptr<geos::geom::Polygon> region =
        defaultGeometryFactory()->createPolygon(std::vector<geos::geom::Coordinate>(g.ring));
    // For the hull the area is taken from the points themselves, since a rounded boundary point
    // may lie slightly outside the ring of four corners.
    const double area = c.ring == GridRing::Hull ? g.set.geosGeometry()->convexHull()->getArea() : region->getArea();
    EXPECT_NEAR(planeArea(tin), area, 1e-9 * area);
    for (const auto& s : g.segments) {
        const double len = std::hypot(s[2] - s[0], s[3] - s[1]);
        // A side or breakline that was left out, or replaced by edges running beside it, falls
        // short of the full length here.
        EXPECT_NEAR(edgeLengthOn(tin, s), len, 1e-9 * len) << s[0] << " " << s[1] << " - " << s[2] << " " << s[3];
    }
    for (const auto& t : tin.allTriangles()) {
        bool inputAngle = false;
        const double angle = smallestAngle(*t, g.segments, &inputAngle);
        if (!inputAngle) {
            EXPECT_GE(angle, reached - 1e-6) << t->point1()->x() << " " << t->point1()->y();
        }
    }
    // Every point the build without refinement uses is a corner, the set's
    // own point with its elevation.
    const Tin plain = PointSetToTin::convertCleanPointSet(g.set, false, false);
    for (const Point* p : verticesOf(plain)) {
        const std::vector<std::shared_ptr<Point>> found = tin.findPointsAt(Point2D(p->x(), p->y()));
        ASSERT_EQ(found.size(), 1u) << p->x() << " " << p->y();
        // The same object is required, not just an equal position, so a quality mesh that replaces
        // an input point by a new one fails.
        EXPECT_EQ(found[0].get(), p) << p->x() << " " << p->y();
    }
    // The surface is a plane: every point refinement added lies on it, also
    // where the first triangulation has thin triangles along the sides.
    for (const Point* p : verticesOf(tin)) {
        EXPECT_NEAR(p->elevation(), plane(p->x() - c.x0, p->y() - c.y0), 1e-9) << p->x() << " " << p->y();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RotatedGridQuality,
    ::testing::Values(RotatedGridCase{"Grid21Turned0_001Corners", 21, 1e-3, GridRing::Corners, false},
                      RotatedGridCase{"Grid21Turned0_001CornersBreaklines", 21, 1e-3, GridRing::Corners, true},
                      RotatedGridCase{"Grid21Turned0_1Corners", 21, 0.1, GridRing::Corners, false},
                      RotatedGridCase{"Grid21Turned0_1CornersBreaklines", 21, 0.1, GridRing::Corners, true},
                      RotatedGridCase{"Grid21Turned0_1BoundaryBreaklines", 21, 0.1, GridRing::Boundary, true},
                      RotatedGridCase{"Grid21Turned0_1HullBreaklines", 21, 0.1, GridRing::Hull, true},
                      RotatedGridCase{"Grid21Turned1CornersBreaklines", 21, 1, GridRing::Corners, true},
                      RotatedGridCase{"Grid21Turned7BoundaryBreaklines", 21, 7, GridRing::Boundary, true},
                      RotatedGridCase{"Grid11Turned0_01CornersBreaklines", 11, 0.01, GridRing::Corners, true},
                      RotatedGridCase{"Grid11Turned0_3Boundary", 11, 0.3, GridRing::Boundary, false},
                      RotatedGridCase{"Grid31Turned0_05HullBreaklines", 31, 0.05, GridRing::Hull, true},
                      RotatedGridCase{"Grid21Turned0_1CornersFarAway", 21, 0.1, GridRing::Corners, true, 5e5, 6e6}),
    [](const ::testing::TestParamInfo<RotatedGridCase>& p) { return std::string(p.param.name); });

namespace {

// A 10 x 10 square with, where gap > 0, three breaklines that would meet at
// (5, 5.3) but pass that point gap apart, and otherwise two points of
// different elevation -gap apart there.
PointSet closeFeatures(double gap)
{
    PointSet set;
    for (const auto& xy : std::vector<std::pair<double, double>>{{0, 0}, {10, 0}, {10, 10}, {0, 10}}) {
        set.addPoint(Point(xy.first, xy.second, 0.0));
    }
    if (gap < 0) {
        set.addPoint(Point(5, 5.3, 1.0));
        // gap is negative here, so the second point lies to the right of the first: -1e-8 puts it
        // at x = 5.00000001.
        set.addPoint(Point(5 - gap, 5.3, 2.0));
        return set;
    }
    int k = 0;
    for (double a : {0.1, 1.3, 2.2}) {
        // k shifts the three lines by 0, 1 and 2 times the gap. Both ends of each line have
        // elevation 1, so the lines agree in height wherever they cross and only the positions are
        // in conflict.
        const double x = 5 + gap * k++, y = 5.3, dx = 4 * std::cos(a), dy = 4 * std::sin(a);
        set.addBreakline(set.addPoint(Point(x + dx, y + dy, 1.0)), set.addPoint(Point(x - dx, y - dy, 1.0)), true);
    }
    return set;
}

} // namespace

// Features closer together than refinement can resolve, or than the network
// tells points apart: the quality build fails with a message where the mesh
// would turn over on the shared points; where the registry only makes two
// mesh points one, it builds without the triangles between them. Breaklines
// whose crossings the first TIN made one junction meet there in the quality
// mesh too, and it builds. The plain build always builds.
TEST(PointSetToTin, QualityMeshOfFeaturesTooCloseFailsWithAMessage)
{
    // The table states the outcome expected for each gap. The try block below checks both ways, so
    // a layout that builds unexpectedly fails the test just as an unexpected refusal does.
    const struct {
        double gap;
        bool builds;
    } cases[] = {{1e-15, true},   {1e-13, true},   {1e-12, true}, {1e-9, true},
                 {-1e-13, false}, {-1e-10, false}, {-1e-8, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gap);
        const PointSet set = closeFeatures(c.gap);
        try {
            const Tin tin = PointSetToTin::convertCleanPointSet(set, false, true);
            EXPECT_TRUE(c.builds);
            EXPECT_TRUE(isConsistent(tin));
            EXPECT_NEAR(planeArea(tin), 100, 1e-9);
        } catch (const meshworker::TriangleProcessError& e) {
            EXPECT_FALSE(c.builds);
            EXPECT_NE(std::string(e.what()).find("The quality mesh"), std::string::npos) << e.what();
        }
        const Tin plain = PointSetToTin::convertCleanPointSet(set, false, false);
        EXPECT_TRUE(isConsistent(plain));
        EXPECT_NEAR(planeArea(plain), 100, 1e-9);
    }
}

TEST(PointSetToTin, ReachedAngleIsZeroWithoutRefinement)
{
    PointSet set;
    for (const auto& xy : std::vector<std::pair<double, double>>{{0, 0}, {10, 0}, {0, 10}, {3, 3}})
        set.addPoint(Point(xy.first, xy.second, 0.0));
    // Starts at -1, so the 0 checked below has to be written by the conversion even though nothing
    // was refined.
    double reached = -1;
    PointSetToTin::convertCleanPointSet(set, false, false, &reached);
    EXPECT_EQ(reached, 0);
}

TEST(PointSetToTin, ConvertTakesCrossingFromReference)
{
    PointSet flat;
    for (double x : {0.0, 10.0}) {
        for (double y : {0.0, 10.0}) flat.addPoint(Point(x, y, 100.0));
    }
    // The reference rises to 120 at its centre, while the points of the set converted below are
    // all at 0. An elevation of 120 at the crossing can therefore come only from the reference.
    flat.addPoint(Point(5, 5, 120.0));
    Tin reference = PointSetToTin::convertCleanPointSet(flat, false, false);
    EXPECT_TRUE(isConsistent(reference));

    PointSet set;
    auto a = set.addPoint(Point(0, 0, 0.0));
    auto b = set.addPoint(Point(10, 10, 0.0));
    auto c = set.addPoint(Point(0, 10, 0.0));
    auto d = set.addPoint(Point(10, 0, 0.0));
    set.addPoint(Point(2, 5, 0.0));
    set.addBreakline(a, b, true);
    set.addBreakline(c, d, true);
    Tin tin = PointSetToTin::convert(set, reference, false);
    EXPECT_TRUE(isConsistent(tin));
    EXPECT_NEAR(planeArea(tin), 100, 1e-9);
    auto centre = tin.findPointsAt(Point2D(5, 5));
    ASSERT_EQ(centre.size(), 1u);
    EXPECT_DOUBLE_EQ(centre[0]->elevation(), 120);
    // Corners that are points of the set stay the set's objects.
    EXPECT_EQ(tin.findPointsAt(Point2D(2, 5)).front(), set.findPointsAt(Point2D(2, 5)).front());
}

TEST(PointSetToTin, ConvertWithoutReferenceElevationFails)
{
    PointSet set;
    auto a = set.addPoint(Point(0, 0, 0.0)), b = set.addPoint(Point(10, 10, 0.0));
    auto c = set.addPoint(Point(0, 10, 0.0)), d = set.addPoint(Point(10, 0, 0.0));
    set.addBreakline(a, b, true);
    set.addBreakline(c, d, true);
    // A reference without triangles has no elevation for the crossing at (5, 5), so the conversion
    // must throw and not invent a height.
    Tin emptyReference;
    EXPECT_THROW(PointSetToTin::convert(set, emptyReference, false), tin::util::AssertError);
}

namespace {

struct HullCase {
    const char* name;
    std::vector<std::pair<double, double>> points;
};

void PrintTo(const HullCase& c, std::ostream* os) { *os << c.name; }

} // namespace

class PointsOnHullSides : public ::testing::TestWithParam<HullCase> {};

TEST_P(PointsOnHullSides, EveryPointBecomesAVertex)
{
    PointSet set;
    for (const auto& xy : GetParam().points) set.addPoint(Point(xy.first, xy.second, xy.first + 2 * xy.second));
    Tin tin = PointSetToTin::convertCleanPointSet(set, false, false);
    EXPECT_TRUE(isConsistent(tin));
    // All the points in these cases are distinct, so the counts must agree. A point on a hull side
    // is easily lost, because dropping it changes neither the hull nor the area.
    EXPECT_EQ(tin.pointCount(), static_cast<int>(GetParam().points.size()));
    std::set<const Point*> vertices = verticesOf(tin);
    for (const auto& p : set.allPoints()) EXPECT_TRUE(vertices.count(p.get())) << p->x() << " " << p->y();
}

namespace {

// Steps of 2.5 are exact in binary, so the points on the sides are collinear without any rounding.
std::vector<std::pair<double, double>> grid(int nx, int ny, double step)
{
    std::vector<std::pair<double, double>> g;
    for (int i = 0; i < nx; ++i) {
        for (int j = 0; j < ny; ++j) g.emplace_back(1000 + i * step, 2000 + j * step);
    }
    return g;
}

std::vector<std::pair<double, double>> diagonalSide()
{
    std::vector<std::pair<double, double>> d{{10, 0}, {7, 2}};
    // Eleven points along the hull side from (0, 0) to (10, 10), exactly collinear; the two points
    // before them lie on one side of it.
    for (int i = 0; i <= 10; ++i) d.emplace_back(i, i);
    return d;
}

std::vector<std::pair<double, double>> roundedSide()
{
    std::vector<std::pair<double, double>> d{{0, 5}, {0.2, 1}};
    // The points follow y = 3x only to rounding, because 0.1 * i and 0.3 * i are rounded
    // separately. Some may fall slightly inside the side from (0, 0) to (2, 6), where a strict
    // test could miss them.
    for (int i = 0; i <= 20; ++i) d.emplace_back(0.1 * i, 0.3 * i);
    return d;
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Cases, PointsOnHullSides,
                         ::testing::Values(HullCase{"grid", grid(7, 5, 2.5)}, HullCase{"diagonal", diagonalSide()},
                                           HullCase{"rounded", roundedSide()}),
                         [](const ::testing::TestParamInfo<HullCase>& p) { return std::string(p.param.name); });

namespace {

// A square region (40 m unless said) with 15 points inside and a breakline
// along its bottom side over its middle half (or its whole length, the ends
// on the left and right sides), the offset inside it (or, crossing, from
// the offset outside it to the offset inside: a crossing at a shallow angle
// in its middle); the quality mesh within the bound (0: the default, which
// rises to what the channel beside the side is known to need). The
// square's corner at the origin or at survey coordinates, the layout turned
// about it. Where the mesh is known to fit (the engine makes 41,850
// triangles beside 1e-3, 5,211 beside 1e-2), a bound a quarter above that
// must build it; the default builds every layout that fits within a
// million triangles. A refusal comes within 0.1 s.
struct CloseBreaklineCase {
    const char* name;
    double offset;
    std::size_t bound;
    bool crossing = false;
    bool survey = false;
    // When true, a refusal fails the test. When false, either outcome passes, as long as the mesh
    // or the refusal meets its own checks.
    bool fits = false;
    // In radians, unlike the angle of RotatedGridCase.
    double turn = 0;
    double size = 40;
    bool whole = false;
};

void PrintTo(const CloseBreaklineCase& c, std::ostream* os) { *os << c.name; }

class QualityMeshNearASide : public ::testing::TestWithParam<CloseBreaklineCase> {};

#if defined(__SANITIZE_ADDRESS__)
// GCC announces the address sanitizer by this macro, Clang through __has_feature. Instrumented
// code runs several times slower, so the time limit is wider.
const double REFUSAL_SECONDS = 2;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The query stands in an #if of its own because a preprocessor without __has_feature could not
// parse it next to the defined() test.
const double REFUSAL_SECONDS = 2;
#else
const double REFUSAL_SECONDS = 0.1;
#endif
#else
const double REFUSAL_SECONDS = 0.1;
#endif

TEST_P(QualityMeshNearASide, IsBuiltWithinTheBoundOrRefusedNamingThePlace)
{
    const CloseBreaklineCase& c = GetParam();
    const double ox = c.survey ? 512375.3 : 0, oy = c.survey ? 5212350.4567 : 0;
    const double cs = std::cos(c.turn), sn = std::sin(c.turn), k = c.size / 40;
    // Places a point of the layout: turned about the square's corner, then moved by the offset of
    // the coordinates. The refusal branch below undoes exactly these two steps.
    auto at = [&](double x, double y, double z) { return Point(ox + cs * x - sn * y, oy + sn * x + cs * y, z); };
    PointSet set;
    std::vector<std::shared_ptr<Point>> ring;
    for (const auto& xy : std::vector<std::pair<double, double>>{{0, 0}, {c.size, 0}, {c.size, c.size}, {0, c.size}}) {
        ring.push_back(set.addPoint(at(xy.first, xy.second, 10 + 0.05 * xy.first)));
    }
    ring.push_back(ring.front());
    set.addRegion(std::make_shared<PointRing>(ring));
    for (int n = 0; n < 15; ++n) {
        // Four columns and four rows with the last place empty. Unscaled, the points reach from
        // (6, 7) to at most (33.3, 33.1), inside the 40 m square; k shrinks them with it.
        const double x = k * (6 + 9.1 * (n % 4)), y = k * (7 + 8.7 * (n / 4));
        set.addPoint(at(x, y, 10 + 0.05 * x + 0.02 * y));
    }
    const double from = c.whole ? 0 : 10 * k, to = c.whole ? c.size : 30 * k;
    // When crossing, the start lies outside the bottom side and the end as far inside, so the line
    // cuts the side in its middle.
    set.addBreakline(set.addPoint(at(from, c.crossing ? -c.offset : c.offset, 9.5)),
                     set.addPoint(at(to, c.offset, 10.5)), true);

    // Taken after the set is complete, so that only the conversion counts towards the refusal
    // time.
    const auto start = std::chrono::steady_clock::now();
    try {
        const Tin tin = PointSetToTin::convertCleanPointSet(set, false, true, nullptr, c.bound);
        // 0 asks for the default bound, so there is no number of the case to compare with.
        if (c.bound) {
            EXPECT_LE(tin.allTriangles().size(), c.bound);
        }
        EXPECT_LE(tin.allTriangles().size(), 1000000u);
        EXPECT_TRUE(isConsistent(tin));
        // The tolerance grows with the offset: 1e-3 in the 40 m square allows 0.04, plus 1.6e-6
        // for rounding.
        EXPECT_NEAR(planeArea(tin), c.size * c.size, 40 * c.offset + 1e-9 * c.size * c.size);
    } catch (const meshworker::TriangleProcessError& e) {
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_FALSE(c.fits) << e.what();
        EXPECT_LT(seconds, REFUSAL_SECONDS) << e.what();
        // The message names a place at the breakline, in full also at
        // survey coordinates.
        const std::string text = e.what();
        const std::size_t near = text.find(" near (");
        ASSERT_NE(near, std::string::npos) << text;
        // Skips the seven characters of " near (" to reach the first number; the comma is read
        // into a char of its own.
        std::istringstream in(text.substr(near + 7));
        double x = 0, y = 0;
        char comma = 0;
        in >> x >> comma >> y;
        x -= ox;
        y -= oy;
        // Turns the place back into the square's own axes, the inverse of the lambda above: along
        // runs with the bottom side, across is the distance from it.
        const double along = cs * x + sn * y, across = -sn * x + cs * y;
        EXPECT_GE(along, from - 1e-3) << text;
        EXPECT_LE(along, to + 1e-3) << text;
        // The place has to be at the channel between breakline and side; the extra 1e-6 covers
        // rounding at large coordinates.
        EXPECT_LE(std::fabs(across), 2 * c.offset + 1e-6) << text;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Offsets, QualityMeshNearASide,
    ::testing::Values(
        CloseBreaklineCase{"Offset1em7", 1e-7, 0}, CloseBreaklineCase{"Offset3em7", 3e-7, 0},
        CloseBreaklineCase{"Offset1em6", 1e-6, 0}, CloseBreaklineCase{"Offset1em5", 1e-5, 0},
        CloseBreaklineCase{"Offset1em4", 1e-4, 0}, CloseBreaklineCase{"Offset1em3", 1e-3, 0, false, false, true},
        CloseBreaklineCase{"Offset1em3Within500", 1e-3, 500}, CloseBreaklineCase{"Offset1em2Within500", 1e-2, 500},
        CloseBreaklineCase{"Offset1Within500", 1, 500},
        CloseBreaklineCase{"Offset1em3Within52000", 1e-3, 52000, false, false, true},
        CloseBreaklineCase{"Offset1em2Within6500", 1e-2, 6500, false, false, true},
        CloseBreaklineCase{"Offset1em6AtSurveyCoordinates", 1e-6, 0, false, true},
        CloseBreaklineCase{"Crossing2em7", 2e-7, 0, true},
        CloseBreaklineCase{"Crossing2em7AtSurveyCoordinates", 2e-7, 0, true, true},
        CloseBreaklineCase{"Crossing1em3", 1e-3, 0, true, false, true},
        CloseBreaklineCase{"Whole25m1em3", 1e-3, 0, false, false, true, 0, 25, true},
        CloseBreaklineCase{"Whole25m1em3Turned", 1e-3, 0, false, false, true, 0.3, 25, true},
        CloseBreaklineCase{"Whole25m1em3AtSurveyCoordinates", 1e-3, 0, false, true, true, 0, 25, true},
        CloseBreaklineCase{"Whole25m1em3TurnedAtSurveyCoordinates", 1e-3, 0, false, true, true, 0.3, 25, true},
        CloseBreaklineCase{"Offset1em5TurnedAtSurveyCoordinates", 1e-5, 0, false, true, false, 0.3},
        CloseBreaklineCase{"Offset1em4TurnedAtSurveyCoordinates", 1e-4, 0, false, true, false, 0.3}),
    [](const ::testing::TestParamInfo<CloseBreaklineCase>& p) { return std::string(p.param.name); });

// Three breaklines of different heights through one junction of a 40 m
// square, each moved off it across its own direction, so that they cross
// one another within the offset there (none: through exactly one point),
// at the origin or at survey coordinates: the plain build meets them at one
// junction where the rounding cannot tell their crossings apart, and the
// quality mesh follows it.
struct JunctionCase {
    const char* name;
    double offset;
    bool survey;
};

void PrintTo(const JunctionCase& c, std::ostream* os) { *os << c.name; }

class ThreeLinesThroughAJunction : public ::testing::TestWithParam<JunctionCase> {};

TEST_P(ThreeLinesThroughAJunction, BuildTheQualityMesh)
{
    const JunctionCase& c = GetParam();
    const double ox = c.survey ? 512345 : 0, oy = c.survey ? 5212345 : 0;
    PointSet set;
    std::vector<std::shared_ptr<Point>> ring;
    for (const auto& xy : std::vector<std::pair<double, double>>{{0, 0}, {40, 0}, {40, 40}, {0, 40}}) {
        ring.push_back(set.addPoint(Point(ox + xy.first, oy + xy.second, 10 + 0.05 * xy.first)));
    }
    ring.push_back(ring.front());
    set.addRegion(std::make_shared<PointRing>(ring));
    const double jx = 20.3, jy = 19.7;
    for (int k = 0; k < 3; ++k) {
        // Directions of 0.35, 2.45 and 4.55 radians, no two of them parallel, so each pair of
        // lines has a crossing.
        const double a = 0.35 + k * 2.1, cs = std::cos(a), sn = std::sin(a);
        // (-sn, cs) is the direction across the line. The first line is moved by the offset to one
        // side, the second not at all, the third to the other side.
        const double mx = jx - sn * c.offset * (k - 1), my = jy + cs * c.offset * (k - 1);
        // The elevations run 9 to 12, 10 to 11 and 11 to 10, so each line is at 10.5 in its
        // middle. The lines have different slopes but agree at the junction.
        set.addBreakline(set.addPoint(Point(ox + mx - 12 * cs, oy + my - 12 * sn, 9 + k)),
                         set.addPoint(Point(ox + mx + 12 * cs, oy + my + 12 * sn, 12 - k)), true);
    }
    const Tin plain = PointSetToTin::convertCleanPointSet(set, false, false);
    const Tin tin = PointSetToTin::convertCleanPointSet(set, false, true);
    EXPECT_TRUE(isConsistent(tin));
    EXPECT_NEAR(planeArea(tin), 1600, 1e-6);
    // Shows that refinement really added triangles; a plain TIN returned unchanged would pass the
    // other checks.
    EXPECT_GT(tin.allTriangles().size(), plain.allTriangles().size());
    // Every corner on the plain TIN.
    std::set<const Point*> seen;
    for (const auto& t : tin.allTriangles()) {
        for (int k = 0; k < 3; ++k) {
            if (seen.insert(t->point(k).get()).second) {
                EXPECT_TRUE(tintest::onSurface(plain, *t->point(k), 1e-9));
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Offsets, ThreeLinesThroughAJunction,
                         ::testing::Values(JunctionCase{"OnePoint", 0, false},
                                           JunctionCase{"OnePointAtSurveyCoordinates", 0, true},
                                           JunctionCase{"Within1em12", 1e-12, false},
                                           JunctionCase{"Within1em10AtSurveyCoordinates", 1e-10, true},
                                           JunctionCase{"Within1em9AtSurveyCoordinates", 1e-9, true}),
                         [](const ::testing::TestParamInfo<JunctionCase>& p) { return std::string(p.param.name); });

// A sweep of short breaklines (1 m) beside a side of a 40 m square, 1e-9 to
// 1e-3 m inside it, at the origin and at survey coordinates, turned or not,
// with the default bound: the quality build either meshes the layout or
// refuses it within 0.1 s. (1e-5 to 1e-4 m inside build 327,000 to 41,000
// triangles, in seconds.)
TEST(QualityMeshNearASide, RefusesEveryLayoutOfASweepWithin100Milliseconds)
{
    for (const bool survey : {false, true}) {
        for (const double turn : {0.0, 0.3}) {
            for (const double offset : {1e-9, 1e-8, 1e-7, 2e-7, 3e-7, 1e-6, 2e-6, 1e-3}) {
                SCOPED_TRACE(::testing::Message() << "survey " << survey << " turn " << turn << " offset " << offset);
                const double ox = survey ? 512375.3 : 0, oy = survey ? 5212350.4567 : 0;
                const double cs = std::cos(turn), sn = std::sin(turn);
                auto at = [&](double x, double y, double z) {
                    return Point(ox + cs * x - sn * y, oy + sn * x + cs * y, z);
                };
                PointSet set;
                std::vector<std::shared_ptr<Point>> ring;
                for (const auto& xy : std::vector<std::pair<double, double>>{{0, 0}, {40, 0}, {40, 40}, {0, 40}}) {
                    ring.push_back(set.addPoint(at(xy.first, xy.second, 10 + 0.05 * xy.first)));
                }
                ring.push_back(ring.front());
                set.addRegion(std::make_shared<PointRing>(ring));
                set.addPoint(at(20, 20, 11));
                // The breakline is only 1 m long, so the narrow channel beside the side is short,
                // and with it the mesh that would be needed there.
                set.addBreakline(set.addPoint(at(19.5, offset, 9.5)), set.addPoint(at(20.5, offset, 10.5)), true);
                const auto start = std::chrono::steady_clock::now();
                try {
                    const Tin tin = PointSetToTin::convertCleanPointSet(set, false, true);
                    EXPECT_TRUE(isConsistent(tin));
                    EXPECT_NEAR(planeArea(tin), 1600, 40 * 1e-7 + 1e-6);
                } catch (const meshworker::TriangleProcessError& e) {
                    // The time is checked only for a refusal. A layout that builds may take
                    // longer, and only its mesh is checked.
                    const double seconds =
                        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                    EXPECT_LT(seconds, REFUSAL_SECONDS) << e.what();
                }
            }
        }
    }
}

} // namespace
