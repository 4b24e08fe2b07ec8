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

// Reads a binary point file into point values (id -1), without the registry.
class BinPointVectorImporter {
public:
    // Reads the file's bytes from the reader's position; length is their
    // count and name is used in error messages. Throws
    // InvalidFileFormatException on a bad length or a short read.
    std::vector<core::Point> importPointVector(Poco::BinaryReader* reader, unsigned long long length,
                                               const std::string& name) const;
    std::vector<core::Point> importPointVector(const char* path) const;
};

} // namespace io
} // namespace tin
