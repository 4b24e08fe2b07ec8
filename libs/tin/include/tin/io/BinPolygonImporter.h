#pragma once

#include "tin/io/PolygonImporterI.h"

namespace tin {
namespace io {

// Reads a polygon file. The file must be 4 + 16 * count bytes long (4 for a
// count of 0 or less, which gives an empty polygon); otherwise, or for a
// coordinate that is not finite, InvalidFileFormatException naming the file.
class BinPolygonImporter : public PolygonImporterI {
public:
    core::Polygon* importPolygon(const char* path) const override;
};

} // namespace io
} // namespace tin
