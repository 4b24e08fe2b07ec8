#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <random>
#include <set>
#include <vector>

#include <thread>

#include "TinCheck.h"
#include "common/exception/RuntimeException.h"
#include "core/BulkMemory.h"
#include "tin/core/Tin.h"

using namespace tin::core;
using tintest::isConsistent;

namespace {

using PointPtr = std::shared_ptr<Point>;
using Face = std::array<const Point*, 3>;

// Triangles as corner triples rotated to start at the lowest address.
std::multiset<Face> faces(const Tin& tin)
{
    std::multiset<Face> result;
    for (const auto& t : tin.allTriangles()) {
        Face f{t->point(0).get(), t->point(1).get(), t->point(2).get()};
        std::rotate(f.begin(), std::min_element(f.begin(), f.end()), f.end());
        result.insert(f);
    }
    return result;
}

// An n x n grid of points and its triangles as index triples, shuffled so
// that neighbours are far apart in the list.
struct Grid {
    std::vector<PointPtr> points;
    std::vector<int> corners;
    explicit Grid(int n, unsigned seed = 1)
    {
        for (int i = 0; i <= n; ++i) {
            for (int j = 0; j <= n; ++j) points.push_back(std::make_shared<Point>(i, j, 0.1 * i * j));
        }
        std::vector<std::array<int, 3>> triples;
        auto at = [n](int i, int j) { return i * (n + 1) + j; };
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < n; ++j) {
                triples.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
                triples.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
            }
        }
        std::shuffle(triples.begin(), triples.end(), std::mt19937(seed));
        for (const auto& t : triples) corners.insert(corners.end(), t.begin(), t.end());
    }
    std::size_t count() const { return corners.size() / 3; }
};

} // namespace

TEST(TinBulkBuild, SameNetworkAsOneByOne)
{
    // Both below and above the size at which the tables fill on threads.
    for (int n : {6, 120}) {
        Grid g(n);
        Tin bulk;
        ASSERT_EQ(bulk.addTriangles(g.points, g.corners.data(), g.count()), g.count());
        Tin single;
        for (std::size_t t = 0; t < g.count(); ++t) {
            single.addTriangle(g.points[g.corners[3 * t]], g.points[g.corners[3 * t + 1]],
                               g.points[g.corners[3 * t + 2]]);
        }
        EXPECT_TRUE(isConsistent(bulk)) << n;
        EXPECT_EQ(faces(bulk), faces(single)) << n;
        // Sides are the registry's edges: the one-by-one network holds the same objects.
        for (const auto& t : bulk.allTriangles()) {
            for (int i = 0; i < 3; ++i)
                ASSERT_EQ(single.findTriangleFromEdge(t->edge(i)).size(), bulk.findTriangleFromEdge(t->edge(i)).size());
        }
        EXPECT_EQ(bulk.outerEdges().size(), static_cast<std::size_t>(4 * n));
        EXPECT_EQ(bulk.pointCount(), (n + 1) * (n + 1));
    }
}

TEST(TinBulkBuild, SidesComeFromTheBatchOrTheRegistry)
{
    // A triangle held before the batch whose sides are edges of its own:
    // the batch's side on the same corners is still the registry's edge.
    const PointPtr a = std::make_shared<Point>(0, 0, 0), b = std::make_shared<Point>(1, 0, 0),
                   c = std::make_shared<Point>(1, 1, 0), d = std::make_shared<Point>(0, -1, 0);
    const auto own = [](const PointPtr& p, const PointPtr& q) { return std::make_shared<Edge>(p, q); };
    Tin tin;
    tin.addTriangle(std::make_shared<Triangle>(a, b, c, own(b, c), own(c, a), own(a, b)));
    const std::vector<PointPtr> points = {a, b, d};
    // Twice the same triangle: the second takes the first one's sides.
    const int corners[] = {0, 2, 1, 1, 0, 2};
    ASSERT_EQ(tin.addTriangles(points, corners, 2), 2u);
    const std::shared_ptr<Edge> ab = EdgeFactory::instance().factory(a, b);
    const auto held = tin.findTriangleFromPoint(d);
    ASSERT_EQ(held.size(), 2u);
    EXPECT_EQ(held[0]->edge(1), ab);
    EXPECT_EQ(held[1]->edge(2), ab);
    EXPECT_EQ(tin.findTriangleFromEdge(ab).size(), 2u);
    EXPECT_EQ(held[1]->edge(0), held[0]->edge(2));
}

