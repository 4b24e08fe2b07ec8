#pragma once

#include "tin/core/PointSet.h"

namespace tin {
namespace io {

// Reads a point set from a file.
class PointSetImporter {
public:
    PointSetImporter() = default;
    PointSetImporter(const PointSetImporter&) = default;
    PointSetImporter& operator=(const PointSetImporter&) = default;
    virtual ~PointSetImporter() = default;

    virtual core::PointSet importPointSet(const char* path) const = 0;
};

} // namespace io
} // namespace tin
