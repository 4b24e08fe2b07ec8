/*
 * Sends networks and point sets through conversion, simplification, clipping and ring division,
 * and compares the results with counts worked out by hand or with a second way to the same answer.
 * TinToPointSet turns a network into points, breaklines and rings, and PointSetToTin goes the
 * other way; gridTin and seeded random regions supply the input. Many checks compare objects by
 * address, so they need the conversion to pass on the network's own Point objects, not copies.
 */
#include <gtest/gtest.h>

#include "TinCheck.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <utility>
#include <vector>

#include "TinEditFixtures.h"
#include "common/exception/RuntimeException.h"
#include "tin/core/PointSet.h"
#include "tin/core/Tin.h"
#include "tin/util/PointSetModifier.h"
#include "tin/util/PointSetToTin.h"
#include "tin/util/StopWatch.h"
#include "tin/util/TinToPointSet.h"

using namespace tin::core;
using namespace tin::util;
using namespace tinedit;
using tintest::isConsistent;

namespace {

std::shared_ptr<Point> pt(double x, double y, double z = 0) { return std::make_shared<Point>(x, y, z); }

// All nodes of an n x n unit grid, flat at 0 but for one node at `bump`.
PointSet gridPoints(int n, double bx, double by, double bump)
{
    // There are (n + 1) * (n + 1) nodes, so n = 10 gives 121 points. The bump is placed by exact
    // comparison: bx and by must be whole numbers in 0..n, and a pair such as (-1, -1) matches no
    // node and leaves the grid flat.
    PointSet set;
    for (int i = 0; i <= n; ++i) {
        for (int j = 0; j <= n; ++j) set.addPoint(Point(i, j, (i == bx && j == by) ? bump : 0.0));
    }
    return set;
}

bool hasVertexAt(const Tin& tin, double x, double y, double z)
{
    for (const auto& p : tin.findPointsAt(Point2D(x, y))) {
        if (p->elevation() == z) return true;
    }
    return false;
}

} // namespace

TEST(TinToPointSet, SmallNetworks)
{
    EXPECT_TRUE(TinToPointSet::convert(Tin()).empty());
    EXPECT_TRUE(TinToPointSet::convert(Tin()).allRegions().empty());

    auto a = pt(0, 0), b = pt(1, 0), c = pt(1, 1), d = pt(0, 1);
    Tin one;
    one.addTriangle(a, b, c);
    PointSet s1 = TinToPointSet::convert(one);
    EXPECT_EQ(s1.allPoints().size(), 3u);
    // All three sides of a lone triangle lie on the region's ring, so none is left over as a
    // breakline.
    EXPECT_TRUE(s1.allBreaklines().empty());
    ASSERT_EQ(s1.allRegions().size(), 1u);
    EXPECT_EQ(s1.allRegions()[0]->segmentCount(), 3);
    EXPECT_TRUE(s1.hasPoint(a));

    Tin two;
    two.addTriangle(a, b, c);
    two.addTriangle(a, c, d);
    PointSet s2 = TinToPointSet::convert(two);
    EXPECT_EQ(s2.allPoints().size(), 4u);
    // Two triangles have five different sides: four make the ring and the diagonal a-c is left.
    // Either direction is accepted here.
    ASSERT_EQ(s2.allBreaklines().size(), 1u);
    EXPECT_TRUE(s2.hasBreakline(a, c) || s2.hasBreakline(c, a));
    ASSERT_EQ(s2.allRegions().size(), 1u);
    EXPECT_EQ(s2.allRegions()[0]->segmentCount(), 4);
    EXPECT_TRUE(s2.allHoles().empty());
}

