#pragma once

#include "TinshpExport.h"

#include <string>

namespace tinshp {

class TINSHP_EXPORT ShpUtil {
public:
    // The shape type code of the ".shp" file (3 polyline, 5 polygon, ...);
    // false, with *type untouched, when the file cannot be opened.
    static bool shapeType(const std::string& path, int* type);
    // The number of records in the ".shp" file as its header tells it; -1
    // when the file cannot be opened.
    static int recordCount(const std::string& path);
    // The attribute table beside the ".shp" path, as the readers and the
    // import wizard open it (a final ".shp" becomes ".dbf").
    static std::string attributeTablePath(const std::string& path);

private:
    ShpUtil() = delete;
};

} // namespace tinshp
