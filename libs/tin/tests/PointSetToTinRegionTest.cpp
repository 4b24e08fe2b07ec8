#include <gtest/gtest.h>

#include "GeosTestSupport.h"
#include "TinCheck.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <geos/algorithm/Orientation.h>
#include <geos/geom/GeometryFactory.h>
#include <geos/geom/LinearRing.h>
#include <geos/geom/Point.h>
#include <geos/geom/Polygon.h>
#include <geos/operation/polygonize/Polygonizer.h>

#include "tin/core/PointSet.h"
#include "tin/core/Tin.h"
#include "tin/util/PointSetToTin.h"
#include <meshworker/TriangleProcessError.h>

using namespace tin::core;
using tin::util::PointSetToTin;

namespace {

using XYZ = std::array<double, 3>;
using Ring = std::vector<XYZ>;

// A region with holes and breaklines, the breakline parts that must become
// edges, and the covered area in well-known text (none: the region less its
// holes). With hull, the ring is convex and its corners are only points of
// the set, which has no region: the convex hull is the region.
struct RegionCase {
    const char* name;
    Ring ring;
    std::vector<Ring> holes;
    std::vector<XYZ> points;
    std::vector<std::array<XYZ, 2>> breaklines;
    std::vector<std::array<double, 4>> parts;
    const char* footprint;
    bool hull = false;
};

void PrintTo(const RegionCase& c, std::ostream* os) { *os << c.name; }

std::shared_ptr<PointRing> ringOf(PointSet& set, const Ring& ring)
{
    std::vector<std::shared_ptr<Point>> points;
    for (const XYZ& p : ring) points.push_back(set.addPoint(Point(p[0], p[1], p[2])));
    points.push_back(points.front());
    return std::make_shared<PointRing>(points);
}

PointSet setOf(const RegionCase& c)
{
    PointSet set;
    if (c.hull) {
        for (const XYZ& p : c.ring) set.addPoint(Point(p[0], p[1], p[2]));
    } else {
        set.addRegion(ringOf(set, c.ring));
    }
    for (const Ring& h : c.holes) set.addHole(ringOf(set, h));
    for (const XYZ& p : c.points) set.addPoint(Point(p[0], p[1], p[2]));
    for (const auto& b : c.breaklines) {
        set.addBreakline(set.addPoint(Point(b[0][0], b[0][1], b[0][2])), set.addPoint(Point(b[1][0], b[1][1], b[1][2])),
                         true);
    }
    return set;
}

std::unique_ptr<geos::geom::Geometry> triangleUnion(const Tin& tin)
{
    const geos::geom::GeometryFactory* factory = defaultGeometryFactory();
    std::vector<std::unique_ptr<geos::geom::Geometry>> parts;
    for (const auto& t : tin.allTriangles()) {
        std::vector<geos::geom::Coordinate> ring;
        for (int i = 0; i <= 3; ++i) ring.emplace_back(t->point(i % 3)->x(), t->point(i % 3)->y());
        parts.push_back(factory->createPolygon(std::move(ring)));
    }
    return factory->createGeometryCollection(std::move(parts))->Union();
}

// Length of the TIN's edges that lie along the part from (x1, y1) to (x2, y2).
double edgeLengthAlong(const Tin& tin, const std::array<double, 4>& part)
{
    const double dx = part[2] - part[0], dy = part[3] - part[1];
    const double len = std::hypot(dx, dy);
    auto param = [&](const Point& p, double* t) {
        const double off = ((p.x() - part[0]) * dy - (p.y() - part[1]) * dx) / len;
        *t = ((p.x() - part[0]) * dx + (p.y() - part[1]) * dy) / (len * len);
        return std::fabs(off) < 1e-9 && *t > -1e-12 && *t < 1 + 1e-12;
    };
    double total = 0;
    std::set<const Edge*> seen;
    for (const auto& t : tin.allTriangles()) {
        for (int i = 0; i < 3; ++i) {
            const auto& e = t->edge(i);
            double ta = 0, tb = 0;
            if (seen.insert(e.get()).second && param(*e->point1(), &ta) && param(*e->point2(), &tb)) {
                total += std::fabs(tb - ta) * len;
            }
        }
    }
    return total;
}

// Parameter along the side from a to b of the point (x, y) when it lies on
// the side within 1e-9; -1 otherwise.
double onSide(const XYZ& a, const XYZ& b, double x, double y)
{
    const double dx = b[0] - a[0], dy = b[1] - a[1];
    const double len2 = dx * dx + dy * dy;
    const double s = ((x - a[0]) * dx + (y - a[1]) * dy) / len2;
    const double off = ((x - a[0]) * dy - (y - a[1]) * dx) / std::sqrt(len2);
    return std::fabs(off) > 1e-9 || s < -1e-12 || s > 1 + 1e-12 ? -1 : s;
}

// The rings with every input point that lies on a side as a corner there,
// in order along the side: such a point keeps its elevation.
std::vector<Ring> ringsWithPointsOnSides(const RegionCase& c)
{
    std::vector<XYZ> inputs = c.points;
    for (const auto& b : c.breaklines) inputs.insert(inputs.end(), b.begin(), b.end());
    std::vector<Ring> rings{c.ring};
    rings.insert(rings.end(), c.holes.begin(), c.holes.end());
    for (Ring& ring : rings) {
        Ring cornered;
        for (std::size_t i = 0; i < ring.size(); ++i) {
            const XYZ& a = ring[i];
            const XYZ& b = ring[(i + 1) % ring.size()];
            std::vector<std::pair<double, XYZ>> on;
            for (const XYZ& p : inputs) {
                const double s = onSide(a, b, p[0], p[1]);
                if (s > 0 && s < 1 && !(p[0] == b[0] && p[1] == b[1])) on.emplace_back(s, p);
            }
            std::sort(on.begin(), on.end());
            on.erase(std::unique(on.begin(), on.end()), on.end());
            cornered.push_back(a);
            for (const auto& p : on) cornered.push_back(p.second);
        }
        ring = cornered;
    }
    return rings;
}

// Every TIN vertex on a ring's side has the elevation of the side there.
void expectRingElevations(const Tin& tin, const std::vector<Ring>& rings)
{
    for (const auto& t : tin.allTriangles()) {
        for (int k = 0; k < 3; ++k) {
            const Point& p = *t->point(k);
            for (const Ring& ring : rings) {
                for (std::size_t i = 0; i < ring.size(); ++i) {
                    const XYZ& a = ring[i];
                    const XYZ& b = ring[(i + 1) % ring.size()];
                    const double s = onSide(a, b, p.x(), p.y());
                    if (s < 0) continue;
                    EXPECT_NEAR(p.elevation(), a[2] + s * (b[2] - a[2]), 1e-9) << p.x() << " " << p.y();
                }
            }
        }
    }
}

// The region less its holes.
std::unique_ptr<geos::geom::Geometry> regionLessHoles(const RegionCase& c)
{
    const geos::geom::GeometryFactory* factory = defaultGeometryFactory();
    auto linearRing = [&](const Ring& ring) {
        std::vector<geos::geom::Coordinate> coordinates;
        for (std::size_t i = 0; i <= ring.size(); ++i) {
            coordinates.emplace_back(ring[i % ring.size()][0], ring[i % ring.size()][1]);
        }
        return factory->createLinearRing(std::move(coordinates));
    };
    std::vector<std::unique_ptr<geos::geom::LinearRing>> holes;
    for (const Ring& h : c.holes) holes.push_back(linearRing(h));
    return factory->createPolygon(linearRing(c.ring), std::move(holes));
}

class RegionFootprint : public ::testing::TestWithParam<RegionCase> {};

TEST_P(RegionFootprint, CoversTheRegionLessItsHolesAndKeepsTheInsideParts)
{
    const RegionCase& c = GetParam();
    const Tin tin = PointSetToTin::convertCleanPointSet(setOf(c), false, false);
    ASSERT_TRUE(tintest::isConsistent(tin));
    const std::unique_ptr<geos::geom::Geometry> expected = c.footprint ? readWkt(c.footprint) : regionLessHoles(c);
    const double area = expected->getArea();
    EXPECT_NEAR(tintest::planeArea(tin), area, 1e-9 * area);
    const std::unique_ptr<geos::geom::Geometry> covered = triangleUnion(tin);
    EXPECT_NEAR(covered->getArea(), area, 1e-9 * area);
    EXPECT_LT(covered->symDifference(expected.get())->getArea(), 1e-9 * area);
    for (const auto& t : tin.allTriangles()) {
        const std::unique_ptr<geos::geom::Point> centre(defaultGeometryFactory()->createPoint(
            geos::geom::Coordinate((t->point1()->x() + t->point2()->x() + t->point3()->x()) / 3,
                                   (t->point1()->y() + t->point2()->y() + t->point3()->y()) / 3)));
        EXPECT_TRUE(expected->contains(centre.get())) << writeWkt(*centre);
    }
    for (const auto& part : c.parts) {
        const double len = std::hypot(part[2] - part[0], part[3] - part[1]);
        EXPECT_NEAR(edgeLengthAlong(tin, part), len, 1e-9 * len)
            << part[0] << " " << part[1] << " - " << part[2] << " " << part[3];
    }
    const std::vector<Ring> rings = ringsWithPointsOnSides(c);
    expectRingElevations(tin, rings);
    // The same from a reference surface, and as a quality mesh: the corners
    // on the rings are the ring's.
    const Tin again = PointSetToTin::convert(setOf(c), tin, false);
    EXPECT_NEAR(tintest::planeArea(again), area, 1e-9 * area);
    expectRingElevations(again, rings);
    const Tin refined = PointSetToTin::convertCleanPointSet(setOf(c), false, true);
    EXPECT_NEAR(tintest::planeArea(refined), area, 1e-9 * area);
    expectRingElevations(refined, rings);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RegionFootprint,
    ::testing::Values(
        // The breakline closes off part of the notch.
        RegionCase{"AcrossANotch",
                   {{0, 0, 1}, {10, 0, 1}, {10, 10, 1}, {6, 10, 1}, {5, 4, 1}, {4, 10, 1}, {0, 10, 1}},
                   {},
                   {},
                   {{{{2, 8, 5}, {8, 8, 5}}}},
                   {{2, 8, 4 + 1.0 / 3, 8}, {5 + 2.0 / 3, 8, 8, 8}},
                   "POLYGON((0 0,10 0,10 10,6 10,5 4,4 10,0 10,0 0))"},
        // Out of the region and back in, across a ring of varying elevation.
        RegionCase{"LeavesAndReenters",
                   {{0, 0, 1}, {10, 0, 2}, {10, 10, 3}, {6, 10, 4}, {6, 3, 0}, {4, 3, 1}, {4, 10, 6}, {0, 10, 2}},
                   {},
                   {{2, 2, 1}, {8, 5, 2}},
                   {{{{1, 8, 5}, {9, 8, 7}}}},
                   {{1, 8, 4, 8}, {6, 8, 9, 8}},
                   "POLYGON((0 0,10 0,10 10,6 10,6 3,4 3,4 10,0 10,0 0))"},
        // Across a hole whose ring rises along its sides.
        RegionCase{"AcrossAHole",
                   {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}},
                   {{{4, 4, 2}, {6, 4, 3}, {6, 6, 4}, {4, 6, 5}}},
                   {{5, 5, 9}, {2, 7, 1}},
                   {{{{1, 5, 1}, {9, 5, 1}}}, {{{5, 1, 1}, {5, 4.5, 1}}}},
                   {{1, 5, 4, 5}, {6, 5, 9, 5}, {5, 1, 5, 4}},
                   "POLYGON((0 0,10 0,10 10,0 10,0 0),(4 4,6 4,6 6,4 6,4 4))"},
        // Through the notch's corner, touching the ring from inside.
        RegionCase{"TouchesACorner",
                   {{0, 0, 1}, {10, 0, 1}, {10, 10, 1}, {6, 10, 1}, {5, 6, 2}, {4, 10, 1}, {0, 10, 1}},
                   {},
                   {{5, 2, 0}},
                   {{{{1, 6, 2}, {9, 6, 2}}}},
                   {{1, 6, 5, 6}, {5, 6, 9, 6}},
                   "POLYGON((0 0,10 0,10 10,6 10,5 6,4 10,0 10,0 0))"},
        // One end outside: cut where it leaves.
        RegionCase{"OneEndOutside",
                   {{0, 0, 0}, {10, 0, 1}, {10, 10, 3}, {0, 10, 0}},
                   {},
                   {{2, 2, 1}},
                   {{{{5, 5, 2}, {12, 5, 9}}}},
                   {{5, 5, 10, 5}},
                   "POLYGON((0 0,10 0,10 10,0 10,0 0))"},
        // Partly along a side, then inside.
        RegionCase{"AlongASide",
                   {{0, 0, 0}, {10, 0, 4}, {10, 10, 3}, {0, 10, 0}},
                   {},
                   {{2, 2, 1}},
                   {{{{-2, 0, 1}, {3, 0, 1.2}}}, {{{3, 0, 1.2}, {6, 6, 1}}}},
                   {{0, 0, 3, 0}, {3, 0, 6, 6}},
                   "POLYGON((0 0,10 0,10 10,0 10,0 0))"}),
    [](const ::testing::TestParamInfo<RegionCase>& p) { return std::string(p.param.name); });

