/*
 * Holds a closed ring of shared points in one canonical form, which starts at the lowest point and
 * has a fixed direction. Constructors that take points, and copy assignment, pass them through
 * canonical, and the queries rely on the result: the last entry repeats the first. The box, the
 * sorted addresses and the GEOS ring are each made by the first call that needs them and then kept
 * in Impl.
 */
#include "tin/core/PointRing.h"

#include <algorithm>
#include <functional>

#include "common/exception/RuntimeException.h"
#include "tin/core/Point2DIRing.h"

namespace tin {
namespace core {

namespace {

bool lowerThan(const Point& a, const Point& b) { return a.y() < b.y() || (a.y() == b.y() && a.x() < b.x()); }

// Drops the closing repeat, rotates the ring to its lowest point (smallest y, then smallest x) and
// picks the direction in which the second point is lower than the last. (0,0), (0,1), (1,1),
// (1,0), (0,0) becomes (0,0), (1,0), (1,1), (0,1), (0,0), because (0,1) is not lower than (1,0).
std::vector<std::shared_ptr<Point>> canonical(const std::vector<std::shared_ptr<Point>>& input)
{
    if (input.size() < 4) {
        throw common::exception::RuntimeException("A point ring needs at least three points.");
    }
    std::vector<std::shared_ptr<Point>> open(input.begin(), input.end() - 1);
    const std::size_t n = open.size();
    std::size_t k = 0;
    for (std::size_t i = 1; i < n; ++i) {
        if (lowerThan(*open[i], *open[k])) k = i;
    }
    std::vector<std::shared_ptr<Point>> ring;
    ring.reserve(n + 1);
    for (std::size_t i = 0; i < n; ++i) ring.push_back(open[(i + k) % n]);
    if (!lowerThan(*ring[1], *ring[n - 1])) {
        // Reversing sends the start to the end, and rotating by one brings it back: A B C D
        // becomes D C B A, then A D C B.
        std::reverse(ring.begin(), ring.end());
        std::rotate(ring.begin(), ring.end() - 1, ring.end());
    }
    ring.push_back(ring.front());
    return ring;
}

} // namespace

struct PointRing::Impl {
    std::vector<std::shared_ptr<Point>> points;
    bool boxCached = false;
    Rect box;
    std::vector<Point*> sortedAddresses;
    std::unique_ptr<geos::geom::LinearRing> linearRing;
};

PointRing::PointRing() : m_impl(new Impl) {}

PointRing::PointRing(const std::vector<std::shared_ptr<Point>>& closedPoints) : m_impl(new Impl)
{
    m_impl->points = canonical(closedPoints);
}

PointRing::PointRing(const std::initializer_list<std::shared_ptr<Point>>& closedPoints)
    : PointRing(std::vector<std::shared_ptr<Point>>(closedPoints))
{}

PointRing::PointRing(const PointRing& other) : PointRing(other.m_impl->points) {}

PointRing::PointRing(PointRing&& other) noexcept : Geometry(), m_impl(std::move(other.m_impl)) {}

PointRing& PointRing::operator=(const PointRing& other)
{
    if (this != &other) {
        // The new Impl is complete before the old one goes, so a throw from canonical leaves this
        // ring as it was. Its caches start empty.
        std::unique_ptr<Impl> fresh(new Impl);
        fresh->points = canonical(other.m_impl->points);
        m_impl = std::move(fresh);
    }
    return *this;
}

PointRing::~PointRing() = default;

std::vector<std::shared_ptr<Point>> PointRing::points() const { return m_impl->points; }

int PointRing::segmentCount() const { return static_cast<int>(m_impl->points.size()) - 1; }

Rect PointRing::boundingRect() const
{
    if (!m_impl->boxCached) {
        m_impl->box = boundingRectOfPoints(m_impl->points);
        m_impl->boxCached = true;
    }
    return m_impl->box;
}

bool PointRing::contains(Point* p) const
{
    if (m_impl->sortedAddresses.empty()) {
        for (const auto& q : m_impl->points) m_impl->sortedAddresses.push_back(q.get());
        // std::less orders unrelated pointers consistently, which a plain < does not promise; the
        // search below must use the same order.
        std::sort(m_impl->sortedAddresses.begin(), m_impl->sortedAddresses.end(), std::less<Point*>());
    }
    return std::binary_search(m_impl->sortedAddresses.begin(), m_impl->sortedAddresses.end(), p, std::less<Point*>());
}

bool PointRing::containsBreakline(const Breakline& b) const
{
    if (!contains(b.point(0).get()) || !contains(b.point(1).get())) return false;
    const auto& pts = m_impl->points;
    const std::size_t last = pts.size() - 1; // n: the closing repeat
    const std::shared_ptr<Point> first = b.point(0);
    const std::shared_ptr<Point> second = b.point(1);
    std::size_t j = 0;
    while (j <= last && pts[j] != first) ++j;
    // The start has its other neighbour just before the closing repeat: in A B C A, last is 3 and
    // the neighbours of A are pts[1] and pts[2].
    if (j == 0) return pts[1] == second || pts[last - 1] == second;
    return pts[j - 1] == second || (j + 1 <= last && pts[j + 1] == second);
}

const geos::geom::LinearRing* PointRing::geosLinearRing() const
{
    if (!m_impl->linearRing) {
        const auto& pts = m_impl->points;
        std::unique_ptr<geos::geom::CoordinateSequence> seq = geosCoordSeq(pts.size());
        for (std::size_t i = 0; i < pts.size(); ++i) seq->setAt(geos::geom::Coordinate(pts[i]->x(), pts[i]->y()), i);
        std::unique_ptr<geos::geom::LinearRing> ring =
            geosRun("create linear ring", [&] { return defaultGeometryFactory()->createLinearRing(std::move(seq)); });
        // Normalizing may change the start or the direction, so coordinates of the GEOS ring need
        // not line up with points().
        geosRun("normalize", [&] { ring->normalize(); });
        m_impl->linearRing = std::move(ring);
    }
    return m_impl->linearRing.get();
}

const geos::geom::Geometry* PointRing::geosGeometry() const { return geosLinearRing(); }

Polygon PointRing::toPolygon() const
{
    std::vector<Point2D> values;
    values.reserve(m_impl->points.size());
    for (const auto& p : m_impl->points) values.emplace_back(p->x(), p->y());
    return Polygon(values);
}

} // namespace core
} // namespace tin
