// The main window's bird's-eye window: opened on the project's TINs and
// kept up to date with them, one update for the changes of one event.

#include "mainwindow/MainWindow.h"

#include "birdeye/BirdEyeMainWindow.h"
#include "birdeye/BirdEyeView.h"
#include "mainwindow/MainWindowImpl.h"
#include "modewindows/CreateModeMainWindow.h"
#include "modewindows/EditModeMainWindow.h"
#include "project/Project.h"
#include "tinitem/TinItem.h"

#include "mvc/util/ErrorReport.h"
#include "mvc/window/ProjectMdiArea.h"

#include <QMdiSubWindow>
#include <QMessageBox>
#include <QTimer>

#include <vtkRenderWindow.h>

#include <utility>

namespace landforge {

namespace {

// The TIN items the bird's-eye view shows (first) and marks it against
// (second): the TIN twice in create mode, the edited and the base TIN in
// edit mode; none for another window.
std::pair<ReadOnlyTinItem*, ReadOnlyTinItem*> birdEyeTinItems(QWidget* window)
{
    if (auto c = dynamic_cast<CreateModeMainWindow*>(window)) {
        return {c->tinItem(), c->tinItem()};
    }
    if (auto e = dynamic_cast<EditModeMainWindow*>(window)) {
        return {e->tinItem(), e->baseTinItem()};
    }
    return {nullptr, nullptr};
}

} // namespace

void MainWindow::focusBirdEyeWindow()
{
    mvc::util::ErrorReport::guard(this, [this] {
        if (!impl_->project) {
            return;
        }
        QWidget* window = impl_->project->projectWindow();
        const auto items = birdEyeTinItems(window);
        if (!items.first) {
            return;
        }
        auto c = dynamic_cast<CreateModeMainWindow*>(window);
        if (c && c->isTinEmpty()) {
            QMessageBox::warning(this, tr("Warning"), tr("No TIN data."));
            return;
        }
        if (!impl_->birdEyeView) {
            QMdiSubWindow* sub =
                BirdEyeMainWindow::openInMdiArea(impl_->project->elevationColorMapper(), impl_->mdiArea);
            impl_->birdEyeSubWindow = sub;
            impl_->birdEyeView = static_cast<BirdEyeMainWindow*>(sub->widget())->view();
            // The view follows every change of the TINs it shows; the one
            // item of create mode is followed once.
            const auto follow = [this](ReadOnlyTinItem* item) {
                connect(item, &ReadOnlyTinItem::tinReplaced, this, &MainWindow::scheduleBirdEyeUpdate);
                connect(item, &ReadOnlyTinItem::tinChanged, this, &MainWindow::scheduleBirdEyeUpdate);
            };
            follow(items.first);
            if (items.second != items.first) {
                follow(items.second);
            }
        }
        updateBirdEyeView();
        impl_->birdEyeSubWindow->show();
        impl_->birdEyeSubWindow->widget()->setFocus();
    });
}

void MainWindow::scheduleBirdEyeUpdate()
{
    // Many changes of one command or of one event make one update. A closed
    // (hidden) window is brought up to date when it shows again.
    if (!impl_->birdEyeView || !impl_->birdEyeSubWindow || !impl_->birdEyeSubWindow->isVisible() ||
        impl_->birdEyeUpdatePending) {
        return;
    }
    impl_->birdEyeUpdatePending = true;
    QTimer::singleShot(0, this, [this] {
        impl_->birdEyeUpdatePending = false;
        mvc::util::ErrorReport::guard(this, [this] { updateBirdEyeView(); });
    });
}

void MainWindow::updateBirdEyeView()
{
    if (!impl_->project || !impl_->birdEyeView) {
        return;
    }
    const auto items = birdEyeTinItems(impl_->project->projectWindow());
    const tin::core::Tin empty;
    const tin::core::Tin* shown = items.first && items.first->tin() ? items.first->tin() : &empty;
    const tin::core::Tin* reference = items.second && items.second->tin() ? items.second->tin() : &empty;
    impl_->birdEyeView->setTins(*shown, *reference);
    if (impl_->birdEyeView->isVisible()) {
        impl_->birdEyeView->renderWindow()->Render();
    }
}

} // namespace landforge