// The point at parameter t of the line from a to b, as the coordinates'
// rounding gives it, moved by the fewest steps of that rounding until it lies
// left of the line (where 1; inside a counter-clockwise ring), right of it
// (-1) or either (0); its elevation is linear along the line.
XYZ nearLine(const XYZ& a, const XYZ& b, double t, int where)
{
    const XYZ p{a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1]), a[2] + t * (b[2] - a[2])};
    if (where == 0) return p;
    auto step = [](double v, int n) {
        for (; n > 0; --n) v = std::nextafter(v, INFINITY);
        for (; n < 0; ++n) v = std::nextafter(v, -INFINITY);
        return v;
    };
    for (int k = 0;; ++k) {
        for (int i = -k; i <= k; ++i) {
            for (int j = -k; j <= k; ++j) {
                if (std::max(std::abs(i), std::abs(j)) != k) continue;
                const geos::geom::Coordinate q(step(p[0], i), step(p[1], j));
                const int side = geos::algorithm::Orientation::index({a[0], a[1]}, {b[0], b[1]}, q);
                if (side == where) return XYZ{q.x, q.y, p[2]};
            }
        }
    }
}

// A quadrilateral and a triangular hole, counter-clockwise, with sides of
// every direction; the same a million metres away.
const Ring QUAD{{3.1, 1.7, 2}, {41.3, 6.9, 3}, {37.7, 33.1, 5}, {7.3, 29.9, 4}};
const Ring HOLE{{15.1, 12.3, 1}, {27.9, 13.7, 2}, {24.3, 21.1, 3}};
Ring shifted(const Ring& ring)
{
    Ring result;
    for (const XYZ& p : ring) result.push_back(XYZ{p[0] + 1e6, p[1] + 2e6, p[2]});
    return result;
}
const Ring FAR_QUAD = shifted(QUAD);
const Ring FAR_HOLE = shifted(HOLE);

