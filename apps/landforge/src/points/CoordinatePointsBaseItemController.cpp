/*
 * Turns mouse and key input into a set of selected points, and wraps changes to points and display
 * setting in commands with redo and undo. Events go to the current selection helper, whose
 * handlers return the helper to go on with: an idle one, a rectangle one that a press starts, or a
 * polygon one started by an action. The helpers pass one shared data block along, so an outline
 * survives the switch. A finished outline goes to selectPointsInPolygon before finishSelection
 * empties it. Commands that alter points also clear the selection of the item they changed.
 */
#include "points/CoordinatePointsBaseItemController.h"
#include "points/CoordinatePointsBaseItemDialogs.h"

#include "draw/MainViewHelpers.h"
#include "mousetools/ScreenPicking.h"

#include "mvc/core/Model.h"
#include "mvc/core/View.h"

#include <QAction>
#include <QKeyEvent>
#include <QMouseEvent>

namespace landforge {

// Selection helpers

CoordinatePointsBaseItemController::SelectionHelper::SelectionHelper(CoordinatePointsBaseItemController* controller)
    : MainViewSelectionHelperT(controller), m_data(std::make_shared<SelectionData>())
{}

// Shares the data block of previous instead of copying it, so both helpers see the same outline.
// previous must not be null, and has to exist only while the constructor runs.
CoordinatePointsBaseItemController::SelectionHelper::SelectionHelper(const SelectionHelper* previous)
    : MainViewSelectionHelperT(previous->controller()), m_data(previous->m_data)
{}

CoordinatePointsBaseItemController::SelectionHelper::~SelectionHelper() = default;

// Leaves the press position alone; the press handlers rely on that when they set it just before
// calling this.
void CoordinatePointsBaseItemController::SelectionHelper::reset()
{
    m_data->polygon.clear();
    m_data->selectedPoints.clear();
    m_data->newPoints.clear();
}

void CoordinatePointsBaseItemController::SelectionHelper::doFinishSelection(mvc::core::View*) { reset(); }

namespace {
// Qt reports NoButton for a mouse move, so this is false for moves even while the left button is
// held down.
bool isLeftWithoutShift(const QMouseEvent* e)
{
    return e->button() == Qt::LeftButton && !(e->modifiers() & Qt::ShiftModifier);
}
} // namespace

CoordinatePointsBaseItemController::HelperBase*
CoordinatePointsBaseItemController::VoidSelectionHelper::mousePressEvent(QMouseEvent* event, mvc::core::View*)
{
    // A left press drops any old outline and marks the corner from which the rectangle helper,
    // created below, will span its outline.
    if (event->button() == Qt::LeftButton) {
        pressPosition() = event->pos();
        reset();
    }
    return new PointsInRectangleSelectionHelper(this);
}

CoordinatePointsBaseItemController::PointsInRectangleSelectionHelper::PointsInRectangleSelectionHelper(
    const SelectionHelper* previous)
    : SelectionHelper(previous)
{
    // The outline drawer gets a pointer to the shared polygon, so later changes to it show without
    // telling the drawer. Without a main view nothing is drawn, but selecting still works.
    if (mvc::core::View* v = mainView()) {
        viewHelpers().push_back(std::make_unique<PolygonMainViewHelper>(&polygon(), v));
    }
}

CoordinatePointsBaseItemController::HelperBase*
CoordinatePointsBaseItemController::PointsInRectangleSelectionHelper::keyPressEvent(QKeyEvent* event,
                                                                                    mvc::core::View* view)
{
    if (event->key() != Qt::Key_Return) {
        return this;
    }
    // Must come before finishSelection, which empties the polygon. A key event doesn't clear the
    // selection, so Return toggles points in what is already selected.
    controller()->selectPointsInPolygon(event, view);
    finishSelection(view);
    return new VoidSelectionHelper(this);
}

CoordinatePointsBaseItemController::HelperBase*
CoordinatePointsBaseItemController::PointsInRectangleSelectionHelper::mouseMoveEvent(QMouseEvent* event,
                                                                                     mvc::core::View* view)
{
    // Rebuilt from the press position on each move, so the rectangle can shrink or flip to the
    // other side of its starting corner.
    rectanglePolygonFromScreenPoints(&polygon(), pressPosition(), event->pos(), view);
    view->update();
    return this;
}

CoordinatePointsBaseItemController::HelperBase*
CoordinatePointsBaseItemController::PointsInRectangleSelectionHelper::mousePressEvent(QMouseEvent* event,
                                                                                      mvc::core::View*)
{
    if (event->button() == Qt::LeftButton) {
        pressPosition() = event->pos();
        reset();
    }
    return this;
}

CoordinatePointsBaseItemController::HelperBase*
CoordinatePointsBaseItemController::PointsInRectangleSelectionHelper::mouseReleaseEvent(QMouseEvent* event,
                                                                                        mvc::core::View* view)
{
    // Without Shift the rectangle replaces the selection; with Shift its points are toggled in the
    // existing one.
    if (isLeftWithoutShift(event)) {
        controller()->clearSelection();
    }
    const QPoint d = event->pos() - pressPosition();
    // No move came between press and release, so this is a click: a square of 3 pixels each way
    // stands in for the rectangle. A press at (100, 50) and release at (102, 49) differ by (2,
    // -1), which gives the square from (97, 47) to (103, 53).
    if (polygon().empty() && std::abs(d.x()) < 3 && std::abs(d.y()) < 3) {
        const QPoint p = pressPosition();
        rectanglePolygonFromScreenPoints(&polygon(), QPointF(p.x() - 3, p.y() - 3), QPointF(p.x() + 3, p.y() + 3),
                                         view);
    }
    controller()->selectPointsInPolygon(event, view);
    finishSelection(view);
    return new VoidSelectionHelper(this);
}

CoordinatePointsBaseItemController::PointsInPolygonSelectionHelper::PointsInPolygonSelectionHelper(
    const SelectionHelper* previous)
    : SelectionHelper(previous), m_lastFixed(0, 0, -1)
{
    if (mvc::core::View* v = mainView()) {
        viewHelpers().push_back(std::make_unique<PolygonMainViewHelper>(&polygon(), v));
    }
}

CoordinatePointsBaseItemController::HelperBase*
CoordinatePointsBaseItemController::PointsInPolygonSelectionHelper::keyPressEvent(QKeyEvent* event,
                                                                                  mvc::core::View* view)
{
    // The polygon is taken as it stands, including a last point that still follows the cursor: two
    // clicked corners and the cursor already make a triangle.
    if (event->key() == Qt::Key_Return) {
        controller()->selectPointsInPolygon(event, view);
        finishSelection(view);
        return new VoidSelectionHelper(this);
    }
    if (event->key() == Qt::Key_Escape) {
        // Escape takes back one point at a time, and leaves polygon mode once none is left.
        if (polygon().empty()) {
            return new VoidSelectionHelper(this);
        }
        polygon().removeLastPoint();
        view->update();
    }
    return this;
}

CoordinatePointsBaseItemController::HelperBase*
CoordinatePointsBaseItemController::PointsInPolygonSelectionHelper::mouseDoubleClickEvent(QMouseEvent* event,
                                                                                          mvc::core::View* view)
{
    // Selects with the current outline and returns to the idle helper; a plain left double click
    // replaces the selection, one with Shift toggles.
    controller()->selectPointsInPolygon(event, view);
    finishSelection(view);
    return new VoidSelectionHelper(this);
}

CoordinatePointsBaseItemController::HelperBase*
CoordinatePointsBaseItemController::PointsInPolygonSelectionHelper::mouseMoveEvent(QMouseEvent* event,
                                                                                   mvc::core::View* view)
{
    // Nothing follows the cursor before the first corner is set, and back() below needs a point.
    if (polygon().empty()) {
        return this;
    }
    const QPointF w = view->rconv(event->pos());
    const tin::core::Point2D p(w.x(), w.y(), -1);
    // Behind the clicked corners the polygon carries at most one loose point at the cursor. With A
    // clicked, a move to P gives A, P; the next move to Q sees that P isn't the last fixed corner,
    // removes it and gives A, Q.
    if (polygon().points().back() != m_lastFixed) {
        polygon().removeLastPoint();
    }
    // Over the fixed corner itself no loose point is added, as it would equal the corner and the
    // test above couldn't tell them apart.
    if (p != m_lastFixed) {
        polygon().addPoint(p);
    }
    view->update();
    return this;
}

CoordinatePointsBaseItemController::HelperBase*
CoordinatePointsBaseItemController::PointsInPolygonSelectionHelper::mousePressEvent(QMouseEvent* event,
                                                                                    mvc::core::View* view)
{
    if (event->button() != Qt::LeftButton) {
        return this;
    }
    pressPosition() = event->pos();
    const QPointF w = view->rconv(event->pos());
    const tin::core::Point2D p(w.x(), w.y(), -1);
    // The loose point gives way to the clicked corner: A, P becomes A, B. Recording B in
    // m_lastFixed makes the next move add a loose point behind it instead of removing it.
    if (!polygon().empty()) {
        polygon().removeLastPoint();
    }
    polygon().addPoint(p);
    m_lastFixed = p;
    view->update();
    return this;
}

// Commands

CoordinatePointsBaseItemController::PointsCommand::PointsCommand(const PointPtrSet& points,
                                                                 CoordinatePointsBaseItem* target, bool add)
    : m_points(points), m_target(target), m_add(add)
{}

void CoordinatePointsBaseItemController::PointsCommand::apply(bool add)
{
    tin::core::PointSet* set = m_target->pointSet();
    // Forward means the command's own direction, the one redo() takes. The reverse works from the
    // list left by the last forward run, so undo() has an effect only after redo().
    const bool forward = add == m_add;
    if (forward) {
        // Only what this run really changes is taken back by the reverse.
        m_changed.clear();
        for (const PointPtr& p : m_points) {
            // Adding A and B to a set that already has B records only A, so undo removes A and
            // leaves B. When removing, the test picks the points that are present.
            if (set->hasPoint(p) != add) {
                m_changed.push_back(p);
            }
        }
    }
    for (const PointPtr& p : m_changed) {
        if (add) {
            set->addPoint(p);
        } else {
            set->removePoint(p);
        }
    }
    // The selection could otherwise still hold points that are no longer in the set. The
    // controller is looked up on each run, as the item may have none.
    if (auto c = m_target->pointsController()) {
        c->clearSelection();
    }
}

void CoordinatePointsBaseItemController::PointsCommand::redo() { apply(m_add); }

void CoordinatePointsBaseItemController::PointsCommand::undo() { apply(!m_add); }

CoordinatePointsBaseItemController::AddPointsCommand::AddPointsCommand(const PointPtrSet& points,
                                                                       CoordinatePointsBaseItem* target)
    : PointsCommand(points, target, true)
{}

CoordinatePointsBaseItemController::RemovePointsCommand::RemovePointsCommand(const PointPtrSet& points,
                                                                             CoordinatePointsBaseItem* target)
    : PointsCommand(points, target, false)
{}

CoordinatePointsBaseItemController::EditPointsElevationCommand::EditPointsElevationCommand(
    const PointPtrSet& points, double elevation, CoordinatePointsBaseItem* item)
    : m_elevation(elevation), m_item(item)
{
    // Keeps a copy of each point as it is now, so the command has to be built before the
    // elevations change.
    for (const PointPtr& p : points) {
        m_points.emplace(p, *p);
    }
}

void CoordinatePointsBaseItemController::EditPointsElevationCommand::redo()
{
    for (auto& entry : m_points) {
        entry.first->setElevation(m_elevation);
    }
    if (auto c = m_item->pointsController()) {
        c->clearSelection();
    }
}

void CoordinatePointsBaseItemController::EditPointsElevationCommand::undo()
{
    // Restores only the elevation from the copy; other changes made to the point since then stay.
    for (auto& entry : m_points) {
        entry.first->setElevation(entry.second.elevation());
    }
    if (auto c = m_item->pointsController()) {
        c->clearSelection();
    }
}

// Reads the old setting from the view here, so build the command before the new setting is
// applied. The view must outlive the command.
CoordinatePointsBaseItemController::SetViewSettingCommand::SetViewSettingCommand(
    const CoordinatePointsBaseItemViewSetting& setting, CoordinatePointsBaseItemView* view)
    : m_new(setting), m_old(view->setting()), m_view(view)
{}

void CoordinatePointsBaseItemController::SetViewSettingCommand::redo() { m_view->setSetting(m_new); }

void CoordinatePointsBaseItemController::SetViewSettingCommand::undo() { m_view->setSetting(m_old); }

// Controller

CoordinatePointsBaseItemController::CoordinatePointsBaseItemController(const CoordinatePointsBaseItem* item)
    : ModelItemControllerT(item, new VoidSelectionHelper(this))
{
    // The actions are children of this controller, so Qt deletes them along with it.
    m_polygonSelectAction =
        new QAction(QIcon(QStringLiteral(":/images/iconPolygonSelection.png")), tr("Select Points With Polygon"), this);
    m_selectAllPointsAction = new QAction(tr("Select All Points"), this);
    connect(m_polygonSelectAction, &QAction::triggered, this, &CoordinatePointsBaseItemController::polygonSelect);
    connect(m_selectAllPointsAction, &QAction::triggered, this, &CoordinatePointsBaseItemController::selectAllPoints);
}

CoordinatePointsBaseItemController::~CoordinatePointsBaseItemController() = default;

const CoordinatePointsBaseItemController::PointPtrSet& CoordinatePointsBaseItemController::selection() const
{
    return m_selection;
}

CoordinatePointsBaseItemController::PointPtrSet& CoordinatePointsBaseItemController::selection() { return m_selection; }

void CoordinatePointsBaseItemController::clearSelection() { m_selection.clear(); }

void CoordinatePointsBaseItemController::selectPointsInPolygon(const QInputEvent* event, mvc::core::View*)
{
    // The type must be checked before the cast, since key events arrive here too. They never clear
    // the selection.
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease ||
        event->type() == QEvent::MouseButtonDblClick || event->type() == QEvent::MouseMove) {
        if (isLeftWithoutShift(static_cast<const QMouseEvent*>(event))) {
            clearSelection();
        }
    }
    SelectionHelper* helper = currentSelectionHelper();
    // Fewer than three corners enclose nothing. The clearing above has already happened, so a
    // plain left click with such an outline still empties the selection.
    if (!helper || helper->polygon().pointsCount() < 3) {
        return;
    }
    for (const PointPtr& p : item()->pointSet()->findPointsInPolygon(helper->polygon())) {
        // Toggles each point found: with B and C selected, an outline around A and B leaves A and
        // C. After a clear this simply selects them all.
        auto it = m_selection.find(p);
        if (it == m_selection.end()) {
            m_selection.insert(p);
        } else {
            m_selection.erase(it);
        }
    }
}

