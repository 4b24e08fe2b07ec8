/*
 * Tidies the outlines and breaklines of a point set: drops breaklines that run along a region or
 * hole ring, copies outlines with their points into another set, and gives a set without regions
 * the ring of its convex hull. For the hull, createRegion passes the points to convexHullRing,
 * which shortens the list with hullCandidates, lets GEOS take the exact hull and maps its
 * coordinates back to the set's own point objects. Ring corners thus keep the elevations of the
 * set.
 */
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include <geos/geom/MultiPoint.h>
#include <geos/geom/Point.h>
#include <geos/geom/Polygon.h>

#include "common/exception/RuntimeException.h"
#include "tin/core/AssertError.h"
#include "tin/util/PointSetModifier.h"

namespace tin {
namespace util {

using core::PointSet;
using PointPtr = std::shared_ptr<core::Point>;

// Works on a copy, so the caller's set keeps its breaklines; the overload below takes over its
// argument and spares that copy.
PointSet PointSetModifier::cleanUpBreaklines(const PointSet& set) { return cleanUpBreaklines(PointSet(set)); }

PointSet PointSetModifier::cleanUpBreaklines(PointSet&& set)
{
    PointSet result(std::move(set));
    for (const std::shared_ptr<core::Breakline>& b : result.allBreaklines()) {
        // One containing ring is enough to drop the breakline. A set with neither regions nor
        // holes keeps all its breaklines.
        if (breaklineLiesOnRing(*b, result)) result.removeBreakline(b);
    }
    return result;
}

// Adds to the target without clearing it first. The pointer is not checked, so it must not be
// null.
void PointSetModifier::copyRegionsAndHoles(const PointSet& from, PointSet* to)
{
    for (const std::shared_ptr<core::PointRing>& ring : from.allRegions()) {
        addRingPoints(*ring, to);
        to->addRegion(ring);
    }
    for (const std::shared_ptr<core::PointRing>& ring : from.allHoles()) {
        addRingPoints(*ring, to);
        to->addHole(ring);
    }
}

namespace {

struct Site {
    double x;
    double y;
    // Place in the caller's vector, kept because sorting loses the original order.
    std::size_t index;
};

// Cross product of (b - a) and (c - a), with a bound on its rounding error.
bool clearlyClockwise(const Site& a, const Site& b, const Site& c)
{
    const double l = (b.x - a.x) * (c.y - a.y);
    const double r = (b.y - a.y) * (c.x - a.x);
    // The margin scales with the products. For (0,0), (1,1), (2,0), l is 0 and r is 2, and -2 lies
    // below -2e-12: true. For (0,0), (1,1), (2,2) both are 2, and 0 is not below the margin:
    // false.
    return l - r < -1e-12 * (std::fabs(l) + std::fabs(r));
}

// Points that may be corners of the convex hull: a monotone chain that only
// drops points clearly inside it, so that near-collinear points stay and the
// exact hull can be taken from this short list.
std::vector<std::size_t> hullCandidates(const std::vector<PointPtr>& points)
{
    std::vector<Site> sites;
    sites.reserve(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) sites.push_back(Site{points[i]->x(), points[i]->y(), i});
    // Equal x falls back to y, so that points on a vertical line come in order along it, as the
    // chain needs.
    std::sort(sites.begin(), sites.end(),
              [](const Site& a, const Site& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    std::vector<Site> chain;
    for (int pass = 0; pass < 2; ++pass) {
        // The second pass walks the reversed order for the upper side and must not pop the lower
        // side, hence the base. Both end sites are in both parts, so an index can occur twice in
        // the result.
        const std::size_t base = chain.size();
        for (const Site& s : sites) {
            while (chain.size() >= base + 2 && clearlyClockwise(chain[chain.size() - 2], chain.back(), s)) {
                chain.pop_back();
            }
            chain.push_back(s);
        }
        std::reverse(sites.begin(), sites.end());
    }
    std::vector<std::size_t> result;
    result.reserve(chain.size());
    for (const Site& s : chain) result.push_back(s.index);
    return result;
}

} // namespace

PointSet PointSetModifier::createRegion(const PointSet& set)
{
    if (!set.allRegions().empty()) return PointSet(set);
    if (set.empty()) throw common::exception::RuntimeException("A point set without points has no region.");
    std::shared_ptr<core::PointRing> ring = convexHullRing(set.allPoints());
    PointSet result(set);
    // There are no regions at this point but there may be holes; they go, so that the hull is the
    // only outline.
    result.removeAllRegionsAndHoles();
    result.addRegion(ring);
    return result;
}

std::shared_ptr<core::PointRing> PointSetModifier::convexHullRing(const std::vector<PointPtr>& all)
{
    // The GEOS hull of the candidates is the hull of the whole set.
    const std::vector<std::size_t> candidates = hullCandidates(all);
    const geos::geom::GeometryFactory* factory = core::defaultGeometryFactory();
    std::vector<std::unique_ptr<geos::geom::Point>> parts;
    parts.reserve(candidates.size());
    for (std::size_t i : candidates) {
        parts.emplace_back(core::geosRun(
            "point", [&] { return factory->createPoint(geos::geom::Coordinate(all[i]->x(), all[i]->y())); }));
    }
    std::unique_ptr<geos::geom::MultiPoint> multipoint =
        core::geosRun("multipoint", [&] { return factory->createMultiPoint(std::move(parts)); });
    std::unique_ptr<geos::geom::Geometry> hull = core::geosRun("convex hull", [&] { return multipoint->convexHull(); });
    // GEOS returns a point or a line when the points have no area, as for (0,0), (1,1), (2,2), and
    // the cast then gives null.
    const auto* hullPolygon = dynamic_cast<const geos::geom::Polygon*>(hull.get());
    if (!hullPolygon || hullPolygon->isEmpty()) {
        throw common::exception::RuntimeException(
            "The points of the set span no area: at least three points not on one line are needed.");
    }
    // The exterior ring is closed: a triangle has four coordinates, and the last lookup finds the
    // first corner's object again.
    const geos::geom::CoordinateSequence* coords = hullPolygon->getExteriorRing()->getCoordinatesRO();
    const std::size_t n = coords->getSize();

    std::vector<PointPtr> ring;
    ring.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double x = coords->getAt(i).x;
        const double y = coords->getAt(i).y;
        PointPtr corner;
        for (std::size_t c : candidates) {
            // Exact comparison works because the hull's corners are input coordinates, not
            // computed ones. Where several points share a position, the first candidate wins.
            if (all[c]->x() == x && all[c]->y() == y) {
                corner = all[c];
                break;
            }
        }
        if (!corner) throw AssertError("Hull corner is no point of the set.");
        ring.push_back(corner);
    }
    return std::make_shared<core::PointRing>(ring);
}

bool PointSetModifier::breaklineLiesOnRing(const core::Breakline& breakline, const PointSet& set)
{
    for (const auto& ring : set.allRegions()) {
        if (ring->containsBreakline(breakline)) return true;
    }
    for (const auto& ring : set.allHoles()) {
        if (ring->containsBreakline(breakline)) return true;
    }
    return false;
}

void PointSetModifier::addRingPoints(const core::PointRing& ring, PointSet* set)
{
    for (const PointPtr& p : ring.points()) set->addPoint(p);
}

} // namespace util
} // namespace tin
