/*
 * Turns mouse and key input over the profile into a set of selected rows, using a chain of helpers
 * as states. Init gives way to Waiting at the first mouse move, a left press leads on to
 * PointsInRectangle, and a release or Return leads back to Waiting. A handler returns itself to
 * stay in its state or a new helper to change it; the new one takes the rows out of the old one,
 * which must still exist at that moment. Each new Waiting helper writes its selection to the
 * window's table, and changes made in the table arrive through selectPoints.
 */
#include "crosssectionwindow/CrossSectionLhTableItemController.h"

#include "crosssectionwindow/CrossSectionDialog.h"
#include "crosssectionwindow/CrossSectionLhView.h"

#include <QAction>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>

#include <algorithm>
#include <cstdlib>

namespace landforge {

namespace {

// A release this close to the press (pixels, in x and in y) is a click; the
// click takes the points within as many pixels around the press.
const int CLICK_PIXELS = 3;

} // namespace

// Computes for each edge a cross product whose sign tells the side the point lies on, and requires
// the same sign throughout. For the rectangle (0,0), (4,0), (4,2), (0,2) the point (1,1) gives 4,
// 6, 4, 2 and is inside; (5,1) gives 4, then -2, and is rejected at the second edge.
bool insideConvexPolygon(const tin::core::Polygon& polygon, double l, double h)
{
    const std::vector<tin::core::Point2D>& p = polygon.points();
    const std::size_t n = p.size();
    if (n == 0) {
        return false;
    }
    int edges = 0;
    double previous = 0;
    for (std::size_t j = 0; j < n; ++j) {
        const tin::core::Point2D& a = p[j];
        const tin::core::Point2D& b = p[(j + 1) % n];
        const double dx = b.x() - a.x();
        const double dy = b.y() - a.y();
        if (dx != 0 || dy != 0) {
            ++edges;
        }
        const double c = (h - a.y()) * dx - (l - a.x()) * dy;
        // Comparing neighbouring signs works for either winding, so the direction of the drag does
        // not matter. A point on an edge gives 0 and counts as outside.
        if (j > 0 && !(c * previous > 0)) {
            return false;
        }
        previous = c;
    }
    // A polygon of one point gets through the loop without a comparison; the edge count turns it
    // away.
    return edges > 2;
}

// Selection helpers -------------------------------------------------------------------

using Controller = CrossSectionLhTableItemController;

Controller::SelectionHelper::SelectionHelper(CrossSectionLhTableItemController* controller) : m_controller(controller)
{}

Controller::SelectionHelper::SelectionHelper(SelectionHelper* previous)
    : m_controller(previous->m_controller), m_pressPosition(previous->m_pressPosition),
      m_selectedRows(std::move(previous->m_selectedRows)), m_selectedPoints(std::move(previous->m_selectedPoints)),
      m_showSlope(previous->m_showSlope)
{
    // Moved-from containers have no guaranteed content, so they are cleared explicitly.
    previous->m_selectedRows.clear();
    previous->m_selectedPoints.clear();
}

Controller::SelectionHelper::~SelectionHelper() = default;

void Controller::SelectionHelper::selectPoints(const CrossSectionRowIndices&) {}

CrossSectionLhView* Controller::SelectionHelper::view() const { return m_controller->lhTableItem()->view(); }

void Controller::SelectionHelper::rebuildSelectedPoints()
{
    const CrossSectionLhTableItem* item = m_controller->lhTableItem();
    m_selectedPoints.clear();
    for (std::size_t row : m_selectedRows) {
        // The table may have shrunk since the selection was made. Such a row gets no point here
        // but stays in m_selectedRows.
        if (row < item->rows().size()) {
            m_selectedPoints.push_back(item->point(row));
        }
    }
}

void Controller::SelectionHelper::addSlopeOverlay()
{
    if (!m_showSlope) {
        return;
    }
    viewHelpers().emplace_back(
        new MultipleSlopeCrossSectionLhViewHelper(m_controller->lhTableItem()->rows(), view(), QPen(Qt::magenta)));
}

Controller::HelperBase* Controller::InitSelectionHelper::mouseMoveEvent(QMouseEvent*, CrossSectionLhView*)
{
    return new WaitingSelectionHelper(this);
}

Controller::WaitingSelectionHelper::WaitingSelectionHelper(SelectionHelper* previous) : SelectionHelper(previous)
{
    // Overlays are painted in list order, so the slope marks go in first and the points and box
    // are drawn over them.
    addSlopeOverlay();
    if (m_showSlope) {
        view()->update();
    }
    viewHelpers().emplace_back(new PointsCrossSectionLhViewHelper(m_selectedPoints, view(), QBrush(Qt::black)));
    viewHelpers().emplace_back(new RectCrossSectionLhViewHelper(m_rect, view(), QPen(Qt::black, 1, Qt::DotLine)));
    updateBoundingRect();
    // The rows already belong to this helper, so clearing the table, which reaches the previous
    // helper, cannot empty them.
    m_controller->updateTableSelection(CrossSectionRowIndices(m_selectedRows.begin(), m_selectedRows.end()));
}

void Controller::WaitingSelectionHelper::updateBoundingRect()
{
    std::vector<tin::core::Point2D> points;
    for (const QPointF& p : m_selectedPoints) {
        points.emplace_back(p.x(), p.y());
    }
    m_rect = tin::core::Rect(points);
}

Controller::HelperBase* Controller::WaitingSelectionHelper::mousePressEvent(QMouseEvent* event, CrossSectionLhView*)
{
    if (event->button() != Qt::LeftButton) {
        return this;
    }
    m_pressPosition = event->pos();
    return new PointsInRectangleSelectionHelper(this);
}

// Takes the table's selection without writing it back through updateTableSelection, which would
// change the table again.
void Controller::WaitingSelectionHelper::selectPoints(const CrossSectionRowIndices& indices)
{
    const std::size_t count = m_controller->lhTableItem()->rows().size();
    m_selectedRows.clear();
    for (std::size_t row : indices) {
        if (row < count) {
            m_selectedRows.insert(row);
        }
    }
    rebuildSelectedPoints();
    updateBoundingRect();
    view()->update();
}

Controller::PointsInRectangleSelectionHelper::PointsInRectangleSelectionHelper(SelectionHelper* previous)
    : SelectionHelper(previous)
{
    addSlopeOverlay();
    viewHelpers().emplace_back(new PointsCrossSectionLhViewHelper(m_selectedPoints, view(), QBrush(Qt::black)));
    viewHelpers().emplace_back(new PolygonCrossSectionLhViewHelper(&m_polygon, view()));
}

void Controller::PointsInRectangleSelectionHelper::setRectangle(const QPointF& a, const QPointF& b)
{
    CrossSectionLhView* v = view();
    std::vector<tin::core::Point2D> corners;
    // The corners go round the outline: a = (10,20) and b = (30,40) give (10,20), (10,40),
    // (30,40), (30,20). Another order could cross the edges and break the convex test. They are
    // converted to (L, H) so that rows can be compared directly.
    for (const QPointF& pixel : {QPointF(a.x(), a.y()), QPointF(a.x(), b.y()), b, QPointF(b.x(), a.y())}) {
        const QPointF p = v->rconv(pixel);
        corners.emplace_back(p.x(), p.y());
    }
    m_polygon = tin::core::Polygon(corners);
}

Controller::HelperBase* Controller::PointsInRectangleSelectionHelper::mouseMoveEvent(QMouseEvent* event,
                                                                                     CrossSectionLhView* view)
{
    setRectangle(m_pressPosition, event->pos());
    view->update();
    return this;
}

Controller::HelperBase* Controller::PointsInRectangleSelectionHelper::mouseReleaseEvent(QMouseEvent* event,
                                                                                        CrossSectionLhView* view)
{
    // Must precede the toggling: with the set emptied, toggling simply selects the points inside.
    // With Shift the old rows stay and those inside are flipped.
    if (!(event->modifiers() & Qt::ShiftModifier)) {
        m_selectedRows.clear();
    }
    const QPoint d = event->pos() - m_pressPosition;
    // Applies only if no mouse move has set a rectangle yet. A press at (100,50) then yields the
    // square from (97,47) to (103,53).
    if (m_polygon.points().empty() && std::abs(d.x()) < CLICK_PIXELS && std::abs(d.y()) < CLICK_PIXELS) {
        const QPointF corner(CLICK_PIXELS, CLICK_PIXELS);
        setRectangle(QPointF(m_pressPosition) - corner, QPointF(m_pressPosition) + corner);
    }
    return toggleAndFinish(view);
}

Controller::HelperBase* Controller::PointsInRectangleSelectionHelper::keyPressEvent(QKeyEvent* event,
                                                                                    CrossSectionLhView* view)
{
    if (event->key() != Qt::Key_Return) {
        return this;
    }
    return toggleAndFinish(view);
}

// Return comes here without clearing the selection, so it toggles even without Shift. Disabled
// rows are tested like the others, which lets them be selected and enabled again.
Controller::HelperBase* Controller::PointsInRectangleSelectionHelper::toggleAndFinish(CrossSectionLhView* view)
{
    const std::vector<CrossSectionLhTableRow>& rows = m_controller->lhTableItem()->rows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (!insideConvexPolygon(m_polygon, rows[i].l, rows[i].h)) {
            continue;
        }
        // erase returns 0 when the row was not selected, and only then is it inserted.
        if (!m_selectedRows.erase(i)) {
            m_selectedRows.insert(i);
        }
    }
    // The points must match the rows before the Waiting helper is built, since it takes over both
    // as they are.
    rebuildSelectedPoints();
    finishSelection(view);
    view->update();
    return new WaitingSelectionHelper(this);
}

