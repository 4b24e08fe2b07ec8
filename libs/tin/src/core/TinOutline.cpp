#include "core/TinOutline.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <sstream>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include <geos/geom/GeometryCollection.h>
#include <geos/geom/Point.h>

#include "core/TJunction.h"
#include "core/TinImpl.h"
#include "tin/core/AssertError.h"

namespace tin {
namespace core {

namespace {

using PointPtr = std::shared_ptr<Point>;
using RingPtr = std::shared_ptr<PointRing>;

// a.predicate(b); throws on a GEOS error.
bool geosPredicate(const char* operation, const geos::geom::Geometry* a, const geos::geom::Geometry* b,
                   bool (geos::geom::Geometry::*predicate)(const geos::geom::Geometry*) const)
{
    return geosRun(operation, [&] { return (a->*predicate)(b); });
}

double geosArea(const geos::geom::Geometry* g)
{
    return geosRun("area", [&] { return g->getArea(); });
}

std::unique_ptr<geos::geom::LinearRing> linearRingOf(const PointRing& ring)
{
    const std::vector<PointPtr> pts = ring.points();
    std::unique_ptr<geos::geom::CoordinateSequence> seq = geosCoordSeq(pts.size());
    for (std::size_t i = 0; i < pts.size(); ++i) seq->setAt(geos::geom::Coordinate(pts[i]->x(), pts[i]->y()), i);
    return geosRun("linear ring", [&] { return defaultGeometryFactory()->createLinearRing(std::move(seq)); });
}

// Rings with their one-ring polygons, largest area first.
struct RingEntries {
    std::vector<RingPtr> rings;
    std::vector<std::unique_ptr<geos::geom::Polygon>> polygons;
};

bool startsBefore(const PointRing& a, const PointRing& b)
{
    const std::vector<PointPtr> pa = a.points();
    const std::vector<PointPtr> pb = b.points();
    const std::size_t n = std::min(pa.size(), pb.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (pa[i]->y() != pb[i]->y()) return pa[i]->y() < pb[i]->y();
        if (pa[i]->x() != pb[i]->x()) return pa[i]->x() < pb[i]->x();
    }
    return pa.size() < pb.size();
}

RingEntries makeEntries(const std::vector<RingPtr>& rings)
{
    std::vector<std::unique_ptr<geos::geom::Polygon>> polygons;
    std::vector<double> areas;
    polygons.reserve(rings.size());
    areas.reserve(rings.size());
    for (const RingPtr& ring : rings) {
        std::unique_ptr<geos::geom::LinearRing> shell = linearRingOf(*ring);
        polygons.push_back(
            geosRun("polygon", [&] { return defaultGeometryFactory()->createPolygon(std::move(shell)); }));
        geos::geom::Polygon* poly = polygons.back().get();
        geosRun("normalize", [&] { poly->normalize(); });
        areas.push_back(geosArea(poly));
    }
    std::vector<std::size_t> order(rings.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (areas[a] != areas[b]) return areas[a] > areas[b];
        return startsBefore(*rings[a], *rings[b]);
    });
    RingEntries entries;
    entries.rings.reserve(rings.size());
    entries.polygons.reserve(rings.size());
    for (std::size_t k : order) {
        entries.rings.push_back(rings[k]);
        entries.polygons.push_back(std::move(polygons[k]));
    }
    return entries;
}

// Ring i's polygon with, as holes, the later rings that it contains and that
// no hole chosen before contains (an island inside a hole is no hole of the
// outer ring; holes that touch at a point both are).
std::unique_ptr<geos::geom::Polygon> polygonWithHoles(const RingEntries& entries, std::size_t i)
{
    const geos::geom::Polygon* outer = entries.polygons[i].get();
    std::vector<const geos::geom::Polygon*> chosen;
    for (std::size_t j = i + 1; j < entries.polygons.size(); ++j) {
        const geos::geom::Polygon* candidate = entries.polygons[j].get();
        if (!geosPredicate("contains", outer, candidate, &geos::geom::Geometry::contains)) continue;
        bool meetsChosen = false;
        for (const geos::geom::Polygon* h : chosen) {
            if (geosPredicate("contains", h, candidate, &geos::geom::Geometry::contains)) {
                meetsChosen = true;
                break;
            }
        }
        if (!meetsChosen) chosen.push_back(candidate);
    }
    std::unique_ptr<geos::geom::LinearRing> shell = outer->getExteriorRing()->clone();
    std::vector<std::unique_ptr<geos::geom::LinearRing>> holes;
    for (const geos::geom::Polygon* h : chosen) holes.push_back(h->getExteriorRing()->clone());
    return geosRun("polygon with holes",
                   [&] { return defaultGeometryFactory()->createPolygon(std::move(shell), std::move(holes)); });
}

// Up to this many points are looked up by one walk over all triangles; more
// are looked up in the network's spatial index (built on first use).
const std::size_t kScanLookups = 16;

// Which side of the line a-b the point p lies on: positive left, negative right.
double sideOf(const Point& a, const Point& b, const Point2DI& p)
{
    return (b.x() - a.x()) * (p.y() - a.y()) - (b.y() - a.y()) * (p.x() - a.x());
}

// The triangle holding p, reached from start by stepping across the sides
// that p lies beyond; none when such a step would leave the network, or after
// `limit` steps (the caller then looks further by other means).
std::shared_ptr<Triangle> walkTo(const Tin& tin, std::shared_ptr<Triangle> t, const Point2DI& p, std::size_t limit)
{
    double z = 0;
    for (std::size_t step = 0; t && step < limit; ++step) {
        if (t->interpolateElevation(p, &z, false)) return t;
        std::shared_ptr<Triangle> next;
        for (int i = 0; i < 3 && !next; ++i) {
            const std::shared_ptr<Edge>& e = t->edge(i);
            const Point& a = *e->point1();
            const Point& b = *e->point2();
            const Point* c = nullptr;
            for (int k = 0; k < 3; ++k) {
                const Point* q = t->point(k).get();
                if (q != &a && q != &b) c = q;
            }
            if (!c) return nullptr;
            const double own = sideOf(a, b, *c);
            const double at = sideOf(a, b, p);
            if (!((own > 0 && at < 0) || (own < 0 && at > 0))) continue;
            for (const auto& o : tin.findTriangleFromEdge(e)) {
                if (o != t) {
                    next = o;
                    break;
                }
            }
            if (!next) return nullptr;
        }
        t = std::move(next);
    }
    return nullptr;
}

// For each point where asked, a triangle of tin that holds it (none when it
// lies on no triangle). Outlines look up one point per ring: each is first
// walked to from a triangle at its ring's first point (a few hundred steps on
// a large network); the points the walk does not reach are looked up by one
// pass over all triangles when few, else in the network's spatial index.
std::vector<std::shared_ptr<Triangle>> trianglesUnder(const Tin& tin, const std::vector<Point2D>& at,
                                                      const std::vector<bool>& wanted,
                                                      const std::vector<RingPtr>& startRings)
{
    std::vector<std::shared_ptr<Triangle>> found(at.size());
    std::vector<std::size_t> asked;
    const std::size_t count = tin.allTriangles().size();
    const std::size_t limit = 4 * static_cast<std::size_t>(std::sqrt(static_cast<double>(count))) + 64;
    for (std::size_t i = 0; i < at.size(); ++i) {
        if (!wanted[i]) continue;
        const std::vector<PointPtr> ring = startRings[i]->points();
        if (!ring.empty()) {
            const std::vector<std::shared_ptr<Triangle>> around = tin.findTriangleFromPoint(ring.front());
            if (!around.empty()) found[i] = walkTo(tin, around.front(), at[i], limit);
        }
        if (!found[i]) asked.push_back(i);
    }
    double z = 0;
    if (asked.size() <= kScanLookups) {
        if (asked.empty()) return found;
        for (const auto& t : tin.allTriangles()) {
            for (std::size_t i : asked) {
                if (t->interpolateElevation(at[i], &z, false)) found[i] = t;
            }
        }
        return found;
    }
    for (std::size_t i : asked) {
        for (const auto& t : tin.findTrianglesIntersectRect(at[i].boundingRect())) {
            if (t->interpolateElevation(at[i], &z, false)) found[i] = t;
        }
    }
    return found;
}

// For each entry whether it is a region; the regions' polygons with holes are
// kept in `regionPolygons` when asked for.
std::vector<bool> classify(const RingEntries& entries, const Tin& tin,
                           std::vector<std::unique_ptr<geos::geom::Polygon>>* regionPolygons)
{
    const std::size_t n = entries.rings.size();
    std::vector<std::unique_ptr<geos::geom::Polygon>> polygons(n);
    std::vector<Point2D> at(n);
    std::vector<bool> probed(n, false);
    for (std::size_t i = 0; i < n; ++i) {
        std::unique_ptr<geos::geom::Polygon> p = polygonWithHoles(entries, i);
        if (geosArea(p.get()) == 0) continue;
        std::unique_ptr<geos::geom::Point> q = geosRun("interior point", [&] {
            std::unique_ptr<geos::geom::Point> r = p->getInteriorPoint();
            return r ? std::move(r) : defaultGeometryFactory()->createPoint();
        });
        at[i] = Point2D(*q);
        probed[i] = true;
        polygons[i] = std::move(p);
    }
    const std::vector<std::shared_ptr<Triangle>> found = trianglesUnder(tin, at, probed, entries.rings);
    std::vector<bool> isRegion(n, false);
    for (std::size_t i = 0; i < n; ++i) {
        // An interior point on no triangle lies in an uncovered area: a hole
        // without island, or the band between a hole and an island in it.
        if (!found[i]) continue;
        if (reachesRing(found[i], *entries.rings[i], tin)) {
            isRegion[i] = true;
            if (regionPolygons) regionPolygons->push_back(std::move(polygons[i]));
        }
    }
    return isRegion;
}

} // namespace

std::size_t SegmentHash::operator()(const std::pair<const Point*, const Point*>& k) const
{
    return std::hash<const Point*>()(k.first) * 31u ^ std::hash<const Point*>()(k.second);
}

void addRingSegments(const PointRing& ring, SegmentSet& set)
{
    const std::vector<PointPtr> pts = ring.points();
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
        const Point* a = pts[i].get();
        const Point* b = pts[i + 1].get();
        set.insert(a < b ? std::make_pair(a, b) : std::make_pair(b, a));
    }
}

