// The brush of the surface-edit group: the two brushing helpers, the stroke
// applied to the pending edit, and the repair of its border at commit.

#include "draw/MainViewHelpers.h"
#include "edits/BrushRefinement.h"
#include "edits/GeoEditSurfaceGroupItem.h"
#include "edits/GeoEditSurfaceGroupItemController.h"
#include "project/Project.h"
#include "tinitem/TinItem.h"

#include "common/exception/RuntimeException.h"
#include "mvc/core/Model.h"
#include "mvc/core/View.h"
#include "tin/core/PointFactory.h"

#include <QKeyEvent>
#include <QMainWindow>
#include <QMessageBox>
#include <QMouseEvent>

#include <algorithm>
#include <unordered_set>

using common::exception::RuntimeException;
using tin::core::Point;
using tin::core::Tin;
using PointPtr = std::shared_ptr<Point>;
using TrianglePtr = std::shared_ptr<tin::core::Triangle>;

namespace landforge {

namespace {

using Controller = GeoEditSurfaceGroupItemController;

// The points of the added TIN that one application of the brush changes: those
// the polygon covers, less those on the closed square of the brush at end
// (when given), whose corners are computed as the brush's square polygons
// compute them.
std::vector<PointPtr> pointsToChange(const Tin& added, const tin::core::Polygon& polygon, const Point* end, double size)
{
    // The swept polygon shares a border with the square at end. Points on that border are left for
    // the next leg or for the closing square; otherwise one pass of the brush would change them
    // twice.
    std::vector<PointPtr> points = added.findPointsInPolygon(polygon);
    if (end) {
        const double h = size / 2;
        auto onSquare = [&](const PointPtr& p) {
            return p->x() >= end->x() + -h && p->x() <= end->x() + h && p->y() >= end->y() + -h &&
                   p->y() <= end->y() + h;
        };
        points.erase(std::remove_if(points.begin(), points.end(), onSquare), points.end());
    }
    return points;
}

// The elevation is a filler: brush positions are used by x and y alone.
Point worldPointOf(const QMouseEvent* event, const mvc::core::View* view)
{
    const QPointF w = view->rconv(event->pos());
    return Point(w.x(), w.y(), 0.0);
}

const guimisc::colormapper::ElevationColorMapper& mapperOf(const mvc::core::ModelItem* item)
{
    // Static because a reference to it is returned. The cast also gives null when the item has no
    // project, so that case ends here too.
    static const guimisc::colormapper::ElevationColorMapper fallback;
    auto project = dynamic_cast<Project*>(item->project());
    return project ? *project->elevationColorMapper() : fallback;
}

// Both brush states call this from their constructors, so the pending triangles and the brush
// outline get view helpers in either state.
void addBrushViewHelpers(Controller::SelectionHelper* helper)
{
    mvc::core::View* v = helper->mainView();
    helper->viewHelpers().push_back(
        std::make_unique<TinMainViewHelper>(helper->data().addedTin, v, mapperOf(helper->controller()->item())));
    helper->viewHelpers().push_back(std::make_unique<RectMainViewHelper>(helper->data().brushRect, v, QPen(Qt::black)));
}

} // namespace

// Moves the outline alone; the polygons that change terrain are computed from the brush size
// separately. Size 4 at (10, 20) gives the bounds 8, 18, 12, 22.
void Controller::SelectionHelper::updateBrushRect(const Point& p)
{
    const double h = controller()->brushSize() / 2;
    m_data->brushRect = tin::core::Rect(p.x() - h, p.y() - h, p.x() + h, p.y() + h);
}

// Empties what an earlier brush session may have left before the waiting state starts. Strokes
// then add to the same data until Return or Escape ends the session.
void Controller::regionBrush()
{
    SelectionHelper* current = currentSelectionHelper();
    HelperData& s = current->data();
    s.addedTin.clear();
    s.removedTin.clear();
    s.ownPoints.clear();
    s.points.clear();
    installSelectionHelper(new BrushWaitingSelectionHelper(current));
}

// Waiting

Controller::BrushWaitingSelectionHelper::BrushWaitingSelectionHelper(SelectionHelper* previous)
    : SelectionHelper(previous)
{
    addBrushViewHelpers(this);
}

// Return commits and Escape discards, and both then share the clearing below; other keys change
// nothing. Return without a stroke leaves brushing without making an edit, as no triangle has been
// taken out.
Controller::HelperBase* Controller::BrushWaitingSelectionHelper::keyPressEvent(QKeyEvent* event, mvc::core::View* view)
{
    HelperData& s = data();
    if (event->key() == Qt::Key_Return) {
        if (s.removedTin.empty()) {
            return controller()->voidSelectionHelper();
        }
        // Must precede addBrushEdit, because the repair adds triangles to both TINs that the edit
        // is made from.
        repairPeriphery();
        controller()->addBrushEdit(s.addedTin, s.removedTin);
    } else if (event->key() != Qt::Key_Escape) {
        return this;
    }
    s.addedTin.clear();
    s.removedTin.clear();
    // The set holds bare addresses that permit changes in place. Kept past this point, it could
    // let a later session alter points that now belong to the committed edit.
    s.ownPoints.clear();
    // Sent after the clearing, so that listeners find both TINs empty and drop the pending
    // display.
    emit controller()->brushEditAddedTinChanged(&s.addedTin, &s.removedTin);
    view->updateView();
    return controller()->voidSelectionHelper();
}

Controller::HelperBase* Controller::BrushWaitingSelectionHelper::mouseMoveEvent(QMouseEvent* event,
                                                                                mvc::core::View* view)
{
    updateBrushRect(worldPointOf(event, view));
    view->updateView();
    return this;
}

Controller::HelperBase* Controller::BrushWaitingSelectionHelper::mousePressEvent(QMouseEvent* event, mvc::core::View*)
{
    if (event->button() != Qt::LeftButton) {
        return this;
    }
    // The press records no position. The first move or the release does that, so a plain click
    // applies just the square at the release.
    return new BrushSelectionHelper(this);
}

// Refinement cuts the edges on the rim of the removed area, while the triangles just outside still
// have them whole. This replaces each such neighbour with triangles that follow the cut edges. It
// passes the same s and s / 2 as takeOutAndRefine, since other sizes would cut the two sides of
// the rim into different numbers of pieces.
void Controller::BrushWaitingSelectionHelper::repairPeriphery()
{
    HelperData& st = data();
    ReadOnlyTinItem* tinItem = controller()->tinItem();
    const Tin& edited = *tinItem->tin();
    const double s = controller()->brushSize();
    const std::vector<tin::core::Edge*> outer = st.removedTin.outerEdges();
    // Edges are looked up by address below, so the test relies on both TINs using the same edge
    // objects.
    const std::unordered_set<const tin::core::Edge*> border(outer.begin(), outer.end());
    std::vector<TrianglePtr> neighbours;
    std::unordered_set<const tin::core::Triangle*> collected;
    for (tin::core::Edge* e : outer) {
        const auto edge = tin::core::EdgeFactory::instance().factory(e->point1(), e->point2());
        for (const TrianglePtr& t : edited.findTriangleFromEdge(edge)) {
            // The first test skips the triangles inside the rim. The second lists a neighbour once
            // even if it touches the rim with two or three edges; otherwise it would be replaced
            // several times.
            if (!st.removedTin.containsTriangle(t) && collected.insert(t.get()).second) {
                neighbours.push_back(t);
            }
        }
    }
    for (const TrianglePtr& t : neighbours) {
        const bool b1 = border.count(t->edge1().get()) != 0;
        const bool b2 = border.count(t->edge2().get()) != 0;
        const bool b3 = border.count(t->edge3().get()) != 0;
        Tin replacement;
        // The order matters: the tests for two edges would also accept a triangle with all three
        // on the rim, and the test for one edge would accept any of these.
        if (b1 && b2 && b3) {
            replacement = subdividePeripheryTriangle3(*t->edge1(), *t->edge2(), *t->edge3(), s, s / 2);
        } else if (b1 && b2) {
            replacement = subdividePeripheryTriangle2(*t->edge1(), *t->edge2(), s, s / 2);
        } else if (b3 && b1) {
            replacement = subdividePeripheryTriangle2(*t->edge3(), *t->edge1(), s, s / 2);
        } else if (b2 && b3) {
            replacement = subdividePeripheryTriangle2(*t->edge2(), *t->edge3(), s, s / 2);
        } else if (b1 || b2 || b3) {
            const auto& e = b1 ? t->edge1() : b2 ? t->edge2() : t->edge3();
            replacement = subdividePeripheryTriangle1(*e, t->opposite(e), s, s / 2);
        } else {
            replacement.addTriangle(t);
        }
        for (const TrianglePtr& r : replacement.allTriangles()) {
            st.addedTin.addTriangle(r);
        }
        // The neighbour joins the removed triangles, so the edit exchanges it for its replacement.
        st.removedTin.addTriangle(t);
    }
    emit controller()->brushEditAddedTinChanged(&st.addedTin, &st.removedTin);
}

// Brushing

Controller::BrushSelectionHelper::BrushSelectionHelper(SelectionHelper* previous) : SelectionHelper(previous)
{
    addBrushViewHelpers(this);
}

// Two equal positions give an empty swept polygon, which ends here. Level-off ignores raise, and
// with it the Shift key; the sign of the edit unit sets its direction.
void Controller::BrushSelectionHelper::apply(const tin::core::Polygon& polygon, bool raise, const Point* end)
{
    if (polygon.pointsCount() < 3) {
        return;
    }
    if (controller()->brushLevelOff()) {
        levelOff(polygon, end);
    } else {
        raiseOrLower(polygon, raise, end);
    }
}

Controller::HelperBase* Controller::BrushSelectionHelper::mouseMoveEvent(QMouseEvent* event, mvc::core::View* view)
{
    const Point p = worldPointOf(event, view);
    updateBrushRect(p);
    // Read anew on each event, so pressing or releasing Shift in mid-stroke reverses the direction
    // from that leg on.
    const bool raise = !(event->modifiers() & Qt::ShiftModifier);
    std::vector<Point>& list = points();
    list.push_back(p);
    if (list.size() >= 2) {
        // Applies the leg between the last two positions and leaves out the square at the newest
        // one, which the next leg or the release will cover. The first move has no leg yet and
        // just records its position.
        apply(sweptBrushPolygon(list[list.size() - 2], list.back(), controller()->brushSize()), raise, &list.back());
    }
    view->updateView();
    return this;
}

Controller::HelperBase* Controller::BrushSelectionHelper::mouseReleaseEvent(QMouseEvent* event, mvc::core::View* view)
{
    const Point p = worldPointOf(event, view);
    const bool raise = !(event->modifiers() & Qt::ShiftModifier);
    std::vector<Point>& list = points();
    list.push_back(p);
    if (list.size() >= 2) {
        apply(sweptBrushPolygon(list[list.size() - 2], list.back(), controller()->brushSize()), raise, &list.back());
    }
    // No end is passed, so the points held back by the last leg are changed now. For a stroke from
    // A to B, the leg changes what lies outside the square at B, and this call changes the square
    // itself.
    apply(brushSquarePolygon(list.back(), controller()->brushSize()), raise);
    // Without this the next stroke would start with a leg from the end of this one.
    list.clear();
    view->updateView();
    return new BrushWaitingSelectionHelper(this);
}

// Moves the triangles of the edited TIN that meet the polygon into the removed TIN and puts their
// refined pieces into the added TIN. On refusal it returns false before either TIN has changed,
// and the callers then stop.
bool Controller::BrushSelectionHelper::takeOutAndRefine(const tin::core::Polygon& polygon)
{
    HelperData& st = data();
    const Tin& edited = *controller()->tinItem()->tin();
    const double s = controller()->brushSize();
    std::vector<TrianglePtr> list;
    for (const TrianglePtr& t : edited.findTrianglesIntersectPolygon(polygon)) {
        // A triangle taken out by an earlier step already has its pieces in the added TIN;
        // refining it again would add them twice and lose the elevations changed since.
        if (!st.removedTin.containsTriangle(t)) {
            list.push_back(t);
        }
    }
    // Checked before refining, since a small brush over large triangles could otherwise create an
    // enormous number of points. The bound covers the triangles of this step, not the whole
    // session.
    if (refinedTriangleBound(list, s, s / 2) > kMaxBrushTriangles) {
        QMessageBox::warning(controller()->mainWindow(), QObject::tr("Warning"),
                             QObject::tr("The brush is too small for these triangles."));
        return false;
    }
    Tin refined;
    {
        // The block ends the collector right after the refinement, so that points made later by
        // other work are not taken for this edit's own.
        NewPointCollector collector(&st.ownPoints);
        refined = refineTriangles(list, s, s / 2);
    }
    for (const TrianglePtr& t : list) {
        st.removedTin.addTriangle(t);
    }
    for (const TrianglePtr& t : refined.allTriangles()) {
        st.addedTin.addTriangle(t);
    }
    return true;
}

// Refinement comes first, so that the polygon finds the new, closely spaced points as well as the
// old corners.
void Controller::BrushSelectionHelper::raiseOrLower(const tin::core::Polygon& polygon, bool raise, const Point* end)
{
    if (!takeOutAndRefine(polygon)) {
        return;
    }
    const Controller* c = controller();
    const double u = c->brushEditUnit();
    const double g = raise ? u : -u;
    // The points are a separate vector, so the added TIN may be rebuilt inside the loop.
    for (const PointPtr& p : pointsToChange(data().addedTin, polygon, end, c->brushSize())) {
        const double z = p->elevation();
        const double h = z + g;
        // The limit binds plain strokes alone; with Shift held it is not applied. With unit 0.5
        // and limit 10, a point at 9.8 goes to 10 instead of 10.3, and one at 10 or above stays.
        // With unit -0.5 the limit is a floor: at limit 5, a point at 5.2 goes to 5.
        if (!raise || !c->brushLimitEnabled()) {
            subdivideAndModifyElevation(p, h);
        } else if (g > 0) {
            if (z < c->brushLimit()) {
                subdivideAndModifyElevation(p, std::min(h, c->brushLimit()));
            }
        } else if (g < 0) {
            if (z > c->brushLimit()) {
                subdivideAndModifyElevation(p, std::max(h, c->brushLimit()));
            }
        }
    }
    emit controller()->brushEditAddedTinChanged(&data().addedTin, &data().removedTin);
}

void Controller::BrushSelectionHelper::levelOff(const tin::core::Polygon& polygon, const Point* end)
{
    if (!takeOutAndRefine(polygon)) {
        return;
    }
    const std::vector<PointPtr> inside = pointsToChange(data().addedTin, polygon, end, controller()->brushSize());
    // The searches for the lowest and highest point below dereference their result, which needs at
    // least one point.
    if (inside.empty()) {
        return;
    }
    const Controller* c = controller();
    const double u = c->brushEditUnit();
    auto byElevation = [](const PointPtr& a, const PointPtr& b) { return a->elevation() < b->elevation(); };
    if (u > 0) {
        // The lowest point plus the unit is the target, and points at or below it are lifted to
        // it. With elevations 10, 10.3 and 11 and unit 0.5, the target is 10.5: the first two move
        // to it and 11 stays. A limit below the lowest point leaves nothing to lift.
        double d = (*std::min_element(inside.begin(), inside.end(), byElevation))->elevation() + u;
        if (c->brushLimitEnabled()) {
            d = std::min(d, c->brushLimit());
        }
        for (const PointPtr& p : inside) {
            if (p->elevation() <= d) {
                subdivideAndModifyElevation(p, d);
            }
        }
    } else {
        // The mirror case: with elevations 11, 10.8 and 10 and unit -0.5, the first two drop to
        // 10.5 and 10 stays. A unit of 0 also comes here and changes no elevation.
        double d = (*std::max_element(inside.begin(), inside.end(), byElevation))->elevation() + u;
        if (c->brushLimitEnabled()) {
            d = std::max(d, c->brushLimit());
        }
        for (const PointPtr& p : inside) {
            if (p->elevation() >= d) {
                subdivideAndModifyElevation(p, d);
            }
        }
    }
    emit controller()->brushEditAddedTinChanged(&data().addedTin, &data().removedTin);
}

// A point made by this edit is shared by its triangles, so setting its elevation moves them all.
// For any other point, the triangles around it in the added TIN are rebuilt on a point with the
// new elevation.
void Controller::BrushSelectionHelper::subdivideAndModifyElevation(const PointPtr& p, double z)
{
    HelperData& st = data();
    // Only a point that this pending edit made itself changes in place; any
    // other point may belong to the edited TIN, to other edits or to the
    // undo history, and gets a new point instead.
    if (st.ownPoints.count(p.get())) {
        p->setElevation(z);
        return;
    }
    tin::core::PointFactory& factory = tin::core::PointFactory::instance();
    const std::size_t before = factory.registeredCount();
    PointPtr q = factory.factory(Point(p->x(), p->y(), z), false);
    // The factory may hand back p itself; there is then nothing to replace.
    if (q == p) {
        return;
    }
    // A point that the factory already had is not entered, because something else may be using it.
    if (factory.registeredCount() != before) {
        st.ownPoints.insert(q.get());
    }
    // Held in a vector of its own, since the loop removes and adds triangles in the TIN being
    // searched.
    const std::vector<TrianglePtr> triangles = st.addedTin.findTriangleFromPoint(p);
    for (const TrianglePtr& t : triangles) {
        int i = 0;
        while (i < 3 && t->point(i) != p) {
            ++i;
        }
        if (i == 3) {
            throw RuntimeException("Fatal error in subdivideAndModifyElevation.");
        }
        st.addedTin.removeTriangle(t);
        // Starting after p keeps the cyclic order of the corners. If p is corner 1, the new
        // triangle is corner 2, corner 0, q, which runs the same way round as corner 0, q, corner
        // 2.
        st.addedTin.addTriangle(t->point((i + 1) % 3), t->point((i + 2) % 3), q);
    }
}

} // namespace landforge