// Point at t on side i of a ring, to the given side of it.
XYZ onRingSide(const Ring& ring, std::size_t i, double t, int where)
{
    return nearLine(ring[i], ring[(i + 1) % ring.size()], t, where);
}

std::array<double, 4> partOf(const XYZ& a, const XYZ& b) { return {a[0], a[1], b[0], b[1]}; }

// Two breaklines along each other, the second from t0 to t1 of the first,
// its ends to the given sides of it.
RegionCase alongEachOther(const char* name, const Ring& ring, const XYZ& a, const XYZ& b, double t0, double t1)
{
    const XYZ c = nearLine(a, b, t0, 1);
    const XYZ d = nearLine(a, b, t1, -1);
    return RegionCase{name, ring, {}, {}, {{{a, b}}, {{c, d}}}, {partOf(a, b), partOf(c, d)}, nullptr};
}

// A breakline whose ends lie on a side of the ring, a hole's or another
// breakline to the coordinates' rounding, off the side's line on either side.
RegionCase onASide(const char* name, const Ring& ring, const std::vector<Ring>& holes, const XYZ& a, const XYZ& b,
                   bool inside = true)
{
    return RegionCase{
        name,       ring,
        holes,      {},
        {{{a, b}}}, inside ? std::vector<std::array<double, 4>>{partOf(a, b)} : std::vector<std::array<double, 4>>{},
        nullptr};
}

RegionCase inTheHull(RegionCase c, const char* name)
{
    c.name = name;
    c.hull = true;
    return c;
}

