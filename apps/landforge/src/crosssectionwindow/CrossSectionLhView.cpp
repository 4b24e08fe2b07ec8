/*
 * Draws a cross section's profile into a pixmap and passes mouse, wheel and key input on to the
 * controller of the view's item. setLhTable stores a pointer to the rows, builds the item and fits
 * the view; each paint then reads the rows through that pointer. Model points reach the widget
 * through conv, which includes modifyTransform's squeeze past the label margins, so leftMargin and
 * topMargin govern both the geometry and the place of the axis texts. paintProfile depends on its
 * order: grid, profiles and polyline flags, then white margins over what spilled out, then axes
 * and overlays.
 */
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

// The smallest label margins of the plot area (pixels).
const int LEFT_MARGIN = 55;
const int TOP_MARGIN = 35;
// Pixels between the plot's edge and a label: the tick, then a gap.
const int TICK = 10;
const int LABEL_GAP = 2;
// Pixels from the baselines of the distance labels down to the plot's top edge, where that axis
// runs.
const int BOTTOM_GAP = 8;
// Pixels between an axis title and the labels.
const int TITLE_GAP = 4;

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
            // With a label at [100, 160] in row 0, a new one at [150, 210] opens row 1, while
            // [170, 200] still fits row 0 because 170 > 165. Starting at exactly 165 is too close.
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

CrossSectionLhView::CrossSectionLhView(QWidget* parent) : PrimitiveView(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    // Moves without a pressed button must arrive too: the selection helpers react to the mouse
    // merely passing over the view.
    setMouseTracking(true);
}

CrossSectionLhView::~CrossSectionLhView() = default;

// The rows stay the caller's and must outlive their use here. Changing their contents shows at the
// next paint, but the scale stays as it is until fitToProfile runs again.
void CrossSectionLhView::setLhTable(CrossSectionItem* item, CrossSectionLhTableModel* model,
                                    std::vector<CrossSectionLhTableRow>* rows)
{
    m_rows = rows;
    m_item.reset(new LhTableItem(this, item, model, rows));
    fitToProfile();
}

// Has to follow setLhTable, since without an item there is no controller to connect and the call
// does nothing.
void CrossSectionLhView::connectTableSelection(CrossSectionDialog* dialog)
{
    if (!m_item) return;
    LhTableItemController* controller = m_item->controller();
    controller->setDialog(dialog);
    connect(dialog, &CrossSectionDialog::selectionChanged, controller, &LhTableItemController::selectPoints);
}

void CrossSectionLhView::setShowDetail(bool show)
{
    if (m_item) m_item->controller()->setShowSlope(show);
}

CrossSectionRowIndices CrossSectionLhView::selectedRows() const
{
    if (!m_item) return CrossSectionRowIndices();
    const auto& rows = m_item->controller()->selectionHelper()->selectedRows();
    return CrossSectionRowIndices(rows.begin(), rows.end());
}

QMenu* CrossSectionLhView::contextMenu() { return m_item ? m_item->controller()->contextMenu() : nullptr; }

void CrossSectionLhView::selectPoints(const CrossSectionRowIndices& indices)
{
    if (m_item) m_item->controller()->selectPoints(indices);
}

int CrossSectionLhView::leftMargin() const
{
    // The elevation title reads upwards in the leftmost column; the labels
    // end a tick and a gap left of the plot. The widest label is that of the
    // largest magnitude the profiles reach, rounded outwards.
    const QFontMetrics metrics(font());
    // Both start at 0, so the range includes zero even when the whole profile lies far above or
    // below it.
    double hMin = 0, hMax = 0;
    for (const std::vector<CrossSectionLhTableRow>* rows :
         {static_cast<const std::vector<CrossSectionLhTableRow>*>(m_rows), m_original}) {
        if (!rows) continue;
        for (const CrossSectionLhTableRow& r : *rows) {
            if (!std::isfinite(r.h)) continue;
            hMin = std::min(hMin, r.h);
            hMax = std::max(hMax, r.h);
        }
    }
    int label = 0;
    // Both ends are measured because a minus sign can make the lower one the wider text: heights
    // from -3.2 to 12.7 give "-5.00" and "14.00".
    for (double v : {std::floor(hMin) - 1, std::ceil(hMax) + 1}) {
        label = std::max(label, metrics.horizontalAdvance(QString::number(v, 'f', 2)));
    }
    const int title = metrics.height() + metrics.descent() + TITLE_GAP;
    // These are the same distances drawAxes uses when it places the title, labels and ticks; a
    // change to one needs the other, or title and labels collide.
    return std::max(LEFT_MARGIN, title + label + LABEL_GAP + TICK);
}

