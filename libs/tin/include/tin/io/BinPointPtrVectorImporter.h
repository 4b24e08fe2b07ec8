#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tin/core/Point.h"

namespace Poco {
class BinaryReader;
}

namespace tin {
namespace io {

// Reads a binary point file into shared points from the point registry; equal
// locations in the file give the same shared point.
class BinPointPtrVectorImporter {
public:
    // Reads the file's bytes from the reader's position; length is their
    // count and name is used in error messages. Throws
    // InvalidFileFormatException on a bad length or a short read.
    std::vector<std::shared_ptr<core::Point>>
    importPointPtrVector(Poco::BinaryReader* reader, unsigned long long length, const std::string& name) const;
    std::vector<std::shared_ptr<core::Point>> importPointPtrVector(const char* path) const;
};

} // namespace io
} // namespace tin