INSTANTIATE_TEST_SUITE_P(
    WithinRounding, RegionFootprint,
    ::testing::Values(
        // A thin triangle and a breakline along its second side, from just
        // outside to just inside.
        onASide("CrossesASideAtRoundingsAngle",
                {{52.890963236173832, 44.574887956262771, 10.305739040619192},
                 {21.997357491726447, 11.976689143094291, 10.115085702658916},
                 {25.146220237865858, 8.2421230777346466, 12.120959457036129}},
                {}, {23.203588051604218, 10.546094011108234, 12.280717227179876},
                {24.180181198841503, 9.3878499333672654, 10.994739875434053}),
        onASide("AlongASideFromInside", QUAD, {}, onRingSide(QUAD, 1, 0.2, 1), onRingSide(QUAD, 1, 0.7, 1)),
        onASide("AlongASideFromOutside", QUAD, {}, onRingSide(QUAD, 1, 0.2, -1), onRingSide(QUAD, 1, 0.7, -1)),
        onASide("AlongASideOutsideToInside", QUAD, {}, onRingSide(QUAD, 2, 0.3, -1), onRingSide(QUAD, 2, 0.6, 1)),
        onASide("AlongASideAsRounded", QUAD, {}, onRingSide(QUAD, 3, 0.15, 0), onRingSide(QUAD, 3, 0.85, 0)),
        onASide("AcrossTheWholeSide", QUAD, {}, onRingSide(QUAD, 0, -0.3, 0), onRingSide(QUAD, 0, 1.4, 0), false),
        onASide("FromACornerAlongASide", QUAD, {}, QUAD[1], onRingSide(QUAD, 1, 0.5, -1)),
        onASide("FromASideInwards", QUAD, {}, onRingSide(QUAD, 0, 0.4, -1), {20, 20, 7}),
        onASide("FromASideOutwards", QUAD, {}, onRingSide(QUAD, 0, 0.4, 1), {20, -20, 7}, false),
        onASide("AlongAHolesSideFromOutside", QUAD, {HOLE}, onRingSide(HOLE, 0, 0.25, -1),
                onRingSide(HOLE, 0, 0.75, -1)),
        onASide("AlongAHolesSideFromInside", QUAD, {HOLE}, onRingSide(HOLE, 1, 0.25, 1), onRingSide(HOLE, 1, 0.75, 1)),
        onASide("AlongAHolesSideIntoIt", QUAD, {HOLE}, onRingSide(HOLE, 2, 0.2, -1), onRingSide(HOLE, 2, 0.8, 1)),
        alongEachOther("TwoBreaklinesAlongEachOther", QUAD, {9, 8, 3}, {33, 27, 6}, 0.25, 0.75),
        alongEachOther("TwoBreaklinesOverlapping", QUAD, {9, 8, 3}, {33, 27, 6}, 0.5, 1.2),
        alongEachOther("TwoBreaklinesAlongASide", QUAD, QUAD[1], QUAD[2], 0.3, 0.6),
        onASide("AlongASideFarAway", FAR_QUAD, {FAR_HOLE}, onRingSide(FAR_QUAD, 1, 0.2, -1),
                onRingSide(FAR_QUAD, 1, 0.7, 1)),
        onASide("AlongAHolesSideFarAway", FAR_QUAD, {FAR_HOLE}, onRingSide(FAR_HOLE, 0, 0.3, 1),
                onRingSide(FAR_HOLE, 0, 0.6, -1)),
        alongEachOther("TwoBreaklinesFarAway", FAR_QUAD, {1e6 + 9, 2e6 + 8, 3}, {1e6 + 33, 2e6 + 27, 6}, 0.3, 1.1),
        inTheHull(alongEachOther("", QUAD, {9, 8, 3}, {33, 27, 6}, 0.25, 0.75), "TwoBreaklinesInTheHull"),
        inTheHull(alongEachOther("", FAR_QUAD, {1e6 + 9, 2e6 + 8, 3}, {1e6 + 33, 2e6 + 27, 6}, 0.5, 1.2),
                  "TwoBreaklinesOverlappingInTheHullFarAway"),
        inTheHull(onASide("", QUAD, {}, onRingSide(QUAD, 1, 0.2, 1), onRingSide(QUAD, 1, 0.7, 1)),
                  "AlongTheHullFromInside"),
        inTheHull(onASide("", FAR_QUAD, {}, onRingSide(FAR_QUAD, 2, 0.2, 1), onRingSide(FAR_QUAD, 2, 0.7, 1)),
                  "AlongTheHullFromInsideFarAway")),
    [](const ::testing::TestParamInfo<RegionCase>& p) { return std::string(p.param.name); });

TEST(RegionFootprint, NotchCrossingPointsTakeTheRingsElevation)
{
    const RegionCase& notch =
        RegionCase{"",
                   {{0, 0, 1}, {10, 0, 1}, {10, 10, 1}, {6, 10, 1}, {5, 4, 1}, {4, 10, 1}, {0, 10, 1}},
                   {},
                   {{2, 8, 5}, {8, 8, 5}},
                   {{{{2, 8, 5}, {8, 8, 5}}}},
                   {},
                   ""};
    const Tin tin = PointSetToTin::convertCleanPointSet(setOf(notch), false, false);
    EXPECT_NEAR(tintest::planeArea(tin), 94, 1e-12);
    for (double x : {4 + 1.0 / 3, 5 + 2.0 / 3}) {
        const auto found = tin.findPointsAt(Point2D(x, 8));
        ASSERT_EQ(found.size(), 1u) << x;
        EXPECT_DOUBLE_EQ(found.front()->elevation(), 1);
    }
}

TEST(RegionFootprint, BreaklineIntoTheNeighbouringRegionMeetsItOnTheCommonSide)
{
    PointSet set;
    auto p = [&](double x, double y, double z) { return set.addPoint(Point(x, y, z)); };
    auto a0 = p(0, 0, 0), a1 = p(10, 0, 1), a2 = p(10, 10, 3), a3 = p(0, 10, 0), b1 = p(20, 0, 0), b2 = p(20, 10, 0);
    set.addRegion(std::make_shared<PointRing>(std::vector<std::shared_ptr<Point>>{a0, a1, a2, a3, a0}));
    set.addRegion(std::make_shared<PointRing>(std::vector<std::shared_ptr<Point>>{a1, b1, b2, a2, a1}));
    set.addBreakline(p(5, 5, 4), p(15, 5, 4), true);
    const Tin tin = PointSetToTin::convertCleanPointSet(set, false, false);
    EXPECT_TRUE(tintest::isConsistent(tin));
    EXPECT_NEAR(tintest::planeArea(tin), 200, 1e-12);
    const auto crossing = tin.findPointsAt(Point2D(10, 5));
    ASSERT_EQ(crossing.size(), 1u);
    EXPECT_DOUBLE_EQ(crossing.front()->elevation(), 2);
    EXPECT_NEAR(edgeLengthAlong(tin, {5, 5, 15, 5}), 10, 1e-12);
    // One side between the two regions: every edge there has a triangle on each side.
    for (const auto& t : tin.allTriangles()) {
        for (int i = 0; i < 3; ++i) {
            const auto& e = t->edge(i);
            if (e->point1()->x() == 10 && e->point2()->x() == 10) {
                EXPECT_EQ(tin.findTriangleFromEdge(e).size(), 2u);
            }
        }
    }
}

} // namespace

