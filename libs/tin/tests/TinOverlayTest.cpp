/*
 * Tests what happens when one triangle surface is laid over another: add keeps the higher, sub the
 * lower, the overwrite calls keep the common ground at the second surface's elevations, and
 * calculateDifferences gives the volumes between the two. Many checks are balances of area and
 * volume instead of listed triangles: where both surfaces lie, add and sub together must hold both
 * volumes. Random, turned, stepped and equal surfaces supply the inputs. Failures are covered too:
 * some exceptions lower the ok flag, others pass through to the caller.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "OverlayTestSupport.h"
#include <geos/util/TopologyException.h>
#include <meshworker/TriangleProcessError.h>

#include "TinCheck.h"
#include "tin/core/MagnitudeRelationException.h"
#include "tin/core/AssertError.h"
#include "util/OverlayRegions.h"
#include "tin/util/PolygonToTin.h"
#include "tin/util/TinModifier.h"
#include "util/TinOverlay.h"

using namespace tin::core;
using namespace tin::util;
using overlaytest::grid;

namespace {

double wave(double x, double y) { return 3 + std::sin(0.7 * x) + 0.5 * std::cos(0.9 * y); }

using tintest::isConsistent;
using tintest::planeArea;

// Random elevations on a grid; the same seed gives the same surface.
Tin randomGrid(int n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> z(-2, 2);
    std::vector<double> values((n + 1) * (n + 1));
    for (double& v : values) v = z(gen);
    return grid(0, 0, 10, 10, n, [&](double x, double y) {
        // Gets the node index back from the coordinate: with n = 6 the third node lies at x =
        // 3.33, and x * 6 / 10 gives about 2. Truncating a 1.9999999 would pick the neighbour's
        // value, hence the rounding. This fits just a grid that runs from 0 to 10.
        const int i = static_cast<int>(std::lround(x * n / 10));
        const int j = static_cast<int>(std::lround(y * n / 10));
        return values[i * (n + 1) + j];
    });
}

struct Differences {
    bool ok = false;
    // 99 is not a volume these tests expect, so it shows afterwards whether the call wrote its
    // outputs.
    double above = 99;
    double below = 99;
};

Differences differences(const Tin& a, const Tin& b)
{
    Differences d;
    // Where b is higher than a the volume goes to above as a positive number, where it is lower to
    // below as a negative one.
    TinModifier::calculateDifferences(a, b, &d.ok, &d.above, &d.below);
    return d;
}

using Corners = std::array<double, 9>;

// The triangles as sorted corner coordinates: equal sets are the same TIN
// whatever the objects.
std::set<Corners> cornerSet(const Tin& tin)
{
    std::set<Corners> s;
    for (const auto& t : tin.allTriangles()) {
        std::array<std::array<double, 3>, 3> c;
        for (int i = 0; i < 3; ++i) c[i] = {t->point(i)->x(), t->point(i)->y(), t->point(i)->elevation()};
        // Ordering by x, then y, then elevation removes the start corner and the direction of the
        // triangle. The set also drops duplicates, so two triangles on the same corners count
        // once.
        std::sort(c.begin(), c.end());
        s.insert({c[0][0], c[0][1], c[0][2], c[1][0], c[1][1], c[1][2], c[2][0], c[2][1], c[2][2]});
    }
    return s;
}

// A 10 x 10 terrain of two sheets: x up to 5 at elevation 0, beyond at 1,
// meeting in a vertical step along x = 5 where each sheet has points of its
// own. The variant allocates the points and triangles in another order,
// with blocks of other sizes between them, and adds them in another order.
Tin steppedTerrain(int variant)
{
    // Being static, the blocks stay allocated between calls, so their memory is not handed out
    // again to the points of later variants.
    static std::vector<std::unique_ptr<char[]>> noise;
    std::vector<std::array<std::shared_ptr<Point>, 3>> corners;
    for (int k = 0; k < 2; ++k) {
        // Even variants build the right sheet first, odd ones the left: for k = 0 and variant 1
        // this compares true with false, so right is false.
        const bool right = (k == 0) == (variant % 2 == 0);
        const double x0 = right ? 5 : 0;
        const double z = right ? 1 : 0;
        std::vector<std::shared_ptr<Point>> p(36);
        for (int n = 0; n < 36; ++n) {
            // Two variants in each four allocate the nodes from last to first. The position
            // follows from m, not from the order n of allocation.
            const int m = variant % 4 >= 2 ? 35 - n : n;
            noise.emplace_back(new char[8 + (variant * 37 + n * 11) % 200]);
            // m / 6 is a whole-number division and gives the column, m % 6 the row: node 13 of the
            // left sheet is at (2, 2). Both sheets have nodes at x = 5, at elevations 0 and 1,
            // which makes the vertical step.
            p[m] = std::make_shared<Point>(x0 + m / 6, 2.0 * (m % 6), z);
        }
        for (int i = 0; i < 5; ++i) {
            for (int j = 0; j < 5; ++j) {
                const auto& a = p[6 * i + j];
                const auto& b = p[6 * (i + 1) + j];
                const auto& c = p[6 * (i + 1) + j + 1];
                const auto& d = p[6 * i + j + 1];
                corners.push_back({a, b, c});
                corners.push_back({a, c, d});
            }
        }
    }
    std::mt19937 shuffle(static_cast<unsigned>(variant));
    std::shuffle(corners.begin(), corners.end(), shuffle);
    Tin tin;
    for (const auto& c : corners) tin.addTriangle(c[0], c[1], c[2]);
    return tin;
}

} // namespace

TEST(CutAndFillTest, RaisedCopyIsAllFill)
{
    Tin a = grid(0, 0, 10, 10, 4, wave);
    Tin b = grid(0, 0, 10, 10, 4, [](double x, double y) { return wave(x, y) + 2; });
    Differences d = differences(a, b);
    EXPECT_TRUE(d.ok);
    EXPECT_NEAR(d.above, 200, 1e-9);
    EXPECT_EQ(d.below, 0);
    Differences same = differences(a, a);
    EXPECT_TRUE(same.ok);
    EXPECT_EQ(same.above, 0);
    EXPECT_NEAR(same.below, 0, 1e-12);
}

TEST(CutAndFillTest, CrossingPlanesGiveTwoWedges)
{
    Tin flat = grid(0, 0, 10, 10, 4, [](double, double) { return 0.0; });
    Tin slope = grid(0, 0, 10, 10, 5, [](double x, double) { return x - 5; });
    Differences d = differences(flat, slope);
    EXPECT_TRUE(d.ok);
    // The slope is 0 at x = 5 and 5 at x = 10, a wedge of 5 * 5 / 2 * 10 = 125, with its mirror
    // image below. The slope's cells are 2 wide and have no grid line at x = 5, so the crossing
    // has to be cut through its triangles.
    EXPECT_NEAR(d.above, 125, 1e-9);
    EXPECT_NEAR(d.below, -125, 1e-9);
}

TEST(CutAndFillTest, OnlyCommonGroundCounts)
{
    Tin a = grid(0, 0, 10, 10, 4, [](double, double) { return 1.0; });
    Tin b = grid(5, 5, 15, 15, 3, [](double, double) { return 3.0; });
    Differences d = differences(a, b);
    EXPECT_TRUE(d.ok);
    EXPECT_NEAR(d.above, 50, 1e-9); // 5 x 5 overlap, 2 higher
    EXPECT_EQ(d.below, 0);
}

TEST(TinOverlayTest, AddAndSubSplitTheVolumes)
{
    for (unsigned seed : {1u, 2u, 3u}) {
        Tin a = randomGrid(6, seed);
        Tin b = randomGrid(5, seed + 100);
        bool okAdd = false, okSub = false;
        Tin added = TinModifier::add(a, b, &okAdd);
        EXPECT_TRUE(isConsistent(added));
        Tin subbed = TinModifier::sub(a, b, &okSub);
        EXPECT_TRUE(isConsistent(subbed));
        ASSERT_TRUE(okAdd);
        ASSERT_TRUE(okSub);
        EXPECT_TRUE(isConsistent(added));
        EXPECT_TRUE(isConsistent(subbed));
        // At each point the higher and the lower elevation add up to both, so over the same square
        // the two results hold the volumes of both inputs. The constant 1e-9 in the tolerance
        // matters when random volumes nearly cancel.
        const double expected = tinVolume(a) + tinVolume(b);
        EXPECT_NEAR(tinVolume(added) + tinVolume(subbed), expected, 1e-9 * std::abs(expected) + 1e-9) << seed;
        EXPECT_NEAR(planeArea(added), 100, 1e-9);
        EXPECT_NEAR(planeArea(subbed), 100, 1e-9);
        // The higher surface never lies below either input.
        for (double x : {0.3, 2.7, 5.1, 8.9}) {
            for (double y : {0.4, 4.4, 9.6}) {
                // Errors of opposite sign in the two results could cancel in the sum of volumes,
                // so elevations are compared point by point as well.
                double za = 0, zb = 0, zr = 0, zs = 0;
                ASSERT_TRUE(a.interpolatedElevation(Point2D(x, y), &za));
                ASSERT_TRUE(b.interpolatedElevation(Point2D(x, y), &zb));
                ASSERT_TRUE(added.interpolatedElevation(Point2D(x, y), &zr));
                ASSERT_TRUE(subbed.interpolatedElevation(Point2D(x, y), &zs));
                EXPECT_NEAR(zr, std::max(za, zb), 1e-9);
                EXPECT_NEAR(zs, std::min(za, zb), 1e-9);
            }
        }
    }
}

TEST(TinOverlayTest, PartialOverlapVolumesMatchCutAndFill)
{
    Tin a = randomGrid(9, 7);
    Tin b = grid(3.2, -1.7, 12.2, 7.3, 6, [](double x, double y) { return std::sin(x) * std::cos(0.5 * y); });
    bool okAdd = false, okSub = false;
    Tin added = TinModifier::add(a, b, &okAdd);
    EXPECT_TRUE(isConsistent(added));
    Tin subbed = TinModifier::sub(a, b, &okSub);
    EXPECT_TRUE(isConsistent(subbed));
    Differences d = differences(a, b);
    ASSERT_TRUE(okAdd && okSub && d.ok);
    EXPECT_TRUE(isConsistent(added));
    EXPECT_TRUE(isConsistent(subbed));
    EXPECT_GT(d.above, 0);
    EXPECT_LT(d.below, 0);
    // Outside the common ground both results are the first TIN.
    const double expected = 2 * tinVolume(a) + d.above + d.below;
    // add changes the first volume by above and sub changes it by below, which is negative. What
    // sticks out of the first square, as the second reaches to x = 12.2 and y = -1.7, counts in
    // neither.
    EXPECT_NEAR(tinVolume(added) + tinVolume(subbed), expected, 1e-9 * std::abs(expected));
    EXPECT_NEAR(tinVolume(added) - tinVolume(a), d.above, 1e-9 * std::abs(tinVolume(a)));
    EXPECT_NEAR(planeArea(added), 100, 1e-9);
}

TEST(TinOverlayTest, SurveyCoordinatesNearlyParallelSurfaces)
{
    // Far from the origin, rounding makes the triangles around a corner of
    // the merged triangulation see slightly different elevations; the
    // crossing lines must still close.
    const double x0 = 500000, y0 = 4000000;
    std::mt19937 gen(21);
    std::uniform_real_distribution<double> z(-2, 2), shift(-3, 3);
    const int na = 20, nb = 17;
    std::vector<double> va((na + 1) * (na + 1)), vb((nb + 1) * (nb + 1));
    for (double& v : va) v = z(gen);
    for (double& v : vb) v = z(gen);
    // The second square is 8 wide and its origin moves by up to 3 either way, so it can stick out
    // of the first. The results still have to cover the first one's area of 100.
    const double ox = x0 + shift(gen), oy = y0 + shift(gen);
    Tin a = grid(x0, y0, x0 + 10, y0 + 10, na, [&](double x, double y) {
        // The origin is taken off before scaling, so the index is computed from numbers between
        // about 0 and 10 and rounding finds the node reliably.
        return va[std::lround((x - x0) * na / 10) * (na + 1) + std::lround((y - y0) * na / 10)];
    });
    Tin b = grid(ox, oy, ox + 8, oy + 8, nb, [&](double x, double y) {
        return vb[std::lround((x - ox) * nb / 8) * (nb + 1) + std::lround((y - oy) * nb / 8)];
    });
    bool okAdd = false, okSub = false;
    Tin added = TinModifier::add(a, b, &okAdd);
    EXPECT_TRUE(isConsistent(added));
    Tin subbed = TinModifier::sub(a, b, &okSub);
    EXPECT_TRUE(isConsistent(subbed));
    Differences d = differences(a, b);
    ASSERT_TRUE(okAdd && okSub && d.ok);
    EXPECT_TRUE(isConsistent(added));
    EXPECT_TRUE(isConsistent(subbed));
    // Neighbouring doubles near y = 4000000 are about 5e-10 apart, so the bound is 1e-6 here
    // instead of the 1e-9 used near the origin.
    EXPECT_NEAR(planeArea(added), 100, 1e-6);
    EXPECT_NEAR(planeArea(subbed), 100, 1e-6);
    const double expected = 2 * tinVolume(a) + d.above + d.below;
    EXPECT_NEAR(tinVolume(added) + tinVolume(subbed), expected, 1e-6);
}

namespace {

// Grid with jittered inner vertices, turned by an angle about its centre,
// random elevations and a few cells left out as holes.
Tin irregularGrid(std::mt19937& gen, double cx, double cy, double size, int n, double angle, int holes)
{
    std::uniform_real_distribution<double> u(-1, 1);
    const int m = n + 1;
    std::vector<double> px(m * m), py(m * m), pz(m * m);
    for (int i = 0; i <= n; ++i) {
        for (int j = 0; j <= n; ++j) {
            double x = -size / 2 + size * i / n, y = -size / 2 + size * j / n;
            // Border nodes are left alone, so the outline stays a square. An inner node moves by
            // at most 0.15 of a cell along each axis, so neighbours close up by 0.3 at most and no
            // triangle turns over.
            if (i > 0 && i < n && j > 0 && j < n) {
                x += 0.15 * size / n * u(gen);
                y += 0.15 * size / n * u(gen);
            }
            const int k = i * m + j;
            px[k] = cx + x * std::cos(angle) - y * std::sin(angle);
            py[k] = cy + x * std::sin(angle) + y * std::cos(angle);
            pz[k] = 2 * u(gen);
        }
    }
    std::uniform_int_distribution<int> pick(0, n * n - 1);
    std::vector<char> skip(n * n, 0);
    for (int h = 0; h < holes; ++h) {
        const int k = pick(gen);
        // k is row * n + column. Border cells are passed over and a cell can be drawn twice, so
        // holes is an upper limit: with n = 5, k = 7 (row 1, column 2) becomes a hole and k = 4
        // (row 0) does not.
        if (k / n > 0 && k / n < n - 1 && k % n > 0 && k % n < n - 1) skip[k] = 1;
    }
    Tin t;
    auto at = [&](int i, int j) { return Point(px[i * m + j], py[i * m + j], pz[i * m + j]); };
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            if (skip[i * n + j]) continue;
            t.addTriangle(at(i, j), at(i + 1, j), at(i + 1, j + 1));
            t.addTriangle(at(i, j), at(i + 1, j + 1), at(i, j + 1));
        }
    }
    return t;
}

} // namespace

TEST(TinOverlayTest, IrregularTinsWithHoles)
{
    // Seed 66 makes a region whose ring passes one point twice.
    for (unsigned seed : {49u, 66u}) {
        std::mt19937 gen(seed);
        std::uniform_real_distribution<double> offset(-4, 4), angle(0, 3.14159);
        // Seed 49 gives 20 and 14 cells a side, seed 66 gives 20 and 5.
        const int na = 5 + seed % 17, nb = 4 + seed % 13;
        // The angle is drawn even where the factor makes it 0, as for seed 49. Seed 66 is
        // divisible by 3 and turns the first grid.
        Tin a = irregularGrid(gen, 0, 0, 10, na, angle(gen) * (seed % 3 == 0), seed % 4);
        // Three draws in three statements: within one argument list the compiler could choose
        // their order, and the same seed would then give other shapes.
        const double turn = angle(gen);
        const double by = offset(gen);
        const double bx = offset(gen);
        Tin b = irregularGrid(gen, bx, by, 7, nb, turn, seed % 3);
        bool okAdd = false, okSub = false;
        Tin added = TinModifier::add(a, b, &okAdd);
        EXPECT_TRUE(isConsistent(added));
        Tin subbed = TinModifier::sub(a, b, &okSub);
        EXPECT_TRUE(isConsistent(subbed));
        Differences d = differences(a, b);
        ASSERT_TRUE(okAdd && okSub && d.ok) << seed;
        EXPECT_TRUE(isConsistent(added)) << seed;
        EXPECT_TRUE(isConsistent(subbed)) << seed;
        // The first TIN can have holes, so its own area is the measure: the overlay may neither
        // fill a hole from the second TIN nor lose ground beside one.
        EXPECT_NEAR(planeArea(added), planeArea(a), 1e-9 * planeArea(a)) << seed;
        EXPECT_NEAR(planeArea(subbed), planeArea(a), 1e-9 * planeArea(a)) << seed;
        const double expected = 2 * tinVolume(a) + d.above + d.below;
        EXPECT_NEAR(tinVolume(added) + tinVolume(subbed), expected, 1e-7 * (1 + std::abs(expected))) << seed;
    }
}

TEST(TinOverlayTest, AddingBelowGivesBackTheFirstSurface)
{
    Tin a = grid(0, 0, 10, 10, 8, wave);
    Tin b = grid(3, 3, 7, 7, 3, [](double, double) { return -5.0; });
    bool ok = false;
    Tin taken, addedT, removedT;
    Tin result = TinModifier::add(a, b, &ok, &taken, &addedT, &removedT);
    EXPECT_TRUE(isConsistent(result));
    ASSERT_TRUE(ok);
    EXPECT_TRUE(isConsistent(result));
    EXPECT_NEAR(tinVolume(result), tinVolume(a), 1e-9 * tinVolume(a));
    EXPECT_NEAR(planeArea(result), 100, 1e-9);
    // The second surface at -5 is below the first all over, so none of its triangles may be taken,
    // and the call still succeeds.
    EXPECT_TRUE(taken.empty());
    // Re-created triangles on the same corners count as neither added nor removed.
    EXPECT_TRUE(addedT.empty());
    EXPECT_TRUE(removedT.empty());
    // Outside the overlap box the first TIN's own triangles remain.
    int same = 0;
    // Asks with the input's own triangle objects, so this counts triangles that went through
    // untouched and not equal ones made anew.
    for (const auto& t : a.allTriangles()) same += result.containsTriangle(t);
    EXPECT_GT(same, 0);
}

TEST(TinOverlayTest, AddRaisesOnlyTheOverlap)
{
    Tin a = grid(0, 0, 10, 10, 5, [](double, double) { return 0.0; });
    Tin b = grid(2, 2, 6, 6, 2, [](double, double) { return 1.0; });
    bool ok = false;
    Tin taken, addedT, removedT;
    Tin result = TinModifier::add(a, b, &ok, &taken, &addedT, &removedT);
    EXPECT_TRUE(isConsistent(result));
    ASSERT_TRUE(ok);
    EXPECT_TRUE(isConsistent(result));
    EXPECT_TRUE(isConsistent(taken));
    EXPECT_TRUE(isConsistent(addedT));
    EXPECT_TRUE(isConsistent(removedT));
    EXPECT_NEAR(tinVolume(result), 16, 1e-9);
    EXPECT_NEAR(planeArea(taken), 16, 1e-9);
    // Triangles cut around the raised 4 x 4 square are replaced too, so the changed ground can
    // exceed 16, but what is added has to cover as much as what is removed.
    EXPECT_NEAR(planeArea(addedT), planeArea(removedT), 1e-9);
    EXPECT_GT(planeArea(addedT), 16 - 1e-9);
    for (const auto& t : taken.allTriangles()) EXPECT_TRUE(result.containsTriangle(t));

    // Limited to a polygon that misses the raised part: nothing changes.
    Tin far = grid(8, 8, 9, 9, 1, [](double, double) { return 0.0; });
    Tin unchanged = TinModifier::add(a, b, far.geosPolygons(), &ok);
    EXPECT_TRUE(isConsistent(unchanged));
    ASSERT_TRUE(ok);
    EXPECT_NEAR(tinVolume(unchanged), 0, 1e-12);
    // The second TIN's own outline as the limit takes in the whole raised square, so the volume is
    // 16 as without a limit.
    Tin limited = TinModifier::add(a, b, b.geosPolygons(), &ok);
    EXPECT_TRUE(isConsistent(limited));
    ASSERT_TRUE(ok);
    EXPECT_TRUE(isConsistent(limited));
    EXPECT_NEAR(tinVolume(limited), 16, 1e-9);
}

// A region that spans a vertical step of the first TIN takes the first TIN's
// triangles on both sides of the step or on neither: the two sheets are
// neighbours in the plane even though they share no points.
TEST(TinOverlayTest, RegionAcrossAVerticalStepIsTakenWhole)
{
    const Tin first = steppedTerrain(0);
    ASSERT_NEAR(planeArea(first), 100, 1e-9);
    const Tin raised = grid(3, 3, 7, 7, 2, [](double, double) { return 2.0; });
    const Tin lowered = grid(3, 3, 7, 7, 2, [](double, double) { return -1.0; });
    bool ok = false;
    const Tin added = TinModifier::add(first, raised, &ok);
    ASSERT_TRUE(ok);
    EXPECT_TRUE(isConsistent(added));
    EXPECT_NEAR(planeArea(added), 100, 1e-9);
    // The patch covers 16 at elevation 2 and takes 8 from each sheet. Of the right sheet 50 - 8 =
    // 42 remain at elevation 1 and the left adds nothing: 32 + 42 = 74.
    EXPECT_NEAR(tinVolume(added), 16 * 2 + (50 - 8) * 1, 1e-9);
    const Tin subtracted = TinModifier::sub(first, lowered, &ok);
    ASSERT_TRUE(ok);
    EXPECT_TRUE(isConsistent(subtracted));
    EXPECT_NEAR(planeArea(subtracted), 100, 1e-9);
    EXPECT_NEAR(tinVolume(subtracted), 16 * -1 + (50 - 8) * 1, 1e-9);
    // Below the raised patch nothing of the first TIN is left.
    for (const auto& t : added.allTriangles()) {
        const Point2D c = t->getInteriorPoint();
        // The interior point decides, so triangles outside that just touch the patch are not
        // tested.
        if (c.x() > 3 && c.x() < 7 && c.y() > 3 && c.y() < 7) {
            EXPECT_EQ(t->point1()->elevation(), 2.0);
        }
    }
}

// The same overlay of the same TINs, their objects allocated and listed in
// other orders, gives the same TINs: the result and the change outputs.
// The second surface lies between the two sheets of the stepped terrain and
// has a corner 2e-8 beside the step: the thin triangles that the step and
// that corner make lie in both sheets within the triangles' tolerance, and
// which sheet they are read from decides where the surfaces cross.
TEST(TinOverlayTest, ResultDoesNotDependOnTheOrderOfTheObjects)
{
    Tin second;
    const Point centre(5 + 2e-8, 5, 0.5);
    const Point square[4] = {Point(4, 4, 0.5), Point(6, 4, 0.5), Point(6, 6, 0.5), Point(4, 6, 0.5)};
    for (int i = 0; i < 4; ++i) second.addTriangle(square[i], square[(i + 1) % 4], centre);
    std::set<Corners> results[3];
    // Twelve variants go three times through the four combinations of sheet order and node order,
    // with another block pattern and shuffle seed each time.
    for (int variant = 0; variant < 12; ++variant) {
        SCOPED_TRACE(variant);
        const Tin first = steppedTerrain(variant);
        bool ok = false;
        Tin added, removed;
        const Tin result = TinModifier::add(first, second, second.geosPolygons(), &ok, nullptr, &added, &removed);
        ASSERT_TRUE(ok);
        EXPECT_NEAR(planeArea(result), 100, 1e-9);
        const std::set<Corners> now[3] = {cornerSet(result), cornerSet(added), cornerSet(removed)};
        for (int k = 0; k < 3; ++k) {
            // Variant 0 sets the reference, so the comparison has an effect from variant 1 on. The
            // coordinates are compared exactly, without a tolerance.
            if (variant == 0) results[k] = now[k];
            EXPECT_EQ(now[k], results[k]) << k;
        }
    }
}

TEST(TinOverlayTest, OverwriteKeepsOnlyCommonGround)
{
    Tin terrain = grid(0, 0, 10, 10, 6, wave);
    Tin square = grid(2, 3, 6, 8, 2, [](double, double) { return 0.0; });
    bool ok = false;
    Tin cut = TinModifier::overwrite_deleteLonelyRegions(square, terrain, &ok);
    EXPECT_TRUE(isConsistent(cut));
    ASSERT_TRUE(ok);
    EXPECT_TRUE(isConsistent(cut));
    // The result has the ground of the first argument, 4 x 5, and the elevations of the second.
    // The square lies wholly inside the terrain, so both overwrite calls must give the same
    // volume.
    EXPECT_NEAR(planeArea(cut), 20, 1e-9);
    Tin plain = TinModifier::overwrite(square, terrain, &ok);
    EXPECT_TRUE(isConsistent(plain));
    ASSERT_TRUE(ok);
    EXPECT_TRUE(isConsistent(plain));
    EXPECT_NEAR(planeArea(plain), 20, 1e-9);
    EXPECT_NEAR(tinVolume(plain), tinVolume(cut), 1e-9);
    double z = 0, zt = 0;
    ASSERT_TRUE(cut.interpolatedElevation(Point2D(4.1, 5.3), &z));
    ASSERT_TRUE(terrain.interpolatedElevation(Point2D(4.1, 5.3), &zt));
    EXPECT_NEAR(z, zt, 1e-9);
}

TEST(TinOverlayTest, OverwriteWithASecondTinInsideTheFirst)
{
    Tin big = grid(0, 0, 10, 10, 4, [](double, double) { return 0.0; });
    Tin small = grid(3.3, 3.3, 5.3, 5.3, 1, [](double, double) { return 1.0; });
    bool ok = false;
    Tin taken;
    Tin result = TinModifier::overwrite(big, small, &ok, &taken);
    EXPECT_TRUE(isConsistent(result));
    ASSERT_TRUE(ok);
    EXPECT_TRUE(isConsistent(result));
    // The first TIN is the larger one here, yet just the common 2 x 2 square is left, at the
    // second's elevation 1: area 4 and volume 4.
    EXPECT_NEAR(planeArea(result), 4, 1e-9);
    EXPECT_NEAR(tinVolume(result), 4, 1e-9);
    EXPECT_EQ(taken.allTriangles(), result.allTriangles());
}

TEST(TinOverlayTest, NoSharedGround)
{
    Tin a = grid(0, 0, 10, 10, 3, wave);
    Tin b = grid(20, 20, 30, 30, 3, wave);
    bool ok = false;
    Tin added = TinModifier::add(a, b, &ok);
    EXPECT_TRUE(isConsistent(added));
    EXPECT_TRUE(ok);
    EXPECT_TRUE(isConsistent(added));
    EXPECT_EQ(added.allTriangles(), a.allTriangles());
    // The flag is lowered before the next call, as a true left over from the last one would hide a
    // call that does not write it.
    ok = false;
    Tin subbed = TinModifier::sub(a, b, &ok);
    EXPECT_TRUE(isConsistent(subbed));
    EXPECT_TRUE(ok);
    EXPECT_EQ(subbed.allTriangles(), a.allTriangles());
    ok = false;
    // No common ground is a proper result: an empty TIN comes with ok = true, so the flag and not
    // emptiness tells it from a failure.
    EXPECT_TRUE(TinModifier::overwrite(a, b, &ok).empty());
    EXPECT_TRUE(ok);
    Differences d = differences(a, b);
    EXPECT_TRUE(d.ok);
    EXPECT_EQ(d.above, 0);
    EXPECT_EQ(d.below, 0);
    ok = false;
    EXPECT_EQ(TinModifier::add(a, Tin(), &ok).allTriangles(), a.allTriangles());
    EXPECT_TRUE(ok);
}

TEST(TinOverlayTest, DegenerateInputFailsWithoutException)
{
    // Zero-area triangles on one line: no triangulation is possible.
    Tin a, b;
    a.addTriangle(Point(0, 0, 0), Point(1, 0, 0), Point(2, 0, 0));
    b.addTriangle(Point(0.5, 0, 1), Point(1.5, 0, 1), Point(3, 0, 1));
    // Starts as true, so that the failed call can be seen to lower it.
    bool ok = true;
    Tin taken;
    Tin result;
    EXPECT_NO_THROW(result = TinModifier::add(a, b, &ok, &taken));
    EXPECT_FALSE(ok);
    EXPECT_TRUE(result.empty());
    Differences d;
    d.ok = true;
    EXPECT_NO_THROW(TinModifier::calculateDifferences(a, b, &d.ok, &d.above, &d.below));
    EXPECT_FALSE(d.ok);
    // A failed call leaves the volumes as they were, so a caller has to look at ok before using
    // them.
    EXPECT_EQ(d.above, 99);
    EXPECT_EQ(d.below, 99);
}

TEST(TinOverlayTest, TriangulationAndTopologyFailuresAreReported)
{
    Tin a = grid(0, 0, 10, 10, 3, wave);
    Tin b = grid(2, 2, 8, 8, 2, wave);
    // overlayTins runs the selector, so one that throws stands for a failure in the middle of the
    // work. These three types come from triangulation and topology and count as a failed overlay:
    // no exception, ok = false, an empty result.
    const std::vector<RegionSelector> throwing = {
        [](RegionList*, const Tin&, const Tin&) { throw meshworker::TriangleProcessError("engine failed"); },
        [](RegionList*, const Tin&, const Tin&) { throw GeosTopologyError("GEOS contains failed: side location"); },
        [](RegionList*, const Tin&, const Tin&) { throw geos::util::TopologyException("side location conflict"); },
    };
    for (const RegionSelector& selector : throwing) {
        bool ok = true;
        Tin taken, addedT, removedT;
        Tin result;
        EXPECT_NO_THROW(result = overlayTins(a, b, selector, lessOrEqual, true, &ok, &taken, &addedT, &removedT));
        EXPECT_FALSE(ok);
        EXPECT_TRUE(result.empty());
        EXPECT_TRUE(addedT.empty());
        EXPECT_TRUE(removedT.empty());
    }
}

TEST(TinOverlayTest, InternalErrorsReachTheCaller)
{
    Tin a = grid(0, 0, 10, 10, 3, wave);
    Tin b = grid(2, 2, 8, 8, 2, wave);
    // Broken internal checks, ambiguous lookups and violated preconditions
    // are not failed overlays: they pass, and the flag is not written.
    const std::vector<RegionSelector> throwing = {
        [](RegionList*, const Tin&, const Tin&) { throw AssertError("broken check"); },
        [](RegionList*, const Tin&, const Tin&) {
            throw common::exception::MagnitudeRelationException("<", 1e-9, 2e-9);
        },
        [](RegionList*, const Tin&, const Tin&) { throw common::exception::RuntimeException("precondition"); },
    };
    for (const RegionSelector& selector : throwing) {
        bool ok = true;
        EXPECT_ANY_THROW(overlayTins(a, b, selector, lessOrEqual, true, &ok, nullptr, nullptr, nullptr));
        // Still true from before the call: after an exception the flag says nothing about the
        // overlay, and a caller must not read it as success.
        EXPECT_TRUE(ok);
    }
    bool ok = true;
    // The exception type has to survive as well, so a caller can tell a broken check from a
    // violated precondition.
    EXPECT_THROW(overlayTins(a, b, throwing[0], lessOrEqual, true, &ok, nullptr, nullptr, nullptr), AssertError);
}

TEST(TinOverlayTest, EqualSurfacesTakeTheSecond)
{
    Tin a = grid(0, 0, 4, 4, 2, [](double, double) { return 1.0; });
    Tin b = grid(0, 0, 4, 4, 1, [](double, double) { return 1.0; });
    using Operation = Tin (*)(const Tin&, const Tin&, bool*, Tin*, Tin*, Tin*);
    // add and sub are overloaded, so the casts pick the version without polygons. A call through a
    // function pointer has no default arguments, hence the two nullptr below.
    for (Operation op : {static_cast<Operation>(&TinModifier::add), static_cast<Operation>(&TinModifier::sub)}) {
        bool ok = false;
        Tin taken;
        Tin result = (*op)(a, b, &ok, &taken, nullptr, nullptr);
        ASSERT_TRUE(ok);
        EXPECT_TRUE(isConsistent(result));
        // At equal elevations both operations give the ground to the second TIN, so all of the 4 x
        // 4 square is taken whichever one runs.
        EXPECT_NEAR(planeArea(taken), 16, 1e-9);
        EXPECT_NEAR(tinVolume(result), 16, 1e-9);
    }
}

TEST(TinOverlayTest, SelectorPromotesPassingChildren)
{
    // A region list with a failing root whose child passes.
    Point2DIRepository repository;
    auto ring = [&](double x0, double size) {
        std::vector<std::shared_ptr<Point2DI>> pts = {
            repository.add(Point2D(x0, x0)), repository.add(Point2D(x0 + size, x0)),
            repository.add(Point2D(x0 + size, x0 + size)), repository.add(Point2D(x0, x0 + size))};
        // Closes the ring with the first point object itself. x0 serves for x and y, so ring(4, 2)
        // is the square from (4, 4) to (6, 6).
        pts.push_back(pts.front());
        return std::make_shared<Point2DIRing>(pts);
    };
    auto outer = std::make_shared<Point2DIRingTree>(ring(0, 10));
    auto inner = std::make_shared<Point2DIRingTree>(ring(4, 2));
    outer->addChildRing(inner);
    Tin low = grid(0, 0, 10, 10, 2, [](double, double) { return 0.0; });
    Tin bump = grid(4, 4, 6, 6, 1, [](double, double) { return 1.0; });
    RegionList regions{outer};
    // Builds a selector and applies it to the list in place. In the inner ring 0 <= 1 holds, so
    // that ring must move up to the top level instead of being dropped along with its parent.
    filterRegionsByComparison(lessOrEqual, true)(&regions, low, bump);
    // Outside the bump the second TIN is missing: the outer region fails.
    ASSERT_EQ(regions.size(), 1u);
    EXPECT_EQ(regions[0], inner);
}

namespace {

// A second TIN at the first one's elevations: a shape, its triangles as
// corner triples, and the area it shares with the square (0,0)-(10,10).
struct EqualShape {
    const char* name;
    std::vector<std::array<Point2D, 3>> triangles;
    // The diamond has area 8 * 8 / 2 = 32 and half of it lies left of x = 10; the corner square
    // shares 5 x 5; the slanted triangle counts in full, about 20.42, from the cross product of
    // two sides.
    double overlap;
};

std::vector<EqualShape> equalShapes()
{
    const Point2D c(9, 5);
    return {
        // A diamond fanned from an inner point, half inside the square.
        {"diamond",
         {{Point2D(10, 1), Point2D(14, 5), c},
          {Point2D(14, 5), Point2D(10, 9), c},
          {Point2D(10, 9), Point2D(6, 5), c},
          {Point2D(6, 5), Point2D(10, 1), c}},
         16},
        // A square over one corner.
        {"corner",
         {{Point2D(5, 5), Point2D(15, 5), Point2D(15, 15)}, {Point2D(5, 5), Point2D(15, 15), Point2D(5, 15)}},
         25},
        // A slanted triangle wholly inside.
        {"inside",
         {{Point2D(1.3, 2.1), Point2D(8.7, 3.9), Point2D(4.1, 8.3)}},
         0.5 * std::fabs((8.7 - 1.3) * (8.3 - 2.1) - (4.1 - 1.3) * (3.9 - 2.1))},
    };
}

} // namespace

TEST(TinOverlayTest, EqualElevationsTakeTheSecondOverTheWholeOverlap)
{
    using Plane = std::function<double(double, double)>;
    // 3 is exact in binary while 0.3 and 7.7 are not, so elevations interpolated from equal
    // corners can differ in the last digits. A comparison without allowance for this could split
    // the overlap into patches.
    const std::vector<std::pair<const char*, Plane>> planes = {
        {"z = 3", [](double, double) { return 3.0; }},
        {"z = 0.3", [](double, double) { return 0.3; }},
        {"z = 7.7", [](double, double) { return 7.7; }},
        {"sloped", [](double x, double y) { return 0.1 * x + 0.37 * y + 2.3; }},
    };
    using Operation = Tin (*)(const Tin&, const Tin&, bool*, Tin*, Tin*, Tin*);
    const std::vector<std::pair<const char*, Operation>> operations = {
        {"add", static_cast<Operation>(&TinModifier::add)},
        {"sub", static_cast<Operation>(&TinModifier::sub)},
        {"addOver", &TinModifier::addOver},
        {"subOver", &TinModifier::subOver},
    };
    for (const auto& plane : planes) {
        const Tin first = grid(0, 0, 10, 10, 1, plane.second);
        for (const EqualShape& shape : equalShapes()) {
            Tin second;
            Tin raised;
            for (const auto& t : shape.triangles) {
                auto at = [&](const Point2D& p, double dz) {
                    return Point(p.x(), p.y(), plane.second(p.x(), p.y()) + dz);
                };
                second.addTriangle(at(t[0], 0), at(t[1], 0), at(t[2], 0));
                // The same triangles 1 higher leave no tie to decide, so add takes them over the
                // whole overlap.
                raised.addTriangle(at(t[0], 1), at(t[1], 1), at(t[2], 1));
            }
            // The same overlay with the second surface raised: the equal one
            // must not need more triangles.
            bool okRaised = false;
            const Tin reference = TinModifier::add(first, raised, &okRaised);
            EXPECT_TRUE(isConsistent(reference));
            ASSERT_TRUE(okRaised);
            for (const auto& operation : operations) {
                SCOPED_TRACE(std::string(plane.first) + ", " + shape.name + ", " + operation.first);
                bool ok = false;
                Tin taken;
                const Tin result = operation.second(first, second, &ok, &taken, nullptr, nullptr);
                ASSERT_TRUE(ok);
                EXPECT_TRUE(isConsistent(result));
                EXPECT_NEAR(planeArea(taken), shape.overlap, 1e-9);
                EXPECT_NEAR(planeArea(result), 100, 1e-9);
                EXPECT_NEAR(tinVolume(result), tinVolume(first), 1e-9 * std::fabs(tinVolume(first)));
                // More triangles than in the reference would mean that rounding had produced
                // crossing lines between surfaces that coincide.
                EXPECT_LE(result.allTriangles().size(), reference.allTriangles().size());
            }
        }
    }
}

// Region polygons whose edges run along the terrain's edges (its 10 m grid
// lines and the edges of a raised crease) or cross its long, thin triangles:
// the overlay cuts the terrain exactly at the polygon. The crease is flat at
// 1 over x 30..70, y 49..51, with planar slopes down to 0 around it.
TEST(TinOverlayTest, RegionAlongTerrainEdgesCutsTheTerrainExactly)
{
    const Tin ground = grid(0, 0, 100, 100, 10, [](double, double) { return 0.0; });
    // The crease fills x 28..72 and y 47..53. The point d lies on the foot line between e and c,
    // 2.4 away from c, which makes the triangle a, d, c long and thin.
    const Point a(30, 49, 1.0), b(70, 49, 1.0), c(50, 47, 0.0), d(47.6, 47, 0.0), e(30, 47, 0.0), f(30, 51, 1.0);
    const Point g(70, 51, 1.0), k(30, 53, 0.0), l(70, 53, 0.0), p(28, 49, 0.0), q(28, 51, 0.0), s(70, 47, 0.0);
    const Point r(72, 49, 0.0), t(72, 51, 0.0);
    Tin crease;
    for (const auto& corners : std::vector<std::array<Point, 3>>{{a, c, b},
                                                                 {a, d, c},
                                                                 {a, e, d},
                                                                 {a, b, g},
                                                                 {a, g, f},
                                                                 {f, g, l},
                                                                 {f, l, k},
                                                                 {e, a, p},
                                                                 {p, a, f},
                                                                 {p, f, q},
                                                                 {q, f, k},
                                                                 {c, s, b},
                                                                 {s, r, b},
                                                                 {b, r, g},
                                                                 {g, r, t},
                                                                 {g, t, l}}) {
        ASSERT_TRUE(crease.addTriangle(corners[0], corners[1], corners[2]));
    }
    bool ok = false;
    // The crease is 0 along its own border, so it joins the ground without a step and the higher
    // surface is the flat ground with the crease on top.
    const Tin terrain = TinModifier::add(ground, crease, &ok);
    ASSERT_TRUE(ok);
    // Slopes of 20 m x 1 m^2 on each side of the 20 m x 2 m top of each
    // half, and the end slopes' four triangles of 2 m^2 at 1/3, 2/3, 1/3, 1/3.
    const double half = 20 + 40 + 20 + 10.0 / 3;
    EXPECT_NEAR(tinVolume(terrain), 2 * half, 1e-9);
    struct Region {
        double x0, x1, y0, y1;
        // The slope between y = 47 and 49 from x = 30 to 50 holds 20 * 2 * 1 / 2 = 20, the whole
        // top 40 * 2 * 1 = 80. The first three regions each contain one half of the crease, cut at
        // its middle x = 50.
        double volume;
    };
    for (const Region& region :
         {Region{20, 50, 40, 60, half}, Region{50, 80, 40, 60, half}, Region{21, 50, 41, 59, half},
          Region{30, 50, 47, 49, 20}, Region{30, 70, 49, 51, 80}}) {
        SCOPED_TRACE(::testing::Message() << region.x0 << ".." << region.x1 << " x " << region.y0 << ".." << region.y1);
        const Polygon polygon({Point2D(region.x0, region.y0), Point2D(region.x1, region.y0),
                               Point2D(region.x1, region.y1), Point2D(region.x0, region.y1)});
        // The converted polygon supplies the ground and the terrain the elevations, so the result
        // is the piece of terrain within the polygon.
        const Tin cut = TinModifier::overwrite_deleteLonelyRegions(PolygonToTin::convert(polygon), terrain, &ok);
        ASSERT_TRUE(ok);
        EXPECT_TRUE(isConsistent(cut));
        EXPECT_NEAR(planeArea(cut), (region.x1 - region.x0) * (region.y1 - region.y0), 1e-9);
        EXPECT_NEAR(tinVolume(cut), region.volume, 1e-9);
        const Differences v = differences(ground, cut);
        EXPECT_TRUE(v.ok);
        // The ground is at 0, so the fill between it and the cut must be the cut's volume again,
        // reached through another function.
        EXPECT_NEAR(v.above, region.volume, 1e-9);
        EXPECT_NEAR(v.below, 0, 1e-9);
    }
}

namespace {

// Two regular grids of n x n cells (71: 10082 triangles each) from one
// origin, the second turned by 0.3 rad about a point; elevations over the
// position relative to the origin: the second surface its own, or the
// first's (the two then cross along many lines close to the corners).
struct TurnedPairCase {
    const char* name;
    int cells;
    double spacing;
    double x0;
    double y0;
    // The turning point in cells from the origin.
    double turnI;
    // Whole numbers put the turning point on a node, which then belongs to both grids; 35.5 for
    // both puts it in the middle of a cell.
    double turnJ;
    bool sameSurface;
};

// googletest finds this function through the argument's namespace and prints the name instead of
// the bytes of the struct.
void PrintTo(const TurnedPairCase& c, std::ostream* os) { *os << c.name; }

class TurnedGridPairs : public ::testing::TestWithParam<TurnedPairCase> {};

double firstSurface(double x, double y) { return 2 * std::sin(0.05 * x) + 1.5 * std::cos(0.07 * y); }

TEST_P(TurnedGridPairs, OverlaysSucceedAndKeepAreaAndVolume)
{
    const TurnedPairCase& c = GetParam();
    const int n = c.cells;
    const double h = c.spacing;
    // A node is computed anew for each triangle it belongs to, so at has to return the same
    // numbers for the same (i, j), or the cells would not join.
    auto cells = [&](const std::function<Point(int, int)>& at) {
        Tin t;
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < n; ++j) {
                t.addTriangle(at(i, j), at(i + 1, j), at(i + 1, j + 1));
                t.addTriangle(at(i, j), at(i + 1, j + 1), at(i, j + 1));
            }
        }
        return t;
    };
    const Tin first =
        cells([&](int i, int j) { return Point(c.x0 + i * h, c.y0 + j * h, firstSurface(i * h, j * h)); });
    const double cs = std::cos(0.3), sn = std::sin(0.3);
    const Tin second = cells([&](int i, int j) {
        // Takes the offset from the turning point, turns it counterclockwise and adds the point
        // back. At a turning node u and v are 0, so x is turnI * h as in the first grid, and the
        // two TINs share that node exactly.
        const double u = (i - c.turnI) * h, v = (j - c.turnJ) * h;
        const double x = c.turnI * h + u * cs - v * sn, y = c.turnJ * h + u * sn + v * cs;
        // Even with the same function the two TINs differ between their nodes, since each replaces
        // the curve by flat triangles on its own grid.
        const double z = c.sameSurface ? firstSurface(x, y) : 1.8 * std::sin(0.06 * y + 0.5) + 0.01 * (x - n * h / 2);
        return Point(c.x0 + x, c.y0 + y, z);
    });
    bool okAdd = false, okSub = false;
    const Tin added = TinModifier::add(first, second, &okAdd);
    const Tin subbed = TinModifier::sub(first, second, &okSub);
    const Differences d = differences(first, second);
    ASSERT_TRUE(okAdd && okSub && d.ok);
    EXPECT_TRUE(isConsistent(added));
    EXPECT_TRUE(isConsistent(subbed));
    const double area = planeArea(first);
    // The bound grows with the area: 71 x 71 cells of size 1 cover 5041, which allows an error of
    // about 5e-6.
    EXPECT_NEAR(planeArea(added), area, 1e-9 * area);
    EXPECT_NEAR(planeArea(subbed), area, 1e-9 * area);
    // Where both lie, add keeps the higher surface and sub the lower: the
    // two results hold both volumes there, which cut and fill splits.
    const double expected = 2 * tinVolume(first) + d.above + d.below;
    EXPECT_NEAR(tinVolume(added) + tinVolume(subbed), expected, 1e-7 * (1 + std::abs(expected)));
}

// The last argument turns each case's name into a part of the test name, so the names have to be
// unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Turned03, TurnedGridPairs,
    ::testing::Values(TurnedPairCase{"AboutTheCentre", 71, 1, 0, 0, 35.5, 35.5, false},
                      TurnedPairCase{"AboutTheFirstNode", 71, 1, 0, 0, 0, 0, false},
                      TurnedPairCase{"AboutAnInnerNode", 71, 1, 0, 0, 17, 17, false},
                      TurnedPairCase{"TenthsFarAwayAboutAnInnerNode", 71, 10.0 / 71, 5e5, 5.2e6, 17, 40, false},
                      TurnedPairCase{"SameSurfaceAboutTheCentre", 36, 1, 0, 0, 18, 18, true},
                      TurnedPairCase{"SameSurfaceFarAwayAboutTheFirstNode", 36, 2, 3.2e5, 5.8e6, 0, 0, true}),
    [](const ::testing::TestParamInfo<TurnedPairCase>& p) { return std::string(p.param.name); });

} // namespace
