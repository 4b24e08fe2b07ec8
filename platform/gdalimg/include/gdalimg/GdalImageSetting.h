#pragma once

#include "GdalimgExport.h"

#include <guimisc/xml/CompositeContainer.h>
#include <guimisc/xml/DoubleContainer.h>
#include <guimisc/xml/QPointFContainer.h>

namespace gdalimg {

// Placement of an image on the plane: the world position of its top-left
// corner, its angle in degrees (counter-clockwise) and its scale in world
// units per pixel. Pixel corner (i, j), i to the right and j downwards,
// lies at position + scale * (i * R(1, 0) + j * R(0, -1)), R the rotation
// by angle. Saved as the attributes "position", "angle" and "scale".
class GDALIMG_EXPORT GdalImageSetting : public guimisc::xml::CompositeContainer {
public:
    // The smallest allowed scale.
    static constexpr double scaleMin = 1.0e-6;

    GdalImageSetting();
    GdalImageSetting(const GdalImageSetting& setting);
    ~GdalImageSetting() override;

    GdalImageSetting& operator=(const GdalImageSetting& setting);
    XmlAttributeContainer& operator=(const XmlAttributeContainer& c) override;

    // Loads the attributes; values that cannot place an image (not finite,
    // scale below scaleMin) are replaced by the defaults or by scaleMin.
    void load(const QDomElement& node) override;

    // World point of the pixel corner (i, j).
    QPointF pixelToWorld(double i, double j) const;

    guimisc::xml::QPointFContainer position;
    guimisc::xml::DoubleContainer angle;
    guimisc::xml::DoubleContainer scale;
};

} // namespace gdalimg