// Controller -----------------------------------------------------------------

CrossSectionLhTableItemController::CrossSectionLhTableItemController(CrossSectionLhTableItem* item)
    : mvc::proj::ProjectItemController(item), m_item(item),
      m_helpers(new InitSelectionHelper(this), [this] { return &m_item->overlays(); })
{
    m_enableAction = new QAction(tr("Enable Points"), this);
    m_disableAction = new QAction(tr("Disable Points"), this);
    connect(m_enableAction, &QAction::triggered, this, &CrossSectionLhTableItemController::enablePoints);
    connect(m_disableAction, &QAction::triggered, this, &CrossSectionLhTableItemController::disablePoints);
    m_menu.addAction(m_enableAction);
    m_menu.addAction(m_disableAction);
}

// Removes the current helper and its overlays while the item's list still exists; the item's
// destructor resets the controller for this reason.
CrossSectionLhTableItemController::~CrossSectionLhTableItemController() { m_helpers.install(nullptr); }

void CrossSectionLhTableItemController::setDialog(CrossSectionDialog* window) { m_window = window; }

void CrossSectionLhTableItemController::setShowSlope(bool show)
{
    // Set on the current helper first, because the new one copies the flag during construction.
    selectionHelper()->setShowSlope(show);
    updateSelectionHelper(new WaitingSelectionHelper(selectionHelper()));
}

