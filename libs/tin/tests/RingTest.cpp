/*
 * Checks how two closed ring types put their corners into one canonical order, answer membership
 * questions and turn into GEOS shapes, then how a tree of rings forms holes and lists its nodes,
 * and last a few vector and box functions. Rings know their points by address, not by coordinates,
 * so the tests keep the pointers they build a ring from and pass a fresh twin where a miss is
 * expected. Tests share nothing but a constant, so they can run in any order.
 */
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "tin/core/Point2DIRing.h"
#include "tin/core/PointRing.h"

using namespace tin::core;

namespace {
using P2 = std::shared_ptr<Point2DI>;
using P = std::shared_ptr<Point>;

// Makes a new object on each call, so two calls with equal coordinates give two different points
// to a ring.
P2 p2(double x, double y) { return std::make_shared<Point2D>(x, y); }

P sp(double x, double y) { return std::make_shared<Point>(x, y); }

// Reduces points to plain coordinate pairs, so that a ring can be compared by value where its
// pointers would not match a constant.
template <class Ptr>
std::vector<std::pair<double, double>> coords(const std::vector<Ptr>& v)
{
    std::vector<std::pair<double, double>> c;
    for (const auto& p : v) c.emplace_back(p->x(), p->y());
    return c;
}

const std::vector<std::pair<double, double>> CANONICAL_SQUARE = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
} // namespace

TEST(PointRingTest, CanonicalOrder)
{
    auto a = sp(0, 0), b = sp(1, 0), c = sp(1, 1), d = sp(0, 1);
    const std::vector<std::vector<P>> inputs = {
        {a, b, c, d, a},
        {c, d, a, b, c},
        {a, d, c, b, a}, // clockwise
        {b, a, d, c, b},
    };
    for (const auto& input : inputs) {
        // The inputs vary the starting corner and the direction. Comparing vectors of shared
        // pointers compares addresses, so the ring has to return the caller's own points.
        PointRing ring(input);
        EXPECT_EQ(ring.points(), (std::vector<P>{a, b, c, d, a}));
        EXPECT_EQ(ring.segmentCount(), 4);
        EXPECT_EQ(PointRing(ring).points(), ring.points());
    }
    // The direction is not simply counterclockwise: t0, t1, t2 already runs that way (cross
    // product 2*1 - 1*1 = 1), yet the expected order is reversed. Square and triangle both fit a
    // start at (0, 0) that goes on to the neighbour with the lower y, then the lower x: (1, 0)
    // before (0, 1), and (1, 1) before (2, 1).
    auto t0 = sp(0, 0), t1 = sp(2, 1), t2 = sp(1, 1);
    PointRing triangle{t0, t1, t2, t0};
    EXPECT_EQ(triangle.points(), (std::vector<P>{t0, t2, t1, t0}));
    // An open list loses its last point.
    PointRing open({a, b, c, d});
    EXPECT_EQ(open.segmentCount(), 3);
}

TEST(PointRingTest, MembershipAndSides)
{
    auto a = sp(0, 0), b = sp(1, 0), c = sp(1, 1), d = sp(0, 1);
    PointRing ring{a, b, c, d, a};
    EXPECT_TRUE(ring.contains(c.get()));
    // Same coordinates as c but another object, hence no member.
    EXPECT_FALSE(ring.contains(sp(1, 1).get()));
    struct Case {
        P p1;
        P p2;
        bool side;
    };
    auto outside = sp(5, 5);
    // Sides count in both directions, the closing side d-a included. A diagonal fails although
    // both its ends are corners, and so does a side whose end is a twin of a.
    const Case cases[] = {
        {a, d, true},  {d, a, true},  {a, b, true},        {c, b, true},         {b, c, true},
        {a, c, false}, {b, d, false}, {a, outside, false}, {sp(0, 0), b, false},
    };
    for (const Case& k : cases) EXPECT_EQ(ring.containsBreakline(Breakline(k.p1, k.p2)), k.side);
}

TEST(PointRingTest, BoxGeosAndPolygon)
{
    auto a = sp(0, 0), b = sp(3, 0), c = sp(3, 2), d = sp(0, 2);
    PointRing ring{c, d, a, b, c};
    Rect r = ring.boundingRect();
    EXPECT_EQ(r.xMax(), 3);
    EXPECT_EQ(r.yMax(), 2);
    EXPECT_EQ(ring.geosLinearRing()->getGeometryTypeId(), geos::geom::GEOS_LINEARRING);
    EXPECT_EQ(ring.geosGeometry(), ring.geosLinearRing());
    Polygon polygon = ring.toPolygon();
    // Four corners plus the repeated first one. This has to stop the test on failure, since
    // front() and back() need a non-empty list.
    ASSERT_EQ(polygon.pointsCount(), 5);
    EXPECT_TRUE(polygon.points().front() == polygon.points().back());
    EXPECT_DOUBLE_EQ(polygon.geosPolygon()->getArea(), 6);
    // Closed, but with only two distinct corners, which enclose no area.
    EXPECT_THROW(PointRing({a, b, a}), std::exception);
}

TEST(Point2DIRingTest, NormalizationAndIdentity)
{
    auto a = p2(0, 0), b = p2(1, 0), c = p2(1, 1), d = p2(0, 1);
    Point2DIRing r1{c, d, a, b, c};
    Point2DIRing r2{a, d, c, b, a};
    EXPECT_EQ(coords(r1.points()), CANONICAL_SQUARE);
    EXPECT_TRUE(isSameRing(r1, r2));
    // Shares b, c and d with r1, but the new (0, 0) objects make it another ring.
    EXPECT_FALSE(isSameRing(r1, Point2DIRing{p2(0, 0), b, c, d, p2(0, 0)}));
    EXPECT_EQ(r1.segmentCount(), 4);
    EXPECT_EQ(r1.points().size(), 5u);
    Point2DIRing open{a, b, c, d};
    EXPECT_EQ(open.segmentCount(), 3);
    Point2DIRing copy(r1);
    EXPECT_TRUE(isSameRing(copy, r1));
    copy = open;
    EXPECT_TRUE(isSameRing(copy, open));
}

