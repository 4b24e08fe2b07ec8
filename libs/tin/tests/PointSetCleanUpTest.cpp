/*
 * Checks how PointSetModifier makes a region from the hull of a set, drops breaklines that run
 * along ring sides and copies rings into another set. Most tests start from a square with a raised
 * centre point, and they compare points and rings by shared pointer, so by object and not by
 * coordinates. createRegion and cleanUpBreaklines return a new set, and the tests also check that
 * the input stays as it was; copyRegionsAndHoles writes into the target passed to it.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "common/exception/RuntimeException.h"
#include "tin/core/PointSet.h"
#include "tin/util/PointSetModifier.h"

using namespace tin::core;
using tin::util::PointSetModifier;

namespace {

using PointPtr = std::shared_ptr<Point>;

struct SquareSet {
    PointSet set;
    PointPtr a, b, c, d, centre;
    SquareSet()
    {
        a = set.addPoint(Point(0, 0, 0.0));
        b = set.addPoint(Point(10, 0, 0.0));
        c = set.addPoint(Point(10, 10, 0.0));
        d = set.addPoint(Point(0, 10, 0.0));
        centre = set.addPoint(Point(5, 5, 1.0));
    }
};

} // namespace

TEST(PointSetCleanUp, CreateRegionAlongHullCorners)
{
    SquareSet s;
    s.set.addHole(std::make_shared<PointRing>(std::vector<PointPtr>{s.a, s.b, s.centre, s.a}));
    PointSet withRegion = PointSetModifier::createRegion(s.set);
    ASSERT_EQ(withRegion.allRegions().size(), 1u);
    EXPECT_TRUE(withRegion.allHoles().empty());
    std::vector<PointPtr> ring = withRegion.allRegions()[0]->points();
    // Four hull corners plus the first one repeated to close the ring.
    EXPECT_EQ(ring.size(), 5u);
    for (const PointPtr& p : {s.a, s.b, s.c, s.d}) EXPECT_NE(std::find(ring.begin(), ring.end(), p), ring.end());
    EXPECT_EQ(std::find(ring.begin(), ring.end(), s.centre), ring.end());
    EXPECT_TRUE(withRegion.hasPoint(s.centre));
    // The input keeps its hole and has no region.
    EXPECT_EQ(s.set.allHoles().size(), 1u);
    EXPECT_TRUE(s.set.allRegions().empty());

    // A set with a region is copied unchanged.
    PointSet again = PointSetModifier::createRegion(withRegion);
    EXPECT_EQ(again.allRegions(), withRegion.allRegions());
}

TEST(PointSetCleanUp, CreateRegionNeedsAnArea)
{
    PointSet line;
    // The points (0, 0) to (3, 3) lie on one diagonal, so their hull has no area to make a region
    // of.
    for (int i = 0; i < 4; ++i) line.addPoint(Point(i, i, 0));
    EXPECT_THROW(PointSetModifier::createRegion(line), common::exception::RuntimeException);
    PointSet none;
    EXPECT_THROW(PointSetModifier::createRegion(none), common::exception::RuntimeException);
}

TEST(PointSetCleanUp, BreaklinesOnRingsAreRemoved)
{
    SquareSet s;
    auto inner = s.set.addPoint(Point(2, 2, 0.0));
    s.set.addRegion(std::make_shared<PointRing>(std::vector<PointPtr>{s.a, s.b, s.c, s.d, s.a}));
    s.set.addHole(std::make_shared<PointRing>(std::vector<PointPtr>{s.centre, inner, s.b, s.centre}));
    s.set.addBreakline(s.b, s.a, true);        // region side, other direction
    s.set.addBreakline(inner, s.centre, true); // hole side
    s.set.addBreakline(s.a, s.c, true);        // diagonal: stays
    PointSet clean = PointSetModifier::cleanUpBreaklines(s.set);
    ASSERT_EQ(clean.allBreaklines().size(), 1u);
    EXPECT_TRUE(clean.hasBreakline(s.a, s.c));
    EXPECT_EQ(s.set.allBreaklines().size(), 3u);

    // Without rings there is no side to match, so the breakline stays.
    PointSet plain;
    auto p = plain.addPoint(Point(0, 0, 0.0)), q = plain.addPoint(Point(1, 0, 0.0));
    plain.addBreakline(p, q, true);
    EXPECT_EQ(PointSetModifier::cleanUpBreaklines(plain).allBreaklines().size(), 1u);
}

TEST(PointSetCleanUp, CopyRegionsAndHolesAppendsSameRings)
{
    SquareSet s;
    auto region = std::make_shared<PointRing>(std::vector<PointPtr>{s.a, s.b, s.c, s.a});
    auto hole = std::make_shared<PointRing>(std::vector<PointPtr>{s.a, s.c, s.d, s.a});
    s.set.addRegion(region);
    s.set.addHole(hole);
    PointSet target;
    // A braced list is evaluated left to right, so the point at (20, 0) is already in the target
    // when the last element looks it up to close the ring.
    auto own = std::make_shared<PointRing>(
        std::vector<PointPtr>{target.addPoint(Point(20, 0, 0.0)), target.addPoint(Point(30, 0, 0.0)),
                              target.addPoint(Point(30, 9, 0.0)), target.findPointsAt(Point2D(20, 0)).front()});
    target.addRegion(own);
    PointSetModifier::copyRegionsAndHoles(s.set, &target);
    ASSERT_EQ(target.allRegions().size(), 2u);
    EXPECT_EQ(target.allRegions()[1], region);
    EXPECT_EQ(target.allHoles(), (std::vector<std::shared_ptr<PointRing>>{hole}));
    // Points come along only through the rings: d is a corner of the hole alone and arrives, while
    // the centre is on neither ring and does not.
    EXPECT_TRUE(target.hasPoint(s.d));
    EXPECT_FALSE(target.hasPoint(s.centre));
}
