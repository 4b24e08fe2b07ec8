#pragma once

#include <cstddef>
#include <memory>

#include "tin/core/Geometry.h"
#include "tin/core/Point.h"

namespace tin {
namespace core {

// Undirected side of a TIN triangle between two shared points.
class Edge : public Geometry {
public:
    Edge(const std::shared_ptr<Point>& a, const std::shared_ptr<Point>& b);
    Edge(const std::shared_ptr<Point>& a, const std::shared_ptr<Point>& b, int id);
    Edge(const Edge&) = delete;
    Edge& operator=(const Edge&) = delete;
    ~Edge() override;

    int id() const { return m_id; }
    void setId(int id) { m_id = id; }
    const std::shared_ptr<Point>& point1() const { return m_point1; }
    const std::shared_ptr<Point>& point2() const { return m_point2; }
    const std::shared_ptr<Point>& point(int i) const { return (i % 2 == 0) ? m_point1 : m_point2; }
    double lengthSqr() const;
    double length() const;
    Rect boundingRect() const;

    const geos::geom::Geometry* geosGeometry() const override;
    const geos::geom::LineString* geosLineString() const;

private:
    int m_id;
    std::shared_ptr<Point> m_point1;
    std::shared_ptr<Point> m_point2;
    mutable std::unique_ptr<geos::geom::LineString> m_geos;
};

// Registry of the one shared Edge per unordered pair of points.
class EdgeFactory {
public:
    static EdgeFactory& instance();

    std::shared_ptr<Edge> factory(const std::shared_ptr<Point>& a, const std::shared_ptr<Point>& b);

    // Hints the cache that the pair a, b will be asked for soon.
    void prefetch(const Point* a, const Point* b) const;

    // Room for that many more entries without rehashing.
    void reserve(std::size_t additional);

    // Number of entries held, live or expired.
    std::size_t registeredCount() const;

    EdgeFactory(const EdgeFactory&) = delete;
    EdgeFactory& operator=(const EdgeFactory&) = delete;

private:
    EdgeFactory();
    ~EdgeFactory();
    void sweepExpired();

    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace core
} // namespace tin
