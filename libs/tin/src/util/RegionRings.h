#pragma once

#include <memory>
#include <unordered_set>
#include <vector>

#include "tin/core/Edge2D.h"
#include "tin/core/Point2DIRing.h"

namespace tin {
namespace util {

// Order of the ring tracer: lower bottom y, then lower left x, then the
// counter-clockwise direction first, then the shorter edge.
bool edgeOrder(const std::shared_ptr<core::Edge2D>& e, const std::shared_ptr<core::Edge2D>& f);

// Closed rings of the planar arrangement of the given edges, which share
// their end points by object and do not cross. Each face is traced once.
std::vector<std::shared_ptr<core::Point2DIRing>>
traceRings(const std::unordered_set<std::shared_ptr<core::Edge2D>>& boundaryEdges,
           const std::vector<std::shared_ptr<core::Edge2D>>& crossingSegments);

// Nests the rings into trees: each ring becomes a child of the smallest ring
// that contains it. Top-level trees come by decreasing bounding-box area.
std::vector<std::shared_ptr<core::Point2DIRingTree>>
nestRings(const std::vector<std::shared_ptr<core::Point2DIRing>>& rings);

} // namespace util
} // namespace tin