TEST(TinToPointSet, HolesAndNoBreaklineOnARing)
{
    // Without the middle 2 x 2 cells, 12 of 16 cells remain. The outer ring has 16 segments and
    // the inner one 8; the other 48 of the 72 triangle sides pair up into 24 inner ones.
    Tin annulus = gridTin(
        4, 4, [](double x, double y) { return x * y; },
        [](int i, int j) { return !(i >= 1 && i <= 2 && j >= 1 && j <= 2); });
    PointSet set = TinToPointSet::convert(annulus);
    EXPECT_EQ(set.allRegions().size(), 1u);
    EXPECT_EQ(set.allHoles().size(), 1u);
    for (const auto& b : set.allBreaklines()) {
        for (const auto& r : set.allRegions()) EXPECT_FALSE(r->containsBreakline(*b));
        for (const auto& h : set.allHoles()) EXPECT_FALSE(h->containsBreakline(*b));
    }
    // 24 triangles have 48 sides, 24 of them on the two rings.
    EXPECT_EQ(set.allBreaklines().size(), 24u);
}

namespace {

// The conversion as first written: every side a breakline, then the
// breaklines on a region or hole dropped by the clean-up.
PointSet convertBySideAndCleanUp(const Tin& tin)
{
    PointSet result(ContainerType::Quadtree);
    // An edge is recognised by its address, so a side shared by two triangles is added once, when
    // the first of them is met.
    std::set<const Edge*> seen;
    for (const auto& t : tin.allTriangles()) {
        for (int i = 0; i < 3; ++i) result.addPoint(t->point(i));
        for (int i = 0; i < 3; ++i) {
            const auto& e = t->edge(i);
            if (seen.insert(e.get()).second) result.addBreakline(e->point1(), e->point2(), true);
        }
    }
    std::vector<std::shared_ptr<PointRing>> regions, holes;
    tin.regionsAndHoles(regions, holes);
    for (const auto& r : regions) result.addRegion(r);
    for (const auto& h : holes) result.addHole(h);
    return PointSetModifier::cleanUpBreaklines(result);
}

using Rings = std::set<std::vector<const Point*>>;

// Each ring as its cycle of corners, whatever corner it starts from and
// whichever way it runs.
Rings ringSet(const std::vector<std::shared_ptr<PointRing>>& rings)
{
    // The ring must be closed and not empty, since its last point is dropped as the repeat of the
    // first.
    Rings out;
    for (const auto& r : rings) {
        std::vector<const Point*> pts;
        for (const auto& p : r->points()) pts.push_back(p.get());
        pts.pop_back();
        // Starting at the smallest address fixes the start. For corners m, a, b, c with m
        // smallest, the reversed copy is c, b, a, m, and moving its last entry to the front gives
        // m, c, b, a. The lesser of the two lists then stands for both directions.
        std::rotate(pts.begin(), std::min_element(pts.begin(), pts.end()), pts.end());
        std::vector<const Point*> back(pts.rbegin(), pts.rend());
        std::rotate(back.begin(), back.end() - 1, back.end());
        out.insert(std::min(pts, back));
    }
    return out;
}

} // namespace

// About 100,000 triangles, with few and with many holes: the same points,
// breaklines, regions and holes as the conversion by sides and clean-up.
TEST(TinToPointSet, LargeNetworkGivesTheSameSetsAsTheCleanUp)
{
    for (bool manyHoles : {false, true}) {
        SCOPED_TRACE(manyHoles ? "21 holes" : "1 hole");
        const Tin tin = gridTin(
            kLargeGrid, kLargeGrid, [](double x, double y) { return 0.01 * x * y; }, largeHoledGrid(manyHoles));
        const PointSet got = TinToPointSet::convert(tin);
        const PointSet want = convertBySideAndCleanUp(tin);
        std::set<const Point*> gotPoints, wantPoints;
        for (const auto& p : got.allPoints()) gotPoints.insert(p.get());
        for (const auto& p : want.allPoints()) wantPoints.insert(p.get());
        EXPECT_EQ(gotPoints, wantPoints);
        std::set<std::pair<const Point*, const Point*>> gotLines, wantLines;
        // Puts the two ends in one fixed order, so that p-q and q-p give the same key. std::less
        // orders any two pointers, which plain < does not promise for unrelated objects.
        auto ends = [](const Breakline& b) {
            const Point* p = b.point1().get();
            const Point* q = b.point2().get();
            return std::less<const Point*>()(p, q) ? std::make_pair(p, q) : std::make_pair(q, p);
        };
        for (const auto& b : got.allBreaklines()) gotLines.insert(ends(*b));
        for (const auto& b : want.allBreaklines()) wantLines.insert(ends(*b));
        // The set would hide a breakline that occurs twice, so its size is compared with the
        // list's.
        EXPECT_EQ(gotLines.size(), got.allBreaklines().size());
        EXPECT_EQ(gotLines, wantLines);
        // Each breakline is listed at both of its ends and nowhere else.
        std::size_t listed = 0;
        for (const auto& p : got.allPoints()) {
            for (const auto& b : got.findBreaklinesFromPoint(p)) {
                EXPECT_TRUE(b->point1() == p || b->point2() == p);
                ++listed;
            }
        }
        EXPECT_EQ(listed, 2 * gotLines.size());
        EXPECT_EQ(ringSet(got.allRegions()), ringSet(want.allRegions()));
        EXPECT_EQ(ringSet(got.allHoles()), ringSet(want.allHoles()));
        // The two regions are the outer one and the island inside the large hole.
        EXPECT_EQ(got.allRegions().size(), 2u);
        EXPECT_EQ(got.allHoles().size(), manyHoles ? 21u : 1u);
    }
}

