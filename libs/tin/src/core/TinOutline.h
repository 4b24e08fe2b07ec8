#pragma once

#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

#include "tin/core/PointRing.h"
#include "tin/core/Tin.h"

namespace tin {
namespace core {

// Library-internal helpers of the network outline.

// The closed rings of the network's border edges. Rings come largest area
// first (ties by their first points), so that the order does not follow the
// hash order of the network's maps.
std::vector<std::shared_ptr<PointRing>> borderRings(const Tin& tin);

// Sorts the rings into regions (outer borders of covered areas) and holes,
// after ordering them by area, largest first. A ring whose polygon (with the
// later rings it contains as holes) has no area, or whose interior point
// lies on no triangle of tin, is a hole; otherwise it is a region when the
// triangles around its interior point reach the ring without crossing it.
void buildRegionsAndHoles(const std::vector<std::shared_ptr<PointRing>>& rings,
                          std::vector<std::shared_ptr<PointRing>>& regions,
                          std::vector<std::shared_ptr<PointRing>>& holes, const Tin& tin);

// Sides of rings, each as the pair of its points' addresses, lower first.
struct SegmentHash {
    std::size_t operator()(const std::pair<const Point*, const Point*>& k) const;
};
using SegmentSet = std::unordered_set<std::pair<const Point*, const Point*>, SegmentHash>;

void addRingSegments(const PointRing& ring, SegmentSet& set);

// Whether e joins two neighbouring points of a ring in segments.
bool onRing(const SegmentSet& segments, const Edge& e);

// Whether, starting from t, a side on the ring is reached without crossing
// any side on the ring.
bool reachesRing(const std::shared_ptr<Triangle>& t, const PointRing& ring, const Tin& tin);

} // namespace core
} // namespace tin
