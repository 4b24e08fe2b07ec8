#include "tin/util/TinToPointSet.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "core/AddressSort.h"
#include "core/MadeOrder.h"
#include "core/TinOutline.h"

namespace tin {
namespace util {

namespace {

// A corner or a side of the network with the first place at which the
// triangles, in the order made, name it (three places a triangle).
template <class Object>
struct Placed {
    const Object* object;
    std::size_t place;
};

// Each object of the list once, with its first place, in address order;
// *counts (when given) how often the list names each. The sort is a radix
// sort, linear in the count, that keeps equal objects in their order.
template <class Object>
std::vector<Placed<Object>> firstPlaces(std::vector<Placed<Object>> named, std::vector<std::size_t>* counts)
{
    core::sortByAddress(named, [](const Placed<Object>& p) { return p.object; });
    std::vector<Placed<Object>> once;
    once.reserve(named.size() / 2);
    for (const Placed<Object>& p : named) {
        if (!once.empty() && once.back().object == p.object) {
            if (counts) ++counts->back();
            continue;
        }
        once.push_back(p);
        if (counts) counts->push_back(1);
    }
    return once;
}

// The first place of each corner, by address: looked up for the sides' and
// rings' corners.
class CornerPlaces {
public:
    explicit CornerPlaces(std::vector<Placed<core::Point>> byAddress) : m_byAddress(std::move(byAddress)) {}