void CrossSectionLhTableItemController::selectPoints(const CrossSectionRowIndices& indices)
{
    selectionHelper()->selectPoints(indices);
}

void CrossSectionLhTableItemController::updateTableSelection(const CrossSectionRowIndices& indices)
{
    // Null until setDialog is called, and again once the dialog is destroyed, since QPointer
    // tracks it.
    if (!m_window) {
        return;
    }
    // Clearing and selecting the table comes back through selectPoints to
    // the helper still current, which is not the one that asked.
    m_window->clearTableSelection();
    m_window->selectTableRows(indices);
}

void CrossSectionLhTableItemController::enablePoints() { setPointsEnabled(true); }

void CrossSectionLhTableItemController::disablePoints() { setPointsEnabled(false); }

void CrossSectionLhTableItemController::setPointsEnabled(bool enabled)
{
    // Without a selection the user gets a warning, and neither the model nor the view is touched.
    if (selectionHelper()->selectedRows().empty()) {
        QMessageBox::warning(m_item->view(), tr("Warning"), tr("No point is selected."), QMessageBox::Ok);
        return;
    }
    m_item->setPointsEnabled(
        CrossSectionRowIndices(selectionHelper()->selectedRows().begin(), selectionHelper()->selectedRows().end()),
        enabled);
    m_item->view()->updateView();
}

} // namespace landforge
