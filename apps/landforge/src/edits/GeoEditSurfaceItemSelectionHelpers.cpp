/*
 * Edits the path of a surface edit with mouse and keyboard: points are selected, dragged, inserted
 * and deleted. The working state is the path, its reference lines and an outline derived from the
 * path; it passes from helper to helper, since an event method returns either itself or a new
 * helper built from it. A change updates path and reference lines together, rebuilds the outline,
 * marks the controller edited and then calls batchApply, whose refusal ends the selection or
 * reverts the path.
 */
#include "edits/GeoEditSurfaceItemController.h"

#include "draw/MainViewHelpers.h"
#include "edits/GeoEditSurfaceGroupItem.h"
#include "edits/GeoEditSurfaceGroupItemController.h"
#include "edits/PathEditGuides.h"
#include "mousetools/ScreenPicking.h"
#include "tinitem/TinItem.h"

#include "mvc/core/View.h"
#include "tincreator/util/TinFromMoldPathCreator.h"

#include <QCursor>
#include <QVector2D>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMessageBox>
#include <QMouseEvent>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <stdexcept>

using tin::core::Point;
using tin::core::Tin;

namespace landforge {

using Controller = GeoEditSurfaceItemController;

namespace {

QString trText(const char* text) { return GeoEditSurfaceItemController::tr(text); }

Tin* editedTin(const GeoEditSurfaceItem* item)
{
    ReadOnlyTinItem* t = item->rootTinItem();
    return t ? t->tin() : nullptr;
}

} // namespace

// SelectionHelper

Controller::SelectionHelper::SelectionHelper(Controller* controller)
    : PathPointSelectionHelperT(controller), m_referenceLines(std::make_unique<std::vector<ReferenceLine>>()),
      m_savedReferenceLines(std::make_unique<std::vector<ReferenceLine>>()),
      m_outline(std::make_unique<tin::core::Polygon>())
{}

// Takes the lines and the outline away from previous, whose pointers are null afterwards, so
// previous must not use them again. The objects themselves do not move in memory, so the addresses
// that addPathOverlays hands out still point to them.
Controller::SelectionHelper::SelectionHelper(SelectionHelper* previous)
    : PathPointSelectionHelperT(previous), m_referenceLines(std::move(previous->m_referenceLines)),
      m_savedReferenceLines(std::move(previous->m_savedReferenceLines)), m_outline(std::move(previous->m_outline))
{
    // A saved list that already has lines is kept through later handovers, so revertToItem can go
    // back to it.
    if (m_savedReferenceLines->empty()) {
        *m_savedReferenceLines = *m_referenceLines;
    }
}

Controller::SelectionHelper::~SelectionHelper() = default;

void Controller::SelectionHelper::addPathOverlays()
{
    mvc::core::View* v = mainView();
    if (!v) {
        return;
    }
    viewHelpers().push_back(std::make_unique<PolylineMainViewHelperT<Point>>(path(), v));
    viewHelpers().push_back(std::make_unique<PolygonMainViewHelper>(&outline(), v));
    viewHelpers().push_back(
        std::make_unique<GuideMainViewHelper>(&path(), &referenceLines(), v, Controller::guidePrecision()));
}

ReferenceLine Controller::SelectionHelper::defaultReferenceLine(std::size_t k) const
{
    const std::vector<Point>& p = path();
    if (k >= p.size()) {
        throw std::out_of_range("invalid vector<T> subscript");
    }
    ReferenceLine line;
    if (k > 0) {
        line.direction = tin::core::Point2D(p[k].x() - p[k - 1].x(), p[k].y() - p[k - 1].y(), -1);
    }
    return line;
}

void Controller::SelectionHelper::setPath(const std::vector<Point>& points)
{
    path() = points;
    referenceLines().clear();
    // A path of n points has n - 1 lines, as the last point carries none. Testing k + 1 < size
    // avoids the unsigned wrap of size - 1 on an empty path.
    for (std::size_t k = 0; k + 1 < points.size(); ++k) {
        referenceLines().push_back(defaultReferenceLine(k));
    }
}

void Controller::SelectionHelper::loadPathFromItem()
{
    setPath(controller()->item()->path());
    rebuildOutline();
}

void Controller::SelectionHelper::revertToItem()
{
    path() = controller()->item()->path();
    referenceLines() = savedReferenceLines();
    // The saved lines fit only a path with one point more: 3 lines need 4 points. Otherwise
    // defaults replace them.
    if (referenceLines().size() + 1 != path().size()) {
        setPath(path());
    }
}

void Controller::SelectionHelper::insertPathPoint(std::size_t a, const Point& point)
{
    std::vector<Point>& p = path();
    if (a > p.size()) {
        throw std::out_of_range("invalid vector<T> subscript");
    }
    p.insert(p.begin() + static_cast<std::ptrdiff_t>(a), point);
    std::vector<ReferenceLine>& lines = referenceLines();
    const std::size_t n = p.size();
    if (n < 2) {
        lines.clear();
        return;
    }
    auto at = [&lines](std::size_t i) { return lines.begin() + static_cast<std::ptrdiff_t>(i); };
    if (a == 0) {
        lines.insert(lines.begin(), defaultReferenceLine(0));
        if (lines.size() > 1 && !lines[1].userDefined) {
            lines[1] = defaultReferenceLine(1);
        }
    } else if (a == n - 1) {
        // The old last point had no line; being last no more, it gets one at the end of the list.
        lines.insert(at(a - 1), defaultReferenceLine(a - 1));
    } else if (a == n - 2) {
        // The new point is second to last, so its line is the last one and no later line needs
        // recomputing.
        lines.insert(at(a), defaultReferenceLine(a));
    } else {
        lines.insert(at(a), defaultReferenceLine(a));
        if (!lines[a + 1].userDefined) {
            lines[a + 1] = defaultReferenceLine(a + 1);
        }
    }
}

void Controller::SelectionHelper::removePathPoint(std::size_t a)
{
    std::vector<Point>& p = path();
    if (a >= p.size()) {
        throw std::out_of_range("invalid vector<T> subscript");
    }
    p.erase(p.begin() + static_cast<std::ptrdiff_t>(a));
    std::vector<ReferenceLine>& lines = referenceLines();
    // Counted after the erase, so n is the old last index and a == n below means that the last
    // point was removed.
    const std::size_t n = p.size();
    if (lines.empty()) {
        return;
    }
    if (a == 0) {
        lines.erase(lines.begin());
    } else if (a == n) {
        lines.pop_back();
    } else {
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(a));
        if (a + 1 < n && a < lines.size() && !lines[a].userDefined) {
            lines[a] = defaultReferenceLine(a);
        }
    }
}

