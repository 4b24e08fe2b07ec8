#include "tin/core/Edge.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <utility>

#include "core/BulkMemory.h"
#include "core/FlatMap.h"

namespace tin {
namespace core {

namespace {
// Expired entries are swept after this many new entries at least, and after
// as many new entries as were live at the last sweep.
const std::size_t MIN_SWEEP_INTERVAL = 50000;

using Key = std::pair<const Point*, const Point*>;

struct KeyHash {
    std::size_t operator()(const Key& k) const;
};

Key keyOf(const Point* a, const Point* b) { return std::less<const Point*>()(a, b) ? Key(a, b) : Key(b, a); }
} // namespace

struct EdgeFactory::Impl {
    FlatMap<Key, std::weak_ptr<Edge>, KeyHash> edges;
    std::size_t insertsSinceSweep = 0;
    std::size_t sweepInterval = MIN_SWEEP_INTERVAL;
};

Edge::Edge(const std::shared_ptr<Point>& a, const std::shared_ptr<Point>& b) : Edge(a, b, -1) {}

Edge::Edge(const std::shared_ptr<Point>& a, const std::shared_ptr<Point>& b, int id)
    : m_id(id), m_point1(a), m_point2(b)
{}

Edge::~Edge() = default;

double Edge::lengthSqr() const
{
    double dx = m_point2->x() - m_point1->x();
    double dy = m_point2->y() - m_point1->y();
    return dx * dx + dy * dy;
}

double Edge::length() const { return std::sqrt(lengthSqr()); }

Rect Edge::boundingRect() const { return Rect(m_point1->x(), m_point1->y(), m_point2->x(), m_point2->y()); }

const geos::geom::Geometry* Edge::geosGeometry() const { return geosLineString(); }

const geos::geom::LineString* Edge::geosLineString() const
{
    if (!m_geos) m_geos = geosSegment(m_point1->x(), m_point1->y(), m_point2->x(), m_point2->y());
    return m_geos.get();
}

std::size_t KeyHash::operator()(const Key& k) const
{
    // Two multiply-xorshift rounds over the addresses.
    std::uint64_t h = reinterpret_cast<std::uintptr_t>(k.first) * 0x9E3779B97F4A7C15ull;
    h ^= reinterpret_cast<std::uintptr_t>(k.second) + 0x632BE59BD9B4E019ull + (h << 6) + (h >> 2);
    h ^= h >> 31;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 29;
    return static_cast<std::size_t>(h);
}

void EdgeFactory::reserve(std::size_t additional)
{
    Impl& d = *m_impl;
    if (!d.edges.fits(d.edges.size() + additional)) {
        // A table that must grow drops its expired entries on the way, as a
        // sweep does: the edges of networks gone do not take room twice.
        d.edges.eraseIf([](const std::pair<Key, std::weak_ptr<Edge>>& e) { return e.second.expired(); }, additional);
        d.insertsSinceSweep = 0;
    }
    // The announced edges are new and live: they call for no sweep.
    d.sweepInterval = std::max(d.sweepInterval, d.insertsSinceSweep + additional);
}

void EdgeFactory::prefetch(const Point* a, const Point* b) const { m_impl->edges.prefetch(keyOf(a, b)); }

std::size_t EdgeFactory::registeredCount() const { return m_impl->edges.size(); }

EdgeFactory::EdgeFactory() : m_impl(new Impl) {}

EdgeFactory::~EdgeFactory() = default;

EdgeFactory& EdgeFactory::instance()
{
    static EdgeFactory factory;
    return factory;
}

std::shared_ptr<Edge> EdgeFactory::factory(const std::shared_ptr<Point>& a, const std::shared_ptr<Point>& b)
{
    const bool aLower = std::less<const Point*>()(a.get(), b.get());
    const std::shared_ptr<Point>& lo = aLower ? a : b;
    const std::shared_ptr<Point>& hi = aLower ? b : a;
    Key key(lo.get(), hi.get());
    auto slot = m_impl->edges.tryEmplace(key);
    std::weak_ptr<Edge>& entry = slot.first->second;
    if (!slot.second) {
        if (std::shared_ptr<Edge> live = entry.lock()) return live;
    }
    std::shared_ptr<Edge> edge = BulkScope::active() ? makeBulkShared<Edge>(lo, hi) : std::make_shared<Edge>(lo, hi);
    entry = edge;
    if (slot.second && ++m_impl->insertsSinceSweep >= m_impl->sweepInterval) sweepExpired();
    return edge;
}

void EdgeFactory::sweepExpired()
{
    Impl& d = *m_impl;
    d.edges.eraseIf([](const std::pair<Key, std::weak_ptr<Edge>>& e) { return e.second.expired(); });
    d.insertsSinceSweep = 0;
    d.sweepInterval = std::max(MIN_SWEEP_INTERVAL, d.edges.size());
}

} // namespace core
} // namespace tin
