/*
 * Joins the logo's size and its placement in one container and supplies the image through a
 * builder. The builder reads imageSize each time it is asked, so a new size takes effect at the
 * next build without further notice. Each setting owns a builder that points back to it.
 */
#include "LogoSetting.h"

#include <QPainter>
#include <QString>

namespace {

const char* const kImagePath = ":/libs/dataitem/logo/images/logo_%0.png";

} // namespace

LogoSetting::LogoSetting()
    : CompositeContainer(), imageSize("imageSize", Standard), imageSetting(), m_imageBuilder(new ImageBuilder(this))
{
    setupImageSetting();
}

// The copy makes its own builder: a shared one would draw the other setting's size and be deleted
// twice. copyValue comes last so that the copied values replace the defaults from
// setupImageSetting.
LogoSetting::LogoSetting(const LogoSetting& setting)
    : CompositeContainer(setting), imageSize("imageSize", Standard), imageSetting(),
      m_imageBuilder(new ImageBuilder(this))
{
    setupImageSetting();
    CompositeContainer::copyValue(setting);
}

LogoSetting::~LogoSetting() { delete m_imageBuilder; }

void LogoSetting::setupImageSetting()
{
    setContainers({&imageSize, &imageSetting});
    imageSetting.position = static_cast<int>(ImageSettingContainer::Position::BottomRight); // 7
    imageSetting.horizontalMargin = 0.01;
    imageSetting.verticalMargin = 0.01;
    imageSetting.fixSize = true;
    imageSetting.setAutoSizeForced(true);
    imageSetting.setNegativePositionForbidden(true);
    imageSetting.setImageBuilder(m_imageBuilder);
}

LogoSetting& LogoSetting::operator=(const LogoSetting& setting)
{
    CompositeContainer::copyValue(setting);
    return *this;
}

XmlAttributeContainer& LogoSetting::operator=(const XmlAttributeContainer& c)
{
    auto setting = dynamic_cast<const LogoSetting*>(&c);
    if (setting != nullptr) {
        CompositeContainer::copyValue(*setting);
    }
    return *this;
}

// image builder

LogoSetting::ImageBuilder::ImageBuilder(LogoSetting* setting) : m_setting(setting) {}

LogoSetting::ImageBuilder::~ImageBuilder() {}

QImage LogoSetting::ImageBuilder::image() const
{
    QString size;
    switch (m_setting->imageSize.value()) {
    case Small: size = "40"; break;
    case Standard: size = "80"; break;
    case Large: size = "160"; break;
    default: break; // an unknown code names no image
    }
    // Standard gives "logo_80.png". An unknown size leaves the number out, and the image is null
    // if no such file exists.
    return QImage(QString(kImagePath).replace("%0", size));
}

bool LogoSetting::ImageBuilder::build(QPaintDevice* device)
{
    const QImage img = image();
    if (img.isNull()) {
        // A missing image counts as success with nothing drawn, in line with the size of 0 x 0
        // that size() reports.
        return true;
    }
    QPainter painter(device);
    painter.drawImage(0, 0, img);
    return true;
}

QSize LogoSetting::ImageBuilder::size()
{
    const QImage img = image();
    return img.isNull() ? QSize(0, 0) : img.size();
}
