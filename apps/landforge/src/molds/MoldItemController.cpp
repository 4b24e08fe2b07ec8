/*
 * Turns mouse and key events on a mold's drawing into edits of its profile, one state object per
 * gesture: drawing, waiting, rubber band, drag and adding a point. An event handler returns itself
 * to stay in its state or a new helper to move on, and the new helper takes the working item,
 * selection, press position and grid widths from the old one. Gestures change the working item;
 * finishing a gesture copies it to the shown item. So a helper must finish before it builds its
 * successor. The controller starts and replaces helpers for menu actions and for new definitions.
 */
#include "molds/MoldItemController.h"

#include "molds/MoldItem.h"
#include "molds/MoldItemPropertyDialog.h"
#include "molds/MoldItemView.h"

#include "common/exception/RuntimeException.h"

#include <QAction>
#include <QCursor>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QVector2D>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace landforge {

namespace {

// Rounds to the nearest multiple of the width; a width of zero or less switches the grid off and
// avoids a division by zero.
double snap(double value, double width) { return width > 0 ? width * std::round(value / width) : value; }

// The square (or rectangle) between two widget positions as four (L, H)
// corners: a, (a.x, b.y), b, (b.x, a.y).
tin::core::Polygon screenRect(const QPointF& a, const QPointF& b, DetailView* view)
{
    // Corners are converted one by one from widget coordinates to (L, H), the coordinates in which
    // pointsInPolygon() compares.
    auto w = [view](double x, double y) {
        const QPointF p = view->rconv(QPointF(x, y));
        return tin::core::Point2D(p.x(), p.y());
    };
    return tin::core::Polygon({w(a.x(), a.y()), w(a.x(), b.y()), w(b.x(), b.y()), w(b.x(), a.y())});
}

// Both axes are tested on their own: an offset of (2, 2) pixels is near, (3, 0) is not.
bool nearPress(const QPoint& a, const QPoint& b) { return std::abs(a.x() - b.x()) < 3 && std::abs(a.y() - b.y()) < 3; }

} // namespace

// ---- selection helpers ----

class MoldItemController::WaitingSelectionHelper : public MoldItemController::SelectionHelper {
public:
    explicit WaitingSelectionHelper(SelectionHelper* previous);
    HelperBase* mousePressEvent(QMouseEvent* event, DetailView* view) override;

private:
    bool hitsSelection(const QPoint& pos, DetailView* view) const;
    tin::core::Rect m_rect;
};

// While a profile is drawn, the last vertex of the working item may be a floating one that follows
// the cursor; the vertices before it have been clicked.
class MoldItemController::LhSelectionHelper : public MoldItemController::SelectionHelper {
public:
    explicit LhSelectionHelper(SelectionHelper* previous);
    HelperBase* mouseMoveEvent(QMouseEvent* event, DetailView* view) override;
    HelperBase* mousePressEvent(QMouseEvent* event, DetailView* view) override;
    HelperBase* mouseDoubleClickEvent(QMouseEvent* event, DetailView* view) override;
    HelperBase* keyPressEvent(QKeyEvent* event, DetailView* view) override;

private:
    HelperBase* tryFinish(DetailView* view);
    // The vertex clicked last. Comparing the end of the profile with it tells whether a floating
    // vertex is present.
    QPointF m_lastFixed;
};

// Selects vertices by a rectangle pulled from the press position. Its handlers change the
// selection and leave the vertices where they are.
class MoldItemController::PointsInRectangleSelectionHelper : public MoldItemController::SelectionHelper {
public:
    explicit PointsInRectangleSelectionHelper(SelectionHelper* previous);
    HelperBase* mouseMoveEvent(QMouseEvent* event, DetailView* view) override;
    HelperBase* mouseReleaseEvent(QMouseEvent* event, DetailView* view) override;
    HelperBase* keyPressEvent(QKeyEvent* event, DetailView* view) override;

private:
    // Stays empty until the first mouse move, which is how the release recognises a plain click.
    tin::core::Polygon m_polygon;
};

// Moves the selected vertices with the mouse. The selection must be complete before this helper is
// built, since the constructor records where those vertices start.
class MoldItemController::TranslationSelectionHelper : public MoldItemController::SelectionHelper {
public:
    explicit TranslationSelectionHelper(SelectionHelper* previous);
    HelperBase* mouseMoveEvent(QMouseEvent* event, DetailView* view) override;
    HelperBase* mouseReleaseEvent(QMouseEvent* event, DetailView* view) override;
    HelperBase* release(DetailView* view);

private:
    // Indexed by vertex number and as long as the profile; just the entries of selected vertices
    // are filled.
    std::vector<QPointF> m_startPositions;
    tin::core::Rect m_rect;
};

