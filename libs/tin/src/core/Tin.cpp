#include "tin/core/Tin.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "core/BulkMemory.h"
#include "core/TinImpl.h"
#include "tin/core/PointFactory.h"

namespace tin {
namespace core {

namespace {

// Appends t under key; new lists get room for the usual count (two triangles
// per edge, about six per point) so that they rarely grow.
void reserveUsual(PointTriangleList& list, std::size_t usual)
{
    if (list.empty()) list.reserve(usual);
}

template <class Map, class Key>
void append(Map& map, const Key& key, const Triangle* t, std::size_t usual)
{
    auto& list = map[key];
    reserveUsual(list, usual);
    list.push_back(t);
}

template <class Map, class Key>
void eraseFirst(Map& map, const Key& key, const Triangle* t)
{
    auto it = map.find(key);
    if (it == map.end()) return;
    it->second.eraseFirst(t);
    if (it->second.empty()) map.erase(it);
}

template <class Map, class Key>
TriangleList lookup(const Map& map, const Key& key)
{
    auto it = map.find(key);
    return it == map.end() ? TriangleList() : it->second.toList();
}

// Runs the fillers, the large ones on threads of their own; a filler that
// gets no thread runs here. The first failure is rethrown.
void runFillers(const std::vector<std::function<void()>>& fillers, bool parallel)
{
    if (!parallel) {
        for (const auto& f : fillers) f();
        return;
    }
    std::vector<std::exception_ptr> failure(fillers.size());
    auto guarded = [&failure, &fillers](std::size_t k) {
        try {
            fillers[k]();
        } catch (...) {
            failure[k] = std::current_exception();
        }
    };
    std::vector<std::thread> threads;
    std::vector<std::size_t> here;
    for (std::size_t k = 0; k + 1 < fillers.size(); ++k) {
        try {
            threads.emplace_back(guarded, k);
        } catch (const std::system_error&) {
            here.push_back(k);
        }
    }
    for (std::size_t k : here) guarded(k);
    if (!fillers.empty()) guarded(fillers.size() - 1);
    for (std::thread& t : threads) t.join();
    for (const std::exception_ptr& f : failure) {
        if (f) std::rethrow_exception(f);
    }
}

// Batches at least this large fill the three tables on separate threads.
const std::size_t PARALLEL_BATCH = 20000;

} // namespace

// The new triangles entered in order into the triangle set, the per-edge and
// the per-point tables, as addTriangle does. None of the triangles may be
// held yet.
void Tin::Impl::addNew(const std::vector<TrianglePtr>& made, std::size_t edges)
{
    std::vector<const Triangle*> entered;
    entered.reserve(made.size());
    // Grown at least twofold, so that many small batches into a large
    // network rehash it a few times only.
    const std::size_t needed = triangles.size() + made.size();
    if (needed > triangles.bucket_count() * triangles.max_load_factor()) {
        triangles.reserve(std::max(needed, 2 * triangles.size()));
    }
    for (const TrianglePtr& t : made) {
        if (!t) continue;
        triangles.insert(t);
        entered.push_back(t.get());
    }
    addToTables(entered, edges);
}

// Each table takes the triangles in the same order, so a large batch fills
// the two at once with the same result.
void Tin::Impl::addToTables(const std::vector<const Triangle*>& entered, std::size_t edges)
{
    const std::size_t count = entered.size();
    // A surface has about 3/2 edges per triangle plus half its outline; a
    // table that must grow at the end rewrites (and first zeroes) twice the room.
    edgeTriangles.reserve(edgeTriangles.size() + (edges ? edges : count * 3 / 2 + count / 16 + 64));
    auto fillEdges = [&] {
        for (const Triangle* t : entered) {
            for (int i = 0; i < 3; ++i) edgeTriangles.prefetch(t->edge(i).get());
            for (int i = 0; i < 3; ++i) edgeTriangles.add(t->edge(i).get(), t);
        }
    };
    auto fillPoints = [&] {
        for (const Triangle* t : entered) {
            for (int i = 0; i < 3; ++i) append(pointTriangles, t->point(i).get(), t, 6);
        }
    };
    runFillers({fillEdges, fillPoints}, count >= PARALLEL_BATCH);
    if (container) {
        for (const Triangle* t : entered) container->add(sharedOf(t));
    }
    edited();
}

SpatialIndexContainerT<Triangle>& Tin::Impl::ensureContainer()
{
    if (!container) {
        std::unique_ptr<SpatialIndexContainerT<Triangle>> c = makeContainer<Triangle>(containerType);
        c->reserve(triangles.size());
        for (const TrianglePtr& t : triangles) c->append(t);
        c->rebuildIndex();
        container = std::move(c);
    }
    return *container;
}

void Tin::Impl::ensureLocationMap()
{
    if (!locationMap.empty()) return;
    for (const TrianglePtr& t : triangles) {
        for (int i = 0; i < 3; ++i) {
            const std::shared_ptr<Point>& p = t->point(i);
            locationMap[Point2D(p->x(), p->y())].insert(p);
        }
    }
}

void Tin::Impl::edited()
{
    rectValid = false;
    locationMap.clear();
    unionCache.reset();
    outlineCache.reset();
}

Tin::Tin() : m_impl(new Impl(ContainerType::Quadtree)) {}

Tin::Tin(ContainerType type) : m_impl(new Impl(type))
{
    if (type != ContainerType::Quadtree && type != ContainerType::STRtree) {
        throw common::exception::RuntimeException("Unknown spatial container type.");
    }
}

Tin::Tin(const std::vector<std::shared_ptr<Triangle>>& triangles) : Tin()
{
    for (const TrianglePtr& t : triangles) addTriangle(t);
}

Tin::Tin(const Tin& other) : Geometry(), PointLocator(), m_impl(new Impl(ContainerType::Quadtree))
{
    const Impl& src = *other.m_impl;
    m_impl->triangles = src.triangles;
    m_impl->edgeTriangles = src.edgeTriangles;
    m_impl->pointTriangles = src.pointTriangles;
    m_impl->rectValid = src.rectValid;
    m_impl->rect = src.rect;
    if (src.container) {
        m_impl->container = src.container->clone();
        m_impl->container->rebuildIndex();
        m_impl->containerType = src.containerType;
    }
}

Tin::Tin(Tin&& other) noexcept : m_impl(std::move(other.m_impl)) {}

Tin& Tin::operator=(const Tin& other)
{
    if (this == &other) return *this;
    const ContainerType ownType = m_impl ? m_impl->containerType : ContainerType::Quadtree;
    std::unique_ptr<Impl> fresh(new Impl(ownType));
    const Impl& src = *other.m_impl;
    fresh->triangles = src.triangles;
    fresh->edgeTriangles = src.edgeTriangles;
    fresh->pointTriangles = src.pointTriangles;
    fresh->rectValid = src.rectValid;
    fresh->rect = src.rect;
    if (src.container) {
        fresh->container = src.container->clone();
        fresh->container->rebuildIndex();
    }
    m_impl = std::move(fresh);
    return *this;
}

Tin& Tin::operator=(Tin&& other) noexcept
{
    if (this != &other) m_impl = std::move(other.m_impl);
    return *this;
}

Tin::~Tin() = default;

std::shared_ptr<Triangle> Tin::addTriangle(const std::shared_ptr<Point>& a, const std::shared_ptr<Point>& b,
                                           const std::shared_ptr<Point>& c)
{
    if (!a || !b || !c || a == b || b == c || c == a) return TrianglePtr();
    EdgeFactory& edges = EdgeFactory::instance();
    std::shared_ptr<Edge> e1 = edges.factory(b, c);
    std::shared_ptr<Edge> e2 = edges.factory(c, a);
    std::shared_ptr<Edge> e3 = edges.factory(a, b);
    TrianglePtr t = std::make_shared<Triangle>(a, b, c, e1, e2, e3);
    addTriangle(t);
    return t;
}

std::shared_ptr<Triangle> Tin::addTriangle(const Point& a, const Point& b, const Point& c)
{
    PointFactory& points = PointFactory::instance();
    std::shared_ptr<Point> pa = points.factory(a, false);
    std::shared_ptr<Point> pb = points.factory(b, false);
    std::shared_ptr<Point> pc = points.factory(c, false);
    return addTriangle(pa, pb, pc);
}

void Tin::addTriangle(const std::shared_ptr<Triangle>& t)
{
    if (!t) return;
    Impl& d = *m_impl;
    if (!d.triangles.insert(t).second) return;
    if (d.container) d.container->add(t);
    for (int i = 0; i < 3; ++i) d.edgeTriangles.add(t->edge(i).get(), t.get());
    for (int i = 0; i < 3; ++i) append(d.pointTriangles, t->point(i).get(), t.get(), 6);
    d.edited();
}

std::size_t Tin::addTriangles(const std::vector<std::shared_ptr<Point>>& points, const int* corners, std::size_t count)
{
    const std::size_t pointCount = points.size();
    for (std::size_t k = 0; k < 3 * count; ++k) {
        if (corners[k] < 0 || static_cast<std::size_t>(corners[k]) >= pointCount) {
            throw common::exception::RuntimeException("Corner index " + std::to_string(corners[k]) + " outside the " +
                                                      std::to_string(pointCount) + " points");
        }
    }
    auto repeatsCorner = [&points](const int* tri) {
        return points[tri[0]] == points[tri[1]] || points[tri[1]] == points[tri[2]] ||
               points[tri[2]] == points[tri[0]] || !points[tri[0]] || !points[tri[1]] || !points[tri[2]];
    };
    Impl& d = *m_impl;
    // The new edges and triangles are many: they go in bulk memory.
    BulkScope bulk;
    // Each corner's triangle list gets room for its new triangles at once:
    // a new list in one block set aside for all of them. lists holds each
    // index's list (the table does not grow while the batch goes in) and
    // firsts where the batch's entries begin in it.
    std::vector<PointTriangleList*> lists(pointCount, nullptr);
    std::vector<std::size_t> firsts(pointCount, 0);
    {
        std::vector<int> uses(pointCount, 0);
        std::size_t total = 0;
        for (std::size_t t = 0; t < count; ++t) {
            const int* tri = corners + 3 * t;
            if (repeatsCorner(tri)) continue;
            for (int k = 0; k < 3; ++k) ++uses[static_cast<std::size_t>(tri[k])];
            total += 3;
        }
        d.pointTriangles.reserve(d.pointTriangles.size() + pointCount);
        std::unique_ptr<const Triangle*[]> room(total > 0 ? new const Triangle*[total] : nullptr);
        std::size_t given = 0;
        for (std::size_t i = 0; i < pointCount; ++i) {
            if (uses[i] == 0) continue;
            const std::size_t n = static_cast<std::size_t>(uses[i]);
            PointTriangleList& list = d.pointTriangles[points[i].get()];
            if (list.empty() && list.capacity() == 0) {
                list.useRoom(room.get() + given, n);
                given += n;
            } else {
                list.reserve(list.capacity() + n);
            }
        }
        if (given > 0) d.pointListRoom.push_back(std::move(room));
        for (std::size_t i = 0; i < pointCount; ++i) {
            if (uses[i] == 0) continue;
            lists[i] = &d.pointTriangles.find(points[i].get())->second;
            firsts[i] = lists[i]->slots();
        }
    }
    // A surface has about 3/2 edges per triangle plus half its outline; a
    // table that must grow at the end rewrites (and first zeroes) twice the room.
    const std::size_t edgesAbout = count * 3 / 2 + count / 16 + 64;
    EdgeFactory& edges = EdgeFactory::instance();
    edges.reserve(edgesAbout);
    d.triangles.reserve(d.triangles.size() + count);
    d.edgeTriangles.reserve(d.edgeTriangles.size() + edgesAbout);
    auto point = [&](std::size_t t, int k) -> const std::shared_ptr<Point>& {
        return points[static_cast<std::size_t>(corners[3 * t + static_cast<std::size_t>(k)])];
    };
    // The edge of side i of triangle t when a triangle of the batch made
    // before has the same two corners: found in the first corner's list, it
    // is the edge the registry would return for them.
    auto sharedSide = [&](std::size_t t, int i) -> const std::shared_ptr<Edge>* {
        const std::size_t from = static_cast<std::size_t>(corners[3 * t + static_cast<std::size_t>(i + 1) % 3]);
        const Point* to = point(t, (i + 2) % 3).get();
        const PointTriangleList& list = *lists[from];
        for (std::size_t k = firsts[from]; k < list.slots(); ++k) {
            const Triangle* near = list.slot(k);
            if (!near) continue;
            const Point* a = points[from].get();
            for (int j = 0; j < 3; ++j) {
                const Point* p = near->point(j).get();
                if (p != a && p != to) {
                    // The side opposite the third corner is a-to, if to is a corner.
                    if (near->point(j + 1).get() == to || near->point(j + 2).get() == to) return &near->edge(j);
                    break;
                }
            }
        }
        return nullptr;
    };
    // The registry's table is far larger than the caches: the sides of a
    // triangle a few steps ahead are asked for early.
    const std::size_t ahead = 8;
    std::size_t added = 0;
    for (std::size_t t = 0; t < count; ++t) {
        if (t + ahead < count) {
            for (int i = 0; i < 3; ++i) {
                edges.prefetch(point(t + ahead, (i + 1) % 3).get(), point(t + ahead, (i + 2) % 3).get());
            }
        }
        if (repeatsCorner(corners + 3 * t)) continue;
        std::shared_ptr<Edge> fresh[3];
        const std::shared_ptr<Edge>* side[3];
        for (int i = 0; i < 3; ++i) {
            side[i] = sharedSide(t, i);
            if (!side[i]) {
                fresh[i] = edges.factory(point(t, (i + 1) % 3), point(t, (i + 2) % 3));
                side[i] = &fresh[i];
            }
        }
        TrianglePtr triangle =
            makeBulkShared<Triangle>(point(t, 0), point(t, 1), point(t, 2), *side[0], *side[1], *side[2]);
        const Triangle* made = triangle.get();
        d.triangles.insert(std::move(triangle));
        for (int k = 0; k < 3; ++k)
            lists[static_cast<std::size_t>(corners[3 * t + static_cast<std::size_t>(k)])]->push_back(made);
        for (int i = 0; i < 3; ++i) d.edgeTriangles.add(made->edge(i).get(), made);
        if (d.container) d.container->add(sharedOf(made));
        ++added;
    }
    d.edited();
    return added;
}

void Tin::addTriangles(const std::vector<std::shared_ptr<Triangle>>& triangles)
{
    Impl& d = *m_impl;
    std::vector<TrianglePtr> fresh;
    fresh.reserve(triangles.size());
    {
        std::unordered_set<const Triangle*> batch;
        batch.reserve(triangles.size());
        for (const TrianglePtr& t : triangles) {
            if (t && !d.triangles.count(t) && batch.insert(t.get()).second) fresh.push_back(t);
        }
    }
    d.addNew(fresh);
}

void Tin::addTriangles(const Tin& other)
{
    if (this == &other) return;
    Impl& d = *m_impl;
    const Impl& src = *other.m_impl;
    if (d.triangles.empty()) {
        d.triangles = src.triangles;
        d.edgeTriangles = src.edgeTriangles;
        d.pointTriangles = src.pointTriangles;
        if (d.container) {
            for (const TrianglePtr& t : d.triangles) d.container->add(t);
        }
        d.edited();
        return;
    }
    std::vector<TrianglePtr> fresh;
    fresh.reserve(src.triangles.size());
    for (const TrianglePtr& t : src.triangles) {
        if (!d.triangles.count(t)) fresh.push_back(t);
    }
    d.addNew(fresh);
}

void Tin::removeTriangle(const std::shared_ptr<Triangle>& t)
{
    Impl& d = *m_impl;
    if (!t) {
        d.edited();
        return;
    }
    auto held = d.triangles.find(t);
    if (held != d.triangles.end()) {
        // t may be the set's own entry: it is erased last.
        const Triangle* raw = held->get();
        if (d.container) d.container->remove(raw);
        for (int i = 0; i < 3; ++i) d.edgeTriangles.erase(raw->edge(i).get(), raw);
        for (int i = 0; i < 3; ++i) eraseFirst(d.pointTriangles, raw->point(i).get(), raw);
        d.triangles.erase(held);
        if (d.pointTriangles.empty()) d.pointListRoom.clear();
    }
    d.edited();
}

void Tin::clear()
{
    const std::unordered_set<TrianglePtr> copy = m_impl->triangles;
    for (const TrianglePtr& t : copy) removeTriangle(t);
    m_impl->edited();
}

const std::unordered_set<std::shared_ptr<Triangle>>& Tin::allTriangles() const { return m_impl->triangles; }

bool Tin::empty() const { return m_impl->triangles.empty(); }

int Tin::pointCount() const { return static_cast<int>(m_impl->pointTriangles.size()); }

Rect Tin::boundingRect() const
{
    Impl& d = *m_impl;
    if (d.rectValid) return d.rect;
    if (d.triangles.empty()) {
        d.rect = Rect();
    } else {
        double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
        bool first = true;
        for (const auto& entry : d.pointTriangles) {
            const Point& p = *entry.first;
            if (first) {
                xMin = xMax = p.x();
                yMin = yMax = p.y();
                first = false;
                continue;
            }
            xMin = std::min(xMin, p.x());
            xMax = std::max(xMax, p.x());
            yMin = std::min(yMin, p.y());
            yMax = std::max(yMax, p.y());
        }
        d.rect = Rect(xMin, yMin, xMax, yMax);
    }
    d.rectValid = true;
    return d.rect;
}

ContainerType Tin::containerType() const { return m_impl->containerType; }

std::vector<std::shared_ptr<Triangle>> Tin::findTriangleFromEdge(const std::shared_ptr<Edge>& e) const
{
    TriangleList list;
    m_impl->edgeTriangles.appendTo(e.get(), list);
    return list;
}

void Tin::findTriangleFromEdge(const Edge* e, std::vector<std::shared_ptr<Triangle>>& out) const
{
    out.clear();
    m_impl->edgeTriangles.appendTo(e, out);
}

std::size_t Tin::triangleCountOfEdge(const Edge* e) const { return m_impl->edgeTriangles.count(e); }

std::vector<std::shared_ptr<Triangle>> Tin::findTriangleFromPoint(const std::shared_ptr<Point>& p) const
{
    return lookup(m_impl->pointTriangles, p.get());
}

bool Tin::containsTriangle(const std::shared_ptr<Triangle>& t) const { return m_impl->triangles.count(t) > 0; }

std::vector<Edge*> Tin::outerEdges() const
{
    std::vector<Edge*> result;
    m_impl->edgeTriangles.forEach([&result](const Edge* e, std::size_t count) {
        if (count % 2 == 1) result.push_back(const_cast<Edge*>(e));
    });
    return result;
}

std::vector<std::pair<const Edge*, std::size_t>> Tin::edgesWithTriangleCounts() const
{
    std::vector<std::pair<const Edge*, std::size_t>> result;
    result.reserve(m_impl->edgeTriangles.size());
    m_impl->edgeTriangles.forEach([&result](const Edge* e, std::size_t count) { result.emplace_back(e, count); });
    return result;
}

} // namespace core
} // namespace tin