// The target may be another item than this controller's own; the command then clears that item's
// selection, not this one. Removing and editing work on the own item.
void CoordinatePointsBaseItemController::pushAddPointsCommand(const PointPtrSet& points,
                                                              CoordinatePointsBaseItem* target)
{
    pushUpdateViewCommand(new AddPointsCommand(points, target));
}

void CoordinatePointsBaseItemController::pushRemovePointsCommand(const PointPtrSet& points)
{
    pushUpdateViewCommand(new RemovePointsCommand(points, item()));
}

void CoordinatePointsBaseItemController::pushEditPointsElevationCommand(const PointPtrSet& points, double elevation)
{
    pushUpdateViewCommand(new EditPointsElevationCommand(points, elevation, item()));
}

CoordinatePointsBaseItemController::SelectionHelper* CoordinatePointsBaseItemController::currentSelectionHelper() const
{
    return dynamic_cast<SelectionHelper*>(selectionHelper());
}

void CoordinatePointsBaseItemController::resetSelectionHelper()
{
    if (SelectionHelper* h = currentSelectionHelper()) {
        h->reset();
    }
}

void CoordinatePointsBaseItemController::installSelectionHelper(SelectionHelper* helper)
{
    updateSelectionHelper(helper);
}

QAction* CoordinatePointsBaseItemController::polygonSelectAction() const { return m_polygonSelectAction; }

