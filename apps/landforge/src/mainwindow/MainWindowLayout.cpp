// The project's window in the main window's MDI area: its first layout
// (the whole area, narrow browsers, the operation tool bar beside the main
// one, a view of even size) and the active window.

#include "mainwindow/MainWindow.h"

#include "mainwindow/MainWindowActionManager.h"
#include "mainwindow/MainWindowImpl.h"
#include "mainwindow/MiscDialogs.h"
#include "modewindows/CreateModeMainWindow.h"
#include "modewindows/EditModeMainWindow.h"
#include "project/Project.h"
#include "project/ProjectFile.h"

#include "guimisc/WindowConfigurationManager.h"
#include "guimisc/widget/MousePositionWidget.h"
#include "mvc/core/ObjectBrowserView.h"
#include "mvc/core/View.h"
#include "mvc/util/ErrorReport.h"
#include "mvc/window/ProjectMdiArea.h"
#include "mvc/window/WindowInterfaces.h"

#include <QCoreApplication>
#include <QDockWidget>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QToolBar>

#include <algorithm>
#include <numeric>

namespace landforge {

namespace {

// The room of the MDI area for its windows: its inside without the scroll
// bars, which show only while a window reaches beyond it.
QRect areaRoom(const QMdiArea* area) { return QRect(QPoint(0, 0), area->contentsRect().size()); }

// The width at which a docked object browser shows every row's name whole,
// at most a quarter of the window; 0 for another dock.
int readableWidth(QDockWidget* dock, QWidget* window)
{
    auto tree = qobject_cast<mvc::core::ObjectBrowserView*>(dock->widget());
    if (!tree) {
        tree = dock->widget() ? dock->widget()->findChild<mvc::core::ObjectBrowserView*>() : nullptr;
    }
    if (!tree || !tree->model()) {
        return 0;
    }
    // What the dock takes beside the tree's inside: its frame and margins,
    // and the scroll bar when it shows.
    const int frame = dock->width() - tree->viewport()->width();
    // QTreeView's own width of the column, indentation included.
    const int column = static_cast<const QAbstractItemView*>(tree)->sizeHintForColumn(0);
    return std::min(column + std::max(frame, 2 * tree->frameWidth()), window->width() / 4);
}

} // namespace

void MainWindow::showProjectWindow(bool editMode)
{
    mvc::window::ProjectWindow* window = nullptr;
    if (editMode) {
        window = new EditModeMainWindow(impl_->mdiArea, impl_->project->projectFile());
    } else {
        window = new CreateModeMainWindow(impl_->mdiArea, impl_->project->projectFile());
    }
    QMdiSubWindow* sub = impl_->mdiArea->addSubWindow(window);
    sub->setWindowIcon(window->windowIcon());
    sub->show();
    fillArea(sub);
    arrangeProjectWindow(sub);
    impl_->configurationManager->init(sub);
    activeSubwindowChanged(sub);
    if (editMode) {
        impl_->actionManager->handleEditProjectOpen();
    } else {
        impl_->actionManager->handleCreateProjectOpen();
    }
    updateWindowTitle();
}

void MainWindow::fillArea(QMdiSubWindow* sub) { sub->setGeometry(areaRoom(impl_->mdiArea)); }

void MainWindow::arrangeProjectWindow(QMdiSubWindow* sub)
{
    auto window = qobject_cast<QMainWindow*>(sub->widget());
    if (!window) {
        return;
    }
    // The window takes its size now, so that the view is fitted to it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // Each browser docked beside the view starts at a sixth of the window's
    // width (more when its contents need it), which leaves the view most of
    // the room.
    QList<QDockWidget*> docks;
    QList<int> widths;
    QList<int> readable;
    for (QDockWidget* dock : window->findChildren<QDockWidget*>()) {
        const Qt::DockWidgetArea side = window->dockWidgetArea(dock);
        if (dock->isFloating() || dock->isHidden() ||
            (side != Qt::LeftDockWidgetArea && side != Qt::RightDockWidgetArea)) {
            continue;
        }
        docks << dock;
        widths << std::max(dock->minimumSizeHint().width(), window->width() / 6);
        readable << readableWidth(dock, window);
    }
    // An object browser widens to show its names whole, as far as the view
    // keeps half of the window.
    int spare = window->width() / 2 - std::accumulate(widths.begin(), widths.end(), 0);
    for (int i = 0; i < widths.size() && spare > 0; ++i) {
        const int more = std::min(spare, std::max(0, readable[i] - widths[i]));
        widths[i] += more;
        spare -= more;
    }
    window->resizeDocks(docks, widths, Qt::Horizontal);
    // The operation tool bar of the selected item takes its place beside the
    // main tool bar now, at the height of a row of icons, so that selecting
    // an item later does not change the size of the project's window and so
    // move its view.
    auto provider = dynamic_cast<mvc::window::WindowProvidingOperationToolBarI*>(window);
    if (QToolBar* operations = provider ? provider->operationToolBar() : nullptr) {
        addToolBar(operations);
        operations->setMinimumHeight(impl_->actionManager->mainToolBar()->sizeHint().height());
        operations->show();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // That row took its height from the MDI area: a window that no longer
    // fits in it fills it again, so that the area does not scroll.
    if (!sub->isMaximized() && !areaRoom(impl_->mdiArea).contains(sub->geometry())) {
        fillArea(sub);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
    // The view's width and height even, so that its centre lies on a pixel
    // corner and whole world units at whole scales fall on whole pixels.
    auto withView = dynamic_cast<mvc::window::WindowWithViewI*>(window);
    QWidget* view = withView ? withView->view() : nullptr;
    if (view && view->width() % 2 && !docks.isEmpty()) {
        widths.clear();
        for (QDockWidget* dock : docks) {
            widths << dock->width();
        }
        widths.front() += 1;
        window->resizeDocks(docks, widths, Qt::Horizontal);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
    if (view && view->height() % 2 && !sub->isMaximized()) {
        sub->resize(sub->width(), sub->height() - 1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
}

void MainWindow::activeSubwindowChanged(QMdiSubWindow* newActiveWindow)
{
    if (newActiveWindow == impl_->lastActive || !impl_->project) {
        return;
    }
    if (!newActiveWindow) {
        impl_->actionManager->handleActiveWindowChanged(nullptr);
        return;
    }
    impl_->mousePosition->clear();
    QWidget* widget = newActiveWindow->widget();
    if (auto w = dynamic_cast<mvc::window::WindowWithViewI*>(widget)) {
        connect(w->view(), &mvc::core::View::positionChanged, impl_->mousePosition,
                &guimisc::widget::MousePositionWidget::updatePosition, Qt::UniqueConnection);
    }
    impl_->actionManager->handleActiveWindowChanged(widget);
    impl_->configurationManager->restoreConfiguration(newActiveWindow);
    impl_->lastActive = newActiveWindow;
    if (impl_->birdEyeSubWindow && newActiveWindow == impl_->birdEyeSubWindow) {
        // The view already follows the TINs; this catches up with a change
        // whose update is still to come.
        mvc::util::ErrorReport::guard(this, [this] { updateBirdEyeView(); });
    }
}

void MainWindow::focusProjectMainWindow()
{
    mvc::util::ErrorReport::guard(this, [this] {
        QWidget* window = impl_->project ? impl_->project->projectWindow() : nullptr;
        if (window && window->parentWidget()) {
            window->parentWidget()->show();
            window->setFocus();
            impl_->mdiArea->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(window->parentWidget()));
        }
    });
}

} // namespace landforge
