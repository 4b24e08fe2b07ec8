#pragma once

#include "tin/core/Polygon.h"

namespace tin {
namespace io {

// Reads a polygon from a file; the caller owns and deletes the result.
class PolygonImporterI {
public:
    PolygonImporterI() = default;
    PolygonImporterI(const PolygonImporterI&) = default;
    PolygonImporterI& operator=(const PolygonImporterI&) = default;
    virtual ~PolygonImporterI() = default;

    virtual core::Polygon* importPolygon(const char* path) const = 0;
};

} // namespace io
} // namespace tin
