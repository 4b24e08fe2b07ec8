/*
 * Implements a line between two shared points: the plane queries work on x and y alone, while
 * elevation is interpolated along the line separately. End points are told apart by object, not by
 * position, in the shared-point test as well as in the hash and equality. The line string for geos
 * is built on first request and then kept with the breakline.
 */
#include "tin/core/Breakline.h"

#include <cstdint>
#include <cstring>

#include "tin/core/PlaneGeometry.h"

namespace tin {
namespace core {

Breakline::Breakline(const std::shared_ptr<Point>& p1, const std::shared_ptr<Point>& p2) : m_first(p1), m_second(p2) {}

// The cached line string is not taken over; the copy builds its own when first asked.
Breakline::Breakline(const Breakline& other) : Geometry(), m_first(other.m_first), m_second(other.m_second) {}

Breakline& Breakline::operator=(const Breakline& other)
{
    if (this == &other) return *this;
    m_first = other.m_first;
    m_second = other.m_second;
    // The cached line string still describes the old end points, so it has to go with them.
    m_lineString.reset();
    return *this;
}

Breakline::~Breakline() = default;

// A pointer that is neither end point yields the first point, so callers must pass one of the two.
std::shared_ptr<Point> Breakline::otherPoint(Point* p) const { return (p == m_first.get()) ? m_second : m_first; }

std::shared_ptr<Point> Breakline::bottomPoint() const
{
    const Point& a = *m_first;
    const Point& b = *m_second;
    // Lower y wins, then lower x: for (0, 5) and (3, 2) the second point is returned. At equal
    // positions it is the first.
    if (b.y() < a.y() || (b.y() == a.y() && b.x() < a.x())) return m_second;
    return m_first;
}

Rect Breakline::boundingRect() const { return Rect(m_first->x(), m_first->y(), m_second->x(), m_second->y()); }

bool Breakline::hasCommonPoint(const Breakline& other) const
{
    return m_first == other.m_first || m_second == other.m_first || m_first == other.m_second ||
           m_second == other.m_second;
}

bool Breakline::intersects(const Breakline& other) const
{
    // Lines joined at a common point object do not count as intersecting, whatever their
    // directions.
    if (hasCommonPoint(other)) return false;
    if (!boundingRect().intersects(other.boundingRect())) return false;
    return core::intersects(*m_first, *m_second, *other.m_first, *other.m_second);
}

// Elevations 10 and 20 with t = 0.25 give 12.5; t is not clamped, so values outside 0 to 1
// extrapolate.
double Breakline::innerElevation(double t) const { return (1 - t) * m_first->elevation() + t * m_second->elevation(); }

const geos::geom::LineString* Breakline::geosLineString() const
{
    if (!m_lineString) {
        m_lineString = geosSegment(m_first->x(), m_first->y(), m_second->x(), m_second->y());
    }
    return m_lineString.get();
}

const geos::geom::Geometry* Breakline::geosGeometry() const { return geosLineString(); }

// The order of the points counts, as in BreaklineEqual: a line and its reverse are different keys.
std::size_t BreaklineHash::operator()(const Breakline& b) const
{
    unsigned char bytes[16];
    std::uint64_t p0 = reinterpret_cast<std::uintptr_t>(b.point(0).get());
    std::uint64_t p1 = reinterpret_cast<std::uintptr_t>(b.point(1).get());
    // Native byte order of the two addresses.
    std::memcpy(bytes, &p0, 8);
    std::memcpy(bytes + 8, &p1, 8);
    return fnv1aFolded(bytes, 16);
}

bool BreaklineEqual::operator()(const Breakline& a, const Breakline& b) const
{
    return a.point(0) == b.point(0) && a.point(1) == b.point(1);
}

} // namespace core
} // namespace tin
