#pragma once

#include "tin/core/Tin.h"
#include "tin/io/TinImporterI.h"

namespace Poco {
class BinaryReader;
}

namespace tin {
namespace io {

// Reads a TIN archive. Corner points come through the point registry. Any
// damage (truncation, a bad entry header, lengths that disagree, a point
// position outside the points entry) ends in InvalidFileFormatException;
// the path form names the file.
class TinTinImporter : public TinImporterI {
public:
    core::Tin importTin(const char* path) const override;
    // Reads one archive from the reader's position and leaves the reader just
    // after its end-of-archive marker.
    core::Tin importTin(Poco::BinaryReader* reader) const;
    // As above; fails with "Invalid file size" unless exactly length bytes were read.
    core::Tin importTin(Poco::BinaryReader* reader, unsigned long long length) const;
};

} // namespace io
} // namespace tin
