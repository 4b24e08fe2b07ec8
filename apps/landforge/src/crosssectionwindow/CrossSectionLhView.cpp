#include "crosssectionwindow/CrossSectionLhView.h"

#include <algorithm>
#include <cmath>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>

#include "crosssections/CrossSectionItem.h"
#include "crosssections/CrossSectionLhTableModel.h"
#include "crosssectionwindow/CrossSectionDialog.h"
#include "geodata/GeoDataPolylineItem.h"
#include "mvc/core/View.h"

namespace landforge {

namespace {

const int LEFT_MARGIN = 55;
const int TOP_MARGIN = 35;
const double PICK_PIXELS = 5;

QPolygonF profileLine(const CrossSectionLhView* view, const std::vector<CrossSectionLhTableRow>& rows)
{
    QPolygonF line;
    for (const CrossSectionLhTableRow& r : rows) line << view->conv(QPointF(r.l, r.h));
    return line;
}

// The first label row whose extents all stay 5 pixels apart from [x0, x1];
// a new row when none does.
int labelRow(std::vector<std::vector<std::pair<double, double>>>* rows, double x0, double x1)
{
    for (std::size_t i = 0; i < rows->size(); ++i) {
        auto& row = (*rows)[i];
        const bool apart = std::all_of(row.begin(), row.end(), [&](const std::pair<double, double>& e) {
            return x0 > e.second + 5 || e.first > x1 + 5;
        });
        if (apart) {
            row.emplace_back(x0, x1);
            return static_cast<int>(i);
        }
    }
    rows->push_back({{x0, x1}});
    return static_cast<int>(rows->size()) - 1;
}

} // namespace

CrossSectionLhView::CrossSectionLhView(QWidget* parent)
    : PrimitiveView(parent), m_selectedHelper(m_selectedPoints, this, QBrush(Qt::black)),
      m_rubberBandHelper(&m_rubberBand, this)
{
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    QAction* enable = m_menu.addAction(tr("Enable Points"));
    QAction* disable = m_menu.addAction(tr("Disable Points"));
    connect(enable, &QAction::triggered, this, [this] { setPointsEnabled(true); });
    connect(disable, &QAction::triggered, this, [this] { setPointsEnabled(false); });
}

CrossSectionLhView::~CrossSectionLhView() = default;

void CrossSectionLhView::setLhTable(CrossSectionItem* item, CrossSectionLhTableModel* model,
                                    std::vector<CrossSectionLhTableRow>* rows)
{
    m_item = item;
    m_model = model;
    m_rows = rows;
    m_slopeHelper.reset(new MultipleSlopeCrossSectionLhViewHelper(*m_rows, this, QPen(Qt::magenta)));
    fitToProfile();
}

void CrossSectionLhView::connectTableSelection(CrossSectionDialog* dialog)
{
    m_dialog = dialog;
    connect(dialog, &CrossSectionDialog::selectionChanged, this, &CrossSectionLhView::selectPoints);
}

void CrossSectionLhView::setShowDetail(bool show) { m_showSlope = show; }

void CrossSectionLhView::fitToProfile()
{
    if (!m_rows) return;
    double lMin = 0, lMax = 0, hMin = 0, hMax = 0;
    if (!m_rows->empty()) {
        lMin = lMax = m_rows->front().l;
        hMin = hMax = m_rows->front().h;
        for (const CrossSectionLhTableRow& r : *m_rows) {
            lMin = std::min(lMin, r.l);
            lMax = std::max(lMax, r.l);
            hMin = std::min(hMin, r.h);
            hMax = std::max(hMax, r.h);
        }
    }
    double width = lMax - lMin, height = hMax - hMin;
    if (width == 0) {
        lMin -= 5;
        width = 10;
    }
    if (height == 0) {
        hMin -= 5;
        height = 10;
    }
    setCenterPoint(QPointF(lMin + width / 2, hMin + height / 2));
    setRelativeScaleX(0.9 * this->width() / width);
    setRelativeScaleY(0.9 * this->height() / height);
    updateTransform();
}

QTransform CrossSectionLhView::modifyTransform()
{
    const double w = std::max(1, width());
    const double h = std::max(1, height());
    QTransform t = QTransform::fromTranslate(LEFT_MARGIN, TOP_MARGIN);
    t.scale(1 - LEFT_MARGIN / w, 1 - TOP_MARGIN / h);
    return t;
}

QPixmap CrossSectionLhView::drawModel()
{
    QPixmap picture(size().expandedTo(QSize(1, 1)));
    QPainter painter(&picture);
    painter.fillRect(rect(), Qt::darkGray);
    if (m_rows) paintProfile(&painter);
    return picture;
}

void CrossSectionLhView::paintProfile(QPainter* painter)
{
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->fillRect(rect(), Qt::white);
    // The plot in model coordinates: L to the right, H upwards.
    const QPointF topLeft = rconv(QPointF(LEFT_MARGIN, TOP_MARGIN));
    const QPointF bottomRight = rconv(QPointF(width(), height()));
    const QRectF plot(QPointF(topLeft.x(), bottomRight.y()), QPointF(bottomRight.x(), topLeft.y()));
    drawGrid(painter, plot);
    if (m_showBase) {
        QPen base(Qt::darkGray, 2, Qt::DotLine);
        painter->setPen(base);
        if (m_original) painter->drawPolyline(profileLine(this, *m_original));
        painter->setPen(QPen(Qt::magenta, 2));
        if (m_auxiliary) painter->drawPolyline(profileLine(this, *m_auxiliary));
    }
    painter->setPen(QPen(Qt::black, 3));
    painter->drawPolyline(profileLine(this, *m_rows));
    if (!m_rows->empty()) {
        painter->setPen(QPen(Qt::black, 1));
        painter->setBrush(Qt::magenta);
        painter->drawEllipse(conv(QPointF(m_rows->front().l, m_rows->front().h)), 3, 3);
        painter->setBrush(Qt::green);
        painter->drawEllipse(conv(QPointF(m_rows->back().l, m_rows->back().h)), 3, 3);
        painter->setBrush(Qt::NoBrush);
    }
    drawPolylineLs(painter, TOP_MARGIN);
    // The margins keep only the labels.
    painter->setPen(Qt::NoPen);
    painter->setBrush(Qt::white);
    painter->drawPolygon(
        QPolygonF({QPointF(0, 0), QPointF(0, height()), QPointF(LEFT_MARGIN, height()),
                   QPointF(LEFT_MARGIN, TOP_MARGIN), QPointF(width(), TOP_MARGIN), QPointF(width(), 0)}));
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(Qt::black, 2));
    painter->drawRect(rect());
    drawAxes(painter, plot);
    // Overlays: the slope marks, the selected points and the rubber band.
    if (m_showSlope && m_slopeHelper) m_slopeHelper->paint(painter, transform(), drawnArea());
    m_selectedHelper.paint(painter, transform(), drawnArea());
    m_rubberBandHelper.paint(painter, transform(), drawnArea());
}