namespace {

// A survey grid of n x n nodes 1 m apart, turned by an angle about its first
// node, with z = 10 + 0.8 sin(x'/5) + 0.6 cos(y'/7) in its own frame; the
// region runs through the nodes from first to last (in both directions) of
// the grid's own frame, so that every node on that square's sides lies on
// the region's sides but for the rounding of the turned coordinates.
struct SideGridCase {
    const char* name;
    int nodes;
    double degrees;
    int first;
    int last;
    bool refine;
};

void PrintTo(const SideGridCase& c, std::ostream* os) { *os << c.name; }

class SurveyPointsOnSides : public ::testing::TestWithParam<SideGridCase> {};

// The area the TIN's border edges (those of one triangle) enclose, as GEOS
// polygonizes them.
std::unique_ptr<geos::geom::Geometry> borderArea(const Tin& tin)
{
    const geos::geom::GeometryFactory* factory = defaultGeometryFactory();
    std::vector<std::unique_ptr<geos::geom::LineString>> lines;
    std::set<const Edge*> seen;
    for (const auto& t : tin.allTriangles()) {
        for (int i = 0; i < 3; ++i) {
            const Edge* e = t->edge(i).get();
            if (!seen.insert(e).second || tin.triangleCountOfEdge(e) != 1) continue;
            lines.push_back(factory->createLineString(std::vector<geos::geom::Coordinate>{
                {e->point1()->x(), e->point1()->y()}, {e->point2()->x(), e->point2()->y()}}));
        }
    }
    geos::operation::polygonize::Polygonizer polygonizer;
    for (const auto& line : lines) polygonizer.add(static_cast<const geos::geom::Geometry*>(line.get()));
    std::vector<std::unique_ptr<geos::geom::Geometry>> faces;
    for (auto& face : polygonizer.getPolygons()) faces.push_back(std::move(face));
    return factory->createGeometryCollection(std::move(faces))->Union();
}

TEST_P(SurveyPointsOnSides, AreCornersWithTheirOwnElevations)
{
    const SideGridCase& c = GetParam();
    const double angle = c.degrees * std::acos(-1.0) / 180;
    const double cs = std::cos(angle), sn = std::sin(angle);
    PointSet set;
    std::vector<std::shared_ptr<Point>> nodes;
    for (int i = 0; i < c.nodes; ++i) {
        for (int j = 0; j < c.nodes; ++j) {
            const double u = i, v = j;
            nodes.push_back(set.addPoint(
                Point(u * cs - v * sn, u * sn + v * cs, 10 + 0.8 * std::sin(u / 5) + 0.6 * std::cos(v / 7))));
        }
    }
    auto node = [&](int i, int j) { return nodes[static_cast<std::size_t>(i * c.nodes + j)]; };
    const std::vector<std::shared_ptr<Point>> corners{node(c.first, c.first), node(c.last, c.first),
                                                      node(c.last, c.last), node(c.first, c.last),
                                                      node(c.first, c.first)};
    set.addRegion(std::make_shared<PointRing>(corners));

    // The nodes on the sides, each within the rounding of its side (in long
    // double), and how many lie outside it as rounded.
    std::vector<std::shared_ptr<Point>> onSides;
    int outside = 0;
    for (int k = 0; k < 4; ++k) {
        const Point& a = *corners[k];
        const Point& b = *corners[k + 1];
        for (int s = c.first + 1; s < c.last; ++s) {
            const int i = k == 0 ? s : k == 1 ? c.last : k == 2 ? c.last + c.first - s : c.first;
            const int j = k == 0 ? c.first : k == 1 ? s : k == 2 ? c.last : c.last + c.first - s;
            const auto p = node(i, j);
            const long double dx = (long double)b.x() - a.x(), dy = (long double)b.y() - a.y();
            const long double off = (dx * ((long double)p->y() - a.y()) - dy * ((long double)p->x() - a.x())) /
                                    std::sqrt(dx * dx + dy * dy);
            ASSERT_LE(std::fabs(off), 8 * std::numeric_limits<double>::epsilon() * c.nodes);
            outside += geos::algorithm::Orientation::index({a.x(), a.y()}, {b.x(), b.y()}, {p->x(), p->y()}) < 0;
            onSides.push_back(p);
        }
    }
    if (c.degrees > 0.5 || c.nodes > 3) {
        EXPECT_GT(outside, 0);
    }

    const Tin tin = PointSetToTin::convertCleanPointSet(set, false, c.refine);
    ASSERT_TRUE(tintest::isConsistent(tin));
    for (const auto& p : onSides) {
        const std::vector<std::shared_ptr<Point>> found = tin.findPointsAt(Point2D(p->x(), p->y()));
        ASSERT_EQ(found.size(), 1u) << p->x() << " " << p->y();
        EXPECT_EQ(found.front()->x(), p->x());
        EXPECT_EQ(found.front()->y(), p->y());
        EXPECT_EQ(found.front()->elevation(), p->elevation()) << p->x() << " " << p->y();
    }
    std::set<const Point*> vertices;
    for (const auto& t : tin.allTriangles()) {
        for (int k = 0; k < 3; ++k) vertices.insert(t->point(k).get());
    }
    const std::size_t inRegion = static_cast<std::size_t>((c.last - c.first + 1) * (c.last - c.first + 1));
    if (c.refine) {
        EXPECT_GE(vertices.size(), inRegion);
    } else {
        EXPECT_EQ(vertices.size(), inRegion);
    }

    // The footprint is the region, drawn through its four corners.
    const geos::geom::GeometryFactory* factory = defaultGeometryFactory();
    std::vector<geos::geom::Coordinate> ring;
    for (const auto& p : corners) ring.emplace_back(p->x(), p->y());
    const std::unique_ptr<geos::geom::Polygon> region = factory->createPolygon(std::move(ring));
    const double area = region->getArea();
    EXPECT_NEAR(tintest::planeArea(tin), area, 1e-9 * area);
    const std::unique_ptr<geos::geom::Geometry> covered = borderArea(tin);
    EXPECT_NEAR(covered->getArea(), area, 1e-9 * area);
    EXPECT_LT(covered->symDifference(region.get())->getArea(), 1e-9 * area);
}

INSTANTIATE_TEST_SUITE_P(Grids, SurveyPointsOnSides,
                         ::testing::Values(SideGridCase{"Small1Degree", 3, 1, 0, 2, false},
                                           SideGridCase{"Small1DegreeQuality", 3, 1, 0, 2, true},
                                           SideGridCase{"SmallTenthDegree", 3, 0.1, 0, 2, false},
                                           SideGridCase{"SmallTenthDegreeQuality", 3, 0.1, 0, 2, true},
                                           SideGridCase{"Corners0001Degree", 201, 0.001, 0, 200, false},
                                           SideGridCase{"Corners0001DegreeQuality", 201, 0.001, 0, 200, true},
                                           SideGridCase{"CornersTenthDegree", 201, 0.1, 0, 200, false},
                                           SideGridCase{"CornersTenthDegreeQuality", 201, 0.1, 0, 200, true},
                                           SideGridCase{"Corners5Degrees", 201, 5, 0, 200, false},
                                           SideGridCase{"Corners5DegreesQuality", 201, 5, 0, 200, true},
                                           SideGridCase{"Corners17Degrees", 201, 17, 0, 200, false},
                                           SideGridCase{"Corners17DegreesQuality", 201, 17, 0, 200, true},
                                           SideGridCase{"Fence0001Degree", 201, 0.001, 20, 180, false},
                                           SideGridCase{"Fence0001DegreeQuality", 201, 0.001, 20, 180, true},
                                           SideGridCase{"FenceTenthDegree", 201, 0.1, 20, 180, false},
                                           SideGridCase{"FenceTenthDegreeQuality", 201, 0.1, 20, 180, true},
                                           SideGridCase{"Fence5Degrees", 201, 5, 20, 180, false},
                                           SideGridCase{"Fence5DegreesQuality", 201, 5, 20, 180, true},
                                           SideGridCase{"Fence17Degrees", 201, 17, 20, 180, false},
                                           SideGridCase{"Fence17DegreesQuality", 201, 17, 20, 180, true}),
                         [](const ::testing::TestParamInfo<SideGridCase>& p) { return std::string(p.param.name); });

} // namespace

