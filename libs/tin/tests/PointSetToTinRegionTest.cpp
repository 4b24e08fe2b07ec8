#include <gtest/gtest.h>

#include "GeosTestSupport.h"
#include "TinCheck.h"

#include <array>
#include <cmath>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include <geos/geom/GeometryFactory.h>
#include <geos/geom/Point.h>
#include <geos/geom/Polygon.h>

#include "tin/core/PointSet.h"
#include "tin/core/Tin.h"
#include "tin/util/PointSetToTin.h"

using namespace tin::core;
using tin::util::PointSetToTin;

namespace {

using XYZ = std::array<double, 3>;
using Ring = std::vector<XYZ>;

// A region with holes and breaklines, the breakline parts that must become
// edges, and the covered area in well-known text.
struct RegionCase {
    const char* name;
    Ring ring;
    std::vector<Ring> holes;
    std::vector<XYZ> points;
    std::vector<std::array<XYZ, 2>> breaklines;
    std::vector<std::array<double, 4>> parts;
    const char* footprint;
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
    set.addRegion(ringOf(set, c.ring));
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
                    const double dx = b[0] - a[0], dy = b[1] - a[1];
                    const double len2 = dx * dx + dy * dy;
                    const double s = ((p.x() - a[0]) * dx + (p.y() - a[1]) * dy) / len2;
                    const double off = ((p.x() - a[0]) * dy - (p.y() - a[1]) * dx) / std::sqrt(len2);
                    if (std::fabs(off) > 1e-9 || s < -1e-12 || s > 1 + 1e-12) continue;
                    EXPECT_NEAR(p.elevation(), a[2] + s * (b[2] - a[2]), 1e-9) << p.x() << " " << p.y();
                }
            }
        }
    }
}

class RegionFootprint : public ::testing::TestWithParam<RegionCase> {};

TEST_P(RegionFootprint, CoversTheRegionLessItsHolesAndKeepsTheInsideParts)
{
    const RegionCase& c = GetParam();
    const Tin tin = PointSetToTin::convertCleanPointSet(setOf(c), false, false);
    ASSERT_TRUE(tintest::isConsistent(tin));
    const std::unique_ptr<geos::geom::Geometry> expected = readWkt(c.footprint);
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
    std::vector<Ring> rings{c.ring};
    rings.insert(rings.end(), c.holes.begin(), c.holes.end());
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