void Controller::SelectionHelper::setPathPoint(std::size_t a, const Point& point)
{
    std::vector<Point>& p = path();
    const std::size_t n = p.size();
    if (a >= n) {
        throw std::out_of_range("invalid vector<T> subscript");
    }
    p[a].setPosition(point.x(), point.y());
    p[a].setElevation(point.elevation());
    std::vector<ReferenceLine>& lines = referenceLines();
    auto recompute = [&](std::size_t k) {
        if (k < lines.size() && !lines[k].userDefined) {
            lines[k] = defaultReferenceLine(k);
        }
    };
    if (n >= 2 && a + 2 < n) {
        recompute(a);
        recompute(a + 1);
    } else if (n >= 2 && a + 2 == n) {
        recompute(a);
    }
}

void Controller::SelectionHelper::deleteSelectedPoints()
{
    m_selectedPoints.clear();
    // Highest index first: with 1 and 3 selected, removing 1 first would shift point 3 to index 2.
    const std::set<std::size_t, std::greater<std::size_t>> order(m_selectedIndices.begin(), m_selectedIndices.end());
    for (std::size_t i : order) {
        removePathPoint(i);
    }
    rebuildOutline();
    Controller* c = controller();
    c->updateView();
    c->markEdited();
    if (!c->batchApply()) {
        finishSelection(mainView());
    }
    // The helper may have changed when the edit was refused and reverted;
    // the current one clears its selection.
    c->helper()->clearSelection(mainView());
}

void Controller::SelectionHelper::clearSelection(mvc::core::View* view)
{
    clearSelectionRect(view);
    m_selectedIndices.clear();
    refreshSelectedPoints();
    rebuildOutline();
    if (view) {
        view->updateView();
    }
}

void Controller::SelectionHelper::rebuildOutline()
{
    // Assigned in place, because the overlay was given this object's address. A path that cannot
    // be swept ends as an empty polygon, not a stale one.
    tin::core::Polygon& o = outline();
    if (path().size() < 2) {
        o = tin::core::Polygon();
        return;
    }
    try {
        const mold::core::Mold& mold = controller()->mold();
        o = tincreator::util::TinFromMoldPathCreator(mold, path()).createOutlinePolygon(controller()->closed());
    } catch (const std::exception&) {
        // A path the mold cannot be swept along has no preview.
        o = tin::core::Polygon();
    }
}

void Controller::SelectionHelper::doFinishSelection(mvc::core::View*)
{
    if (controller()->edited()) {
        controller()->pushEdit(path());
    }
}

