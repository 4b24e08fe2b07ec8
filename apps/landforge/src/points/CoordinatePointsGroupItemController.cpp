/*
 * Runs the import dialog and lets the user drag a region on the main view while the import waits
 * for it. The mouse state lives in selection helpers that replace one another, each taking over
 * the regions and the shared RegionWait of the one before. importData installs the rectangle
 * helper and calls importFile, which for GML data calls waitForRegion; that spins a nested event
 * loop until the rectangle helper is destroyed and leaves its region in the RegionWait. Whether
 * the import succeeds or fails, importData ends with the idle helper installed.
 */
#include "points/CoordinatePointsGroupItemController.h"
#include "points/CoordinatePointsItem.h"

#include "draw/MainViewHelpers.h"
#include "mousetools/InputGuard.h"

#include "guimisc/LastIODirectory.h"
#include "mvc/core/Model.h"
#include "mvc/core/View.h"
#include "mvc/util/AutoFitter.h"

#include <QAction>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QToolBar>

namespace landforge {

// Region selection

CoordinatePointsGroupItemController::SelectionHelper::SelectionHelper(CoordinatePointsGroupItemController* controller)
    : MainViewSelectionHelperT(controller), wait(std::make_shared<RegionWait>())
{}

// Hands the state on to the next helper. The RegionWait is shared and not copied, so a loop
// entered through the controller's m_wait is seen by whichever helper is current.
CoordinatePointsGroupItemController::SelectionHelper::SelectionHelper(const SelectionHelper* previous)
    : MainViewSelectionHelperT(previous->controller()), pressPosition(previous->pressPosition),
      dataRegion(previous->dataRegion), selectedRegion(previous->selectedRegion), selecting(previous->selecting),
      wait(previous->wait)
{}

CoordinatePointsGroupItemController::SelectionHelper::~SelectionHelper() = default;

CoordinatePointsGroupItemController::VoidSelectionHelper::VoidSelectionHelper(const SelectionHelper* previous)
    : SelectionHelper(previous)
{
    selecting = false;
}

CoordinatePointsGroupItemController::RectangleSelectionHelper::RectangleSelectionHelper(const SelectionHelper* previous)
    : SelectionHelper(previous)
{
    // The region of an earlier drag is dropped, otherwise a release without any movement would
    // report it again.
    selectedRegion = tin::core::Rect();
    selecting = true;
    if (mvc::core::View* v = mainView()) {
        // The data region is drawn in translucent black and the selected one in magenta, both at
        // alpha 40 of 255, so about 16 percent opaque and the drawing below stays visible.
        viewHelpers().push_back(
            std::make_unique<RectMainViewHelper>(dataRegion, v, QPen(Qt::black), QBrush(QColor(0, 0, 0, 40))));
        viewHelpers().push_back(
            std::make_unique<RectMainViewHelper>(selectedRegion, v, QPen(Qt::black), QBrush(QColor(255, 0, 255, 40))));
    }
}

// The end of this helper is the signal that the selection is over: it stores the region first and
// then lets the waiting loop return 0, which waitForRegion takes as success. Without a running
// loop only the region is stored.
CoordinatePointsGroupItemController::RectangleSelectionHelper::~RectangleSelectionHelper()
{
    wait->region = selectedRegion;
    if (wait->loop) {
        wait->loop->exit(0);
    }
}

CoordinatePointsGroupItemController::HelperBase*
CoordinatePointsGroupItemController::RectangleSelectionHelper::mouseMoveEvent(QMouseEvent* event, mvc::core::View* view)
{
    // Movement before the left button goes down doesn't touch the region.
    if (!m_pressed) {
        return this;
    }
    const QPointF a = view->rconv(pressPosition);
    const QPointF b = view->rconv(event->pos());
    // The corners are sorted, so the drag may go in any direction: from (10, 5) to (4, 9) in plane
    // coordinates gives x 4 to 10 and y 5 to 9.
    selectedRegion =
        tin::core::Rect(std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::max(a.x(), b.x()), std::max(a.y(), b.y()));
    view->update();
    return this;
}

CoordinatePointsGroupItemController::HelperBase*
CoordinatePointsGroupItemController::RectangleSelectionHelper::mousePressEvent(QMouseEvent* event, mvc::core::View*)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        pressPosition = event->pos();
    }
    return this;
}

