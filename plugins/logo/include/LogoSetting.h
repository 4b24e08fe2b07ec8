#pragma once

#include "CompositeContainer.h"
#include "EnumContainerT.h"
#include "ImageSettingContainer.h"

#include <QImage>
#include <QSize>

class QPaintDevice;

// The logo's setting: its image size and its placement over the view.
class LogoSetting : public CompositeContainer {
public:
    enum ImageSize { Small = 0, Standard = 1, Large = 2 };

    // Draws the logo image of the setting's current size.
    class ImageBuilder : public ImageSettingContainer::ImageBuilder {
    public:
        explicit ImageBuilder(LogoSetting* setting);
        ~ImageBuilder() override;

        bool build(QPaintDevice* device) override;
        QSize size() override;

    private:
        QImage image() const;

        LogoSetting* m_setting;
    };

    LogoSetting();
    LogoSetting(const LogoSetting& setting);
    ~LogoSetting() override;

    LogoSetting& operator=(const LogoSetting& setting);
    // Copies the values of another LogoSetting; a container of another class
    // leaves this setting unchanged.
    XmlAttributeContainer& operator=(const XmlAttributeContainer& c) override;

    EnumContainerT<ImageSize> imageSize;
    ImageSettingContainer imageSetting;

private:
    void setupImageSetting();

    ImageBuilder* m_imageBuilder;
};