int CrossSectionLhView::topMargin() const
{
    // The distance title's line, then the labels, whose baselines lie above
    // the plot's top edge.
    const QFontMetrics metrics(font());
    return std::max(TOP_MARGIN, metrics.height() + metrics.descent() + TITLE_GAP + metrics.ascent() + BOTTOM_GAP);
}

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
    // A zero extent would divide by zero in the scales below. It becomes 10 units around the
    // value: a flat profile at H = 7 gets hMin = 2 and height 10, so the centre stays at 7. An
    // empty table ends up as a 10 by 10 area around the origin.
    if (width == 0) {
        lMin -= 5;
        width = 10;
    }
    if (height == 0) {
        hMin -= 5;
        height = 10;
    }
    setCenterPoint(QPointF(lMin + width / 2, hMin + height / 2));
    // The profile takes 90 % of the widget, leaving 5 % free at each side, before modifyTransform
    // squeezes the picture. L and H get separate scales, so slopes on screen are not true angles.
    setRelativeScaleX(0.9 * this->width() / width);
    setRelativeScaleY(0.9 * this->height() / height);
    updateTransform();
}

QTransform CrossSectionLhView::modifyTransform()
{
    // A double, so that left / w below is not an integer division, and at least 1, so that an
    // empty widget does not divide by zero.
    const double w = std::max(1, width());
    const double h = std::max(1, height());
    const int left = leftMargin();
    const int top = topMargin();
    QTransform t = QTransform::fromTranslate(left, top);
    // Points are scaled first and then shifted, which maps the whole widget onto the plot area.
    // With w = 800 and left = 60 the factor is 0.925: x = 0 goes to 60, 400 to 430, and 800 stays
    // at 800.
    t.scale(1 - left / w, 1 - top / h);
    return t;
}

QPixmap CrossSectionLhView::drawModel()
{
    // QPainter cannot paint on a null pixmap, so an empty widget still gets one pixel.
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
    const int left = leftMargin();
    const int top = topMargin();
    const QPointF topLeft = rconv(QPointF(left, top));
    const QPointF bottomRight = rconv(QPointF(width(), height()));
    // H grows upwards while QRectF wants top() to be the smaller value, so plot.top() is the
    // lowest visible H and plot.bottom() the highest. drawGrid and drawAxes count on this.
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
    // Drawn after the base and brush profiles, so that the edited profile stays visible where they
    // coincide.
    painter->drawPolyline(profileLine(this, *m_rows));
    if (!m_rows->empty()) {
        painter->setPen(QPen(Qt::black, 1));
        painter->setBrush(Qt::magenta);
        painter->drawEllipse(conv(QPointF(m_rows->front().l, m_rows->front().h)), 3, 3);
        painter->setBrush(Qt::green);
        painter->drawEllipse(conv(QPointF(m_rows->back().l, m_rows->back().h)), 3, 3);
        painter->setBrush(Qt::NoBrush);
    }
    drawPolylineLs(painter, top);
    // The margins keep only the labels.
    painter->setPen(Qt::NoPen);
    painter->setBrush(Qt::white);
    // An L-shaped polygon along the left and top edges. Nothing before it is clipped to the plot,
    // so it has to come after the grid, profiles and flags, and before drawAxes, whose labels it
    // would otherwise cover.
    painter->drawPolygon(QPolygonF({QPointF(0, 0), QPointF(0, height()), QPointF(left, height()), QPointF(left, top),
                                    QPointF(width(), top), QPointF(width(), 0)}));
    // With the white brush still set, drawRect would fill the widget and wipe out the profile.
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(Qt::black, 2));
    painter->drawRect(rect());
    drawAxes(painter, plot);
    // The overlays of the selection helper, in order.
    if (m_item) {
        for (CrossSectionLhViewHelper* overlay : m_item->overlays()) overlay->paint(painter, transform(), drawnArea());
    }
}

