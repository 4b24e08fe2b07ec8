/*
 * Implements the placement of an image, the image that carries it and the loader's exception. A
 * placement read from XML is repaired in load(), so that pixelToWorld() gets finite numbers and a
 * positive scale from it. GdalImage keeps pixels, placement and the flag telling whether the
 * placement was given at construction.
 */
#include "gdalimg/GdalImage.h"
#include "gdalimg/GdalImageLoadError.h"
#include "gdalimg/GdalImageSetting.h"

#include <cmath>

namespace gdalimg {

// The base is built before the members, so it receives only their addresses here; their names and
// defaults follow.
GdalImageSetting::GdalImageSetting()
    : CompositeContainer({&position, &angle, &scale}), position{"position", QPointF(0, 0)}, angle{"angle", 0.0},
      scale{"scale", 1.0}
{}

// Delegates to the default constructor so that the base refers to this object's own members, not
// to those of the source.
GdalImageSetting::GdalImageSetting(const GdalImageSetting& setting) : GdalImageSetting()
{
    setPrefix(setting.prefix());
    copyValue(setting);
}

GdalImageSetting::~GdalImageSetting() {}

GdalImageSetting& GdalImageSetting::operator=(const GdalImageSetting& setting)
{
    copyValue(setting);
    return *this;
}

guimisc::xml::XmlAttributeContainer& GdalImageSetting::operator=(const XmlAttributeContainer& c)
{
    copyValue(c);
    return *this;
}

void GdalImageSetting::load(const QDomElement& node)
{
    CompositeContainer::load(node);
    QPointF p = position.value();
    // One bad coordinate resets both: "nan,5" becomes (0, 0), not (0, 5).
    if (!std::isfinite(p.x()) || !std::isfinite(p.y())) {
        position = QPointF(0, 0);
    }
    if (!std::isfinite(angle.value())) {
        angle = 0.0;
    }
    // This test must come first: NaN compares false with scaleMin and would pass the next one. A
    // scale of 0 or -2 becomes scaleMin.
    if (!std::isfinite(scale.value())) {
        scale = 1.0;
    } else if (scale.value() < scaleMin) {
        scale = scaleMin;
    }
}

QPointF GdalImageSetting::pixelToWorld(double i, double j) const
{
    double a = angle.value() / 180 * M_PI;
    double c = std::cos(a);
    double s = std::sin(a);
    double sc = scale.value();
    // i * R(1, 0) + j * R(0, -1)
    double dx = i * c + j * s;
    // The minus turns rows that run downwards into a y that grows upwards. With position (1000,
    // 2000), scale 2 and angle 0, corner (20, 10) gives dx 20 and dy -10, so (1040, 1980).
    double dy = i * s - j * c;
    return QPointF(position.value().x() + sc * dx, position.value().y() + sc * dy);
}

GdalImage::GdalImage(const QImage& image) : m_image(image), m_setting(), m_settingLoaded{false} {}

GdalImage::GdalImage(const QImage& image, const GdalImageSetting& setting)
    : m_image(image), m_setting(setting), m_settingLoaded{true}
{}

GdalImage::GdalImage(const GdalImage& image)
    : m_image(image.m_image), m_setting(image.m_setting), m_settingLoaded{image.m_settingLoaded}
{}

GdalImage::~GdalImage() {}

GdalImage& GdalImage::operator=(const GdalImage& image)
{
    m_image = image.m_image;
    m_setting = image.m_setting;
    m_settingLoaded = image.m_settingLoaded;
    return *this;
}

const QImage& GdalImage::image() const { return m_image; }

void GdalImage::setImage(const QImage& image) { m_image = image; }

const GdalImageSetting& GdalImage::setting() const { return m_setting; }

// Leaves isSettingLoaded() as it was, so a placement set later does not count as one that came
// with the image.
void GdalImage::setSetting(const GdalImageSetting& setting) { m_setting = setting; }

bool GdalImage::isSettingLoaded() const { return m_settingLoaded; }

GdalImageLoadError::GdalImageLoadError(const std::string& message) : std::runtime_error(message) {}

GdalImageLoadError::~GdalImageLoadError() {}

} // namespace gdalimg
