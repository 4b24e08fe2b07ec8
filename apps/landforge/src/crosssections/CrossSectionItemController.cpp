/*
 * Ties one cross section to its menu actions, its window, its undo commands and the mouse editing
 * of its ends. Edits go first into a working path held by the current selection helper, which the
 * mouse tools and the path table share. The item's ends are written only by EditCommand, built
 * from that path when a selection is finished or the path dialog is accepted. Undo and any later
 * redo load the working path from the item again, so the two agree.
 */
#include "crosssections/CrossSectionItemController.h"

#include "crosssections/CrossSectionGroupItem.h"
#include "crosssections/CrossSectionItemPathPropertyDialog.h"
#include "draw/MainViewHelpers.h"
#include "edits/PathPropertyDialog.h"
#include "mousetools/ScreenPicking.h"

#include "mvc/core/Model.h"
#include "mvc/core/ObjectBrowserView.h"
#include "mvc/core/View.h"
#include "mvc/util/ErrorReport.h"
#include "tin/core/PointSet.h"

#include <QAction>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QStandardItem>
#include <QStandardItemModel>

namespace landforge {

using tin::core::Point;
using tin::core::Point2D;

namespace {

// Drops the elevation and gives each point the id -1, as the item's own ends have.
std::vector<Point2D> toPoint2Ds(const std::vector<Point>& path)
{
    std::vector<Point2D> out;
    out.reserve(path.size());
    for (const Point& p : path) {
        out.emplace_back(p.x(), p.y(), -1);
    }
    return out;
}

} // namespace

struct CrossSectionItemController::Impl {
    // A QPointer turns null by itself when the widget is destroyed, so the checks below also hold
    // for a window that was deleted elsewhere.
    QPointer<QWidget> window;
    QAction* show = nullptr;
    QAction* rename = nullptr;
    QAction* editPath = nullptr;
};

// Selection helpers

void CrossSectionItemController::SelectionHelper::loadPathFromItem()
{
    path().clear();
    for (const Point2D& p : controller()->item()->path()) {
        path().emplace_back(p.x(), p.y());
    }
}

void CrossSectionItemController::SelectionHelper::clearPointSelection(mvc::core::View* view)
{
    // The indices are emptied before the selected points are refreshed from them. The view may be
    // null when the item has no model; then the repaint is skipped.
    clearSelectionRect(view);
    m_selectedIndices.clear();
    refreshSelectedPoints();
    if (view) {
        view->updateView();
    }
}

void CrossSectionItemController::SelectionHelper::addPathOverlays()
{
    viewHelpers().push_back(std::make_unique<PolylineMainViewHelper>(path(), mainView()));
}

QPen CrossSectionItemController::SelectionHelper::selectionRectPen() { return QPen(Qt::DotLine); }

void CrossSectionItemController::SelectionHelper::refreshView(mvc::core::View* view) { view->update(); }

bool CrossSectionItemController::SelectionHelper::selectionHit(const tin::core::Rect& r, const QPointF& c) const
{
    if (!r.isValid()) {
        return false;
    }
    // The cursor becomes a point set of one, so that PointSet's own inside tests decide what
    // counts as a hit.
    const tin::core::PointSet set{Point(c.x(), c.y())};
    auto diamond = [&](double cx, double cy, double hx, double hy) {
        const tin::core::Polygon polygon{Point2D(cx + hx, cy, -1), Point2D(cx, cy + hy, -1), Point2D(cx - hx, cy, -1),
                                         Point2D(cx, cy - hy, -1)};
        return !set.findPointsInPolygon(polygon).empty();
    };
    // With fewer than two selected points the lower corner of the rectangle serves as the centre.
    // For a point at (10, 20) the diamond has its corners at (13, 20), (10, 23), (7, 20) and (10,
    // 17).
    if (m_selectedPoints.size() < 2) {
        return diamond(r.xMin(), r.yMin(), 3, 3);
    }
    const double wx = r.xMax() - r.xMin();
    const double wy = r.yMax() - r.yMin();
    if (wx > 6 && wy > 6) {
        return !set.findPointsInRect(r).empty();
    }
    // A flat or narrow box is widened to a half-diagonal of 3, so that ends lying on a horizontal
    // or vertical line can still be grabbed. A box from (0, 0) to (20, 4) gives centre (10, 2) and
    // half-diagonals 10 and 3. A side of exactly 6 gives 3 either way.
    return diamond((r.xMin() + r.xMax()) / 2, (r.yMin() + r.yMax()) / 2, wx > 6 ? wx / 2 : 3, wy > 6 ? wy / 2 : 3);
}

void CrossSectionItemController::SelectionHelper::escape(mvc::core::View* view) { clearPointSelection(view); }

void CrossSectionItemController::SelectionHelper::doFinishSelection(mvc::core::View*)
{
    controller()->pushEditCommand(toPoint2Ds(path()));
}

// Commands

CrossSectionItemController::EditCommand::EditCommand(const QString& text, const std::vector<Point2D>& path,
                                                     CrossSectionItem* item)
    : QUndoCommand(text), m_item(item), m_newPath(path), m_oldPath(item->path())
{}

void CrossSectionItemController::EditCommand::redo()
{
    // The item is written before changed() is emitted, so that slots reading the section see the
    // new ends. A path (0, 0), (5, 5), (10, 0) leaves the section running from (0, 0) to (10, 0).
    m_item->setPath(m_newPath);
    CrossSectionItemController* c = m_item->itemController();
    emit c->changed();
    // An undo stack calls redo once when the command is pushed. The working path is then the
    // source of the edit, so the selection is kept; on later runs it still holds the undone ends
    // and has to be reloaded.
    if (m_firstRedoDone) {
        c->clearSelection();
    }
    m_firstRedoDone = true;
}

void CrossSectionItemController::EditCommand::undo()
{
    m_item->setPath(m_oldPath);
    CrossSectionItemController* c = m_item->itemController();
    emit c->changed();
    c->clearSelection();
}

CrossSectionItemController::DeleteMeCommand::DeleteMeCommand(const QString& text, CrossSectionItem* item)
    : mvc::core::DeleteMeCommand(text, item)
{}

void CrossSectionItemController::DeleteMeCommand::redo()
{
    // The window is closed first, while the section and its controller can still be reached
    // through the item.
    if (auto section = static_cast<CrossSectionItem*>(item())) {
        section->itemController()->closeWindow();
    }
    mvc::core::DeleteMeCommand::redo();
}

void CrossSectionItemController::DeleteMeCommand::undo() { mvc::core::DeleteMeCommand::undo(); }

// Controller

CrossSectionItemController::CrossSectionItemController(const CrossSectionItem* item)
    : ModelItemControllerT(item, new VoidSelectionHelper(this)), impl_(std::make_unique<Impl>())
{
    // The base class already holds the void helper here, so there is a current helper to build the
    // entrance helper from. The void helper receives this before impl_ exists.
    installSelectionHelper(new EntranceSelectionHelper(currentSelectionHelper()));
    impl_->show = new QAction(tr("Show cross section"), this);
    impl_->rename = new QAction(tr("Edit name"), this);
    impl_->editPath = new QAction(tr("Edit Path"), this);
    // The returned lambda copies the member pointer, because the parameter slot is gone by the
    // time an action is triggered.
    auto guarded = [this](void (CrossSectionItemController::*slot)()) {
        return [this, slot] { mvc::util::ErrorReport::guard(mainWindow(), [this, slot] { (this->*slot)(); }); };
    };
    connect(impl_->show, &QAction::triggered, this, guarded(&CrossSectionItemController::showCrossSectionDialog));
    connect(impl_->rename, &QAction::triggered, this, guarded(&CrossSectionItemController::editName));
    connect(impl_->editPath, &QAction::triggered, this, guarded(&CrossSectionItemController::showPathPropertyDialog));
}

CrossSectionItemController::~CrossSectionItemController() = default;

QAction* CrossSectionItemController::showAction() const { return impl_->show; }
QAction* CrossSectionItemController::renameAction() const { return impl_->rename; }
QAction* CrossSectionItemController::editPathAction() const { return impl_->editPath; }

CrossSectionItemController::SelectionHelper* CrossSectionItemController::currentSelectionHelper() const
{
    // Null when the installed helper is of another kind; pathPoints() then returns an empty path.
    return dynamic_cast<SelectionHelper*>(selectionHelper());
}

void CrossSectionItemController::installSelectionHelper(SelectionHelper* helper) { updateSelectionHelper(helper); }

// Receives the text typed into the browser row that editName() opens. setName() leaves the caption
// alone, so the row is not written back.
void CrossSectionItemController::handleStandardItemChange() { item()->setName(item()->browserItem()->text()); }

void CrossSectionItemController::addCustomMenuItems(QMenu* menu)
{
    menu->addAction(impl_->show);
    menu->addAction(impl_->rename);
    menu->addAction(impl_->editPath);
}

void CrossSectionItemController::addToolBarButtons(QToolBar*) {}

void CrossSectionItemController::editName()
{
    mvc::core::Model* model = item()->model();
    QStandardItem* row = item()->browserItem();
    // A row outside a model has no valid index, so there would be nothing to edit.
    if (!model || !row || !row->model() || !model->objectBrowserView()) {
        return;
    }
    model->objectBrowserView()->edit(row->index());
}

void CrossSectionItemController::showCrossSectionDialog()
{
    // An existing window is reused; otherwise the parent group opens one. A section without such a
    // group shows nothing.
    if (!impl_->window) {
        auto section = const_cast<CrossSectionItem*>(item());
        auto group = dynamic_cast<CrossSectionGroupItem*>(section->parentItem());
        impl_->window = group ? group->openWindow(section) : nullptr;
    }
    if (!impl_->window) {
        return;
    }
    impl_->window->show();
    impl_->window->raise();
    impl_->window->activateWindow();
}

void CrossSectionItemController::closeCrossSectionDialog()
{
    if (impl_->window) {
        // deleteLater() lets the window finish an event it is still handling. The pointer is
        // cleared at once, so showing the section again opens a new window instead of raising the
        // one about to go.
        impl_->window->deleteLater();
    }
    impl_->window = nullptr;
}

void CrossSectionItemController::closeWindow()
{
    if (!impl_->window) {
        return;
    }
    auto sub = qobject_cast<QMdiSubWindow*>(impl_->window->parentWidget());
    QMdiArea* area = sub ? sub->mdiArea() : nullptr;
    if (!area) {
        closeCrossSectionDialog();
        return;
    }
    // closeActiveSubWindow() acts on whichever sub-window is active, so this one must be made
    // active first. A window outside an MDI area takes the direct way above.
    area->setActiveSubWindow(sub);
    area->closeActiveSubWindow();
}

void CrossSectionItemController::clearSelection()
{
    SelectionHelper* helper = currentSelectionHelper();
    if (!helper) {
        return;
    }
    auto model = item()->model();
    // The selected indices refer to the old working path, so they are dropped before the path is
    // replaced.
    helper->clearPointSelection(model ? model->view() : nullptr);
    helper->loadPathFromItem();
}

void CrossSectionItemController::deleteMeSilently() { ModelItemControllerT::deleteMeSilently(); }

QUndoCommand* CrossSectionItemController::deleteMeCommand(const QString& text)
{
    return new DeleteMeCommand(text, item());
}

void CrossSectionItemController::pushEditCommand(const std::vector<Point2D>& path)
{
    // The command reads the old ends from the item as it is built, so the item must still be
    // unedited here.
    pushUpdateViewCommand(new EditCommand(tr("Edit %1").arg(item()->caption()), path, item()));
}

std::vector<Point2D> CrossSectionItemController::pathPoints() const
{
    SelectionHelper* helper = currentSelectionHelper();
    return helper ? toPoint2Ds(helper->path()) : std::vector<Point2D>();
}

void CrossSectionItemController::setPathPoint(std::size_t index, const Point2D& point)
{
    // The caller must make sure of a current helper and an index inside the path. The table model
    // does so by checking the row against pathPoints(), which is empty without a helper.
    currentSelectionHelper()->path()[index].setPosition(point.x(), point.y());
}

void CrossSectionItemController::insertPathPoint(std::size_t index, const Point2D& point)
{
    std::vector<Point>& path = currentSelectionHelper()->path();
    // An index equal to the path's size appends the point.
    path.insert(path.begin() + static_cast<std::ptrdiff_t>(index), Point(point.x(), point.y()));
}

void CrossSectionItemController::removePathPoint(std::size_t index)
{
    std::vector<Point>& path = currentSelectionHelper()->path();
    path.erase(path.begin() + static_cast<std::ptrdiff_t>(index));
}

void CrossSectionItemController::showPathPropertyDialog()
{
    auto dialog = std::make_unique<CrossSectionItemPathPropertyDialog>(mainWindow());
    setupPathPropertyDialog(dialog.get(), this);
    SelectionHelper* helper = currentSelectionHelper();
    // The table writes straight into the working path while the dialog is open. Accepting
    // therefore only has to push that path, and cancelling has to load the item's ends again.
    if (dialog->exec() == QDialog::Accepted) {
        const std::vector<Point2D> points = pathPoints();
        // setPath() needs at least one point, so an accepted table with no rows is treated like a
        // cancel.
        if (!points.empty()) {
            pushEditCommand(points);
            // The helper is fetched again because pushing runs the command, and the pointer taken
            // before it need not be the current one any more.
            helper = currentSelectionHelper();
            if (helper) {
                auto model = item()->model();
                helper->clearPointSelection(model ? model->view() : nullptr);
            }
        } else if (helper) {
            helper->loadPathFromItem();
        }
    } else if (helper) {
        helper->loadPathFromItem();
    }
}

} // namespace landforge
