#pragma once

#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "tin/core/Tin.h"

namespace tin {
namespace core {

struct Point2DEqual {
    bool operator()(const Point2D& a, const Point2D& b) const { return a.x() == b.x() && a.y() == b.y(); }
};

using TrianglePtr = std::shared_ptr<Triangle>;
using TriangleList = std::vector<TrianglePtr>;

struct Tin::Impl {
    explicit Impl(ContainerType type) : containerType(type) {}

    std::unordered_set<TrianglePtr> triangles;
    std::unique_ptr<SpatialIndexContainerT<Triangle>> container;
    std::unordered_map<std::shared_ptr<Edge>, TriangleList> edgeTriangles;
    std::unordered_map<std::shared_ptr<Point>, TriangleList> pointTriangles;
    std::unordered_map<Point2D, std::unordered_set<std::shared_ptr<Point>>, Point2DIHash, Point2DEqual>
        locationMap;
    GeosGeometryPtr unionCache;
    bool rectValid = false;
    Rect rect;
    ContainerType containerType;
    GeosGeometryPtr outlineCache;

    SpatialIndexContainerT<Triangle>& ensureContainer();
    void ensureLocationMap();
    // Every edit: the box, location map and outline caches no longer hold.
    void edited();
};

} // namespace core
} // namespace tin
