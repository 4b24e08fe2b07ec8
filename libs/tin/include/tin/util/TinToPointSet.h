#pragma once

#include "tin/core/PointSet.h"
#include "tin/core/Tin.h"

namespace tin {
namespace util {

// A TIN back as a point set: its points, its inner sides as breaklines and its
// outline as regions and holes.
class TinToPointSet {
public:
    static core::PointSet convert(const core::Tin& tin);

private:
    TinToPointSet() = delete;
};

} // namespace util
} // namespace tin
