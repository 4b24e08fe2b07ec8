#pragma once

#include "ShpWriter.h"

#include <vector>

namespace tin {
namespace core {
class Polygon;
} // namespace core
} // namespace tin

namespace tinshp {

// Where the rings of a polygon's vertex list begin: a ring ends where a
// vertex comes back to the ring's first one and more vertices follow (the
// list of a polygon with holes, as a read gives it: the outer ring, then
// each inner ring, each closed). A list whose pieces would not all be rings
// of three vertices or more is one ring, {0}.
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