CoordinatePointsGroupItemController::HelperBase*
CoordinatePointsGroupItemController::RectangleSelectionHelper::mouseReleaseEvent(QMouseEvent*, mvc::core::View*)
{
    // Handing over to the idle helper retires this one, and its destructor then reports the
    // region. A release without a move before it leaves the region as the constructor set it.
    return new VoidSelectionHelper(this);
}

// Group controller

CoordinatePointsGroupItemController::CoordinatePointsGroupItemController(const CoordinatePointsGroupItem* item)
    : ModelItemControllerT(item, new VoidSelectionHelper(this))
{
    // The controller keeps its own reference to the wait of the first helper, which the later
    // helpers inherit, so it can reach the loop whatever helper is current.
    m_wait = currentSelectionHelper()->wait;
    const QIcon importIcon(QStringLiteral(":images/iconImport.png"));
    // Two actions lead to the same import: this one for the group's own menu and tool bar, the
    // next one for the menu that appendAddActionToMenu fills.
    m_importAction = new QAction(importIcon, tr("Import"), this);
    m_addAction = new QAction(importIcon, tr("Coordinate points data"), this);
    m_deleteAllAction = new QAction(QIcon(QStringLiteral(":images/iconDeleteItem.png")), tr("Delete all"), this);
    connect(m_importAction, &QAction::triggered, this, &CoordinatePointsGroupItemController::importData);
    connect(m_addAction, &QAction::triggered, this, &CoordinatePointsGroupItemController::importData);
    connect(m_deleteAllAction, &QAction::triggered, this, &ModelItemController::deleteAllChildItems);
}

CoordinatePointsGroupItemController::~CoordinatePointsGroupItemController()
{
    // A nested loop may still be running in waitForRegion; it is told to return, as the region it
    // waits for can no longer come from this controller.
    if (m_wait->loop) {
        m_wait->loop->exit(1);
    }
}

void CoordinatePointsGroupItemController::addCustomMenuItems(QMenu* menu)
{
    menu->addAction(m_importAction);
    menu->addSeparator();
    menu->addAction(m_deleteAllAction);
}

void CoordinatePointsGroupItemController::addToolBarButtons(QToolBar* toolBar)
{
    toolBar->addAction(m_importAction);
    toolBar->addAction(m_deleteAllAction);
}

void CoordinatePointsGroupItemController::appendAddActionToMenu(QMenu* menu) const { menu->addAction(m_addAction); }

QAction* CoordinatePointsGroupItemController::importAction() const { return m_importAction; }

CoordinatePointsGroupItemController::SelectionHelper*
CoordinatePointsGroupItemController::currentSelectionHelper() const
{
    // Null when the current helper is of another kind, so callers that can't rule this out test
    // the result.
    return dynamic_cast<SelectionHelper*>(selectionHelper());
}

void CoordinatePointsGroupItemController::installSelectionHelper(SelectionHelper* helper)
{
    updateSelectionHelper(helper);
}

bool CoordinatePointsGroupItemController::waitForRegion(tin::core::Rect* region)
{
    // The rectangle helper has to be installed before this call, as importData does, since only
    // its destructor reports a region.
    if (!dynamic_cast<RectangleSelectionHelper*>(currentSelectionHelper())) {
        return false;
    }
    mvc::core::Model* model = item()->model();
    mvc::core::View* view = model ? model->view() : nullptr;
    if (!view) {
        return false;
    }
    // The main view hands its events to the selected item's controller.
    model->select(item());
    QEventLoop loop;
    // A local reference keeps the RegionWait alive even if the controller, and m_wait with it, is
    // destroyed while the loop runs.
    const std::shared_ptr<RegionWait> wait = m_wait;
    wait->loop = &loop;
    int result = 1;
    {
        // The guard's callback ends the loop with 1, which makes this function return false. The
        // inner block limits the guard to the time of the wait.
        InputGuard guard(view, [&loop] { loop.exit(1); });
        view->updateView();
        result = loop.exec();
    }
    // The loop lives on this stack frame. Without the reset, a rectangle helper destroyed later
    // would call exit on a loop that is gone.
    wait->loop = nullptr;
    *region = wait->region;
    return result == 0;
}