// Shows where a new vertex would go, then inserts it and hands over to the drag helper, so the
// vertex can still be moved while the button is down.
class MoldItemController::AddPointSelectionHelper : public MoldItemController::SelectionHelper {
public:
    AddPointSelectionHelper(SelectionHelper* previous, DetailView* view);
    HelperBase* mouseMoveEvent(QMouseEvent* event, DetailView* view) override;
    HelperBase* mousePressEvent(QMouseEvent* event, DetailView* view) override;
    HelperBase* keyPressEvent(QKeyEvent* event, DetailView* view) override;

private:
    std::vector<QPointF> m_previewLine;
    QPointF m_newPoint;
    // The place in the profile where the new vertex will go, from 0 for the front to the vertex
    // count for the end.
    std::size_t m_index = 0;
};

// ---- the data the selection helpers share ----

MoldItemController::SelectionHelper::SelectionHelper(MoldItemController* controller,
                                                     std::unique_ptr<MoldItem> workingItem)
    : m_controller(controller), m_workingItem(std::move(workingItem))
{}

MoldItemController::SelectionHelper::SelectionHelper(SelectionHelper* previous)
    : m_controller(previous->m_controller), m_workingItem(std::move(previous->m_workingItem)),
      m_pressPosition(previous->m_pressPosition), m_selectedIndices(std::move(previous->m_selectedIndices)),
      m_selectedPositions(std::move(previous->m_selectedPositions)), m_gridWidthL(previous->m_gridWidthL),
      m_gridWidthH(previous->m_gridWidthH)
{
    // A moved-from container may still hold elements, so both are emptied explicitly. The old
    // helper has also lost its working item and must not touch it any more.
    previous->m_selectedIndices.clear();
    previous->m_selectedPositions.clear();
}

MoldItemController::SelectionHelper::~SelectionHelper() = default;

MoldItemController::HelperBase* MoldItemController::SelectionHelper::mousePressEvent(QMouseEvent* event, DetailView*)
{
    if (event->button() == Qt::LeftButton) {
        m_pressPosition = event->pos();
    }
    return this;
}

void MoldItemController::SelectionHelper::doFinishSelection(DetailView*)
{
    // The working item has to be present still: this must run before a following helper takes it
    // over.
    m_controller->handleMoldDefinition();
    copyWorkingMoldToItem();
}

void MoldItemController::SelectionHelper::copyWorkingMoldToItem()
{
    MoldItem* shown = m_controller->moldItem();
    // Vertices and base point are copied; the shown item keeps its own edit type.
    shown->setLH(m_workingItem->l(), m_workingItem->h());
    shown->setBasePoint(m_workingItem->baseL(), m_workingItem->baseH());
}

void MoldItemController::SelectionHelper::refreshSelectedPositions()
{
    // The positions are a copy taken by index, so this must follow each change of the selection or
    // of the vertices. An index past the end makes pointAt() throw std::out_of_range.
    m_selectedPositions.clear();
    for (std::size_t i : m_selectedIndices) {
        m_selectedPositions.push_back(m_workingItem->pointAt(i));
    }
}

void MoldItemController::SelectionHelper::updateSelectionRect(tin::core::Rect* rect)
{
    // With nothing selected the rectangle stays as it was; hitsSelection() checks isValid() before
    // using it.
    if (m_selectedPositions.empty()) {
        return;
    }
    std::vector<tin::core::Point2D> points;
    for (const QPointF& p : m_selectedPositions) {
        points.emplace_back(p.x(), p.y());
    }
    *rect = tin::core::Rect(points);
}

void MoldItemController::SelectionHelper::deleteSelectedPoints()
{
    m_selectedPositions.clear();
    std::vector<std::size_t> indices(m_selectedIndices.begin(), m_selectedIndices.end());
    // Deleting from the highest index down keeps the remaining indices right. To delete 1 and 3,
    // vertex 3 goes first; the other way round, the old vertex 3 would have moved to 2.
    std::sort(indices.rbegin(), indices.rend());
    for (std::size_t i : indices) {
        m_workingItem->eraseLH(i);
    }
    m_selectedIndices.clear();
    refreshSelectedPositions();
}

void MoldItemController::SelectionHelper::setGridWidths(double l, double h)
{
    m_gridWidthL = l;
    m_gridWidthH = h;
}

