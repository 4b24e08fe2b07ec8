#include "tin/core/PointFactory.h"

#include <cmath>

#include "tin/core/Point2DIRing.h"
#include "tin/core/SpatialIndexContainer.h"

namespace tin {
namespace core {

namespace {
const double CLOSE = 1e-8;
const double ZERO_ELEVATION = 1e-10;
} // namespace

struct PointFactory::Impl {
    Point2D offset;
    QuadtreeWeakContainerT<Point> points;
};

PointFactory::PointFactory() : m_impl(new Impl) {}
PointFactory::~PointFactory() = default;

PointFactory& PointFactory::instance()
{
    static PointFactory factory;
    return factory;
}

std::shared_ptr<Point> PointFactory::factory(Point request, bool overwrite)
{
    double elevation = request.elevation();
    if (std::abs(elevation) < ZERO_ELEVATION) elevation = 0;
    const double x = request.x() - m_impl->offset.x();
    const double y = request.y() - m_impl->offset.y();
    const Point wanted(x, y, elevation);
    Rect box(x - CLOSE, y - CLOSE, x + CLOSE, y + CLOSE);
    std::shared_ptr<Point> candidate;
    for (const std::shared_ptr<Point>& hit : m_impl->points.findIntersectRect(box)) {
        if (!hit->isCloseTo(wanted)) continue;
        if (overwrite) hit->setPosition(x, y);
        if (hit->isElevationCloseTo(wanted)) {
            if (overwrite) hit->setElevation(elevation);
            candidate = hit;
        }
    }
    if (candidate) return candidate;
    std::shared_ptr<Point> made(new Point(x, y, elevation));
    return m_impl->points.addNew(made);
}

Point2D PointFactory::offset() const { return m_impl->offset; }

void PointFactory::setOffset(const Point2D& offset)
{
    Point2D d = offset - m_impl->offset;
    for (const std::shared_ptr<Point>& p : m_impl->points.items()) p->move(-d.x(), -d.y());
    m_impl->points.rebuildIndex();
    m_impl->offset = offset;
}

void PointFactory::setAutoOffset()
{
    std::vector<std::shared_ptr<Point>> live = m_impl->points.items();
    if (live.empty()) return;
    Rect box = boundingRectOfPoints(live);
    setOffset(Point2D((box.xMin() + box.xMax()) / 2, (box.yMin() + box.yMax()) / 2));
}

std::size_t PointFactory::registeredCount() const { return m_impl->points.slotCount(); }

} // namespace core
} // namespace tin
