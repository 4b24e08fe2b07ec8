/*
 * Binds the generic screen and polygon pickers to point sets and to path vertices. Each function
 * supplies a finder for the candidates in a world polygon, an accessor for positions, or both, and
 * leaves the geometry to the templates.
 */
#include "mousetools/ScreenPicking.h"

#include "mvc/core/View.h"

#include <array>

namespace landforge {

std::shared_ptr<tin::core::Point> findNearestPoint(const tin::core::PointSet& set, const QPointF& pos,
                                                   const mvc::core::View* view)
{
    using Shared = std::shared_ptr<tin::core::Point>;
    return findNearestToScreenPoint<Shared>(
        [&set](const tin::core::Polygon& polygon) { return set.findPointsInPolygon(polygon); },
        [](const Shared& p) { return std::array<QPointF, 1>{QPointF(p->x(), p->y())}; }, set.empty(), "Empty PointSet.",
        pos, view);
}

std::vector<std::size_t> pathPointIndicesInPolygon(const std::vector<tin::core::Point>& path,
                                                   const tin::core::Polygon& polygon)
{
    return pointIndicesInConvexPolygon([&path](std::size_t i) -> const tin::core::Point& { return path[i]; },
                                       path.size(), polygon);
}

long nearestPathPointIndex(const std::vector<tin::core::Point>& path, const QPointF& pos, const mvc::core::View* view)
{
    bool found = false;
    // For a sole vertex 10 pixels to the right, the half-size grows 2, 4, 8, 16 and then widens to
    // 23, as a vertex just outside the square can be nearer than one in its corner.
    const long index = findNearestToScreenPoint<long>(
        [&path](const tin::core::Polygon& polygon) {
            const std::vector<std::size_t> inside = pathPointIndicesInPolygon(path, polygon);
            return std::vector<long>(inside.begin(), inside.end());
        },
        [&path](long i) { return std::array<QPointF, 1>{QPointF(path[i].x(), path[i].y())}; }, path.empty(),
        "Empty points.", pos, view, &found);
    // A failed search returns long(), which is 0 and also a valid index, so only the flag tells
    // the two apart.
    return found ? index : -1;
}

} // namespace landforge
