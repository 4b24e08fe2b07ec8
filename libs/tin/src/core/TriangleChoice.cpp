/*
 * Picks one triangle among several that hold a point, by the least barycentric weight and then by
 * the sorted corner coordinates.
 */
#include "core/TriangleChoice.h"

#include <algorithm>
#include <array>

namespace tin {
namespace core {

namespace {

// Sorting makes the key independent of the corner at which the triangle starts.
std::array<std::array<double, 3>, 3> sortedCorners(const Triangle& t)
{
    std::array<std::array<double, 3>, 3> c;
    for (int i = 0; i < 3; ++i) c[i] = {t.point(i)->x(), t.point(i)->y(), t.point(i)->elevation()};
    std::sort(c.begin(), c.end());
    return c;
}

} // namespace

bool cornersBefore(const Triangle& a, const Triangle& b) { return sortedCorners(a) < sortedCorners(b); }

std::shared_ptr<Triangle> deepestHolder(const std::vector<std::shared_ptr<Triangle>>& candidates, const Point2DI& p,
                                        bool pretest)
{
    std::shared_ptr<Triangle> best;
    double bestDepth = 0;
    double z = 0;
    for (const std::shared_ptr<Triangle>& t : candidates) {
        if (!t || t == best || !t->interpolateElevation(p, &z, !pretest)) continue;
        // A point on a corner holds no weights when the triangle is flat.
        double w[3];
        // Weights 0.5, 0.25 and 0.25 give depth 0.25; a point on a side gives about 0, and the
        // greatest possible depth is 1/3.
        const double depth = t->calcSTU(p, &w[0], &w[1], &w[2]) ? std::min({w[0], w[1], w[2]}) : 0;
        // The first holder is taken whatever its depth, which rounding can put slightly below
        // zero.
        if (!best || depth > bestDepth || (depth == bestDepth && cornersBefore(*t, *best))) {
            best = t;
            bestDepth = depth;
        }
    }
    return best;
}

} // namespace core
} // namespace tin
