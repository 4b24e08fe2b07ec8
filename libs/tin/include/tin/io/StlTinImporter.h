#pragma once

#include "tin/io/StlType.h"
#include "tin/io/TinImporterI.h"

namespace tin {
namespace io {

// Reads an ASCII or binary STL file into a TIN whose facets share their
// corner points (through the point registry). StlType::Auto detects the
// layout from the first two lines. A damaged file ends in
// InvalidFileFormatException naming the file (and the line, for ASCII).
class StlTinImporter : public TinImporterI {
public:
    StlTinImporter() : m_type(StlType::Auto) {}
    explicit StlTinImporter(StlType type) : m_type(type) {}
    StlTinImporter(const StlTinImporter&) = default;
    StlTinImporter& operator=(const StlTinImporter&) = default;

    StlType type() const { return m_type; }

    core::Tin importTin(const char* path) const override;

    // Whether the file is ASCII STL by the first two lines.
    static bool isAscii(const char* path);

private:
    StlType m_type;
};

} // namespace io
} // namespace tin