void CrossSectionLhView::drawGrid(QPainter* painter, const QRectF& plot)
{
    auto lines = [&](double a, double b) {
        QVector<QLineF> out;
        if (m_showGridY) {
            for (double i = std::ceil(plot.top() / b); i <= std::floor(plot.bottom() / b); ++i) {
                out << QLineF(conv(QPointF(plot.right(), i * b)), conv(QPointF(plot.left(), i * b)));
            }
        }
        if (m_showGridX) {
            for (double i = std::ceil(plot.left() / a); i <= std::floor(plot.right() / a); ++i) {
                out << QLineF(conv(QPointF(i * a, plot.bottom())), conv(QPointF(i * a, plot.top())));
            }
        }
        return out;
    };
    // A grid too fine for the widget (a view zoomed far out) is left out.
    auto fits = [&](double a, double b) { return plot.width() / a < 4000 && plot.height() / b < 4000; };
    if (fits(m_gridWidthX, m_gridWidthY)) {
        painter->setPen(QPen(Qt::lightGray, 1));
        painter->drawLines(lines(m_gridWidthX, m_gridWidthY));
    }
    if (fits(5 * m_gridWidthX, 5 * m_gridWidthY)) {
        painter->setPen(QPen(Qt::lightGray, 2));
        painter->drawLines(lines(5 * m_gridWidthX, 5 * m_gridWidthY));
    }
    QVector<QLineF> zero;
    if (m_showGridY) zero << QLineF(conv(QPointF(plot.right(), 0)), conv(QPointF(plot.left(), 0)));
    if (m_showGridX) zero << QLineF(conv(QPointF(0, plot.bottom())), conv(QPointF(0, plot.top())));
    painter->setPen(QPen(Qt::black, 1, Qt::DashLine));
    painter->drawLines(zero);
}