QPointF MoldItemController::SelectionHelper::snapped(const QPoint& pos, Qt::KeyboardModifiers modifiers,
                                                     DetailView* view) const
{
    const QPointF p = view->rconv(QPointF(pos));
    // Alt gives the exact cursor position. Otherwise, with grid widths of 0.5 and 0.25, the point
    // (1.3, 0.9) becomes (1.5, 1.0).
    if (modifiers & Qt::AltModifier) {
        return p;
    }
    return QPointF(snap(p.x(), m_gridWidthL), snap(p.y(), m_gridWidthH));
}

DetailView* MoldItemController::SelectionHelper::detailView() const { return m_controller->moldItem()->detailView(); }

void MoldItemController::SelectionHelper::toggleInside(const tin::core::Polygon& polygon)
{
    for (std::size_t i : m_workingItem->pointsInPolygon(polygon)) {
        // erase() returns 0 for an index that was not selected, and such an index is added. With 1
        // and 2 selected, a rectangle round 2 and 3 leaves 1 and 3.
        if (!m_selectedIndices.erase(i)) {
            m_selectedIndices.insert(i);
        }
    }
}

// ---- Lh: drawing a profile ----

namespace {

void addWorkingOverlays(MoldItemController::SelectionHelper* helper, MoldItem* working, DetailView* view)
{
    helper->viewHelpers().push_back(std::make_unique<MoldMoldDetailViewHelper>(working, view));
    helper->viewHelpers().push_back(
        std::make_unique<MultipleSlopeMoldDetailViewHelper>(working, view, QPen(Qt::magenta)));
}

void repaint(DetailView* view)
{
    // An item has no detail view until one is set, so null is accepted here.
    if (view) {
        view->update();
    }
}

} // namespace

MoldItemController::LhSelectionHelper::LhSelectionHelper(SelectionHelper* previous) : SelectionHelper(previous)
{
    addWorkingOverlays(this, workingItem(), detailView());
}

MoldItemController::HelperBase* MoldItemController::LhSelectionHelper::mouseMoveEvent(QMouseEvent* event,
                                                                                      DetailView* view)
{
    MoldItem* w = workingItem();
    // Before the first click there is no vertex from which a segment could follow the cursor.
    if (!w->empty()) {
        const QPointF p = snapped(event->pos(), event->modifiers(), view);
        const QPointF last = w->lastPoint();
        // An end that differs from the clicked vertex is the floating one from the previous move
        // and is replaced. After a click at (2, 1), a move to (3, 1) appends that point, a move to
        // (4, 1) replaces it, and a move back to (2, 1) removes it.
        if (std::abs(last.x() - m_lastFixed.x()) > 1e-12 || std::abs(last.y() - m_lastFixed.y()) > 1e-12) {
            w->popbackLH();
        }
        if (!(std::abs(p.x() - m_lastFixed.x()) <= 1e-12 && std::abs(p.y() - m_lastFixed.y()) <= 1e-12)) {
            w->pushbackLH(p);
        }
    }
    repaint(view);
    return this;
}

MoldItemController::HelperBase* MoldItemController::LhSelectionHelper::mousePressEvent(QMouseEvent* event,
                                                                                       DetailView* view)
{
    if (event->button() != Qt::LeftButton) {
        return this;
    }
    m_pressPosition = event->pos();
    const QPointF p = snapped(event->pos(), event->modifiers(), view);
    MoldItem* w = workingItem();
    const std::size_t n = w->pointCount();
    // The second vertex must differ in L from the first, since the sign of that first step sets
    // the direction of the whole profile.
    if (n == 2 && p.x() == w->lValue(0)) {
        return this;
    }
    // Later vertices must continue in L in the direction of the first step; n - 2 is the last
    // clicked vertex when a floating one follows it. With L = 0 and 2 clicked, a click at 1 gives
    // (1 - 2) * (2 - 0) = -2 and is ignored, while one at 4 gives 4 and is taken.
    if (n > 2 && (p.x() - w->lValue(n - 2)) * (w->lValue(1) - w->lValue(0)) <= 0) {
        return this;
    }
    // The clicked point takes the place of the floating one. If the profile has a single vertex,
    // the click replaces that vertex.
    if (n > 0) {
        w->popbackLH();
    }
    w->pushbackLH(p);
    m_lastFixed = p;
    repaint(view);
    return this;
}

MoldItemController::HelperBase* MoldItemController::LhSelectionHelper::mouseDoubleClickEvent(QMouseEvent* event,
                                                                                             DetailView* view)
{
    // Qt sends a normal press before the double click, so the end vertex has already been through
    // mousePressEvent().
    m_pressPosition = event->pos();
    return tryFinish(view);
}