namespace {

// Where the triangles, in the order made, first name each corner and side
// (three places a triangle).
struct FirstPlaces {
    // Sorted by serial number, so the order in which allTriangles lists them does not matter. The
    // pointers are plain: the network has to outlive this object.
    std::vector<const Triangle*> made;
    std::map<const void*, std::size_t> at;

    explicit FirstPlaces(const Tin& tin)
    {
        for (const auto& t : tin.allTriangles()) made.push_back(t.get());
        std::sort(made.begin(), made.end(),
                  [](const Triangle* a, const Triangle* b) { return a->serial() < b->serial(); });
        for (std::size_t i = 0; i < made.size(); ++i) {
            for (int k = 0; k < 3; ++k) {
                // emplace leaves an existing entry alone, so the first mention wins. Corner 1 of
                // the triangle at index 2 gets place 3 * 2 + 1 = 7 unless an earlier triangle has
                // named that point.
                at.emplace(made[i]->point(k).get(), 3 * i + k);
                at.emplace(made[i]->edge(k).get(), 3 * i + k);
            }
        }
    }
    // Throws std::out_of_range for a point that is no corner of the network, so a copied point
    // fails the test.
    std::size_t of(const std::shared_ptr<Point>& p) const { return at.at(p.get()); }
};

using Ends = std::pair<const Point*, const Point*>;

// The point set of tin holds its corners in the order first named, then the
// sides off its rings in that order, each as its first triangle runs, and
// its rings in the order of the first places of the first two corners each
// holds.
void expectNetworkOrder(const Tin& tin)
{
    const FirstPlaces first(tin);
    const PointSet set = TinToPointSet::convert(tin);
    const auto points = set.allPoints();
    EXPECT_EQ(points.size(), static_cast<std::size_t>(tin.pointCount()));
    for (std::size_t i = 1; i < points.size(); ++i) {
        EXPECT_LT(first.of(points[i - 1]), first.of(points[i]));
    }

    // Holds each ring side in both directions, so that one lookup finds it whichever way a
    // triangle runs.
    std::set<Ends> onRings;
    const std::vector<std::vector<std::shared_ptr<PointRing>>> ringLists = {set.allRegions(), set.allHoles()};
    for (const auto& rings : ringLists) {
        // Starts again for each list: regions are in order among themselves, and so are holes, but
        // no order is asked between the two.
        std::pair<std::size_t, std::size_t> before(0, 0);
        for (const auto& r : rings) {
            std::vector<std::shared_ptr<Point>> c = r->points();
            // A closed ring of three corners has four points. A failed ASSERT leaves this helper,
            // not the calling test, and needs the helper to return void.
            ASSERT_GE(c.size(), 4u);
            ASSERT_EQ(c.front(), c.back());
            c.pop_back();
            for (std::size_t i = 0; i < c.size(); ++i) {
                const Point* a = c[i].get();
                const Point* b = c[(i + 1) % c.size()].get();
                onRings.insert({a, b});
                onRings.insert({b, a});
            }
            // Pairs compare by first corner, then second, so rings that start at the same corner
            // are ordered by their next one.
            const std::pair<std::size_t, std::size_t> key(first.of(c[0]), first.of(c[1]));
            EXPECT_LE(before, key);
            before = key;
        }
    }

    std::vector<Ends> want;
    for (std::size_t i = 0; i < first.made.size(); ++i) {
        const Triangle& t = *first.made[i];
        for (int k = 0; k < 3; ++k) {
            const Edge& e = *t.edge(k);
            // A side first named at another place is handled there, so each side is taken up once.
            if (first.at.at(&e) != 3 * i + k) continue;
            // Finds the corners that the side joins without assuming how side numbers relate to
            // corner numbers. At j = 2 the second corner is point(3), which has to mean corner 0
            // for the closing side to be found.
            for (int j = 0; j < 3; ++j) {
                const Ends run(t.point(j).get(), t.point(j + 1).get());
                const bool joins = (run.first == e.point1().get() && run.second == e.point2().get()) ||
                                   (run.first == e.point2().get() && run.second == e.point1().get());
                // The direction stored is the triangle's, not that of the edge's point1 and
                // point2, so the final comparison tests direction as well as order and number.
                if (joins && !onRings.count(run)) want.push_back(run);
            }
        }
    }
    std::vector<Ends> got;
    for (const auto& b : set.allBreaklines()) got.emplace_back(b->point1().get(), b->point2().get());
    EXPECT_EQ(got, want);
}

// A region of 12 corners round (ox, oy) with a square hole, 150 points and
// 3 breaklines across it.
PointSet randomRegion(unsigned seed, double ox, double oy)
{
    // One generator feeds all the draws, so adding or moving a draw changes the figures after it
    // for the same seed.
    std::mt19937 rng(seed);
    auto uniform = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
    const double pi = std::acos(-1.0);
    PointSet set;
    auto ringOf = [&](const std::vector<Point>& corners) {
        std::vector<std::shared_ptr<Point>> ring;
        for (const Point& c : corners) ring.push_back(set.addPoint(c));
        ring.push_back(ring.front());
        return std::make_shared<PointRing>(ring);
    };
    std::vector<Point> outer;
    for (int i = 0; i < 12; ++i) {
        // Corner i stays within its own twelfth of the circle, e.g. 63 to 87 degrees for i = 2.
        // Neighbouring corners are thus at least 6 degrees apart and come in angular order, so the
        // outline does not cross itself.
        const double a = (i + uniform(0.1, 0.9)) * 2 * pi / 12, r = uniform(40, 50);
        outer.emplace_back(ox + r * std::cos(a), oy + r * std::sin(a), uniform(5, 9));
    }
    set.addRegion(ringOf(outer));
    const double hx = ox + uniform(-5, 5), hy = oy + uniform(-5, 5);
    set.addHole(ringOf(
        {Point(hx - 3, hy - 3, 6), Point(hx + 3, hy - 3, 6), Point(hx + 3, hy + 3, 7), Point(hx - 3, hy + 3, 7)}));
    for (int i = 0; i < 150; ++i) {
        const double a = uniform(0, 2 * pi), r = uniform(10, 38);
        set.addPoint(Point(ox + r * std::cos(a), oy + r * std::sin(a), uniform(5, 9)));
    }
    for (int i = 0; i < 3; ++i) {
        const double a = uniform(0, pi), r = uniform(15, 35), cx = ox + 10 * (i - 1);
        set.addBreakline(set.addPoint(Point(cx - r * std::cos(a), oy - r * std::sin(a), uniform(5, 9))),
                         set.addPoint(Point(cx + r * std::cos(a), oy + r * std::sin(a), uniform(5, 9))), true);
    }
    return set;
}

} // namespace

