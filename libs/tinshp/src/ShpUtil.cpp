#include "tinshp/ShpUtil.h"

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

} // namespace tinshp