MoldItemController::HelperBase* MoldItemController::LhSelectionHelper::keyPressEvent(QKeyEvent* event, DetailView* view)
{
    if (event->key() == Qt::Key_Return) {
        return tryFinish(view);
    }
    // Escape empties the drawing but stays in this state, so the next click starts a new profile.
    if (event->key() == Qt::Key_Escape) {
        workingItem()->clear();
        repaint(view);
    }
    return this;
}

// Checks the profile before ending the gesture; each refusal returns this, and drawing goes on.
MoldItemController::HelperBase* MoldItemController::LhSelectionHelper::tryFinish(DetailView* view)
{
    MoldItem* w = workingItem();
    std::size_t n = w->pointCount();
    if (n <= 1) {
        return this;
    }
    // A floating vertex that lies on the last clicked one would give a segment without length. It
    // is dropped, unless that would leave a single vertex.
    if (w->pointAt(n - 1) == w->pointAt(n - 2)) {
        if (n == 2) {
            return this;
        }
        w->popbackLH();
        --n;
    }
    if (n == 2 && w->lValue(1) == w->lValue(0)) {
        return this;
    }
    // The last step is tested again because Return can end the drawing while the last vertex is
    // still a floating one that no click has checked.
    if (n > 2 && (w->lValue(n - 1) - w->lValue(n - 2)) * (w->lValue(1) - w->lValue(0)) <= 0) {
        return this;
    }
    // Finishing reads the working item, which the new helper's constructor then takes away, so
    // these two steps cannot change places.
    finishSelection(view);
    return new WaitingSelectionHelper(this);
}

// ---- Waiting ----

MoldItemController::WaitingSelectionHelper::WaitingSelectionHelper(SelectionHelper* previous)
    : SelectionHelper(previous)
{
    // The selection came over from the previous helper, but the rectangle did not, so it is worked
    // out anew.
    updateSelectionRect(&m_rect);
    DetailView* view = detailView();
    addWorkingOverlays(this, workingItem(), view);
    viewHelpers().push_back(
        std::make_unique<PointsMoldDetailViewHelper>(m_selectedPositions, view, QBrush(Qt::SolidPattern)));
    viewHelpers().push_back(std::make_unique<RectMoldDetailViewHelper>(m_rect, view, QPen(Qt::DotLine)));
}

// Tells whether a press should start a drag of the selection. A selection larger than a grid cell
// both ways is hit inside its rectangle. Otherwise the target is a diamond round its centre,
// reaching at least half a grid width each way, so that a single vertex or a flat row can still be
// caught.
bool MoldItemController::WaitingSelectionHelper::hitsSelection(const QPoint& pos, DetailView* view) const
{
    if (!m_rect.isValid()) {
        return false;
    }
    const QPointF p = view->rconv(QPointF(pos));
    double tx = m_gridWidthL / 2;
    double ty = m_gridWidthH / 2;
    QPointF centre;
    if (m_selectedIndices.size() > 1) {
        const double w = m_rect.xMax() - m_rect.xMin();
        const double h = m_rect.yMax() - m_rect.yMin();
        if (w > 2 * tx && h > 2 * ty) {
            return p.x() >= m_rect.xMin() && p.x() <= m_rect.xMax() && p.y() >= m_rect.yMin() && p.y() <= m_rect.yMax();
        }
        // The diamond is stretched along the longer side. With a grid of 1 by 1 and a flat
        // selection 4 wide, it reaches 2 in L and 0.5 in H.
        if (w > 2 * tx) {
            tx = w / 2;
        }
        if (h > 2 * ty) {
            ty = h / 2;
        }
        centre = QPointF((m_rect.xMin() + m_rect.xMax()) / 2, (m_rect.yMin() + m_rect.yMax()) / 2);
    } else if (m_selectedPositions.size() == 1) {
        centre = m_selectedPositions.front();
    } else {
        return false;
    }
    // With both reaches at 0.5, an offset of (0.2, 0.2) gives 0.8 and hits, while (0.3, 0.3) gives
    // 1.2 and misses.
    return std::abs(p.x() - centre.x()) / tx + std::abs(p.y() - centre.y()) / ty <= 1;
}

