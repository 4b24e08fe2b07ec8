#pragma once

namespace tin {
namespace io {

// Common base of the writers of point ranges.
class PointContainerExporter {
public:
    PointContainerExporter() = default;
    PointContainerExporter(const PointContainerExporter&) = default;
    PointContainerExporter& operator=(const PointContainerExporter&) = default;
    virtual ~PointContainerExporter() = default;
};

} // namespace io
} // namespace tin
