#pragma once

#include "ShpWriter.h"

namespace tin {
namespace core {
class Polygon;
} // namespace core
} // namespace tin

namespace tinshp {

class TINSHP_EXPORT ShpPolygonWriter : public ShpWriter {
public:
    ~ShpPolygonWriter() override;
    // Creates a polygon shapefile.
    bool open(const std::string& path);
    // Appends the polygon as one ring, closed by repeating its first point
    // and turned clockwise. Throws std::out_of_range, writing nothing, for a
    // polygon without points.
    void writePolygon(int id, tin::core::Polygon* polygon);

private:
    SHPObject* getSHPObject(int id, tin::core::Polygon* polygon);
};

} // namespace tinshp
