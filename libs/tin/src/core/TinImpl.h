#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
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

// The tables list triangles by address: the network's triangle set keeps
// them alive, and a listed triangle hands out its shared pointer again.
inline TrianglePtr sharedOf(const Triangle* t) { return const_cast<Triangle*>(t)->shared_from_this(); }

// Triangles of one edge in insertion order: nearly always one or two, kept in
// the map entry itself so that an edge costs no list allocation.
class EdgeTriangleList {
public:
    EdgeTriangleList() = default;
    EdgeTriangleList(const EdgeTriangleList& o)
        : m_inline{o.m_inline[0], o.m_inline[1]},
          m_more(o.m_more ? new std::vector<const Triangle*>(*o.m_more) : nullptr)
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
    void push_back(const Triangle* t)
    {
        if (!m_inline[0])
            m_inline[0] = t;
        else if (!m_inline[1])
            m_inline[1] = t;
        else {
            if (!m_more) m_more.reset(new std::vector<const Triangle*>);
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
        for (const Triangle* t : m_inline) {
            if (t) list.push_back(sharedOf(t));
        }
        if (m_more) {
            for (const Triangle* t : *m_more) list.push_back(sharedOf(t));
        }
    }
    // Removes the first occurrence of t; the others keep their order.
    void eraseFirst(const Triangle* t)
    {
        if (!m_more) {
            // One or two triangles: the second moves up when the first goes.
            if (m_inline[0] == t) {
                m_inline[0] = m_inline[1];
                m_inline[1] = nullptr;
            } else if (m_inline[1] == t) {
                m_inline[1] = nullptr;
            }
            return;
        }
        std::vector<const Triangle*> list(m_inline, m_inline + 2);
        list.insert(list.end(), m_more->begin(), m_more->end());
        auto pos = std::find(list.begin(), list.end(), t);
        if (pos == list.end()) return;
        list.erase(pos);
        m_inline[0] = m_inline[1] = nullptr;
        m_more.reset();
        for (const Triangle* kept : list) push_back(kept);
    }

private:
    // Filled in order: the second inline slot only when the first is held,
    // the overflow only when both are.
    const Triangle* m_inline[2] = {nullptr, nullptr};
    std::unique_ptr<std::vector<const Triangle*>> m_more;
};

// Triangles of one point in insertion order, in an array of their own or
// in room that a bulk build of the network set aside for the point (not
// owned; the network keeps it). A point of a fan can hold thousands, and
// removing them one by one must not cost a search and a shift each: once a
// long list loses a triangle it gets an index of positions, removed entries
// become holes, and the holes are closed in one pass when they make up half
// the list. Holes never show: the list reads as the remaining triangles in
// their order. A triangle is listed at most once.
class PointTriangleList {
public:
    PointTriangleList() = default;
    PointTriangleList(const PointTriangleList& o)
    {
        reserve(o.size());
        for (std::uint32_t i = 0; i < o.m_used; ++i) {
            if (o.m_items[i]) m_items[m_used++] = o.m_items[i];
        }
    }
    PointTriangleList(PointTriangleList&& o) noexcept { swap(o); }
    PointTriangleList& operator=(const PointTriangleList& o)
    {
        if (this != &o) {
            PointTriangleList copy(o);
            swap(copy);
        }
        return *this;
    }
    PointTriangleList& operator=(PointTriangleList&& o) noexcept
    {
        PointTriangleList moved(std::move(o));
        swap(moved);
        return *this;
    }
    ~PointTriangleList()
    {
        if (m_owned) delete[] m_items;
    }

    void swap(PointTriangleList& o) noexcept
    {
        std::swap(m_items, o.m_items);
        std::swap(m_used, o.m_used);
        std::swap(m_capacity, o.m_capacity);
        std::swap(m_owned, o.m_owned);
        std::swap(m_index, o.m_index);
    }

    bool empty() const { return size() == 0; }
    std::size_t size() const { return m_used - (m_index ? m_index->holes : 0); }
    std::size_t capacity() const { return m_capacity; }
    // Room for n entries in an array of the list's own.
    void reserve(std::size_t n)
    {
        if (n > m_capacity) moveTo(new const Triangle*[n], n, true);
    }
    // Takes room for capacity entries that the caller keeps alive; only for
    // an empty list.
    void useRoom(const Triangle** room, std::size_t capacity)
    {
        if (m_owned) delete[] m_items;
        m_items = room;
        m_capacity = static_cast<std::uint32_t>(capacity);
        m_owned = false;
    }
    void push_back(const Triangle* t)
    {
        if (m_used == m_capacity) reserve(std::max<std::size_t>(6, 2 * std::size_t(m_capacity)));
        m_items[m_used++] = t;
        if (m_index) m_index->positions.emplace(t, m_used - 1);
    }
    TriangleList toList() const
    {
        TriangleList list;
        list.reserve(size());
        for (std::uint32_t i = 0; i < m_used; ++i) {
            if (m_items[i]) list.push_back(sharedOf(m_items[i]));
        }
        return list;
    }
    // Removes t; the others keep their order.
    void eraseFirst(const Triangle* t)
    {
        if (!m_index && m_used <= kShortList) {
            const Triangle** end = m_items + m_used;
            const Triangle** pos = std::find(m_items, end, t);
            if (pos != end) {
                std::copy(pos + 1, end, pos);
                --m_used;
            }
            return;
        }
        if (!m_index) {
            m_index.reset(new Index);
            m_index->positions.reserve(m_used);
            for (std::uint32_t i = 0; i < m_used; ++i) m_index->positions.emplace(m_items[i], i);
        }
        auto found = m_index->positions.find(t);
        if (found == m_index->positions.end()) return;
        m_items[found->second] = nullptr;
        m_index->positions.erase(found);
        if (2 * ++m_index->holes >= m_used) {
            m_used = static_cast<std::uint32_t>(std::remove(m_items, m_items + m_used, nullptr) - m_items);
            m_index.reset();
        }
    }

private:
    static constexpr std::size_t kShortList = 32;

    void moveTo(const Triangle** items, std::size_t capacity, bool owned)
    {
        std::copy(m_items, m_items + m_used, items);
        if (m_owned) delete[] m_items;
        m_items = items;
        m_capacity = static_cast<std::uint32_t>(capacity);
        m_owned = owned;
    }

    // Positions of the entries of a long list that has lost triangles.
    struct Index {
        FlatMap<const Triangle*, std::size_t> positions;
        std::size_t holes = 0;
    };

    const Triangle** m_items = nullptr;
    std::uint32_t m_used = 0;
    std::uint32_t m_capacity = 0;
    bool m_owned = false;
    std::unique_ptr<Index> m_index;
};

struct Tin::Impl {
    explicit Impl(ContainerType type) : containerType(type) {}

    std::unordered_set<TrianglePtr> triangles;
    std::unique_ptr<SpatialIndexContainerT<Triangle>> container;
    // Keyed by address: the listed triangles keep their edges and corners alive.
    FlatMap<const Edge*, EdgeTriangleList> edgeTriangles;
    FlatMap<const Point*, PointTriangleList> pointTriangles;
    // Room that bulk builds set aside for the lists of pointTriangles.
    std::vector<std::unique_ptr<const Triangle*[]>> pointListRoom;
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
    // Enters triangles the set holds already into the other tables.
    void addToTables(const std::vector<const Triangle*>& entered, std::size_t edges = 0);
    // Every edit: the box, location map and outline caches no longer hold.
    void edited();
};

} // namespace core
} // namespace tin