MoldItemController::HelperBase* MoldItemController::WaitingSelectionHelper::mousePressEvent(QMouseEvent* event,
                                                                                            DetailView* view)
{
    if (event->button() != Qt::LeftButton) {
        return this;
    }
    m_pressPosition = event->pos();
    // Tested first, so that Shift starts a rubber band even on top of the selection and can take
    // vertices out of it.
    if (event->modifiers() & Qt::ShiftModifier) {
        return new PointsInRectangleSelectionHelper(this);
    }
    if (hitsSelection(event->pos(), view)) {
        return new TranslationSelectionHelper(this);
    }
    // With nothing selected, a vertex less than 3 pixels away on each axis is selected and dragged
    // with the same press. If something is selected, a press outside it starts a rubber band
    // instead.
    if (m_selectedIndices.empty() && !workingItem()->empty()) {
        const std::size_t i = findNearestToScreenPoint(*workingItem(), event->pos(), view);
        const QPointF s = view->conv(workingItem()->pointAt(i));
        if (std::abs(s.x() - event->pos().x()) < 3 && std::abs(s.y() - event->pos().y()) < 3) {
            // The index must be in the selection before the drag helper is built, or the drag
            // would have no start position for it.
            m_selectedIndices.insert(i);
            refreshSelectedPositions();
            updateSelectionRect(&m_rect);
            return new TranslationSelectionHelper(this);
        }
    }
    return new PointsInRectangleSelectionHelper(this);
}

// ---- rubber band ----

MoldItemController::PointsInRectangleSelectionHelper::PointsInRectangleSelectionHelper(SelectionHelper* previous)
    : SelectionHelper(previous)
{
    DetailView* view = detailView();
    addWorkingOverlays(this, workingItem(), view);
    viewHelpers().push_back(
        std::make_unique<PointsMoldDetailViewHelper>(m_selectedPositions, view, QBrush(Qt::SolidPattern)));
    viewHelpers().push_back(std::make_unique<PolygonMoldDetailViewHelper>(&m_polygon, view));
}

MoldItemController::HelperBase* MoldItemController::PointsInRectangleSelectionHelper::mouseMoveEvent(QMouseEvent* event,
                                                                                                     DetailView* view)
{
    m_polygon = screenRect(QPointF(m_pressPosition), QPointF(event->pos()), view);
    repaint(view);
    return this;
}

MoldItemController::HelperBase*
MoldItemController::PointsInRectangleSelectionHelper::mouseReleaseEvent(QMouseEvent* event, DetailView* view)
{
    // Without Shift the old selection goes first, so the toggling below just adds. With Shift,
    // enclosed vertices that were selected are dropped.
    if (!(event->modifiers() & Qt::ShiftModifier)) {
        m_selectedIndices.clear();
    }
    // A click without a drag has no rectangle yet, so it gets one of 6 by 6 pixels round the press
    // position and selects the vertex there.
    if (m_polygon.empty() && nearPress(event->pos(), m_pressPosition)) {
        const QPointF p(m_pressPosition);
        m_polygon = screenRect(p - QPointF(3, 3), p + QPointF(3, 3), view);
    }
    toggleInside(m_polygon);
    refreshSelectedPositions();
    // The handover in the last line empties this helper, so the selection is finished first.
    finishSelection(view);
    repaint(view);
    return new WaitingSelectionHelper(this);
}

MoldItemController::HelperBase* MoldItemController::PointsInRectangleSelectionHelper::keyPressEvent(QKeyEvent* event,
                                                                                                    DetailView* view)
{
    if (event->key() != Qt::Key_Return) {
        return this;
    }
    // Return takes the rectangle as it stands and toggles on top of the present selection, as a
    // release with Shift does.
    toggleInside(m_polygon);
    refreshSelectedPositions();
    finishSelection(view);
    repaint(view);
    return new WaitingSelectionHelper(this);
}

// ---- drag ----

MoldItemController::TranslationSelectionHelper::TranslationSelectionHelper(SelectionHelper* previous)
    : SelectionHelper(previous), m_startPositions(workingItem()->pointCount())
{
    // Drags are measured from these positions, not from the previous mouse event.
    for (std::size_t i : m_selectedIndices) {
        m_startPositions[i] = workingItem()->pointAt(i);
    }
    updateSelectionRect(&m_rect);
    DetailView* view = detailView();
    addWorkingOverlays(this, workingItem(), view);
    viewHelpers().push_back(
        std::make_unique<PointsMoldDetailViewHelper>(m_selectedPositions, view, QBrush(Qt::SolidPattern)));
    viewHelpers().push_back(std::make_unique<RectMoldDetailViewHelper>(m_rect, view, QPen(Qt::DotLine)));
}

