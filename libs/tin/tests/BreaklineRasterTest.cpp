/*
 * Pins down how breaklines and rasters behave at their edges: which end counts as the bottom, what
 * counts as a crossing, when two breaklines are equal, and what a raster does with indices outside
 * its grid. Points are compared as objects, not by coordinates, so the tests deliberately mix
 * shared points with fresh ones at the same place.
 */
#include <memory>
#include <stdexcept>
#include <unordered_set>

#include <gtest/gtest.h>

#include "tin/core/Breakline.h"
#include "tin/core/Raster.h"

using namespace tin::core;

namespace {
// Each call makes a new object, so two calls with equal coordinates give points that are equal in
// place but not in identity.
std::shared_ptr<Point> sp(double x, double y, double z = 0) { return std::make_shared<Point>(x, y, z); }
} // namespace

TEST(BreaklineTest, EndsAndBottom)
{
    auto a = sp(0, 1, 2), b = sp(5, 1, 6);
    Breakline l(a, b);
    // Indices 2 and 3 wrap round to the first and second end.
    EXPECT_EQ(l.point(2), a);
    EXPECT_EQ(l.point(3), b);
    EXPECT_EQ(l.otherPoint(a.get()), b);
    EXPECT_EQ(l.otherPoint(b.get()), a);
    // A fresh point at a's coordinates is not a itself, so it is treated like any point other than
    // the first end, and a comes back.
    EXPECT_EQ(l.otherPoint(sp(0, 1).get()), a);

    struct Case {
        std::shared_ptr<Point> p1;
        std::shared_ptr<Point> p2;
        int bottom;
    };
    // The lower y decides and, at equal y, the lower x; identical positions give the first end. In
    // the last row (9, 3) wins over (0, 4) although its x is larger.
    const Case cases[] = {
        {sp(0, 1), sp(5, 1), 0}, {sp(5, 1), sp(0, 1), 1}, {sp(2, 2), sp(2, 2), 0},
        {sp(9, 5), sp(0, 4), 1}, {sp(9, 3), sp(0, 4), 0},
    };
    for (const Case& c : cases) {
        Breakline bl(c.p1, c.p2);
        EXPECT_EQ(bl.bottomPoint(), c.bottom == 0 ? c.p1 : c.p2);
    }
    EXPECT_DOUBLE_EQ(l.innerElevation(0), 2);
    EXPECT_DOUBLE_EQ(l.innerElevation(1), 6);
    EXPECT_DOUBLE_EQ(l.innerElevation(0.5), 4);
    // Positions past the end are extrapolated, not clamped: 2 + 2 * (6 - 2) = 10.
    EXPECT_DOUBLE_EQ(l.innerElevation(2), 10);
    Rect r = Breakline(sp(3, 4), sp(1, 0)).boundingRect();
    EXPECT_EQ(r.xMin(), 1);
    EXPECT_EQ(r.yMax(), 4);
}

TEST(BreaklineTest, Crossing)
{
    auto a = sp(0, 0), b = sp(2, 2), c = sp(0, 2), d = sp(2, 0);
    auto e = sp(1, 1), f = sp(3, 3);
    struct Case {
        Breakline x;
        Breakline y;
        bool crosses;
    };
    // Only a crossing inside both segments counts; touching, overlapping or sharing an end does
    // not. The seventh row misses by 0.0000001 at x = 1, and the last crosses at (1.125, 1.125).
    const Case cases[] = {
        {Breakline(a, b), Breakline(c, d), true},
        {Breakline(a, b), Breakline(b, d), false},               // shared end
        {Breakline(a, b), Breakline(e, b), false},               // overlap, shared end
        {Breakline(a, b), Breakline(sp(1, 1), f), false},        // collinear overlap
        {Breakline(a, e), Breakline(sp(1, 1), sp(2, 0)), false}, // touching, different objects
        {Breakline(a, sp(1, 1)), Breakline(sp(1, 1), sp(2, 3)), false},
        {Breakline(sp(0, 0), sp(1, 1)), Breakline(sp(1, 1.0000001), sp(2, 0.5)), false},
        {Breakline(sp(0, 0), sp(2, 2)), Breakline(sp(1.5, 0), sp(0.5, 3)), true},
    };
    for (const Case& c0 : cases) {
        EXPECT_EQ(c0.x.intersects(c0.y), c0.crosses);
        EXPECT_EQ(c0.y.intersects(c0.x), c0.crosses);
    }
    // Boxes that only touch at a corner still get the segment test.
    EXPECT_FALSE(Breakline(sp(0, 0), sp(1, 1)).intersects(Breakline(sp(1, 1), sp(2, 0))));
    EXPECT_TRUE(Breakline(a, b).hasCommonPoint(Breakline(c, a)));
}

