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
        appendTo(list);
        return list;
    }
    void appendTo(TriangleList& list) const
    {
        for (const TrianglePtr& t : m_inline) {
            if (t) list.push_back(t);
        }
        if (m_more) list.insert(list.end(), m_more->begin(), m_more->end());
    }
    // Removes the first occurrence of t; the others keep their order.
    void eraseFirst(const TrianglePtr& t)
    {
        if (!m_more) {
            // One or two triangles: the second moves up when the first goes.
            if (m_inline[0] == t) {
                m_inline[0] = std::move(m_inline[1]);
                m_inline[1].reset();
            } else if (m_inline[1] == t) {
                m_inline[1].reset();
            }
            return;
        }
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

// Triangles of one point in insertion order. A point of a fan can hold
// thousands, and removing them one by one must not cost a search and a
// shift each: once a long list loses a triangle it gets an index of
// positions, removed entries become holes, and the holes are closed in one
// pass when they make up half the list. Holes never show: the list reads as
// the remaining triangles in their order. A triangle is listed at most once.
class PointTriangleList {
public:
    PointTriangleList() = default;
    PointTriangleList(const PointTriangleList& o) : m_items(o.toList()) {}
    PointTriangleList(PointTriangleList&&) noexcept = default;
    PointTriangleList& operator=(const PointTriangleList& o)
    {
        if (this != &o) *this = PointTriangleList(o);
        return *this;
    }
    PointTriangleList& operator=(PointTriangleList&&) noexcept = default;

    bool empty() const { return size() == 0; }
    std::size_t size() const { return m_items.size() - m_holes; }
    void reserve(std::size_t n) { m_items.reserve(n + m_holes); }
    void push_back(const TrianglePtr& t)
    {
        m_items.push_back(t);
        if (m_positions) m_positions->emplace(t.get(), m_items.size() - 1);
    }
    TriangleList toList() const
    {
        if (m_holes == 0) return m_items;
        TriangleList list;
        list.reserve(size());
        for (const TrianglePtr& t : m_items) {
            if (t) list.push_back(t);
        }
        return list;
    }
    // Removes t; the others keep their order.
    void eraseFirst(const TrianglePtr& t)
    {
        if (!m_positions && m_items.size() <= kShortList) {
            auto pos = std::find(m_items.begin(), m_items.end(), t);
            if (pos != m_items.end()) m_items.erase(pos);
            return;
        }
        if (!m_positions) {
            m_positions.reset(new FlatMap<const Triangle*, std::size_t>);
            m_positions->reserve(m_items.size());
            for (std::size_t i = 0; i < m_items.size(); ++i) {
                if (m_items[i]) m_positions->emplace(m_items[i].get(), i);
            }
        }
        auto found = m_positions->find(t.get());
        if (found == m_positions->end()) return;
        m_items[found->second].reset();
        m_positions->erase(found);
        ++m_holes;
        if (2 * m_holes >= m_items.size()) {
            m_items.erase(std::remove(m_items.begin(), m_items.end(), nullptr), m_items.end());
            m_holes = 0;
            m_positions.reset();
        }
    }

private:
    static constexpr std::size_t kShortList = 32;
    TriangleList m_items;
    std::size_t m_holes = 0;
    std::unique_ptr<FlatMap<const Triangle*, std::size_t>> m_positions;
};

struct Tin::Impl {
    explicit Impl(ContainerType type) : containerType(type) {}

    std::unordered_set<TrianglePtr> triangles;
    std::unique_ptr<SpatialIndexContainerT<Triangle>> container;
    // Keyed by address: the listed triangles keep their edges and corners alive.
    FlatMap<const Edge*, EdgeTriangleList> edgeTriangles;
    FlatMap<const Point*, PointTriangleList> pointTriangles;
    std::unordered_map<Point2D, std::unordered_set<std::shared_ptr<Point>>, Point2DIHash, Point2DEqual> locationMap;
    std::unique_ptr<geos::geom::Geometry> unionCache;
    bool rectValid = false;
    Rect rect;
    ContainerType containerType;
    std::unique_ptr<geos::geom::MultiPolygon> outlineCache;

    SpatialIndexContainerT<Triangle>& ensureContainer();
    void ensureLocationMap();
    // Enters triangles the network does not hold yet; null entries are skipped.
    // edges, when known, is at least the number of edges they bring.
    void addNew(const std::vector<TrianglePtr>& made, std::size_t edges = 0);
    // Every edit: the box, location map and outline caches no longer hold.
    void edited();
};

} // namespace core
} // namespace tin
