#pragma once

#include "TingmlExport.h"

#include "tin/core/PointSet.h"

namespace tingml {
namespace io {

// Reads a point set from a file.
class TINGML_EXPORT PointSetImporter {
public:
    PointSetImporter() = default;
    PointSetImporter(const PointSetImporter&) = default;
    PointSetImporter& operator=(const PointSetImporter&) = default;
    virtual ~PointSetImporter();

    virtual tin::core::PointSet importPointSet(const char* path) const = 0;
};

} // namespace io
} // namespace tingml
