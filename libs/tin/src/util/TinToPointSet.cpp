#include "tin/util/TinToPointSet.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "core/FlatMap.h"
#include "core/MadeOrder.h"
#include "core/TinOutline.h"

namespace tin {
namespace util {

namespace {

// How many objects ahead of the one in hand are asked for. The loops below
// each read objects scattered through memory, one after the other: asking
// for those further on first lets their reads overlap.
const std::size_t AHEAD = 8;

// Asks for the two cache lines of a triangle's corners and sides.
void prefetchTriangle(const core::Triangle* t)
{
    __builtin_prefetch(&t->point1());
    __builtin_prefetch(&t->edge3());
}

// Asks for what a shared pointer holds (its object and its count, read from
// its representation) to be fetched for writing.
template <class Object>
void prefetchHeld(const std::shared_ptr<Object>& p)
{
    const void* words[2];
    static_assert(sizeof p == sizeof words, "a shared pointer holds two addresses");
    std::memcpy(words, &p, sizeof words);
    __builtin_prefetch(words[0], 1);
    __builtin_prefetch(words[1], 1);
}

// The corners or the sides of the network once each, in the order the
// triangles (as made) first name them, with that first place (three places
// a triangle), the triangle's shared pointer there, and how often they are
// named. A flat table of addresses tells whether an object was named
// before, in one pass over the triangles.
template <class Object>
class FirstNamed {
public:
    struct Named {
        const Object* object;
        const std::shared_ptr<Object>* shared;
        std::size_t place;
        std::size_t count;
    };

    explicit FirstNamed(std::size_t expected)
    {
        // Kept at most half full, so that a look-up mostly ends at once.
        m_index.reserve(2 * expected);
        m_list.reserve(expected);
    }

    void prefetch(const std::shared_ptr<Object>& o) const { m_index.prefetch(o.get()); }

    void name(const std::shared_ptr<Object>& o, std::size_t place)
    {
        const auto at = m_index.emplace(o.get(), m_list.size());
        if (at.second) {
            m_list.push_back(Named{o.get(), &o, place, 1});
        } else {
            ++m_list[at.first->second].count;
        }
    }

    // The first place of o; -1 for an object no triangle names.
    std::size_t placeOf(const Object* o) const
    {
        const auto at = m_index.find(o);
        return at != m_index.end() ? m_list[at->second].place : static_cast<std::size_t>(-1);
    }

    const std::vector<Named>& list() const { return m_list; }

private:
    core::FlatMap<const Object*, std::size_t> m_index;
    std::vector<Named> m_list;
};

using CornerPlaces = FirstNamed<core::Point>;

// The ring from its corner named first in the network, on towards that
// corner's neighbour named first: the same ring whatever corner and
// direction the outline's tracing started from. A PointRing starts itself
// at its corner of least y, then x, but where a ring passes a corner twice
// that start is a tie its input's start decides: this start settles it.
std::shared_ptr<core::PointRing> fromFirstCorner(const core::PointRing& ring, const CornerPlaces& places)
{
    std::vector<std::shared_ptr<core::Point>> pts = ring.points();
    if (pts.size() > 1 && pts.front() == pts.back()) pts.pop_back();
    const std::size_t n = pts.size();
    if (n < 3) return std::make_shared<core::PointRing>(ring.points());
    std::size_t first = 0;
    for (std::size_t i = 1; i < n; ++i) {
        if (places.placeOf(pts[i].get()) < places.placeOf(pts[first].get())) first = i;
    }
    const bool forward = places.placeOf(pts[(first + 1) % n].get()) < places.placeOf(pts[(first + n - 1) % n].get());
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
        const std::size_t second = pts.size() > 1 ? places.placeOf(pts[1].get()) : 0;
        keyed.emplace_back(std::make_pair(places.placeOf(pts.front().get()), second), std::move(ring));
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
    const std::size_t pointCount = static_cast<std::size_t>(tin.pointCount());
    CornerPlaces corners(pointCount);
    // A side is of one or two triangles: about as many sides as corners and
    // triangles together.
    FirstNamed<core::Edge> sides(pointCount + order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (i + 2 * AHEAD < order.size()) prefetchTriangle(order[i + 2 * AHEAD]);
        if (i + AHEAD < order.size()) {
            for (int k = 0; k < 3; ++k) {
                corners.prefetch(order[i + AHEAD]->point(k));
                sides.prefetch(order[i + AHEAD]->edge(k));
            }
        }
        const core::Triangle& t = *order[i];
        for (int k = 0; k < 3; ++k) {
            corners.name(t.point(k), 3 * i + k);
            sides.name(t.edge(k), 3 * i + k);
        }
    }

    std::vector<std::shared_ptr<core::PointRing>> regions;
    std::vector<std::shared_ptr<core::PointRing>> holes;
    tin.regionsAndHoles(regions, holes);
    // Sides on a region or hole become no breakline: the ring holds them.
    core::SegmentSet ringSides;
    for (const auto& r : regions) core::addRingSegments(*r, ringSides);
    for (const auto& h : holes) core::addRingSegments(*h, ringSides);

    core::PointSet result(core::ContainerType::Quadtree);
    result.reserve(corners.list().size(), sides.list().size());
    // The shared pointers of the corners, from the triangles that name them.
    const auto& cornerList = corners.list();
    for (std::size_t i = 0; i < cornerList.size(); ++i) {
        if (i + 2 * AHEAD < cornerList.size()) __builtin_prefetch(cornerList[i + 2 * AHEAD].shared);
        if (i + AHEAD < cornerList.size()) prefetchHeld(*cornerList[i + AHEAD].shared);
        result.addPoint(*cornerList[i].shared);
    }
    // The breaklines are made side by side in one block that they share as
    // owner: no allocation each, and they lie in memory in the order made.
    // It has room for every side, so it never moves, and it goes when the
    // last of them is no longer held. Each runs as the triangle that names
    // it first runs round its corners.
    auto lines = std::make_shared<std::vector<core::Breakline>>();
    lines->reserve(sides.list().size());
    const auto& sideList = sides.list();
    for (std::size_t i = 0; i < sideList.size(); ++i) {
        // The side objects and triangles further on first, then the points
        // of the nearer ones, which each breakline writes to.
        if (i + 2 * AHEAD < sideList.size()) {
            __builtin_prefetch(sideList[i + 2 * AHEAD].object);
            prefetchTriangle(order[sideList[i + 2 * AHEAD].place / 3]);
        }
        if (i + AHEAD < sideList.size()) {
            prefetchHeld(sideList[i + AHEAD].object->point1());
            prefetchHeld(sideList[i + AHEAD].object->point2());
        }
        const auto& s = sideList[i];
        const core::Edge& e = *s.object;
        // A side of one triangle (or of more than two) may lie on a ring.
        if (s.count != 2 && core::onRing(ringSides, e)) continue;
        const core::Triangle& t = *order[s.place / 3];
        const bool along = t.point(0) == e.point1()   ? t.point(1) == e.point2()
                           : t.point(1) == e.point1() ? t.point(2) == e.point2()
                                                      : t.point(0) == e.point2();
        lines->emplace_back(along ? e.point1() : e.point2(), along ? e.point2() : e.point1());
        result.addBreakline(std::shared_ptr<core::Breakline>(lines, &lines->back()), true);
    }
    for (const auto& r : inNetworkOrder(regions, corners)) result.addRegion(r);
    for (const auto& h : inNetworkOrder(holes, corners)) result.addHole(h);
    return result;
}

} // namespace util
} // namespace tin
