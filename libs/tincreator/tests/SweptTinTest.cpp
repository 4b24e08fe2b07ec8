/*
 * Sweeps mold profiles along paths and checks the triangles and outlines that come back. The
 * helpers reduce a surface to a few numbers: shape by Euler characteristic, plan area by union,
 * volume by summing prisms. The tests then compare these with values worked out by hand for open
 * paths, turns, flattened ends and closed rings. Others look at the point objects themselves, or
 * at input that yields nothing or throws. The flag behind isValid belongs to createTin, so tests
 * read it after that call unless they mean to show it unset.
 */
#include "tincreator/util/TinFromMoldPathCreator.h"

#include "SweepTestSupport.h"

#include "common/exception/RuntimeException.h"
#include "tin/core/PointFactory.h"

#include <geos/geom/GeometryFactory.h>
#include <geos/geom/MultiPolygon.h>
#include <geos/geom/Polygon.h>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

using mold::core::Mold;
using tin::core::Point;
using tin::core::Tin;
using tincreator::util::TinFromMoldPathCreator;

namespace {

// The reference binds to a static inside symmetricMold, which is built on first call, so no order
// of initialisation between source files matters.
const Mold& SYMMETRIC = symmetricMold();

// Euler characteristic V - E + F of the triangles, counting shared objects.
long euler(const Tin& tin)
{
    // Addresses are counted, not coordinates, so neighbours that hold equal but separate points or
    // edges raise V and E and change the result. One straight segment of SYMMETRIC has 6 points, 9
    // edges and 4 triangles: 6 - 9 + 4 = 1, the value of a patch without holes.
    std::set<const void*> points, edges;
    for (const auto& t : tin.allTriangles()) {
        for (int i = 0; i < 3; ++i) {
            points.insert(t->point(i).get());
            edges.insert(t->edge(i).get());
        }
    }
    return static_cast<long>(points.size()) - static_cast<long>(edges.size()) +
           static_cast<long>(tin.allTriangles().size());
}

std::unique_ptr<geos::geom::Geometry> unionOf(const Tin& tin)
{
    // createMultiPolygon takes ownership of its parts, so each triangle's polygon is cloned and
    // the tin keeps its own. The union merges shared borders and counts overlapping area once.
    std::vector<std::unique_ptr<geos::geom::Polygon>> parts;
    for (const auto& t : tin.allTriangles()) parts.emplace_back(t->geosPolygon()->clone());
    auto all = tin::core::defaultGeometryFactory()->createMultiPolygon(std::move(parts));
    return all->Union();
}

// Volume between the surface and the level z0: plan area times mean height.
double volumeAbove(const Tin& tin, double z0)
{
    // The sum is signed: a triangle whose mean height is below z0 is subtracted. The mean of three
    // corner heights is exact because each triangle is plane.
    double volume = 0;
    for (const auto& t : tin.allTriangles()) {
        const Point &a = *t->point1(), &b = *t->point2(), &c = *t->point3();
        // Half the cross product of two edge vectors; fabs makes the result independent of the
        // corner order.
        const double area = 0.5 * std::fabs((b.x() - a.x()) * (c.y() - a.y()) - (c.x() - a.x()) * (b.y() - a.y()));
        volume += area * ((a.elevation() + b.elevation() + c.elevation()) / 3 - z0);
    }
    return volume;
}

// Checks an open sweep against its outline. The symmetric difference grows both where triangles
// leave a gap and where they spill over. The union would hide doubled triangles, so the Euler
// characteristic of 1 is asked for as well.
void expectTinCoversOutline(TinFromMoldPathCreator& creator, double area, const char* name)
{
    const Tin tin = creator.createTin(false, {}, TinFromMoldPathCreator::None);
    const tin::core::Polygon outline = creator.createOutlinePolygon(false);
    const geos::geom::Polygon* polygon = outline.geosPolygon();
    // GEOS overlay operations need a valid polygon, so a failure here leaves the helper before
    // symDifference runs.
    ASSERT_TRUE(polygon->isValid()) << name;
    EXPECT_NEAR(polygon->getArea(), area, 1e-9) << name;
    const auto swept = unionOf(tin);
    EXPECT_LT(swept->symDifference(polygon)->getArea(), 1e-9) << name;
    EXPECT_EQ(euler(tin), 1) << name;
}

std::vector<Point> line(double length, double z) { return path({{0, 0, z}, {length, 0, z}}); }

} // namespace

// One segment times two mold strips times two triangles gives 4. Per metre of path, the strip from
// -1 to 1 averages 0 over 3 m and the strip at 1 adds 3, hence 3 * length, here 51.75.
TEST(SweptTin, StraightLevelPathCoversItsOutline)
{
    const double length = 17.25;
    TinFromMoldPathCreator creator(SYMMETRIC, line(length, 2.5));
    const Tin tin = creator.createTin(false, {}, TinFromMoldPathCreator::None);
    EXPECT_TRUE(creator.isValid());
    EXPECT_EQ(tin.allTriangles().size(), 4u);
    EXPECT_NEAR(volumeAbove(tin, 2.5), 3 * length, 3 * length * 1e-9);
    expectTinCoversOutline(creator, 6 * length, "straight");
}

