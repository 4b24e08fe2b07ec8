#include "tin/core/Tin.h"

#include <algorithm>
#include <utility>

#include "TinImpl.h"
#include "tin/core/PointFactory.h"

namespace tin {
namespace core {

namespace {

// Appends t under key; new lists get room for the usual count (two triangles
// per edge, about six per point) so that they rarely grow.
void reserveUsual(TriangleList& list, std::size_t usual)
{
    if (list.capacity() == 0) list.reserve(usual);
}

void reserveUsual(EdgeTriangleList&, std::size_t) {}

template <class Map, class Key>
void append(Map& map, const Key& key, const TrianglePtr& t, std::size_t usual)
{
    auto& list = map[key];
    reserveUsual(list, usual);
    list.push_back(t);
}

void eraseFrom(TriangleList& list, const TrianglePtr& t)
{
    auto pos = std::find(list.begin(), list.end(), t);
    if (pos != list.end()) list.erase(pos);
}

void eraseFrom(EdgeTriangleList& list, const TrianglePtr& t) { list.eraseFirst(t); }

template <class Map, class Key>
void eraseFirst(Map& map, const Key& key, const TrianglePtr& t)
{
    auto it = map.find(key);
    if (it == map.end()) return;
    eraseFrom(it->second, t);
    if (it->second.empty()) map.erase(it);
}

const TriangleList& asList(const TriangleList& list) { return list; }

TriangleList asList(const EdgeTriangleList& list) { return list.toList(); }

template <class Map, class Key>
TriangleList lookup(const Map& map, const Key& key)
{
    auto it = map.find(key);
    return it == map.end() ? TriangleList() : asList(it->second);
}

} // namespace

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
    for (int i = 0; i < 3; ++i) append(d.edgeTriangles, t->edge(i).get(), t, 2);
    for (int i = 0; i < 3; ++i) append(d.pointTriangles, t->point(i).get(), t, 6);
    d.edited();
}

void Tin::removeTriangle(const std::shared_ptr<Triangle>& t)
{
    Impl& d = *m_impl;
    if (!t) {
        d.edited();
        return;
    }
    const bool held = d.triangles.erase(t) > 0;
    if (held) {
        if (d.container) d.container->remove(t.get());
        for (int i = 0; i < 3; ++i) eraseFirst(d.edgeTriangles, t->edge(i).get(), t);
        for (int i = 0; i < 3; ++i) eraseFirst(d.pointTriangles, t->point(i).get(), t);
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
    return lookup(m_impl->edgeTriangles, e.get());
}

std::vector<std::shared_ptr<Triangle>> Tin::findTriangleFromPoint(const std::shared_ptr<Point>& p) const
{
    return lookup(m_impl->pointTriangles, p.get());
}

bool Tin::containsTriangle(const std::shared_ptr<Triangle>& t) const { return m_impl->triangles.count(t) > 0; }

std::vector<Edge*> Tin::outerEdges() const
{
    std::vector<Edge*> result;
    for (const auto& entry : m_impl->edgeTriangles) {
        if (entry.second.size() % 2 == 1) result.push_back(const_cast<Edge*>(entry.first));
    }
    return result;
}

} // namespace core
} // namespace tin
