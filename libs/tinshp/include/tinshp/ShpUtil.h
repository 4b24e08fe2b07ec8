#pragma once

#include "TinshpExport.h"

#include <string>

namespace tinshp {

class TINSHP_EXPORT ShpUtil {
public:
    // The shape type code of the ".shp" file (3 polyline, 5 polygon, ...);
    // false, with *type untouched, when the file cannot be opened.
    static bool shapeType(const std::string& path, int* type);

private:
    ShpUtil() = delete;
};

} // namespace tinshp
