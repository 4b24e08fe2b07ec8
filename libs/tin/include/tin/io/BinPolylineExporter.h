#pragma once

#include "tin/io/PolylineExporterI.h"

namespace tin {
namespace io {

// Writes a polyline file: int32 count, then x and y of each stored point as float64.
class BinPolylineExporter : public PolylineExporterI {
public:
    void exportPolyline(const char* path, const core::Polyline& polyline) const override;
};

} // namespace io
} // namespace tin