// Grids with holes (two of them meeting at a corner), the large grid, and
// plain and quality TINs of random regions with holes and breaklines, some
// at survey coordinates.
TEST(TinToPointSet, FollowsTheNetworksOwnOrder)
{
    {
        SCOPED_TRACE("holes meeting at a corner");
        // Cells (4, 4) and (5, 5) touch at node (5, 5) alone, so the hole boundary passes that
        // node twice. Cells (8, 2) and (8, 3) form a separate hole.
        expectNetworkOrder(gridTin(
            12, 9, [](double x, double y) { return x - 0.5 * y; },
            [](int i, int j) { return !((i == 4 && j == 4) || (i == 5 && j == 5) || (i == 8 && j >= 2 && j <= 3)); }));
    }
    {
        SCOPED_TRACE("large grid");
        expectNetworkOrder(gridTin(
            kLargeGrid, kLargeGrid, [](double x, double y) { return 0.01 * x * y; }, largeHoledGrid(true)));
    }
    for (unsigned seed = 1; seed <= 4; ++seed) {
        // Odd seeds are moved to large coordinates, where a double has fewer digits left for the
        // fraction; even seeds stay round the origin.
        const PointSet set = randomRegion(seed, seed % 2 ? 512375 : 0, seed % 2 ? 5212350 : 0);
        for (bool quality : {false, true}) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << (quality ? " quality" : " plain"));
            expectNetworkOrder(PointSetToTin::convertCleanPointSet(set, false, quality));
        }
    }
}

