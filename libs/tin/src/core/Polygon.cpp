#include "tin/core/Polygon.h"

#include <utility>

#include "common/exception/RuntimeException.h"

namespace tin {
namespace core {

struct PlaneShape::Impl {
    std::vector<Point2D> points;
    bool rectValid = false;
    Rect rect;
    GeosGeometryPtr geosShape;
};

PlaneShape::PlaneShape() : m_impl(new Impl) {}

PlaneShape::PlaneShape(const std::vector<Point2D>& points) : m_impl(new Impl)
{
    m_impl->points = points;
}

PlaneShape::PlaneShape(const PlaneShape& other) : Geometry(), m_impl(new Impl)
{
    m_impl->points = other.m_impl->points;
}

PlaneShape::PlaneShape(PlaneShape&& other) noexcept : Geometry(), m_impl(std::move(other.m_impl)) {}

PlaneShape& PlaneShape::operator=(const PlaneShape& other)
{
    if (this == &other) return *this;
    if (!m_impl) m_impl.reset(new Impl);
    m_impl->points = other.m_impl->points;
    changed();
    return *this;
}

PlaneShape& PlaneShape::operator=(PlaneShape&& other) noexcept
{
    if (this != &other) m_impl = std::move(other.m_impl);
    return *this;
}

PlaneShape::~PlaneShape() = default;

void PlaneShape::changed()
{
    m_impl->rectValid = false;
    m_impl->geosShape.reset();
}

void PlaneShape::addPoint(const Point2D& p)
{
    m_impl->points.push_back(p);
    changed();
}

void PlaneShape::insertPoint(int index, const Point2D& p)
{
    m_impl->points.insert(m_impl->points.begin() + index, p);
    changed();
}

void PlaneShape::setPoint(int index, const Point2D& p)
{
    m_impl->points[static_cast<std::size_t>(index)] = p;
    changed();
}

void PlaneShape::setLastPoint(const Point2D& p)
{
    setPoint(pointsCount() - 1, p);
}

void PlaneShape::removePoint(int index)
{
    m_impl->points.erase(m_impl->points.begin() + index);
    changed();
}

void PlaneShape::removePoint(const Point2D& p)
{
    for (auto it = m_impl->points.begin(); it != m_impl->points.end(); ++it) {
        if (it->x() == p.x() && it->y() == p.y()) {
            m_impl->points.erase(it);
            changed();
            return;
        }
    }
    throw common::exception::RuntimeException("The point to remove not found.");
}

void PlaneShape::removeLastPoint()
{
    removePoint(pointsCount() - 1);
}

void PlaneShape::clear()
{
    m_impl->points.clear();
    changed();
}

const std::vector<Point2D>& PlaneShape::points() const
{
    return m_impl->points;
}

int PlaneShape::pointsCount() const
{
    return static_cast<int>(m_impl->points.size());
}

bool PlaneShape::empty() const
{
    return m_impl->points.empty();
}

Rect PlaneShape::boundingRect() const
{
    if (!m_impl->rectValid) {
        m_impl->rect = Rect(m_impl->points);
        m_impl->rectValid = true;
    }
    return m_impl->rect;
}

const GEOSGeometry* PlaneShape::geosGeometry() const
{
    if (!m_impl->geosShape) m_impl->geosShape.reset(buildGeos(m_impl->points));
    return m_impl->geosShape.get();
}

// ---------------------------------------------------------------- Polygon

Polygon::Polygon() = default;
Polygon::Polygon(const std::vector<Point2D>& points) : PlaneShape(points) {}
Polygon::Polygon(const std::initializer_list<Point2D>& points)
    : PlaneShape(std::vector<Point2D>(points))
{
}
Polygon::Polygon(const Polygon& other) = default;
Polygon::Polygon(Polygon&& other) noexcept = default;
Polygon& Polygon::operator=(const Polygon& other) = default;
Polygon& Polygon::operator=(Polygon&& other) noexcept = default;
Polygon::~Polygon() = default;

const GEOSGeometry* Polygon::geosPolygon() const
{
    return geosGeometry();
}

GEOSGeometry* Polygon::buildGeos(const std::vector<Point2D>& points) const
{
    GEOSContextHandle_t ctx = geosContext();
    if (points.empty()) {
        return geosCheck(GEOSGeom_createEmptyPolygon_r(ctx), "create polygon").release();
    }
    const unsigned int n = static_cast<unsigned int>(points.size());
    GEOSCoordSequence* seq = geosCoordSeq(n + 1);
    for (unsigned int i = 0; i <= n; ++i) {
        const Point2D& p = points[i % n];
        if (!GEOSCoordSeq_setXY_r(ctx, seq, i, p.x(), p.y())) {
            GEOSCoordSeq_destroy_r(ctx, seq);
            throwGeosError("set coordinate");
        }
    }
    GEOSGeometry* shell = GEOSGeom_createLinearRing_r(ctx, seq);
    if (!shell) throwGeosError("create linear ring");
    GeosGeometryPtr polygon = geosCheck(GEOSGeom_createPolygon_r(ctx, shell, nullptr, 0),
                                        "create polygon");
    geosNormalize(polygon.get());
    return polygon.release();
}

std::vector<Edge2D*> Polygon::intersectionEdges(const GEOSGeometry* other) const
{
    GEOSContextHandle_t ctx = geosContext();
    GeosGeometryPtr r = geosCheck(GEOSIntersection_r(ctx, geosPolygon(), other), "intersection");
    std::vector<Edge2D*> edges;
    const int count = GEOSGetNumGeometries_r(ctx, r.get());
    for (int i = 0; i < count; ++i) {
        const GEOSGeometry* c = GEOSGetGeometryN_r(ctx, r.get(), i);
        if (GEOSGeom_getDimensions_r(ctx, c) != 1) continue;
        const GEOSCoordSequence* seq = GEOSGeom_getCoordSeq_r(ctx, c);
        unsigned int size = 0;
        if (!seq || !GEOSCoordSeq_getSize_r(ctx, seq, &size) || size < 2) continue;
        double x0, y0, x1, y1;
        GEOSCoordSeq_getXY_r(ctx, seq, 0, &x0, &y0);
        GEOSCoordSeq_getXY_r(ctx, seq, 1, &x1, &y1);
        edges.push_back(new Edge2D(std::make_shared<Point2D>(x0, y0), std::make_shared<Point2D>(x1, y1)));
    }
    return edges;
}

// ---------------------------------------------------------------- Polyline

Polyline::Polyline() = default;
Polyline::Polyline(const std::vector<Point2D>& points) : PlaneShape(points) {}
Polyline::Polyline(const std::initializer_list<Point2D>& points)
    : PlaneShape(std::vector<Point2D>(points))
{
}
Polyline::Polyline(const Polyline& other) = default;
Polyline::Polyline(Polyline&& other) noexcept = default;
Polyline& Polyline::operator=(const Polyline& other) = default;
Polyline& Polyline::operator=(Polyline&& other) noexcept = default;
Polyline::~Polyline() = default;

const GEOSGeometry* Polyline::geosLineString() const
{
    return geosGeometry();
}

GEOSGeometry* Polyline::buildGeos(const std::vector<Point2D>& points) const
{
    GEOSContextHandle_t ctx = geosContext();
    if (points.empty()) {
        return geosCheck(GEOSGeom_createEmptyLineString_r(ctx), "create line string").release();
    }
    const unsigned int n = static_cast<unsigned int>(points.size());
    GEOSCoordSequence* seq = geosCoordSeq(n);
    for (unsigned int i = 0; i < n; ++i) {
        if (!GEOSCoordSeq_setXY_r(ctx, seq, i, points[i].x(), points[i].y())) {
            GEOSCoordSeq_destroy_r(ctx, seq);
            throwGeosError("set coordinate");
        }
    }
    return geosCheck(GEOSGeom_createLineString_r(ctx, seq), "create line string").release();
}

std::vector<Point2D> Polyline::intersectionPoints(const GEOSGeometry* other) const
{
    GEOSContextHandle_t ctx = geosContext();
    GeosGeometryPtr r = geosCheck(GEOSIntersection_r(ctx, geosLineString(), other), "intersection");
    std::vector<Point2D> result;
    const int count = GEOSGetNumGeometries_r(ctx, r.get());
    for (int i = 0; i < count; ++i) {
        const GEOSGeometry* c = GEOSGetGeometryN_r(ctx, r.get(), i);
        if (GEOSGeom_getDimensions_r(ctx, c) != 0 || GEOSisEmpty_r(ctx, c) == 1) continue;
        result.push_back(Point2D(c));
    }
    return result;
}

} // namespace core
} // namespace tin
