#pragma once

#include <cstdint>
#include <memory>

#include <geos/geom/Polygon.h>

#include "tin/core/Edge.h"
#include "tin/core/Geometry.h"
#include "tin/core/Point.h"

namespace tin {
namespace core {

// TIN face: three shared corners and three shared sides (side i opposite corner i).
// A triangle held by a shared pointer hands out that pointer again
// (shared_from_this), so that networks can list their triangles by address.
class Triangle : public Geometry, public std::enable_shared_from_this<Triangle> {
public:
    Triangle(const std::shared_ptr<Point>& p1, const std::shared_ptr<Point>& p2, const std::shared_ptr<Point>& p3,
             const std::shared_ptr<Edge>& e1, const std::shared_ptr<Edge>& e2, const std::shared_ptr<Edge>& e3);
    Triangle(const Triangle&) = delete;
    Triangle& operator=(const Triangle&) = delete;
    ~Triangle() override;

    const std::shared_ptr<Point>& point1() const { return m_points[0]; }
    const std::shared_ptr<Point>& point2() const { return m_points[1]; }
    const std::shared_ptr<Point>& point3() const { return m_points[2]; }
    const std::shared_ptr<Point>& point(int i) const { return m_points[i % 3]; }
    const std::shared_ptr<Edge>& edge1() const { return m_edges[0]; }
    const std::shared_ptr<Edge>& edge2() const { return m_edges[1]; }
    const std::shared_ptr<Edge>& edge3() const { return m_edges[2]; }
    const std::shared_ptr<Edge>& edge(int i) const { return m_edges[i % 3]; }

    // First side not touching p; empty if every side touches it.
    std::shared_ptr<Edge> opposite(std::shared_ptr<Point> p) const;
    // First corner that is not an end of e; empty if none.
    std::shared_ptr<Point> opposite(std::shared_ptr<Edge> e) const;

    // Box bound to the extreme corners; follows them when they move.
    RectRef boundingRect() const
    {
        return RectRef(m_points[m_boxCorners & 3]->xRef(), m_points[(m_boxCorners >> 4) & 3]->yRef(),
                       m_points[(m_boxCorners >> 2) & 3]->xRef(), m_points[(m_boxCorners >> 6) & 3]->yRef());
    }
    double area() const;
    double angleRadian(int i) const;
    // Barycentric weights of p (s of corner 1, t of corner 2, u of corner 3).
    // Returns false, with NaN weights, for a triangle of zero area.
    bool calcSTU(const Point2DI& p, double* s, double* t, double* u) const;
    // True and *z set when p lies in the triangle (1e-8 tolerance outside the sides).
    bool interpolateElevation(const Point2DI& p, double* z, bool ignoreBoundingRect) const;
    Point2D getInteriorPoint() const;
    // The triangle's place in the order triangles are made in the process:
    // a network lists its triangles by this number to writers, so that what
    // is built the same way is written the same way, wherever it lies in
    // memory.
    std::uint64_t serial() const { return m_serial; }

    const geos::geom::Geometry* geosGeometry() const override;
    const geos::geom::Polygon* geosPolygon() const;

private:
    // The corners of least x, greatest x, least y and greatest y, two bits each.
    static std::uint8_t bindBox(const std::shared_ptr<Point>* points);

    std::shared_ptr<Point> m_points[3];
    std::shared_ptr<Edge> m_edges[3];
    std::uint64_t m_boxCorners : 8;
    std::uint64_t m_serial : 56;
    mutable std::unique_ptr<geos::geom::Polygon> m_geos;
};

} // namespace core
} // namespace tin
