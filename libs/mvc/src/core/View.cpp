/*
 * Shows the model in a widget and turns mouse, wheel and key input into view changes or calls to
 * the active helper or the selected item's controller. Centre, scale, angle and local origin
 * define m_transform, which updateTransform must rebuild after a change. repaintAfterChange does
 * that, lets the model prepare and requests a repaint, and paintEvent then draws the model into a
 * cached picture. During a Ctrl drag that picture is only shifted or scaled; the release asks for
 * a full redraw. World y points up, pixel y down.
 */
#include "mvc/core/View.h"

#include "mvc/core/Model.h"
#include "mvc/core/ModelItem.h"
#include "mvc/core/ModelItemController.h"
#include "mvc/core/ModelItemView.h"
#include "mvc/internal/ScaleBar.h"
#include "mvc/util/ErrorReport.h"
#include "vec/Vector2D.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygonF>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace mvc {

namespace internal {

ScaleBar computeScaleBar(const QRect& widgetRect, const QTransform& pixelToWorld)
{
    ScaleBar bar;
    const QPointF p1(widgetRect.right() - 20, widgetRect.bottom() - 20);
    const QPointF p0 = p1 - QPointF(50, 0);
    const QPointF w1 = pixelToWorld.map(p1);
    const QPointF w0 = pixelToWorld.map(p0);
    // World length of a 50 pixel stretch. The negated test below also catches NaN, for which b > 0
    // is false.
    const double b = std::abs(w0.x() - w1.x());
    if (!(b > 0) || !std::isfinite(b)) {
        return bar;
    }
    double c = std::pow(10.0, std::floor(std::log10(b)));
    // Rounds down to one leading digit. In an unrotated view at scale 2, b is 25 and the power of
    // ten is 10, so c becomes 20 and the bar covers 20 / 25 of the 50 pixels, which is 40.
    c = std::floor(b / c) * c;
    const QPointF wE = w1 + (c / b) * (w0 - w1);
    bool invertible = false;
    const QTransform worldToPixel = pixelToWorld.inverted(&invertible);
    if (!invertible) {
        return bar;
    }
    bar.valid = true;
    bar.start = worldToPixel.map(wE);
    bar.end = p1;
    bar.length = c;
    bar.label = QStringLiteral("%1 m").arg(c, 0, 'g', 6);
    return bar;
}

} // namespace internal