bool onRing(const SegmentSet& segments, const Edge& e)
{
    const Point* a = e.point1().get();
    const Point* b = e.point2().get();
    return segments.count(a < b ? std::make_pair(a, b) : std::make_pair(b, a)) > 0;
}

namespace {

std::string atText(const char* text, double x, double y)
{
    std::ostringstream os;
    os << text << x << ", " << y << ")";
    return os.str();
}

// The earliest made triangle on a side (none when the side has no triangle).
const Triangle* firstTriangleOn(const Tin& tin, const Edge* e)
{
    std::vector<std::shared_ptr<Triangle>> around;
    tin.findTriangleFromEdge(e, around);
    const Triangle* first = nullptr;
    for (const auto& t : around) {
        if (!first || t->serial() < first->serial()) first = t.get();
    }
    return first;
}

// The side at `at` to leave by, of `sides`: the first one met when turning
// from the way back (bx, by) counter-clockwise (turn 1) or clockwise (turn
// -1), the way back itself last; sides in one direction go by the order
// their triangles were made.
Edge* firstSideTurning(const Tin& tin, const Point& at, double bx, double by, double turn,
                       const std::vector<Edge*>& sides)
{
    // The half turn a direction lies in (the way back itself last), then
    // the cross product within a half.
    auto half = [&](double vx, double vy) {
        const double cross = turn * (bx * vy - by * vx);
        const double dot = bx * vx + by * vy;
        if (cross > 0 || (cross == 0 && dot < 0)) return 0;
        return cross < 0 ? 1 : 2;
    };
    Edge* best = nullptr;
    double bestX = 0, bestY = 0;
    int bestHalf = 0;
    std::uint64_t bestSerial = 0;
    for (Edge* e : sides) {
        const Point& q = e->point1().get() == &at ? *e->point2() : *e->point1();
        const double vx = q.x() - at.x();
        const double vy = q.y() - at.y();
        const int h = half(vx, vy);
        const Triangle* t = firstTriangleOn(tin, e);
        const std::uint64_t serial = t ? t->serial() : 0;
        bool before = !best || h < bestHalf;
        if (best && h == bestHalf) {
            const double cross = turn * (vx * bestY - vy * bestX);
            before = cross > 0 || (cross == 0 && serial < bestSerial);
        }
        if (!before) continue;
        best = e;
        bestX = vx;
        bestY = vy;
        bestHalf = h;
        bestSerial = serial;
    }
    return best;
}

// At a corner where border loops touch (a pinch), the side to leave by: the
// first one met when turning from the way back towards the triangles on the
// side come in by. The loop so bounds the same fan of triangles, keeps them
// on the same hand and never crosses over at the pinch.
Edge* nextAtPinch(const Tin& tin, const Point& from, const Point& at, const Edge* arrived,
                  const std::vector<Edge*>& sides)
{
    const Triangle* own = firstTriangleOn(tin, arrived);
    double turn = 1;
    if (own) {
        for (int k = 0; k < 3; ++k) {
            const Point* c = own->point(k).get();
            if (c == &from || c == &at) continue;
            turn = sideOf(from, at, *c) > 0 ? -1 : 1;
        }
    }
    return firstSideTurning(tin, at, from.x() - at.x(), from.y() - at.y(), turn, sides);
}

// The side a ring leaves its first corner by, the lowest border corner left
// (lowest y, then lowest x, where a PointRing starts): all of its border
// sides point up or right, and the rule of a pinch with the way back
// pointing down and the turn counter-clockwise takes the first of them from
// the right, whatever the order the sides were entered in. The walk from
// there keeps that side's triangles on the same hand at every later pinch.
Edge* firstSideAtLowest(const Tin& tin, const Point& at, const std::vector<Edge*>& sides)
{
    return sides.size() == 1 ? sides.front() : firstSideTurning(tin, at, 0, -1, 1, sides);
}

bool lowerThan(const Point& a, const Point& b) { return a.y() < b.y() || (a.y() == b.y() && a.x() < b.x()); }

std::vector<RingPtr> chainRings(std::unordered_map<PointPtr, std::vector<Edge*>>& map, const Tin& tin)
{
    std::vector<RingPtr> rings;
    auto dropEdge = [&map](const PointPtr& p, Edge* e) {
        auto it = map.find(p);
        if (it == map.end()) return;
        auto pos = std::find(it->second.begin(), it->second.end(), e);
        if (pos != it->second.end()) it->second.erase(pos);
        if (it->second.empty()) map.erase(it);
    };
    // Each ring starts at the lowest corner left in the map.
    std::vector<PointPtr> byPlace;
    byPlace.reserve(map.size());
    for (const auto& entry : map) byPlace.push_back(entry.first);
    std::sort(byPlace.begin(), byPlace.end(), [](const PointPtr& a, const PointPtr& b) { return lowerThan(*a, *b); });
    std::size_t lowest = 0;
    while (!map.empty()) {
        while (!map.count(byPlace[lowest])) ++lowest;
        const PointPtr start = byPlace[lowest];
        std::vector<PointPtr> list{start};
        std::unordered_map<const Point*, std::size_t> position{{start.get(), 0}};
        PointPtr current = start;
        PointPtr previous;
        Edge* arrived = nullptr;
        do {
            auto it = map.find(current);
            if (it == map.end()) {
                throw util::AssertError(atText("Open border chain in chainRings at (", current->x(), current->y()));
            }
            Edge* e = !arrived                ? firstSideAtLowest(tin, *current, it->second)
                      : it->second.size() > 1 ? nextAtPinch(tin, *previous, *current, arrived, it->second)
                                              : it->second.front();
            const PointPtr first = e->point1();
            const PointPtr second = e->point2();
            dropEdge(first, e);
            dropEdge(second, e);
            previous = current;
            arrived = e;
            current = (first == current) ? second : first;
            auto seen = position.find(current.get());
            if (current != start && seen != position.end()) {
                // Back at a point where border loops touch: the loop since
                // then is a ring of its own, so that no ring passes a point twice.
                const std::size_t k = seen->second;
                std::vector<PointPtr> loop(list.begin() + static_cast<std::ptrdiff_t>(k), list.end());
                loop.push_back(current);
                for (std::size_t m = k + 1; m < list.size(); ++m) position.erase(list[m].get());
                list.resize(k + 1);
                rings.push_back(std::make_shared<PointRing>(loop));
                continue;
            }
            position.emplace(current.get(), list.size());
            list.push_back(current);
        } while (current != start);
        rings.push_back(std::make_shared<PointRing>(list));
    }
    return rings;
}

// The network's border rings with their polygons, sorted once (largest area
// first). A network with a T-junction on its border is refused.
RingEntries borderEntries(const Tin& tin)
{
    const std::vector<Edge*> outer = tin.outerEdges();
    std::vector<BorderSide> sides;
    sides.reserve(outer.size());
    for (const Edge* e : outer)
        sides.push_back({e->point1()->x(), e->point1()->y(), e->point2()->x(), e->point2()->y()});
    refuseTJunction(sides, "The network");
    std::unordered_map<PointPtr, std::vector<Edge*>> map;
    for (Edge* e : outer) {
        map[e->point1()].push_back(e);
        map[e->point2()].push_back(e);
    }
    return makeEntries(chainRings(map, tin));
}

// The entries' rings into regions and holes, in the entries' order.
void sortRings(const RingEntries& entries, const Tin& tin, std::vector<RingPtr>& regions, std::vector<RingPtr>& holes)
{
    regions.clear();
    holes.clear();
    const std::vector<bool> isRegion = classify(entries, tin, nullptr);
    for (std::size_t i = 0; i < entries.rings.size(); ++i) {
        (isRegion[i] ? regions : holes).push_back(entries.rings[i]);
    }
}

std::unique_ptr<geos::geom::MultiPolygon> buildOutline(const Tin& tin)
{
    const geos::geom::GeometryFactory* factory = defaultGeometryFactory();
    if (tin.empty()) {
        return geosRun("empty multipolygon", [&] { return factory->createMultiPolygon(); });
    }
    const RingEntries entries = borderEntries(tin);
    std::vector<std::unique_ptr<geos::geom::Polygon>> polygons;
    classify(entries, tin, &polygons);
    return geosRun("multipolygon", [&] { return factory->createMultiPolygon(std::move(polygons)); });
}

std::unique_ptr<geos::geom::Geometry> buildUnion(const Tin& tin)
{
    std::vector<std::unique_ptr<geos::geom::Geometry>> parts;
    parts.reserve(tin.allTriangles().size());
    for (const auto& t : tin.allTriangles()) parts.push_back(t->geosPolygon()->clone());
    std::unique_ptr<geos::geom::GeometryCollection> all =
        geosRun("collection", [&] { return defaultGeometryFactory()->createGeometryCollection(std::move(parts)); });
    return geosRun("union", [&] { return all->Union(); });
}

} // namespace

