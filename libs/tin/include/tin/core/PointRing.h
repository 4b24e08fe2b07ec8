#pragma once

#include <initializer_list>
#include <memory>
#include <vector>

#include "tin/core/Breakline.h"
#include "tin/core/Geometry.h"
#include "tin/core/Point.h"
#include "tin/core/Polygon.h"

namespace tin {
namespace core {

// Closed, immutable ring of shared TIN points in canonical order: it starts at
// the lowest point (y, then x) and runs towards the lower of its neighbours.
class PointRing : public Geometry {
public:
    // A closed list (last entry repeats the first) of at least three distinct points.
    explicit PointRing(const std::vector<std::shared_ptr<Point>>& closedPoints);
    PointRing(const std::initializer_list<std::shared_ptr<Point>>& closedPoints);
    PointRing(const PointRing& other);
    PointRing(PointRing&& other) noexcept;
    PointRing& operator=(const PointRing& other);
    ~PointRing() override;

    std::vector<std::shared_ptr<Point>> points() const;
    int segmentCount() const;
    Rect boundingRect() const;
    bool contains(Point* p) const;
    // b's points are neighbours on the ring, in either direction.
    bool containsBreakline(const Breakline& b) const;
    const geos::geom::LinearRing* geosLinearRing() const;
    const geos::geom::Geometry* geosGeometry() const override;
    Polygon toPolygon() const;

private:
    PointRing();
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace core
} // namespace tin
