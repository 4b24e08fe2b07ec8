/*
 * Answers spatial queries on the network in two steps: the container held by m_impl narrows the
 * triangles by bounding box, then a GEOS intersection test on the exact shapes decides. Edge and
 * point queries start from the triangles found and test their sides or corners again. Elevation
 * queries gather the candidates at one location and let deepestHolder pick among them. The
 * container and the location map are used only after their ensure calls.
 */
#include <unordered_set>

#include "core/TinImpl.h"
#include "core/TriangleChoice.h"

namespace tin {
namespace core {

namespace {

bool geosIntersects(const geos::geom::Geometry* a, const geos::geom::Geometry* b)
{
    return geosRun("intersects", [&] { return a->intersects(b); });
}

} // namespace

std::vector<std::shared_ptr<Triangle>> Tin::findTrianglesInRect(const Rect& r) const
{
    // An invalid rectangle or an empty network returns here, before the container is asked for.
    if (!r.isValid() || m_impl->triangles.empty()) return TriangleList();
    return m_impl->ensureContainer().findInRect(r);
}

std::vector<std::shared_ptr<Triangle>> Tin::findTrianglesIntersectRect(const Rect& r) const
{
    if (!r.isValid() || m_impl->triangles.empty()) return TriangleList();
    return m_impl->ensureContainer().findIntersectRect(r);
}

std::vector<std::shared_ptr<Triangle>> Tin::findTrianglesIntersectRect(const Envelope& e) const
{
    if (m_impl->triangles.empty()) return TriangleList();
    return m_impl->ensureContainer().findIntersectRect(e);
}

std::vector<std::shared_ptr<Triangle>> Tin::findTrianglesIntersectPolygon(const Polygon& p) const
{
    TriangleList result;
    if (p.empty()) return result;
    const geos::geom::Geometry* g = p.geosGeometry();
    // The box test can admit a triangle that the polygon misses, for instance one beside a slanted
    // side, so the exact test must follow.
    for (const TrianglePtr& t : findTrianglesIntersectRect(p.boundingRect())) {
        if (geosIntersects(g, t->geosPolygon())) result.push_back(t);
    }
    return result;
}

std::vector<std::shared_ptr<Triangle>> Tin::findTrianglesInsidePolygon(const Polygon& p) const
{
    return findTrianglesIntersectPolygon(p);
}

std::vector<std::shared_ptr<Triangle>> Tin::findTrianglesIntersectPolygon(const geos::geom::Geometry& g) const
{
    TriangleList result;
    // Tested first because an empty geometry has a null envelope, which gives no area to search.
    if (g.isEmpty()) return result;
    for (const TrianglePtr& t : findTrianglesIntersectRect(*g.getEnvelopeInternal())) {
        if (geosIntersects(&g, t->geosPolygon())) result.push_back(t);
    }
    return result;
}

std::vector<std::shared_ptr<Triangle>> Tin::findTrianglesIntersectPolyline(const Polyline& l) const
{
    TriangleList result;
    if (l.empty()) return result;
    const geos::geom::Geometry* g = l.geosGeometry();
    for (const TrianglePtr& t : findTrianglesIntersectRect(l.boundingRect())) {
        if (geosIntersects(g, t->geosPolygon())) result.push_back(t);
    }
    return result;
}

std::vector<std::shared_ptr<Edge>> Tin::findEdgesIntersectPolyline(const Polyline& l) const
{
    std::vector<std::shared_ptr<Edge>> result;
    std::unordered_set<std::shared_ptr<Edge>> edges;
    for (const TrianglePtr& t : findTrianglesIntersectPolyline(l)) {
        // Neighbouring triangles share an edge, and the set keeps it once. No crossed side is
        // lost, since a line that meets a side also meets its triangle.
        for (int i = 0; i < 3; ++i) edges.insert(t->edge(i));
    }
    if (edges.empty()) return result;
    const geos::geom::Geometry* g = l.geosGeometry();
    for (const std::shared_ptr<Edge>& e : edges) {
        // A line lying wholly inside a triangle finds that triangle but touches none of its sides,
        // so the edges need their own test.
        if (geosIntersects(g, e->geosLineString())) result.push_back(e);
    }
    return result;
}

std::vector<std::shared_ptr<Point>> Tin::findPointsInPolygon(const Polygon& p) const
{
    std::vector<std::shared_ptr<Point>> result;
    std::unordered_set<std::shared_ptr<Point>> points;
    // A triangle with one corner inside the polygon brings in all three corners, and the test
    // below keeps the one. Points that belong to no triangle are not found.
    for (const TrianglePtr& t : findTrianglesInsidePolygon(p)) {
        for (int i = 0; i < 3; ++i) points.insert(t->point(i));
    }
    for (const std::shared_ptr<Point>& q : points) {
        if (q->isInPolygon(p)) result.push_back(q);
    }
    return result;
}

std::vector<std::shared_ptr<Point>> Tin::findPointsAt(const Point2DI& p) const
{
    m_impl->ensureLocationMap();
    auto it = m_impl->locationMap.find(Point2D(p.x(), p.y()));
    if (it == m_impl->locationMap.end()) return std::vector<std::shared_ptr<Point>>();
    return std::vector<std::shared_ptr<Point>>(it->second.begin(), it->second.end());
}

std::shared_ptr<Point> Tin::findPointAtWithHint(const Point2DI& p, const Point2DI& hint) const
{
    // Points at one location can differ in elevation, as on a vertical step. The hint selects the
    // side: the first point with a triangle holding the hint is returned, or null when there is
    // none.
    for (const std::shared_ptr<Point>& q : findPointsAt(p)) {
        for (const TrianglePtr& t : findTriangleFromPoint(q)) {
            double z;
            if (t->interpolateElevation(hint, &z, false)) return q;
        }
    }
    return std::shared_ptr<Point>();
}

bool Tin::interpolatedElevation(const Point2DI& p, double* z) const
{
    // The search rectangle is shrunk to the point itself, so the candidates are the triangles
    // around p.
    const TrianglePtr t = deepestHolder(findTrianglesIntersectRect(Rect(p.x(), p.y(), p.x(), p.y())), p, true);
    return t && t->interpolateElevation(p, z, false);
}

bool Tin::interpolateElevation(Point* p) const
{
    double z;
    // On failure z is unset, so p must keep its old elevation.
    if (!interpolatedElevation(*p, &z)) return false;
    p->setElevation(z);
    return true;
}

Point2D Tin::getInteriorPoint() const
{
    if (m_impl->triangles.empty()) {
        throw common::exception::RuntimeException("getInteriorPoint of an empty TIN.");
    }
    // The centre of one triangle surely lies on the network, which a centre of the whole need not
    // when there are holes or bays. Which triangle comes first depends on the set's iteration
    // order.
    return (*m_impl->triangles.begin())->getInteriorPoint();
}

} // namespace core
} // namespace tin
