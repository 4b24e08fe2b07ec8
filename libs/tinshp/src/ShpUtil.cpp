/*
 * Reads the shape type or record count of a shapefile, opening and closing it within the call, and
 * names its attribute table.
 */
#include "tinshp/ShpUtil.h"

#include "ShpFiles.h"

#include <shapefil.h>

namespace tinshp {

bool ShpUtil::shapeType(const std::string& path, int* type)
{
    SHPHandle shp = SHPOpen(path.c_str(), "rb");
    if (shp == nullptr) return false;
    SHPGetInfo(shp, nullptr, type, nullptr, nullptr);
    SHPClose(shp);
    return true;
}

int ShpUtil::recordCount(const std::string& path)
{
    SHPHandle shp = SHPOpen(path.c_str(), "rb");
    // -1 tells a file that cannot be opened from one without records.
    if (shp == nullptr) return -1;
    int records = 0;
    SHPGetInfo(shp, &records, nullptr, nullptr, nullptr);
    SHPClose(shp);
    return records;
}

std::string ShpUtil::attributeTablePath(const std::string& path) { return detail::dbfPath(path); }

} // namespace tinshp
