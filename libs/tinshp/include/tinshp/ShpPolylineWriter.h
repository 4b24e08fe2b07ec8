#pragma once

#include "ShpWriter.h"

namespace tin {
namespace core {
class Polyline;
} // namespace core
} // namespace tin

namespace tinshp {

class TINSHP_EXPORT ShpPolylineWriter : public ShpWriter {
public:
    ~ShpPolylineWriter() override;
    // Creates a polyline shapefile.
    bool open(const std::string& path);
    // Appends the polyline as a record of one part.
    void writePolyline(int id, tin::core::Polyline* polyline);

private:
    SHPObject* getSHPObject(int id, tin::core::Polyline* polyline);
};

} // namespace tinshp
