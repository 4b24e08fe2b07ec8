/*
 * Exercises a triangle network through edits and lookups: shared corners and edges, bounding box,
 * outline, copies and clearing. Several tests start from a two-triangle unit square or from a fan
 * around one edge or point, edit it and ask again, so a lookup that kept an old answer would fail.
 * Where order matters, a plain vector given the same edits is the expected answer. Triangles and
 * edges are compared by pointer, so identity counts and not just equal coordinates.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "tin/core/PointFactory.h"
#include "tin/core/Tin.h"

using namespace tin::core;

namespace {

std::shared_ptr<Point> pt(double x, double y, double z) { return std::make_shared<Point>(x, y, z); }

// Two triangles sharing the side (1,0)-(0,1) of the unit square.
struct Square {
    // The elevations follow z = x + y, so the square is one plane and a lookup at (0.1, 0.1) must
    // give 0.2.
    std::shared_ptr<Point> a = pt(0, 0, 0), b = pt(1, 0, 1), c = pt(1, 1, 2), d = pt(0, 1, 1);
    Tin tin;
    std::shared_ptr<Triangle> t1, t2;
    Square()
    {
        t1 = tin.addTriangle(a, b, d);
        t2 = tin.addTriangle(b, c, d);
    }
};

double outlineArea(const Tin& tin) { return tin.geosGeometry()->getArea(); }

} // namespace

TEST(TinModel, EmptyNetwork)
{
    Tin tin;
    EXPECT_TRUE(tin.empty());
    EXPECT_EQ(tin.pointCount(), 0);
    Rect r = tin.boundingRect();
    // The limits of an invalid box still read as 0, so a caller has to test isValid() first: the
    // numbers alone look like a box at the origin.
    EXPECT_FALSE(r.isValid());
    EXPECT_EQ(r.xMin(), 0);
    EXPECT_EQ(r.xMax(), 0);
    // A lookup outside the network returns false and must leave the caller's value as it was.
    double z = 42;
    EXPECT_FALSE(tin.interpolatedElevation(Point2D(0, 0), &z));
    EXPECT_EQ(z, 42);
    EXPECT_TRUE(tin.outerEdges().empty());
    EXPECT_TRUE(tin.findTrianglesIntersectRect(Rect(-1, -1, 1, 1)).empty());
    EXPECT_THROW(tin.getInteriorPoint(), common::exception::RuntimeException);
}

TEST(TinModel, CornersMustBeDistinct)
{
    Tin tin;
    auto a = pt(0, 0, 0), b = pt(1, 0, 0);
    EXPECT_FALSE(tin.addTriangle(a, a, b));
    EXPECT_FALSE(tin.addTriangle(a, b, b));
    EXPECT_FALSE(tin.addTriangle(a, b, a));
    EXPECT_FALSE(tin.addTriangle(a, b, nullptr));
    // Value corners closer than the registry tolerance fall on one shared point.
    EXPECT_FALSE(tin.addTriangle(Point(5, 5, 1), Point(5 + 1e-9, 5, 1), Point(6, 5, 1)));
    EXPECT_TRUE(tin.empty());
    EXPECT_FALSE(tin.boundingRect().isValid());
    auto t = tin.addTriangle(Point(5, 5, 1), Point(6, 5, 1), Point(5, 6, 1));
    ASSERT_TRUE(t);
    // Three, although (5, 5) and (6, 5) were already handed in with the refused triangle: its
    // corners must not stay behind or count twice.
    EXPECT_EQ(tin.pointCount(), 3);
}

TEST(TinModel, AdjacencyAndSharedSides)
{
    Square s;
    EXPECT_EQ(s.tin.pointCount(), 4);
    EXPECT_EQ(s.tin.allTriangles().size(), 2u);
    // Side b-d is shared; a triangle's side i is opposite corner i.
    std::shared_ptr<Edge> shared = s.t1->edge1();
    // t1 has the corners a, b, d and t2 has b, c, d. The sides opposite a and opposite c are both
    // b-d and must be one Edge object, not two equal ones.
    EXPECT_EQ(shared, s.t2->edge2());
    EXPECT_EQ(s.tin.findTriangleFromEdge(shared), (std::vector<std::shared_ptr<Triangle>>{s.t1, s.t2}));
    EXPECT_EQ(s.tin.findTriangleFromEdge(s.t1->edge2()).size(), 1u);
    EXPECT_EQ(s.tin.findTriangleFromPoint(s.b).size(), 2u);
    EXPECT_EQ(s.tin.findTriangleFromPoint(s.a).size(), 1u);
    // Of six sides, b-d is taken by both triangles and drops out twice, which leaves 4. Once t1 is
    // gone, b-d has one triangle and is outer again, so t2 alone gives 3.
    EXPECT_EQ(s.tin.outerEdges().size(), 4u);

    s.tin.removeTriangle(s.t1);
    EXPECT_EQ(s.tin.findTriangleFromEdge(shared), (std::vector<std::shared_ptr<Triangle>>{s.t2}));
    EXPECT_TRUE(s.tin.findTriangleFromPoint(s.a).empty());
    EXPECT_EQ(s.tin.outerEdges().size(), 3u);
    s.tin.removeTriangle(s.t1); // not held: nothing changes
    EXPECT_EQ(s.tin.allTriangles().size(), 1u);
    s.tin.removeTriangle(s.t2);
    EXPECT_TRUE(s.tin.findTriangleFromEdge(shared).empty());
    EXPECT_FALSE(s.tin.boundingRect().isValid());
}

TEST(TinModel, SameCornersTwiceGiveTwoTrianglesOnSharedEdges)
{
    Tin tin;
    auto a = pt(0, 0, 0), b = pt(1, 0, 0), c = pt(0, 1, 0);
    auto t1 = tin.addTriangle(a, b, c);
    auto t2 = tin.addTriangle(a, b, c);
    EXPECT_NE(t1, t2);
    EXPECT_EQ(t1->edge1(), t2->edge1());
    EXPECT_EQ(tin.findTriangleFromEdge(t1->edge3()).size(), 2u);
    // Adding by corners makes a new triangle each time, but adding a triangle object that is
    // already held must not give a third.
    tin.addTriangle(t1); // already held
    EXPECT_EQ(tin.allTriangles().size(), 2u);
    EXPECT_EQ(tin.findTriangleFromPoint(a).size(), 2u);
}

TEST(TinModel, EdgeHeldByManyTrianglesKeepsOrderThroughRemovals)
{
    Tin tin;
    auto a = pt(0, 0, 0), b = pt(1, 0, 0);
    std::vector<std::shared_ptr<Triangle>> fan;
    // Third corners at y = 1, 2, 3 and 4 give four overlapping triangles on the side a-b, which is
    // opposite corner 3 and therefore edge3.
    for (int i = 0; i < 4; ++i) fan.push_back(tin.addTriangle(a, b, pt(0.5, 1.0 + i, 0)));
    const std::shared_ptr<Edge> ab = fan[0]->edge3();
    // The reused buffer and the count give the list itself at every step.
    std::vector<std::shared_ptr<Triangle>> buffer;
    auto listOfAb = [&] {
        tin.findTriangleFromEdge(ab.get(), buffer);
        EXPECT_EQ(buffer, tin.findTriangleFromEdge(ab));
        EXPECT_EQ(tin.triangleCountOfEdge(ab.get()), buffer.size());
        return buffer;
    };
    EXPECT_EQ(listOfAb(), fan);
    // Each triangle brings two sides of its own, 8 in all. If a-b, held by four triangles, were
    // listed as outer too, the count would be 9.
    EXPECT_TRUE(tin.outerEdges().size() % 2 == 0);

    tin.removeTriangle(fan[0]);
    EXPECT_EQ(listOfAb(), (std::vector<std::shared_ptr<Triangle>>{fan[1], fan[2], fan[3]}));
    tin.removeTriangle(fan[2]);
    EXPECT_EQ(listOfAb(), (std::vector<std::shared_ptr<Triangle>>{fan[1], fan[3]}));
    tin.addTriangle(fan[0]);
    // A triangle that comes back goes to the end of the list, not to its former place.
    EXPECT_EQ(listOfAb(), (std::vector<std::shared_ptr<Triangle>>{fan[1], fan[3], fan[0]}));
    tin.removeTriangle(fan[1]);
    tin.removeTriangle(fan[3]);
    tin.removeTriangle(fan[0]);
    EXPECT_TRUE(listOfAb().empty());
    EXPECT_TRUE(tin.empty());
}

// The triangles of a point keep their insertion order through removals and
// re-additions, in long lists as in short ones, and in copies taken between
// the edits: each step is checked against a plain list of the same edits.
TEST(TinModel, PointHeldByManyTrianglesKeepsOrderThroughRemovals)
{
    struct Case {
        const char* name;
        int count;
        unsigned seed;
    };
    for (const Case& c : {Case{"short", 12, 1u}, Case{"medium", 40, 2u}, Case{"long", 300, 3u}}) {
        SCOPED_TRACE(c.name);
        Tin tin;
        auto apex = pt(0, -1000, 0);
        std::vector<std::shared_ptr<Triangle>> fan;
        for (int i = 0; i < c.count; ++i) fan.push_back(tin.addTriangle(apex, pt(i + 1.0, 0, 0), pt(i, 0, 0)));
        std::vector<std::shared_ptr<Triangle>> expected = fan;
        std::mt19937 random(c.seed);
        for (int step = 0; step < 4 * c.count; ++step) {
            const auto& t = fan[random() % fan.size()];
            auto at = std::find(expected.begin(), expected.end(), t);
            // A held triangle is removed about three times in four; otherwise it is added again,
            // which must leave the list as it is.
            if (at != expected.end() && random() % 4 != 0) {
                tin.removeTriangle(t);
                expected.erase(at);
            } else {
                tin.addTriangle(t);
                if (at == expected.end()) expected.push_back(t);
            }
            ASSERT_EQ(tin.findTriangleFromPoint(apex), expected) << step;
            // The copy is edited and the original checked again, so a list shared between the two
            // would show. With 12 triangles this happens at step 0 alone, with 300 at 13 of the
            // 1200 steps.
            if (step % 97 == 0) {
                Tin copy(tin);
                EXPECT_EQ(copy.findTriangleFromPoint(apex), expected);
                if (!expected.empty()) copy.removeTriangle(expected.front());
                EXPECT_EQ(tin.findTriangleFromPoint(apex), expected);
            }
        }
        // Removing the rest front to back, then back to front after a refill.
        for (const auto& t : std::vector<std::shared_ptr<Triangle>>(expected)) {
            tin.removeTriangle(t);
            // The loop walks over a copy of the list, because this erase shifts the elements of
            // expected.
            expected.erase(expected.begin());
            ASSERT_EQ(tin.findTriangleFromPoint(apex), expected);
        }
        EXPECT_TRUE(tin.empty());
        EXPECT_EQ(tin.pointCount(), 0);
        for (const auto& t : fan) tin.addTriangle(t);
        for (auto it = fan.rbegin(); it != fan.rend(); ++it) {
            tin.removeTriangle(*it);
            // The range is what is left of the fan: at the first of 12 removals fan.rend() - it is
            // 12, so 11 triangles remain; at the last it is 1 and the range is empty.
            ASSERT_EQ(tin.findTriangleFromPoint(apex),
                      std::vector<std::shared_ptr<Triangle>>(fan.begin(), fan.begin() + (fan.rend() - it - 1)));
        }
        EXPECT_TRUE(tin.findTriangleFromPoint(apex).empty());
    }
}

TEST(TinModel, BoundingRectFollowsEdits)
{
    Square s;
    Rect r = s.tin.boundingRect();
    EXPECT_EQ(r.xMin(), 0);
    EXPECT_EQ(r.yMax(), 1);
    auto far = s.tin.addTriangle(s.c, pt(3, 1, 0), pt(3, 4, 0));
    EXPECT_EQ(s.tin.boundingRect().xMax(), 3);
    EXPECT_EQ(s.tin.boundingRect().yMax(), 4);
    s.tin.removeTriangle(far);
    EXPECT_EQ(s.tin.boundingRect().xMax(), 1);
}

TEST(TinModel, CopySharesTrianglesAndIsIndependent)
{
    Square s;
    s.tin.findTrianglesIntersectRect(Rect(0, 0, 1, 1)); // make the container
    Tin copy(s.tin);
    EXPECT_TRUE(copy.containsTriangle(s.t1));
    EXPECT_TRUE(copy.containsTriangle(s.t2));
    copy.removeTriangle(s.t1);
    EXPECT_TRUE(s.tin.containsTriangle(s.t1));
    double z = 0;
    // The point lies in t1, which the copy alone has lost. A copy still using the lookup container
    // made before it was taken would find an elevation here.
    EXPECT_FALSE(copy.interpolatedElevation(Point2D(0.1, 0.1), &z));
    EXPECT_TRUE(s.tin.interpolatedElevation(Point2D(0.1, 0.1), &z));
    EXPECT_NEAR(z, 0.2, 1e-12);

    Tin assigned(ContainerType::STRtree);
    assigned = s.tin;
    EXPECT_EQ(assigned.containerType(), ContainerType::STRtree);
    EXPECT_EQ(assigned.allTriangles().size(), 2u);
    Tin moved(std::move(assigned));
    EXPECT_EQ(moved.allTriangles().size(), 2u);
}

TEST(TinModel, ClearEmptiesEverything)
{
    Square s;
    s.tin.clear();
    EXPECT_TRUE(s.tin.empty());
    EXPECT_EQ(s.tin.pointCount(), 0);
    EXPECT_TRUE(s.tin.findTriangleFromPoint(s.a).empty());
    EXPECT_TRUE(s.tin.findPointsAt(Point2D(0, 0)).empty());
}

TEST(TinModel, InvalidContainerTypeIsRefused)
{
    EXPECT_THROW(Tin(static_cast<ContainerType>(7)), common::exception::RuntimeException);
}

TEST(TinModel, OutlineFollowsEdits)
{
    Square s;
    EXPECT_NEAR(outlineArea(s.tin), 1.0, 1e-12);
    EXPECT_EQ(s.tin.geosPolygons().size(), 1u);
    auto extra = s.tin.addTriangle(s.b, pt(2, 0, 0), s.c);
    EXPECT_NEAR(outlineArea(s.tin), 1.5, 1e-12);
    s.tin.removeTriangle(extra);
    s.tin.removeTriangle(s.t2);
    EXPECT_NEAR(outlineArea(s.tin), 0.5, 1e-12);
}
