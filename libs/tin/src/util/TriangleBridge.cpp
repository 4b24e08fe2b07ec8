/*
 * Carries points and segments from shared TIN objects into the flat arrays of the triangulation
 * engine, and turns its output arrays back into points and rings. Points must be registered before
 * a segment ends on them, because segments are looked up by exact plane position and written as
 * the ids that registration gave out. The coordinates, index list and position map describe the
 * same points, so they must be passed together from call to call. On the way back, elevations come
 * from a reference TIN, and marked output edges are collected per point, then walked into closed
 * rings.
 */
#include "util/TriangleBridge.h"

#include <cmath>
#include <sstream>
#include <string>

#include "tin/core/PointFactory.h"

namespace tin {
namespace util {

using core::Point;
using core::Point2D;
using PointPtr = std::shared_ptr<Point>;

namespace {

// The text must end with an open bracket, as only the closing one is added here.
std::string located(const std::string& text, double x, double y)
{
    std::ostringstream s;
    s << text << x << ", " << y << ")";
    return s.str();
}

} // namespace

void registerPoint(const PointPtr& p, std::vector<double>& coordinates, std::vector<PointPtr>& indexList,
                   PositionMap& positions)
{
    // The first point at a plane position wins: a later one there, whatever its elevation, adds
    // nothing and keeps the id it had.
    if (!positions.emplace(Point2D(p->x(), p->y()), p).second) return;
    // Taken before the push, so the id is the point's place in indexList: the third point gets id
    // 2 and its coordinates fill places 4 and 5. The id sits on the shared point itself, so
    // registering that point for another input overwrites it.
    p->setId(static_cast<int>(indexList.size()));
    coordinates.push_back(p->x());
    coordinates.push_back(p->y());
    indexList.push_back(p);
}

void registerPoints(const std::vector<PointPtr>& points, std::vector<double>& coordinates,
                    std::vector<PointPtr>& indexList, PositionMap& positions)
{
    // The points lie scattered in memory: each is asked for a few steps ahead.
    const std::size_t ahead = 16;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (i + ahead < points.size()) __builtin_prefetch(points[i + ahead].get());
        registerPoint(points[i], coordinates, indexList, positions);
    }
}

void registerRingPoints(const core::PointRing& ring, std::vector<double>& coordinates, std::vector<PointPtr>& indexList,
                        PositionMap& positions)
{
    const std::vector<PointPtr> points = ring.points();
    // One point per segment leaves out the repeated first corner that closes the ring.
    const int n = ring.segmentCount();
    for (int i = 0; i < n; ++i) registerPoint(points[i], coordinates, indexList, positions);
}

void addSegment(const PointPtr& a, const PointPtr& b, int marker, std::vector<int>& segments, std::vector<int>& markers,
                const PositionMap& positions, SegmentSet& segmentSet)
{
    // The ends may be other objects than those registered at their positions. Only the registered
    // ones carry valid ids, so both are swapped for them; an unregistered position throws.
    PointPtr ra = getPointAt(Point2D(a->x(), a->y()), positions);
    PointPtr rb = getPointAt(Point2D(b->x(), b->y()), positions);
    core::Breakline segment(ra, rb);
    // A pair already written keeps its first marker, so call order decides: a side added with
    // marker 1 and again with 2 goes out once, marked 1. The pair is ordered, so b to a is not a
    // repeat of a to b.
    if (!segmentSet.insert(segment).second) return;
    segments.push_back(ra->id());
    segments.push_back(rb->id());
    markers.push_back(marker);
}

void addBreaklineSegments(const std::vector<std::shared_ptr<core::Breakline>>& breaklines, int marker,
                          std::vector<int>& segments, std::vector<int>& markers, const PositionMap& positions,
                          SegmentSet& segmentSet)
{
    for (const auto& b : breaklines) {
        addSegment(b->point1(), b->point2(), marker, segments, markers, positions, segmentSet);
    }
}

void addRingSegments(const core::PointRing& ring, int marker, std::vector<int>& segments, std::vector<int>& markers,
                     const PositionMap& positions, SegmentSet& segmentSet)
{
    const std::vector<PointPtr> points = ring.points();
    // Written as i + 1 < size because size - 1 would wrap round on an empty list. The points A, B,
    // C, A give the segments AB, BC and CA.
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        addSegment(points[i], points[i + 1], marker, segments, markers, positions, segmentSet);
    }
}

