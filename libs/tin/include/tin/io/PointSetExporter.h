#pragma once

#include "tin/core/PointSet.h"

namespace tin {
namespace io {

// Writes a point set to a file.
class PointSetExporter {
public:
    PointSetExporter() = default;
    PointSetExporter(const PointSetExporter&) = default;
    PointSetExporter& operator=(const PointSetExporter&) = default;
    virtual ~PointSetExporter() = default;

    virtual void exportPointSet(const char* path, const core::PointSet& set) const = 0;
};

} // namespace io
} // namespace tin
