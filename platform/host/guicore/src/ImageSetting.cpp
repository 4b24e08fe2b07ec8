/*
 * Places an image, such as a picture drawn by an image builder, over the view as a 2D actor and
 * lets the user drag it or edit its setting in a form. Position names the edge or corner the image
 * is tied to, and the margins are fractions of the view size. imageRect() turns these into pixels
 * and setImageTopLeft() turns a dragged pixel position back into margins, so the two must stay
 * inverse to each other. The controller changes the setting on mouse and resize events and calls
 * apply(), which rebuilds the actor's image and position. The widget only moves values between the
 * form and a setting.
 */
#include "GraphicsWindowDataItem.h"
#include "ImageSettingContainer.h"
#include "ImageSettingWidget.h"
#include "VTKGraphicsView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QImage>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QSpinBox>
#include <algorithm>
#include <cstring>
#include <vtkActor2D.h>
#include <vtkImageData.h>
#include <vtkImageMapper.h>
#include <vtkNew.h>
#include <vtkUnsignedCharArray.h>
#include <vtkPointData.h>

namespace {

using Position = ImageSettingContainer::Position;

// A corner satisfies two of these four tests, TopLeft being both left and top. A plain edge
// satisfies one, which leaves the image centred along the other axis.
bool isLeft(Position p) { return p == Position::TopLeft || p == Position::Left || p == Position::BottomLeft; }
bool isRight(Position p) { return p == Position::TopRight || p == Position::Right || p == Position::BottomRight; }
bool isTop(Position p) { return p == Position::TopLeft || p == Position::Top || p == Position::TopRight; }
bool isBottom(Position p) { return p == Position::BottomLeft || p == Position::Bottom || p == Position::BottomRight; }

// The image as VTK RGBA data, bottom row first.
vtkSmartPointer<vtkImageData> toVtkImage(const QImage& source)
{
    // This format has the bytes in the order R, G, B, A on every platform, as the four-component
    // VTK scalars need.
    const QImage image = source.convertToFormat(QImage::Format_RGBA8888);
    auto data = vtkSmartPointer<vtkImageData>::New();
    data->SetDimensions(image.width(), image.height(), 1);
    data->AllocateScalars(VTK_UNSIGNED_CHAR, 4);
    auto pixels = static_cast<unsigned char*>(data->GetScalarPointer());
    const size_t rowBytes = static_cast<size_t>(image.width()) * 4;
    for (int y = 0; y < image.height(); ++y) {
        // QImage starts at the top row and VTK at the bottom one, so rows are copied in reverse:
        // with a height of 3, VTK row 0 gets image row 2.
        std::memcpy(pixels + rowBytes * y, image.constScanLine(image.height() - 1 - y), rowBytes);
    }
    return data;
}

} // namespace

ImageSettingContainer::ImageBuilder::~ImageBuilder() {}

// container

ImageSettingContainer::ImageSettingContainer()
    : position("position", Position::BottomRight), horizontalMargin("horizontalMargin", 0.02),
      verticalMargin("verticalMargin", 0.02), fixSize("fixSize", true), width("width", 100), height("height", 100),
      m_controller(this)
{
    setContainers({&position, &horizontalMargin, &verticalMargin, &fixSize, &width, &height});
}

// The copy gets its own controller bound to itself, so dragging never changes c. The actor, the
// image builder and the two flags are not taken from c and have to be set on the copy if it needs
// them.
ImageSettingContainer::ImageSettingContainer(const ImageSettingContainer& c)
    : QObject(), CompositeContainer(c), position(c.position), horizontalMargin(c.horizontalMargin),
      verticalMargin(c.verticalMargin), fixSize(c.fixSize), width(c.width), height(c.height), m_controller(this)
{
    // Registers this object's own members; pointers to those of c would tie the copy to another
    // object.
    setContainers({&position, &horizontalMargin, &verticalMargin, &fixSize, &width, &height});
}

ImageSettingContainer::~ImageSettingContainer() {}

ImageSettingContainer& ImageSettingContainer::operator=(const ImageSettingContainer& c)
{
    copyValue(c);
    return *this;
}