void CrossSectionLhView::drawAxes(QPainter* painter, const QRectF& plot)
{
    static const QString distanceTitle = tr("Cross-sectional distance (m)");
    static const QString elevationTitle = tr("Elevation (m)");
    painter->setPen(QPen(QColor(160, 160, 50), 2));
    const QFontMetrics metrics = painter->fontMetrics();
    const QPointF p1 = conv(QPointF(plot.left(), plot.top()));
    const QPointF p2 = conv(QPointF(plot.right(), plot.bottom()));
    QVector<QLineF> ticks;
    const double stepH = 5 * m_gridWidthY;
    if (plot.height() / stepH < 4000) {
        for (double i = std::ceil(plot.top() / stepH); i <= std::floor(plot.bottom() / stepH); ++i) {
            const QString text = QString::number(i * stepH, 'f', 2);
            const QPointF p = conv(QPointF(plot.left(), i * stepH));
            ticks << QLineF(p, p - QPointF(10, 0));
            painter->drawText(
                QPointF(p.x() - 10 - (metrics.horizontalAdvance(text) + 2), p.y() + metrics.height() / 2.0), text);
        }
    }
    ticks << QLineF(p1, QPointF(p1.x(), p2.y()));
    painter->save();
    painter->translate(0, (p1.y() + p2.y()) / 2);
    painter->rotate(-90);
    painter->drawText(QPointF(-metrics.horizontalAdvance(elevationTitle) / 2.0, metrics.height()), elevationTitle);
    painter->restore();
    const double stepL = 5 * m_gridWidthX;
    if (plot.width() / stepL < 4000) {
        for (double i = std::ceil(plot.left() / stepL); i <= std::floor(plot.right() / stepL); ++i) {
            const QString text = QString::number(i * stepL, 'f', 2);
            const QPointF p = conv(QPointF(i * stepL, plot.bottom()));
            ticks << QLineF(p, p - QPointF(0, 10));
            painter->drawText(QPointF(p.x() - metrics.horizontalAdvance(text) / 2.0, p2.y() - 8), text);
        }
    }
    ticks << QLineF(p2, QPointF(p1.x(), p2.y()));
    painter->drawText(QPointF((p1.x() + p2.x()) / 2 - metrics.horizontalAdvance(distanceTitle) / 2.0, metrics.height()),
                      distanceTitle);
    painter->drawLines(ticks);
}

void CrossSectionLhView::drawPolylineLs(QPainter* painter, double plotTop)
{
    if (!m_polylineLs) return;
    std::vector<std::vector<std::pair<double, double>>> rows;
    const QFontMetrics metrics = painter->fontMetrics();
    painter->setBrush(Qt::NoBrush);
    for (const auto& entry : *m_polylineLs) {
        GeoDataPolylineItem* line = entry.first;
        if (!line->isChecked()) continue;
        const QString text = line->caption();
        painter->setPen(QPen(line->setting().color.value(), 2));
        for (double l : entry.second) {
            const double x0 = conv(QPointF(l, 0)).x();
            const double x1 = x0 + metrics.horizontalAdvance(text) + 8;
            const double y = plotTop + 20 + labelRow(&rows, x0, x1) * (metrics.height() + 15);
            painter->drawPolyline(QPolygonF({QPointF(x0, y + 10), QPointF(x0, y), QPointF(x1, y)}));
            painter->drawText(QPointF(x0 + 4, y - 4), text);
        }
    }
}

