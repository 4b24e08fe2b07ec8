#pragma once

#include <memory>

#include "tin/core/Point2D.h"

namespace tin {
namespace core {

class Point2DIRepository;

// Plane edge between two shared plane points; id 0 means not numbered.
class Edge2D {
public:
    Edge2D(const std::shared_ptr<Point2DI>& p1, const std::shared_ptr<Point2DI>& p2);

    const std::shared_ptr<Point2DI>& point1() const { return m_points[0]; }
    const std::shared_ptr<Point2DI>& point2() const { return m_points[1]; }
    const std::shared_ptr<Point2DI>& point(int i) const { return m_points[i % 2]; }
    // The point at index 1 if p is the one at index 0, otherwise the point at index 0.
    const std::shared_ptr<Point2DI>& otherPoint(Point2DI* p) const;
    // Smaller y, then smaller x; the point at index 0 on a tie.
    const std::shared_ptr<Point2DI>& bottomPoint() const;
    double lengthSqr() const;
    int id() const { return m_id; }
    void setId(int id) { m_id = id; }

private:
    std::shared_ptr<Point2DI> m_points[2];
    int m_id;
};

// One shared Edge2D per unordered pair of points of a repository.
class Edge2DFactory {
public:
    explicit Edge2DFactory(Point2DIRepository* repository);
    ~Edge2DFactory();
    Edge2DFactory(const Edge2DFactory&) = delete;
    Edge2DFactory& operator=(const Edge2DFactory&) = delete;

    // Empty when a and b are the same object.
    std::shared_ptr<Edge2D> factory(const std::shared_ptr<Point2DI>& a, const std::shared_ptr<Point2DI>& b);
    // The edge between a and b if one was made, else empty; makes none.
    std::shared_ptr<Edge2D> find(const std::shared_ptr<Point2DI>& a, const std::shared_ptr<Point2DI>& b) const;
    // Between the registered points at exactly these positions; empty when
    // either position is not registered.
    std::shared_ptr<Edge2D> factory(const Point2DI& a, const Point2DI& b);
    // Between the registered points nearest to a and b.
    std::shared_ptr<Edge2D> factoryFuzzy(const Point2DI& a, const Point2DI& b);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace core
} // namespace tin
