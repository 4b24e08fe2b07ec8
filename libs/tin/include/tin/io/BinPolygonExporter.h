#pragma once

#include "tin/io/PolygonExporterI.h"

namespace tin {
namespace io {

// Writes a polygon file: int32 count, then x and y of each stored point as float64.
class BinPolygonExporter : public PolygonExporterI {
public:
    void exportPolygon(const char* path, const core::Polygon& polygon) const override;
};

} // namespace io
} // namespace tin
