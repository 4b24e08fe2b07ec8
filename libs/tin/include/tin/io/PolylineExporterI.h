#pragma once

#include "tin/core/Polygon.h"

namespace tin {
namespace io {

// Writes a polyline to a file.
class PolylineExporterI {
public:
    PolylineExporterI() = default;
    PolylineExporterI(const PolylineExporterI&) = default;
    PolylineExporterI& operator=(const PolylineExporterI&) = default;
    virtual ~PolylineExporterI() = default;

    virtual void exportPolyline(const char* path, const core::Polyline& polyline) const = 0;
};

} // namespace io
} // namespace tin
