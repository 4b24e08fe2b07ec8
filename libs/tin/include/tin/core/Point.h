#pragma once

#include <memory>

#include <geos/geom/Point.h>

#include "tin/core/Geometry.h"
#include "tin/core/Point2D.h"

namespace tin {
namespace core {

class Polygon;

// Vertex of TINs, point sets, breaklines and edges; normally shared through
// std::shared_ptr and made unique per location by PointFactory.
class Point : public Geometry, public Point2DI {
public:
    static const int UNDEFINED_ID;

    Point(double x, double y);
    Point(double x, double y, int id);
    Point(double x, double y, double elevation);
    Point(double x, double y, double elevation, int id);
    explicit Point(const Point2D& p);
    Point(const Point& p);
    Point& operator=(const Point& p);
    ~Point() override;

    double x() const override { return m_x; }
    double y() const override { return m_y; }
    double elevation() const { return m_elevation; }
    const double& xRef() const { return m_x; }
    const double& yRef() const { return m_y; }
    int id() const override { return m_id; }
    void setId(int id) override { m_id = id; }

    void setX(double x);
    void setY(double y);
    void setPosition(double x, double y);
    void setElevation(double elevation) { m_elevation = elevation; }
    void move(double dx, double dy);
    void moveVertically(double dz) { m_elevation += dz; }

    // The point widened by 1e-8 on each side.
    Rect boundingRect() const override;
    Point2D point2d() const;
    Point3D point3d() const;

    const geos::geom::Geometry* geosGeometry() const override;
    const geos::geom::Point* geosPoint() const;

    // Same location: each plane difference at most 1e-8.
    bool isCloseTo(const Point& o) const;
    // Same height: difference below 1e-8.
    bool isElevationCloseTo(const Point& o) const;
    // GEOS covers(g, this point).
    bool isInGeometry(const geos::geom::Geometry* g) const;
    bool isInPolygon(const Polygon& p) const;

private:
    void dropGeos();

    int m_id;
    double m_x;
    double m_y;
    double m_elevation;
    mutable std::unique_ptr<geos::geom::Point> m_geos;
};

double distanceSqr(const Point& a, const Point& b);
double distance(const Point& a, const Point& b);
// Point at t along a-b, elevation included; id -1.
Point innerPoint(double t, const Point& a, const Point& b);
// Crossing of line a-b with line c-d, elevation interpolated along a-b.
Point intersection(const Point& a, const Point& b, const Point2D& c, const Point2D& d);

} // namespace core
} // namespace tin
