#pragma once

// A background image of a project window: the source file's name, the
// pixels with their placement, the image file of the project
// ("background%1.png") and the view that draws it on the main view.

#include "guimisc/xml/StringContainer.h"
#include "mvc/core/ModelItem.h"
#include "mvc/core/ModelItemView.h"

#include <QRectF>
#include <QSize>

#include <memory>

namespace gdalimg {
class GdalImage;
class GdalImageSetting;
} // namespace gdalimg

namespace landforge {

class BackgroundImageItemController;
class BackgroundImageItemView;

class BackgroundImageItem : public mvc::core::ModelItem {
    Q_OBJECT

public:
    // Takes over the image, which may be null. An image without a placement
    // of its own is placed automatically against the model's box.
    BackgroundImageItem(const QString& filename, gdalimg::GdalImage* image, mvc::core::ModelItem* parent);
    // Empty file name and no image: the project file fills them in.
    explicit BackgroundImageItem(mvc::core::ModelItem* parent);
    ~BackgroundImageItem() override;

    QString filename() const;
    gdalimg::GdalImage* image() const;
    // The project's image file becomes "background<n>.png".
    void setExternalFileIndex(unsigned n);

    BackgroundImageItemController* itemController() const;
    bool isImageVisible() const;
    void showImage();
    void toggleImageVisible();

    QString itemTypeName() const override;

private:
    void doLoadFromProjectMainFile(const QDomElement& element) override;
    void doSaveToProjectMainFile(QXmlStreamWriter* writer) override;
    void loadExternalData(const std::string& path) override;
    void saveExternalData(const std::string& path) override;
    QRectF myBoundingBox() const override;
    mvc::core::ModelItemView* buildView() const override;
    mvc::core::ModelItemController* buildController() const override;
    BackgroundImageItemView* imageView() const;
    void repaintMainView() const;

    struct Impl {
        guimisc::xml::StringContainer filename{QStringLiteral("filename")};
        std::unique_ptr<gdalimg::GdalImage> image;
    };
    Impl impl_;
};

// The placement of a new image of the size without a placement of its own,
// against the model's box: (0, height) at scale 1 for an empty box, else the
// image hangs below the box with the box's width (its height when the
// width is 0); never below the smallest scale.
gdalimg::GdalImageSetting automaticSetting(const QRectF& modelBox, const QSize& imageSize);

// The axis-parallel box of the placed image.
QRectF placedImageBox(const gdalimg::GdalImageSetting& setting, const QSize& imageSize);

class BackgroundImageItemView : public mvc::core::ModelItemViewT<BackgroundImageItem> {
public:
    explicit BackgroundImageItemView(const BackgroundImageItem* item);
    ~BackgroundImageItemView() override;

    bool isVisible() const;
    void show();
    void toggleVisible();

protected:
    void doPaintMainView(QPainter* painter, const QTransform& transform, const QRectF& paintRect) const override;

private:
    bool m_hidden = false;
};

} // namespace landforge
