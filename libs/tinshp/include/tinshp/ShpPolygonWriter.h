#pragma once

#include "ShpWriter.h"

#include <vector>

namespace tin {
namespace core {
class Polygon;
} // namespace core
} // namespace tin

namespace tinshp {

// Where the rings of a polygon's vertex list begin
// (tin::core::polygonRingStarts): the outer ring, then each inner ring.
TINSHP_EXPORT std::vector<int> polygonRingStarts(const std::vector<tin::core::Point2D>& points);

class TINSHP_EXPORT ShpPolygonWriter : public ShpWriter {
public:
    ~ShpPolygonWriter() override;
    // Creates a polygon shapefile.
    bool open(const std::string& path);
    // Appends the polygon as one ring, closed by repeating its first point
    // and turned clockwise; a vertex list that comes back to its first
    // vertex and goes on (a polygon with holes, as a read gives it) is
    // written as its rings, the outer one clockwise and the inner ones
    // counter-clockwise. Throws std::out_of_range, writing nothing, for a
    // polygon without points.
    void writePolygon(int id, tin::core::Polygon* polygon);

private:
    SHPObject* getSHPObject(int id, tin::core::Polygon* polygon);
};

} // namespace tinshp
