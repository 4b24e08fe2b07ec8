#pragma once

#include "ShpReader.h"

namespace tin {
namespace core {
class Polyline;
} // namespace core
} // namespace tin

namespace tinshp {

class TINSHP_EXPORT ShpPolylineReader : public ShpReader {
public:
    ~ShpPolylineReader() override;
    // All parts of the record as one vertex list, repeats within
    // LOCATION_DELTA dropped; a null or unreadable record gives an empty
    // polyline. The caller owns the result.
    tin::core::Polyline* getPolyline(int index);
};

} // namespace tinshp