    std::size_t of(const core::Point* p) const
    {
        const auto at = std::lower_bound(m_byAddress.begin(), m_byAddress.end(), p,
                                         [](const Placed<core::Point>& c, const core::Point* q) {
                                             return std::less<const core::Point*>()(c.object, q);
                                         });
        return at != m_byAddress.end() && at->object == p ? at->place : static_cast<std::size_t>(-1);
    }

private:
    std::vector<Placed<core::Point>> m_byAddress;
};

// The ring from its corner named first in the network, on towards that
// corner's neighbour named first: the same ring whatever corner and
// direction the outline's tracing started from.
std::shared_ptr<core::PointRing> fromFirstCorner(const core::PointRing& ring, const CornerPlaces& places)
{
    std::vector<std::shared_ptr<core::Point>> pts = ring.points();
    if (pts.size() > 1 && pts.front() == pts.back()) pts.pop_back();
    const std::size_t n = pts.size();
    if (n < 3) return std::make_shared<core::PointRing>(ring.points());
    std::size_t first = 0;
    for (std::size_t i = 1; i < n; ++i) {
        if (places.of(pts[i].get()) < places.of(pts[first].get())) first = i;
    }
    const bool forward = places.of(pts[(first + 1) % n].get()) < places.of(pts[(first + n - 1) % n].get());
    std::vector<std::shared_ptr<core::Point>> ordered;
    ordered.reserve(n + 1);
    for (std::size_t k = 0; k < n; ++k) ordered.push_back(pts[forward ? (first + k) % n : (first + n - k) % n]);
    ordered.push_back(ordered.front());
    return std::make_shared<core::PointRing>(ordered);
}

// The rings from their first corners, in the order of those corners (of
// the second ones where two rings touch at their first).
std::vector<std::shared_ptr<core::PointRing>> inNetworkOrder(const std::vector<std::shared_ptr<core::PointRing>>& rings,
                                                             const CornerPlaces& places)
{
    std::vector<std::pair<std::pair<std::size_t, std::size_t>, std::shared_ptr<core::PointRing>>> keyed;
    keyed.reserve(rings.size());
    for (const auto& r : rings) {
        std::shared_ptr<core::PointRing> ring = fromFirstCorner(*r, places);
        const std::vector<std::shared_ptr<core::Point>> pts = ring->points();
        const std::size_t second = pts.size() > 1 ? places.of(pts[1].get()) : 0;
        keyed.emplace_back(std::make_pair(places.of(pts.front().get()), second), std::move(ring));
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::shared_ptr<core::PointRing>> ordered;
    ordered.reserve(keyed.size());
    for (auto& k : keyed) ordered.push_back(std::move(k.second));
    return ordered;
}

} // namespace

core::PointSet TinToPointSet::convert(const core::Tin& tin)
{
    // Everything in the network's own order (the triangles as made, each
    // triangle's corners and sides as it holds them), so that the same TIN
    // gives the same point set in every process.
    const std::vector<const core::Triangle*> order = core::madeOrder(tin);
    std::vector<Placed<core::Point>> namedCorners;
    std::vector<Placed<core::Edge>> namedSides;
    namedCorners.reserve(3 * order.size());
    namedSides.reserve(3 * order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        for (int k = 0; k < 3; ++k) {
            namedCorners.push_back(Placed<core::Point>{order[i]->point(k).get(), 3 * i + k});
            namedSides.push_back(Placed<core::Edge>{order[i]->edge(k).get(), 3 * i + k});
        }
    }
    std::vector<Placed<core::Point>> corners = firstPlaces(std::move(namedCorners), nullptr);
    // The number of triangles at each side.
    std::vector<std::size_t> counts;
    counts.reserve(namedSides.size() / 2);
    const std::vector<Placed<core::Edge>> sidesByAddress = firstPlaces(std::move(namedSides), &counts);
    struct Side {
        std::size_t place;
        const core::Edge* edge;
        bool bounding; // of one triangle (or of more than two): it may lie on a ring
    };
    std::vector<Side> sides;
    sides.reserve(sidesByAddress.size());
    for (std::size_t i = 0; i < sidesByAddress.size(); ++i) {
        sides.push_back(Side{sidesByAddress[i].place, sidesByAddress[i].object, counts[i] != 2});
    }
    const CornerPlaces places(corners);
    core::sortByNumber(corners, [](const Placed<core::Point>& c) { return c.place; });
    core::sortByNumber(sides, [](const Side& s) { return s.place; });

    std::vector<std::shared_ptr<core::PointRing>> regions;
    std::vector<std::shared_ptr<core::PointRing>> holes;
    tin.regionsAndHoles(regions, holes);
    // Sides on a region or hole become no breakline: the ring holds them.
    core::SegmentSet ringSides;
    for (const auto& r : regions) core::addRingSegments(*r, ringSides);
    for (const auto& h : holes) core::addRingSegments(*h, ringSides);

    core::PointSet result(core::ContainerType::Quadtree);
    result.reserve(corners.size(), sides.size());
    // The shared pointers of the corners, from the triangles that name them.
    for (const Placed<core::Point>& c : corners) result.addPoint(order[c.place / 3]->point(c.place % 3));
    // The breaklines are made side by side in one block that they share as
    // owner: no allocation each, and they lie in memory in the order made.
    // It has room for every side, so it never moves, and it goes when the
    // last of them is no longer held. Each runs as the triangle that names
    // it first runs round its corners.
    auto lines = std::make_shared<std::vector<core::Breakline>>();
    lines->reserve(sides.size());
    for (const Side& s : sides) {
        const core::Edge& e = *s.edge;
        if (s.bounding && core::onRing(ringSides, e)) continue;
        const core::Triangle& t = *order[s.place / 3];
        const bool along = t.point(0) == e.point1()   ? t.point(1) == e.point2()
                           : t.point(1) == e.point1() ? t.point(2) == e.point2()
                                                      : t.point(0) == e.point2();
        lines->emplace_back(along ? e.point1() : e.point2(), along ? e.point2() : e.point1());
        result.addBreakline(std::shared_ptr<core::Breakline>(lines, &lines->back()), true);
    }
    for (const auto& r : inNetworkOrder(regions, places)) result.addRegion(r);
    for (const auto& h : inNetworkOrder(holes, places)) result.addHole(h);
    return result;
}

} // namespace util
} // namespace tin
