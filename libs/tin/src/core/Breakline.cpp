#include "tin/core/Breakline.h"

#include <cstdint>
#include <cstring>

#include "tin/core/PlaneGeometry.h"

namespace tin {
namespace core {

struct Breakline::Impl {
    std::shared_ptr<Point> first;
    std::shared_ptr<Point> second;
    std::unique_ptr<geos::geom::LineString> lineString;
};

Breakline::Breakline(const std::shared_ptr<Point>& p1, const std::shared_ptr<Point>& p2)
    : m_impl(new Impl{p1, p2, nullptr})
{}

Breakline::Breakline(const Breakline& other)
    : Geometry(), m_impl(new Impl{other.m_impl->first, other.m_impl->second, nullptr})
{}

Breakline& Breakline::operator=(const Breakline& other)
{
    if (this == &other) return *this;
    m_impl->first = other.m_impl->first;
    m_impl->second = other.m_impl->second;
    m_impl->lineString.reset();
    return *this;
}

Breakline::~Breakline() = default;

std::shared_ptr<Point> Breakline::point1() const { return m_impl->first; }

std::shared_ptr<Point> Breakline::point2() const { return m_impl->second; }

std::shared_ptr<Point> Breakline::point(int i) const { return (i % 2 == 0) ? m_impl->first : m_impl->second; }

std::shared_ptr<Point> Breakline::otherPoint(Point* p) const
{
    return (p == m_impl->first.get()) ? m_impl->second : m_impl->first;
}

std::shared_ptr<Point> Breakline::bottomPoint() const
{
    const Point& a = *m_impl->first;
    const Point& b = *m_impl->second;
    if (b.y() < a.y() || (b.y() == a.y() && b.x() < a.x())) return m_impl->second;
    return m_impl->first;
}

Rect Breakline::boundingRect() const
{
    return Rect(m_impl->first->x(), m_impl->first->y(), m_impl->second->x(), m_impl->second->y());
}

bool Breakline::hasCommonPoint(const Breakline& other) const
{
    const Impl& a = *m_impl;
    const Impl& b = *other.m_impl;
    return a.first == b.first || a.second == b.first || a.first == b.second || a.second == b.second;
}

bool Breakline::intersects(const Breakline& other) const
{
    if (hasCommonPoint(other)) return false;
    if (!boundingRect().intersects(other.boundingRect())) return false;
    return core::intersects(*m_impl->first, *m_impl->second, *other.m_impl->first, *other.m_impl->second);
}

double Breakline::innerElevation(double t) const
{
    return (1 - t) * m_impl->first->elevation() + t * m_impl->second->elevation();
}

const geos::geom::LineString* Breakline::geosLineString() const
{
    if (!m_impl->lineString) {
        m_impl->lineString =
            geosSegment(m_impl->first->x(), m_impl->first->y(), m_impl->second->x(), m_impl->second->y());
    }
    return m_impl->lineString.get();
}

const geos::geom::Geometry* Breakline::geosGeometry() const { return geosLineString(); }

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