TEST(Point2DIRingTest, MembershipAndEdges)
{
    auto a = p2(0, 0), b = p2(1, 0), c = p2(1, 1), d = p2(0, 1);
    Point2DIRing ring{a, b, c, d, a};
    EXPECT_TRUE(ring.contains(b.get()));
    EXPECT_FALSE(ring.contains(p2(1, 0).get()));
    struct Case {
        P2 p1;
        P2 p2;
        bool onRing;
    };
    const Case cases[] = {
        {a, d, true}, {d, a, true}, {b, c, true}, {c, b, true}, {a, c, false}, {p2(7, 7), a, false},
    };
    for (const Case& k : cases) EXPECT_EQ(ring.containsEdge(Edge2D(k.p1, k.p2)), k.onRing);
    Polygon polygon = ring.toPolygon();
    EXPECT_EQ(polygon.pointsCount(), 5);
    Rect box = ring.boundingRect();
    EXPECT_EQ(box.xMax(), 1);
}

TEST(Point2DIRingTreeTest, HolesAreTheUnionOfChildren)
{
    auto square = [](double x0, double y0, double s) {
        auto a = p2(x0, y0);
        return std::make_shared<Point2DIRing>(
            std::vector<P2>{a, p2(x0 + s, y0), p2(x0 + s, y0 + s), p2(x0, y0 + s), a});
    };
    struct Case {
        std::vector<std::shared_ptr<Point2DIRing>> children;
        std::size_t holes;
        double area;
    };
    // Areas are what the holes leave of the 10 x 10 outer square. Squares at 1..3 and 2..4 share
    // one unit, so they remove 4 + 4 - 1 = 7; the disjoint pair removes 8.
    const Case cases[] = {
        {{}, 0, 100},
        {{square(1, 1, 2), square(2, 2, 2)}, 1, 100 - 7}, // overlapping: one hole
        {{square(1, 1, 2), square(5, 5, 2)}, 2, 100 - 8}, // disjoint: two holes
    };
    for (const Case& c : cases) {
        auto tree = std::make_shared<Point2DIRingTree>(square(0, 0, 10));
        for (const auto& child : c.children) tree->addChildRing(std::make_shared<Point2DIRingTree>(child));
        const geos::geom::Polygon* g = tree->geosPolygon();
        EXPECT_EQ(g->getNumInteriorRing(), c.holes);
        EXPECT_DOUBLE_EQ(g->getArea(), c.area);
        EXPECT_EQ(tree->geosGeometry(), g);
    }
}

TEST(Point2DIRingTreeTest, DescendantsInPostOrder)
{
    // All nodes use this one ring, so only the identity of the nodes tells them apart in the lists
    // below.
    auto ring = std::make_shared<Point2DIRing>(std::vector<P2>{p2(0, 0), p2(1, 0), p2(0, 1), p2(0, 0)});
    auto t = std::make_shared<Point2DIRingTree>(ring);
    auto a = std::make_shared<Point2DIRingTree>(ring);
    auto b = std::make_shared<Point2DIRingTree>(ring);
    auto a1 = std::make_shared<Point2DIRingTree>(ring);
    a->addChildRing(a1);
    t->addChildRing(a);
    t->addChildRing(b);
    using Nodes = std::vector<std::shared_ptr<Point2DIRingTree>>;
    // Children come before their parent and siblings in the order they were added. The root is
    // left out here, while allMemberRings puts it last.
    EXPECT_EQ(t->descendantRings(), (Nodes{a1, a, b}));
    EXPECT_EQ(Point2DIRingTree::allMemberRings(t), (Nodes{a1, a, b, t}));
    EXPECT_EQ(Point2DIRingTree::allMemberRings(b), (Nodes{b}));
    EXPECT_EQ(t->childRings(), (Nodes{a, b}));
    t->clearChildRings();
    EXPECT_TRUE(t->childRings().empty());
    Point2DIRingTree withChildren(ring, Nodes{a});
    EXPECT_EQ(withChildren.childRings(), Nodes{a});
}

TEST(VectorFunctionsTest, ThreeDimensionsAndBoxes)
{
    // The length is 5, so the parts become 3/5 and 4/5.
    Point3D u = unitVector3D(Point3D(3, 0, 4));
    EXPECT_DOUBLE_EQ(u.x(), 0.6);
    EXPECT_DOUBLE_EQ(u.z(), 0.8);
    Point3D n = outerProd3D(Point3D(1, 0, 0), Point3D(0, 1, 0));
    EXPECT_EQ(n.x(), 0);
    EXPECT_EQ(n.z(), 1);
    EXPECT_EQ(innerProd3D(Point3D(1, 2, 3), Point3D(4, 5, 6)), 32);
    // No points give an invalid box, not an empty one at the origin.
    EXPECT_FALSE(boundingRectOfPoints({}).isValid());
    Rect r = boundingRectOfPoints({sp(1, 5), sp(-2, 3), sp(4, 4)});
    EXPECT_EQ(r.xMin(), -2);
    EXPECT_EQ(r.xMax(), 4);
    EXPECT_EQ(r.yMin(), 3);
    EXPECT_EQ(r.yMax(), 5);
}
