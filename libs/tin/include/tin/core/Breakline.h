#pragma once

#include <cstddef>
#include <memory>

#include "tin/core/Geometry.h"
#include "tin/core/Point.h"

namespace tin {
namespace core {

// Constraint segment between two shared points; compared by point identity.
class Breakline : public Geometry {
public:
    Breakline(const std::shared_ptr<Point>& p1, const std::shared_ptr<Point>& p2);
    Breakline(const Breakline& other);
    Breakline& operator=(const Breakline& other);
    ~Breakline() override;

    const std::shared_ptr<Point>& point1() const { return m_first; }
    const std::shared_ptr<Point>& point2() const { return m_second; }
    const std::shared_ptr<Point>& point(int i) const { return (i % 2 == 0) ? m_first : m_second; }
    // The second point when p is the first, otherwise the first.
    std::shared_ptr<Point> otherPoint(Point* p) const;
    // Smaller y, then smaller x; the first point on a tie.
    std::shared_ptr<Point> bottomPoint() const;
    Rect boundingRect() const;
    bool hasCommonPoint(const Breakline& other) const;
    // Proper crossing of two breaklines without a shared end point.
    bool intersects(const Breakline& other) const;
    double innerElevation(double t) const;

    const geos::geom::LineString* geosLineString() const;
    const geos::geom::Geometry* geosGeometry() const override;

private:
    // The ends and the cached GEOS segment live in the object itself: a set
    // of many breaklines costs one allocation each.
    std::shared_ptr<Point> m_first;
    std::shared_ptr<Point> m_second;
    mutable std::unique_ptr<geos::geom::LineString> m_lineString;
};

// Hash over the addresses of point(0) and point(1), in that order.
struct BreaklineHash {
    std::size_t operator()(const Breakline& b) const;
};

// Same first and same second point objects.
struct BreaklineEqual {
    bool operator()(const Breakline& a, const Breakline& b) const;
};

} // namespace core
} // namespace tin
