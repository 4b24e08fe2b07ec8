#pragma once

#include "tin/core/Tin.h"

namespace tin {
namespace io {

// Writes a TIN to a file.
class TinExporterI {
public:
    TinExporterI() = default;
    TinExporterI(const TinExporterI&) = default;
    TinExporterI& operator=(const TinExporterI&) = default;
    virtual ~TinExporterI() = default;

    virtual void exportTin(const char* path, const core::Tin& tin) const = 0;
};

} // namespace io
} // namespace tin