void CrossSectionLhView::drawGrid(QPainter* painter, const QRectF& plot)
{
    auto lines = [&](double a, double b) {
        QVector<QLineF> out;
        if (m_showGridY) {
            // Counts whole multiples of b instead of adding b up, so rounding errors do not
            // accumulate. For H from 1.3 to 4.2 and b = 0.5, i runs from 3 to 8 and the lines lie
            // at 1.5 to 4.0.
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
    // The zero lines need no range check: when 0 is outside the plot, they fall outside the widget
    // or under the margins painted later.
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
    // Since plot.top() is the lowest H, p1 is the lower left corner of the plot on screen and p2
    // the upper right one.
    const QPointF p1 = conv(QPointF(plot.left(), plot.top()));
    const QPointF p2 = conv(QPointF(plot.right(), plot.bottom()));
    QVector<QLineF> ticks;
    m_labelBoxes.clear();
    // A label that would run into the one drawn last is left out; its tick stays.
    QRectF last;
    auto drawLabel = [&](const QPointF& baseline, const QString& text) {
        const QRectF box(baseline.x(), baseline.y() - metrics.ascent(), metrics.horizontalAdvance(text),
                         metrics.height());
        // Comparing with the last label is enough because the labels of an axis are drawn in order
        // along it. A null box means that none has been drawn on this axis yet.
        if (!last.isNull() && box.adjusted(-LABEL_GAP, -LABEL_GAP, LABEL_GAP, LABEL_GAP).intersects(last)) return;
        painter->drawText(baseline, text);
        last = box;
        m_labelBoxes.push_back(box);
    };
    const double stepH = 5 * m_gridWidthY;
    if (plot.height() / stepH < 4000) {
        for (double i = std::ceil(plot.top() / stepH); i <= std::floor(plot.bottom() / stepH); ++i) {
            const QString text = QString::number(i * stepH, 'f', 2);
            const QPointF p = conv(QPointF(plot.left(), i * stepH));
            ticks << QLineF(p, p - QPointF(TICK, 0));
            // Right-aligned: the text ends LABEL_GAP pixels left of its tick, whatever its width.
            drawLabel(
                QPointF(p.x() - TICK - (metrics.horizontalAdvance(text) + LABEL_GAP), p.y() + metrics.height() / 2.0),
                text);
        }
    }
    // Starts the distance axis afresh, otherwise its first label could be dropped for touching the
    // topmost elevation label.
    last = QRectF();
    ticks << QLineF(p1, QPointF(p1.x(), p2.y()));
    painter->save();
    painter->translate(0, (p1.y() + p2.y()) / 2);
    // After this turn the painter's x axis points up the screen, so starting at minus half the
    // text's width centres the title on the plot's height.
    painter->rotate(-90);
    painter->drawText(QPointF(-metrics.horizontalAdvance(elevationTitle) / 2.0, metrics.height()), elevationTitle);
    painter->restore();
    const double stepL = 5 * m_gridWidthX;
    if (plot.width() / stepL < 4000) {
        for (double i = std::ceil(plot.left() / stepL); i <= std::floor(plot.right() / stepL); ++i) {
            const QString text = QString::number(i * stepL, 'f', 2);
            const QPointF p = conv(QPointF(i * stepL, plot.bottom()));
            ticks << QLineF(p, p - QPointF(0, TICK));
            drawLabel(QPointF(p.x() - metrics.horizontalAdvance(text) / 2.0, p2.y() - BOTTOM_GAP), text);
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
            // The 8 pixels are a margin of 4 on either side of the text, which starts at x0 + 4.
            const double x1 = x0 + metrics.horizontalAdvance(text) + 8;
            // Flags that would overlap move down a row. With a font height of 15, rows lie 30
            // pixels apart, the first 20 below the plot's top edge.
            const double y = plotTop + 20 + labelRow(&rows, x0, x1) * (metrics.height() + 15);
            painter->drawPolyline(QPolygonF({QPointF(x0, y + 10), QPointF(x0, y), QPointF(x1, y)}));
            painter->drawText(QPointF(x0 + 4, y - 4), text);
        }
    }
}

// Mouse and keys go to the item's controller, except the presses, moves and
// releases of a pan or zoom drag of the view itself.
void CrossSectionLhView::mousePressEvent(QMouseEvent* event)
{
    // The base class goes first, so that inViewOperation already tells whether this press began a
    // pan or zoom.
    PrimitiveView::mousePressEvent(event);
    if (m_item && !inViewOperation()) m_item->controller()->selectionHelpers().mousePressEvent(event, this);
}

void CrossSectionLhView::mouseMoveEvent(QMouseEvent* event)
{
    PrimitiveView::mouseMoveEvent(event);
    if (m_item && !inViewOperation()) m_item->controller()->selectionHelpers().mouseMoveEvent(event, this);
}

void CrossSectionLhView::mouseReleaseEvent(QMouseEvent* event)
{
    // Asked before the base class handles the release, which may end the drag; asked afterwards,
    // the release of a pan could pass for a selection or a right click.
    const bool dragged = inViewOperation();
    PrimitiveView::mouseReleaseEvent(event);
    if (!m_item || dragged) return;
    m_item->controller()->selectionHelpers().mouseReleaseEvent(event, this);
    // The menu opens only if the button came up close enough to where it went down to count as a
    // click.
    if (event->button() == Qt::RightButton && mvc::core::View::isClick(event->pos(), rightClickPos())) {
        QMenu* menu = contextMenu();
        menu->move(event->globalPos());
        menu->show();
    }
}

void CrossSectionLhView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (m_item) m_item->controller()->selectionHelpers().mouseDoubleClickEvent(event, this);
}

void CrossSectionLhView::wheelEvent(QWheelEvent* event)
{
    PrimitiveView::wheelEvent(event);
    if (m_item) m_item->controller()->selectionHelpers().wheelEvent(event, this);
}

void CrossSectionLhView::keyPressEvent(QKeyEvent* event)
{
    if (m_item) m_item->controller()->selectionHelpers().keyPressEvent(event, this);
}

void CrossSectionLhView::resizeEvent(QResizeEvent* event)
{
    PrimitiveView::resizeEvent(event);
    if (m_rows) {
        // The fit depends on the widget's size, so it is redone here, replacing any zoom or pan
        // the user had set.
        fitToProfile();
    } else {
        updateTransform();
    }
}

} // namespace landforge