namespace {

// A square region and two breaklines that pass within a distance of each
// other close to its bottom side: crossing the side that far apart, crossing
// each other that far inside it, or ending that far apart just inside or
// outside it (2.4e-7 of the region's size off the side, beyond the rounding).
enum class NearMeeting {
    CrossTheSide,
    CrossEachOther,
    EndInside,
    EndOutside,
    OneEndsAtACrossing,
    EndsOnTheOther,
    BothOffTheSide
};

struct NearMeetingCase {
    const char* name;
    NearMeeting kind;
    double distance;
    // The square's corner at survey coordinates instead of the origin.
    bool survey = false;
};

const double SURVEY_X = 512345, SURVEY_Y = 5212345;

// The case moved to the survey origin.
RegionCase shifted(RegionCase r, bool survey)
{
    if (!survey) return r;
    for (XYZ& p : r.ring) {
        p[0] += SURVEY_X;
        p[1] += SURVEY_Y;
    }
    for (auto& b : r.breaklines) {
        for (XYZ& p : b) {
            p[0] += SURVEY_X;
            p[1] += SURVEY_Y;
        }
    }
    return r;
}

void PrintTo(const NearMeetingCase& c, std::ostream* os) { *os << c.name; }

class NearMeetingCorners : public ::testing::TestWithParam<NearMeetingCase> {};

// Ring and breaklines of a case.
RegionCase nearMeeting(const NearMeetingCase& c)
{
    const Ring square{{0, 0, 10.2}, {40, 0, 11.9}, {40, 40, 9.1}, {0, 40, 10.7}};
    const double d = c.distance, off = 2.4e-7 * 40;
    XYZ a1{20.3, 10.1, 8.1}, a2{29.7, 12.9, 13.3}, b1, b2;
    // The lines from a1 and a2 through points near (24.3986, 0), extended
    // past them by the factor ahead.
    auto through = [](const XYZ& from, double x, double y, double ahead, double z) {
        return XYZ{from[0] + ahead * (x - from[0]), from[1] + ahead * (y - from[1]), z};
    };
    const double x = 24.3986;
    switch (c.kind) {
    case NearMeeting::CrossTheSide:
        b1 = through(a1, x, 0, 1.2, 6.3);
        b2 = through(a2, x + d, 0, 1.2, 14.9);
        break;
    case NearMeeting::CrossEachOther:
        b1 = through(a1, x, d, 1.2, 6.3);
        b2 = through(a2, x, d, 1.2, 14.9);
        break;
    case NearMeeting::EndInside:
        b1 = through(a1, x, off, 1, 6.3);
        b2 = through(a2, x + d, off, 1, 14.9);
        break;
    case NearMeeting::EndOutside:
        b1 = through(a1, x, -off, 1, 6.3);
        b2 = through(a2, x + d, -off, 1, 14.9);
        break;
    case NearMeeting::OneEndsAtACrossing:
        b1 = through(a1, x, 0, 1.2, 6.3);
        b2 = through(a2, x + d, off, 1, 14.9);
        break;
    case NearMeeting::EndsOnTheOther:
    case NearMeeting::BothOffTheSide: {
        // The first from a1 across the side, or ending the distance inside
        // it; the second ending the distance beside the first's middle.
        b1 = c.kind == NearMeeting::EndsOnTheOther ? through(a1, x, 0, 1.2, 6.3) : through(a1, x, d, 1, 6.3);
        const double mx = (a1[0] + b1[0]) / 2, my = (a1[1] + b1[1]) / 2;
        const double len = std::hypot(b1[0] - a1[0], b1[1] - a1[1]);
        b2 = XYZ{mx + d * (b1[1] - a1[1]) / len, my - d * (b1[0] - a1[0]) / len, 14.9};
        break;
    }
    }
    return RegionCase{c.name, square, {}, {}, {{{a1, b1}}, {{a2, b2}}}, {}, nullptr};
}

// Distance from p to the segment a-b and the elevation on it there.
double towards(const XYZ& a, const XYZ& b, const Point& p, double* z)
{
    const long double dx = (long double)b[0] - a[0], dy = (long double)b[1] - a[1];
    const long double wx = (long double)p.x() - a[0], wy = (long double)p.y() - a[1];
    long double t = (wx * dx + wy * dy) / (dx * dx + dy * dy);
    t = std::min<long double>(1, std::max<long double>(0, t));
    *z = static_cast<double>(a[2] + t * ((long double)b[2] - a[2]));
    return static_cast<double>(std::hypot(wx - t * dx, wy - t * dy));
}

// Distance within which a corner lies on a line: a few units of the
// rounding of its coordinates.
double onRounding(const Point& p)
{
    return 1e-9 + 4 * std::numeric_limits<double>::epsilon() * std::max(std::fabs(p.x()), std::fabs(p.y()));
}

// The places where the two lines of a case come close: near the side, and
// beside the first line's middle where the second ends there.
std::vector<std::array<double, 2>> meetings(const NearMeetingCase& c)
{
    const RegionCase r = nearMeeting(c);
    std::vector<std::array<double, 2>> places{{24.3986, 0}};
    if (c.kind == NearMeeting::EndsOnTheOther || c.kind == NearMeeting::BothOffTheSide) {
        const XYZ& a = r.breaklines[0][0];
        const XYZ& b = r.breaklines[0][1];
        places.push_back({(a[0] + b[0]) / 2, (a[1] + b[1]) / 2});
    }
    if (c.survey) {
        for (auto& p : places) {
            p[0] += SURVEY_X;
            p[1] += SURVEY_Y;
        }
    }
    return places;
}

// The place a message names, " near (x, y)".
bool namedPlace(const std::string& message, double* x, double* y)
{
    const std::size_t at = message.find(" near (");
    if (at == std::string::npos) return false;
    std::istringstream in(message.substr(at + 7));
    char comma = 0;
    return static_cast<bool>(in >> *x >> comma >> *y) && comma == ',';
}

TEST_P(NearMeetingCorners, TakeTheElevationOfALineThroughThem)
{
    const RegionCase r = nearMeeting(GetParam());
    // The sides, and the breaklines as the region holds them: one that
    // leaves it across the bottom side is cut there, the side's elevation
    // at the cut.
    std::vector<std::array<XYZ, 2>> lines;
    for (std::size_t i = 0; i < r.ring.size(); ++i) lines.push_back({r.ring[i], r.ring[(i + 1) % r.ring.size()]});
    for (std::array<XYZ, 2> b : r.breaklines) {
        if (b[1][1] < 0) {
            const double t = b[0][1] / (b[0][1] - b[1][1]);
            const double x = b[0][0] + t * (b[1][0] - b[0][0]);
            b[1] = XYZ{x, 0, r.ring[0][2] + x / 40 * (r.ring[1][2] - r.ring[0][2])};
        }
        lines.push_back(b);
    }
    const double ox = GetParam().survey ? SURVEY_X : 0, oy = GetParam().survey ? SURVEY_Y : 0;
    for (auto& line : lines) {
        for (XYZ& p : line) {
            p[0] += ox;
            p[1] += oy;
        }
    }
    // On a line to the rounding of the coordinates.
    const double onLine = 1e-9 + 16 * std::numeric_limits<double>::epsilon() * (std::fabs(ox) + std::fabs(oy));
    const PointSet set = setOf(shifted(r, GetParam().survey));
    const Tin plain = PointSetToTin::convertCleanPointSet(set, false, false);
    for (bool refine : {false, true}) {
        Tin tin;
        try {
            tin = refine ? PointSetToTin::convertCleanPointSet(set, false, true) : plain;
        } catch (const meshworker::TriangleProcessError& e) {
            // Lines closer together than the network tells points apart:
            // the quality mesh may be refused, naming the place where they
            // come close.
            EXPECT_TRUE(refine);
            double x = 0, y = 0;
            ASSERT_TRUE(namedPlace(e.what(), &x, &y)) << e.what();
            bool near = false;
            for (const auto& m : meetings(GetParam())) near = near || std::hypot(x - m[0], y - m[1]) < 1e-3;
            EXPECT_TRUE(near) << e.what();
            continue;
        }
        ASSERT_TRUE(tintest::isConsistent(tin));
        // Summed from cross products: the network's own area loses digits
        // on triangles as thin as the lines' distance.
        double area = 0;
        for (const auto& t : tin.allTriangles()) {
            const Point& a = *t->point1();
            const Point& b = *t->point2();
            const Point& c = *t->point3();
            area += std::fabs((b.x() - a.x()) * (c.y() - a.y()) - (b.y() - a.y()) * (c.x() - a.x())) / 2;
        }
        // The quality mesh takes input points within 1e-7 of a side onto it;
        // at survey coordinates a line's end within the rounding of a side
        // is a corner of it, which moves the side by as much.
        EXPECT_NEAR(area, 1600, refine ? 40 * 1e-7 : 1e-9 + (GetParam().survey ? 40 * onLine : 0))
            << (refine ? "quality" : "plain");
        std::set<const Point*> seen;
        for (const auto& t : tin.allTriangles()) {
            for (int k = 0; k < 3; ++k) {
                const Point& p = *t->point(k);
                if (!seen.insert(&p).second || !set.findPointsAt(Point2D(p.x(), p.y())).empty()) continue;
                // A corner the plain build made on a line has the elevation
                // of one of the lines there; one the quality mesh adds, that
                // or the first TIN's elevation where a triangle of it holds
                // the corner.
                bool near = false, onOne = false;
                std::ostringstream elevations;
                for (const auto& line : lines) {
                    double z = 0;
                    if (towards(line[0], line[1], p, &z) > (refine ? onRounding(p) : onLine)) continue;
                    near = true;
                    onOne = onOne || std::fabs(z - p.elevation()) < 1e-6;
                    elevations << " " << z;
                }
                if (refine) {
                    const ::testing::AssertionResult surface = tintest::heldBySurface(plain, p, 1e-6);
                    EXPECT_TRUE(onOne || surface)
                        << "quality " << surface.message() << ", the lines" << elevations.str();
                    continue;
                }
                if (near) {
                    EXPECT_TRUE(onOne) << "plain " << p.x() << " " << p.y() << " has " << p.elevation() << ", the lines"
                                       << elevations.str();
                }
            }
        }
    }
}

std::vector<NearMeetingCase> nearMeetingCases()
{
    static const char* const kinds[] = {"CrossTheSide",       "CrossEachOther", "EndInside",     "EndOutside",
                                        "OneEndsAtACrossing", "EndsOnTheOther", "BothOffTheSide"};
    static const char* const distances[] = {"1em12", "1em10", "1em9", "1em8", "1em7", "1em6"};
    static std::vector<std::string> names;
    std::vector<NearMeetingCase> cases;
    if (names.empty()) {
        for (const char* at : {"", "AtSurveyCoordinates"}) {
            for (const char* k : kinds) {
                for (const char* d : distances) names.push_back(std::string(k) + "Within" + d + at);
            }
        }
    }
    const double values[] = {1e-12, 1e-10, 1e-9, 1e-8, 1e-7, 1e-6};
    for (const bool survey : {false, true}) {
        for (int k = 0; k < 7; ++k) {
            for (int d = 0; d < 6; ++d) {
                cases.push_back(NearMeetingCase{names[static_cast<std::size_t>((survey ? 42 : 0) + k * 6 + d)].c_str(),
                                                static_cast<NearMeeting>(k), values[d], survey});
            }
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Lines, NearMeetingCorners, ::testing::ValuesIn(nearMeetingCases()),
                         [](const ::testing::TestParamInfo<NearMeetingCase>& p) { return std::string(p.param.name); });

} // namespace

namespace {

class SideCrossings : public ::testing::TestWithParam<const char*> {};

// Breaklines digitised along ring sides, off them by up to 1.4e-9 of the
// region's size, one crossing a side: in the plain build, every corner
// that is no point of the set and lies within 1e-7 of a side of the ring
// or of a hole's ring takes that side's elevation there (of the closest
// side), whatever the breaklines' heights.
TEST_P(SideCrossings, MadeCornersOnASideTakeTheSidesElevation)
{
    const PointSet set = tintest::readPointSet(std::string(KELPA_TEST_DATA_DIR) + "/" + GetParam());
    std::vector<std::array<const Point*, 2>> sides;
    auto add = [&](const PointRing& ring) {
        const std::vector<std::shared_ptr<Point>> pts = ring.points();
        for (std::size_t i = 0; i + 1 < pts.size(); ++i) sides.push_back({pts[i].get(), pts[i + 1].get()});
    };
    for (const auto& r : set.allRegions()) add(*r);
    for (const auto& h : set.allHoles()) add(*h);
    const Tin tin = PointSetToTin::convertCleanPointSet(set, false, false);
    ASSERT_TRUE(tintest::isConsistent(tin));
    std::set<const Point*> seen;
    int made = 0;
    for (const auto& t : tin.allTriangles()) {
        for (int k = 0; k < 3; ++k) {
            const Point& p = *t->point(k);
            if (!seen.insert(&p).second || !set.findPointsAt(Point2D(p.x(), p.y())).empty()) continue;
            double nearest = 1e-7, z = 0;
            for (const auto& s : sides) {
                const long double dx = (long double)s[1]->x() - s[0]->x(), dy = (long double)s[1]->y() - s[0]->y();
                const long double wx = (long double)p.x() - s[0]->x(), wy = (long double)p.y() - s[0]->y();
                const long double u = (wx * dx + wy * dy) / (dx * dx + dy * dy);
                if (u < 0 || u > 1) continue;
                const double off = static_cast<double>(std::hypot(wx - u * dx, wy - u * dy));
                if (off > nearest) continue;
                nearest = off;
                z = static_cast<double>(s[0]->elevation() + u * ((long double)s[1]->elevation() - s[0]->elevation()));
            }
            if (nearest == 1e-7) continue;
            ++made;
            EXPECT_NEAR(p.elevation(), z, 1e-9) << "at " << p.x() << " " << p.y() << ", " << nearest << " off a side";
        }
    }
    EXPECT_GT(made, 0);
}

INSTANTIATE_TEST_SUITE_P(Files, SideCrossings, ::testing::Values("side-corner.ps", "side-crossing.ps"),
                         [](const ::testing::TestParamInfo<const char*>& p) {
                             return std::string(p.param).substr(0, std::string(p.param).find('.')) == "side-corner"
                                        ? std::string("AlongTheSides")
                                        : std::string("CrossingASide");
                         });

} // namespace
