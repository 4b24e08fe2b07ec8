#pragma once

#include "mousetools/ConvexPolygonPick.h"
#include "mousetools/NearestOnScreen.h"
#include "mousetools/RubberBand.h"

#include "tin/core/Point.h"
#include "tin/core/PointSet.h"
#include "tin/core/Polygon.h"

#include <QPointF>

#include <cstddef>
#include <memory>
#include <vector>

namespace mvc::core {
class View;
}

namespace landforge {

// Picking on the main view, the named forms of the pickers: the rubber band
// as a world polygon (RubberBand.h), the points strictly inside a convex
// polygon (ConvexPolygonPick.h) and the candidate nearest to a click on the
// screen (NearestOnScreen.h), each one template over the view, the
// candidate finder and the position accessor.

// The point of the set nearest on the screen to the pixel position; throws
// "Empty PointSet." for an empty set; null when nothing is near at all.
std::shared_ptr<tin::core::Point> findNearestPoint(const tin::core::PointSet& set, const QPointF& pos,
                                                   const mvc::core::View* view);

// A path's vertices inside a convex world polygon, ascending.
std::vector<std::size_t> pathPointIndicesInPolygon(const std::vector<tin::core::Point>& path,
                                                   const tin::core::Polygon& polygon);
// The index of the path vertex nearest on the screen to the click; throws
// "Empty points." for an empty path; -1 when nothing is near at all.
long nearestPathPointIndex(const std::vector<tin::core::Point>& path, const QPointF& pos, const mvc::core::View* view);

} // namespace landforge
