#pragma once

#include "tin/io/PolylineImporterI.h"

namespace tin {
namespace io {

// Reads a polyline file. The file must be 4 + 16 * count bytes long (4 for a
// count of 0 or less, which gives an empty polyline); otherwise, or for a
// coordinate that is not finite, InvalidFileFormatException naming the file.
class BinPolylineImporter : public PolylineImporterI {
public:
    core::Polyline* importPolyline(const char* path) const override;
};

} // namespace io
} // namespace tin
