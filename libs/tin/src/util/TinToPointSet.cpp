#include "tin/util/TinToPointSet.h"

#include <unordered_set>

#include "tin/util/PointSetModifier.h"

namespace tin {
namespace util {

core::PointSet TinToPointSet::convert(const core::Tin& tin)
{
    core::PointSet result(core::ContainerType::Quadtree);
    std::unordered_set<const core::Point*> pointsSeen;
    std::unordered_set<const core::Edge*> edgesSeen;
    for (const auto& t : tin.allTriangles()) {
        for (int i = 0; i < 3; ++i) {
            const std::shared_ptr<core::Point>& p = t->point(i);
            if (pointsSeen.insert(p.get()).second) result.addPoint(p);
        }
        for (int j = 0; j < 3; ++j) {
            const std::shared_ptr<core::Edge>& e = t->edge(j);
            if (edgesSeen.insert(e.get()).second) result.addBreakline(e->point1(), e->point2(), true);
        }
    }
    std::vector<std::shared_ptr<core::PointRing>> regions;
    std::vector<std::shared_ptr<core::PointRing>> holes;
    tin.regionsAndHoles(regions, holes);
    for (const auto& r : regions) result.addRegion(r);
    for (const auto& h : holes) result.addHole(h);
    return PointSetModifier::cleanUpBreaklines(result);
}

} // namespace util
} // namespace tin
