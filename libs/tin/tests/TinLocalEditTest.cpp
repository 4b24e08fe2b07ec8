/*
 * Tests TinModifier on networks small enough to count by hand. Most cases build a network with
 * Square or gridTin, run one operation, and check triangle counts, total area and isConsistent.
 * Dividing changes the network passed in, whereas clipByPolygon and leastCoverage return their
 * result as a network of its own.
 */
#include <gtest/gtest.h>

#include "TinCheck.h"

#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <vector>

#include "TinEditFixtures.h"
#include "common/exception/RuntimeException.h"
#include "tin/core/Polygon.h"
#include "tin/core/Tin.h"
#include "tin/util/TinModifier.h"

using namespace tin::core;
using tin::util::TinModifier;
using namespace tinedit;
using tintest::isConsistent;

namespace {

std::shared_ptr<Point> pt(double x, double y, double z = 0) { return std::make_shared<Point>(x, y, z); }

// Square split by its diagonal b-d.
struct Square {
    // All four corners lie on the plane z = x + y, and both triangles run counterclockwise.
    std::shared_ptr<Point> a = pt(0, 0, 0), b = pt(2, 0, 2), c = pt(2, 2, 4), d = pt(0, 2, 2);
    Tin tin;
    std::shared_ptr<Triangle> t1, t2;
    Square()
    {
        t1 = tin.addTriangle(a, b, d);
        t2 = tin.addTriangle(b, c, d);
    }
};

// Gives twice the signed area; the caller uses just the sign, which is positive for corners
// running counterclockwise. For a, b, d of Square it is 2 * 2 - 0 * 0 = 4, the area being 2.
double signedArea(const Triangle& t)
{
    return (t.point(1)->x() - t.point(0)->x()) * (t.point(2)->y() - t.point(0)->y()) -
           (t.point(2)->x() - t.point(0)->x()) * (t.point(1)->y() - t.point(0)->y());
}

bool allHold(const Tin& tin, const std::shared_ptr<Point>& p)
{
    for (const auto& t : tin.allTriangles()) {
        if (t->point(0) != p && t->point(1) != p && t->point(2) != p) return false;
    }
    return true;
}

std::set<Triangle*> triangleSet(const Tin& tin)
{
    std::set<Triangle*> s;
    for (const auto& t : tin.allTriangles()) s.insert(t.get());
    return s;
}

} // namespace

TEST(TinDivide, CentroidSplitsInThreeKeepingOrientation)
{
    Square s;
    auto p = pt(2.0 / 3, 2.0 / 3, 1);
    TinModifier::divideTriangle(&s.tin, s.t1, p);
    EXPECT_TRUE(isConsistent(s.tin));
    // t1 gives way to three triangles and t2 stays: 3 + 1 = 4.
    EXPECT_EQ(s.tin.allTriangles().size(), 4u);
    EXPECT_FALSE(s.tin.containsTriangle(s.t1));
    EXPECT_EQ(s.tin.findTriangleFromPoint(p).size(), 3u);
    for (const auto& t : s.tin.findTriangleFromPoint(p)) EXPECT_GT(signedArea(*t), 0);
    EXPECT_NEAR(planeArea(s.tin), 4, 1e-12);
}

TEST(TinDivide, EdgeSplits)
{
    {
        Square s; // inner edge b-d: both triangles give way to four
        auto p = pt(1, 1, 2);
        TinModifier::divideTriangle(&s.tin, s.t1, p);
        // An edge split fixes the corner order: half of its triangles turn clockwise.
        EXPECT_TRUE(isConsistent(s.tin, tintest::Orientation::Any));
        EXPECT_EQ(s.tin.allTriangles().size(), 4u);
        EXPECT_TRUE(allHold(s.tin, p));
        EXPECT_NEAR(planeArea(s.tin), 4, 1e-12);
    }
    {
        Square s; // border edge a-b: one triangle gives way to two
        auto p = pt(1, 0, 1);
        TinModifier::divideTriangle(&s.tin, s.t1, p);
        // An edge split fixes the corner order: half of its triangles turn clockwise.
        EXPECT_TRUE(isConsistent(s.tin, tintest::Orientation::Any));
        EXPECT_EQ(s.tin.allTriangles().size(), 3u);
        EXPECT_TRUE(s.tin.containsTriangle(s.t2));
        EXPECT_NEAR(planeArea(s.tin), 4, 1e-12);
    }
}