PointPtr getPointAt(const Point2D& p, const PositionMap& positions)
{
    auto it = positions.find(p);
    if (it == positions.end()) throw AssertError(located("Point not found in getPointAt at (", p.x(), p.y()));
    return it->second;
}

Point2D outputPoint(const triangleio_t& out, int i)
{
    return Point2D(out.pointlist[2 * i], out.pointlist[2 * i + 1], Point::UNDEFINED_ID);
}

Point2D triangleCentroid(const triangleio_t& out, const int* corners)
{
    double x = 0, y = 0;
    for (int k = 0; k < 3; ++k) {
        x += out.pointlist[2 * corners[k]];
        y += out.pointlist[2 * corners[k] + 1];
    }
    return Point2D(x / 3, y / 3, Point::UNDEFINED_ID);
}

PointPtr getOrCreatePoint(const Point2D& p, const core::Tin& reference, const Point2D& hint)
{
    // An existing TIN point is preferred, so its own elevation is kept and nothing is
    // interpolated.
    if (PointPtr found = reference.findPointAtWithHint(p, hint)) return found;
    double z = 0;
    if (!reference.interpolatedElevation(p, &z)) {
        throw AssertError(located("Interpolation failed in getOrCreatePoint() at (", p.x(), p.y()));
    }
    return core::PointFactory::instance().factory(Point(p.x(), p.y(), z), true);
}

PointPtr getOrCreatePoint(const triangleio_t& out, int i, const core::Tin& reference, const Point2D& hint)
{
    return getOrCreatePoint(outputPoint(out, i), reference, hint);
}

std::vector<Candidate> getOrCreatePoints(const Point2D& p, const core::Tin& reference)
{
    std::vector<Candidate> result;
    const std::vector<PointPtr> atP = reference.findPointsAt(p);
    if (!atP.empty()) {
        // Several TIN points can share a plane position at different elevations. Each becomes a
        // candidate with its own triangles, which lets a caller tell which surface it belongs to.
        for (const PointPtr& q : atP) result.emplace_back(q, reference.findTriangleFromPoint(q));
        return result;
    }
    for (const auto& t : reference.findTrianglesIntersectRect(p.boundingRect())) {
        double z = 0;
        if (!t->interpolateElevation(p, &z, false)) continue;
        bool known = false;
        for (const Candidate& c : result) {
            // Triangles that meet at p on one surface give the same elevation up to rounding, and
            // count as one level: 5 and 5.000000001 make one candidate, 5 and 8 make two. The
            // candidate carries the triangle that gave its level first.
            if (std::fabs(c.first->elevation() - z) < 1e-8) {
                known = true;
                break;
            }
        }
        if (known) continue;
        PointPtr q = core::PointFactory::instance().factory(Point(p.x(), p.y(), z), true);
        result.emplace_back(q, std::vector<std::shared_ptr<core::Triangle>>{t});
    }
    if (result.empty()) {
        throw AssertError(located("Interpolation failed in getOrCreatePoints while trying (", p.x(), p.y()));
    }
    return result;
}

void freeTriangleOutput(triangleio_t& out)
{
    // Takes the pointer by reference, so the record's own field is nulled and a second call finds
    // nothing to free. It is generic because the arrays hold different element types.
    auto release = [](auto*& array) {
        if (array) triangle_free(array);
        array = nullptr;
    };
    release(out.pointlist);
    release(out.pointattributelist);
    release(out.pointmarkerlist);
    release(out.trianglelist);
    release(out.triangleattributelist);
    release(out.trianglearealist);
    release(out.neighborlist);
    release(out.segmentlist);
    release(out.segmentmarkerlist);
    release(out.regionlist);
    release(out.edgelist);
    release(out.edgemarkerlist);
}