TEST(TinToPointSet, RoundTripKeepsTheSurface)
{
    const Tin tin = gridTin(
        5, 4, [](double x, double y) { return std::sin(x) + 0.3 * y * y; },
        [](int i, int j) { return !(i >= 3 && j >= 2); });
    const PointSet set = TinToPointSet::convert(tin);
    const Tin back = PointSetToTin::convertCleanPointSet(set, false, false);
    EXPECT_TRUE(isConsistent(back));
    // Each side of the network is passed on as a breakline or a ring segment, so the triangulation
    // has no free choice left and must return the same 32 triangles' worth of cells.
    EXPECT_EQ(back.allTriangles().size(), tin.allTriangles().size());
    EXPECT_NEAR(planeArea(back), planeArea(tin), 1e-9 * planeArea(tin));
    EXPECT_NEAR(volume(back), volume(tin), 1e-9 * std::fabs(volume(tin)));
    for (double x = 0.05; x < 5; x += 0.37) {
        for (double y = 0.05; y < 4; y += 0.41) {
            double z = 0;
            // Samples in the missing corner, such as (3.38, 2.51), have no elevation in the
            // original and are passed over.
            if (!tin.interpolatedElevation(Point2D(x, y), &z)) continue;
            EXPECT_TRUE(sameSurfaceAt(tin, back, x, y, 1e-9)) << x << " " << y;
        }
    }
}

TEST(TinSimplify, BumpIsInsertedFirstAndNothingIsPrinted)
{
    const PointSet set = gridPoints(10, 5, 5, 5);
    // Capture lasts until the two GetCaptured calls. A failure reported in between is itself
    // written to the captured stdout, so it would also break the check for empty output.
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    const Tin first = PointSetToTin::convertToSimplifiedTin(set, 5);
    EXPECT_TRUE(isConsistent(first));
    // The argument's type selects the stopping rule: the integer 5 above is a number of points,
    // the double 1.0 a permitted error.
    const Tin byError = PointSetToTin::convertToSimplifiedTin(set, 1.0);
    EXPECT_TRUE(isConsistent(byError));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // The four corners of the grid and the bump, the point that a surface through the corners
    // misses by most.
    EXPECT_EQ(first.pointCount(), 5);
    EXPECT_TRUE(hasVertexAt(first, 5, 5, 5));
    EXPECT_TRUE(hasVertexAt(byError, 5, 5, 5));
    EXPECT_NEAR(planeArea(byError), 100, 1e-9);
}

TEST(TinSimplify, StopsAtOnceWhenNothingIsMissed)
{
    const PointSet flat = gridPoints(6, -1, -1, 0);
    const Tin byError = PointSetToTin::convertToSimplifiedTin(flat, 0.01);
    EXPECT_TRUE(isConsistent(byError));
    // The four corners already carry the flat surface, so none of the other 45 points is off by
    // more than 0.01.
    EXPECT_EQ(byError.pointCount(), 4);
    EXPECT_EQ(PointSetToTin::convertToSimplifiedTin(flat, 4).pointCount(), 4);
    EXPECT_THROW(PointSetToTin::convertToSimplifiedTin(flat, -1.0), common::exception::RuntimeException);
}