TEST(SweptTin, RightAngleTurnCoversItsOutline)
{
    const Mold mold(Mold::Sub, {-3, -1, 0, 2, 3}, {0, 1, 2, 1, 0}, 0, 0);
    // The sign mirrors the last leg, so both directions must give the same area. The sections
    // stand 3.6 m from the corner: 3 m of half width plus the 0.6 m margin.
    for (double turn : {1.0, -1.0}) {
        TinFromMoldPathCreator creator(mold, path({{-20, 0, 0}, {0, 0, 1}, {0, 20 * turn, 0}}));
        // Two 16.4 m by 6 m legs and the quadrilateral between the sections
        // 3.6 m before and after the corner: 2 * 98.4 + 21.6.
        expectTinCoversOutline(creator, 218.4, turn > 0 ? "left turn" : "right turn");
    }
}

TEST(SweptTin, FlattenedEnds)
{
    // Path elevations 2, 6, 4: the middle vertex keeps its section.
    const std::vector<Point> raised = path({{0, 0, 2}, {5, 0, 6}, {10, 0, 4}});
    // Expected elevations of the first and last section, listed from y = 3 down to y = -3.
    struct Case {
        TinFromMoldPathCreator::FlattenTo flattenTo;
        double first[3], last[3];
    };
    // The first section has path elevation 2 and mold heights -1, 1, 1, so unflattened it is 1, 3,
    // 3. Highest lifts all of it to 3 and Lowest drops it to 1. The last section, at elevation 4,
    // becomes 5 or 3 in the same way.
    const Case cases[] = {{TinFromMoldPathCreator::Highest, {3, 3, 3}, {5, 5, 5}},
                          {TinFromMoldPathCreator::Lowest, {1, 1, 1}, {3, 3, 3}},
                          {TinFromMoldPathCreator::None, {1, 3, 3}, {3, 5, 5}}};
    for (const Case& c : cases) {
        TinFromMoldPathCreator creator(SYMMETRIC, raised);
        const Tin tin = creator.createTin(false, {}, c.flattenTo);
        EXPECT_EQ(tin.allTriangles().size(), 8u);
        std::map<std::pair<double, double>, double> z;
        for (const auto& t : tin.allTriangles()) {
            for (int i = 0; i < 3; ++i) z[{t->point(i)->x(), t->point(i)->y()}] = t->point(i)->elevation();
        }
        // Three sections of three points. The size is checked first because operator[] below would
        // insert a missing position with elevation 0.
        ASSERT_EQ(z.size(), 9u);
        const double across[3] = {3, 0, -3};
        // Path elevation 6 plus -1, 1, 1, the same for each way of flattening.
        const double middle[3] = {5, 7, 7};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ((z[{0, across[i]}]), c.first[i]) << c.flattenTo << " " << i;
            EXPECT_EQ((z[{5, across[i]}]), middle[i]) << c.flattenTo << " " << i;
            EXPECT_EQ((z[{10, across[i]}]), c.last[i]) << c.flattenTo << " " << i;
        }
    }
}

TEST(SweptTin, ClosedSweeps)
{
    // Each of the three corners is replaced by two sections, which makes six. The ring has 18
    // points, 42 edges and 24 triangles, so its Euler characteristic is 0.
    const std::vector<Point> triangle = path({{0, 0, 0}, {40, 0, 0}, {20, 30, 0}});
    TinFromMoldPathCreator creator(SYMMETRIC, triangle);
    const Tin ring = creator.createTin(true, {}, TinFromMoldPathCreator::None);
    // Six sections joined all round: an annulus.
    EXPECT_EQ(ring.allTriangles().size(), 6u * 4u);
    EXPECT_EQ(euler(ring), 0);
    // A ring has no ends to flatten, so the request throws; the flag from the successful sweep
    // before it stays true.
    EXPECT_THROW(creator.createTin(true, {}, TinFromMoldPathCreator::Lowest), common::exception::RuntimeException);
    EXPECT_TRUE(creator.isValid());

    TinFromMoldPathCreator twoPoints(SYMMETRIC, line(10, 0));
    // Two points cannot close into a ring. This yields an empty tin and not the exception above,
    // although Lowest is asked for here too.
    EXPECT_TRUE(twoPoints.createTin(true, {}, TinFromMoldPathCreator::Lowest).empty());
    EXPECT_FALSE(twoPoints.isValid());
    EXPECT_TRUE(twoPoints.createOutlinePolygon(true).empty());
    EXPECT_TRUE(twoPoints.createOutlineSide(true, true).empty());
}

