/*
 * Implements one placed raster image: its pixels, its position, scale and angle, and its drawing
 * in the main view. A new image without a georeference gets a placement derived from the model's
 * extent. In a project, name and placement go into the main XML while the pixels go into a
 * separate PNG, so loading the XML must come first: it creates the image object that the pixels
 * are then put into. Visibility is a flag of the view object, and changing it through the item
 * also requests a repaint.
 */
#include "images/BackgroundImageItem.h"

#include "images/BackgroundImageItemController.h"

#include "common/exception/RuntimeException.h"
#include "gdalimg/GdalImage.h"
#include "gdalimg/GdalImageSetting.h"
#include "mvc/core/Model.h"
#include "mvc/core/UserQuestions.h"
#include "mvc/core/View.h"

#include <QDomElement>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cmath>

namespace landforge {

// Fits the image's width to the model's width: a box 500 wide and an image of 1000 pixels give a
// scale of 0.5. The image's height is not considered, so a tall image may reach beyond the box.
gdalimg::GdalImageSetting automaticSetting(const QRectF& modelBox, const QSize& imageSize)
{
    gdalimg::GdalImageSetting setting;
    setting.angle = 0.0;
    // Without any extent there is nothing to fit to, so one pixel becomes one unit.
    if (modelBox.width() == 0 && modelBox.height() == 0) {
        setting.position = QPointF(0, imageSize.height());
        setting.scale = 1.0;
        return setting;
    }
    setting.position = QPointF(modelBox.left(), modelBox.top());
    // A model that is a vertical line has no width; its height then serves as the extent, and the
    // scale does not become zero.
    const double extent = modelBox.width() != 0 ? modelBox.width() : modelBox.height();
    double scale = imageSize.width() > 0 ? extent / imageSize.width() : 1.0;
    if (!std::isfinite(scale)) {
        scale = 1.0;
    }
    setting.scale = std::max(scale, gdalimg::GdalImageSetting::scaleMin);
    return setting;
}

// Returns the axis-parallel box around the placed image. All four corners are needed because
// rotation can make any of them the extreme one: 100 x 50 pixels at scale 2 cover 200 x 100
// unturned, but 100 x 200 after a quarter turn.
QRectF placedImageBox(const gdalimg::GdalImageSetting& setting, const QSize& imageSize)
{
    const double w = imageSize.width();
    const double h = imageSize.height();
    const QPointF corners[] = {setting.pixelToWorld(0, 0), setting.pixelToWorld(w, 0), setting.pixelToWorld(0, h),
                               setting.pixelToWorld(w, h)};
    double xmin = corners[0].x(), xmax = xmin, ymin = corners[0].y(), ymax = ymin;
    for (const QPointF& c : corners) {
        xmin = std::min(xmin, c.x());
        xmax = std::max(xmax, c.x());
        ymin = std::min(ymin, c.y());
        ymax = std::max(ymax, c.y());
    }
    return QRectF(xmin, ymin, xmax - xmin, ymax - ymin);
}

// Takes ownership of the image, which may be null, as in the delegating constructor used for
// project loading. A setting read with the image is kept; otherwise one is computed here, and an
// item without a model falls back to an empty box.
BackgroundImageItem::BackgroundImageItem(const QString& filename, gdalimg::GdalImage* image,
                                         mvc::core::ModelItem* parent)
    : ModelItem(QIcon(QStringLiteral(":/images/iconImage.png")), filename, parent, Deletable | Reorderable)
{
    impl_.filename = filename;
    impl_.image.reset(image);
    if (image && !image->isSettingLoaded()) {
        mvc::core::Model* m = model();
        const QRectF box = m ? m->boundingBox() : QRectF();
        image->setSetting(automaticSetting(box, image->image().size()));
    }
}

BackgroundImageItem::BackgroundImageItem(mvc::core::ModelItem* parent) : BackgroundImageItem(QString(), nullptr, parent)
{}

BackgroundImageItem::~BackgroundImageItem() = default;

QString BackgroundImageItem::filename() const { return impl_.filename; }

gdalimg::GdalImage* BackgroundImageItem::image() const { return impl_.image.get(); }

// Sets the name of the PNG beside the project, for example background3.png for 3. It is separate
// from impl_.filename, which keeps the name shown to the user.
void BackgroundImageItem::setExternalFileIndex(unsigned n)
{
    setFilename(QStringLiteral("background%1.png").arg(n).toStdString());
}

// The cast is unchecked and holds because buildController creates exactly this type; the same goes
// for imageView and buildView. Changing either builder means changing the cast too.
BackgroundImageItemController* BackgroundImageItem::itemController() const
{
    return static_cast<BackgroundImageItemController*>(controller());
}

BackgroundImageItemView* BackgroundImageItem::imageView() const
{
    return static_cast<BackgroundImageItemView*>(view());
}

bool BackgroundImageItem::isImageVisible() const { return imageView()->isVisible(); }

void BackgroundImageItem::showImage()
{
    imageView()->show();
    repaintMainView();
}

void BackgroundImageItem::toggleImageVisible()
{
    imageView()->toggleVisible();
    repaintMainView();
}

// Without a model or a view the repaint is skipped, but the visibility flag set by the caller
// remains and applies at the next painting.
void BackgroundImageItem::repaintMainView() const
{
    mvc::core::Model* m = model();
    if (m && m->view()) {
        m->view()->updateView();
    }
}

QString BackgroundImageItem::itemTypeName() const { return tr("background image"); }

void BackgroundImageItem::doLoadFromProjectMainFile(const QDomElement& element)
{
    impl_.filename.load(element);
    browserItem()->setText(impl_.filename);
    // An image object with null pixels is created so that the placement has somewhere to live
    // until loadExternalData supplies the pixels.
    if (!impl_.image) {
        impl_.image = std::make_unique<gdalimg::GdalImage>(QImage());
    }
    gdalimg::GdalImageSetting setting;
    setting.load(element);
    impl_.image->setSetting(setting);
}

void BackgroundImageItem::doSaveToProjectMainFile(QXmlStreamWriter* writer)
{
    impl_.filename.save(writer);
    if (impl_.image) {
        impl_.image->setting().save(writer);
    }
}

void BackgroundImageItem::loadExternalData(const std::string& path)
{
    const QString file = QString::fromStdString(path);
    QImageReader reader(file);
    const QImage loaded = reader.read();
    // On a failed read this stores a null image, which doPaintMainView skips.
    if (impl_.image) {
        impl_.image->setImage(loaded);
    }
    if (loaded.isNull()) {
        // The item keeps its name and placement; the user learns which file
        // is missing instead of losing the image silently at the next save.
        questions().warning(tr("Warning"), tr("The background image file %1 could not be read: %2")
                                               .arg(QFileInfo(file).fileName(), reader.errorString()));
    }
}

// Writes PNG whatever format was imported. The placement is not part of this file;
// doSaveToProjectMainFile writes it.
void BackgroundImageItem::saveExternalData(const std::string& path)
{
    if (!impl_.image) {
        return;
    }
    const QImage& image = impl_.image->image();
    if (!image.save(QString::fromStdString(path), "PNG")) {
        throw common::exception::RuntimeException("The background image file " + path + " could not be written.");
    }
}

QRectF BackgroundImageItem::myBoundingBox() const
{
    if (!impl_.image) {
        return QRectF();
    }
    return placedImageBox(impl_.image->setting(), impl_.image->image().size());
}

mvc::core::ModelItemView* BackgroundImageItem::buildView() const { return new BackgroundImageItemView(this); }

mvc::core::ModelItemController* BackgroundImageItem::buildController() const
{
    return new BackgroundImageItemController(this);
}

BackgroundImageItemView::BackgroundImageItemView(const BackgroundImageItem* item) : ModelItemViewT(item) {}

BackgroundImageItemView::~BackgroundImageItemView() = default;

bool BackgroundImageItemView::isVisible() const { return !m_hidden; }

void BackgroundImageItemView::show() { m_hidden = false; }

void BackgroundImageItemView::toggleVisible() { m_hidden = !m_hidden; }

// Draws the visible part of the image through a transform from image pixels to widget pixels,
// after cheap tests have ruled out images that are hidden, empty or outside the painted area.
void BackgroundImageItemView::doPaintMainView(QPainter* painter, const QTransform&, const QRectF& paintRect) const
{
    const gdalimg::GdalImage* image = item()->image();
    mvc::core::View* v = view();
    if (m_hidden || !image || !v || image->image().isNull()) {
        return;
    }
    if (!item()->boundingBox().intersects(paintRect)) {
        return;
    }
    const gdalimg::GdalImageSetting& s = image->setting();
    // QTransform applies the last call first: a pixel is turned about the image's top-left corner,
    // scaled, then moved to the widget position of that corner. Angles of image and view add up,
    // so 30 and 10 degrees give rotate(-40), which is counterclockwise on screen because widget y
    // points down.
    QTransform t;
    t.translate(v->conv(s.position.value()).x(), v->conv(s.position.value()).y());
    t.scale(s.scale * v->scale(), s.scale * v->scale());
    t.rotate(-(s.angle + v->angleDegree()));
    // Only the pixels that reach the widget are handed to the painter: the
    // widget's rectangle taken back to image pixels, whole pixels around it.
    bool invertible = false;
    const QTransform back = t.inverted(&invertible);
    if (!invertible) {
        return;
    }
    // With a rotated image or view, mapRect returns the box around the turned widget rectangle, so
    // somewhat more pixels than strictly visible are included.
    const QRectF inImage = back.mapRect(QRectF(v->rect()));
    const QRect all = image->image().rect();
    // Clamping happens in double, before the cast: at extreme zoom the mapped coordinates can
    // exceed the range of int, and converting them first would be undefined.
    auto clamp = [](double value, int low, int high) {
        return static_cast<int>(std::max<double>(low, std::min<double>(high, value)));
    };
    // Edges are widened outward and by one more pixel as a margin: a visible span from 10.4 to
    // 20.2 gives x1 = 9 and x2 = 22, so 13 columns are drawn.
    const int x1 = clamp(std::floor(inImage.left()) - 1, 0, all.width());
    const int y1 = clamp(std::floor(inImage.top()) - 1, 0, all.height());
    const int x2 = clamp(std::ceil(inImage.right()) + 1, 0, all.width());
    const int y2 = clamp(std::ceil(inImage.bottom()) + 1, 0, all.height());
    const QRect source(x1, y1, x2 - x1, y2 - y1);
    // If the widget lies beside the image, both edges clamp to the same value. The empty rectangle
    // must not reach drawImage, which takes a zero size to mean everything up to the bottom-right
    // corner.
    if (source.isEmpty()) {
        return;
    }
    painter->save();
    // Replaces the painter's transform instead of combining with it, since t already leads to
    // widget pixels; save and restore give the next item its transform back.
    painter->setTransform(t);
    // The target point is the source's own top-left in image pixels, so the cropped part lands
    // where it would in the whole image.
    painter->drawImage(QPointF(source.topLeft()), image->image(), QRectF(source));
    painter->restore();
}

} // namespace landforge
