#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <unordered_set>
#include <vector>

#include "tin/core/Breakline.h"
#include "tin/core/Point.h"
#include "tin/core/PointRing.h"
#include "tin/core/Rect.h"

namespace geos {
namespace geom {
class Polygon;
}
namespace algorithm {
namespace locate {
class IndexedPointInAreaLocator;
}
} // namespace algorithm
} // namespace geos

// Breaklines cut to a region with holes, for one triangulation of the region.
namespace tin {
namespace util {

struct ClippedRegion {
    // The region's ring and its holes' rings, with a corner added wherever a
    // breakline crosses a side or ends on it. A corner made where a breakline
    // crosses takes the given side's elevation there, linear between the
    // given corners; a
    // breakline end on a side (also one off it by no more than the rounding
    // of the coordinates) is the corner itself.
    std::shared_ptr<core::PointRing> ring;
    std::vector<std::shared_ptr<core::PointRing>> holes;
    // The parts of the breaklines inside the region and outside its holes:
    // a breakline that stays inside is passed on as it is, one that crosses
    // a ring is cut at the crossings; parts outside or along a ring go.
    std::vector<std::shared_ptr<core::Breakline>> breaklines;
    // The set's points that lie on a side within the rounding but as close
    // to one of its corners, a breakline end on it or another of the set's
    // points taken before: they are not triangulated.
    std::unordered_set<const core::Point*> leftOff;
    // The ring's and the holes' corners as given, closed lists: the sides
    // as drawn, whose elevations the points made on them take.
    std::vector<std::vector<std::shared_ptr<core::Point>>> given;
};

// Points of the set that may lie on the rings' sides, and their place in
// the set (the point the set holds first stays where two lie within the
// rounding of each other).
struct SidePoints {
    std::vector<std::shared_ptr<core::Point>> candidates;
    std::function<std::size_t(const core::Point&)> order;
};

// Cuts the breaklines to the region inside ring and outside holes; the holes
// lie inside the ring. Where a breakline end or a point of the set lies on a
// side, or a ring corner or another breakline's end lies on a breakline, to
// the rounding of the coordinates, they are made to meet there (the point a
// corner of the side, with its own elevation); crossings are then found with
// exact orientation tests.
ClippedRegion clipToRegion(const core::PointRing& ring, const std::vector<std::shared_ptr<core::PointRing>>& holes,
                           const std::vector<std::shared_ptr<core::Breakline>>& breaklines,
                           const SidePoints& sidePoints = SidePoints());

// Where a point lies against a ring: 1 inside, 0 on it, -1 outside; the
// ring's sides are indexed once.
class RingLocator {
public:
    explicit RingLocator(const core::PointRing& ring);
    // From a closed list of points.
    explicit RingLocator(const std::vector<std::shared_ptr<core::Point>>& closed);
    ~RingLocator();
    RingLocator(const RingLocator&) = delete;
    RingLocator& operator=(const RingLocator&) = delete;
    int locate(double x, double y) const;

private:
    core::Rect m_box;
    std::unique_ptr<geos::geom::Polygon> m_polygon;
    std::unique_ptr<geos::algorithm::locate::IndexedPointInAreaLocator> m_locator;
};

// Whether a point lies strictly inside one of the rings.
class InsideRings {
public:
    explicit InsideRings(const std::vector<std::shared_ptr<core::PointRing>>& rings);
    bool operator()(double x, double y) const;

private:
    std::vector<std::unique_ptr<RingLocator>> m_locators;
};

} // namespace util
} // namespace tin
