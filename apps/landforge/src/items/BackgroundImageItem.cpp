#include "items/BackgroundImageItem.h"

#include "gdalimg/GdalImage.h"

namespace landforge {

BackgroundImageItem::BackgroundImageItem(const QString& filename, gdalimg::GdalImage* image,
                                         mvc::core::ModelItem* parent)
    : ModelItem(QIcon(QStringLiteral(":/images/iconImage.png")), filename, parent, 0), m_filename(filename),
      m_image(image)
{}

BackgroundImageItem::~BackgroundImageItem() = default;

const QString& BackgroundImageItem::filename() const { return m_filename; }

gdalimg::GdalImage* BackgroundImageItem::image() const { return m_image.get(); }

} // namespace landforge
