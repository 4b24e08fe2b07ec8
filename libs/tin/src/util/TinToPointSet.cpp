#include "tin/util/TinToPointSet.h"

#include <algorithm>
#include <vector>

#include "core/TinOutline.h"

namespace tin {
namespace util {

core::PointSet TinToPointSet::convert(const core::Tin& tin)
{
    std::vector<std::shared_ptr<core::PointRing>> regions;
    std::vector<std::shared_ptr<core::PointRing>> holes;
    tin.regionsAndHoles(regions, holes);
    // Sides on a region or hole become no breakline: the ring holds them.
    core::SegmentSet ringSides;
    for (const auto& r : regions) core::addRingSegments(*r, ringSides);
    for (const auto& h : holes) core::addRingSegments(*h, ringSides);

    // Each corner and side once, however many triangles share it.
    std::vector<std::pair<const core::Point*, const std::shared_ptr<core::Point>*>> corners;
    std::vector<const core::Edge*> edges;
    corners.reserve(3 * tin.allTriangles().size());
    edges.reserve(3 * tin.allTriangles().size());
    for (const auto& t : tin.allTriangles()) {
        for (int i = 0; i < 3; ++i) {
            corners.emplace_back(t->point(i).get(), &t->point(i));
            edges.push_back(t->edge(i).get());
        }
    }
    std::sort(corners.begin(), corners.end());
    corners.erase(
        std::unique(corners.begin(), corners.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
        corners.end());
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());

    core::PointSet result(core::ContainerType::Quadtree);
    result.reserve(corners.size(), edges.size());
    for (const auto& c : corners) result.addPoint(*c.second);
    for (const core::Edge* e : edges) {
        if (!core::onRing(ringSides, *e)) result.addBreakline(e->point1(), e->point2(), true);
    }
    for (const auto& r : regions) result.addRegion(r);
    for (const auto& h : holes) result.addHole(h);
    return result;
}

} // namespace util
} // namespace tin