void CoordinatePointsGroupItemController::importData()
{
    QWidget* parent = mainWindow();
    QString selectedFilter;
    const QStringList& filters = CoordinatePointsGroupItem::ImportUtil::filters();
    const QString path = QFileDialog::getOpenFileName(
        parent, tr("Import coordinate points data"), guimisc::LastIODirectory::get(),
        QStringLiteral("%1;;%2;;%3;;%4").arg(filters[0], filters[1], filters[2], filters[3]), &selectedFilter);
    // A null path means the dialog was cancelled; nothing has been changed at this point.
    if (path.isNull()) {
        return;
    }
    mvc::core::Model* model = item()->model();
    mvc::core::View* view = model ? model->view() : nullptr;
    // A failed import gives the view back as it was: its place, and no data region drawn.
    const QPointF center = view ? view->centerPoint() : QPointF();
    // Place and scale are noted before importFile, which fits the view to the data of a GML file.
    const double scale = view ? view->scale() : 1.0;
    auto restoreView = [&] {
        // The regions are cleared before the idle helper is built, because its constructor copies
        // them from the current helper.
        if (SelectionHelper* h = currentSelectionHelper()) {
            h->dataRegion = tin::core::Rect();
            h->selectedRegion = tin::core::Rect();
        }
        installSelectionHelper(new VoidSelectionHelper(currentSelectionHelper()));
        if (view) {
            view->setCenterPoint(center);
            view->setScale(scale);
            view->updateView();
        }
    };
    // Installed for all kinds of file, as the kind is settled only inside importFile. For text
    // points nobody waits, and the helper is simply replaced at the end.
    installSelectionHelper(new RectangleSelectionHelper(currentSelectionHelper()));
    static const Qt::GlobalColor palette[] = {Qt::cyan,     Qt::magenta,  Qt::yellow,      Qt::red,
                                              Qt::green,    Qt::blue,     Qt::darkRed,     Qt::darkGreen,
                                              Qt::darkBlue, Qt::darkCyan, Qt::darkMagenta, Qt::darkYellow};
    // The color follows from the number of items present before the import: the first gets cyan,
    // the fourth red, and with 12 items present the thirteenth gets cyan again.
    const QColor color = palette[item()->childItems().size() % 12];
    try {
        QString why;
        CoordinatePointsItem* imported =
            CoordinatePointsGroupItem::ImportUtil::importFile(item(), path, selectedFilter, &why);
        if (imported && !imported->pointSet()->empty()) {
            if (auto v = imported->pointsView()) {
                // The color is set before the item is attached, so the item enters the project
                // with its color already chosen.
                CoordinatePointsBaseItemViewSetting setting = v->setting();
                setting.color = color;
                v->setSetting(setting);
            }
            {
                mvc::util::AutoFitter fitter(item()->model());
                // From here on the item belongs to the group through the command; until then this
                // function has to delete it if it isn't used.
                pushAttachChildAtFrontCommand(tr("Add new coordinate points data"), imported);
                item()->expandBrowserItem();
                imported->selectBrowserItem();
                // The directory is remembered only after a successful import.
                guimisc::LastIODirectory::setFromAbsoluteFileName(path);
            }
        } else {
            // The pointer is usually null here, which delete accepts; an item with an empty point
            // set is freed.
            delete imported;
            restoreView();
            const QString text = tr("No points were imported.");
            // The reason is empty when the user cancelled, and then only the general text is
            // shown.
            QMessageBox::warning(parent, tr("Warning"), why.isEmpty() ? text : text + QLatin1Char('\n') + why,
                                 QMessageBox::Ok);
        }
    } catch (const std::exception& e) {
        // The view is put back before the message box opens, so the user doesn't see the half-done
        // import behind it.
        restoreView();
        QMessageBox::critical(parent, tr("Error"),
                              tr("Error occured while importing %1 : %2").arg(path, QString::fromLocal8Bit(e.what())),
                              QMessageBox::Ok);
    }
    // After a success this ends the rectangle helper if it is still installed, as with text
    // points; after a failure restoreView has already done so.
    installSelectionHelper(new VoidSelectionHelper(currentSelectionHelper()));
    if (view) {
        view->updateView();
    }
}

} // namespace landforge
