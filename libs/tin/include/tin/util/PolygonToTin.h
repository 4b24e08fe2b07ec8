#pragma once

#include "tin/core/Polygon.h"
#include "tin/core/Tin.h"

namespace tin {
namespace util {

// A plane polygon to a flat TIN (elevation 0) covering exactly the polygon.
class PolygonToTin {
public:
    static core::Tin convert(const core::Polygon& polygon);

private:
    PolygonToTin() = delete;
};

} // namespace util
} // namespace tin
