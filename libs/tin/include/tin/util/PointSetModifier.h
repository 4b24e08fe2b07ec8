#pragma once

#include <memory>
#include <vector>

#include "tin/core/Breakline.h"
#include "tin/core/PointRing.h"
#include "tin/core/PointSet.h"
#include "tin/core/Polygon.h"
#include "tin/core/Tin.h"

namespace tin {
namespace util {

// New point sets derived from existing ones; inputs are never changed. Each
// group of operations has its own source file.
class PointSetModifier {
public:
    // Preparation for triangulation.
    // Copy without the breaklines that are a side of a region or hole ring.
    static core::PointSet cleanUpBreaklines(const core::PointSet& set);
    // The same on a set the caller gives up, cleaned in place.
    static core::PointSet cleanUpBreaklines(core::PointSet&& set);
    // Adds every region and hole of from, with its points, to to.
    static void copyRegionsAndHoles(const core::PointSet& from, core::PointSet* to);
    // Copy; a set without regions gets one region along its convex hull
    // (its holes are dropped).
    static core::PointSet createRegion(const core::PointSet& set);
    // The ring along the convex hull of points, through those of them at its
    // corners; refuses points that span no area.
    static std::shared_ptr<core::PointRing> convexHullRing(const std::vector<std::shared_ptr<core::Point>>& points);

    // Clipping and outline division.
    static core::PointSet clipByPolygon(const core::PointSet& set, const core::Polygon& polygon);
    static core::PointSet divideRegionsAndHolesWithBreaklines(const core::PointSet& set, const core::Tin& referenceTin);

private:
    PointSetModifier() = delete;
    static bool breaklineLiesOnRing(const core::Breakline& breakline, const core::PointSet& set);
    static void addRingPoints(const core::PointRing& ring, core::PointSet* set);
};

} // namespace util
} // namespace tin
