/*
 * Turns the user's changes to a path edit into undoable swaps of triangles in the root TIN. The
 * menu slots first change pending state kept apart from the item: the path and reference lines in
 * the selection helper, the closed flag and the mold in the controller. pushEdit hands that state
 * to an EditCommand, which writes it to the item, merges, and either exchanges the triangles or
 * puts the old state back. With batch apply on, the slots stop at the pending state until the user
 * applies it. revertBatchEdit copies the item's state back over the pending one, also after an
 * undo or a later redo.
 */
#include "edits/GeoEditSurfaceItemController.h"

#include "edits/GeoEditSurfaceGroupItem.h"
#include "edits/GeoEditSurfaceGroupItemController.h"
#include "preferences/Settings.h"
#include "molds/MoldItem.h"
#include "molds/MoldItemPropertyDialog.h"
#include "edits/PathPropertyDialog.h"
#include "tinitem/TinItem.h"
#include "edits/GeoEditSurfaceItemControllerBase.h"

#include "mvc/core/Model.h"
#include "mvc/core/ObjectBrowserView.h"
#include "mvc/core/View.h"
#include "mvc/util/ErrorReport.h"

#include <QAction>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>

using mold::core::Mold;
using tin::core::Point;
using tin::core::Tin;

namespace landforge {

namespace {

// EditCommand is a QUndoCommand, not a QObject, so it has no tr() of its own; its messages use the
// controller's translation context.
QString trText(const char* text) { return GeoEditSurfaceItemController::tr(text); }

} // namespace

// EditCommand

GeoEditSurfaceItemController::EditCommand::EditCommand(const QString& text, const std::vector<Point>& path, bool closed,
                                                       const QString& moldName, const Mold& mold,
                                                       GeoEditSurfaceItem* item,
                                                       const std::vector<ReferenceLine>& newLines,
                                                       const std::vector<ReferenceLine>& oldLines)
    : QUndoCommand(text), m_item(item), m_newPath(path), m_newLines(newLines), m_oldLines(oldLines),
      m_newClosed(closed), m_newMoldName(moldName), m_newMold(mold), m_oldMold(mold)
{}

// The cast is unchecked: it relies on the item's controller being a GeoEditSurfaceItemController.
GeoEditSurfaceItemController* GeoEditSurfaceItemController::EditCommand::controller() const
{
    return static_cast<GeoEditSurfaceItemController*>(m_item->controller());
}

// Compares the item's current removed TIN with the added TINs of its siblings, so it gives the
// right answer only after mergeInto has refreshed the removed TIN. One shared triangle is enough
// for a hit: the new merge would then take away ground that the sibling built.
GeoEditSurfaceItemI* GeoEditSurfaceItemController::EditCommand::editedOverlap() const
{
    mvc::core::ModelItem* group = m_item->parentItem();
    if (!group) {
        return nullptr;
    }
    const Tin* removed = m_item->removedTin();
    for (mvc::core::ModelItem* child : group->childItems()) {
        // Siblings listed before the item count as newer, so the walk ends at the item itself.
        // With children A, B, item, C only A and B are tested.
        if (child == m_item) {
            break;
        }
        auto newer = dynamic_cast<GeoEditSurfaceItemI*>(child);
        if (!newer) {
            continue;
        }
        for (const auto& t : newer->addedTin()->allTriangles()) {
            if (removed->containsTriangle(t)) {
                return newer;
            }
        }
    }
    return nullptr;
}

void GeoEditSurfaceItemController::EditCommand::redo()
{
    // pushEdit has already run redo() by hand, and QUndoStack calls redo() again when a command is
    // pushed. Without this one-shot flag that second call would treat the edit as a repeat and
    // swap the triangles once more.
    if (m_skipNextRedo) {
        m_skipNextRedo = false;
        return;
    }
    GeoEditSurfaceItemController* c = controller();
    // From the second run on, the stored TINs are swapped in and nothing is merged again, so a
    // redo brings back exactly the triangles of the first run.
    if (m_applied) {
        restoreState(m_oldAddedTin, m_newAddedTin, m_oldRemovedTin, m_newRemovedTin, m_newPath, m_newLines, m_newClosed,
                     m_newMoldName, m_newMold);
        c->revertBatchEdit();
        return;
    }
    // First run: the old state is read from the item here, replacing what the constructor put into
    // the old members, so that both failure and undo can return to it.
    GeoEditSurfaceItem* item = m_item;
    m_failure = Failure();
    m_oldPath = item->path();
    m_oldLines = c->helper()->savedReferenceLines();
    m_oldMoldName = item->moldName();
    m_oldMold = item->mold();
    m_oldClosed = item->closed();
    // The triangles the edit holds now (linked first): failure and undo put
    // exactly these back.
    m_oldAddedTin = *item->addedTin();
    m_oldRemovedTin = *item->removedTin();

    item->setPath(m_newPath);
    item->setMold(m_newMoldName, m_newMold);
    item->setClosed(m_newClosed);
    c->helper()->setSavedReferenceLines(m_newLines);
    item->updateTins();
    // The root TIN has not been touched yet at this point, so putting back the parameters and
    // rebuilding the sweep is enough; no triangles need to be exchanged.
    if (!item->valid()) {
        m_failure = {false, trText("Invalid Tin shape.")};
        item->setPath(m_oldPath);
        item->setMold(m_oldMoldName, m_oldMold);
        item->setClosed(m_oldClosed);
        c->helper()->setSavedReferenceLines(m_oldLines);
        item->updateTins();
        return;
    }
    // Takes the edit's previous triangles out and puts back the ground they had replaced. The
    // merge below must see the terrain without this edit, or the new sweep would be merged onto
    // the old one.
    item->replaceInRootTin(m_oldAddedTin, m_oldRemovedTin);
    bool ok = false;
    ReadOnlyTinItem* tinItem = item->rootTinItem();
    // Without a root TIN ok stays false, so this case and an exception from the merge end in the
    // same failure as a merge that reports one.
    if (tinItem && tinItem->tin()) {
        try {
            item->mergeInto(*tinItem->tin(), &ok);
        } catch (const std::exception&) {
            ok = false;
        }
    }
    // On failure the old triangles are already out of the root TIN and the new ones are not yet
    // in. The first exchange in restoreState therefore gets empty TINs, and only the second one,
    // old removed for old added, has work to do.
    const Tin none;
    if (!ok) {
        m_failure = {true, trText("Tin creation failed.")};
        restoreState(none, m_oldAddedTin, none, m_oldRemovedTin, m_oldPath, m_oldLines, m_oldClosed, m_oldMoldName,
                     m_oldMold);
        return;
    }
    // This test sits between the merge, which yields the removed TIN it needs, and the exchange
    // below, so a refused edit never puts its new triangles into the root TIN.
    if (GeoEditSurfaceItemI* newer = editedOverlap()) {
        m_failure = {false, trText("Edited %1 is overlapped with %2.").arg(item->caption(), newer->caption())};
        restoreState(none, m_oldAddedTin, none, m_oldRemovedTin, m_oldPath, m_oldLines, m_oldClosed, m_oldMoldName,
                     m_oldMold);
        return;
    }
    // The results are copied before the exchange because undo and later redos work from these
    // copies, whatever the item holds by then.
    m_newAddedTin = *item->addedTin();
    m_newRemovedTin = *item->removedTin();
    item->replaceInRootTin(m_newRemovedTin, m_newAddedTin);
    m_applied = true;
}

// Mirror of the repeated redo: new triangles out, old ones in. The pending state is then reloaded
// from the item, which discards changes that were not applied.
void GeoEditSurfaceItemController::EditCommand::undo()
{
    restoreState(m_newAddedTin, m_oldAddedTin, m_newRemovedTin, m_oldRemovedTin, m_oldPath, m_oldLines, m_oldClosed,
                 m_oldMoldName, m_oldMold);
    controller()->revertBatchEdit();
}

// Moves the root TIN from one state to another by way of the bare ground: a1 is replaced by r1,
// which removes the current edit, then r2 is replaced by a2, which inserts the target edit. For
// undo, a1 and r1 are the new added and removed TINs, a2 and r2 the old ones. The two exchanges
// can't be reordered, since r2 is ground that may only be back after the first.
void GeoEditSurfaceItemController::EditCommand::restoreState(const Tin& a1, const Tin& a2, const Tin& r1, const Tin& r2,
                                                             const std::vector<Point>& path,
                                                             const std::vector<ReferenceLine>& lines, bool closed,
                                                             const QString& moldName, const Mold& mold)
{
    m_item->replaceInRootTin(a1, r1);
    m_item->replaceInRootTin(r2, a2);
    m_item->setPath(path);
    m_item->setMold(moldName, mold);
    m_item->setClosed(closed);
    controller()->helper()->setSavedReferenceLines(lines);
    m_item->updateTins();
    // Set after updateTins, so that the item ends up with the stored TINs that match what was just
    // put into the root TIN.
    m_item->setAddedTin(a2);
    m_item->setRemovedTin(r2);
}

// Controller

GeoEditSurfaceItemController::GeoEditSurfaceItemController(const GeoEditSurfaceItem* item)
    : GeoEditSurfaceItemControllerT(item), m_closed(item->closed()), m_moldName(item->moldName()), m_mold(item->mold())
{
    {
        // A temporary helper supplies the first working data, which the VoidSelectionHelper takes
        // over before the temporary goes out of scope. From here on helper() has something to
        // return, as the entrance helper below requires.
        SelectionHelper empty(this);
        updateSelectionHelper(new VoidSelectionHelper(&empty));
    }
    // The order of these texts, of the handlers below and of the index-based action accessors in
    // the header must stay the same. addCustomMenuItems also relies on it, placing its separator
    // before index 7.
    const char* texts[10] = {"Add Point", "Delete Points",        "Edit Path",   "Close/Unclose Path", "Replace Mold",
                             "Edit Mold", "Edit reference lines", "Batch Apply", "Apply Edit",         "Revert Edit"};
    for (int i = 0; i < 10; ++i) {
        m_actions[i] = new QAction(QIcon(), tr(texts[i]), this);
    }
    using Slot = void (GeoEditSurfaceItemController::*)();
    // The empty slot at index 7 is the batch action: it is checkable and is connected through
    // toggled instead of triggered.
    const Slot handlers[10] = {&GeoEditSurfaceItemController::addPoint,
                               &GeoEditSurfaceItemController::deletePoints,
                               &GeoEditSurfaceItemController::showPathPropertyDialog,
                               &GeoEditSurfaceItemController::toggleClosePath,
                               &GeoEditSurfaceItemController::replaceMold,
                               &GeoEditSurfaceItemController::showMoldPropertyDialog,
                               &GeoEditSurfaceItemController::referenceLineSelect,
                               nullptr,
                               &GeoEditSurfaceItemController::applyEdit,
                               &GeoEditSurfaceItemController::revertEdit};
    for (int i = 0; i < 10; ++i) {
        if (handlers[i]) {
            const Slot slot = handlers[i];
            connect(m_actions[i], &QAction::triggered, this,
                    [this, slot] { mvc::util::ErrorReport::guard(mainWindow(), [this, slot] { (this->*slot)(); }); });
        }
    }
    QAction* batch = batchApplyAction();
    batch->setCheckable(true);
    GeoEditSurfaceGroupItemController* group = groupController();
    // The group's state is taken over before toggled is connected, so that this initial check does
    // not run toggleBatchApply.
    batch->setChecked(group && group->batchApply());
    connect(batch, &QAction::toggled, this, [this](bool enabled) {
        mvc::util::ErrorReport::guard(mainWindow(), [this, enabled] { toggleBatchApply(enabled); });
    });
    if (group) {
        connect(group, &GeoEditSurfaceGroupItemController::batchApplyEnabled, this,
                &GeoEditSurfaceItemController::setBatchApplyEnabled);
    }
    updateSelectionHelper(new EntranceSelectionHelper(helper()));
    m_edited = false;
    setEditActionsEnabled(false);
}

GeoEditSurfaceItemController::~GeoEditSurfaceItemController() = default;

void GeoEditSurfaceItemController::addCustomMenuItems(QMenu* menu)
{
    GeoEditSurfaceItemControllerBase::addCustomMenuItems(menu);
    for (int i = 0; i < 7; ++i) {
        menu->addAction(m_actions[i]);
    }
    menu->addSeparator();
    for (int i = 7; i < 10; ++i) {
        menu->addAction(m_actions[i]);
    }
    // A path edit keeps its place in the group.
    if (mvc::core::Model* m = item()->model()) {
        if (mvc::core::ObjectBrowserView* b = m->objectBrowserView()) {
            b->moveUpAction()->setEnabled(false);
            b->moveDownAction()->setEnabled(false);
        }
    }
}

// Null when the active selection helper is not derived from SelectionHelper.
GeoEditSurfaceItemController::SelectionHelper* GeoEditSurfaceItemController::helper() const
{
    return dynamic_cast<SelectionHelper*>(selectionHelper());
}

// Null when the item's parent is not a GeoEditSurfaceGroupItem.
GeoEditSurfaceGroupItemController* GeoEditSurfaceItemController::groupController() const
{
    auto group = dynamic_cast<GeoEditSurfaceGroupItem*>(item()->parentItem());
    return group ? group->groupController() : nullptr;
}

bool GeoEditSurfaceItemController::batchApply() const { return m_actions[7] && m_actions[7]->isChecked(); }

mvc::core::View* GeoEditSurfaceItemController::mainView() const
{
    mvc::core::Model* m = item()->model();
    return m ? m->view() : nullptr;
}

int GeoEditSurfaceItemController::guidePrecision()
{
    return settings::readBool(QStringLiteral("developers/mode"), false) ? 5 : 2;
}

void GeoEditSurfaceItemController::setEditActionsEnabled(bool enabled)
{
    applyEditAction()->setEnabled(enabled);
    revertEditAction()->setEnabled(enabled);
}

void GeoEditSurfaceItemController::markEdited()
{
    m_edited = true;
    setEditActionsEnabled(true);
}

// Changes only the controller's copy; the item keeps its own flag until pushEdit passes this one
// to an EditCommand.
void GeoEditSurfaceItemController::setPendingClosed(bool closed)
{
    m_closed = closed;
    markEdited();
}

void GeoEditSurfaceItemController::setPendingMold(const QString& name, const Mold& mold)
{
    m_moldName = name;
    m_mold = mold;
    markEdited();
}

std::vector<Point>& GeoEditSurfaceItemController::path() const { return helper()->path(); }
void GeoEditSurfaceItemController::insertPathPoint(std::size_t a, const Point& p) { helper()->insertPathPoint(a, p); }
void GeoEditSurfaceItemController::removePathPoint(std::size_t a) { helper()->removePathPoint(a); }
void GeoEditSurfaceItemController::setPathPoint(std::size_t a, const Point& p) { helper()->setPathPoint(a, p); }

// Takes the path as an argument but the closed flag, mold and reference lines from the pending
// state, so those must be set before the call.
void GeoEditSurfaceItemController::pushEdit(const std::vector<Point>& path)
{
    SelectionHelper* h = helper();
    const QString text = tr("Edit %1").arg(item()->caption());
    auto command = std::make_unique<EditCommand>(text, path, m_closed, m_moldName, m_mold, item(), h->referenceLines(),
                                                 h->savedReferenceLines());
    // Running the command before it is pushed shows whether it succeeds, so that an edit that
    // failed never lands on the undo stack.
    command->redo();
    command->setSkipNextRedo();
    if (command->applied()) {
        m_edited = false;
        setEditActionsEnabled(false);
        // Ownership of the command is given up here; the unique_ptr is empty afterwards.
        pushUpdateViewCommand(command.release());
        helper()->rebuildOutline();
    } else {
        // The command only tells why it failed: the user hears it here, once
        // the model stands as before.
        const EditCommand::Failure failure = command->failure();
        command.reset();
        // Without batch apply the rejected change is dropped and the working copy matches the item
        // again. With batch apply it is kept, so that the user can correct several collected
        // changes instead of losing them.
        if (!batchApply()) {
            revertBatchEdit();
        }
        if (failure.critical) {
            QMessageBox::critical(mainWindow(), tr("Error"), failure.text);
        } else if (!failure.text.isEmpty()) {
            QMessageBox::warning(mainWindow(), tr("Warning"), failure.text);
        }
    }
}

// Overwrites the path, reference lines, mold and closed flag that are pending with those of the
// item. EditCommand calls it too, after undo and later redos, because the item has then changed
// underneath the working copy.
void GeoEditSurfaceItemController::revertBatchEdit()
{
    SelectionHelper* h = helper();
    h->revertToItem();
    m_moldName = item()->moldName();
    m_mold = item()->mold();
    m_closed = item()->closed();
    m_edited = false;
    setEditActionsEnabled(false);
    h->rebuildOutline();
}

void GeoEditSurfaceItemController::updateAuxiliaries() { helper()->rebuildOutline(); }

// Besides dropping the pending state, this repaints the view and clears the selection, whose
// indices referred to the discarded path.
void GeoEditSurfaceItemController::revertEdit()
{
    revertBatchEdit();
    mvc::core::View* v = mainView();
    if (v) {
        v->updateView();
    }
    helper()->clearSelection(v);
}

void GeoEditSurfaceItemController::applyEdit()
{
    // A synthetic Return key press sends the menu action down the same route as the keyboard,
    // where the resting helper applies the edit.
    QKeyEvent event(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    keyPressEvent(&event, mainView());
    m_edited = false;
    setEditActionsEnabled(false);
}

void GeoEditSurfaceItemController::toggleBatchApply(bool enabled)
{
    if (!enabled && m_edited) {
        QMessageBox::warning(
            mainWindow(), tr("Warning"),
            tr("The selected item has already been edited. Apply or revert before disabling batch apply."));
        // Checking the action again emits toggled(true), which runs this slot a second time,
        // nested, before the call returns.
        batchApplyAction()->setChecked(true);
    }
    if (GeoEditSurfaceGroupItemController* group = groupController()) {
        // Reads the action rather than the argument: after a refused switch-off, enabled is false
        // but the action is checked again, so the group must get true.
        group->setBatchApply(batchApplyAction()->isChecked());
    }
}

// Answers the group's batchApplyEnabled signal. QAction emits toggled only when the state really
// changes, so setting the value it already has does not start another round.
void GeoEditSurfaceItemController::setBatchApplyEnabled(bool enabled) { batchApplyAction()->setChecked(enabled); }

// Callers set the pending flag or mold first. With batch apply on, only the outline and the view
// show the change; the item and the root TIN stay as they are.
void GeoEditSurfaceItemController::applyPendingChange()
{
    if (!batchApply()) {
        pushEdit(helper()->path());
    }
    helper()->rebuildOutline();
    if (mvc::core::View* v = mainView()) {
        v->updateView();
    }
}

void GeoEditSurfaceItemController::addPoint()
{
    if (!checkNotOverlapped()) {
        return;
    }
    SelectionHelper* h = helper();
    if (h->path().empty()) {
        QMessageBox::warning(mainWindow(), tr("Warning"), tr("The path has no vertex to add a point to."));
        return;
    }
    mvc::core::View* v = mainView();
    if (v) {
        // Gives the view keyboard focus, so that key presses reach the helper installed below.
        v->setFocus();
    }
    // The new helper takes the working path and its selection over from h.
    updateSelectionHelper(new AddPointSelectionHelper(h, v));
}

void GeoEditSurfaceItemController::referenceLineSelect()
{
    SelectionHelper* h = helper();
    // A reference line gives the angle of the segment that starts at a vertex, so a path without a
    // segment has nothing to measure.
    if (h->path().size() < 2 || h->referenceLines().empty()) {
        return;
    }
    updateSelectionHelper(new ReferenceLineSelectionHelper(h));
}

void GeoEditSurfaceItemController::deletePoints()
{
    if (!checkNotOverlapped()) {
        return;
    }
    SelectionHelper* h = helper();
    const std::size_t n = h->path().size();
    const std::size_t selected = h->selectedIndices().size();
    QString warning;
    if (selected == 0) {
        warning = tr("No point is selected.");
    } else if (n < 3) {
        // An open path must keep two vertices and a closed one three. With 5 vertices and 3
        // selected, 2 would remain: allowed when open, refused when closed. The subtraction is
        // unsigned, so a selection larger than the path would wrap to a huge number; the second
        // test catches that.
        warning = tr("No point can be further deleted.");
    } else if (n - selected < (m_closed ? 3u : 2u) || selected > n) {
        warning = tr("Too many points are selected.");
    }
    if (!warning.isEmpty()) {
        QMessageBox::warning(mainWindow(), tr("Warning"), warning);
        return;
    }
    h->deleteSelectedPoints();
}

void GeoEditSurfaceItemController::toggleClosePath()
{
    SelectionHelper* h = helper();
    if (h->path().size() < 3) {
        QMessageBox::warning(mainWindow(), tr("Warning"), tr("The number of vertex is insufficient."));
        return;
    }
    if (!checkNotOverlapped()) {
        return;
    }
    // Flips the pending flag, not the item's, so that with batch apply two toggles in a row cancel
    // out.
    setPendingClosed(!m_closed);
    applyPendingChange();
}

void GeoEditSurfaceItemController::replaceMold()
{
    GeoEditSurfaceGroupItemController* group = groupController();
    MoldItem* moldItem = group ? group->selectedMoldItem() : nullptr;
    if (!moldItem || !moldItem->mold()) {
        QMessageBox::warning(mainWindow(), tr("Warning"), tr("No Mold is selected."));
        return;
    }
    if (!checkNotOverlapped()) {
        return;
    }
    // The edit takes over the name and the mold themselves and keeps no link to the MoldItem.
    setPendingMold(moldItem->name(), *moldItem->mold());
    applyPendingChange();
}

void GeoEditSurfaceItemController::showMoldPropertyDialog()
{
    if (!checkNotOverlapped()) {
        return;
    }
    // Opens with the pending mold, so that under batch apply a second visit continues from the
    // first instead of from the item's mold.
    MoldItemPropertyDialog dialog(m_moldName, m_mold, mainWindow());
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    const MoldItemPropertyDialog::Setting s = dialog.setting();
    setPendingMold(s.name, Mold(static_cast<Mold::EditType>(s.editType), s.l, s.h, s.baseL, s.baseH));
    applyPendingChange();
}

void GeoEditSurfaceItemController::showPathPropertyDialog()
{
    if (!checkNotOverlapped()) {
        return;
    }
    GeoEditSurfaceItemPathPropertyDialog dialog(mainWindow());
    setupPathPropertyDialog(&dialog, this);
    // The dialog works directly on the helper's path, so a copy is taken before it runs.
    PathSnapshot snapshot(helper());
    if (dialog.exec() == QDialog::Accepted) {
        // The table's changes went straight into the working path without marking the edit, so
        // that is made up for here.
        markEdited();
        if (!batchApply()) {
            pushEdit(helper()->path());
        }
        helper()->clearSelection(mainView());
    } else {
        // Cancelling only arms the snapshot; its destructor writes the old path and reference
        // lines back when the function ends.
        snapshot.setRestoreOnDestroy(true);
    }
}

} // namespace landforge
