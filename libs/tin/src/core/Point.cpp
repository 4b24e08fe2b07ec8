/*
 * Implements the point with id and elevation, together with a GEOS form that is made on demand.
 * geosPoint builds that form from x and y at first use and keeps it in m_geos; the methods that
 * change the position drop it again. Containment tests go through this form, while the closeness
 * tests and the free functions work on the plain numbers.
 */
#include "tin/core/Point.h"

#include <cmath>

#include "tin/core/PlaneGeometry.h"
#include "tin/core/Polygon.h"

namespace tin {
namespace core {

namespace {
const double CLOSE = 1e-8;
} // namespace

const int Point::UNDEFINED_ID = -1;

Point::Point(double x, double y) : m_id(-1), m_x(x), m_y(y), m_elevation(0), m_geos(nullptr) {}
// The type of the third argument picks the constructor: Point(1, 2, 3) sets the id to 3, Point(1,
// 2, 3.0) sets the elevation.
Point::Point(double x, double y, int id) : m_id(id), m_x(x), m_y(y), m_elevation(0), m_geos(nullptr) {}
Point::Point(double x, double y, double elevation) : m_id(-1), m_x(x), m_y(y), m_elevation(elevation), m_geos(nullptr)
{}
Point::Point(double x, double y, double elevation, int id)
    : m_id(id), m_x(x), m_y(y), m_elevation(elevation), m_geos(nullptr)
{}
// The id of p is not taken over; the new point starts with -1 and elevation 0.
Point::Point(const Point2D& p) : m_id(-1), m_x(p.x()), m_y(p.y()), m_elevation(0), m_geos(nullptr) {}
// The copy starts without a GEOS form and builds its own, so moving one point leaves the other's
// form alone.
Point::Point(const Point& p)
    : Geometry(), Point2DI(), m_id(p.m_id), m_x(p.m_x), m_y(p.m_y), m_elevation(p.m_elevation), m_geos(nullptr)
{}

Point& Point::operator=(const Point& p)
{
    if (this == &p) return *this;
    m_id = p.m_id;
    m_x = p.m_x;
    m_y = p.m_y;
    m_elevation = p.m_elevation;
    dropGeos();
    return *this;
}

Point::~Point() { dropGeos(); }

void Point::dropGeos() { m_geos.reset(); }

// A moved point drops its GEOS form so that GEOS tests see the new position.
void Point::setX(double x)
{
    m_x = x;
    dropGeos();
}

void Point::setY(double y)
{
    m_y = y;
    dropGeos();
}

void Point::setPosition(double x, double y)
{
    m_x = x;
    m_y = y;
    dropGeos();
}

void Point::move(double dx, double dy)
{
    m_x += dx;
    m_y += dy;
    dropGeos();
}

Rect Point::boundingRect() const { return Rect(m_x - CLOSE, m_y - CLOSE, m_x + CLOSE, m_y + CLOSE); }

Point2D Point::point2d() const { return Point2D(m_x, m_y); }

Point3D Point::point3d() const { return Point3D(m_x, m_y, m_elevation); }

const geos::geom::Geometry* Point::geosGeometry() const { return geosPoint(); }

// The point keeps ownership. The pointer is good until the point is moved, assigned to or
// destroyed.
const geos::geom::Point* Point::geosPoint() const
{
    if (!m_geos) {
        m_geos.reset(geosRun("create point", [this] {
            return defaultGeometryFactory()->createPoint(geos::geom::Coordinate(m_x, m_y));
        }));
    }
    return m_geos.get();
}

// Each axis is tested by itself, so points 1e-8 apart in both x and y are close although their
// distance is about 1.41e-8.
bool Point::isCloseTo(const Point& o) const { return std::abs(m_x - o.m_x) <= CLOSE && std::abs(m_y - o.m_y) <= CLOSE; }

bool Point::isElevationCloseTo(const Point& o) const { return std::abs(m_elevation - o.m_elevation) < CLOSE; }

// Covers, unlike contains in GEOS, also accepts a point on the boundary. g must not be null.
bool Point::isInGeometry(const geos::geom::Geometry* g) const { return geosCovers(*g, *geosPoint()); }

bool Point::isInPolygon(const Polygon& p) const { return isInGeometry(p.geosGeometry()); }

double distanceSqr(const Point& a, const Point& b)
{
    double dx = b.x() - a.x();
    double dy = b.y() - a.y();
    return dx * dx + dy * dy;
}

double distance(const Point& a, const Point& b) { return std::sqrt(distanceSqr(a, b)); }

Point innerPoint(double t, const Point& a, const Point& b)
{
    return Point(a.x() * (1 - t) + b.x() * t, a.y() * (1 - t) + b.y() * t, a.elevation() * (1 - t) + b.elevation() * t);
}

// The elevation comes from a and b alone. With elevations 10 and 20 and a crossing a quarter of
// the way along, the result has 12.5. The crossing may lie outside the segment, as the parameter
// is not limited to 0..1.
Point intersection(const Point& a, const Point& b, const Point2D& c, const Point2D& d)
{
    return innerPoint(intersectionRS(a, b, c, d).first, a, b);
}

} // namespace core
} // namespace tin
