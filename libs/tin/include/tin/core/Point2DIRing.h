#pragma once

#include <initializer_list>
#include <memory>
#include <vector>

#include <geos/geom/Polygon.h>

#include "tin/core/Edge2D.h"
#include "tin/core/Geometry.h"
#include "tin/core/Point.h"
#include "tin/core/Point2D.h"
#include "tin/core/Polygon.h"

namespace tin {
namespace core {

// Closed ring of shared plane points, starting at its lowest point and running
// towards the lower of the start's neighbours.
class Point2DIRing : public Geometry {
public:
    // A closed list (last entry repeats the first) of at least three entries.
    explicit Point2DIRing(const std::vector<std::shared_ptr<Point2DI>>& points);
    Point2DIRing(const std::initializer_list<std::shared_ptr<Point2DI>>& points);
    Point2DIRing(const Point2DIRing& other);
    Point2DIRing(Point2DIRing&& other) noexcept;
    Point2DIRing& operator=(const Point2DIRing& other);
    ~Point2DIRing() override;

    const std::vector<std::shared_ptr<Point2DI>>& points() const;
    int segmentCount() const;
    bool contains(Point2DI* p) const;
    bool containsEdge(const Edge2D& e) const;
    Rect boundingRect() const;
    const geos::geom::LinearRing* geosLinearRing() const;
    const geos::geom::Geometry* geosGeometry() const override;
    Polygon toPolygon() const;

private:
    Point2DIRing();
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// Same entries, object by object.
bool isSameRing(const Point2DIRing& a, const Point2DIRing& b);

// A ring with the rings directly inside it; its polygon is the ring minus the
// union of its children.
class Point2DIRingTree : public Geometry {
public:
    explicit Point2DIRingTree(const std::shared_ptr<Point2DIRing>& ring);
    Point2DIRingTree(const std::shared_ptr<Point2DIRing>& ring,
                     const std::vector<std::shared_ptr<Point2DIRingTree>>& children);
    Point2DIRingTree(const Point2DIRingTree& other);
    Point2DIRingTree& operator=(const Point2DIRingTree& other);
    ~Point2DIRingTree() override;

    std::shared_ptr<Point2DIRing> ring() const;
    const std::vector<std::shared_ptr<Point2DIRingTree>>& childRings() const;
    void addChildRing(const std::shared_ptr<Point2DIRingTree>& child);
    void clearChildRings();
    // All nodes below this one, post-order.
    std::vector<std::shared_ptr<Point2DIRingTree>> descendantRings() const;
    static std::vector<std::shared_ptr<Point2DIRingTree>> allMemberRings(const std::shared_ptr<Point2DIRingTree>& tree);
    Rect boundingRect() const;
    const geos::geom::Polygon* geosPolygon() const;
    const geos::geom::Geometry* geosGeometry() const override;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

Point3D unitVector3D(const Point3DI& v);
Point3D outerProd3D(const Point3DI& a, const Point3DI& b);
double innerProd3D(const Point3DI& a, const Point3DI& b);
// Box of the points' x and y; invalid for an empty list.
Rect boundingRectOfPoints(const std::vector<std::shared_ptr<Point>>& points);

} // namespace core
} // namespace tin
