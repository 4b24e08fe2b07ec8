#pragma once

#include "tin/core/Polygon.h"

namespace tin {
namespace io {

// Writes a polygon to a file.
class PolygonExporterI {
public:
    PolygonExporterI() = default;
    PolygonExporterI(const PolygonExporterI&) = default;
    PolygonExporterI& operator=(const PolygonExporterI&) = default;
    virtual ~PolygonExporterI() = default;

    virtual void exportPolygon(const char* path, const core::Polygon& polygon) const = 0;
};

} // namespace io
} // namespace tin