namespace core {

namespace {

// The smallest width and height (pixels) for which a fit is kept.
const int MIN_FIT_PIXELS = 8;
// Zoom all keeps a fiftieth of the view's smaller size free at each side,
// from 4 to 16 pixels, so that what is drawn at the model's border (points,
// their marks) is seen whole.
int fitMargin(int width, int height)
{
    const int small = std::min(width, height);
    // No margin where the view has no room for it.
    if (small < 32) return 0;
    // A smaller side of 400 pixels gives 8; 100 gives 2, raised to 4; 1200 gives 24, cut to 16.
    return std::min(16, std::max(4, small / 50));
}

} // namespace

View::View(QWidget* parent)
    : QWidget(parent), m_zoomCursor(QPixmap(QStringLiteral(":/libs/mvc/images/cursorZoom.png"))),
      m_moveCursor(QPixmap(QStringLiteral(":/libs/mvc/images/cursorMove.png"))),
      m_helpers(
          nullptr, [this] { return &m_viewHelpers; }, [this] { update(); })
{
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    setFocus();
    updateTransform();
}

View::~View() = default;

void View::setModel(Model* model) { m_model = model; }
Model* View::model() const { return m_model; }

QPointF View::centerPoint() const { return m_centerPoint; }
// An explicit placement replaces a fit still waiting for room.
void View::setCenterPoint(const QPointF& center)
{
    // The setters only store their value; updateView must follow before conversions and picture
    // agree with it.
    m_centerPoint = center;
    m_fitPending = false;
}
double View::scale() const { return m_scale; }
void View::setScale(double scale)
{
    m_scale = scale;
    m_fitPending = false;
}
double View::angleDegree() const { return m_angle; }
// A waiting fit is kept here, because paramsFit sets scale and centre but not the angle.
void View::setAngleDegree(double angle) { m_angle = angle; }
QPointF View::localOrigin() const { return m_localOrigin; }
QTransform View::transform() const { return m_transform; }
double View::pixel() const { return 1.0 / m_scale; }
QPoint View::rightClickPos() const { return m_rightClickPos; }

// The origin is subtracted and y mirrored before m_transform applies. In a 400 by 300 view at
// scale 2 and angle 0, with centre and origin at (100, 50), world (110, 60) becomes local (10,
// -10) and lands on pixel (220, 130).
QPointF View::conv(const QPointF& world) const
{
    return m_transform.map(QPointF(world.x() - m_localOrigin.x(), -(world.y() - m_localOrigin.y())));
}

QPointF View::rconv(const QPointF& pixel) const
{
    const QPointF q = m_transform.inverted().map(pixel);
    return QPointF(m_localOrigin.x() + q.x(), m_localOrigin.y() - q.y());
}

QPointF View::rconv(const QPoint& pixel) const { return rconv(QPointF(pixel)); }

QPointF View::drawnPos(const QPoint& pixel) const { return rconv(QPointF(pixel)); }

QRectF View::drawnRegion() const
{
    const QRectF r = m_transform.inverted().mapRect(QRectF(0, 0, width(), height()));
    // The lower world edge is the origin minus the largest local y. In the same 400 by 300 example
    // the local y range is -75 to 75, so the result starts at 50 - 75 = -25 and is 150 high. Under
    // rotation this is the bounding box of the visible area.
    return QRectF(m_localOrigin.x() + r.x(), m_localOrigin.y() - (r.y() + r.height()), r.width(), r.height());
}

QTransform View::drawnAreaTransform(const QTransform& transform, const QPointF& origin)
{
    // QTransform products apply the left factor first: pixel to local, then the mirroring of y,
    // then the shift by the origin.
    return transform.inverted() * QTransform::fromScale(1, -1) * QTransform::fromTranslate(origin.x(), origin.y());
}

QRectF View::drawnArea(const QWidget& widget, const QTransform& transform, const QPointF& origin)
{
    return drawnAreaTransform(transform, origin).mapRect(QRectF(widget.rect()));
}

QTransform View::getTransform(const QSize& size, const QPointF& center, double sx, double sy, double angle, bool flag)
{
    QTransform t;
    // These calls act on a point in reverse order: the centre goes to zero, then come scale,
    // rotation and the shift to the middle of the given size. Without flag, y is mirrored so that
    // it grows upwards.
    t.translate(size.width() / 2.0, size.height() / 2.0);
    t.rotate(-angle);
    if (flag) {
        t.scale(sx, sy);
    } else {
        t.scale(sx, -sy);
    }
    t.translate(-center.x(), -center.y());
    return t;
}

bool View::isClick(const QPoint& a, const QPoint& b)
{
    // The tolerance holds for each axis: (10, 10) and (13, 7) are one click, (10, 10) and (14, 10)
    // are not.
    return std::abs(a.x() - b.x()) <= 3 && std::abs(a.y() - b.y()) <= 3;
}

void View::paintEvent(QWidget* widget, const QPixmap& picture, const QColor& background)
{
    paintEvent(widget, picture, background, QTransform());
}

void View::paintEvent(QWidget* widget, const QPixmap& picture, const QColor& background, const QTransform& transform)
{
    QPainter painter(widget);
    // Filled before the transform is set, so the background covers the whole widget even where a
    // shifted picture leaves gaps.
    painter.fillRect(widget->rect(), background);
    painter.setTransform(transform);
    painter.drawPixmap(0, 0, picture);
}

bool View::inViewOperation() const { return m_zooming || m_moving; }

void View::updateTransform()
{
    QTransform t;
    t.translate(width() / 2.0, height() / 2.0);
    t.rotate(-m_angle);
    t.scale(m_scale, m_scale);
    // Local y is mirrored, so the centre's y offset enters with a plus where x has a minus.
    t.translate(-(m_centerPoint.x() - m_localOrigin.x()), m_centerPoint.y() - m_localOrigin.y());
    m_transform = t;
}

void View::repaintAfterChange()
{
    updateTransform();
    const QRectF area = drawnArea(*this, m_transform, m_localOrigin);
    bool ok = true;
    // Preparation needs the new transform, so updateTransform has to come first. If the model
    // reports false, no repaint is requested; without a model the view is still repainted.
    util::ErrorReport::guard(window(), [&] { ok = !m_model || m_model->preparePaintMainView(m_transform, area); });
    if (ok) {
        update();
    }
}

void View::updateView() { repaintAfterChange(); }

mousetools::SelectionHelper* View::selectionHelper() const { return m_helpers.helper(); }

void View::updateSelectionHelper(mousetools::MainViewSelectionHelperBase* helper) { m_helpers.install(helper); }

// Only raw pointers are kept. The caller stays the owner and must call deleteViewHelper before
// destroying the helpers, or drawModel would paint through dangling pointers.
void View::addViewHelper(const std::vector<std::unique_ptr<util::MainViewHelperI>>& helpers)
{
    for (const auto& h : helpers) {
        m_viewHelpers.push_back(h.get());
    }
}

void View::deleteViewHelper(const std::vector<std::unique_ptr<util::MainViewHelperI>>& helpers)
{
    for (const auto& h : helpers) {
        // A helper added twice loses both entries; an unknown one changes nothing.
        m_viewHelpers.erase(std::remove(m_viewHelpers.begin(), m_viewHelpers.end(), h.get()), m_viewHelpers.end());
    }
}

void View::paramsFit(const QRectF& rect, bool withMargin)
{
    double w = std::abs(rect.width());
    double h = std::abs(rect.height());
    // A single point counts as one unit by one unit, so it still gets a finite scale.
    if (w == 0 && h == 0) {
        w = 1;
        h = 1;
    }
    // A view without room (a window still being laid out, or squeezed by
    // its docks) would get a scale for one pixel: the fit is made again
    // when the view is resized to a usable size.
    m_fitPending = width() < MIN_FIT_PIXELS || height() < MIN_FIT_PIXELS;
    m_pendingFit = rect;
    m_pendingWithMargin = withMargin;
    const int m = withMargin ? fitMargin(width(), height()) : 0;
    const double W = std::max(1, width() - 2 * m);
    const double H = std::max(1, height() - 2 * m);
    // A flat side gives infinity and leaves the choice to the other. A 100 by 50 rectangle in a
    // 400 by 300 view without margin gives 4 and 6, so the scale is 4; with the margin of 6 pixels
    // it is 388 / 100 = 3.88.
    const double sw = w > 0 ? W / w : std::numeric_limits<double>::infinity();
    const double sh = h > 0 ? H / h : std::numeric_limits<double>::infinity();
    const double s = std::min(sw, sh);
    // A result that is not finite and positive is dropped, and the former scale stays.
    if (std::isfinite(s) && s > 0) {
        m_scale = s;
    }
    m_centerPoint = rect.center();
    // The origin moves along with the centre, which keeps local coordinates small around the
    // fitted region.
    m_localOrigin = rect.center();
    repaintAfterChange();
}

void View::fit()
{
    if (m_model) {
        paramsFit(m_model->boundingBox(), true);
    }
}

void View::fit(QRectF rect) { paramsFit(rect); }

void View::zoomIn()
{
    m_scale *= 2;
    repaintAfterChange();
}

void View::zoomOut()
{
    m_scale /= 2;
    repaintAfterChange();
}

void View::resetRotation()
{
    m_angle = 0;
    repaintAfterChange();
}

void View::rotate90()
{
    m_angle += 90;
    repaintAfterChange();
}

void View::moveLeft()
{
    // The centre moves right by the world length of 150 pixels, 50 units at scale 3, so in an
    // unrotated view the picture shifts left.
    m_centerPoint.rx() += 150 / m_scale;
    repaintAfterChange();
}

void View::moveRight()
{
    m_centerPoint.rx() -= 150 / m_scale;
    repaintAfterChange();
}

void View::moveUp()
{
    // World y grows upwards, so lowering the centre lifts the picture.
    m_centerPoint.ry() -= 150 / m_scale;
    repaintAfterChange();
}

void View::moveDown()
{
    m_centerPoint.ry() += 150 / m_scale;
    repaintAfterChange();
}

ModelItemController* View::selectedController() const
{
    if (!m_model) {
        return nullptr;
    }
    ModelItem* item = m_model->selectedItem();
    // An unchecked item is not painted, so it gets no input either; callers treat null as nobody
    // to notify.
    if (!item || !item->isChecked()) {
        return nullptr;
    }
    return item->controller();
}

void View::mousePressEvent(QMouseEvent* event)
{
    util::ErrorReport::guard(window(), [&] {
        // Control must be the only modifier; with Shift added, the press goes on to the helper or
        // controller.
        if (event->modifiers() == Qt::ControlModifier) {
            m_pressPos = event->pos();
            if (event->button() == Qt::LeftButton) {
                m_moving = true;
                setCursor(m_moveCursor);
            } else if (event->button() == Qt::MiddleButton) {
                m_zooming = true;
                setCursor(m_zoomCursor);
            }
            return;
        }
        if (m_helpers.helper()) {
            m_helpers.mousePressEvent(event, this);
            // Asked again because handling the press may have ended the helper; in that case the
            // same press goes on to the selected item's controller.
            if (m_helpers.helper()) {
                return;
            }
        }
        if (ModelItemController* c = selectedController()) {
            c->mousePressEvent(event, this);
            if (event->button() == Qt::RightButton) {
                m_rightClickPos = event->pos();
            }
        }
    });
}

void View::mouseMoveEvent(QMouseEvent* event)
{
    util::ErrorReport::guard(window(), [&] {
        emit positionChanged(rconv(event->pos()));
        if (m_zooming || m_moving) {
            const QPoint pos = event->pos();
            if (m_zooming) {
                // Moving up enlarges: 10 pixels give exp(0.1), about 1.105, and 69 pixels nearly
                // double the scale. As m_pressPos follows the pointer, the steps multiply and only
                // the net vertical distance counts.
                m_scale *= std::exp((m_pressPos.y() - pos.y()) * 0.01);
            } else {
                // The pixel step becomes a world step with y mirrored and is turned back by the
                // view angle. Subtracting it from the centre makes the model follow the pointer.
                vec::Vector2D v((pos.x() - m_pressPos.x()) / m_scale, (m_pressPos.y() - pos.y()) / m_scale);
                v.rotate(-m_angle);
                m_centerPoint -= QPointF(v.x(), v.y());
            }
            m_pressPos = pos;
            // The model is not prepared during the drag, since paintEvent reuses the cached
            // picture until the release.
            updateTransform();
            update();
            return;
        }
        if (m_helpers.helper()) {
            m_helpers.mouseMoveEvent(event, this);
        } else if (ModelItemController* c = selectedController()) {
            c->mouseMoveEvent(event, this);
        }
    });
}

void View::mouseReleaseEvent(QMouseEvent* event)
{
    util::ErrorReport::guard(window(), [&] {
        if (m_zooming || m_moving) {
            m_zooming = false;
            m_moving = false;
            setCursor(Qt::ArrowCursor);
            // Comes after the arrow is set, so that the controller has the last word on the
            // cursor.
            if (ModelItemController* c = selectedController()) {
                c->restoreMouseCursorOnMainView(this);
            }
            repaintAfterChange();
            return;
        }
        if (m_helpers.helper()) {
            m_helpers.mouseReleaseEvent(event, this);
            return;
        }
        if (ModelItemController* c = selectedController()) {
            c->mouseReleaseEvent(event, this);
            // Compared with the position stored at the press, so a right drag of more than 3
            // pixels opens no menu.
            if (event->button() == Qt::RightButton && isClick(event->pos(), m_rightClickPos) && m_model) {
                m_model->showRightClickMenu(event->globalPos());
            }
        }
    });
}

void View::mouseDoubleClickEvent(QMouseEvent* event)
{
    util::ErrorReport::guard(window(), [&] {
        if (m_helpers.helper()) {
            m_helpers.mouseDoubleClickEvent(event, this);
        } else if (ModelItemController* c = selectedController()) {
            c->mouseDoubleClickEvent(event, this);
        }
    });
}

void View::keyPressEvent(QKeyEvent* event)
{
    util::ErrorReport::guard(window(), [&] {
        if (m_helpers.helper()) {
            m_helpers.keyPressEvent(event, this);
        } else if (ModelItemController* c = selectedController()) {
            c->keyPressEvent(event, this);
        }
    });
}

void View::keyReleaseEvent(QKeyEvent* event)
{
    util::ErrorReport::guard(window(), [&] {
        if (m_helpers.helper()) {
            m_helpers.keyReleaseEvent(event, this);
        } else if (ModelItemController* c = selectedController()) {
            c->keyReleaseEvent(event, this);
        }
    });
}

void View::wheelEvent(QWheelEvent* event)
{
    util::ErrorReport::guard(window(), [&] {
        // The helper sees the wheel first, but the view zooms in any case. One event doubles or
        // halves the scale whatever the size of delta, and a purely horizontal turn leaves it
        // unchanged.
        m_helpers.wheelEvent(event, this);
        const int delta = event->angleDelta().y();
        if (delta < 0) {
            m_scale /= 2;
        } else if (delta > 0) {
            m_scale *= 2;
        }
        repaintAfterChange();
    });
}

void View::paintEvent(QPaintEvent*)
{
    if (!inViewOperation()) {
        // Stored together with the picture, since both must belong to the same transform.
        m_cachedInverse = m_transform.inverted();
        util::ErrorReport::guard(window(), [&] { m_cachedPicture = drawModel(); });
    }
    // The product takes a picture pixel back to local coordinates and on to its present place.
    // Outside a drag the two parts cancel out, so the picture is drawn unmoved.
    paintEvent(this, m_cachedPicture, QColor(Qt::darkGray), m_cachedInverse * m_transform);
}

void View::resizeEvent(QResizeEvent*)
{
    if (m_fitPending && width() >= MIN_FIT_PIXELS && height() >= MIN_FIT_PIXELS) {
        paramsFit(m_pendingFit, m_pendingWithMargin);
    }
}

QPixmap View::drawModel()
{
    // At least one pixel, since a painter cannot work on a null pixmap.
    QPixmap picture(size().expandedTo(QSize(1, 1)));
    if (!m_model) {
        picture.fill(Qt::transparent);
        return picture;
    }
    picture.fill(Qt::darkGray);
    QPainter painter(&picture);
    const QRectF area = drawnArea(*this, m_transform, m_localOrigin);
    // Later steps cover earlier ones: the model, the selected item's helpers, the view's helpers,
    // then the scale bar.
    m_model->paintMainView(&painter, m_transform, area);
    ModelItem* selected = m_model->selectedItem();
    if (selected && selected->isChecked()) {
        selected->view()->paintHelpers(&painter, m_transform, area);
    }
    for (util::MainViewHelperI* helper : m_viewHelpers) {
        helper->paint(&painter, m_transform, area);
    }
    drawScale(&painter);
    return picture;
}

void View::drawScale(QPainter* painter)
{
    const internal::ScaleBar bar = internal::computeScaleBar(rect(), drawnAreaTransform(m_transform, m_localOrigin));
    if (!bar.valid) {
        return;
    }
    painter->save();
    painter->setPen(QPen());
    painter->setBrush(Qt::NoBrush);
    QPolygonF line;
    line << bar.start + QPointF(0, -5) << bar.start << bar.end << bar.end + QPointF(0, -5);
    painter->drawPolyline(line);
    const QFontMetrics fm(painter->font());
    const double x = (bar.start.x() + bar.end.x()) / 2 - fm.horizontalAdvance(bar.label) / 2.0;
    const double y = (bar.start.y() + bar.end.y()) / 2 + fm.height();
    painter->drawText(QPointF(x, y), bar.label);
    painter->restore();
}

} // namespace core
} // namespace mvc