TEST(BreaklineTest, CopySharesPointsAndGeosHasTwoCoordinates)
{
    auto a = sp(0, 0), b = sp(3, 4);
    Breakline l(a, b);
    const geos::geom::LineString* g = l.geosLineString();
    EXPECT_EQ(g, l.geosGeometry());
    EXPECT_EQ(g->getNumPoints(), 2u);
    Breakline copy(l);
    EXPECT_EQ(copy.point1(), a);
    Breakline other(sp(1, 1), sp(2, 2));
    other = l;
    EXPECT_EQ(other.point2(), b);
    // The length is that of (0, 0) to (3, 4), so the geometry follows the assigned ends.
    EXPECT_DOUBLE_EQ(other.geosLineString()->getLength(), 5);
}

TEST(BreaklineTest, HashedSetsAreByIdentityAndOrder)
{
    auto a = sp(0, 0), b = sp(1, 1);
    std::unordered_set<Breakline, BreaklineHash, BreaklineEqual> set;
    set.insert(Breakline(a, b));
    set.insert(Breakline(a, b));
    EXPECT_EQ(set.size(), 1u);
    set.insert(Breakline(b, a));
    EXPECT_EQ(set.size(), 2u);
    // Same coordinates as a, but another object, hence a third entry.
    set.insert(Breakline(sp(0, 0), b));
    EXPECT_EQ(set.size(), 3u);
}

TEST(RasterTest, GridPositions)
{
    Raster r(10, 20, 0.5, 3, 2);
    EXPECT_DOUBLE_EQ(r.x(2), 11);
    EXPECT_DOUBLE_EQ(r.y(1), 20.5);
    // Only the upper bound is checked: -1 gives 10 - 0.5, while an index equal to the count
    // throws.
    EXPECT_DOUBLE_EQ(r.x(-1), 9.5);
    EXPECT_THROW(r.x(3), std::out_of_range);
    EXPECT_THROW(r.y(2), std::out_of_range);
    // This block alone would pass if nothing were thrown; the EXPECT_THROW on the same call covers
    // that.
    try {
        r.x(3);
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "i is must be smaller than xCount");
    }
    EXPECT_EQ(r.xValues(), (std::vector<double>{10, 10.5, 11}));
    EXPECT_EQ(r.yValues(), (std::vector<double>{20, 20.5}));
    // The polygon spans the outermost grid positions, not one cell per position: 2 steps by 1 step
    // of 0.5 is 1 * 0.5.
    EXPECT_DOUBLE_EQ(r.geosPolygon()->getArea(), 0.5);
    EXPECT_EQ(r.geosGeometry(), r.geosPolygon());
}

TEST(RasterTest, Cells)
{
    Raster r(0, 0, 1, 3, 2);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 2; ++j) {
            EXPECT_FALSE(r.isValid(i, j));
            EXPECT_EQ(r.elevation(i, j), 0);
        }
    }
    r.setData(1, 1, true, 7);
    bool valid = false;
    double value = 0;
    r.data(1, 1, &valid, &value);
    EXPECT_TRUE(valid);
    EXPECT_EQ(value, 7);
    EXPECT_EQ(r.elevation(1, 1), 7);
    EXPECT_FALSE(r.isValid(0, 1));
    r.setData(2, 0, false, 3);
    EXPECT_FALSE(r.isValid(2, 0));
    // The value is stored even when the cell is marked invalid, so a reader must ask isValid
    // first.
    EXPECT_EQ(r.elevation(2, 0), 3);
    Raster copy(r);
    // Changing the source after copying shows that the copy has cells of its own.
    r.setData(1, 1, false, 0);
    EXPECT_TRUE(copy.isValid(1, 1));
    EXPECT_EQ(copy.elevation(1, 1), 7);
    copy = r;
    EXPECT_FALSE(copy.isValid(1, 1));
}
