#pragma once

#include "tin/core/Polygon.h"

namespace tin {
namespace io {

// Reads a polyline from a file; the caller owns and deletes the result.
class PolylineImporterI {
public:
    PolylineImporterI() = default;
    PolylineImporterI(const PolylineImporterI&) = default;
    PolylineImporterI& operator=(const PolylineImporterI&) = default;
    virtual ~PolylineImporterI() = default;

    virtual core::Polyline* importPolyline(const char* path) const = 0;
};

} // namespace io
} // namespace tin
