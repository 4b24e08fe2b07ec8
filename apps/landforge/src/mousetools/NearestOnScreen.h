#pragma once

#include "mousetools/RubberBand.h"

#include "common/exception/RuntimeException.h"
#include "tin/core/Polygon.h"

#include <QPointF>

#include <cmath>
#include <limits>
#include <string>

namespace landforge {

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

} // namespace landforge
