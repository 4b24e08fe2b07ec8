#pragma once

#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

#include <geos/geom/MultiPolygon.h>
#include <geos/geom/Polygon.h>

#include "tin/core/Edge.h"
#include "tin/core/Geometry.h"
#include "tin/core/Point.h"
#include "tin/core/PointRing.h"
#include "tin/core/PointSet.h"
#include "tin/core/Polygon.h"
#include "tin/core/Rect.h"
#include "tin/core/SpatialIndexContainer.h"
#include "tin/core/Triangle.h"

namespace tin {
namespace core {

class Tin2D;

// Triangulated irregular network: shared triangles whose corners and sides are
// shared points and edges; adjacency is by object identity. Indexes (spatial
// container, location map, bounding box, GEOS outline) are made on first use.
class Tin : public Geometry, public PointLocator {
public:
    Tin();
    explicit Tin(ContainerType type);
    explicit Tin(const std::vector<std::shared_ptr<Triangle>>& triangles);
    Tin(const Tin2D& tin2d);
    Tin(const Tin& other);
    Tin(Tin&& other) noexcept;
    Tin& operator=(const Tin& other);
    Tin& operator=(Tin&& other) noexcept;
    ~Tin() override;

    // Editing. The shared-point form returns an empty pointer unless a, b and c
    // are three distinct objects; the value form registers the corners through
    // PointFactory and likewise refuses corners that fall on one shared point.
    std::shared_ptr<Triangle> addTriangle(const std::shared_ptr<Point>& a, const std::shared_ptr<Point>& b,
                                          const std::shared_ptr<Point>& c);
    std::shared_ptr<Triangle> addTriangle(const Point& a, const Point& b, const Point& c);
    void addTriangle(const std::shared_ptr<Triangle>& t);

    // Bulk building: the same network as addTriangle(points[a], points[b],
    // points[c]) for each triple (a, b, c) of corners in turn, with the
    // tables filled at once. corners holds 3 * count indexes into points; an
    // index outside points throws common::exception::RuntimeException before
    // anything changes. A triple whose points are not three distinct objects
    // is skipped. A side whose two corners an earlier triple of the batch
    // has takes that triangle's edge, the one the edge registry gives for
    // them. Returns the number of triangles added.
    std::size_t addTriangles(const std::vector<std::shared_ptr<Point>>& points, const int* corners, std::size_t count);
    // The triangles of the list, as addTriangle(t) on each in order.
    void addTriangles(const std::vector<std::shared_ptr<Triangle>>& triangles);
    // Every triangle of other; an empty network takes over copies of other's
    // tables as they are, without its spatial index.
    void addTriangles(const Tin& other);
    void removeTriangle(const std::shared_ptr<Triangle>& t);
    void clear();

    // State.
    const std::unordered_set<std::shared_ptr<Triangle>>& allTriangles() const;
    bool empty() const;
    int pointCount() const;
    Rect boundingRect() const;
    ContainerType containerType() const;

    // Adjacency.
    std::vector<std::shared_ptr<Triangle>> findTriangleFromEdge(const std::shared_ptr<Edge>& e) const;
    // The same list into out (cleared first), reusing its storage: for loops
    // that query many edges.
    void findTriangleFromEdge(const Edge* e, std::vector<std::shared_ptr<Triangle>>& out) const;
    // The size of that list.
    std::size_t triangleCountOfEdge(const Edge* e) const;
    std::vector<std::shared_ptr<Triangle>> findTriangleFromPoint(const std::shared_ptr<Point>& p) const;
    bool containsTriangle(const std::shared_ptr<Triangle>& t) const;
    // Edges held by an odd number of triangles; owned by the network.
    std::vector<Edge*> outerEdges() const;
    // Every edge held by a triangle once, with the count of triangles that
    // hold it; owned by the network.
    std::vector<std::pair<const Edge*, std::size_t>> edgesWithTriangleCounts() const;

    // Box and geometry queries.
    std::vector<std::shared_ptr<Triangle>> findTrianglesInRect(const Rect& r) const;
    std::vector<std::shared_ptr<Triangle>> findTrianglesIntersectRect(const Rect& r) const;
    std::vector<std::shared_ptr<Triangle>> findTrianglesIntersectRect(const Envelope& e) const;
    std::vector<std::shared_ptr<Triangle>> findTrianglesIntersectPolygon(const Polygon& p) const;
    // Same result as findTrianglesIntersectPolygon: triangles that meet p.
    std::vector<std::shared_ptr<Triangle>> findTrianglesInsidePolygon(const Polygon& p) const;
    std::vector<std::shared_ptr<Triangle>> findTrianglesIntersectPolygon(const geos::geom::Geometry& g) const;
    std::vector<std::shared_ptr<Triangle>> findTrianglesIntersectPolyline(const Polyline& l) const;
    std::vector<std::shared_ptr<Edge>> findEdgesIntersectPolyline(const Polyline& l) const;
    std::vector<std::shared_ptr<Point>> findPointsInPolygon(const Polygon& p) const;

    // Points at an exact plane position.
    std::vector<std::shared_ptr<Point>> findPointsAt(const Point2DI& p) const override;
    // Among the points at p, the first whose triangles hold the hint.
    std::shared_ptr<Point> findPointAtWithHint(const Point2DI& p, const Point2DI& hint) const;

    // Elevation of the surface at p; false (and *z untouched) outside. Where
    // several triangles hold p (on a shared side, or on a vertical step where
    // two sheets meet at different heights), the value comes from the one
    // that holds it deepest, and between equals from the one whose corners
    // come first by x, y and elevation: never from the order of the triangles
    // in memory.
    bool interpolatedElevation(const Point2DI& p, double* z) const;
    // Sets p's elevation in place on success.
    bool interpolateElevation(Point* p) const;
    // Interior point of the first triangle; the network must not be empty.
    Point2D getInteriorPoint() const;

    // Outline: the union's polygons, and the multipolygon of covered areas
    // with their holes. Owned by the network, dropped by every edit.
    std::vector<const geos::geom::Polygon*> geosPolygons() const;
    const geos::geom::MultiPolygon* geosMultiPolygon() const;
    const geos::geom::Geometry* geosGeometry() const override;
    void regionsAndHoles(std::vector<std::shared_ptr<PointRing>>& regions,
                         std::vector<std::shared_ptr<PointRing>>& holes) const;

    bool isInsideTin(const Geometry& g);
    bool isCoveredByTin(const Geometry& g);
    bool isCoversTin(const Geometry& g);
    bool isIntersectedByTin(const Geometry& g);
    bool isOverlappedByTin(const Geometry& g);
    bool isWithinGeometry(const Geometry& g) const;

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

} // namespace core
} // namespace tin
