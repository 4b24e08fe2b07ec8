#pragma once

#include <algorithm>
#include <cstddef>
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

// Triangles of one edge in insertion order: nearly always one or two, kept in
// the map node itself so that an edge costs no list allocation.
class EdgeTriangleList {
public:
    bool empty() const { return !m_inline[0]; }
    std::size_t size() const
    {
        return (m_inline[0] ? 1 : 0) + (m_inline[1] ? 1 : 0) + m_more.size();
    }
    void reserve(std::size_t) {}
    void push_back(const TrianglePtr& t)
    {
        if (!m_inline[0]) m_inline[0] = t;
        else if (!m_inline[1]) m_inline[1] = t;
        else m_more.push_back(t);
    }
    TriangleList toList() const
    {
        TriangleList list;
        list.reserve(size());
        for (const TrianglePtr& t : m_inline) {
            if (t) list.push_back(t);
        }
        list.insert(list.end(), m_more.begin(), m_more.end());
        return list;
    }
    // Removes the first occurrence of t; the others keep their order.
    void eraseFirst(const TrianglePtr& t)
    {
        TriangleList list = toList();
        auto pos = std::find(list.begin(), list.end(), t);
        if (pos == list.end()) return;
        list.erase(pos);
        m_inline[0].reset();
        m_inline[1].reset();
        m_more.clear();
        for (const TrianglePtr& kept : list) push_back(kept);
        if (m_more.empty()) TriangleList().swap(m_more);
    }

private:
    // Filled in order: the second inline slot only when the first is held,
    // the overflow only when both are.
    TrianglePtr m_inline[2];
    TriangleList m_more;
};

struct Tin::Impl {
    explicit Impl(ContainerType type) : containerType(type) {}

    std::unordered_set<TrianglePtr> triangles;
    std::unique_ptr<SpatialIndexContainerT<Triangle>> container;
    std::unordered_map<std::shared_ptr<Edge>, EdgeTriangleList> edgeTriangles;
    std::unordered_map<std::shared_ptr<Point>, TriangleList> pointTriangles;
    std::unordered_map<Point2D, std::unordered_set<std::shared_ptr<Point>>, Point2DIHash, Point2DEqual>
        locationMap;
    std::unique_ptr<geos::geom::Geometry> unionCache;
    bool rectValid = false;
    Rect rect;
    ContainerType containerType;
    std::unique_ptr<geos::geom::MultiPolygon> outlineCache;

    SpatialIndexContainerT<Triangle>& ensureContainer();
    void ensureLocationMap();
    // Every edit: the box, location map and outline caches no longer hold.
    void edited();
};

} // namespace core
} // namespace tin