TEST(TinBulkBuild, RepeatedCornersAndDuplicatePointsAndBadIndexes)
{
    const PointPtr a = std::make_shared<Point>(0, 0, 0), b = std::make_shared<Point>(1, 0, 0),
                   c = std::make_shared<Point>(1, 1, 0), d = std::make_shared<Point>(0, 1, 0);
    // d stands twice in the list: the side a-c found under two index pairs
    // is still one edge.
    const std::vector<PointPtr> points = {a, b, c, d, a};
    const int corners[] = {0, 1, 2, 4, 2, 3, 0, 0, 1};
    Tin tin;
    EXPECT_EQ(tin.addTriangles(points, corners, 3), 2u);
    EXPECT_TRUE(isConsistent(tin));
    EXPECT_EQ(tin.pointCount(), 4);
    EXPECT_EQ(tin.outerEdges().size(), 4u);

    const int outside[] = {0, 1, 5};
    const int negative[] = {0, -1, 2};
    EXPECT_THROW(tin.addTriangles(points, outside, 1), common::exception::RuntimeException);
    EXPECT_THROW(tin.addTriangles(points, negative, 1), common::exception::RuntimeException);
    EXPECT_EQ(tin.allTriangles().size(), 2u);
}

TEST(TinBulkBuild, BatchesJoinAnExistingNetwork)
{
    Grid g(10);
    const std::size_t half = g.count() / 2;
    Tin tin;
    // A box query first: the spatial index must take the later batches too.
    EXPECT_TRUE(tin.findTrianglesIntersectRect(Rect(0, 0, 10, 10)).empty());
    tin.addTriangles(g.points, g.corners.data(), half);
    tin.addTriangles(g.points, g.corners.data() + 3 * half, g.count() - half);
    EXPECT_TRUE(isConsistent(tin));
    EXPECT_EQ(tin.allTriangles().size(), g.count());
    EXPECT_EQ(tin.findTrianglesIntersectRect(Rect(0, 0, 10, 10)).size(), g.count());

    // Whole networks and lists of triangles: held triangles are not added twice.
    std::vector<std::shared_ptr<Triangle>> list(tin.allTriangles().begin(), tin.allTriangles().end());
    Tin copy;
    copy.addTriangles(tin);
    copy.addTriangles(tin);
    copy.addTriangles(list);
    EXPECT_TRUE(isConsistent(copy));
    EXPECT_EQ(faces(copy), faces(tin));
    Tin fromList;
    fromList.addTriangles(list);
    fromList.addTriangles(std::vector<std::shared_ptr<Triangle>>(list.begin(), list.begin() + 5));
    EXPECT_TRUE(isConsistent(fromList));
    EXPECT_EQ(faces(fromList), faces(tin));
    // The copy's tables are its own.
    copy.removeTriangle(list.front());
    EXPECT_TRUE(isConsistent(copy));
    EXPECT_TRUE(tin.containsTriangle(list.front()));
    EXPECT_TRUE(isConsistent(tin));
}

