#pragma once

#include "tin/core/Tin.h"

namespace tin {
namespace io {

// Reads a TIN from a file.
class TinImporterI {
public:
    TinImporterI() = default;
    TinImporterI(const TinImporterI&) = default;
    TinImporterI& operator=(const TinImporterI&) = default;
    virtual ~TinImporterI() = default;

    virtual core::Tin importTin(const char* path) const = 0;
};

} // namespace io
} // namespace tin
