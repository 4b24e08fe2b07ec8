/*
 * Searches border sides for a corner lying inside another side, and turns a find into an
 * exception. findTJunction sorts the distinct ends of all sides by position, puts them in a
 * spatial index and queries it with the box around each side that has a length. refuseTJunction
 * calls it and puts the place found in the exception's text.
 */
#include "core/TJunction.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

#include <geos/geom/Envelope.h>
#include <geos/index/strtree/TemplateSTRtree.h>

#include "common/exception/RuntimeException.h"
#include "core/Rounding.h"

namespace tin {
namespace core {

namespace {

bool before(const std::pair<double, double>& a, const std::pair<double, double>& b)
{
    return a.second < b.second || (a.second == b.second && a.first < b.first);
}

// Gives the shortest digits that read back as the same double, whatever the locale; to_chars
// writes no terminating zero, so r.ptr marks the end.
std::string number(double v)
{
    char digits[32];
    const std::to_chars_result r = std::to_chars(digits, digits + sizeof digits, v);
    return std::string(digits, r.ptr);
}

} // namespace

bool findTJunction(const std::vector<BorderSide>& sides, Point2D* at)
{
    using Real = long double;
    std::vector<std::pair<double, double>> corners;
    corners.reserve(2 * sides.size());
    double size = 0;
    for (const BorderSide& s : sides) {
        corners.emplace_back(s.x1, s.y1);
        corners.emplace_back(s.x2, s.y2);
        size = std::max({size, std::fabs(s.x1), std::fabs(s.y1), std::fabs(s.x2), std::fabs(s.y2)});
    }
    std::sort(corners.begin(), corners.end(), before);
    corners.erase(std::unique(corners.begin(), corners.end()), corners.end());
    geos::index::strtree::TemplateSTRtree<std::size_t> index;
    for (std::size_t k = 0; k < corners.size(); ++k) {
        index.insert(geos::geom::Envelope(corners[k].first, corners[k].first, corners[k].second, corners[k].second), k);
    }
    const Real tolerance = roundingTolerance(size);
    const double widen = static_cast<double>(2 * tolerance);
    // Rank of the lowest corner found so far, with corners.size() for none. Hits only ever lower
    // it, so the order in which the index reports corners does not matter.
    std::size_t first = corners.size();
    for (const BorderSide& s : sides) {
        const Real dx = Real(s.x2) - s.x1, dy = Real(s.y2) - s.y1;
        const Real len2 = dx * dx + dy * dy;
        // A side of length zero has no inside, and len2 is a divisor below.
        if (!(len2 > 0)) continue;
        const Real length = std::sqrt(len2);
        const geos::geom::Envelope box(std::min(s.x1, s.x2) - widen, std::max(s.x1, s.x2) + widen,
                                       std::min(s.y1, s.y2) - widen, std::max(s.y1, s.y2) + widen);
        index.query(box, [&](std::size_t k) {
            if (k >= first) return;
            const double x = corners[k].first, y = corners[k].second;
            if ((x == s.x1 && y == s.y1) || (x == s.x2 && y == s.y2)) return;
            const Real wx = Real(x) - s.x1, wy = Real(y) - s.y1;
            const Real t = (wx * dx + wy * dy) / len2;
            if (!(t > 0 && t < 1)) return;
            // The cross product over length is the corner's distance from the side's line,
            // multiplied out here. For the side (0, 0) to (4, 0) and the corner (1, 0), t is 4 /
            // 16 = 0.25 and the cross product 0, so the corner counts.
            if (std::fabs(wx * dy - wy * dx) <= tolerance * length) first = k;
        });
    }
    if (first == corners.size()) return false;
    *at = Point2D(corners[first].first, corners[first].second);
    return true;
}

void refuseTJunction(const std::vector<BorderSide>& sides, const std::string& whose)
{
    Point2D at;
    if (!findTJunction(sides, &at)) return;
    throw common::exception::RuntimeException(
        whose + " has a T-junction at (" + number(at.x()) + ", " + number(at.y()) +
        "): a corner there lies on a side of a triangle that does not have it as a corner.");
}

} // namespace core
} // namespace tin
