/*
 * Draws a mold profile, with its grid and its dashed cross, into any painter whose transform from
 * (L, H) to pixels is given. MoldItemView first fills and frames the visible area, then lets its
 * MoldProfilePainter draw the profile, and last runs the overlays on top. MoldMoldDetailViewHelper
 * uses a second MoldProfilePainter with the grid off, so it can lie over another drawing. Points
 * are mapped one by one before they are drawn, so the transform moves the lines but does not scale
 * the pen widths.
 */
#include "molds/MoldItemView.h"

#include "molds/MoldItem.h"

#include "guimisc/restorer/QPainterPenBrushChanger.h"

#include <QPainter>
#include <QPolygonF>
#include <QRectF>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace landforge {

namespace {

// Draws the lines at whole multiples of wl and wh between the corners p and q, so the grid stays
// fixed to (0, 0) when the view moves. With L from -2.3 to 2.3 and wl 1, i runs from ceil(-2.3) =
// -2 to floor(2.3) = 2, which gives five lines.
void paintGrid(QPainter* painter, const QTransform& t, const QPointF& p, const QPointF& q, double wl, double wh,
               const QPen& pen)
{
    // Written with a negation so that NaN is turned away too, along with zero and negative widths,
    // before the divisions below.
    if (!(wl > 0) || !(wh > 0)) {
        return;
    }
    guimisc::restorer::QPainterPenBrushChanger changer(painter, pen, QBrush(Qt::NoBrush));
    const double l0 = std::min(p.x(), q.x()), l1 = std::max(p.x(), q.x());
    const double h0 = std::min(p.y(), q.y()), h1 = std::max(p.y(), q.y());
    // A view zoomed out so far that the lines would merge draws no grid.
    const double maxLines = 4000;
    // The limit is tested for each call: an area 10000 fine widths across drops the fine grid,
    // while the coarse grid, with 2000 lines, is still drawn.
    if ((l1 - l0) / wl > maxLines || (h1 - h0) / wh > maxLines) {
        return;
    }
    for (double i = std::ceil(l0 / wl); i <= std::floor(l1 / wl); ++i) {
        painter->drawLine(t.map(QPointF(i * wl, p.y())), t.map(QPointF(i * wl, q.y())));
    }
    for (double i = std::ceil(h0 / wh); i <= std::floor(h1 / wh); ++i) {
        painter->drawLine(t.map(QPointF(q.x(), i * wh)), t.map(QPointF(p.x(), i * wh)));
    }
}

void paintCross(QPainter* painter, const QTransform& t, const QPointF& p, const QPointF& q, const QPointF& c)
{
    QPen pen(Qt::black, 1, Qt::DashLine);
    guimisc::restorer::QPainterPenBrushChanger changer(painter, pen, QBrush(Qt::NoBrush));
    painter->drawLine(t.map(QPointF(p.x(), c.y())), t.map(QPointF(q.x(), c.y())));
    painter->drawLine(t.map(QPointF(c.x(), p.y())), t.map(QPointF(c.x(), q.y())));
}

} // namespace

void MoldProfilePainter::paint(QPainter* painter, const QTransform& t, const QRectF& a, const MoldItem* item) const
{
    // The area has its y axis flipped, so its far edge is the lowest H. An area with y 2 and
    // height 3 covers H from -5 to -2: p gets -(2 + 3) = -5 and q gets -2.
    const QPointF p(a.x(), -(a.y() + a.height()));
    const QPointF q(a.x() + a.width(), -a.y());
    // A null item is treated like one without vertices; with the grid off, nothing at all is drawn
    // for either.
    const bool hasVertices = item && !item->empty();
    if (showGrid) {
        paintGrid(painter, t, p, q, gridWidthL, gridWidthH, QPen(Qt::lightGray, 1));
        paintGrid(painter, t, p, q, 5 * gridWidthL, 5 * gridWidthH, QPen(Qt::lightGray, 2));
        if (!hasVertices) {
            paintCross(painter, t, p, q, QPointF(0, 0));
        }
    }
    if (!hasVertices) {
        return;
    }
    if (showBasePoint) {
        paintCross(painter, t, p, q, QPointF(item->baseL(), item->baseH()));
    }
    QPolygonF line;
    for (std::size_t i = 0; i < item->pointCount(); ++i) {
        line << t.map(item->pointAt(i));
    }
    guimisc::restorer::QPainterPenBrushChanger changer(painter, QPen(Qt::black, 2), QBrush(Qt::NoBrush));
    painter->drawPolyline(line);
}

MoldItemView::MoldItemView(MoldItem* item) : m_item(item) {}
MoldItemView::~MoldItemView() = default;

// The overlays come after the mold's own picture because its filled frame would cover them. They
// are not owned here: the destructor does not delete them.
void MoldItemView::paintAll(QPainter* painter, const QTransform& transform, const QRectF& drawnArea)
{
    paint(painter, transform, drawnArea);
    for (MoldDetailViewHelperI* overlay : m_overlays) {
        overlay->paint(painter, transform, drawnArea);
    }
}

void MoldItemView::paint(QPainter* painter, const QTransform& transform, const QRectF& drawnArea)
{
    {
        guimisc::restorer::QPainterPenBrushChanger changer(painter, QPen(m_lineColor, 2), QBrush(m_fillColor));
        // The left factor is applied first, so the y of the area is flipped back to H before the
        // mapping to pixels.
        const QTransform flipped = QTransform::fromScale(1, -1) * transform;
        painter->drawPolygon(flipped.map(QPolygonF(drawnArea)));
    }
    m_painter.paint(painter, transform, drawnArea, m_item);
}

void MoldItemView::setDefaultColors() { setColors(Qt::black, Qt::white); }

void MoldItemView::setColors(const QColor& line, const QColor& fill)
{
    m_lineColor = line;
    m_fillColor = fill;
}

void MoldItemView::setShowGrid(bool show) { m_painter.showGrid = show; }

void MoldItemView::setGridWidths(double l, double h)
{
    m_painter.gridWidthL = l;
    m_painter.gridWidthH = h;
}

DetailView* MoldItemView::detailView() const { return m_item->detailView(); }

MoldMoldDetailViewHelper::MoldMoldDetailViewHelper(MoldItem* item, DetailView* view)
    : MoldDetailViewHelperI(view), m_item(item)
{
    // With the grid off, an item without vertices also gets no cross through (0, 0), as that cross
    // belongs to the grid branch.
    m_painter.showGrid = false;
}

MoldMoldDetailViewHelper::~MoldMoldDetailViewHelper() = default;

void MoldMoldDetailViewHelper::paint(QPainter* painter, const QTransform& transform, const QRectF& area)
{
    m_painter.paint(painter, transform, area, m_item);
}

} // namespace landforge
