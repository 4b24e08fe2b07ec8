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

PointSet PointSetModifier::createRegion(const PointSet& set)
{
    if (!set.allRegions().empty()) return PointSet(set);
    if (set.empty()) throw common::exception::RuntimeException("A point set without points has no region.");

    GEOSContextHandle_t ctx = core::geosContext();
    core::GeosGeometryPtr hull = core::geosCheck(GEOSConvexHull_r(ctx, set.geosGeometry()), "convex hull");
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
        std::vector<PointPtr> at = result.findPointsAt(core::Point2D(x, y, core::Point::UNDEFINED_ID));
        if (at.empty()) throw AssertError("Hull corner is no point of the set.");
        ring.push_back(at.front());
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
