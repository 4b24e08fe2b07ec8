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

// The triangles of each edge in insertion order. An edge nearly always has
// one or two: they are kept in its entry itself, and a third and later ones
// in a table apart, so that an entry is two addresses wide.
class EdgeTable {
public:
    std::size_t size() const { return m_first.size(); }
    void reserve(std::size_t n) { m_first.reserve(n); }
    void prefetch(const Edge* e) const { m_first.prefetch(e); }

    void add(const Edge* e, const Triangle* t)
    {
        Pair& p = m_first[e];
        if (!p.one) {
            p.one = t;
        } else if (!second(p)) {
            p.two = reinterpret_cast<std::uintptr_t>(t);
        } else {
            m_more[e].push_back(t);
            p.two |= MORE;
        }
    }

    std::size_t count(const Edge* e) const
    {
        auto it = m_first.find(e);
        return it == m_first.end() ? 0 : countOf(it->first, it->second);
    }

    void appendTo(const Edge* e, TriangleList& out) const
    {
        auto it = m_first.find(e);
        if (it == m_first.end()) return;
        const Pair& p = it->second;
        out.push_back(sharedOf(p.one));
        if (second(p)) out.push_back(sharedOf(second(p)));
        if (p.two & MORE) {
            for (const Triangle* t : m_more.find(e)->second) out.push_back(sharedOf(t));
        }
    }

    // Removes the first occurrence of t; the others keep their order. An
    // edge left without triangles is dropped.
    void erase(const Edge* e, const Triangle* t)
    {
        auto it = m_first.find(e);
        if (it == m_first.end()) return;
        Pair& p = it->second;
        if (!(p.two & MORE)) {
            // One or two triangles: the second moves up when the first goes.
            if (p.one == t) {
                p.one = second(p);
                p.two = 0;
            } else if (second(p) == t) {
                p.two = 0;
            }
            if (!p.one) m_first.erase(it);
            return;
        }
        auto more = m_more.find(e);
        std::vector<const Triangle*> all = {p.one, second(p)};
        all.insert(all.end(), more->second.begin(), more->second.end());
        auto pos = std::find(all.begin(), all.end(), t);
        if (pos == all.end()) return;
        all.erase(pos);
        p.one = all[0];
        p.two = reinterpret_cast<std::uintptr_t>(all[1]);
        if (all.size() > 2) {
            more->second.assign(all.begin() + 2, all.end());
            p.two |= MORE;
        } else {
            m_more.erase(more);
        }
    }

    // f(edge, count) for every edge, in the table's order.
    template <class F>
    void forEach(F f) const
    {
        for (const auto& entry : m_first) f(entry.first, countOf(entry.first, entry.second));
    }

private:
    // The first triangle, and the second one's address with MORE set when
    // there are others.
    struct Pair {
        const Triangle* one = nullptr;
        std::uintptr_t two = 0;
    };
    static constexpr std::uintptr_t MORE = 1;

    static const Triangle* second(const Pair& p) { return reinterpret_cast<const Triangle*>(p.two & ~MORE); }
    std::size_t countOf(const Edge* e, const Pair& p) const
    {
        return 1 + (second(p) ? 1 : 0) + ((p.two & MORE) ? m_more.find(e)->second.size() : 0);
    }

    FlatMap<const Edge*, Pair> m_first;
    FlatMap<const Edge*, std::vector<const Triangle*>> m_more;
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
        if (owned()) delete[] m_items;
    }

    void swap(PointTriangleList& o) noexcept
    {
        std::swap(m_items, o.m_items);
        std::swap(m_used, o.m_used);
        std::swap(m_room, o.m_room);
        std::swap(m_index, o.m_index);
    }

    bool empty() const { return size() == 0; }
    std::size_t size() const { return m_used - (m_index ? m_index->holes : 0); }
    std::size_t capacity() const { return m_room & ~OWNED; }
    // The entries as stored, removed ones as null: slots() of them.
    std::size_t slots() const { return m_used; }
    const Triangle* slot(std::size_t i) const { return m_items[i]; }
    // Room for n entries in an array of the list's own.
    void reserve(std::size_t n)
    {
        if (n > capacity()) moveTo(new const Triangle*[n], n, true);
    }
    // Takes room for capacity entries that the caller keeps alive; only for
    // an empty list.
    void useRoom(const Triangle** room, std::size_t capacity)
    {
        if (owned()) delete[] m_items;
        m_items = room;
        m_room = static_cast<std::uint32_t>(capacity);
    }
    void push_back(const Triangle* t)
    {
        if (m_used == capacity()) reserve(std::max<std::size_t>(6, 2 * capacity()));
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

    // The top bit of m_room tells that the list owns its array.
    static constexpr std::uint32_t OWNED = 0x80000000u;
    bool owned() const { return (m_room & OWNED) != 0; }

    void moveTo(const Triangle** items, std::size_t capacity, bool owned)
    {
        std::copy(m_items, m_items + m_used, items);
        if (this->owned()) delete[] m_items;
        m_items = items;
        m_room = static_cast<std::uint32_t>(capacity) | (owned ? OWNED : 0);
    }

    // Positions of the entries of a long list that has lost triangles.
    struct Index {
        FlatMap<const Triangle*, std::size_t> positions;
        std::size_t holes = 0;
    };

    const Triangle** m_items = nullptr;
    std::uint32_t m_used = 0;
    std::uint32_t m_room = 0;
    std::unique_ptr<Index> m_index;
};

struct Tin::Impl {
    explicit Impl(ContainerType type) : containerType(type) {}

    std::unordered_set<TrianglePtr> triangles;
    std::unique_ptr<SpatialIndexContainerT<Triangle>> container;
    // Keyed by address: the listed triangles keep their edges and corners alive.
    EdgeTable edgeTriangles;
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
