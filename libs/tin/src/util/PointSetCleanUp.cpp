#include <algorithm>
#include <cmath>
#include <vector>

#include "common/exception/RuntimeException.h"
#include "tin/util/AssertError.h"
#include "tin/util/PointSetModifier.h"

namespace tin {
namespace util {

using core::PointSet;
using PointPtr = std::shared_ptr<core::Point>;

PointSet PointSetModifier::cleanUpBreaklines(const PointSet& set)
{
    PointSet result(set);
    for (const std::shared_ptr<core::Breakline>& b : result.allBreaklines()) {
        if (breaklineLiesOnRing(*b, result)) result.removeBreakline(b);
    }
    return result;
}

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
    std::size_t index;
};

// Cross product of (b - a) and (c - a), with a bound on its rounding error.
bool clearlyClockwise(const Site& a, const Site& b, const Site& c)
{
    const double l = (b.x - a.x) * (c.y - a.y);
    const double r = (b.y - a.y) * (c.x - a.x);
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
    std::sort(sites.begin(), sites.end(),
              [](const Site& a, const Site& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    std::vector<Site> chain;
    for (int pass = 0; pass < 2; ++pass) {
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

    // The GEOS hull of the candidates is the hull of the whole set.
    const std::vector<PointPtr> all = set.allPoints();
    const std::vector<std::size_t> candidates = hullCandidates(all);
    GEOSContextHandle_t ctx = core::geosContext();
    std::vector<GEOSGeometry*> parts;
    parts.reserve(candidates.size());
    try {
        for (std::size_t i : candidates) {
            parts.push_back(core::geosCheck(GEOSGeom_createPointFromXY_r(ctx, all[i]->x(), all[i]->y()), "point")
                                .release());
        }
    } catch (...) {
        for (GEOSGeometry* g : parts) GEOSGeom_destroy_r(ctx, g);
        throw;
    }
    core::GeosGeometryPtr multipoint = core::geosCheck(
        GEOSGeom_createCollection_r(ctx, GEOS_MULTIPOINT, parts.data(), static_cast<unsigned int>(parts.size())),
        "multipoint");
    core::GeosGeometryPtr hull = core::geosCheck(GEOSConvexHull_r(ctx, multipoint.get()), "convex hull");
    if (GEOSGeomTypeId_r(ctx, hull.get()) != GEOS_POLYGON || GEOSisEmpty_r(ctx, hull.get()) == 1) {
        throw common::exception::RuntimeException(
            "The points of the set span no area: at least three points not on one line are needed.");
    }
    const GEOSGeometry* shell = GEOSGetExteriorRing_r(ctx, hull.get());
    const GEOSCoordSequence* coords = shell ? GEOSGeom_getCoordSeq_r(ctx, shell) : nullptr;
    unsigned int n = 0;
    if (!coords || !GEOSCoordSeq_getSize_r(ctx, coords, &n)) core::throwGeosError("hull ring");

    PointSet result(set);
    result.removeAllRegionsAndHoles();
    std::vector<PointPtr> ring;
    ring.reserve(n);
    for (unsigned int i = 0; i < n; ++i) {
        double x = 0, y = 0;
        if (!GEOSCoordSeq_getXY_r(ctx, coords, i, &x, &y)) core::throwGeosError("hull ring");
        PointPtr corner;
        for (std::size_t c : candidates) {
            if (all[c]->x() == x && all[c]->y() == y) {
                corner = all[c];
                break;
            }
        }
        if (!corner) throw AssertError("Hull corner is no point of the set.");
        ring.push_back(corner);
    }
    result.addRegion(std::make_shared<core::PointRing>(ring));
    return result;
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
