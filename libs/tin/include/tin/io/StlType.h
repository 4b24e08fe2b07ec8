#pragma once

namespace tin {
namespace io {

// Layout of an STL file. Auto: the importer detects the layout, the exporter
// writes binary.
enum class StlType : int {
    Auto = 0,
    Ascii = 1,
    Binary = 2,
};

} // namespace io
} // namespace tin
