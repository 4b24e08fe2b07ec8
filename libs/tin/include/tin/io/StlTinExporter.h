#pragma once

#include "tin/io/StlType.h"
#include "tin/io/TinExporterI.h"

#include <ostream>

namespace tin {
namespace io {

// Writes a TIN as STL facets, ASCII for StlType::Ascii and binary otherwise.
// Each facet is written counter-clockwise seen from above, with an upward or
// horizontal unit normal (0, 0, 0 for a facet without area).
class StlTinExporter : public TinExporterI {
public:
    static const char* const ASCII_TITLE;
    static const char* const BINARY_TITLE;

    StlTinExporter() : m_type(StlType::Binary) {}
    explicit StlTinExporter(StlType type) : m_type(type) {}
    StlTinExporter(const StlTinExporter&) = default;
    StlTinExporter& operator=(const StlTinExporter&) = default;

    StlType type() const { return m_type; }

    void exportTin(const char* path, const core::Tin& tin) const override;
    // Writes into the stream (opened binary for binary STL); false when the
    // stream fails on the way, which its device then tells about. Stops at
    // the first failure.
    bool exportTin(std::ostream& out, const core::Tin& tin) const;

private:
    void write(std::ostream& out, const core::Tin& tin) const;

    StlType m_type;
};

} // namespace io
} // namespace tin
