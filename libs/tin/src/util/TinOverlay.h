#pragma once

#include <vector>

#include "tin/core/Tin.h"
#include "util/OverlayRegions.h"

// Engine of TinModifier's overlay operations. Internal to the library;
// exposed for its tests.

namespace tin {
namespace util {

// Compares the first and the second TIN's elevation at one point.
using ElevationComparison = bool (*)(double first, double second);

// first <= second, and first >= second; elevations within SAME_ELEVATION
// count as equal, and NaN compares false.
bool lessOrEqual(double first, double second);
bool greaterOrEqual(double first, double second);
bool alwaysTrue(double first, double second);

// Whether the region takes the second TIN's triangles.
bool regionTakesSecond(const core::Tin& firstCrop, const core::Tin& secondCrop, const core::Point2DIRingTree& region,
                       ElevationComparison comparison, bool keepRest);
bool regionCoveredByBoth(const core::Tin& firstCrop, const core::Tin& secondCrop, const core::Point2DIRingTree& region);

RegionSelector filterRegionsByComparison(ElevationComparison comparison, bool keepRest);
RegionSelector filterRegionsCoveredByBoth();
RegionSelector keepAllRegions();
// Keeps the top-level trees whose root polygon meets one of the polygons.
void filterRegionsByPolygons(RegionList* regions, const std::vector<const geos::geom::Polygon*>& polygons);

core::Tin assembleOverlay(const core::Tin& firstCrop, const core::Tin& secondCrop, const RegionList& regions,
                          const RegionTinMap& firstMap, const RegionTinMap& secondMap, ElevationComparison comparison,
                          bool keepRest, core::Tin* takenFromSecond);

core::Tin overlayTins(const core::Tin& first, const core::Tin& second, const RegionSelector& selector,
                      ElevationComparison comparison, bool keepRest, bool* ok, core::Tin* takenFromSecond,
                      core::Tin* addedTriangles, core::Tin* removedTriangles);

} // namespace util
} // namespace tin
