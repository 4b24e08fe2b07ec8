#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/FlatMap.h"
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
    EdgeTriangleList() = default;
    EdgeTriangleList(const EdgeTriangleList& o)
        : m_inline{o.m_inline[0], o.m_inline[1]}, m_more(o.m_more ? new TriangleList(*o.m_more) : nullptr)
    {}
    EdgeTriangleList(EdgeTriangleList&&) noexcept = default;
    EdgeTriangleList& operator=(const EdgeTriangleList& o)
    {
        if (this != &o) *this = EdgeTriangleList(o);
        return *this;
    }
    EdgeTriangleList& operator=(EdgeTriangleList&&) noexcept = default;

    bool empty() const { return !m_inline[0]; }
    std::size_t size() const { return (m_inline[0] ? 1 : 0) + (m_inline[1] ? 1 : 0) + (m_more ? m_more->size() : 0); }
    void reserve(std::size_t) {}
    void push_back(const TrianglePtr& t)
    {
        if (!m_inline[0])
            m_inline[0] = t;
        else if (!m_inline[1])
            m_inline[1] = t;
        else {
            if (!m_more) m_more.reset(new TriangleList);
            m_more->push_back(t);
        }
    }
    TriangleList toList() const
    {
        TriangleList list;
        list.reserve(size());
        for (const TrianglePtr& t : m_inline) {
            if (t) list.push_back(t);
        }
        if (m_more) list.insert(list.end(), m_more->begin(), m_more->end());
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
        m_more.reset();
        for (const TrianglePtr& kept : list) push_back(kept);
    }

private:
    // Filled in order: the second inline slot only when the first is held,
    // the overflow only when both are.
    TrianglePtr m_inline[2];
    std::unique_ptr<TriangleList> m_more;
};

struct Tin::Impl {
    explicit Impl(ContainerType type) : containerType(type) {}

    std::unordered_set<TrianglePtr> triangles;
    std::unique_ptr<SpatialIndexContainerT<Triangle>> container;
    // Keyed by address: the listed triangles keep their edges and corners alive.
    FlatMap<const Edge*, EdgeTriangleList> edgeTriangles;
    FlatMap<const Point*, TriangleList> pointTriangles;
    std::unordered_map<Point2D, std::unordered_set<std::shared_ptr<Point>>, Point2DIHash, Point2DEqual> locationMap;
    std::unique_ptr<geos::geom::Geometry> unionCache;
    bool rectValid = false;
    Rect rect;
    ContainerType containerType;
    std::unique_ptr<geos::geom::MultiPolygon> outlineCache;

    SpatialIndexContainerT<Triangle>& ensureContainer();
    void ensureLocationMap();
    // Enters triangles the network does not hold yet; null entries are skipped.
    void addNew(const std::vector<TrianglePtr>& made);
    // Every edit: the box, location map and outline caches no longer hold.
    void edited();
};

} // namespace core
} // namespace tin
