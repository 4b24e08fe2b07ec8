#pragma once

// What a geodata shape is drawn with: colour, line width and opacity, and
// the polygon and polyline forms with their opacity defaults.

#include "guimisc/xml/ColorContainer.h"
#include "guimisc/xml/CompositeContainer.h"
#include "guimisc/xml/IntContainer.h"
#include "guimisc/xml/OpacityContainer.h"

namespace landforge {

// Colour, line width and opacity of a geodata shape; the opacity default is
// the one the shape kind starts with.
class GeoDataShapeSetting : public guimisc::xml::CompositeContainer {
public:
    explicit GeoDataShapeSetting(int opacityDefault);
    GeoDataShapeSetting(const GeoDataShapeSetting& other);
    GeoDataShapeSetting& operator=(const GeoDataShapeSetting& other);
    ~GeoDataShapeSetting() override;

    guimisc::xml::ColorContainer color;
    guimisc::xml::IntContainer lineWidth;
    guimisc::xml::OpacityContainer opacity;
};

class GeoDataPolygonSetting : public GeoDataShapeSetting {
public:
    GeoDataPolygonSetting();
    ~GeoDataPolygonSetting() override;
};

class GeoDataPolylineSetting : public GeoDataShapeSetting {
public:
    GeoDataPolylineSetting();
    ~GeoDataPolylineSetting() override;
};

} // namespace landforge
