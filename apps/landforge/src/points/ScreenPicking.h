#pragma once

// Picking on a two-dimensional view: the rubber band as a world polygon,
// the points strictly inside a convex polygon, and the candidate nearest to
// a click on the screen. One picker, written as templates over the view, the
// candidate finder and the position accessor; the named forms below give it
// the arguments each caller has.

#include "common/exception/RuntimeException.h"
#include "tin/core/Point.h"
#include "tin/core/PointSet.h"
#include "tin/core/Polygon.h"

#include <QPoint>
#include <QPointF>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace mvc {
namespace core {
class View;
}
} // namespace mvc

namespace landforge {

// Clears the polygon and adds the corners p1, (p1.x, p2.y), p2, (p2.x, p1.y)
// (pixels) mapped to world coordinates with the view's rconv, id -1.
template <class V>
void rectanglePolygonFromScreenPoints(tin::core::Polygon* polygon, const QPointF& p1, const QPointF& p2, const V* view)
{
    polygon->clear();
    for (const QPointF& p : {p1, QPointF(p1.x(), p2.y()), p2, QPointF(p2.x(), p1.y())}) {
        const QPointF w = view->rconv(p);
        polygon->addPoint(tin::core::Point2D(w.x(), w.y(), -1));
    }
}

// The ascending indices i < n whose position (position(i): anything with
// x() and y()) lies strictly inside the convex polygon. A point on an edge
// is outside; a polygon with fewer than three edges of non-zero length holds
// nothing; the orientation does not matter.
template <class Position>
std::vector<std::size_t> pointIndicesInConvexPolygon(Position position, std::size_t n,
                                                     const tin::core::Polygon& polygon)
{
    std::vector<std::size_t> result;
    const std::vector<tin::core::Point2D>& ring = polygon.points();
    const std::size_t m = ring.size();
    if (m == 0) {
        return result;
    }
    for (std::size_t i = 0; i < n; ++i) {
        const auto p = position(i);
        const double px = p.x();
        const double py = p.y();
        bool outside = false;
        int edges = 0;
        double previous = 0;
        for (std::size_t k = 0; k < m; ++k) {
            const tin::core::Point2D& a = ring[k];
            const tin::core::Point2D& b = ring[(k + 1) % m];
            if (a.x() != b.x() || a.y() != b.y()) {
                ++edges;
            }
            const double c = (py - a.y()) * (b.x() - a.x()) - (px - a.x()) * (b.y() - a.y());
            if (k > 0 && c * previous <= 0) {
                outside = true;
                break;
            }
            previous = c;
        }
        if (!outside && edges >= 3) {
            result.push_back(i);
        }
    }
    return result;
}

// The candidate nearest on the screen to the pixel position. find(polygon)
// gives the candidates inside a world polygon, positions(candidate) the
// candidate's world positions (a container of things with x() and y()).
// The search square (half-size 2 pixels) doubles until it holds a
// candidate, then widens once by the square root of 2; among the candidates
// of that square the least squared pixel distance wins, the first met on
// ties. empty() is true when the caller has nothing to pick from: that
// throws common::exception::RuntimeException with the message. When the
// square can grow no further without finding anything, found is false and
// a default candidate is returned.
template <class Candidate, class V, class Find, class Positions>
Candidate findNearestToScreenPoint(Find find, Positions positions, bool empty, const std::string& message,
                                   const QPointF& pos, const V* view, bool* found = nullptr)
{
    if (empty) {
        throw common::exception::RuntimeException(message);
    }
    if (found) {
        *found = false;
    }
    // Beyond this half-size the square covers far more than any screen.
    const double limit = 1 << 30;
    tin::core::Polygon square;
    double h = 2;
    auto search = [&](double half) {
        rectanglePolygonFromScreenPoints(&square, QPointF(pos.x() - half, pos.y() - half),
                                         QPointF(pos.x() + half, pos.y() + half), view);
        return find(square);
    };
    auto candidates = search(h);
    bool widened = false;
    while (true) {
        if (candidates.empty()) {
            h *= 2;
            if (h > limit) {
                return Candidate();
            }
            candidates = search(h);
            continue;
        }
        if (widened) {
            break;
        }
        widened = true;
        h = 1 + std::trunc(h * 1.4142136);
        candidates = search(h);
    }
    Candidate best = Candidate();
    double bestDistance = std::numeric_limits<double>::infinity();
    bool any = false;
    for (const auto& c : candidates) {
        for (const auto& p : positions(c)) {
            const QPointF s = view->conv(QPointF(p.x(), p.y()));
            const double dx = s.x() - pos.x();
            const double dy = s.y() - pos.y();
            const double d = dx * dx + dy * dy;
            if (!any || d < bestDistance) {
                any = true;
                bestDistance = d;
                best = c;
            }
        }
    }
    if (found) {
        *found = any;
    }
    return best;
}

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