TEST(TinSimplify, TargetAboveThePointsEndsWithEveryPoint)
{
    PointSet set;
    for (int i = 0; i <= 4; ++i) {
        for (int j = 0; j <= 4; ++j) set.addPoint(Point(i, j, std::cos(i + 2.0 * j)));
    }
    // The set has 5 x 5 = 25 points; a target that cannot be met is no error, and insertion ends
    // once they are used up.
    const Tin tin = PointSetToTin::convertToSimplifiedTin(set, 1000);
    EXPECT_TRUE(isConsistent(tin));
    EXPECT_EQ(tin.pointCount(), 25);
    EXPECT_NEAR(planeArea(tin), 16, 1e-9);
}

// Two bumps of the same height on a flat grid tie: the one that comes first
// in the set is taken, whichever it is and wherever its object lies.
TEST(TinSimplify, EqualErrorsGoToThePointFirstInTheSet)
{
    for (const bool lowFirst : {true, false}) {
        SCOPED_TRACE(lowFirst ? "bump at (3, 3) first" : "bump at (7, 7) first");
        PointSet set;
        const double first = lowFirst ? 3 : 7;
        // The bumps go in ahead of the flat nodes, in the order under test. The loop below leaves
        // both places out, so that neither gets a second point at height 0.
        set.addPoint(Point(first, first, 2.0));
        set.addPoint(Point(10 - first, 10 - first, 2.0));
        for (int i = 0; i <= 10; ++i) {
            for (int j = 0; j <= 10; ++j) {
                if ((i != 3 || j != 3) && (i != 7 || j != 7)) set.addPoint(Point(i, j, 0.0));
            }
        }
        // Four corners and a target of 5 leave room for a single insertion, so the tie has to be
        // decided.
        const Tin tin = PointSetToTin::convertToSimplifiedTin(set, 5);
        EXPECT_EQ(tin.pointCount(), 5);
        EXPECT_TRUE(hasVertexAt(tin, first, first, 2));
        EXPECT_FALSE(hasVertexAt(tin, 10 - first, 10 - first, 2));
    }
}

TEST(PointSetModifierClip, WholePolygonKeepsPointsAndBreaklines)
{
    // No region is added here; the one expected at the end is supplied by the clip.
    PointSet set;
    auto a = set.addPoint(Point(0, 0, 0));
    set.addPoint(Point(4, 0, 0));
    auto c = set.addPoint(Point(4, 4, 0));
    set.addPoint(Point(0, 4, 0));
    set.addPoint(Point(1, 2, 1));
    set.addBreakline(a, c, false);
    const Polygon all{Point2D(-1, -1), Point2D(5, -1), Point2D(5, 5), Point2D(-1, 5)};
    PointSet clipped = PointSetModifier::clipByPolygon(set, all);
    EXPECT_EQ(clipped.allPoints().size(), 5u);
    EXPECT_EQ(clipped.allBreaklines().size(), 1u);
    EXPECT_EQ(clipped.allRegions().size(), 1u);
}

TEST(PointSetModifierClip, SmallerPolygonDropsBreaklinesLeavingIt)
{
    PointSet set;
    for (int i = 0; i <= 4; ++i) {
        for (int j = 0; j <= 4; ++j) set.addPoint(Point(i, j, i + j));
    }
    auto inside = set.findPointsAt(Point2D(1, 1)).front();
    auto inside2 = set.findPointsAt(Point2D(2, 1)).front();
    auto outside = set.findPointsAt(Point2D(4, 4)).front();
    set.addBreakline(inside, inside2, false);
    set.addBreakline(set.findPointsAt(Point2D(1, 2)).front(), outside, false);
    // Nodes 0 to 2 in each direction fall inside, and no node lies on this outline. The line from
    // (1, 2) to (4, 4) starts inside and ends outside; it is dropped whole, not cut.
    const Polygon half{Point2D(-0.5, -0.5), Point2D(2.5, -0.5), Point2D(2.5, 2.5), Point2D(-0.5, 2.5)};
    PointSet clipped = PointSetModifier::clipByPolygon(set, half);
    EXPECT_TRUE(clipped.hasPoint(inside));
    EXPECT_FALSE(clipped.hasPoint(outside));
    ASSERT_EQ(clipped.allBreaklines().size(), 1u);
    EXPECT_TRUE(clipped.hasBreakline(inside, inside2));
    EXPECT_EQ(clipped.allRegions().size(), 1u);
}