MoldItemController::HelperBase* MoldItemController::TranslationSelectionHelper::mouseMoveEvent(QMouseEvent* event,
                                                                                               DetailView* view)
{
    QPointF d = view->rconv(QPointF(event->pos())) - view->rconv(QPointF(m_pressPosition));
    // Snapping applies to the distance moved, not to the resulting position: on a grid of 1, a
    // vertex at 0.3 dragged by 1.2 lands on 1.3. This keeps the spacing between the selected
    // vertices. Alt held alone moves freely.
    if (event->modifiers() != Qt::AltModifier) {
        d = QPointF(snap(d.x(), m_gridWidthL), snap(d.y(), m_gridWidthH));
    }
    for (std::size_t i : m_selectedIndices) {
        // Adding the whole distance to the start position means that rounding does not build up
        // from one move to the next.
        workingItem()->setLH(i, m_startPositions[i] + d);
    }
    refreshSelectedPositions();
    updateSelectionRect(&m_rect);
    repaint(view);
    return this;
}

MoldItemController::HelperBase* MoldItemController::TranslationSelectionHelper::mouseReleaseEvent(QMouseEvent*,
                                                                                                  DetailView* view)
{
    return release(view);
}

// Kept apart from the mouse event so that the Return key in the add-point state can end a drag
// that had no mouse button.
MoldItemController::HelperBase* MoldItemController::TranslationSelectionHelper::release(DetailView* view)
{
    finishSelection(view);
    return new WaitingSelectionHelper(this);
}

// ---- Add Point ----

MoldItemController::AddPointSelectionHelper::AddPointSelectionHelper(SelectionHelper* previous, DetailView* view)
    : SelectionHelper(previous)
{
    // There is no mouse event here to take a position from, so the cursor is asked. Return pressed
    // before the first move then inserts at this place, without snapping.
    const QPoint cursor = view->mapFromGlobal(QCursor::pos());
    m_newPoint = view->rconv(QPointF(cursor));
    m_index = insertionIndex(*workingItem(), cursor, view);
    // The old selection is dropped, so that the new vertex alone is selected and dragged after the
    // insertion.
    m_selectedIndices.clear();
    m_selectedPositions.clear();
    addWorkingOverlays(this, workingItem(), view);
    viewHelpers().push_back(
        std::make_unique<PolylineMoldDetailViewHelper>(m_previewLine, view, QBrush(Qt::SolidPattern)));
}

MoldItemController::HelperBase* MoldItemController::AddPointSelectionHelper::mouseMoveEvent(QMouseEvent* event,
                                                                                            DetailView* view)
{
    MoldItem* w = workingItem();
    m_newPoint = snapped(event->pos(), event->modifiers(), view);
    m_index = insertionIndex(*w, event->pos(), view);
    const std::size_t count = w->pointCount();
    m_previewLine.clear();
    if (count > 0) {
        // The preview joins the cursor to the vertices that will be its neighbours: one at either
        // end of the profile, two in between. For index 2 of 5 vertices, these are vertices 1 and
        // 2.
        if (m_index == 0) {
            m_previewLine = {w->pointAt(0), m_newPoint};
        } else if (m_index < count) {
            m_previewLine = {w->pointAt(m_index - 1), m_newPoint, w->pointAt(m_index)};
        } else {
            m_previewLine = {w->lastPoint(), m_newPoint};
        }
    }
    repaint(view);
    return this;
}

MoldItemController::HelperBase* MoldItemController::AddPointSelectionHelper::mousePressEvent(QMouseEvent* event,
                                                                                             DetailView* view)
{
    if (event->button() != Qt::LeftButton) {
        return this;
    }
    // The drag helper built below copies this position and measures the drag from it.
    m_pressPosition = event->pos();
    m_newPoint = snapped(event->pos(), event->modifiers(), view);
    // The index is the one from the last mouse move, so the vertex goes in where the preview
    // showed it.
    workingItem()->insertLH(m_index, m_newPoint);
    m_selectedIndices.insert(m_index);
    repaint(view);
    return new TranslationSelectionHelper(this);
}

MoldItemController::HelperBase* MoldItemController::AddPointSelectionHelper::keyPressEvent(QKeyEvent* event,
                                                                                           DetailView* view)
{
    if (event->key() == Qt::Key_Return) {
        workingItem()->insertLH(m_index, m_newPoint);
        m_selectedIndices.insert(m_index);
        repaint(view);
        // A drag helper on the stack serves just to finish the selection. The waiting helper that
        // release() returns takes the state out of it, so it can end with this block.
        TranslationSelectionHelper translation(this);
        return translation.release(view);
    }
    // Nothing has been inserted yet, so leaving the state is enough to cancel.
    if (event->key() == Qt::Key_Escape) {
        repaint(view);
        return new WaitingSelectionHelper(this);
    }
    m_previewLine.clear();
    return this;
}