XmlAttributeContainer& ImageSettingContainer::operator=(const XmlAttributeContainer& c)
{
    // a container of another class leaves the setting unchanged
    if (auto setting = dynamic_cast<const ImageSettingContainer*>(&c)) {
        copyValue(*setting);
    }
    return *this;
}

void ImageSettingContainer::setAutoSizeForced(bool forced) { m_autoSizeForced = forced; }

bool ImageSettingContainer::autoSizeForced() const { return m_autoSizeForced; }

void ImageSettingContainer::setNegativePositionForbidden(bool forbidden) { m_negativePositionForbidden = forbidden; }

bool ImageSettingContainer::negativePositionForbidden() const { return m_negativePositionForbidden; }

void ImageSettingContainer::setImageBuilder(ImageBuilder* builder) { m_imageBuilder = builder; }

ImageSettingContainer::ImageBuilder* ImageSettingContainer::imageBuilder() const { return m_imageBuilder; }

void ImageSettingContainer::setActor(vtkActor2D* actor) { m_actor = actor; }

vtkActor2D* ImageSettingContainer::actor() const { return m_actor; }

ImageSettingContainer::Controller* ImageSettingContainer::controller() { return &m_controller; }

// A forced size comes from the builder; without a builder the stored width and height apply even
// when forced. Negative stored values count as 0.
QSize ImageSettingContainer::imageSize() const
{
    if (m_autoSizeForced && m_imageBuilder != nullptr) {
        return m_imageBuilder->size();
    }
    return QSize(std::max(0, width.value()), std::max(0, height.value()));
}

// The result is in view pixels with the origin at the top left. For a 100 by 100 image at
// BottomRight with margins of 0.02 in an 800 by 600 view, x is 800 - 100 - 16 = 684 and y is 600 -
// 100 - 12 = 488.
QRect ImageSettingContainer::imageRect(const QSize& viewSize) const
{
    const QSize size = imageSize();
    const Position p = position.enumValue();
    const double w = viewSize.width(), h = viewSize.height();
    double x = (w - size.width()) / 2;
    if (isLeft(p)) {
        x = horizontalMargin.value() * w;
    } else if (isRight(p)) {
        x = w - size.width() - horizontalMargin.value() * w;
    }
    double y = (h - size.height()) / 2;
    if (isTop(p)) {
        y = verticalMargin.value() * h;
    } else if (isBottom(p)) {
        y = h - size.height() - verticalMargin.value() * h;
    }
    return QRect(QPoint(qRound(x), qRound(y)), size);
}

// Solves imageRect() for the margins: with the same 800 pixel wide view and 100 pixel wide image
// at the right, a left edge of 684 gives (800 - 100 - 684) / 800 = 0.02. On an axis where the
// image is centred the margin is left alone, so an image at Top moves only vertically. An empty
// view changes nothing, which avoids a division by zero.
void ImageSettingContainer::setImageTopLeft(const QPoint& topLeft, const QSize& viewSize)
{
    const QSize size = imageSize();
    const Position p = position.enumValue();
    const double w = viewSize.width(), h = viewSize.height();
    // A negative margin puts the image partly outside the view; when that is forbidden it is cut
    // to 0.
    auto limit = [this](double margin) { return m_negativePositionForbidden ? std::max(0.0, margin) : margin; };
    if (w > 0 && isLeft(p)) {
        horizontalMargin = limit(topLeft.x() / w);
    } else if (w > 0 && isRight(p)) {
        horizontalMargin = limit((w - size.width() - topLeft.x()) / w);
    }
    if (h > 0 && isTop(p)) {
        verticalMargin = limit(topLeft.y() / h);
    } else if (h > 0 && isBottom(p)) {
        verticalMargin = limit((h - size.height() - topLeft.y()) / h);
    }
}

