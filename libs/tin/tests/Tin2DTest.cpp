/*
 * Checks Tin2D, the plane copy of a Tin, together with the point repository and edge factory it
 * works on. Points and edges are looked up by position, so networks built over the same repository
 * and factory share corner and side objects, and edge ids set through one network are visible to
 * the other. The tests use small networks whose side counts and ids can be worked out by hand.
 */
#include <memory>

#include <gtest/gtest.h>

#include "tin/core/PointFactory.h"
#include "tin/core/Tin.h"
#include "tin/core/Tin2D.h"

using namespace tin::core;

namespace {

// The factory is given the repository's address, so the repository must be declared first: it is
// then built before the factory and destroyed after it. Tests declare the Plane ahead of the
// networks that take pointers to it, so it outlives them.
struct Plane {
    Point2DIRepository repository;
    Edge2DFactory factory{&repository};
};

// Two triangles sharing the side (1,0)-(0,1).
Tin twoTriangles(double x0)
{
    Tin tin;
    tin.addTriangle(Point(x0, 0, 1), Point(x0 + 1, 0, 2), Point(x0, 1, 3));
    tin.addTriangle(Point(x0 + 1, 0, 2), Point(x0 + 1, 1, 4), Point(x0, 1, 3));
    return tin;
}

// Returns the first side that has a triangle on both sides, or null if there is none.
std::shared_ptr<Edge> sharedEdge(const Tin& tin)
{
    for (const auto& t : tin.allTriangles()) {
        for (int i = 0; i < 3; ++i) {
            if (tin.findTriangleFromEdge(t->edge(i)).size() == 2) return t->edge(i);
        }
    }
    return nullptr;
}

} // namespace

TEST(Tin2DTest, PlaneCopyOfTwoTriangles)
{
    Plane p;
    Tin tin = twoTriangles(0);
    Tin2D plane(tin, &p.repository, &p.factory);
    ASSERT_EQ(plane.triangles().size(), 2u);
    EXPECT_EQ(plane.outerEdges().size(), 4u);
    std::shared_ptr<Edge> inner = sharedEdge(tin);
    ASSERT_TRUE(inner);
    auto innerPlane = p.factory.factory(*inner->point1(), *inner->point2());
    auto originals = plane.originalEdges(innerPlane);
    // One original per triangle on the side: the inner side lists the same Edge twice, a border
    // side once.
    ASSERT_EQ(originals.size(), 2u);
    EXPECT_EQ(originals[0], inner);
    EXPECT_EQ(originals[1], inner);
    Edge2D* border = plane.outerEdges().front();
    auto borderOriginals = plane.originalEdges(p.factory.factory(border->point1(), border->point2()));
    EXPECT_EQ(borderOriginals.size(), 1u);
    Rect box = plane.boundingRect();
    EXPECT_EQ(box.xMax(), 1);
    EXPECT_EQ(box.yMax(), 1);
}

TEST(Tin2DTest, NetworksOverOneRepositoryShareCornersAndSides)
{
    Plane p;
    Tin a = twoTriangles(0);
    Tin b;
    // The elevations differ from those in a, yet corners and sides must still be shared, as the
    // plane ignores height.
    b.addTriangle(Point(1, 0, 9), Point(2, 0, 9), Point(1, 1, 9));
    Tin2D planeA(a, &p.repository, &p.factory);
    Tin2D planeB(b, &p.repository, &p.factory);
    // (1,0)-(1,1) is a side of both; the corner (1,0) is one object.
    auto side = p.factory.factory(Point2D(1, 0), Point2D(1, 1));
    ASSERT_TRUE(side);
    EXPECT_EQ(side, p.factory.factory(Point2D(1, 1), Point2D(1, 0)));
    // Counts triangle sides that are this very object: one in each network.
    int holders = 0;
    for (const Tin2D* plane : {&planeA, &planeB}) {
        for (const auto& t : plane->triangles()) {
            for (int i = 0; i < 3; ++i) holders += t->edge(i) == side;
        }
    }
    EXPECT_EQ(holders, 2);
}

TEST(Tin2DTest, EdgeIds)
{
    Plane p;
    Tin a = twoTriangles(0);
    Tin2D plane(a, &p.repository, &p.factory);
    plane.clearEdgeIds();
    // Two triangles have five distinct sides, numbered 2 to 6; the return value is the next free
    // id.
    EXPECT_EQ(plane.setEdgeIds(2), 7);
    EXPECT_EQ(plane.getEdgeById(2), plane.triangles()[0]->edge(0));
    EXPECT_FALSE(plane.getEdgeById(1));
    EXPECT_FALSE(plane.getEdgeById(7));
    for (int id = 2; id < 7; ++id) EXPECT_EQ(plane.getEdgeById(id)->id(), id);

    // A second plane TIN sharing the side (1,0)-(1,1) numbers only its own sides.
    Tin b;
    b.addTriangle(Point(1, 0, 0), Point(2, 0, 0), Point(1, 1, 0));
    Tin2D second(b, &p.repository, &p.factory);
    // Of the three sides one already carries an id from the first network and keeps it, so just 7
    // and 8 are given out.
    EXPECT_EQ(second.setEdgeIds(7), 9);
    auto side = p.factory.factory(Point2D(1, 0), Point2D(1, 1));
    EXPECT_LT(side->id(), 7);
    for (int id = 7; id < 9; ++id) EXPECT_NE(second.getEdgeById(id), side);

    // Overwrites the id on the shared edge, which restoreEdgeIds has to set back to the number
    // this network gave it.
    side->setId(42);
    plane.restoreEdgeIds();
    EXPECT_LT(side->id(), 7);
    plane.clearEdgeIds();
    EXPECT_EQ(side->id(), 0);
    EXPECT_FALSE(plane.getEdgeById(2));
}

TEST(Tin2DTest, AddByPositionAndInteriorPoint)
{
    Plane p;
    Tin2D plane(&p.repository, &p.factory);
    p.repository.add(Point2D(0, 0));
    p.repository.add(Point2D(3, 0));
    p.repository.add(Point2D(0, 3));
    // No point (0, 4) is in the repository, so nothing is added.
    plane.addTriangle(Point2D(0, 0), Point2D(3, 0), Point2D(0, 4));
    EXPECT_TRUE(plane.triangles().empty());
    plane.addTriangle(Point2D(0, 0), Point2D(3, 0), Point2D(0, 3));
    ASSERT_EQ(plane.triangles().size(), 1u);
    auto a = p.repository.get(Point2D(0, 0));
    // A repeated corner adds no triangle either.
    plane.addTriangle(a, a, p.repository.get(Point2D(3, 0)));
    EXPECT_EQ(plane.triangles().size(), 1u);
    Point2D ip = plane.triangles()[0]->getInteriorPoint();
    // The mean of the corners: (0 + 3 + 0) / 3 = 1, and likewise for y.
    EXPECT_DOUBLE_EQ(ip.x(), 1);
    EXPECT_DOUBLE_EQ(ip.y(), 1);
    EXPECT_EQ(ip.id(), -1);

    // Going back to a Tin has no heights to restore, so the corners get elevation 0.
    Tin back(plane);
    ASSERT_EQ(back.allTriangles().size(), 1u);
    auto t = *back.allTriangles().begin();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(t->point(i)->elevation(), 0);
}
