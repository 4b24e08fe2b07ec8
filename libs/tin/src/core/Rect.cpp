/*
 * Provides axis-parallel rectangles with containment and overlap tests, and converts them to
 * envelopes. Rect sorts its corners or gathers them from points, and its m_valid flag sets a
 * rectangle without points apart from one at the origin. RectRef has no such flag and takes its
 * limits as given, so they must already be in order. Borders count as part of the rectangle in all
 * the tests.
 */
#include "tin/core/Rect.h"

#include <algorithm>

#include "tin/core/Point2D.h"

namespace tin {
namespace core {

namespace {
const double ENVELOPE_MARGIN = 5e-7;

// Widens only a side of exactly zero length, by the margin at each end, so that a point or an
// upright or level line still gets an envelope with an area. A rectangle with x from 10 to 10
// spans 9.9999995 to 10.0000005.
Envelope widened(double xMin, double xMax, double yMin, double yMax)
{
    double mx = (xMax - xMin == 0) ? ENVELOPE_MARGIN : 0;
    double my = (yMax - yMin == 0) ? ENVELOPE_MARGIN : 0;
    return Envelope(xMin - mx, xMax + mx, yMin - my, yMax + my);
}
} // namespace

Rect::Rect() : m_xMin(0), m_xMax(0), m_yMin(0), m_yMax(0), m_valid(false) {}

Rect::Rect(double x1, double y1, double x2, double y2)
    : m_xMin(std::min(x1, x2)), m_xMax(std::max(x1, x2)), m_yMin(std::min(y1, y2)), m_yMax(std::max(y1, y2)),
      m_valid(true)
{}

Rect::Rect(const std::vector<Point2D>& points) : m_xMin(0), m_xMax(0), m_yMin(0), m_yMax(0), m_valid(false)
{
    for (const Point2D& p : points) {
        // The first point sets all four limits; starting from the zeros instead would draw the
        // origin into the rectangle.
        if (!m_valid) {
            m_xMin = m_xMax = p.x();
            m_yMin = m_yMax = p.y();
            m_valid = true;
            continue;
        }
        if (p.x() < m_xMin) m_xMin = p.x();
        if (p.x() > m_xMax) m_xMax = p.x();
        if (p.y() < m_yMin) m_yMin = p.y();
        if (p.y() > m_yMax) m_yMax = p.y();
    }
}

bool Rect::contains(const Point2DI& p) const
{
    return m_valid && m_xMin <= p.x() && p.x() <= m_xMax && m_yMin <= p.y() && p.y() <= m_yMax;
}

bool Rect::intersects(const Rect& o) const
{
    return m_valid && o.m_valid && o.m_xMax >= m_xMin && m_xMax >= o.m_xMin && o.m_yMax >= m_yMin && m_yMax >= o.m_yMin;
}

// Tests whether this rectangle lies within o, not the reverse; equal rectangles pass.
bool Rect::isInside(const Rect& o) const
{
    return m_valid && o.m_valid && o.m_xMin <= m_xMin && m_xMax <= o.m_xMax && o.m_yMin <= m_yMin && m_yMax <= o.m_yMax;
}

RectRef::RectRef(const double& xMin, const double& yMin, const double& xMax, const double& yMax)
    : m_xMin(xMin), m_xMax(xMax), m_yMin(yMin), m_yMax(yMax)
{}

bool RectRef::contains(const Point2DI& p) const
{
    return m_xMin <= p.x() && p.x() <= m_xMax && m_yMin <= p.y() && p.y() <= m_yMax;
}

Envelope rectToEnvelope(const Rect& r) { return widened(r.xMin(), r.xMax(), r.yMin(), r.yMax()); }

Envelope rectRefToEnvelope(const RectRef& r) { return widened(r.xMin(), r.xMax(), r.yMin(), r.yMax()); }

// Expects rectangles that intersect: x ranges 0 to 6 and 4 to 9 give 4 to 6, and ranges that
// merely touch give a side of zero length.
Rect intersectionRect(const Rect& a, const Rect& b)
{
    double x1 = std::max(a.xMin(), b.xMin());
    double x2 = std::min(a.xMax(), b.xMax());
    double y1 = std::max(a.yMin(), b.yMin());
    double y2 = std::min(a.yMax(), b.yMax());
    return Rect(x1, y1, x2, y2);
}

} // namespace core
} // namespace tin
