#pragma once

#include "GdalimgExport.h"
#include "GdalImageSetting.h"

#include <QImage>

namespace gdalimg {

// The pixels of an image and their placement.
class GDALIMG_EXPORT GdalImage {
public:
    // Without a placement: the default setting, isSettingLoaded() false.
    explicit GdalImage(const QImage& image);
    // With a placement: isSettingLoaded() true.
    GdalImage(const QImage& image, const GdalImageSetting& setting);
    GdalImage(const GdalImage& image);
    ~GdalImage();

    GdalImage& operator=(const GdalImage& image);

    const QImage& image() const;
    void setImage(const QImage& image);

    const GdalImageSetting& setting() const;
    void setSetting(const GdalImageSetting& setting);

    // True when the placement came with the image (its file's georeference).
    bool isSettingLoaded() const;

private:
    QImage m_image;
    GdalImageSetting m_setting;
    bool m_settingLoaded;
};

} // namespace gdalimg
