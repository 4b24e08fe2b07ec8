#pragma once

#include <cstddef>
#include <memory>

#include "tin/core/Point.h"

namespace tin {
namespace core {

// Registry that makes equal locations (position within 1e-8 per axis and
// elevation within 1e-8) share one Point. Holds weak references only.
class PointFactory {
public:
    static PointFactory& instance();

    // The shared point at the request's location; the request's id is ignored.
    // With overwrite, a matching point is snapped onto the requested values.
    std::shared_ptr<Point> factory(Point request, bool overwrite);
    Point2D offset() const;
    // Shifts every live point so that positions stay the same under the new offset.
    void setOffset(const Point2D& offset);
    // setOffset with the centre of the live points; no change when there are none.
    void setAutoOffset();

    // Slots held by the registry, live or expired.
    std::size_t registeredCount() const;
    // Room for so many more points without growth, for readers that
    // register many.
    void reserve(std::size_t additional);

    PointFactory(const PointFactory&) = delete;
    PointFactory& operator=(const PointFactory&) = delete;

private:
    PointFactory();
    ~PointFactory();
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace core
} // namespace tin
