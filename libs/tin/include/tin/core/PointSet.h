#pragma once

#include <initializer_list>
#include <memory>
#include <unordered_set>
#include <vector>

#include <geos/geom/MultiPoint.h>

#include "tin/core/Breakline.h"
#include "tin/core/Geometry.h"
#include "tin/core/Point.h"
#include "tin/core/PointRing.h"
#include "tin/core/Polygon.h"
#include "tin/core/SpatialIndexContainer.h"

namespace tin {
namespace core {

// Finds the points at a plane location.
class PointLocator {
public:
    PointLocator() = default;
    PointLocator(const PointLocator&) {}
    PointLocator& operator=(const PointLocator&) { return *this; }
    virtual ~PointLocator();
    virtual std::vector<std::shared_ptr<Point>> findPointsAt(const Point2DI& location) const = 0;
};

// Shared points with breaklines, regions and holes: the input of a triangulation.
// Membership is by object identity; points and breaklines are listed in the
// order they were added (a removed one leaves the others in theirs), so that
// whatever is built from a set follows its own order and never the objects'
// addresses. Spatial containers are made on first query.
class PointSet : public Geometry, public PointLocator {
public:
    PointSet();
    explicit PointSet(ContainerType type);
    PointSet(std::initializer_list<Point> points);
    PointSet(std::initializer_list<Point> points, ContainerType type);
    PointSet(const PointSet& other);
    PointSet(PointSet&& other) noexcept;
    PointSet& operator=(const PointSet& other);
    PointSet& operator=(PointSet&& other) noexcept;
    ~PointSet() override;

    // Room for this many points and breaklines in all, so that adding them
    // does not regrow the set's tables.
    void reserve(std::size_t points, std::size_t breaklines);

    // The registry's shared point for p's value, added to the set.
    std::shared_ptr<Point> addPoint(const Point& p);
    void addPoint(const std::shared_ptr<Point>& p);
    bool removePoint(const std::shared_ptr<Point>& p);
    bool hasPoint(const std::shared_ptr<Point>& p) const;
    bool empty() const;
    std::vector<std::shared_ptr<Point>> allPoints() const;
    std::unordered_set<std::shared_ptr<Point>> points() const;
    Rect boundingRect() const;
    const geos::geom::MultiPoint* geosMultiPoint() const;
    const geos::geom::Geometry* geosGeometry() const override;

    std::vector<std::shared_ptr<Point>> findPointsAt(const Point2DI& location) const override;
    std::vector<std::shared_ptr<Point>> findPointsInRect(const Rect& r) const;
    std::vector<std::shared_ptr<Point>> findPointsIntersectRect(const Rect& r) const;
    // Points in the polygon or on its boundary.
    std::vector<std::shared_ptr<Point>> findPointsInPolygon(const Polygon& polygon) const;
    std::vector<std::shared_ptr<Point>> findPointsInGeometry(const geos::geom::Geometry* g) const;

    // Taken only between two held points; unless skipCrossingCheck, held
    // breaklines that it crosses are removed first.
    void addBreakline(const std::shared_ptr<Breakline>& b, bool skipCrossingCheck);
    void addBreakline(const std::shared_ptr<Point>& p1, const std::shared_ptr<Point>& p2, bool skipCrossingCheck);
    bool removeBreakline(const std::shared_ptr<Breakline>& b);
    void removeAllBreaklines();
    bool hasBreakline(const std::shared_ptr<Breakline>& b) const;
    bool hasBreakline(const std::shared_ptr<Point>& p1, const std::shared_ptr<Point>& p2) const;
    std::vector<std::shared_ptr<Breakline>> allBreaklines() const;
    std::vector<std::shared_ptr<Breakline>> findBreaklinesFromPoint(const std::shared_ptr<Point>& p) const;
    std::vector<std::shared_ptr<Breakline>> findBreaklinesInRect(const Rect& r) const;
    std::vector<std::shared_ptr<Breakline>> findBreaklinesIntersectRect(const Rect& r) const;
    std::vector<std::shared_ptr<Breakline>> findBreaklinesInPolygon(const Polygon& polygon) const;
    std::vector<std::shared_ptr<Breakline>> findCrossingBreaklines(const Breakline* b) const;

    void addRegion(const std::shared_ptr<PointRing>& ring);
    void addHole(const std::shared_ptr<PointRing>& ring);
    void addRegion(PointRing* ring);
    void addHole(PointRing* ring);
    bool removeRegion(const PointRing* ring);
    bool removeHole(const PointRing* ring);
    void removeAllRegions();
    void removeAllHoles();
    void removeAllRegionsAndHoles();
    std::vector<std::shared_ptr<PointRing>> allRegions() const;
    std::vector<std::shared_ptr<PointRing>> allHoles() const;
    int countSegmentsOfRegionsAndHoles() const;

    // Adds other's points and breaklines (not its regions and holes).
    void merge(const PointSet& other);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace core
} // namespace tin