TEST(PointSetModifierDivide, BreaklinesOnTheOutlineAreDropped)
{
    PointSet set;
    auto p0 = set.addPoint(Point(0, 0, 0));
    auto p1 = set.addPoint(Point(4, 0, 4));
    auto p2 = set.addPoint(Point(4, 4, 4));
    auto p3 = set.addPoint(Point(0, 4, 0));
    set.addRegion(std::make_shared<PointRing>(std::vector<std::shared_ptr<Point>>{p0, p1, p2, p3, p0}));
    // One line runs with the ring and the other against it, so both directions are covered.
    set.addBreakline(p0, p1, false);
    set.addBreakline(p2, p1, false);
    const Tin reference = gridTin(4, 4, [](double x, double) { return x; });
    PointSet divided = PointSetModifier::divideRegionsAndHolesWithBreaklines(set, reference);
    EXPECT_TRUE(divided.allBreaklines().empty());
    ASSERT_EQ(divided.allRegions().size(), 1u);
    EXPECT_EQ(divided.allRegions()[0]->segmentCount(), 4);
    EXPECT_TRUE(divided.allHoles().empty());
}

TEST(PointSetModifierDivide, CrossingBreaklineAddsAnOutlineVertex)
{
    PointSet set;
    auto p0 = set.addPoint(Point(0, 0, 0));
    auto p1 = set.addPoint(Point(4, 0, 4));
    auto p2 = set.addPoint(Point(4, 4, 4));
    auto p3 = set.addPoint(Point(0, 4, 0));
    auto in = set.addPoint(Point(2, 2, 2));
    auto out = set.addPoint(Point(6, 2, 6));
    set.addRegion(std::make_shared<PointRing>(std::vector<std::shared_ptr<Point>>{p0, p1, p2, p3, p0}));
    // The line leaves the square through the side x = 4, at (4, 2). Its own heights and the
    // reference plane z = x both give 4 there, and the ring grows from four segments to five.
    set.addBreakline(in, out, false);
    const Tin reference = gridTin(8, 4, [](double x, double) { return x; });
    PointSet divided = PointSetModifier::divideRegionsAndHolesWithBreaklines(set, reference);
    ASSERT_EQ(divided.allRegions().size(), 1u);
    const auto ring = divided.allRegions()[0];
    EXPECT_EQ(ring->segmentCount(), 5);
    bool crossing = false;
    for (const auto& p : ring->points()) {
        if (p->x() == 4 && p->y() == 2) crossing = p->elevation() == 4;
    }
    EXPECT_TRUE(crossing);
    EXPECT_EQ(divided.allBreaklines().size(), 1u);
}

TEST(StopWatch, WritesLabelsAndTimes)
{
    std::ostringstream os;
    StopWatch& w = StopWatch::instance();
    w.setStream(&os);
    w.start("go");
    w.displayElapsed("mid");
    w.stop("end");
    // The watch is a shared instance, so its stream must be set back before os is destroyed;
    // otherwise it would keep a pointer to a dead stream.
    w.setStream(&std::cout);
    std::istringstream in(os.str());
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "go");
    long long total = 0, step = 0;
    std::string label;
    in >> total >> step >> label;
    // Nothing was read before this first reading, so both figures are equal.
    EXPECT_EQ(total, step);
    EXPECT_EQ(label, "mid");
    in >> total >> step >> label;
    EXPECT_EQ(label, "end");
    EXPECT_GE(total, step);
    EXPECT_GE(w.elapsedTime(), 0);
}