void ImageSettingContainer::apply(VTKGraphicsView* view)
{
    if (m_actor == nullptr || view == nullptr) {
        return;
    }
    const QSize size = imageSize();
    // Stores the forced size, so that width and height hold what is really shown.
    if (m_autoSizeForced) {
        width = size.width();
        height = size.height();
    }
    QImage image;
    const QSize builderSize = m_imageBuilder != nullptr ? m_imageBuilder->size() : QSize();
    // A missing builder yields an invalid QSize, which also counts as empty, so build() is never
    // called without a builder or on an image without pixels.
    if (!builderSize.isEmpty() && !size.isEmpty()) {
        image = QImage(builderSize, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        m_imageBuilder->build(&image);
        // The builder draws at its own size and the result is stretched to the wanted size,
        // without keeping the aspect ratio.
        if (builderSize != size) {
            image = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        }
    } else {
        // nothing to show: one transparent pixel keeps the mapper valid
        image = QImage(1, 1, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
    }

    auto mapper = vtkImageMapper::SafeDownCast(m_actor->GetMapper());
    if (mapper == nullptr) {
        vtkNew<vtkImageMapper> newMapper;
        // A window of 255 around the level 127.5 covers 0 to 255, so the colours pass through
        // unchanged.
        newMapper->SetColorWindow(255);
        newMapper->SetColorLevel(127.5);
        m_actor->SetMapper(newMapper);
        // The actor holds a reference to the new mapper, so this pointer stays valid after
        // newMapper goes out of scope.
        mapper = newMapper;
    }
    mapper->SetInputData(toVtkImage(image));

    const QRect rect = imageRect(view->size());
    // VTK measures the actor's position from the bottom left of the view. In a view 600 high, a
    // 100 high image with its top at 488 goes to 600 - 488 - 100 = 12.
    m_actor->SetPosition(rect.left(), view->height() - rect.top() - image.height());
}

// controller

ImageSettingContainer::Controller::Controller(ImageSettingContainer* setting) : m_setting(setting) {}

void ImageSettingContainer::Controller::setItem(GraphicsWindowDataItem* item) { m_item = item; }

GraphicsWindowDataItem* ImageSettingContainer::Controller::item() const { return m_item; }

bool ImageSettingContainer::Controller::isDragging() const { return m_dragging; }

// Starts a drag only for the left button, inside the image, and while the item, if one is set, is
// visible.
void ImageSettingContainer::Controller::handleMousePressEvent(QMouseEvent* event, VTKGraphicsView* view, bool)
{
    if (event->button() != Qt::LeftButton || view == nullptr || (m_item != nullptr && !m_item->isVisible())) {
        return;
    }
    const QRect rect = m_setting->imageRect(view->size());
    if (!rect.contains(event->pos())) {
        return;
    }
    m_dragging = true;
    // Remembers where in the image it was grabbed, so it doesn't jump to the cursor. With the
    // image at (684, 488) and a press at (700, 500) the offset is (16, 12); moving to (650, 450)
    // then puts the image at (634, 438).
    m_grabOffset = event->pos() - rect.topLeft();
}

// Moves the image with the cursor but does not emit updated(), which is left to the release.
void ImageSettingContainer::Controller::handleMouseMoveEvent(QMouseEvent* event, VTKGraphicsView* view, bool noRender)
{
    if (!m_dragging || view == nullptr) {
        return;
    }
    m_setting->setImageTopLeft(event->pos() - m_grabOffset, view->size());
    update(view, noRender);
}

void ImageSettingContainer::Controller::handleMouseReleaseEvent(QMouseEvent* event, VTKGraphicsView* view,
                                                                bool noRender)
{
    if (!m_dragging || view == nullptr) {
        return;
    }
    m_setting->setImageTopLeft(event->pos() - m_grabOffset, view->size());
    m_dragging = false;
    update(view, noRender);
    // Emitted once per drag, after the final margins are stored, and also for a click that didn't
    // move the image.
    emit m_setting->updated();
}

void ImageSettingContainer::Controller::handleResize(QResizeEvent* event, VTKGraphicsView* view)
{
    const QSize oldSize = event->oldSize();
    // The first resize event of a widget has an old size of -1 by -1, from which no ratio can be
    // formed. Fixed and forced sizes are not scaled either.
    if (!m_setting->fixSize.value() && !m_setting->autoSizeForced() && oldSize.width() > 0) {
        // The width ratio is used for both dimensions to keep the image's proportions: from 800 to
        // 1200 pixels the ratio is 1.5, and a 100 by 50 image becomes 150 by 75.
        const double ratio = static_cast<double>(event->size().width()) / oldSize.width();
        m_setting->width = qRound(m_setting->width.value() * ratio);
        m_setting->height = qRound(m_setting->height.value() * ratio);
    }
    // Needed for a fixed size too, since the margins are fractions of the view and the position
    // shifts with it.
    m_setting->apply(view);
}

// With noRender set, the actor is up to date but drawing is left to the caller. The view must not
// be null, which the callers check.
void ImageSettingContainer::Controller::update(VTKGraphicsView* view, bool noRender)
{
    m_setting->apply(view);
    if (!noRender) {
        view->render();
    }
}

// widget

ImageSettingWidget::ImageSettingWidget(QWidget* parent)
    : QWidget(parent), m_positionComboBox(new QComboBox(this)), m_horizontalMarginSpinBox(new QDoubleSpinBox(this)),
      m_verticalMarginSpinBox(new QDoubleSpinBox(this)), m_fixSizeCheckBox(new QCheckBox(tr("Fix size"), this)),
      m_widthSpinBox(new QSpinBox(this)), m_heightSpinBox(new QSpinBox(this))
{
    // The order has to match the numbering of Position, because setSetting() and setting()
    // exchange the list index and the stored value directly.
    m_positionComboBox->addItems({tr("Top left"), tr("Top"), tr("Top right"), tr("Left"), tr("Right"),
                                  tr("Bottom left"), tr("Bottom"), tr("Bottom right")});
    for (QDoubleSpinBox* box : {m_horizontalMarginSpinBox, m_verticalMarginSpinBox}) {
        box->setRange(-1, 1);
        // With the default of two decimals the box would round a dragged margin of 0.0825 to 0.08,
        // which shifts the image by 2 pixels in a view 800 wide.
        box->setDecimals(6);
        box->setSingleStep(0.01);
    }
    for (QSpinBox* box : {m_widthSpinBox, m_heightSpinBox}) {
        box->setRange(0, 10000);
    }
    auto layout = new QFormLayout(this);
    layout->addRow(tr("Position"), m_positionComboBox);
    layout->addRow(tr("Horizontal margin"), m_horizontalMarginSpinBox);
    layout->addRow(tr("Vertical margin"), m_verticalMarginSpinBox);
    layout->addRow(m_fixSizeCheckBox);
    layout->addRow(tr("Width"), m_widthSpinBox);
    layout->addRow(tr("Height"), m_heightSpinBox);
}

ImageSettingWidget::~ImageSettingWidget() {}

void ImageSettingWidget::setSetting(ImageSettingContainer* setting)
{
    if (setting == nullptr) {
        return;
    }
    m_positionComboBox->setCurrentIndex(setting->position.value());
    m_horizontalMarginSpinBox->setValue(setting->horizontalMargin.value());
    m_verticalMarginSpinBox->setValue(setting->verticalMargin.value());
    m_fixSizeCheckBox->setChecked(setting->fixSize.value());
    m_widthSpinBox->setValue(setting->width.value());
    m_heightSpinBox->setValue(setting->height.value());
    // A forced size is dictated by the builder, so the fields for it are shown but can't be
    // edited.
    const bool sizeEditable = !setting->autoSizeForced();
    m_fixSizeCheckBox->setEnabled(sizeEditable);
    m_widthSpinBox->setEnabled(sizeEditable);
    m_heightSpinBox->setEnabled(sizeEditable);
    if (setting->negativePositionForbidden()) {
        // Raising the minimum also lifts a negative margin already in the box to 0.
        m_horizontalMarginSpinBox->setMinimum(0);
        m_verticalMarginSpinBox->setMinimum(0);
    }
}

// Builds a fresh setting that carries only the six values of the form. It has no link to the
// actor, builder or controller of the setting that was passed to setSetting().
ImageSettingContainer ImageSettingWidget::setting() const
{
    ImageSettingContainer s;
    s.position = m_positionComboBox->currentIndex();
    s.horizontalMargin = m_horizontalMarginSpinBox->value();
    s.verticalMargin = m_verticalMarginSpinBox->value();
    s.fixSize = m_fixSizeCheckBox->isChecked();
    s.width = m_widthSpinBox->value();
    s.height = m_heightSpinBox->value();
    return s;
}
