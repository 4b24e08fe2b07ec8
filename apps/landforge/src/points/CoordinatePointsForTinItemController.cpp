/*
 * Turns mouse and menu input on the points for a TIN into undoable commands, and starts the
 * triangulation. Two interactive modes gather points in the helper's data: a chain of existing
 * points for a breakline, or new points at the clicked positions. A double click or Return makes
 * the controller read that data back from its current helper and push a command; Escape leaves the
 * mode without one. The other actions work at once on the selection or on the whole point set.
 */
#include "points/CoordinatePointsForTinItemController.h"
#include "points/CoordinatePointsBaseItemDialogs.h"

#include "draw/MainViewHelpers.h"
#include "model/ProjectModel.h"
#include "mousetools/ScreenPicking.h"
#include "tinitem/ReadOnlyTinItemController.h"
#include "tinitem/TinItem.h"
#include "points/CoordinatePointsBaseItemController.h"

#include "mvc/core/Model.h"
#include "mvc/core/View.h"
#include "mvc/util/AutoFitter.h"
#include "tin/core/PointFactory.h"

#include <QAction>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>

#include <unordered_set>

namespace landforge {

// Selection helpers

CoordinatePointsForTinItemController* CoordinatePointsForTinItemController::AdditionSelectionHelper::forTin() const
{
    // The cast is unchecked. It holds because the start methods below build these helpers from
    // this controller's own current helper.
    return static_cast<CoordinatePointsForTinItemController*>(controller());
}

CoordinatePointsBaseItemController::HelperBase*
CoordinatePointsForTinItemController::AdditionSelectionHelper::addAndFinish(mvc::core::View* view)
{
    // This must come first: addNewPoints and addBreakline fetch the points through
    // currentSelectionHelper, so this helper must still be current and hold its data.
    add();
    finishSelection(view);
    // The returned helper decides the mode: a new idle helper ends it, while handlers that return
    // this stay in it.
    return new VoidSelectionHelper(this);
}

CoordinatePointsBaseItemController::HelperBase*
CoordinatePointsForTinItemController::AdditionSelectionHelper::keyPressEvent(QKeyEvent* event, mvc::core::View* view)
{
    if (event->key() == Qt::Key_Return) {
        return addAndFinish(view);
    }
    if (event->key() == Qt::Key_Escape) {
        // Nothing calls add on this path, so no command is pushed.
        reset();
        view->update();
        return new VoidSelectionHelper(this);
    }
    return this;
}

CoordinatePointsForTinItemController::BreaklineSelectionHelper::BreaklineSelectionHelper(
    const SelectionHelper* previous)
    : AdditionSelectionHelper(previous)
{
    // Without a main view there is no preview, but points can still be collected.
    if (mvc::core::View* v = mainView()) {
        viewHelpers().push_back(std::make_unique<PolylineMainViewHelper>(selectedPoints(), v));
    }
}

void CoordinatePointsForTinItemController::BreaklineSelectionHelper::add() { forTin()->addBreakline(); }

// Qt delivers the first click of a double click as an ordinary press, so the end point is already
// fixed by mousePressEvent and is not added again.
CoordinatePointsBaseItemController::HelperBase*
CoordinatePointsForTinItemController::BreaklineSelectionHelper::mouseDoubleClickEvent(QMouseEvent* event,
                                                                                      mvc::core::View* view)
{
    pressPosition() = event->pos();
    return addAndFinish(view);
}

// Keeps at most one trailing point behind the last fixed one, as a preview of the next segment.
// With A fixed, moving over B gives A, B; moving on to C gives A, C; moving back over A leaves A
// alone.
CoordinatePointsBaseItemController::HelperBase*
CoordinatePointsForTinItemController::BreaklineSelectionHelper::mouseMoveEvent(QMouseEvent* event,
                                                                               mvc::core::View* view)
{
    const tin::core::PointSet* set = forTin()->item()->pointSet();
    // Before the first press there is nothing to trail from, and back() needs a non-empty list. It
    // also means m_lastFixed is compared only after a press has set it.
    if (selectedPoints().empty() || set->empty()) {
        return this;
    }
    const PointPtr found = findNearestPoint(*set, event->pos(), view);
    if (selectedPoints().back() != m_lastFixed) {
        selectedPoints().pop_back();
    }
    // The fixed point is never added as its own trailing point; otherwise the test above could not
    // tell whether there is one to take off.
    if (found && found != m_lastFixed) {
        selectedPoints().push_back(found);
    }
    view->update();
    return this;
}

CoordinatePointsBaseItemController::HelperBase*
CoordinatePointsForTinItemController::BreaklineSelectionHelper::mousePressEvent(QMouseEvent* event,
                                                                                mvc::core::View* view)
{
    const tin::core::PointSet* set = forTin()->item()->pointSet();
    if (event->button() != Qt::LeftButton || set->empty()) {
        return this;
    }
    pressPosition() = event->pos();
    const PointPtr found = findNearestPoint(*set, event->pos(), view);
    if (!found) {
        return this;
    }
    // The last entry is the trailing point of the latest move, or the fixed point itself if the
    // mouse is still on it. Replacing it fixes the trailing point without doubling it, and a
    // repeated press on one point does not lengthen the chain. This counts on a move event having
    // updated the list since the previous press.
    if (!selectedPoints().empty()) {
        selectedPoints().pop_back();
    }
    selectedPoints().push_back(found);
    m_lastFixed = found;
    view->update();
    return this;
}

CoordinatePointsForTinItemController::NewPointsSelectionHelper::NewPointsSelectionHelper(
    const SelectionHelper* previous)
    : AdditionSelectionHelper(previous)
{
    if (mvc::core::View* v = mainView()) {
        viewHelpers().push_back(std::make_unique<PointsMainViewHelper>(newPoints(), v, QBrush(Qt::SolidPattern)));
    }
}

void CoordinatePointsForTinItemController::NewPointsSelectionHelper::add() { forTin()->addNewPoints(); }

// Adds no point of its own, since the press that precedes a double click has already placed the
// last one.
CoordinatePointsBaseItemController::HelperBase*
CoordinatePointsForTinItemController::NewPointsSelectionHelper::mouseDoubleClickEvent(QMouseEvent*,
                                                                                      mvc::core::View* view)
{
    return addAndFinish(view);
}

CoordinatePointsBaseItemController::HelperBase*
CoordinatePointsForTinItemController::NewPointsSelectionHelper::mousePressEvent(QMouseEvent* event,
                                                                                mvc::core::View* view)
{
    if (event->button() != Qt::LeftButton) {
        return this;
    }
    pressPosition() = event->pos();
    const QPointF w = view->rconv(event->pos());
    const tin::core::PointSet* set = forTin()->item()->pointSet();
    // A new point takes the elevation of the nearest point in the set, say 12.5, and 0 if the set
    // is empty or none is found. Points placed earlier in the same mode do not count, as they join
    // the set only when the mode finishes.
    double elevation = 0;
    if (!set->empty()) {
        if (const PointPtr nearest = findNearestPoint(*set, event->pos(), view)) {
            elevation = nearest->elevation();
        }
    }
    newPoints().emplace_back(w.x(), w.y(), elevation);
    view->update();
    return this;
}

// Controller

struct CoordinatePointsForTinItemController::Actions {
    QAction* editElevation;
    QAction* remove;
    QAction* addNewPoints;
    // Triggers the same slot as addNewPoints; only the text differs, naming the target for the
    // menus filled by appendAddActionToMenu. The two breakline actions are paired in the same way.
    QAction* addNewPointsToPoints;
    QAction* addBreakline;
    QAction* addBreaklineToPoints;
    QAction* createTin;
};

CoordinatePointsForTinItemController::CoordinatePointsForTinItemController(const CoordinatePointsForTinItem* item)
    : CoordinatePointsBaseItemController(item), m_actions(new Actions)
{
    // The controller is the Qt parent of these actions and deletes them; the struct holds plain
    // pointers.
    Actions& a = *m_actions;
    a.editElevation = new QAction(tr("Edit Elevation"), this);
    a.remove = new QAction(QIcon(QStringLiteral(":images/iconDeleteItem.png")),
                           tr("Remove Selected Points From Points For Tin"), this);
    a.addNewPoints = new QAction(tr("Add New Points"), this);
    a.addNewPointsToPoints = new QAction(tr("New points to points for Tin"), this);
    a.addBreakline = new QAction(tr("Add Breakline"), this);
    a.addBreaklineToPoints = new QAction(tr("Add Breakline to points for Tin"), this);
    a.createTin = new QAction(QIcon(QStringLiteral(":/images/iconTin.png")), tr("Create TIN"), this);
    using C = CoordinatePointsForTinItemController;
    connect(a.editElevation, &QAction::triggered, this, &C::editPointsElevation);
    connect(a.remove, &QAction::triggered, this, &C::removeSelectedPoints);
    connect(a.addNewPoints, &QAction::triggered, this, &C::startNewPointsAddition);
    connect(a.addNewPointsToPoints, &QAction::triggered, this, &C::startNewPointsAddition);
    connect(a.addBreakline, &QAction::triggered, this, &C::startBreaklineAddition);
    connect(a.addBreaklineToPoints, &QAction::triggered, this, &C::startBreaklineAddition);
    connect(a.createTin, &QAction::triggered, this, &C::createTin);
}

CoordinatePointsForTinItemController::~CoordinatePointsForTinItemController() = default;

CoordinatePointsForTinItem* CoordinatePointsForTinItemController::forTinItem() const
{
    // The constructor accepts only a CoordinatePointsForTinItem, so the cast holds.
    return static_cast<CoordinatePointsForTinItem*>(item());
}

QAction* CoordinatePointsForTinItemController::editElevationAction() const { return m_actions->editElevation; }
QAction* CoordinatePointsForTinItemController::removeAction() const { return m_actions->remove; }
QAction* CoordinatePointsForTinItemController::addNewPointsAction() const { return m_actions->addNewPoints; }
QAction* CoordinatePointsForTinItemController::addBreaklineAction() const { return m_actions->addBreakline; }
QAction* CoordinatePointsForTinItemController::createTinAction() const { return m_actions->createTin; }

void CoordinatePointsForTinItemController::addCustomMenuItems(QMenu* menu)
{
    menu->addAction(polygonSelectAction());
    menu->addAction(selectAllPointsAction());
    menu->addSeparator();
    menu->addAction(m_actions->addNewPoints);
    menu->addAction(m_actions->addBreakline);
    menu->addAction(m_actions->editElevation);
    menu->addAction(m_actions->remove);
    menu->addSeparator();
    menu->addAction(m_actions->createTin);
}

void CoordinatePointsForTinItemController::appendAddActionToMenu(QMenu* menu) const
{
    menu->addAction(m_actions->addNewPointsToPoints);
    menu->addAction(m_actions->addBreaklineToPoints);
}

void CoordinatePointsForTinItemController::editPointsElevation()
{
    // An empty selection would make the mean below a division by zero.
    if (selection().empty()) {
        return;
    }
    double sum = 0;
    for (const PointPtr& p : selection()) {
        sum += p->elevation();
    }
    CoordinatePointsBaseItemEditElevationDialog dialog;
    // The dialog starts at the mean, and the command gives one elevation to the whole selection.
    // Confirming without an edit therefore still changes points: 10, 12 and 17 all become 13.
    dialog.setElevation(sum / static_cast<double>(selection().size()));
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    const PointPtrSet points = selection();
    pushEditPointsElevationCommand(points, dialog.elevation());
}

void CoordinatePointsForTinItemController::removeSelectedPoints()
{
    // Points are matched by object, not by coordinates, so a separate point at the same place as a
    // breakline vertex can still be removed.
    std::unordered_set<const tin::core::Point*> onBreaklines;
    for (BreaklineItem* b : forTinItem()->breaklineItems()) {
        for (const PointPtr& p : b->points()) {
            onBreaklines.insert(p.get());
        }
    }
    // A copy, so that taking out the breakline points leaves the user's selection as it is.
    PointPtrSet points = selection();
    std::vector<PointPtr> kept;
    for (const PointPtr& p : points) {
        if (onBreaklines.count(p.get())) {
            kept.push_back(p);
        }
    }
    if (!kept.empty()) {
        QMessageBox::warning(mainWindow(), tr("Warning"), tr("Points on Breakline were not deleted."), QMessageBox::Ok);
        // Erased in a second loop because erasing inside the loop over the same set would
        // invalidate its iterator. With A, B and C selected and a breakline from A to B, the
        // warning appears and only C is removed.
        for (const PointPtr& p : kept) {
            points.erase(p);
        }
    }
    pushRemovePointsCommand(points);
}

void CoordinatePointsForTinItemController::startNewPointsAddition()
{
    if (mvc::core::Model* m = item()->model()) {
        m->select(item());
    }
    // The reset comes before the new helper is built, because a helper takes over the data of the
    // one it is made from and would otherwise begin with earlier points.
    resetSelectionHelper();
    installSelectionHelper(new NewPointsSelectionHelper(currentSelectionHelper()));
}

void CoordinatePointsForTinItemController::startBreaklineAddition()
{
    // A breakline can only join existing points, so the mode is not started on an empty set.
    // Adding new points needs no such check.
    if (item()->pointSet()->empty()) {
        QMessageBox::warning(mainWindow(), tr("Warning"), tr("Coordinate points is empty."), QMessageBox::Ok);
        return;
    }
    if (mvc::core::Model* m = item()->model()) {
        m->select(item());
    }
    resetSelectionHelper();
    installSelectionHelper(new BreaklineSelectionHelper(currentSelectionHelper()));
}

void CoordinatePointsForTinItemController::addNewPoints()
{
    // The set compares pointers, so equal coordinates alone do not merge two points here.
    PointPtrSet points;
    if (SelectionHelper* h = currentSelectionHelper()) {
        for (const tin::core::Point& p : h->newPoints()) {
            points.insert(tin::core::PointFactory::instance().factory(p, false));
        }
    }
    pushAddPointsCommand(points, item());
}

void CoordinatePointsForTinItemController::addBreakline()
{
    if (SelectionHelper* h = currentSelectionHelper()) {
        // The chain is taken as it stands, including a trailing point under the mouse when Return
        // ends the mode.
        const std::vector<PointPtr> path = h->selectedPoints();
        addBreaklineFromPoints(path);
    }
}

// Drops only direct repeats: A, A, B, A becomes A, B, A, so a chain may return to an earlier point
// and close a ring.
void CoordinatePointsForTinItemController::addBreaklineFromPoints(const std::vector<PointPtr>& path)
{
    auto points = std::make_unique<BreaklineItem::Points>();
    for (const PointPtr& p : path) {
        if (points->empty() || points->back() != p) {
            points->push_back(p);
        }
    }
    // Fewer than two points make no segment; the unique_ptr frees the list on this return.
    if (points->size() < 2) {
        return;
    }
    // The number is the current child count plus one, so with two breaklines the next is
    // "Breakline 3". It is a label, not a key.
    const QString caption = tr("Breakline %1").arg(item()->childItems().size() + 1);
    // The list's ownership passes to the new item. The item comes back without its browser row, as
    // the attach command below expects.
    BreaklineItem* breakline = forTinItem()->createBreaklineItem(caption, points.release());
    {
        // The block ends the fitter's life right after the push, before the browser row is
        // expanded.
        mvc::util::AutoFitter fitter(item()->model());
        pushAttachChildAtFrontCommand(tr("Add new coordinate points data"), breakline);
    }
    item()->expandBrowserItem();
}

void CoordinatePointsForTinItemController::createTin()
{
    QWidget* parent = mainWindow();
    // The triangulation and the simplifier report failure by throwing, and Qt does not support
    // exceptions leaving a slot, so they end in a message here.
    try {
        std::optional<tin::core::Tin> tin = forTinItem()->createTinFromPoints();
        // No message is needed: the user has either seen the warning about an empty set or
        // cancelled the setting dialog.
        if (!tin) {
            return;
        }
        CreateModeProjectModel* root = createModeProjectModel(item()->model());
        ReadOnlyTinItemController* target = root ? readOnlyTinItemController(root->tinItem()) : nullptr;
        // Without a create-mode project there is no TIN item to receive the result, and the new
        // network is dropped.
        if (!target) {
            return;
        }
        target->setTin(*tin, tr("Create TIN"));
    } catch (const std::exception& e) {
        QMessageBox::critical(parent, tr("Error"), tr("Creating TIN failed.\n%1").arg(QString::fromLocal8Bit(e.what())),
                              QMessageBox::Ok);
    }
}

} // namespace landforge
