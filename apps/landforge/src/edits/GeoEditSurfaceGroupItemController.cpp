/*
 * Turns input on the main view into undoable edits of a TIN. Starting a path installs a
 * PathSelectionHelper, which collects vertices in a HelperData shared from helper to helper.
 * Finishing the path hands the vertices to the controller, which builds a path edit from them and
 * the mold selected in the browser. runAndPush then executes the command once and puts it on the
 * undo stack if the edit applied. Path edits still have to be merged, while brush edits arrive
 * with their added and removed triangles ready. The commands own whatever edits are currently
 * detached from the group.
 */
#include "edits/GeoEditSurfaceGroupItemController.h"

#include "draw/MainViewHelpers.h"
#include "edits/BrushEditSettingDialog.h"
#include "edits/GeoEditSurfaceByBrushItem.h"
#include "edits/GeoEditSurfaceItem.h"
#include "model/ProjectModel.h"
#include "molds/MoldItem.h"
#include "molds/MoldsContainer.h"
#include "molds/MoldsContainerBrowser.h"
#include "mousetools/ScreenPicking.h"
#include "tinitem/TinItem.h"

#include "common/exception/RuntimeException.h"
#include "mvc/core/Model.h"
#include "mvc/core/UserQuestions.h"
#include "mvc/core/View.h"
#include "mvc/util/ErrorReport.h"
#include "tincreator/util/TinFromMoldPathCreator.h"

#include <QAction>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>