TEST(TinDivide, EdgeToleranceInBarycentricUnits)
{
    // On the unit triangle the weight of corner 1 is x itself.
    struct Case {
        double t;
        std::size_t triangles;
    };
    // The point (t, 0.4) has weights 0.6 - t, t and 0.4, so t alone decides how near it is to the
    // side x = 0. At 1e-8 it counts as inside and makes three triangles; at 5e-9, and even
    // slightly outside at -1e-9, it splits the side and makes two.
    for (const Case& c : {Case{5e-9, 2u}, Case{1e-8, 3u}, Case{-1e-9, 2u}}) {
        Tin unit;
        auto u = unit.addTriangle(pt(0, 0), pt(1, 0), pt(0, 1));
        TinModifier::divideTriangle(&unit, u, pt(c.t, 0.4));
        EXPECT_TRUE(isConsistent(unit, tintest::Orientation::Any));
        EXPECT_EQ(unit.allTriangles().size(), c.triangles) << c.t;
    }
}

TEST(TinDivide, PointAtACornerKeepsTheTriangle)
{
    Square s;
    TinModifier::divideTriangle(&s.tin, s.t1, s.a);
    EXPECT_TRUE(isConsistent(s.tin));
    EXPECT_EQ(s.tin.allTriangles().size(), 2u);
    EXPECT_NEAR(planeArea(s.tin), 4, 1e-12);
}

TEST(TinDivide, RejectsMissingArguments)
{
    Square s;
    EXPECT_THROW(TinModifier::divideTriangle(&s.tin, nullptr, s.a), common::exception::RuntimeException);
    EXPECT_THROW(TinModifier::divideTriangleAndNeighbors(nullptr, s.t1, s.a), common::exception::RuntimeException);
}

TEST(TinDivideAndNeighbors, ChangesOnlyThePatch)
{
    Tin tin = gridTin(6, 6, [](double x, double y) { return 0.1 * x * x + y; });
    const std::set<Triangle*> before = triangleSet(tin);
    const double a0 = planeArea(tin);
    // Cell (3, 3), lower triangle (3,3)-(4,3)-(4,4); its interior.
    std::shared_ptr<Triangle> target;
    double z = 0;
    // The search goes by rectangle, so each candidate is asked whether it holds the point; 0.7 >
    // 0.3 within the cell puts it in the lower triangle.
    for (const auto& t : tin.findTrianglesIntersectRect(Point2D(3.7, 3.3).boundingRect())) {
        if (t->interpolateElevation(Point2D(3.7, 3.3), &z, false)) target = t;
    }
    ASSERT_TRUE(target);
    auto p = pt(3.7, 3.3, 9);
    TinModifier::divideTriangleAndNeighbors(&tin, target, p);
    EXPECT_TRUE(isConsistent(tin));
    EXPECT_NEAR(planeArea(tin), a0, 1e-9);
    EXPECT_FALSE(tin.findTriangleFromPoint(p).empty());
    std::size_t kept = 0;
    for (Triangle* t : before) {
        if (triangleSet(tin).count(t)) ++kept;
    }
    // The split triangle and its three edge neighbours are replaced.
    EXPECT_EQ(kept, before.size() - 4);
    // The four old triangles form a patch with six outer corners. One point inside it gives 6 + 2
    // * 1 - 2 = 6 triangles, so 72 - 4 + 6 = 74.
    EXPECT_EQ(tin.allTriangles().size(), before.size() + 2);
    double zp = 0;
    ASSERT_TRUE(tin.interpolatedElevation(Point2D(3.7, 3.3), &zp));
    EXPECT_DOUBLE_EQ(zp, 9);
}