void CrossSectionLhView::mousePressEvent(QMouseEvent* event)
{
    PrimitiveView::mousePressEvent(event);
    if (!m_rows || event->button() != Qt::LeftButton || event->modifiers() & Qt::ControlModifier) return;
    m_pressPosition = event->pos();
    m_dragging = true;
}

void CrossSectionLhView::mouseMoveEvent(QMouseEvent* event)
{
    PrimitiveView::mouseMoveEvent(event);
    if (!m_dragging) return;
    const QPointF a = rconv(m_pressPosition);
    const QPointF b = rconv(event->pos());
    m_rubberBand = tin::core::Polygon({{a.x(), a.y()}, {b.x(), a.y()}, {b.x(), b.y()}, {a.x(), b.y()}});
    update();
}

void CrossSectionLhView::mouseReleaseEvent(QMouseEvent* event)
{
    PrimitiveView::mouseReleaseEvent(event);
    if (m_dragging && event->button() == Qt::LeftButton) {
        m_dragging = false;
        m_rubberBand = tin::core::Polygon();
        const bool toggle = event->modifiers() & Qt::ShiftModifier;
        if (mvc::core::View::isClick(event->pos(), m_pressPosition)) {
            // A click takes the points within a few pixels.
            const QPointF a = rconv(QPointF(event->pos()) - QPointF(PICK_PIXELS, PICK_PIXELS));
            const QPointF b = rconv(QPointF(event->pos()) + QPointF(PICK_PIXELS, PICK_PIXELS));
            selectInRect(QRectF(a, b).normalized(), toggle);
        } else {
            selectInRect(QRectF(rconv(m_pressPosition), rconv(event->pos())).normalized(), toggle);
        }
    }
    if (m_rows && event->button() == Qt::RightButton && mvc::core::View::isClick(event->pos(), rightClickPos())) {
        m_menu.move(event->globalPos());
        m_menu.show();
    }
}

void CrossSectionLhView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && m_dragging) {
        m_dragging = false;
        m_rubberBand = tin::core::Polygon();
        update();
    }
}

void CrossSectionLhView::resizeEvent(QResizeEvent* event)
{
    PrimitiveView::resizeEvent(event);
    if (m_rows) {
        fitToProfile();
    } else {
        updateTransform();
    }
}

void CrossSectionLhView::selectInRect(const QRectF& rect, bool toggle)
{
    if (!toggle) m_selected.clear();
    for (std::size_t i = 0; i < m_rows->size(); ++i) {
        const CrossSectionLhTableRow& r = (*m_rows)[i];
        if (!rect.contains(QPointF(r.l, r.h))) continue;
        if (toggle && m_selected.count(i)) {
            m_selected.erase(i);
        } else {
            m_selected.insert(i);
        }
    }
    rebuildSelectedPoints();
    reportSelection();
    updateView();
}

void CrossSectionLhView::selectPoints(const CrossSectionRowIndices& indices)
{
    m_selected.clear();
    for (auto i : indices) {
        if (m_rows && i < m_rows->size()) m_selected.insert(i);
    }
    rebuildSelectedPoints();
    update();
}

void CrossSectionLhView::rebuildSelectedPoints()
{
    m_selectedPoints.clear();
    for (auto i : m_selected) {
        if (m_rows && i < m_rows->size()) m_selectedPoints.emplace_back((*m_rows)[i].l, (*m_rows)[i].h);
    }
}

void CrossSectionLhView::reportSelection()
{
    if (!m_dialog) return;
    // Clearing the table mirrors an empty selection back here: keep a copy.
    const CrossSectionRowIndices selected = m_selected;
    m_dialog->clearTableSelection();
    m_dialog->selectTableRows(selected);
}

void CrossSectionLhView::setPointsEnabled(bool enabled)
{
    if (!m_model) return;
    std::vector<int> rows;
    for (auto i : m_selected) {
        if (i < m_rows->size()) rows.push_back(static_cast<int>(i));
    }
    m_model->setPointsEnabled(rows, enabled);
    updateView();
}

} // namespace landforge
