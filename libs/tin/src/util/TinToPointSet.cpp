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

    core::PointSet result(core::ContainerType::Quadtree);
    std::vector<const core::Edge*> edges;
    edges.reserve(3 * tin.allTriangles().size());
    for (const auto& t : tin.allTriangles()) {
        for (int i = 0; i < 3; ++i) {
            result.addPoint(t->point(i));
            edges.push_back(t->edge(i).get());
        }
    }
    // Each side once, however many triangles share it.
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    for (const core::Edge* e : edges) {
        if (!core::onRing(ringSides, *e)) result.addBreakline(e->point1(), e->point2(), true);
    }
    for (const auto& r : regions) result.addRegion(r);
    for (const auto& h : holes) result.addHole(h);
    return result;
}

} // namespace util
} // namespace tin