// ---- geometry of the gestures ----

std::size_t findNearestToScreenPoint(const MoldItem& item, const QPoint& pos, DetailView* view)
{
    if (item.empty()) {
        throw common::exception::RuntimeException("Empty MoldItem.");
    }
    const QPointF p(pos);
    // b is half the side of the search square, in pixels.
    auto search = [&](double b) {
        return item.pointsInPolygon(screenRect(p - QPointF(b, b), p + QPointF(b, b), view));
    };
    std::vector<std::size_t> found;
    double b = 2;
    // The square grows until it holds a vertex; vertices too far for any
    // square (or not finite) leave every vertex a candidate.
    while ((found = search(b)).empty() && b < 1e9) {
        b *= 2;
    }
    if (!found.empty()) {
        // A vertex in a corner of the square can be farther away than one just outside a side, so
        // the search is repeated with a half side of about b times the root of 2. With b = 4 this
        // gives 5 + 1 = 6: a vertex at (3.9, 3.9) is 5.5 away, and the nearer one at (4.5, 0) is
        // now found too. The largest b is 2 to the power 30, whose product still fits a 32-bit
        // int.
        b = 1 + static_cast<int>(b * 1.4142136);
        found = search(b);
    }
    if (found.empty()) {
        for (std::size_t i = 0; i < item.pointCount(); ++i) {
            found.push_back(i);
        }
    }
    std::size_t best = found.front();
    double bestDistance = std::numeric_limits<double>::infinity();
    for (std::size_t i : found) {
        const QPointF s = view->conv(item.pointAt(i)) - p;
        // Squared distances rank the same as real ones. On a tie the lower index wins, and if no
        // distance is finite the first candidate stands.
        const double d = s.x() * s.x() + s.y() * s.y();
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

// Finds the gap in the profile that is nearest on screen. Each candidate is stored under the index
// the new vertex would get: the foot of the perpendicular on a segment, or one of the two ends.
// For vertices at (0, 0), (100, 0) and (200, 0) in pixels and the cursor at (150, 10), the second
// segment is 10 away and the nearer end about 51, so the result is 2.
std::size_t insertionIndex(const MoldItem& item, const QPoint& pos, DetailView* view)
{
    const std::size_t count = item.pointCount();
    const QVector2D m{QPointF(pos)};
    std::map<std::size_t, QVector2D> candidates;
    for (std::size_t i = 1; i < count; ++i) {
        const QVector2D a(view->conv(item.pointAt(i - 1)));
        const QVector2D b(view->conv(item.pointAt(i)));
        const QVector2D ab = b - a;
        const float len2 = ab.lengthSquared();
        // Two vertices on the same pixel position would make the division below fail.
        if (len2 == 0) {
            continue;
        }
        const float t = QVector2D::dotProduct(m - a, ab) / len2;
        // The foot must lie within the segment; beyond its ends the neighbouring segments or the
        // profile's ends apply.
        if (t > 0 && t < 1) {
            candidates[i] = a + t * ab;
        }
    }
    if (count > 0) {
        candidates[0] = QVector2D(view->conv(item.pointAt(0)));
        candidates[count] = QVector2D(view->conv(item.lastPoint()));
    } else {
        return 0;
    }
    std::size_t best = 0;
    float bestDistance = std::numeric_limits<float>::infinity();
    for (const auto& [key, point] : candidates) {
        const float d = (point - m).length();
        // The map runs through its keys in ascending order, and equal distances keep the earlier
        // one. A profile of one vertex offers the same point under 0 and 1 and so gives 0.
        if (d < bestDistance) {
            bestDistance = d;
            best = key;
        }
    }
    return best;
}

// ---- controller ----

namespace {

// The first selection helper: idle, with an empty working item.
MoldItemController::VoidSelectionHelper* idleSelectionHelper(MoldItemController* controller)
{
    // The local helper exists to carry the first state; the idle helper takes the working item out
    // of it. That item has no parent, so its unique_ptr is its sole owner, and it has an empty
    // mold from the start, so access to it does not throw.
    MoldItemController::SelectionHelper first(controller, std::make_unique<MoldItem>(mold::core::Mold::Add, nullptr));
    return new MoldItemController::VoidSelectionHelper(&first);
}

} // namespace

MoldItemController::MoldItemController(mvc::proj::ProjectItem* item)
    : ProjectItemController(item), m_moldItem(static_cast<MoldItem*>(item)),
      m_helpers(idleSelectionHelper(this), [this] { return &m_moldItem->view()->overlayHelpers(); })
{
    m_addPointAction = new QAction(QIcon(), tr("Add Point"), this);
    m_deletePointsAction = new QAction(QIcon(), tr("Delete Points"), this);
    // Both actions need a profile; handleMoldDefinition() enables them once a gesture has
    // finished.
    m_addPointAction->setEnabled(false);
    m_deletePointsAction->setEnabled(false);
    connect(m_addPointAction, &QAction::triggered, this, &MoldItemController::addPoint);
    connect(m_deletePointsAction, &QAction::triggered, this, &MoldItemController::deletePoints);
}

MoldItemController::~MoldItemController()
{
    // Asks for an existing painter, because view() would create one during destruction. The
    // overlays were built on the working item, which goes away with the helpers, so they must
    // leave the painter's list first.
    if (MoldItemView* view = m_moldItem->existingView()) {
        view->overlayHelpers().clear();
    }
}

void MoldItemController::setupRightClickMenu()
{
    m_menu.addAction(m_addPointAction);
    m_menu.addAction(m_deletePointsAction);
}

void MoldItemController::handleMoldDefinition()
{
    m_addPointAction->setEnabled(true);
    m_deletePointsAction->setEnabled(true);
    if (DetailView* view = m_moldItem->detailView()) {
        emit view->moldDefined();
    }
}

void MoldItemController::update()
{
    // Brings the shown item up to date in the middle of a state, without ending it, and then reads
    // the selected positions again, as the vertices may have moved.
    selectionHelper()->copyWorkingMoldToItem();
    selectionHelper()->refreshSelectedPositions();
}

void MoldItemController::addPoint()
{
    DetailView* view = m_moldItem->detailView();
    if (!view) {
        return;
    }
    // Return and Escape reach the add-point helper only if the view has the keyboard focus.
    view->setFocus(Qt::NoFocusReason);
    setSelectionHelper(new AddPointSelectionHelper(selectionHelper(), view));
}

void MoldItemController::deletePoints()
{
    const std::size_t n = selectionHelper()->selectedCount();
    const std::size_t c = selectionHelper()->workingItem()->pointCount();
    QString message;
    // At least two vertices must remain. Of 4 vertices 2 may go, but with 3 selected just one
    // would be left and the deletion is refused. The subtraction cannot wrap, since the selection
    // holds indices of the same working item.
    if (n == 0) {
        message = tr("No point is selected.");
    } else if (c <= 2) {
        message = tr("No point can be further deleted.");
    } else if (c - n <= 1) {
        message = tr("Too many points are selected.");
    }
    DetailView* view = m_moldItem->detailView();
    if (!message.isEmpty()) {
        QMessageBox::warning(view, tr("Warning"), message, QMessageBox::Ok);
        return;
    }
    // The vertices go from the working item first; finishing then carries the shorter profile to
    // the shown item.
    selectionHelper()->deleteSelectedPoints();
    selectionHelper()->finish(view);
    repaint(view);
}

void MoldItemController::defineMold(const MoldItem* source)
{
    MoldItem* w = selectionHelper()->workingItem();
    // The existing working item is refilled rather than replaced, so pointers to it stay good. The
    // source must be another item, as this empties the target before reading, and it must hold a
    // mold, or baseL() throws.
    w->clear();
    for (std::size_t i = 0; i < source->pointCount(); ++i) {
        w->pushbackLH(source->pointAt(i));
    }
    w->setBasePoint(source->baseL(), source->baseH());
    w->setEditType(source->editType());
    setSelectionHelper(new WaitingSelectionHelper(selectionHelper()));
}

void MoldItemController::startDefinition(mold::core::Mold::EditType type)
{
    MoldItem* w = selectionHelper()->workingItem();
    // Drawing has to start from an empty profile, because the first click sets its first vertex.
    w->clear();
    w->setEditType(type);
    setSelectionHelper(new LhSelectionHelper(selectionHelper()));
}

// Set on the current helper; each later helper copies the widths from the one before it.
void MoldItemController::setGridWidths(double l, double h) { selectionHelper()->setGridWidths(l, h); }

void MoldItemController::attachTableModel(MoldItemPropertyDialog* dialog)
{
    // The table edits the working item, not the shown one; update() carries such changes over. The
    // pointer outlives a change of state, because helpers pass on the same object.
    dialog->tableModel()->setMoldItem(selectionHelper()->workingItem());
}

} // namespace landforge
