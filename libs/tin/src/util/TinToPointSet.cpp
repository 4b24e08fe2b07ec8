#include "tin/util/TinToPointSet.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/AddressSort.h"
#include "core/TinOutline.h"

namespace tin {
namespace util {

namespace {

// How many objects ahead of the one in hand are asked for. The loops below
// each read objects scattered through memory, one after the other: asking
// for those further on first lets their reads overlap.
const std::size_t AHEAD = 8;

// The addresses a shared pointer holds (its object's and its count's), read
// from its representation. Asking for both to be fetched needs no knowledge
// of which is which.
struct Held {
    const void* words[2];
};
static_assert(sizeof(std::shared_ptr<core::Point>) == sizeof(Held), "a shared pointer holds two addresses");

Held heldBy(const std::shared_ptr<core::Point>& p)
{
    Held h;
    std::memcpy(&h, &p, sizeof h);
    return h;
}

// Asks for what p holds to be fetched for writing.
void prefetchHeld(const Held& p)
{
    __builtin_prefetch(p.words[0], 1);
    __builtin_prefetch(p.words[1], 1);
}

// A side of the network, with what its ends hold read once from it.
struct Side {
    Held held1;
    Held held2;
    const core::Edge* edge;
    // Side of one triangle (or of more than two): it may lie on a ring.
    bool bounding;
};

// A corner, with its point's address beside it: the sort reads the address
// from here on every pass instead of from the side object.
struct Corner {
    const core::Point* point;
    const std::shared_ptr<core::Point>* shared;
};

} // namespace

core::PointSet TinToPointSet::convert(const core::Tin& tin)
{
    std::vector<std::shared_ptr<core::PointRing>> regions;
    std::vector<std::shared_ptr<core::PointRing>> holes;
    tin.regionsAndHoles(regions, holes);
    // Sides on a region or hole become no breakline: the ring holds them.
    core::SegmentSet ringSides;
    for (const auto& r : regions) core::addRingSegments(*r, ringSides);
    for (const auto& h : holes) core::addRingSegments(*h, ringSides);

    // Each side once, in address order: the sides are read where they lie
    // in memory. Every corner ends a side of its triangle, so the sides'
    // ends are the corners.
    std::vector<std::pair<const core::Edge*, std::size_t>> edges = tin.edgesWithTriangleCounts();
    core::sortByAddress(edges, [](const std::pair<const core::Edge*, std::size_t>& e) { return e.first; });
    std::vector<Side> sides;
    sides.reserve(edges.size());
    std::vector<Corner> corners;
    corners.reserve(2 * edges.size());
    for (std::size_t i = 0; i < edges.size(); ++i) {
        if (i + AHEAD < edges.size()) __builtin_prefetch(edges[i + AHEAD].first);
        const core::Edge* e = edges[i].first;
        const core::Point* a = e->point1().get();
        const core::Point* b = e->point2().get();
        sides.push_back(Side{heldBy(e->point1()), heldBy(e->point2()), e, edges[i].second != 2});
        corners.push_back(Corner{a, &e->point1()});
        corners.push_back(Corner{b, &e->point2()});
    }
    // Each corner once, in address order: the set takes every point in one
    // insertion instead of one attempt per side that ends at it.
    core::sortByAddress(corners, [](const Corner& c) { return c.point; });
    corners.erase(std::unique(corners.begin(), corners.end(),
                              [](const Corner& a, const Corner& b) { return a.point == b.point; }),
                  corners.end());

    core::PointSet result(core::ContainerType::Quadtree);
    result.reserve(corners.size(), sides.size());
    for (const Corner& c : corners) result.addPoint(*c.shared);
    // The breaklines are made side by side in one block that they share as
    // owner: no allocation each, and they lie in memory in the order made.
    // It has room for every side, so it never moves, and it goes when the
    // last of them is no longer held. Each holds its two points, so making
    // it writes to both; the points, and the side objects that hold them,
    // of sides further on are asked for first.
    auto lines = std::make_shared<std::vector<core::Breakline>>();
    lines->reserve(sides.size());
    for (std::size_t i = 0; i < sides.size(); ++i) {
        if (i + AHEAD < sides.size()) {
            prefetchHeld(sides[i + AHEAD].held1);
            prefetchHeld(sides[i + AHEAD].held2);
            __builtin_prefetch(sides[i + AHEAD].edge);
        }
        const Side& s = sides[i];
        if (s.bounding && core::onRing(ringSides, *s.edge)) continue;
        lines->emplace_back(s.edge->point1(), s.edge->point2());
        result.addBreakline(std::shared_ptr<core::Breakline>(lines, &lines->back()), true);
    }
    for (const auto& r : regions) result.addRegion(r);
    for (const auto& h : holes) result.addHole(h);
    return result;
}

} // namespace util
} // namespace tin