namespace landforge {

using tin::core::Point;
using tin::core::Tin;

// Selection helpers

GeoEditSurfaceGroupItemController::SelectionHelper::SelectionHelper(GeoEditSurfaceGroupItemController* controller)
    : MainViewSelectionHelperT(controller), m_data(std::make_shared<HelperData>())
{}

// Copies the shared pointer, not the data behind it, so both helpers work on one HelperData and
// points already drawn survive the change of helper. The previous helper is dereferenced and must
// not be null.
GeoEditSurfaceGroupItemController::SelectionHelper::SelectionHelper(SelectionHelper* previous)
    : MainViewSelectionHelperT(previous->controller()), m_data(previous->m_data)
{}

GeoEditSurfaceGroupItemController::SelectionHelper::~SelectionHelper() = default;

void GeoEditSurfaceGroupItemController::SelectionHelper::doFinishSelection(mvc::core::View*)
{
    // The copy is needed because the list is emptied before the controller uses it. Clearing first
    // means the path is gone even if no mold is selected or creating the edit throws, so the next
    // path starts from nothing.
    const std::vector<Point> points = m_data->points;
    m_data->points.clear();
    controller()->createGeoEditSurfaceFromPath(points);
}

GeoEditSurfaceGroupItemController::PathSelectionHelper::PathSelectionHelper(SelectionHelper* previous)
    : SelectionHelper(previous)
{
    m_keepActive = true;
    mvc::core::View* v = mainView();
    viewHelpers().push_back(std::make_unique<PolylineMainViewHelperT<Point>>(points(), v));
    // The view helper receives the address of the shared outline, so a new outline has to be
    // assigned in place, as updateOutline does, for the drawing to follow.
    viewHelpers().push_back(std::make_unique<PolygonMainViewHelper>(&outline(), v));
}

// Tries interpolation inside the TIN first and falls back to the vertex nearest on screen. The
// position is written to p before either attempt, so a caller must use p only when the result is
// true.
bool GeoEditSurfaceGroupItemController::PathSelectionHelper::pointAt(const QPoint& pos, mvc::core::View* view,
                                                                     Point* p) const
{
    const QPointF w = view->rconv(pos);
    *p = Point(w.x(), w.y(), 0.0);
    ReadOnlyTinItem* item = controller()->tinItem();
    const Tin* tin = item ? item->tin() : nullptr;
    if (tin && tin->interpolateElevation(p)) {
        return true;
    }
    // This test has to come before the nearest-vertex search, which throws for a TIN without
    // triangles.
    if (!tin || tin->empty()) {
        QMessageBox::warning(controller()->mainWindow(), QObject::tr("Warning"), QObject::tr("Empty Tin."));
        return false;
    }
    const std::shared_ptr<Point> nearest = nearestTinVertex(*tin, pos, view);
    if (!nearest) {
        return false;
    }
    // Takes over the elevation but keeps the x and y under the cursor. With the cursor at (10, 4)
    // and the nearest vertex at (8, 5, 31.5), the result is (10, 4, 31.5), so a path may run
    // beyond the edge of the TIN.
    p->setElevation(nearest->elevation());
    return true;
}

GeoEditSurfaceGroupItemController::HelperBase*
GeoEditSurfaceGroupItemController::PathSelectionHelper::keyPressEvent(QKeyEvent* event, mvc::core::View* view)
{
    if (event->key() == Qt::Key_Return) {
        // The path ends at its last clicked vertex: the one that follows the
        // cursor is no vertex of it.
        std::vector<Point>& list = points();
        if (!list.empty() && (list.back().x() != m_lastClicked.x() || list.back().y() != m_lastClicked.y())) {
            list.pop_back();
        }
        // With vertices A and B clicked and the cursor at C, the list A, B, C has just been cut to
        // A, B and is finished. A single clicked vertex is not enough: Return then drops the
        // trailing point and the path stays open.
        if (list.size() >= 2) {
            finishSelection(view);
        }
        // Has to follow the finish, which empties the point list; the outline of the finished path
        // is then cleared as well.
        updateOutline();
        view->updateView();
    } else if (event->key() == Qt::Key_Escape) {
        // Escape works in two stages: the first press empties the path and stays in this helper,
        // and a press on an empty path ends the drawing by returning the void helper.
        if (points().empty()) {
            return controller()->voidSelectionHelper();
        }
        points().clear();
        updateOutline();
        view->updateView();
    }
    return this;
}

GeoEditSurfaceGroupItemController::HelperBase*
GeoEditSurfaceGroupItemController::PathSelectionHelper::mouseDoubleClickEvent(QMouseEvent* event, mvc::core::View* view)
{
    pressPosition() = event->pos();
    // Adds no vertex itself, because Qt delivers an ordinary press before the double click and
    // mousePressEvent has already stored that position.
    if (points().size() >= 2) {
        finishSelection(view);
        updateOutline();
    }
    return this;
}

GeoEditSurfaceGroupItemController::HelperBase*
GeoEditSurfaceGroupItemController::PathSelectionHelper::mousePressEvent(QMouseEvent* event, mvc::core::View* view)
{
    if (event->button() != Qt::LeftButton) {
        return this;
    }
    pressPosition() = event->pos();
    Point p(0, 0, 0.0);
    if (!pointAt(event->pos(), view, &p)) {
        return this;
    }
    std::vector<Point>& list = points();
    // The last entry is left out of the comparison because the click replaces it below. It is
    // usually the vertex that follows the cursor, so comparing it would reject nearly every click
    // as a duplicate.
    for (std::size_t i = 0; i + 1 < list.size(); ++i) {
        if (list[i].x() == p.x() && list[i].y() == p.y()) {
            QMessageBox::warning(controller()->mainWindow(), QObject::tr("Warning"),
                                 QObject::tr("Cannot add the same position more than once."));
            return this;
        }
    }
    if (!list.empty()) {
        // With the list A, B, C, where C follows the cursor, a click at C removes C and adds it
        // again as a fixed vertex, so the length stays three. The next mouse move appends a new
        // trailing vertex.
        list.pop_back();
    }
    list.push_back(p);
    // Marks which vertex is fixed. Return and the mouse move compare the end of the list with it
    // to tell a clicked vertex from the trailing one.
    m_lastClicked = p;
    updateOutline();
    view->updateView();
    return this;
}

GeoEditSurfaceGroupItemController::HelperBase*
GeoEditSurfaceGroupItemController::PathSelectionHelper::mouseMoveEvent(QMouseEvent* event, mvc::core::View* view)
{
    std::vector<Point>& list = points();
    if (!list.empty()) {
        Point p(0, 0, 0.0);
        if (pointAt(event->pos(), view, &p)) {
            // With B clicked last, a move to D turns A, B, C into A, B, D, and turns A, B into A,
            // B, D. Moving back onto B removes the trailing vertex and adds none, which avoids a
            // final segment of length zero. The reference is invalid after pop_back and must not
            // be read again.
            const Point& last = list.back();
            if (last.x() != m_lastClicked.x() || last.y() != m_lastClicked.y()) {
                list.pop_back();
            }
            if (p.x() != m_lastClicked.x() || p.y() != m_lastClicked.y()) {
                list.push_back(p);
            }
        }
    }
    updateOutline();
    view->updateView();
    return this;
}

void GeoEditSurfaceGroupItemController::PathSelectionHelper::updateOutline()
{
    const MoldItem* mold = controller()->selectedMoldItem();
    // Without a selected mold, or without points, the outline is reset to an empty polygon, so
    // that no old shape stays on the view.
    if (mold && mold->mold() && !points().empty()) {
        outline() = tincreator::util::TinFromMoldPathCreator(*mold->mold(), points()).createOutlinePolygon(false);
    } else {
        outline() = tin::core::Polygon();
    }
}

// Commands

GeoEditSurfaceGroupItemController::AttachChildAtFrontAndSetTinCommand::AttachChildAtFrontAndSetTinCommand(
    const QString& text, GeoEditSurfaceItemI* item, GeoEditSurfaceGroupItem* group, bool built)
    : QUndoCommand(text), m_item(item), m_group(group), m_built(built)
{}

// Runs with a detached edit when, for example, an undone command is dropped from the undo stack.
// An attached edit is left to the group.
GeoEditSurfaceGroupItemController::AttachChildAtFrontAndSetTinCommand::~AttachChildAtFrontAndSetTinCommand()
{
    if (!m_attached) {
        delete m_item;
    }
}

void GeoEditSurfaceGroupItemController::AttachChildAtFrontAndSetTinCommand::redo()
{
    // QUndoStack calls redo when a command is pushed, but runAndPush has already run it. The flag
    // swallows that one call and resets itself, so a redo after an undo works normally.
    if (m_skipRedo) {
        m_skipRedo = false;
        return;
    }
    m_group->attachChildAtFront(m_item);
    // The first argument lists the triangles to take out and the second those to put in. This
    // branch serves brush edits and each repeated redo of a path edit.
    if (m_built) {
        m_item->replaceInRootTin(*m_item->removedTin(), *m_item->addedTin());
    } else {
        ReadOnlyTinItem* tinItem = m_group->groupController()->tinItem();
        // Starts as false so that a missing TIN counts as a failure, just like an exception or a
        // merge that reports no success.
        bool ok = false;
        if (tinItem && tinItem->tin()) {
            try {
                m_item->mergeInto(*tinItem->tin(), &ok);
            } catch (const std::exception&) {
                ok = false;
            }
        }
        if (!ok) {
            // Returning here leaves m_built false for a path edit, which is how runAndPush knows
            // not to push the command.
            m_failed = true;
            return;
        }
        // The edited TIN becomes the merge result as the edit records it:
        // its removed triangles out, its added ones in. The modifier leaves
        // a re-made triangle with the corners of a kept one out of both
        // lists while its result holds the new object; installing the
        // result itself would leave triangles that no edit accounts for.
        m_item->replaceInRootTin(*m_item->removedTin(), *m_item->addedTin());
        // From now on redo replays the stored triangle lists instead of merging again, so it puts
        // back the same triangles that undo took out.
        m_built = true;
    }
    m_attached = true;
}

void GeoEditSurfaceGroupItemController::AttachChildAtFrontAndSetTinCommand::undo()
{
    // Swapping the arguments reverses the edit. The steps run in the opposite order to redo: the
    // TIN is restored while the edit is still attached, then the edit is detached and belongs to
    // the command again.
    m_item->replaceInRootTin(*m_item->addedTin(), *m_item->removedTin());
    m_group->detachChild(m_item);
    m_attached = false;
}

// Takes the list of children at construction. Redo and undo work from this list, so it keeps the
// original order after the group has been emptied.
GeoEditSurfaceGroupItemController::DeleteAllChildItemsCommand::DeleteAllChildItemsCommand(
    const QString& text, GeoEditSurfaceGroupItem* group)
    : QUndoCommand(text), m_group(group), m_items(group->childItems())
{}

GeoEditSurfaceGroupItemController::DeleteAllChildItemsCommand::~DeleteAllChildItemsCommand()
{
    if (!m_attached) {
        for (mvc::core::ModelItem* item : m_items) {
            delete item;
        }
    }
}

void GeoEditSurfaceGroupItemController::DeleteAllChildItemsCommand::redo()
{
    for (mvc::core::ModelItem* item : m_items) {
        m_group->detachChild(item);
    }
    GeoEditSurfaceGroupItemController* c = m_group->groupController();
    // The base TIN is copied on the first run and the copy is reused, so a repeated redo gives the
    // same result even if the base TIN has changed since.
    if (m_baseTin.empty() && c->baseTinItem() && c->baseTinItem()->tin()) {
        m_baseTin = *c->baseTinItem()->tin();
    }
    if (ReadOnlyTinItem* tinItem = c->tinItem()) {
        // On the first run m_previousTin is still empty and the swap fills it with the edited TIN
        // being replaced. Later runs use setTin, which leaves that saved state alone for undo.
        if (m_previousTin.empty()) {
            tinItem->swapTin(new Tin(m_baseTin), m_previousTin);
        } else {
            tinItem->setTin(new Tin(m_baseTin));
        }
    }
    m_attached = false;
}

void GeoEditSurfaceGroupItemController::DeleteAllChildItemsCommand::undo()
{
    // Each item is attached at the front, so going backwards restores the order: for A, B, C it
    // attaches C, then B, then A. Going forwards would give C, B, A.
    for (auto it = m_items.rbegin(); it != m_items.rend(); ++it) {
        m_group->attachChildAtFront(*it);
    }
    if (ReadOnlyTinItem* tinItem = m_group->groupController()->tinItem()) {
        // Installs a copy, because m_previousTin is needed again if the user redoes and undoes
        // once more.
        tinItem->setTin(new Tin(m_previousTin));
    }
    m_attached = true;
}

// Controller

GeoEditSurfaceGroupItemController::GeoEditSurfaceGroupItemController(const GeoEditSurfaceGroupItem* item)
    : ModelItemControllerT(item, new SelectionHelper(this)), m_addAction(new QAction(tr("Add"), this)),
      m_geoEditSurfaceAction(new QAction(tr("GeoEdit Surface"), this)),
      m_deleteAllAction(new QAction(QIcon(QStringLiteral(":images/iconDeleteItem.png")), tr("Delete all"), this)),
      m_addByBrushingAction(new QAction(tr("Add by brushing"), this)),
      m_setBrushAction(new QAction(tr("Set brush"), this))
{
    // The base class starts with a plain SelectionHelper, which supplies the HelperData. The void
    // helper takes that data over, so the controller begins with no drawing in progress.
    updateSelectionHelper(new VoidSelectionHelper(currentSelectionHelper()));
    QMainWindow* window = mainWindow();
    m_browser = new MoldsContainerBrowser(window);
    if (window) {
        window->addDockWidget(Qt::RightDockWidgetArea, m_browser);
    }
    m_browser->show();
    m_browser->moldsContainerWidget()->setMoldsContainer(item->moldsContainer());

    // Wraps a slot in ErrorReport::guard, because Qt does not support exceptions that leave a
    // slot. A new action should be connected through it too.
    auto guarded = [this](void (GeoEditSurfaceGroupItemController::*slot)()) {
        return [this, slot] { mvc::util::ErrorReport::guard(mainWindow(), [this, slot] { (this->*slot)(); }); };
    };
    connect(m_addAction, &QAction::triggered, this, guarded(&GeoEditSurfaceGroupItemController::polylineSelect));
    connect(m_geoEditSurfaceAction, &QAction::triggered, this,
            guarded(&GeoEditSurfaceGroupItemController::polylineSelect));
    connect(m_deleteAllAction, &QAction::triggered, this,
            guarded(&GeoEditSurfaceGroupItemController::deleteAllChildItems));
    connect(m_addByBrushingAction, &QAction::triggered, this, guarded(&GeoEditSurfaceGroupItemController::regionBrush));
    connect(m_setBrushAction, &QAction::triggered, this,
            guarded(&GeoEditSurfaceGroupItemController::showBrushEditSettingDialog));
}

// The browser is created with the main window as its parent, so the window may have destroyed it
// first. The QPointer is null in that case and the delete does nothing.
GeoEditSurfaceGroupItemController::~GeoEditSurfaceGroupItemController() { delete m_browser.data(); }

MoldsContainerBrowser* GeoEditSurfaceGroupItemController::moldsContainerBrowser() const { return m_browser; }

MoldItem* GeoEditSurfaceGroupItemController::selectedMoldItem() const
{
    return m_browser ? m_browser->moldsContainerWidget()->selectedMoldItem() : nullptr;
}

ReadOnlyTinItem* GeoEditSurfaceGroupItemController::tinItem() const
{
    EditModeProjectModel* root = editModeProjectModelOf(item());
    return root ? root->tinItem() : nullptr;
}

ReadOnlyTinItem* GeoEditSurfaceGroupItemController::baseTinItem() const
{
    EditModeProjectModel* root = editModeProjectModelOf(item());
    return root ? root->baseTinItem() : nullptr;
}

GeoEditSurfaceGroupItemController::SelectionHelper* GeoEditSurfaceGroupItemController::currentSelectionHelper() const
{
    return dynamic_cast<SelectionHelper*>(selectionHelper());
}

void GeoEditSurfaceGroupItemController::installSelectionHelper(SelectionHelper* helper)
{
    updateSelectionHelper(helper);
}

// Creates the helper without installing it; the Escape handler of the path helper returns it as
// the one to use next.
GeoEditSurfaceGroupItemController::SelectionHelper* GeoEditSurfaceGroupItemController::voidSelectionHelper()
{
    return new VoidSelectionHelper(currentSelectionHelper());
}

void GeoEditSurfaceGroupItemController::setBatchApply(bool enabled)
{
    m_batchApply = enabled;
    emit batchApplyEnabled(enabled);
}

void GeoEditSurfaceGroupItemController::addCustomMenuItems(QMenu* menu)
{
    menu->addAction(m_addAction);
    menu->addAction(m_addByBrushingAction);
    menu->addSeparator();
    menu->addAction(m_setBrushAction);
    menu->addSeparator();
    menu->addAction(m_deleteAllAction);
}

void GeoEditSurfaceGroupItemController::appendAddActionToMenu(QMenu* menu) const
{
    menu->addAction(m_geoEditSurfaceAction);
}

void GeoEditSurfaceGroupItemController::polylineSelect()
{
    if (mvc::core::Model* m = item()->model()) {
        m->select(item());
    }
    installSelectionHelper(new PathSelectionHelper(currentSelectionHelper()));
}

GeoEditSurfaceGroupItemControllerBrushEditSettingDialog*
GeoEditSurfaceGroupItemController::createBrushSettingDialog(QWidget* parent)
{
    auto dialog = new GeoEditSurfaceGroupItemControllerBrushEditSettingDialog(parent);
    dialog->setBrushSize(m_brushSize);
    dialog->setEditUnit(m_brushEditUnit);
    dialog->setLimit(m_brushLimit);
    dialog->setLimitEnabled(m_brushLimitEnabled);
    dialog->setLevelOff(m_brushLevelOff);
    SelectionHelper* helper = currentSelectionHelper();
    // The brush size is locked while a brush edit is pending; the other settings stay adjustable.
    // With no current helper the size can be changed.
    dialog->setSizeEnabled(!(helper && helper->hasPendingBrushEdit()));
    return dialog;
}

void GeoEditSurfaceGroupItemController::takeBrushSettings(
    const GeoEditSurfaceGroupItemControllerBrushEditSettingDialog* dialog)
{
    m_brushSize = dialog->brushSize();
    m_brushEditUnit = dialog->editUnit();
    m_brushLimit = dialog->limit();
    m_brushLimitEnabled = dialog->limitEnabled();
    m_brushLevelOff = dialog->levelOff();
}

void GeoEditSurfaceGroupItemController::showBrushEditSettingDialog()
{
    std::unique_ptr<GeoEditSurfaceGroupItemControllerBrushEditSettingDialog> dialog(
        createBrushSettingDialog(mainWindow()));
    if (dialog->exec() == QDialog::Accepted) {
        takeBrushSettings(dialog.get());
    }
}

void GeoEditSurfaceGroupItemController::deleteAllChildItemsSilently()
{
    pushUpdateViewCommand(new DeleteAllChildItemsCommand(tr("Delete all %1s").arg(item()->itemTypeName()), item()));
}

void GeoEditSurfaceGroupItemController::runAndPush(AttachChildAtFrontAndSetTinCommand* command)
{
    // The first redo runs here, so that an edit that cannot be applied is
    // never pushed; the push's own redo is then skipped once.
    std::unique_ptr<AttachChildAtFrontAndSetTinCommand> owned(command);
    owned->redo();
    owned->setSkipRedo(true);
    if (owned->built()) {
        // Ownership passes to the undo stack here. When the edit was not built, the unique_ptr
        // deletes the command at the end of the method.
        pushUpdateViewCommand(owned.release());
        item()->expandBrowserItem();
    } else if (owned->failed()) {
        item()->questions().critical(QObject::tr("Error"), QObject::tr("Tin creation failed."));
    }
}

void GeoEditSurfaceGroupItemController::createGeoEditSurfaceFromPath(const std::vector<Point>& points)
{
    MoldItem* mold = selectedMoldItem();
    if (!mold) {
        QMessageBox::warning(mainWindow(), tr("Warning"), tr("No Mold is selected."));
        return;
    }
    const QString type = mold->mold() ? MoldItem::tr(mold->mold()->editTypeString().c_str()) : QString();
    // The number is the current count of edits plus one: with three edits present the new one gets
    // 4. It is a label and no identifier, since deleting an edit lets a number occur again.
    const QString name = tr("GeoEdit %1 (%2)").arg(item()->childItems().size() + 1).arg(type);
    GeoEditSurfaceItem* edit = item()->createPathEdit(name, points, mold);
    if (!edit) {
        QMessageBox::warning(mainWindow(), tr("Warning"),
                             tr("No valid GeoEdit Surface was created from specified Mold and Path."));
        return;
    }
    // Passing false makes the first redo merge the swept surface into the TIN.
    runAndPush(new AttachChildAtFrontAndSetTinCommand(tr("Add new GeoEdit surface"), edit, item(), false));
}

void GeoEditSurfaceGroupItemController::addBrushEdit(const Tin& addedTin, const Tin& removedTin)
{
    const QString name = tr("BrushEdit %1").arg(item()->childItems().size() + 1);
    GeoEditSurfaceItemI* edit = item()->createBrushEdit(name, addedTin, removedTin);
    // Passing true states that the triangle lists are complete, so redo applies them without a
    // merge.
    runAndPush(new AttachChildAtFrontAndSetTinCommand(tr("Add new GeoEdit surface by brushing"), edit, item(), true));
}

std::shared_ptr<Point> nearestTinVertex(const Tin& tin, const QPoint& pos, const mvc::core::View* view)
{
    using TrianglePtr = std::shared_ptr<tin::core::Triangle>;
    bool found = false;
    const TrianglePtr t = findNearestToScreenPoint<TrianglePtr>(
        [&tin](const tin::core::Polygon& square) { return tin.findTrianglesIntersectPolygon(square); },
        [](const TrianglePtr& c) {
            return std::vector<Point>{*c->point1(), *c->point2(), *c->point3()};
        },
        tin.empty(), "Empty Tin.", QPointF(pos), view, &found);
    if (!found || !t) {
        return nullptr;
    }
    std::shared_ptr<Point> best;
    double bestDistance = 0;
    for (int i = 0; i < 3; ++i) {
        // Distances are compared in screen pixels, because the nearest corner is meant as the user
        // sees it. Squares are enough for the comparison: offsets (3, 4) and (6, 0) give 25 and
        // 36, so the first corner wins. On a tie the earlier corner is kept.
        const QPointF s = view->conv(QPointF(t->point(i)->x(), t->point(i)->y()));
        const double d = (s.x() - pos.x()) * (s.x() - pos.x()) + (s.y() - pos.y()) * (s.y() - pos.y());
        if (!best || d < bestDistance) {
            best = t->point(i);
            bestDistance = d;
        }
    }
    return best;
}

} // namespace landforge
