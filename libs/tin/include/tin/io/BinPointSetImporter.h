#pragma once

#include <string>

#include "tin/core/PointSet.h"
#include "tin/io/PointSetImporter.h"

namespace Poco {
class BinaryReader;
}

namespace tin {
namespace io {

// Reads a binary point file into a point set; each point's id is its record
// number (the last one where a location repeats).
class BinPointSetImporter : public PointSetImporter {
public:
    core::PointSet importPointSet(Poco::BinaryReader* reader, unsigned long long length, const std::string& name) const;
    core::PointSet importPointSet(const char* path) const override;
};

} // namespace io
} // namespace tin