TEST(SweptTin, OutlineOfAClosedSweep)
{
    TinFromMoldPathCreator creator(SYMMETRIC, path({{0, 0, 0}, {40, 0, 0}, {20, 30, 0}}));
    const std::vector<Point> first = creator.createOutlineSide(true, true);
    const std::vector<Point> last = creator.createOutlineSide(false, true);
    ASSERT_EQ(first.size(), 6u);
    ASSERT_EQ(last.size(), 6u);
    // The expected ring runs along the first side and back to its start, crosses to the last side,
    // follows that one backwards and finishes with the second point of each side: 6 + 1 + 1 + 6 +
    // 1 + 1 = 16 points.
    std::vector<Point> expected = first;
    expected.push_back(first[0]);
    expected.push_back(last[0]);
    expected.insert(expected.end(), last.rbegin(), last.rend());
    expected.push_back(last[1]);
    expected.push_back(first[1]);
    const tin::core::Polygon polygon = creator.createOutlinePolygon(true);
    const std::vector<tin::core::Point2D>& ring = polygon.points();
    ASSERT_EQ(ring.size(), expected.size());
    for (std::size_t i = 0; i < ring.size(); ++i) {
        EXPECT_EQ(ring[i].x(), expected[i].x()) << i;
        EXPECT_EQ(ring[i].y(), expected[i].y()) << i;
    }
}

// Travelling along +x, the mold's first vertex, l = -3, lies to the left at y = 3 and its last at
// y = -3.
TEST(SweptTin, OutlineSidesOfAStraightPath)
{
    TinFromMoldPathCreator creator(SYMMETRIC, line(10, 0));
    const std::vector<Point> left = creator.createOutlineSide(true, false);
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0].point2d(), tin::core::Point2D(0, 3));
    EXPECT_EQ(left[1].point2d(), tin::core::Point2D(10, 3));
    const std::vector<Point> right = creator.createOutlineSide(false, false);
    EXPECT_EQ(right[1].point2d(), tin::core::Point2D(10, -3));
    // The outline does not set the flag of createTin.
    EXPECT_FALSE(creator.isValid());
}

TEST(SweptTin, PointsAreSharedThroughTheRegistry)
{
    // Registers the point that the mold's middle vertex will produce: l = 0 keeps it on the path,
    // and h = 1 lifts elevation 10 to 11. The comparison below is by pointer, so an equal copy
    // would not count.
    const std::shared_ptr<Point> before =
        tin::core::PointFactory::instance().factory(Point(1000.0, 500.0, 11.0), false);
    TinFromMoldPathCreator shifted(SYMMETRIC, path({{1000, 500, 10}, {1010, 500, 10}}));
    const Tin tin = shifted.createTin(false, {}, TinFromMoldPathCreator::None);
    bool found = false;
    for (const auto& t : tin.allTriangles()) {
        for (int i = 0; i < 3; ++i) found = found || t->point(i) == before;
    }
    EXPECT_TRUE(found);
    // Sweeping again gives the very same point objects.
    const Tin again = TinFromMoldPathCreator(shifted).createTin(false, {}, TinFromMoldPathCreator::None);
    // Both tins are still alive here, so no address can have been reused and equal addresses mean
    // the same objects.
    std::set<Point*> a, b;
    for (const auto& t : tin.allTriangles()) a.insert(t->point1().get());
    for (const auto& t : again.allTriangles()) b.insert(t->point1().get());
    EXPECT_EQ(a, b);
}

// A strip needs two neighbouring mold vertices. An empty tin still counts as valid here, unlike
// the closed path of two points.
TEST(SweptTin, OneVertexMoldGivesSectionsWithoutTriangles)
{
    const Mold single(Mold::Add, {0}, {1}, 0, 0);
    TinFromMoldPathCreator creator(single, line(10, 0));
    EXPECT_TRUE(creator.createTin(false, {}, TinFromMoldPathCreator::Highest).empty());
    EXPECT_TRUE(creator.isValid());
}

TEST(SweptTin, RefusesAMoldWithUnequalLists)
{
    // Three offsets against two heights, and two lists that are equal in length but empty.
    // Building the mold and the creator succeeds; the exception comes from each of the three
    // calls.
    const Mold unequal(Mold::Add, {-3, 0, 3}, {1, 2}, 0, 0);
    const Mold empty(Mold::Add, {}, {}, 0, 0);
    for (const Mold* m : {&unequal, &empty}) {
        TinFromMoldPathCreator creator(*m, line(10, 0));
        EXPECT_THROW(creator.createTin(false, {}, TinFromMoldPathCreator::None), common::exception::RuntimeException);
        EXPECT_THROW(creator.createOutlinePolygon(false), common::exception::RuntimeException);
        EXPECT_THROW(creator.createOutlineSide(true, false), common::exception::RuntimeException);
    }
}