std::vector<std::shared_ptr<core::PointRing>> ringsFromMarkedEdges(const triangleio_t& out, const core::PointSet& set,
                                                                   const core::Tin& reference, int marker)
{
    // Points made for one edge are added to this copy, so that a later edge ending at the same
    // position finds the same objects. The edge map is keyed by pointer and would otherwise not
    // join the two edges. The caller's set stays as it is.
    core::PointSet copy(set);
    PointEdgesMap map;
    core::EdgeFactory& edges = core::EdgeFactory::instance();
    auto addEdge = [&](const PointPtr& a, const PointPtr& b) {
        std::shared_ptr<core::Edge> e = edges.factory(a, b);
        map[a].push_back(e);
        map[b].push_back(e);
    };
    for (int i = 0; i < out.numberofedges; ++i) {
        // Without a marker list no edge qualifies, and the result is an empty list of rings.
        if (!out.edgemarkerlist || out.edgemarkerlist[i] != marker) continue;
        std::vector<Candidate> ends[2];
        for (int k = 0; k < 2; ++k) {
            const Point2D p = outputPoint(out, out.edgelist[2 * i + k]);
            const std::vector<PointPtr> inSet = copy.findPointsAt(p);
            if (!inSet.empty()) {
                for (const PointPtr& q : inSet) ends[k].emplace_back(q, reference.findTriangleFromPoint(q));
            } else {
                ends[k] = getOrCreatePoints(p, reference);
                for (const Candidate& c : ends[k]) copy.addPoint(c.first);
            }
        }
        // With one candidate at each end there is nothing to choose, so the triangles are not
        // consulted.
        if (ends[0].size() == 1 && ends[1].size() == 1) {
            addEdge(ends[0][0].first, ends[1][0].first);
            continue;
        }
        // With several levels at an end, only pairs with a triangle in common are joined, which
        // keeps an edge from jumping between surfaces.
        for (const Candidate& a : ends[0]) {
            for (const Candidate& b : ends[1]) {
                bool common = false;
                for (const auto& ta : a.second) {
                    for (const auto& tb : b.second) {
                        if (ta == tb) common = true;
                    }
                }
                if (common) addEdge(a.first, b.first);
            }
        }
    }
    return buildRingsFromEdgeMap(map);
}

// Takes edges off the map until it is empty, closing a ring whenever the walk is back at its
// start. With AB, BC and CA added in that order and A as start, the last edge at A is CA, then BC,
// then AB: the ring is A, C, B, A. Two loops touching at the start give two rings; touching
// elsewhere, they may come out as one ring that passes that point twice.
std::vector<std::shared_ptr<core::PointRing>> buildRingsFromEdgeMap(PointEdgesMap& map)
{
    std::vector<std::shared_ptr<core::PointRing>> rings;
    auto drop = [&map](const PointPtr& p, const std::shared_ptr<core::Edge>& e) {
        auto it = map.find(p);
        if (it == map.end()) return;
        auto& list = it->second;
        for (auto pos = list.begin(); pos != list.end(); ++pos) {
            if (*pos == e) {
                list.erase(pos);
                break;
            }
        }
        // Points without edges must go, since an empty map ends the outer loop and a missing point
        // reveals an open chain.
        if (list.empty()) map.erase(it);
    };
    while (!map.empty()) {
        // Copied, because the map entry is erased during the walk. The map is hashed by address,
        // so neither the order of the rings nor their start corners are fixed between runs.
        const PointPtr start = map.begin()->first;
        std::vector<PointPtr> ring{start};
        PointPtr current = start;
        do {
            auto it = map.find(current);
            if (it == map.end()) {
                // An open chain: the walk ends at a point with no edge left.
                throw AssertError(located("Open edge chain in buildRingsFromEdgeMap at (", current->x(), current->y()));
            }
            // Held by value: the calls to drop erase the list entry, and possibly the whole list,
            // that it was read from.
            const std::shared_ptr<core::Edge> e = it->second.back();
            drop(e->point1(), e);
            drop(e->point2(), e);
            current = (e->point1() == current) ? e->point2() : e->point1();
            ring.push_back(current);
        } while (current != start);
        rings.push_back(std::make_shared<core::PointRing>(ring));
    }
    return rings;
}

} // namespace util
} // namespace tin