TEST(TinBulkBuild, EditsAfterABulkBuild)
{
    // The point lists of a bulk build share one block of room: they must
    // shrink, grow out of it and be copied like lists of their own.
    Grid g(12);
    Tin tin;
    tin.addTriangles(g.points, g.corners.data(), g.count());
    // An inner point of six triangles loses them all.
    const PointPtr inner = g.points[6 * 13 + 6];
    for (const auto& t : tin.findTriangleFromPoint(inner)) tin.removeTriangle(t);
    EXPECT_TRUE(tin.findTriangleFromPoint(inner).empty());
    EXPECT_TRUE(isConsistent(tin));
    // A second face on the corners of an existing one: each corner's list
    // grows past its room.
    const std::shared_ptr<Triangle> some = *tin.allTriangles().begin();
    const std::size_t atPoint = tin.findTriangleFromPoint(some->point(0)).size();
    const std::size_t atEdge = tin.findTriangleFromEdge(some->edge(0)).size();
    const std::shared_ptr<Triangle> again = tin.addTriangle(some->point(0), some->point(1), some->point(2));
    ASSERT_TRUE(again);
    EXPECT_EQ(tin.findTriangleFromPoint(some->point(0)).size(), atPoint + 1);
    EXPECT_EQ(tin.findTriangleFromEdge(some->edge(0)).size(), atEdge + 1);
    EXPECT_EQ(tin.findTriangleFromPoint(some->point(0)).back(), again);
    tin.removeTriangle(again);
    // A copy keeps its tables when the source is emptied and built again.
    const Tin copy(tin);
    tin.clear();
    EXPECT_TRUE(tin.empty());
    EXPECT_EQ(tin.pointCount(), 0);
    EXPECT_TRUE(isConsistent(copy));
    EXPECT_EQ(copy.allTriangles().size(), g.count() - 6);
    tin.addTriangles(g.points, g.corners.data(), g.count());
    EXPECT_TRUE(isConsistent(tin));
    EXPECT_EQ(faces(tin), faces(Tin(tin)));
}

TEST(BulkMemory, SlabsGoBackWhenTheirObjectsAreReleased)
{
    struct Small {
        double values[4];
    };
    struct Other {
        int value;
    };
    const std::size_t slabs = BulkMemory::slabCount();
    std::vector<std::shared_ptr<Small>> made;
    // More than one slab's worth, on this thread and another.
    for (int i = 0; i < 100000; ++i) made.push_back(makeBulkShared<Small>());
    std::thread([&made] {
        for (int i = 0; i < 100000; ++i) made.push_back(makeBulkShared<Small>());
    }).join();
    const std::shared_ptr<Other> other = makeBulkShared<Other>();
    EXPECT_GE(BulkMemory::slabCount(), slabs + 5);
    // Objects of another kind come from a slab of their own.
    const auto slabOf = [](const void* p) { return reinterpret_cast<std::uintptr_t>(p) >> 21; };
    for (const auto& s : made) ASSERT_NE(slabOf(s.get()), slabOf(other.get()));
    // Released in another order than made, on this thread: every slab the
    // threads no longer cut from goes back.
    std::reverse(made.begin(), made.end());
    made.clear();
    EXPECT_LE(BulkMemory::slabCount(), slabs + 2);
}

TEST(TinCheck, FindsBrokenNetworks)
{
    const PointPtr a = std::make_shared<Point>(0, 0, 0), b = std::make_shared<Point>(1, 0, 0),
                   c = std::make_shared<Point>(1, 1, 0), d = std::make_shared<Point>(0, 1, 0),
                   e = std::make_shared<Point>(2, 0, 0);
    {
        Tin clockwise;
        clockwise.addTriangle(a, c, b);
        EXPECT_FALSE(isConsistent(clockwise));
        EXPECT_TRUE(isConsistent(clockwise, tintest::Orientation::Any));
    }
    {
        Tin twice;
        twice.addTriangle(a, b, c);
        twice.addTriangle(b, c, a);
        EXPECT_FALSE(isConsistent(twice));
    }
    {
        // Three triangles on the side a-c.
        Tin fin;
        fin.addTriangle(a, b, c);
        fin.addTriangle(a, c, d);
        fin.addTriangle(c, a, std::make_shared<Point>(0.5, 0.9, 3));
        EXPECT_FALSE(isConsistent(fin, tintest::Orientation::Any));
    }
    {
        // Sides that are not the edges between their corners.
        Tin mixed;
        auto t =
            std::make_shared<Triangle>(a, b, c, EdgeFactory::instance().factory(a, b),
                                       EdgeFactory::instance().factory(b, c), EdgeFactory::instance().factory(c, a));
        mixed.addTriangle(t);
        EXPECT_FALSE(isConsistent(mixed));
    }
    {
        Tin fine;
        fine.addTriangle(a, b, c);
        fine.addTriangle(b, e, c);
        EXPECT_TRUE(isConsistent(fine));
    }
}
