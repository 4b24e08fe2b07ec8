/*
 * Implements the geometry of one triangle over shared points and edges: its area, angles,
 * barycentric weights, elevation at a location and GEOS polygon. Elevation lookup builds on
 * calcSTU, whose weights s, t and u belong to corners 0, 1 and 2 and add up to 1. The constructor
 * fixes which corners bound the box and draws a serial number, while the GEOS polygon is built on
 * first request and kept.
 */
#include "tin/core/Triangle.h"

#include <atomic>
#include <cmath>
#include <limits>

#include "tin/core/PlaneGeometry.h"

namespace tin {
namespace core {

namespace {
// A point on a side can get a weight just below zero through rounding. This slack still accepts
// it, so that no gap opens between neighbours.
const double WEIGHT_TOLERANCE = -1e-8;
std::atomic<std::uint64_t> triangleSerials{0};
} // namespace

// Packs four corner numbers, each 0 to 2, into two bits apiece. For (0,0), (4,1), (2,3) xMin is 0,
// xMax 1, yMin 0 and yMax 2, giving 4 + 128 = 132. On ties the lower corner number stays.
std::uint8_t Triangle::bindBox(const std::shared_ptr<Point>* points)
{
    int xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    for (int i = 1; i < 3; ++i) {
        if (points[i]->x() < points[xMin]->x()) xMin = i;
        if (points[i]->x() > points[xMax]->x()) xMax = i;
        if (points[i]->y() < points[yMin]->y()) yMin = i;
        if (points[i]->y() > points[yMax]->y()) yMax = i;
    }
    return static_cast<std::uint8_t>(xMin | xMax << 2 | yMin << 4 | yMax << 6);
}

// bindBox reads m_points, so that member must be declared before m_boxCorners. Relaxed order is
// enough for the serial because the atomic addition alone makes the numbers distinct.
Triangle::Triangle(const std::shared_ptr<Point>& p1, const std::shared_ptr<Point>& p2, const std::shared_ptr<Point>& p3,
                   const std::shared_ptr<Edge>& e1, const std::shared_ptr<Edge>& e2, const std::shared_ptr<Edge>& e3)
    : m_points{p1, p2, p3}, m_edges{e1, e2, e3}, m_boxCorners(bindBox(m_points)),
      m_serial(triangleSerials.fetch_add(1, std::memory_order_relaxed))
{}

Triangle::~Triangle() = default;

// Compares addresses, not coordinates. p must be a corner of this triangle; for a foreign point
// the first edge would be returned.
std::shared_ptr<Edge> Triangle::opposite(std::shared_ptr<Point> p) const
{
    for (const auto& e : m_edges) {
        if (e->point1() != p && e->point2() != p) return e;
    }
    return nullptr;
}

std::shared_ptr<Point> Triangle::opposite(std::shared_ptr<Edge> e) const
{
    for (const auto& p : m_points) {
        if (p != e->point1() && p != e->point2()) return p;
    }
    return nullptr;
}

// Half the parallelogram's area, from squared lengths and the inner product: u = (3,0) and v =
// (0,4) give 9 * 16 - 0 = 144, whose root halved is 6. The result has no sign, whatever the corner
// order.
double Triangle::area() const
{
    Point2D u = *m_points[1] - *m_points[0];
    Point2D v = *m_points[2] - *m_points[0];
    double dot = innerProd(u, v);
    double radicand = u.lengthSqr() * v.lengthSqr() - dot * dot;
    // Rounding can push nearly collinear corners below zero.
    if (radicand < 0) radicand = 0;
    return 0.5 * std::sqrt(radicand);
}

double Triangle::angleRadian(int i) const
{
    const Point& c = *point(i);
    return core::angleRadian(*point(i + 1) - c, *point(i + 2) - c);
}

// For corners (0,0), (4,0), (0,4) and p = (1,1), den is 16, t = 4/16, u = 4/16 and s = 0.5. Corner
// order does not matter, as the sign of den cancels.
bool Triangle::calcSTU(const Point2DI& p, double* s, double* t, double* u) const
{
    const Point& a = *m_points[0];
    Point2D d = p - a;
    Point2D e1 = *m_points[1] - a;
    Point2D e2 = *m_points[2] - a;
    double den = outerProd(e1, e2);
    // Corners on one line in plan leave the weights undefined; NaN marks them for a caller that
    // ignores the result.
    if (den == 0 || !std::isfinite(den)) {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        *s = *t = *u = nan;
        return false;
    }
    *t = outerProd(d, e2) / den;
    *u = outerProd(e1, d) / den;
    *s = 1 - *t - *u;
    return std::isfinite(*s) && std::isfinite(*t) && std::isfinite(*u);
}

bool Triangle::interpolateElevation(const Point2DI& p, double* z, bool ignoreBoundingRect) const
{
    if (!ignoreBoundingRect && !boundingRect().contains(p)) return false;
    // Corners come before the weights: their stored elevation is returned without rounding, and a
    // flat triangle still answers at its corners.
    for (const auto& c : m_points) {
        if (p.x() == c->x() && p.y() == c->y()) {
            *z = c->elevation();
            return true;
        }
    }
    double s, t, u;
    if (!calcSTU(p, &s, &t, &u)) return false;
    if (s < WEIGHT_TOLERANCE || t < WEIGHT_TOLERANCE || u < WEIGHT_TOLERANCE) return false;
    double value = t * m_points[1]->elevation() + s * m_points[0]->elevation() + u * m_points[2]->elevation();
    if (!std::isfinite(value)) return false;
    *z = value;
    return true;
}

Point2D Triangle::getInteriorPoint() const
{
    return Point2D((m_points[0]->x() + m_points[1]->x() + m_points[2]->x()) / 3,
                   (m_points[0]->y() + m_points[1]->y() + m_points[2]->y()) / 3);
}

const geos::geom::Geometry* Triangle::geosGeometry() const { return geosPolygon(); }

const geos::geom::Polygon* Triangle::geosPolygon() const
{
    // The triangle owns the cached polygon, so the returned pointer must not outlive it. Corner
    // coordinates are read only at this first call.
    if (!m_geos) {
        std::unique_ptr<geos::geom::CoordinateSequence> seq = geosCoordSeq(4);
        // A GEOS ring must end where it starts, so the fourth coordinate is point(3), which has to
        // wrap round to corner 0.
        for (int i = 0; i < 4; ++i) {
            seq->setAt(geos::geom::Coordinate(point(i)->x(), point(i)->y()), static_cast<std::size_t>(i));
        }
        const geos::geom::GeometryFactory* factory = defaultGeometryFactory();
        std::unique_ptr<geos::geom::LinearRing> shell =
            geosRun("create linear ring", [&] { return factory->createLinearRing(std::move(seq)); });
        std::unique_ptr<geos::geom::Polygon> polygon =
            geosRun("create polygon", [&] { return factory->createPolygon(std::move(shell)); });
        geosRun("normalize", [&] { polygon->normalize(); });
        m_geos = std::move(polygon);
    }
    return m_geos.get();
}

} // namespace core
} // namespace tin