Controller::PathSnapshot::PathSnapshot(SelectionHelper* helper)
    : m_helper(helper), m_path(helper->path()), m_referenceLines(helper->referenceLines())
{}

// Rolls back on leaving the scope, by an exception too, while m_restoreOnDestroy is true. The
// helper must then still be alive and own its reference lines, so no new helper may have been
// built from it.
Controller::PathSnapshot::~PathSnapshot()
{
    if (m_restoreOnDestroy) {
        m_helper->path() = m_path;
        m_helper->referenceLines() = m_referenceLines;
        m_helper->rebuildOutline();
    }
}

// The hooks of the shared helpers

bool Controller::SelectionHelper::mayEdit() const { return controller()->checkNotOverlapped(); }

QPen Controller::SelectionHelper::selectionRectPen()
{
    QPen dotted(Qt::DotLine);
    dotted.setWidth(3);
    return dotted;
}

void Controller::SelectionHelper::refreshView(mvc::core::View* view) { view->updateView(); }

bool Controller::SelectionHelper::selectionHit(const tin::core::Rect& r, const QPointF& c) const
{
    if (!r.isValid() || selectedPointCount() == 0) {
        return false;
    }
    // Inside when the two scaled distances add up to less than 1. With half-widths of 3 around
    // (100,50), (101,51) gives 0.67 and hits, (102,52) gives 1.33 and misses.
    auto inDiamond = [&c](double cx, double cy, double hx, double hy) {
        return std::abs(c.x() - cx) / hx + std::abs(c.y() - cy) / hy < 1.0;
    };
    if (selectedPointCount() < 2) {
        return inDiamond(r.xMin(), r.yMin(), 3.0, 3.0);
    }
    const double w = r.xMax() - r.xMin();
    const double h = r.yMax() - r.yMin();
    if (w > 6 && h > 6) {
        return c.x() >= r.xMin() && c.x() <= r.xMax() && c.y() >= r.yMin() && c.y() <= r.yMax();
    }
    // Too thin to hit as a rectangle, so a diamond around the centre with half-widths of at least
    // 3 is used: a 40 by 2 selection gets 20 and 3.
    return inDiamond((r.xMin() + r.xMax()) / 2, (r.yMin() + r.yMax()) / 2, w > 6 ? w / 2 : 3.0, h > 6 ? h / 2 : 3.0);
}

void Controller::SelectionHelper::escape(mvc::core::View* view)
{
    clearSelection(view);
    controller()->revertBatchEdit();
    if (view) {
        view->updateView();
    }
}

// Translation

Controller::TranslationSelectionHelper::TranslationSelectionHelper(SelectionHelper* previous)
    : PathTranslationSelectionHelperT(previous)
{
    mvc::core::View* v = mainView();
    const std::size_t n = path().size();
    // An offset is the point's height above the ground where the drag starts, and moveVertex adds
    // it to the ground at the new place: 12.5 over 10 gives 2.5, so over ground at 14 the point
    // goes to 16.5. Unselected points keep the maximum value, which is no usable offset.
    m_offsets.assign(n, std::numeric_limits<double>::max());
    m_outsideAtStart.assign(n, false);
    for (std::size_t i : selectedIndices()) {
        const Point& p = path()[i];
        double e = p.elevation();
        if (!elevationAt(p, &e)) {
            e = p.elevation();
            if (v) {
                nearestTriangleVertexElevation(v->conv(QPointF(p.x(), p.y())).toPoint(), &e);
            }
            m_outsideAtStart[i] = true;
        }
        m_offsets[i] = p.elevation() - e;
    }
}

// Looks in the removed TIN first, because it shows the ground before this edit, while the edited
// TIN holds the edit's own surface there. When it answers false, e has not been written.
bool Controller::TranslationSelectionHelper::elevationAt(const Point& p, double* e)
{
    m_translationFailed = false;
    GeoEditSurfaceItem* item = controller()->item();
    Point q(p.x(), p.y(), 0.0);
    Tin* removed = item->removedTin();
    if (removed->interpolateElevation(&q)) {
        *e = q.elevation();
        return true;
    }
    // A point inside the TIN that still gets no elevation counts as a failure. The flag stays set
    // even if the edited TIN answers below, until the next query resets it.
    if (!removed->empty() && removed->isInsideTin(q)) {
        m_translationFailed = true;
    }
    Tin* edited = editedTin(item);
    if (!edited || edited->empty()) {
        return false;
    }
    if (!edited->interpolateElevation(&q)) {
        if (edited->isInsideTin(q)) {
            m_translationFailed = true;
        }
        return false;
    }
    Tin* added = item->addedTin();
    Point r(p.x(), p.y(), 0.0);
    if (!added->interpolateElevation(&r)) {
        if (!added->empty() && added->isInsideTin(r)) {
            m_translationFailed = true;
        }
        *e = q.elevation();
        return true;
    }
    // On this edit's own triangles with nothing removed below: the
    // elevation the queried point carries.
    *e = p.elevation();
    return true;
}

