#pragma once

#include "mvc/core/ModelItem.h"

#include <memory>

namespace gdalimg {
class GdalImage;
}

namespace landforge {

// A georeferenced background image: its source file name (also its caption)
// and the image with its placement. Its data file name is set by the caller.
// Drawing, placement editing and saving of the image are not done yet.
class BackgroundImageItem : public mvc::core::ModelItem {
    Q_OBJECT

public:
    BackgroundImageItem(const QString& filename, gdalimg::GdalImage* image, mvc::core::ModelItem* parent);
    ~BackgroundImageItem() override;

    const QString& filename() const;
    gdalimg::GdalImage* image() const;

private:
    QString m_filename;
    std::unique_ptr<gdalimg::GdalImage> m_image;
};

} // namespace landforge
