#pragma once

#include "ShpReader.h"

namespace tin {
namespace core {
class Polygon;
} // namespace core
} // namespace tin

namespace tinshp {

class TINSHP_EXPORT ShpPolygonReader : public ShpReader {
public:
    ~ShpPolygonReader() override;
    // All parts of the record as one vertex list, ring closing vertices
    // included, repeats within LOCATION_DELTA dropped; a null or unreadable
    // record gives an empty polygon. The caller owns the result.
    tin::core::Polygon* getPolygon(int index);
};

} // namespace tinshp