bool Controller::TranslationSelectionHelper::nearestTriangleVertexElevation(const QPoint& screen, double* e)
{
    Tin* edited = editedTin(controller()->item());
    mvc::core::View* v = mainView();
    // finishTranslation turns m_noElevation into its own message; a vertex not found merely
    // answers false. Both leave e alone.
    if (!edited || edited->empty() || !v) {
        m_noElevation = true;
        return false;
    }
    const std::shared_ptr<Point> vertex = nearestTinVertex(*edited, screen, v);
    if (!vertex) {
        return false;
    }
    *e = vertex->elevation();
    return true;
}

void Controller::TranslationSelectionHelper::moveVertex(std::size_t f, const QPointF& w, const QPointF& screen)
{
    const Point& start = dragStartPath()[f];
    const Point p(w.x(), w.y(), 0.0);
    double e = 0;
    // The start elevation remains for a point that began off the ground and is still off it. A
    // point dragged off the ground follows the nearest vertex instead, keeping its offset.
    double z = start.elevation();
    if (elevationAt(p, &e)) {
        z = e + m_offsets[f];
    } else if (!m_outsideAtStart[f]) {
        const QPoint whole(static_cast<int>(screen.x()), static_cast<int>(screen.y()));
        if (nearestTriangleVertexElevation(whole, &e)) {
            z = e + m_offsets[f];
        }
    }
    setPathPoint(f, Point(w.x(), w.y(), z));
}

void Controller::TranslationSelectionHelper::verticesMoved() { rebuildOutline(); }

Controller::HelperBase* Controller::TranslationSelectionHelper::mouseReleaseEvent(QMouseEvent* event,
                                                                                  mvc::core::View* view)
{
    // Marked before the base class handles the release, because doFinishSelection pushes the path
    // only when the controller counts as edited.
    controller()->markEdited();
    return PathTranslationSelectionHelperT::mouseReleaseEvent(event, view);
}

Controller::HelperBase* Controller::TranslationSelectionHelper::finishTranslation(mvc::core::View* view)
{
    Controller* c = controller();
    if (m_translationFailed || m_noElevation) {
        QMessageBox::warning(c->mainWindow(), trText("Warning"),
                             m_noElevation ? trText("Empty Tin.") : trText("Translation failed."));
        // The warning does not undo the drag: the path is still put to batchApply and is reverted
        // only if refused.
        if (!c->batchApply()) {
            c->revertBatchEdit();
        }
        return new WaitingSelectionHelper(this);
    }
    if (!c->batchApply()) {
        finishSelection(view);
    }
    if (m_remainAfterFinish) {
        return this;
    }
    return new WaitingSelectionHelper(this);
}

// AddPoint

std::size_t Controller::nearestInsertionIndex(const std::vector<Point>& path, const QPointF& q,
                                              const mvc::core::View* view)
{
    // The answer i means between points i - 1 and i, with 0 before the first and n after the last.
    // Distances are taken on screen, as the user sees them. For screen points (0,0), (10,0),
    // (10,10) and q at (4,1), the squared distances are 17 to the start, 1 to the first segment,
    // 36 to the second and 117 to the end, so the answer is 1.
    const std::size_t n = path.size();
    if (n == 0) {
        return 0;
    }
    auto screen = [&](std::size_t i) { return view->conv(QPointF(path[i].x(), path[i].y())); };
    struct Candidate {
        std::size_t index;
        QPointF point;
    };
    std::vector<Candidate> candidates{{0, screen(0)}};
    const QVector2D qv(q);
    for (std::size_t i = 1; i < n; ++i) {
        const QVector2D s(screen(i - 1));
        const QVector2D e(screen(i));
        const QVector2D se = e - s;
        const float len2 = QVector2D::dotProduct(se, se);
        // Two points at one screen position give no direction, and the division below would be by
        // zero.
        if (len2 <= 0) {
            continue;
        }
        const float t = QVector2D::dotProduct(qv - s, se) / len2;
        if (t > 0 && t < 1) {
            candidates.push_back({i, (s + t * se).toPointF()});
        }
    }
    candidates.push_back({n, screen(n - 1)});
    std::sort(candidates.begin(), candidates.end(),
              [](const Candidate& a, const Candidate& b) { return a.index < b.index; });
    std::size_t best = 0;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (const Candidate& c : candidates) {
        const double dx = c.point.x() - q.x();
        const double dy = c.point.y() - q.y();
        const double d = dx * dx + dy * dy;
        // The strict comparison lets the lower index win a tie. With a single point both ends
        // coincide, so the answer is 0 and the new point goes in front.
        if (d < bestDistance) {
            bestDistance = d;
            best = c.index;
        }
    }
    return best;
}

