#pragma once

#include "tin/core/Point2D.h"
#include "tin/core/Polygon.h"

#include <cstddef>
#include <vector>

namespace landforge {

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
    std::size_t edges = 0;
    for (std::size_t k = 0; k < m; ++k) {
        const tin::core::Point2D& a = ring[k];
        const tin::core::Point2D& b = ring[(k + 1) % m];
        if (a.x() != b.x() || a.y() != b.y()) {
            ++edges;
        }
    }
    if (edges < 3) {
        return result;
    }
    for (std::size_t i = 0; i < n; ++i) {
        const auto p = position(i);
        const double px = p.x();
        const double py = p.y();
        bool outside = false;
        double previous = 0;
        for (std::size_t k = 0; k < m; ++k) {
            const tin::core::Point2D& a = ring[k];
            const tin::core::Point2D& b = ring[(k + 1) % m];
            const double c = (py - a.y()) * (b.x() - a.x()) - (px - a.x()) * (b.y() - a.y());
            if (k > 0 && c * previous <= 0) {
                outside = true;
                break;
            }
            previous = c;
        }
        if (!outside) {
            result.push_back(i);
        }
    }
    return result;
}

} // namespace landforge
