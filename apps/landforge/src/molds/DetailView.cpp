/*
 * Draws one mold item, scaled to fit the widget, and turns widget events into gestures on it.
 * Mouse, wheel and key events go to the selection helpers of the item's controller, inside an
 * error guard that is given the view's window; without an item nothing is forwarded. Painting goes
 * the other way: drawModel() hands the view's transform to the item's painter and returns the
 * finished pixmap.
 */
#include "molds/DetailView.h"

#include "molds/MoldItem.h"
#include "molds/MoldItemController.h"
#include "molds/MoldItemView.h"

#include "mvc/core/View.h"
#include "mvc/util/ErrorReport.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace landforge {

DetailView::DetailView(QWidget* parent) : PrimitiveView(parent) { setFocusPolicy(Qt::StrongFocus); }

DetailView::~DetailView() = default;

void DetailView::setMoldItem(MoldItem* item)
{
    m_moldItem = item;
    if (item) {
        item->setDetailView(this);
    }
    fitView();
}

void DetailView::fitView()
{
    QRectF r = m_moldItem ? m_moldItem->boundingRect() : QRectF(0, 0, 0, 0);
    // A flat box is widened by 5 to either side, so the divisions below have no zero divisor.
    // Vertices that all lie at H = 2, with the base there too, give a range from -3 to 7.
    if (r.width() == 0) {
        r.adjust(-5, 0, 5, 0);
    }
    if (r.height() == 0) {
        r.adjust(0, -5, 0, 5);
    }
    setCenterPoint(r.center());
    // The smaller scale fits both directions, and 0.9 leaves a margin of 5 percent on each side. A
    // box of 10 by 10 in a widget of 200 by 100 gives 18 and 9, so 9 is taken.
    const double sx = 0.9 * width() / r.width();
    const double sy = 0.9 * height() / r.height();
    setScale(sy < sx ? sy : sx);
    updateTransform();
}

QPixmap DetailView::drawModel()
{
    // A widget without area would give a null pixmap, on which QPainter cannot paint.
    QPixmap picture(size().expandedTo(QSize(1, 1)));
    QPainter painter(&picture);
    painter.fillRect(rect(), Qt::darkGray);
    if (m_moldItem) {
        MoldItemView* view = m_moldItem->view();
        view->setDefaultColors();
        view->setShowGrid(true);
        view->paintAll(&painter, transform(), drawnArea());
    }
    return picture;
}

void DetailView::mousePressEvent(QMouseEvent* event)
{
    PrimitiveView::mousePressEvent(event);
    if (m_moldItem) {
        mvc::util::ErrorReport::guard(
            window(), [&] { m_moldItem->controller()->selectionHelpers().mousePressEvent(event, this); });
    }
}

void DetailView::mouseReleaseEvent(QMouseEvent* event)
{
    PrimitiveView::mouseReleaseEvent(event);
    if (!m_moldItem) {
        return;
    }
    mvc::util::ErrorReport::guard(window(),
                                  [&] { m_moldItem->controller()->selectionHelpers().mouseReleaseEvent(event, this); });
    if (m_rightClickMenuEnabled && event->button() == Qt::RightButton &&
        mvc::core::View::isClick(event->pos(), rightClickPos())) {
        m_moldItem->showRightClickMenu(event->globalPos());
    }
}

void DetailView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (m_moldItem) {
        mvc::util::ErrorReport::guard(
            window(), [&] { m_moldItem->controller()->selectionHelpers().mouseDoubleClickEvent(event, this); });
    }
}

void DetailView::mouseMoveEvent(QMouseEvent* event)
{
    PrimitiveView::mouseMoveEvent(event);
    if (m_moldItem) {
        mvc::util::ErrorReport::guard(
            window(), [&] { m_moldItem->controller()->selectionHelpers().mouseMoveEvent(event, this); });
    }
}

void DetailView::wheelEvent(QWheelEvent* event)
{
    PrimitiveView::wheelEvent(event);
    if (m_moldItem) {
        mvc::util::ErrorReport::guard(window(),
                                      [&] { m_moldItem->controller()->selectionHelpers().wheelEvent(event, this); });
    }
}

void DetailView::keyPressEvent(QKeyEvent* event)
{
    if (m_moldItem) {
        mvc::util::ErrorReport::guard(window(),
                                      [&] { m_moldItem->controller()->selectionHelpers().keyPressEvent(event, this); });
    }
}

void DetailView::resizeEvent(QResizeEvent* event)
{
    PrimitiveView::resizeEvent(event);
    // The first resize fits the mold; later ones keep the centre and scale and just refresh the
    // transform.
    if (!m_fitted) {
        fitView();
        m_fitted = true;
    } else {
        updateTransform();
    }
}

} // namespace landforge
