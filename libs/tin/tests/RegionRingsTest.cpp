#include <cmath>
#include <memory>
#include <set>
#include <unordered_set>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tin/core/Edge2D.h"
#include "tin/core/Point2DIRepository.h"
#include "util/RegionRings.h"

using namespace tin::core;
using tin::util::edgeOrder;
using tin::util::nestRings;
using tin::util::traceRings;

namespace {

using Coords = std::vector<std::pair<double, double>>;

class Arrangement {
public:
    Arrangement() : m_factory(&m_repository) {}

    std::shared_ptr<Edge2D> edge(double x1, double y1, double x2, double y2)
    {
        return m_factory.factory(m_repository.add(Point2D(x1, y1)), m_repository.add(Point2D(x2, y2)));
    }

    // Closed polyline through the points.
    void loop(const Coords& points)
    {
        for (std::size_t i = 0; i < points.size(); ++i) {
            const auto& a = points[i];
            const auto& b = points[(i + 1) % points.size()];
            edges.insert(edge(a.first, a.second, b.first, b.second));
        }
    }

    void square(double x0, double y0, double size)
    {
        loop({{x0, y0}, {x0 + size, y0}, {x0 + size, y0 + size}, {x0, y0 + size}});
    }

    std::unordered_set<std::shared_ptr<Edge2D>> edges;

private:
    Point2DIRepository m_repository;
    Edge2DFactory m_factory;
};

Coords coords(const Point2DIRing& ring)
{
    Coords c;
    for (const auto& p : ring.points()) c.emplace_back(p->x(), p->y());
    return c;
}

double area(const Point2DIRing& ring)
{
    double a = 0;
    const auto pts = ring.points();
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
        a += pts[i]->x() * pts[i + 1]->y() - pts[i + 1]->x() * pts[i]->y();
    }
    return std::abs(a) / 2;
}

} // namespace

TEST(EdgeOrderTest, Cases)
{
    Arrangement a;
    auto low = a.edge(5, 0, 6, 0);
    auto high = a.edge(0, 1, 1, 1);
    auto left = a.edge(0, 0, 0, 1);
    auto right = a.edge(1, 0, 1, 1);
    auto flat = a.edge(0, 0, 1, 0);
    auto steep = a.edge(0, 0, 1, 1);
    auto shortEdge = a.edge(0, 0, 0.5, 0);
    struct Case {
        std::shared_ptr<Edge2D> first, second;
    };
    const std::vector<Case> ordered = {
        {low, high},                      // lower y first
        {left, right},                    // then lower x
        {flat, steep},                    // then the counter-clockwise turn
        {steep, left}, {shortEdge, flat}, // then the shorter one
    };
    for (const auto& c : ordered) {
        EXPECT_TRUE(edgeOrder(c.first, c.second));
        EXPECT_FALSE(edgeOrder(c.second, c.first));
    }
    EXPECT_FALSE(edgeOrder(flat, flat));
}

TEST(RegionRingsTest, SingleSquareGivesOneRing)
{
    Arrangement a;
    a.square(0, 0, 1);
    auto rings = traceRings(a.edges, {});
    ASSERT_EQ(rings.size(), 1u);
    EXPECT_EQ(coords(*rings[0]), (Coords{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}));
    auto trees = nestRings(rings);
    ASSERT_EQ(trees.size(), 1u);
    EXPECT_TRUE(trees[0]->childRings().empty());
    EXPECT_EQ(trees[0]->ring(), rings[0]);
}

TEST(RegionRingsTest, DiagonalSplitsSquareIntoTwoSideBySide)
{
    Arrangement a;
    a.square(0, 0, 1);
    auto diagonal = a.edge(0, 0, 1, 1);
    auto rings = traceRings(a.edges, {diagonal});
    ASSERT_EQ(rings.size(), 2u);
    std::set<Coords> found;
    for (const auto& r : rings) {
        EXPECT_DOUBLE_EQ(area(*r), 0.5);
        found.insert(coords(*r));
    }
    EXPECT_EQ(found.size(), 2u);
    auto trees = nestRings(rings);
    ASSERT_EQ(trees.size(), 2u);
    EXPECT_EQ(trees[0]->ring(), rings[0]); // equal boxes keep the traced order
    EXPECT_TRUE(trees[0]->childRings().empty());
    EXPECT_TRUE(trees[1]->childRings().empty());
}

TEST(RegionRingsTest, CrossCutsSquareIntoFour)
{
    Arrangement a;
    a.loop({{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}});
    auto rings = traceRings(a.edges, {a.edge(1, 0, 1, 1), a.edge(1, 1, 1, 2), a.edge(0, 1, 1, 1), a.edge(1, 1, 2, 1)});
    ASSERT_EQ(rings.size(), 4u);
    for (const auto& r : rings) EXPECT_DOUBLE_EQ(area(*r), 1.0);
    EXPECT_EQ(nestRings(rings).size(), 4u);
}

TEST(RegionRingsTest, NestedSquaresMakeChildren)
{
    Arrangement a;
    a.square(0, 0, 10);
    a.square(2, 2, 6);
    a.square(4, 4, 2);
    auto rings = traceRings(a.edges, {});
    ASSERT_EQ(rings.size(), 3u);
    auto trees = nestRings(rings);
    ASSERT_EQ(trees.size(), 1u);
    EXPECT_DOUBLE_EQ(trees[0]->boundingRect().area(), 100);
    auto middle = trees[0]->childRings();
    ASSERT_EQ(middle.size(), 1u);
    EXPECT_DOUBLE_EQ(middle[0]->boundingRect().area(), 36);
    auto small = middle[0]->childRings();
    ASSERT_EQ(small.size(), 1u);
    EXPECT_DOUBLE_EQ(small[0]->boundingRect().area(), 4);
    EXPECT_TRUE(small[0]->childRings().empty());
    // The outer region is the band between its ring and the middle one.
    EXPECT_NEAR(trees[0]->geosPolygon()->getArea(), 64, 1e-9);
}

TEST(RegionRingsTest, TwoIslandsAreSiblings)
{
    Arrangement a;
    a.square(0, 0, 10);
    a.square(1, 1, 2);
    a.square(5, 5, 3);
    auto trees = nestRings(traceRings(a.edges, {}));
    ASSERT_EQ(trees.size(), 1u);
    auto children = trees[0]->childRings();
    ASSERT_EQ(children.size(), 2u);
    EXPECT_DOUBLE_EQ(children[0]->boundingRect().area(), 9); // larger first
    EXPECT_DOUBLE_EQ(children[1]->boundingRect().area(), 4);
}

TEST(RegionRingsTest, DanglingEdgeClosesNoRing)
{
    Arrangement a;
    a.square(0, 0, 4);
    auto rings = traceRings(a.edges, {a.edge(0, 0, 1, 1)});
    ASSERT_EQ(rings.size(), 1u);
    EXPECT_EQ(rings[0]->points().front()->x(), 0);
}

TEST(RegionRingsTest, EmptyInput)
{
    EXPECT_TRUE(traceRings({}, {}).empty());
    EXPECT_TRUE(nestRings({}).empty());
}