Controller::AddPointSelectionHelper::AddPointSelectionHelper(SelectionHelper* previous, mvc::core::View* view)
    : SelectionHelper(previous)
{
    addPathOverlays();
    if (mvc::core::View* v = mainView()) {
        QPen gray(Qt::gray, 3, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
        viewHelpers().push_back(std::make_unique<PolylineMainViewHelperT<Point>>(m_preview, v, gray));
    }
    selectedIndices().clear();
    refreshSelectedPoints();
    m_remainAfterFinish = false;
    if (view) {
        const QPointF w = view->rconv(QPointF(view->mapFromGlobal(QCursor::pos())));
        m_candidate = Point(w.x(), w.y(), 0.0);
    }
}

void Controller::AddPointSelectionHelper::setCandidate(const QPoint& pos, mvc::core::View* view)
{
    const QPointF w = view->rconv(QPointF(pos));
    m_candidate = Point(w.x(), w.y(), 0.0);
    m_index = nearestInsertionIndex(path(), QPointF(pos), view);
    const std::vector<Point>& p = path();
    const std::size_t n = p.size();
    m_preview.clear();
    // Between two points the preview bends through the candidate: index 2 of 4 joins it to points
    // 1 and 2. At either end it is one segment.
    if (m_index > 0 && m_index < n) {
        m_preview = {p[m_index - 1], m_candidate, p[m_index]};
    } else if (m_index == n && n > 0) {
        m_preview = {p[n - 1], m_candidate};
    } else if (n > 0) {
        m_preview = {p[0], m_candidate};
    }
}

Controller::HelperBase* Controller::AddPointSelectionHelper::mouseMoveEvent(QMouseEvent* event, mvc::core::View* view)
{
    setCandidate(event->pos(), view);
    view->updateView();
    return this;
}

Controller::HelperBase* Controller::AddPointSelectionHelper::mousePressEvent(QMouseEvent* event, mvc::core::View* view)
{
    if (event->button() != Qt::LeftButton) {
        return this;
    }
    return insert(event->pos(), view);
}

Controller::HelperBase* Controller::AddPointSelectionHelper::keyPressEvent(QKeyEvent* event, mvc::core::View* view)
{
    if (event->key() == Qt::Key_Return) {
        return insert(view->mapFromGlobal(QCursor::pos()), view);
    }
    if (event->key() == Qt::Key_Escape) {
        m_preview.clear();
        view->updateView();
        return new WaitingSelectionHelper(this);
    }
    m_preview.clear();
    view->updateView();
    return this;
}

Controller::HelperBase* Controller::AddPointSelectionHelper::insert(const QPoint& pos, mvc::core::View* view)
{
    pressPosition() = pos;
    // Without an index yet, the place is worked out from pos; otherwise the candidate of the last
    // mouse move is inserted.
    if (m_index == static_cast<std::size_t>(-1)) {
        setCandidate(pos, view);
    }
    Controller* c = controller();
    Tin* tin = editedTin(c->item());
    Point candidate = m_candidate;
    if (!tin || !tin->interpolateElevation(&candidate)) {
        if (!tin || tin->empty()) {
            QMessageBox::warning(c->mainWindow(), trText("Warning"), trText("Empty Tin."));
            return this;
        }
        const std::shared_ptr<Point> vertex = nearestTinVertex(*tin, pos, view);
        if (!vertex) {
            return this;
        }
        candidate.setElevation(vertex->elevation());
    }
    for (const Point& p : path()) {
        // Elevation is ignored, so a point straight above another is refused too; as neighbours
        // they would give a reference line without direction.
        if (p.x() == candidate.x() && p.y() == candidate.y()) {
            QMessageBox::critical(c->mainWindow(), trText("Error"),
                                  trText("Cannot add the same position more than once."));
            return this;
        }
    }
    // The path must grow before m_index is selected, as that index names the new point only
    // afterwards.
    insertPathPoint(m_index, candidate);
    selectedIndices() = {m_index};
    refreshSelectedPoints();
    rebuildOutline();
    m_preview.clear();
    view->updateView();
    c->markEdited();
    if (!c->batchApply()) {
        finishSelection(view);
    }
    return new WaitingSelectionHelper(this);
}

} // namespace landforge
