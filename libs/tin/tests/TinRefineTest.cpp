/*
 * Runs TinModifier::refine on small hand-made surfaces and checks the mesh it returns against the
 * one passed in. The input tin stays alive beside the result, so area, volume, elevations and even
 * point pointers can be compared directly. Success is reported through a bool that starts false,
 * so a true value must have been written by the call.
 */
#include <gtest/gtest.h>

#include "TinCheck.h"

#include <cmath>
#include <memory>
#include <set>

#include "TinEditFixtures.h"
#include "tin/core/Tin.h"
#include "tin/util/TinModifier.h"

using namespace tin::core;
using tin::util::TinModifier;
using namespace tinedit;
using tintest::isConsistent;

namespace {

// The cross product is zero anywhere on the infinite line through the two ends, with no check of
// extent. For points within a triangle, that line meets it only along the side. Example: (5, 4)
// against (10, 0)-(0, 8) gives -10 * 4 - 8 * -5 = 0.
bool onSegment(const Point& p, double x1, double y1, double x2, double y2)
{
    const double cross = (x2 - x1) * (p.y() - y1) - (y2 - y1) * (p.x() - x1);
    return std::fabs(cross) < 1e-9;
}

} // namespace

TEST(TinRefine, KeepsAreaAndVolumeAndSurface)
{
    Tin triangle;
    triangle.addTriangle(Point(0, 0, 1), Point(10, 0, 3), Point(0, 8, -2));
    Tin rectangle;
    rectangle.addTriangle(Point(0, 0, 1), Point(8, 0, 2), Point(8, 6, 7));
    // Not coplanar with the first triangle, whose plane reaches 6 at (0, 6), not 3. A new triangle
    // cutting across the shared diagonal would change the volume.
    rectangle.addTriangle(Point(0, 0, 1), Point(8, 6, 7), Point(0, 6, 3));
    const Tin grid = gridTin(
        4, 3, [](double x, double y) { return 5 * x - 2 * y + 0.1 * x * y; },
        [](int i, int j) { return i != 3 || j != 2; }, 5);
    struct Case {
        const char* name;
        const Tin* tin;
    };
    for (const Case& c : {Case{"triangle", &triangle}, Case{"rectangle", &rectangle}, Case{"grid", &grid}}) {
        bool ok = false;
        const Tin fine = TinModifier::refine(*c.tin, &ok);
        EXPECT_TRUE(isConsistent(fine));
        EXPECT_TRUE(ok) << c.name;
        EXPECT_GT(fine.allTriangles().size(), c.tin->allTriangles().size()) << c.name;
        EXPECT_NEAR(planeArea(fine), planeArea(*c.tin), 1e-9 * planeArea(*c.tin)) << c.name;
        // A negative volume would make the tolerance negative without fabs.
        EXPECT_NEAR(volume(fine), volume(*c.tin), 1e-9 * std::fabs(volume(*c.tin))) << c.name;
        for (const auto& t : fine.allTriangles()) {
            EXPECT_LE(t->area(), 10 + 1e-9) << c.name;
            for (int i = 0; i < 3; ++i) {
                double z = 0;
                ASSERT_TRUE(c.tin->interpolatedElevation(*t->point(i), &z)) << c.name;
                EXPECT_NEAR(t->point(i)->elevation(), z, 1e-9) << c.name;
            }
        }
    }
}

TEST(TinRefine, NoNewPointOnTheOuterBoundary)
{
    Tin tin;
    tin.addTriangle(Point(0, 0, 0), Point(10, 0, 0), Point(0, 8, 4));
    bool ok = false;
    Tin fine = TinModifier::refine(tin, &ok);
    EXPECT_TRUE(isConsistent(fine));
    EXPECT_GT(fine.allTriangles().size(), 4u);
    for (const auto& t : fine.allTriangles()) {
        for (int i = 0; i < 3; ++i) {
            const Point& p = *t->point(i);
            // Original corners lie on two sides each, so they would fail the check below.
            const bool corner = (p.x() == 0 && p.y() == 0) || (p.x() == 10 && p.y() == 0) || (p.x() == 0 && p.y() == 8);
            if (corner) continue;
            EXPECT_FALSE(onSegment(p, 0, 0, 10, 0) || onSegment(p, 10, 0, 0, 8) || onSegment(p, 0, 8, 0, 0))
                << p.x() << " " << p.y();
        }
    }
}

TEST(TinRefine, SmallTrianglesStayWithTheirPoints)
{
    Tin tin = gridTin(3, 3, [](double x, double y) { return x - y; });
    std::set<Point*> before;
    for (const auto& t : tin.allTriangles()) {
        for (int i = 0; i < 3; ++i) before.insert(t->point(i).get());
    }
    bool ok = false;
    Tin fine = TinModifier::refine(tin, &ok);
    EXPECT_TRUE(isConsistent(fine));
    EXPECT_TRUE(ok);
    EXPECT_EQ(fine.allTriangles().size(), tin.allTriangles().size());
    std::set<Point*> after;
    for (const auto& t : fine.allTriangles()) {
        // Triangles are new objects even when nothing is split, while the points are shared with
        // the input.
        EXPECT_FALSE(tin.containsTriangle(t));
        for (int i = 0; i < 3; ++i) after.insert(t->point(i).get());
    }
    EXPECT_EQ(after, before);
    // Ids follow the walk of the distinct corners.
    std::set<int> ids;
    for (Point* p : before) ids.insert(p->id());
    // Distinct ids with minimum 0 and maximum n - 1 leave no gaps.
    EXPECT_EQ(ids.size(), before.size());
    EXPECT_EQ(*ids.begin(), 0);
    EXPECT_EQ(*ids.rbegin(), static_cast<int>(before.size()) - 1);
}

TEST(TinRefine, VoidIsMeshed)
{
    Tin tin = gridTin(
        3, 3, [](double, double) { return 1; }, [](int i, int j) { return !(i == 1 && j == 1); });
    bool ok = false;
    Tin fine = TinModifier::refine(tin, &ok);
    EXPECT_TRUE(isConsistent(fine));
    // The enclosed hole is filled: 8 remaining cells plus 1 make 9.
    EXPECT_NEAR(planeArea(fine), 9, 1e-9);
}

TEST(TinRefine, EmptyTin)
{
    bool ok = false;
    EXPECT_TRUE(TinModifier::refine(Tin(), &ok).empty());
    EXPECT_TRUE(ok);
}
