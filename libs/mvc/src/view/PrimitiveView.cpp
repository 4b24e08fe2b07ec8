/*
 * Shows a picture through a world-to-pixel transform that the user moves and zooms with the mouse.
 * Center, scales and angle are the inputs; updateTransform() turns them into m_transform, which
 * conv(), rconv() and painting read, so the setters need a following updateView() to show. During
 * a drag the last picture is redrawn under the changed transform, and a fresh one is drawn after
 * the release.
 */
#include "mvc/view/PrimitiveView.h"

#include "mvc/core/View.h"
#include "mvc/util/ErrorReport.h"
#include "vec/Vector2D.h"

#include <QMouseEvent>
#include <QWheelEvent>

#include <cmath>

namespace mvc {
namespace view {

PrimitiveView::PrimitiveView(QWidget* parent)
    : QWidget(parent), m_zoomCursor(QPixmap(QStringLiteral(":/libs/mvc/images/cursorZoom.png"))),
      m_moveCursor(QPixmap(QStringLiteral(":/libs/mvc/images/cursorMove.png")))
{
    if (objectName().isEmpty()) {
        setObjectName(QStringLiteral("PrimitiveView"));
    }
    // Move events now arrive without a pressed button too, which is why viewMouseMoveEvent()
    // returns early outside a drag.
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    // Gives m_transform a value before the first paint. An override of modifyTransform() in a
    // derived view is not reached from this constructor.
    updateTransform();
}

PrimitiveView::~PrimitiveView() = default;

QPointF PrimitiveView::conv(const QPointF& world) const { return m_transform.map(world); }

// inverted() yields the identity for a singular matrix, so the scales have to be non-zero for a
// meaningful world point.
QPointF PrimitiveView::rconv(const QPointF& pixel) const { return m_transform.inverted().map(pixel); }

QRectF PrimitiveView::drawnArea() const { return core::View::drawnArea(*this, m_transform, QPointF(0, 0)); }

void PrimitiveView::updateView()
{
    updateTransform();
    update();
}

double PrimitiveView::scale() const { return m_scale; }
void PrimitiveView::setScale(double scale) { m_scale = scale; }
QPointF PrimitiveView::centerPoint() const { return m_centerPoint; }
void PrimitiveView::setCenterPoint(const QPointF& center) { m_centerPoint = center; }
void PrimitiveView::setRelativeScaleX(double scale) { m_relativeScaleX = scale; }
void PrimitiveView::setRelativeScaleY(double scale) { m_relativeScaleY = scale; }
double PrimitiveView::angleDegree() const { return m_angle; }
void PrimitiveView::setAngleDegree(double) {}
QTransform PrimitiveView::transform() const { return m_transform; }
QPoint PrimitiveView::rightClickPos() const { return m_rightClickPos; }
bool PrimitiveView::inViewOperation() const { return m_zooming || m_moving; }

QTransform PrimitiveView::modifyTransform() { return QTransform(); }

void PrimitiveView::updateTransform()
{
    // Qt applies the left factor first, so modifyTransform() acts on the result of the view
    // transform.
    m_transform = core::View::getTransform(size(), m_centerPoint - m_localOrigin, m_scale * m_relativeScaleX,
                                           m_scale * m_relativeScaleY, m_angle, false) *
                  modifyTransform();
    // Emitted after m_transform is set, so a listener that calls drawnArea() gets the new area.
    emit drawnAreaChanged();
}

void PrimitiveView::viewMousePressEvent(QMouseEvent* event)
{
    m_pressPos = event->pos();
    // Compares the whole modifier set: Ctrl with Shift starts no drag.
    if (event->modifiers() == Qt::ControlModifier) {
        if (event->button() == Qt::LeftButton) {
            m_moving = true;
            setCursor(m_moveCursor);
            return;
        }
        if (event->button() == Qt::MiddleButton) {
            m_zooming = true;
            setCursor(m_zoomCursor);
            return;
        }
    }
    if (event->button() == Qt::RightButton) {
        m_rightClickPos = event->pos();
    }
}

void PrimitiveView::viewMouseMoveEvent(QMouseEvent* event)
{
    if (!m_zooming && !m_moving) {
        return;
    }
    const QPoint pos = event->pos();
    if (m_zooming) {
        // Moving up 100 pixels multiplies the scale by e, about 2.72, and moving down divides it
        // likewise. The factors of small steps multiply to that of the whole way, and the scale
        // stays positive.
        m_scale *= std::exp((m_pressPos.y() - pos.y()) * 0.01);
    } else {
        // Turns pixels into world units: 20 pixels to the right at scale 2 and relative scale 1
        // are 10 units, and the center moves 10 to the left so that the content follows the
        // pointer. The y difference is reversed because pixels count downwards.
        const double vx = (pos.x() - m_pressPos.x()) / m_relativeScaleX / m_scale;
        const double vy = (m_pressPos.y() - pos.y()) / m_relativeScaleY / m_scale;
        vec::Vector2D v(vx, vy);
        v.rotate(-m_angle);
        m_centerPoint -= QPointF(v.x(), v.y());
    }
    // The next move is measured from here; otherwise the way covered so far would be added again.
    m_pressPos = pos;
    updateTransform();
    update();
}

void PrimitiveView::viewMouseReleaseEvent(QMouseEvent*)
{
    if (!m_zooming && !m_moving) {
        return;
    }
    // Cleared before the repaint is requested, since paintEvent() draws a new picture just when no
    // drag is running.
    m_zooming = false;
    m_moving = false;
    setCursor(Qt::ArrowCursor);
    updateTransform();
    update();
}

void PrimitiveView::viewWheelEvent(QWheelEvent* event)
{
    const int delta = event->angleDelta().y();
    // The size of the turn does not matter, just its sign; a purely horizontal turn has 0 here and
    // keeps the scale.
    if (delta < 0) {
        m_scale /= 2;
    } else if (delta > 0) {
        m_scale *= 2;
    }
    updateTransform();
    update();
}

// Derived views draw and transform in virtual operations that may throw;
// nothing may leave a Qt event handler.
void PrimitiveView::mousePressEvent(QMouseEvent* event)
{
    util::ErrorReport::guard(window(), [&] { viewMousePressEvent(event); });
}

void PrimitiveView::mouseReleaseEvent(QMouseEvent* event)
{
    util::ErrorReport::guard(window(), [&] { viewMouseReleaseEvent(event); });
}

void PrimitiveView::mouseMoveEvent(QMouseEvent* event)
{
    util::ErrorReport::guard(window(), [&] { viewMouseMoveEvent(event); });
}

void PrimitiveView::wheelEvent(QWheelEvent* event)
{
    util::ErrorReport::guard(window(), [&] { viewWheelEvent(event); });
}

void PrimitiveView::paintEvent(QPaintEvent*)
{
    if (!inViewOperation()) {
        // Belongs to the transform the picture is drawn with, so both are renewed together. If
        // drawModel() throws, the former picture stays.
        m_cachedInverse = m_transform.inverted();
        util::ErrorReport::guard(window(), [&] { m_cachedPicture = drawModel(); });
    }
    // The product leads from old pixels through the world to new pixels: the identity outside a
    // drag, and a stretch by 1.5 if the scale went from 2 to 3 since the picture was drawn.
    core::View::paintEvent(this, m_cachedPicture, QColor(Qt::darkGray), m_cachedInverse * m_transform);
}

QPixmap PrimitiveView::drawModel()
{
    // At least one pixel each way, as a pixmap of no size is null and cannot be painted on.
    QPixmap picture(size().expandedTo(QSize(1, 1)));
    picture.fill(Qt::darkGray);
    return picture;
}

} // namespace view
} // namespace mvc