std::vector<std::shared_ptr<PointRing>> borderRings(const Tin& tin) { return borderEntries(tin).rings; }

void buildRegionsAndHoles(const std::vector<std::shared_ptr<PointRing>>& rings,
                          std::vector<std::shared_ptr<PointRing>>& regions,
                          std::vector<std::shared_ptr<PointRing>>& holes, const Tin& tin)
{
    sortRings(makeEntries(rings), tin, regions, holes);
}

bool reachesRing(const std::shared_ptr<Triangle>& t, const PointRing& ring, const Tin& tin)
{
    SegmentSet segments;
    addRingSegments(ring, segments);
    std::unordered_set<const Edge*> examined;
    std::vector<std::shared_ptr<Triangle>> pending{t};
    while (!pending.empty()) {
        const std::shared_ptr<Triangle> u = pending.back();
        pending.pop_back();
        for (int i = 0; i < 3; ++i) {
            const std::shared_ptr<Edge>& side = u->edge(i);
            if (!examined.insert(side.get()).second) continue;
            if (onRing(segments, *side)) return true;
            for (const auto& other : tin.findTriangleFromEdge(side)) {
                if (other != u) pending.push_back(other);
            }
        }
    }
    return false;
}

std::vector<const geos::geom::Polygon*> Tin::geosPolygons() const
{
    std::vector<const geos::geom::Polygon*> result;
    if (empty()) return result;
    if (!m_impl->unionCache) m_impl->unionCache = buildUnion(*this);
    const geos::geom::Geometry* u = m_impl->unionCache.get();
    const std::size_t n = u->getNumGeometries();
    for (std::size_t i = 0; i < n; ++i) {
        result.push_back(dynamic_cast<const geos::geom::Polygon*>(u->getGeometryN(i)));
    }
    return result;
}