QAction* CoordinatePointsBaseItemController::selectAllPointsAction() const { return m_selectAllPointsAction; }

void CoordinatePointsBaseItemController::polygonSelect()
{
    // Clears the shared data first, because the new helper takes it over and would otherwise start
    // with the old outline.
    resetSelectionHelper();
    installSelectionHelper(new PointsInPolygonSelectionHelper(currentSelectionHelper()));
}

void CoordinatePointsBaseItemController::selectAllPoints()
{
    clearSelection();
    for (const PointPtr& p : item()->pointSet()->allPoints()) {
        m_selection.insert(p);
    }
    // Drops a half-drawn outline and goes back to the idle helper, so selecting everything also
    // ends polygon mode.
    resetSelectionHelper();
    installSelectionHelper(new VoidSelectionHelper(currentSelectionHelper()));
    // Selecting isn't a command, so the repaint has to be asked for here.
    updateView();
}

QDialog* CoordinatePointsBaseItemController::propertyDialog(QWidget* parent)
{
    auto dialog = new CoordinatePointsBaseItemPropertyDialog(parent);
    // Without a view the dialog keeps its own initial values.
    if (auto v = item()->pointsView()) {
        dialog->setSetting(v->setting());
    }
    return dialog;
}

void CoordinatePointsBaseItemController::handlePropertyDialogAccepted(QDialog* dialog)
{
    auto d = dynamic_cast<CoordinatePointsBaseItemPropertyDialog*>(dialog);
    auto v = item()->pointsView();
    // The setting goes through a command, not straight to the view, so that it can be undone. With
    // another kind of dialog, or no view, nothing happens.
    if (d && v) {
        pushUpdateViewCommand(new SetViewSettingCommand(d->setting(), v));
    }
}

} // namespace landforge
