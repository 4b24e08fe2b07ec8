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

    // Each side once, however many triangles share it. Every corner ends a
    // side of its triangle, so the sides' ends are the corners; taken side by
    // side in address order, they are read where they lie in memory.
    // The triangles are read bucket by bucket: the buckets do not depend on
    // each other, so their reads overlap, where the set's one list through
    // all triangles would wait on every step.
    const auto& triangles = tin.allTriangles();
    std::vector<const core::Edge*> edges;
    edges.reserve(3 * triangles.size());
    for (std::size_t b = 0; b < triangles.bucket_count(); ++b) {
        for (auto t = triangles.begin(b); t != triangles.end(b); ++t) {
            for (int i = 0; i < 3; ++i) edges.push_back((*t)->edge(i).get());
        }
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());

    core::PointSet result(core::ContainerType::Quadtree);
    result.reserve(static_cast<std::size_t>(tin.pointCount()), edges.size());
    // The breaklines are made side by side in one block that they share as
    // owner: no allocation each, and they lie in memory in the order made.
    // It has room for every side, so it never moves, and it goes when the
    // last of them is no longer held.
    auto lines = std::make_shared<std::vector<core::Breakline>>();
    lines->reserve(edges.size());
    for (const core::Edge* e : edges) {
        result.addPoint(e->point1());
        result.addPoint(e->point2());
        if (core::onRing(ringSides, *e)) continue;
        lines->emplace_back(e->point1(), e->point2());
        result.addBreakline(std::shared_ptr<core::Breakline>(lines, &lines->back()), true);
    }
    for (const auto& r : regions) result.addRegion(r);
    for (const auto& h : holes) result.addHole(h);
    return result;
}

} // namespace util
} // namespace tin
