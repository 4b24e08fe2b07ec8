// Picking on the main view, checked against plain geometry: which points a
// convex polygon holds and which one lies nearest to a click on the screen.

#include "LandforgeTestSupport.h"

#include "mousetools/ScreenPicking.h"

#include "common/exception/RuntimeException.h"
#include "mvc/core/View.h"
#include "tin/core/Point.h"
#include "tin/core/PointSet.h"
#include "tin/core/Polygon.h"

#include <QPointF>

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

using namespace landforgetest;
using PointPtr = std::shared_ptr<tin::core::Point>;

namespace {

tin::core::Polygon polygonOf(std::initializer_list<std::pair<double, double>> corners)
{
    tin::core::Polygon p;
    for (const auto& c : corners) {
        p.addPoint(tin::core::Point2D(c.first, c.second, -1));
    }
    return p;
}

} // namespace

TEST(ScreenPicking, PointsStrictlyInsideAConvexPolygon)
{
    const std::vector<QPointF> points = {{1, 1}, {0, 0}, {2, 1}, {1, 2}, {3, 3}, {1, 0.5}};
    auto at = [&](std::size_t i) { return points[i]; };
    struct Case {
        const char* name;
        tin::core::Polygon polygon;
        std::vector<std::size_t> inside;
    };
    const Case cases[] = {
        {"square, a corner and an edge point are outside", polygonOf({{0, 0}, {2, 0}, {2, 2}, {0, 2}}), {0, 5}},
        {"same square clockwise", polygonOf({{0, 0}, {0, 2}, {2, 2}, {2, 0}}), {0, 5}},
        {"zero-width band", polygonOf({{1, 0}, {1, 3}, {1, 3}, {1, 0}}), {}},
        {"repeated vertex: two edges only", polygonOf({{0, 0}, {3, 0}, {3, 0}}), {}},
        {"empty polygon", tin::core::Polygon(), {}},
        {"triangle", polygonOf({{0.5, 0.5}, {4, 0.5}, {0.5, 4}}), {0, 2, 3}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(landforge::pointIndicesInConvexPolygon(at, points.size(), c.polygon), c.inside) << c.name;
    }
    std::vector<tin::core::Point> path;
    for (const QPointF& p : points) {
        path.emplace_back(p.x(), p.y(), 0.0);
    }
    EXPECT_EQ(landforge::pathPointIndicesInPolygon(path, cases[0].polygon), cases[0].inside);
}

TEST(ScreenPicking, NearestOnScreenWithTiesDoublingAndEmptySets)
{
    auto view = makeMainView();
    const QPointF origin = view->conv(QPointF(0, 0));
    const double scale = view->scale();
    // Two points 4 world units from the origin, one to the left, one to the
    // right: the same pixel distance; the first listed wins.
    std::vector<tin::core::Point> path = {{-4, 0, 0.0}, {4, 0, 0.0}, {0, 4.5, 0.0}};
    EXPECT_EQ(landforge::nearestPathPointIndex(path, origin, view.get()), 0);
    std::swap(path[0], path[1]);
    EXPECT_EQ(landforge::nearestPathPointIndex(path, origin, view.get()), 0);
    // A far point is found by doubling the square.
    const std::vector<tin::core::Point> far = {{8, -3, 0.0}};
    EXPECT_EQ(landforge::nearestPathPointIndex(far, origin, view.get()), 0);
    EXPECT_GT(8 * scale, 4);
    EXPECT_THROW(landforge::nearestPathPointIndex({}, origin, view.get()), common::exception::RuntimeException);

    tin::core::PointSet set;
    EXPECT_THROW(landforge::findNearestPoint(set, origin, view.get()), common::exception::RuntimeException);
    const PointPtr near = set.addPoint(tin::core::Point(0.5, 0.2, 1.0));
    set.addPoint(tin::core::Point(-6, 2, 1.0));
    EXPECT_EQ(landforge::findNearestPoint(set, origin, view.get()), near);

    // Nothing findable: the search stops and reports nothing.
    bool found = true;
    const long none = landforge::findNearestToScreenPoint<long>(
        [](const tin::core::Polygon&) { return std::vector<long>(); }, [](long) { return std::vector<QPointF>(); },
        false, "never", origin, view.get(), &found);
    EXPECT_FALSE(found);
    EXPECT_EQ(none, 0);
}
