/*
 * Builds the colour, line width and opacity containers of a shape's drawing setting and registers
 * them with the composite base; the polygon and polyline forms differ only in the opacity default
 * they pass.
 */
#include "geodata/GeoDataShapeSetting.h"

#include "guimisc/xml/XmlSupport.h"

namespace landforge {

GeoDataShapeSetting::GeoDataShapeSetting(int opacityDefault)
    : color(QStringLiteral("color"), QColor(Qt::black)), lineWidth(QStringLiteral("lineWidth"), 1),
      opacity(opacityDefault)
{
    setContainers({&color, &lineWidth, &opacity});
}

GeoDataShapeSetting::GeoDataShapeSetting(const GeoDataShapeSetting& other)
    : CompositeContainer(), color(other.color), lineWidth(other.lineWidth), opacity(other.opacity)
{
    // The base is default constructed here, so this object registers pointers to its own members,
    // not to those of other.
    setContainers({&color, &lineWidth, &opacity});
}

GeoDataShapeSetting& GeoDataShapeSetting::operator=(const GeoDataShapeSetting& other)
{
    copyValue(other);
    return *this;
}

GeoDataShapeSetting::~GeoDataShapeSetting() = default;

GeoDataPolygonSetting::GeoDataPolygonSetting() : GeoDataShapeSetting(50) {}
GeoDataPolygonSetting::~GeoDataPolygonSetting() = default;

GeoDataPolylineSetting::GeoDataPolylineSetting() : GeoDataShapeSetting(guimisc::xml::OpacityContainer::DEFAULT_VALUE) {}
GeoDataPolylineSetting::~GeoDataPolylineSetting() = default;

} // namespace landforge