TEST(TinDivideAndNeighbors, FailureLeavesTheTinAsItWas)
{
    // A neighbour with a corner at no finite place makes the patch impossible
    // to triangulate again.
    Tin tin;
    auto a = pt(0, 0), b = pt(2, 0), d = pt(0, 2), far = pt(std::nan(""), std::nan(""));
    auto t1 = tin.addTriangle(a, b, d);
    auto t2 = tin.addTriangle(b, far, d);
    auto t3 = tin.addTriangle(a, pt(1, -1), b);
    const std::set<Triangle*> before = triangleSet(tin);
    EXPECT_ANY_THROW(TinModifier::divideTriangleAndNeighbors(&tin, t1, pt(0.5, 0.5)));
    // The same addresses are required, so the old triangles must still be there and not be rebuilt
    // as equal copies.
    EXPECT_EQ(triangleSet(tin), before);
    EXPECT_TRUE(isConsistent(tin, tintest::Orientation::Any));
    EXPECT_EQ(tin.findTriangleFromEdge(t1->edge(0)).size(), 2u);
    // Corner a belongs to t1 and t3, so the lookup by point must still know both.
    EXPECT_EQ(tin.findTriangleFromPoint(a).size(), 2u);
}

TEST(TinClip, KeepsTrianglesInsideThePolygon)
{
    Square s;
    // Matches t1's outline exactly: sides on the polygon's border count as inside.
    const Polygon exact{Point2D(0, 0), Point2D(2, 0), Point2D(0, 2)};
    Tin one = TinModifier::clipByPolygon(s.tin, exact);
    EXPECT_TRUE(isConsistent(one));
    ASSERT_EQ(one.allTriangles().size(), 1u);
    EXPECT_TRUE(one.containsTriangle(s.t1));
    // This polygon cuts both triangles at x = 1.5. A triangle is kept whole or not at all, so
    // nothing remains.
    const Polygon crossing{Point2D(0, 0), Point2D(1.5, 0), Point2D(1.5, 2), Point2D(0, 2)};
    EXPECT_TRUE(TinModifier::clipByPolygon(s.tin, crossing).empty());
    EXPECT_TRUE(TinModifier::clipByPolygon(s.tin, Polygon()).empty());
}

TEST(TinLeastCoverage, TrianglesTouchingTheSmallTin)
{
    Tin big = gridTin(4, 4, [](double, double) { return 0; });
    Tin small;
    small.addTriangle(Point(1, 1, 0), Point(2, 1, 0), Point(2, 2, 0));
    Tin cover = TinModifier::leastCoverage(big, small);
    EXPECT_TRUE(isConsistent(cover));
    EXPECT_EQ(cover.containerType(), ContainerType::STRtree);
    // Every triangle of the grid with a corner on the small triangle.
    std::size_t expected = 0;
    // Each corner of the small triangle touches 6 grid triangles, each side 2, and the triangle
    // itself is 1, so the count is 3 * 6 - 3 * 2 + 1 = 13. The break keeps a triangle with two
    // such corners from counting twice.
    for (const auto& t : big.allTriangles()) {
        for (int i = 0; i < 3; ++i) {
            const Point& c = *t->point(i);
            if ((c.x() == 1 && c.y() == 1) || (c.x() == 2 && c.y() == 1) || (c.x() == 2 && c.y() == 2)) {
                ++expected;
                break;
            }
        }
    }
    EXPECT_EQ(cover.allTriangles().size(), expected);

    Tin outside;
    outside.addTriangle(Point(3, 3, 0), Point(5, 3, 0), Point(5, 5, 0));
    // Caught by hand, not with EXPECT_THROW, because the message is checked as well. The small
    // network reaches 5 in x and y, past the grid's edge at 4.
    try {
        TinModifier::leastCoverage(big, outside);
        FAIL() << "no exception";
    } catch (const common::exception::RuntimeException& e) {
        EXPECT_NE(std::string(e.what()).find("smallTin is larger than bigTin."), std::string::npos);
    }
}
