#pragma once

#include <initializer_list>
#include <memory>
#include <vector>

#include <geos/geom/LineString.h>
#include <geos/geom/Polygon.h>

#include "tin/core/Edge2D.h"
#include "tin/core/Geometry.h"
#include "tin/core/Point2D.h"

namespace tin {
namespace core {

// Editable list of plane points with a cached box and GEOS form, dropped on
// every change; the common part of Polygon and Polyline.
class PlaneShape : public Geometry {
public:
    ~PlaneShape() override;

    void addPoint(const Point2D& p);
    void insertPoint(int index, const Point2D& p);
    void setPoint(int index, const Point2D& p);
    void setLastPoint(const Point2D& p);
    void removePoint(int index);
    // Removes the first point at p's x and y; throws
    // common::exception::RuntimeException when there is none.
    void removePoint(const Point2D& p);
    void removeLastPoint();
    void clear();

    const std::vector<Point2D>& points() const;
    int pointsCount() const;
    bool empty() const;
    Rect boundingRect() const;

    const geos::geom::Geometry* geosGeometry() const override;

protected:
    PlaneShape();
    explicit PlaneShape(const std::vector<Point2D>& points);
    PlaneShape(const PlaneShape& other);
    PlaneShape(PlaneShape&& other) noexcept;
    PlaneShape& operator=(const PlaneShape& other);
    PlaneShape& operator=(PlaneShape&& other) noexcept;

    virtual std::unique_ptr<geos::geom::Geometry> buildGeos(const std::vector<Point2D>& points) const = 0;
    void changed();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// Where the rings of a polygon's vertex list begin: a ring ends where a
// vertex comes back to the ring's first one and more vertices follow (the
// list of a polygon with holes, as a read gives it: the outer ring, then
// each inner ring, each closed). A list whose pieces would not all be rings
// of three vertices or more is one ring, {0}.
std::vector<int> polygonRingStarts(const std::vector<Point2D>& points);

// Area outline; the list is not closed, the GEOS polygon closes it. A list
// of several rings (polygonRingStarts) is the outer ring and its holes.
class Polygon : public PlaneShape {
public:
    Polygon();
    explicit Polygon(const std::vector<Point2D>& points);
    Polygon(const std::initializer_list<Point2D>& points);
    Polygon(const Polygon& other);
    Polygon(Polygon&& other) noexcept;
    Polygon& operator=(const Polygon& other);
    Polygon& operator=(Polygon&& other) noexcept;
    ~Polygon() override;

    const geos::geom::Polygon* geosPolygon() const;
    // Line parts of the intersection with other, one edge per part (its first
    // segment); the caller deletes the edges.
    std::vector<Edge2D*> intersectionEdges(const geos::geom::Geometry* other) const;

protected:
    std::unique_ptr<geos::geom::Geometry> buildGeos(const std::vector<Point2D>& points) const override;
};

// Open line.
class Polyline : public PlaneShape {
public:
    Polyline();
    explicit Polyline(const std::vector<Point2D>& points);
    Polyline(const std::initializer_list<Point2D>& points);
    Polyline(const Polyline& other);
    Polyline(Polyline&& other) noexcept;
    Polyline& operator=(const Polyline& other);
    Polyline& operator=(Polyline&& other) noexcept;
    ~Polyline() override;

    const geos::geom::LineString* geosLineString() const;
    // Point parts of the intersection with other.
    std::vector<Point2D> intersectionPoints(const geos::geom::Geometry* other) const;

protected:
    std::unique_ptr<geos::geom::Geometry> buildGeos(const std::vector<Point2D>& points) const override;
};

} // namespace core
} // namespace tin
