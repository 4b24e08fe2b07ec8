#pragma once

#include <cstdint>

#include "mold/core/Mold.h"

namespace Poco {
class BinaryReader;
}

namespace mold {
namespace io {

// Reads the files written by MoldExporter.
// Every count of the binary form is checked against the bytes that can follow
// before anything is allocated; a short or damaged body throws
// common::exception::InvalidFileFormatException ("Invalid file size").
// An edit type other than Add, Sub or Overwrite, L and H lists of unequal
// length and values that are not finite throw the same exception.
class MoldImporter {
public:
    // Either form, told apart by the header's signature; the version is not
    // examined. A binary file may be longer than its mold.
    core::Mold importMold(const char* path) const;
    // The binary form at the reader's position, bounded by the rest of the
    // reader's stream.
    core::Mold importMold(Poco::BinaryReader* reader) const;
    // The binary form, which must take exactly size bytes.
    core::Mold importMold(Poco::BinaryReader* reader, std::uint64_t size) const;
};

} // namespace io
} // namespace mold
