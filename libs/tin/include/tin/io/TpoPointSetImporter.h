#pragma once

#include "tin/io/PointSetImporter.h"

namespace tin {
namespace io {

// Reads a text point file: lines of three numbers separated by any run of
// commas, tabs and spaces. Lines that are no point are skipped before the
// first point (headers); after it they are an error, except a blank last
// line without a line end. Each point's id is its number among the points read (the
// last one where a location repeats).
class TpoPointSetImporter : public PointSetImporter {
public:
    core::PointSet importPointSet(const char* path) const override;
};

} // namespace io
} // namespace tin
