/*
 * Hands out one shared plane edge per unordered pair of point objects, so that within one factory
 * the same pair yields the same edge. Calls with coordinates first turn them into shared points
 * through the repository, then join the path of the pointer calls: order the pair, look it up, and
 * create the edge if it is missing. The table shares ownership of its edges, which therefore live
 * at least as long as the factory.
 */
#include "tin/core/Edge2D.h"

#include <functional>
#include <utility>

#include "tin/core/Point2DIRepository.h"

#include "core/BulkMemory.h"
#include "core/FlatMap.h"

namespace tin {
namespace core {

Edge2D::Edge2D(const std::shared_ptr<Point2DI>& p1, const std::shared_ptr<Point2DI>& p2) : m_points{p1, p2}, m_id(0) {}

// Any pointer other than the first point, even a foreign one, yields the first point. The
// reference is into the edge and lasts no longer than it.
const std::shared_ptr<Point2DI>& Edge2D::otherPoint(Point2DI* p) const
{
    return (p == m_points[0].get()) ? m_points[1] : m_points[0];
}

const std::shared_ptr<Point2DI>& Edge2D::bottomPoint() const
{
    const Point2DI& a = *m_points[0];
    const Point2DI& b = *m_points[1];
    if (b.y() < a.y() || (b.y() == a.y() && b.x() < a.x())) return m_points[1];
    return m_points[0];
}

double Edge2D::lengthSqr() const
{
    double dy = m_points[1]->y() - m_points[0]->y();
    double dx = m_points[1]->x() - m_points[0]->x();
    return dy * dy + dx * dx;
}

namespace {
using Key = std::pair<const void*, const void*>;
} // namespace

// Open addressing: one slot per edge instead of a node, as an overlay makes
// millions of them.
struct Edge2DFactory::Impl {
    // Keys are bare addresses. They stay valid because each stored edge holds both of its points,
    // so no address can be reused while its entry exists.
    FlatMap<Key, std::shared_ptr<Edge2D>> edges;
    // Not owned; it must be alive whenever an edge is requested by coordinates. The pointer calls
    // do not touch it.
    Point2DIRepository* repository;
};

Edge2DFactory::Edge2DFactory(Point2DIRepository* repository) : m_impl(new Impl{{}, repository}) {}
Edge2DFactory::~Edge2DFactory() = default;

namespace {
// The lesser point first; for equal positions the lower address decides,
// so that both argument orders give one key.
bool firstOfPair(const Point2DI* a, const Point2DI* b)
{
    return *a < *b || (!(*b < *a) && std::less<const Point2DI*>()(a, b));
}
} // namespace

// Pure lookup: null means a missing point, twice the same point, or a pair not registered yet.
std::shared_ptr<Edge2D> Edge2DFactory::find(const std::shared_ptr<Point2DI>& a,
                                            const std::shared_ptr<Point2DI>& b) const
{
    if (!a || !b || a == b) return nullptr;
    const bool aFirst = firstOfPair(a.get(), b.get());
    // The pair must be ordered exactly as in factory, or registered edges would not be found.
    auto it = m_impl->edges.find(aFirst ? Key(a.get(), b.get()) : Key(b.get(), a.get()));
    return it == m_impl->edges.end() ? nullptr : it->second;
}

std::shared_ptr<Edge2D> Edge2DFactory::factory(const std::shared_ptr<Point2DI>& a, const std::shared_ptr<Point2DI>& b)
{
    // Only the same object twice is refused; two objects at equal positions still get an edge, of
    // length 0.
    if (!a || !b || a == b) return nullptr;
    const bool aFirst = firstOfPair(a.get(), b.get());
    const std::shared_ptr<Point2DI>& first = aFirst ? a : b;
    const std::shared_ptr<Point2DI>& second = aFirst ? b : a;
    Key key(first.get(), second.get());
    auto it = m_impl->edges.find(key);
    if (it != m_impl->edges.end()) return it->second;
    // Plane edges are made by the million and die with their registry.
    auto edge = makeBulkShared<Edge2D>(first, second);
    m_impl->edges.emplace(key, edge);
    return edge;
}

std::shared_ptr<Edge2D> Edge2DFactory::factory(const Point2DI& a, const Point2DI& b)
{
    const Point2DI& lesser = (a < b) ? a : b;
    const Point2DI& greater = (a < b) ? b : a;
    return factory(m_impl->repository->get(lesser), m_impl->repository->get(greater));
}

// Both ends may resolve to one repository point, and then the result is null. The resolved points
// can also compare differently from the inputs, which does no harm because the pointer call orders
// them again. The distance reported is not used.
std::shared_ptr<Edge2D> Edge2DFactory::factoryFuzzy(const Point2DI& a, const Point2DI& b)
{
    double distance = 0;
    const Point2DI& lesser = (a < b) ? a : b;
    const Point2DI& greater = (a < b) ? b : a;
    std::shared_ptr<Point2DI> pa = m_impl->repository->getFuzzy(lesser, &distance);
    std::shared_ptr<Point2DI> pb = m_impl->repository->getFuzzy(greater, &distance);
    return factory(pa, pb);
}

} // namespace core
} // namespace tin