const geos::geom::MultiPolygon* Tin::geosMultiPolygon() const
{
    if (!m_impl->outlineCache) m_impl->outlineCache = buildOutline(*this);
    return m_impl->outlineCache.get();
}

const geos::geom::Geometry* Tin::geosGeometry() const { return geosMultiPolygon(); }

void Tin::regionsAndHoles(std::vector<std::shared_ptr<PointRing>>& regions,
                          std::vector<std::shared_ptr<PointRing>>& holes) const
{
    sortRings(borderEntries(*this), *this, regions, holes);
}

bool Tin::isInsideTin(const Geometry& g)
{
    return geosPredicate("contains", geosGeometry(), g.geosGeometry(), &geos::geom::Geometry::contains);
}

bool Tin::isCoveredByTin(const Geometry& g)
{
    return geosPredicate("covers", geosGeometry(), g.geosGeometry(), &geos::geom::Geometry::covers);
}

bool Tin::isCoversTin(const Geometry& g)
{
    return geosPredicate("covers", g.geosGeometry(), geosGeometry(), &geos::geom::Geometry::covers);
}

bool Tin::isIntersectedByTin(const Geometry& g)
{
    return geosPredicate("intersects", geosGeometry(), g.geosGeometry(), &geos::geom::Geometry::intersects);
}

bool Tin::isOverlappedByTin(const Geometry& g)
{
    return geosPredicate("overlaps", geosGeometry(), g.geosGeometry(), &geos::geom::Geometry::overlaps);
}

bool Tin::isWithinGeometry(const Geometry& g) const
{
    return geosPredicate("contains", g.geosGeometry(), geosGeometry(), &geos::geom::Geometry::contains);
}

} // namespace core
} // namespace tin
