// The main window's projects: new ones, opening a project file (an STL
// opens as a new edit-mode project), the start page, the save question,
// closing and discarding.

#include "mainwindow/MainWindow.h"

#include "mainwindow/MainWindowActionManager.h"
#include "mainwindow/MainWindowImpl.h"
#include "modewindows/CreateModeMainWindow.h"
#include "modewindows/EditModeMainWindow.h"
#include "project/Project.h"
#include "project/ProjectFile.h"
#include "project/ProjectWorkspace.h"
#include "startpage/StartPage.h"
#include "tinitem/TinStlFiles.h"

#include "guimisc/BackgroundWork.h"
#include "guimisc/ErrorMessage.h"
#include "guimisc/LastIODirectory.h"
#include "guimisc/Termination.h"
#include "guimisc/WindowSupport.h"
#include "guimisc/WindowConfigurationManager.h"
#include "guimisc/restorer/CursorChanger.h"
#include "guimisc/widget/MousePositionWidget.h"
#include "mvc/core/View.h"
#include "mvc/util/ErrorReport.h"
#include "mvc/window/ProjectMdiArea.h"
#include "mvc/window/WindowInterfaces.h"

#include <QAction>
#include <QCoreApplication>
#include <QEventLoop>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QProgressBar>
#include <QStatusBar>
#include <QUndoStack>

namespace landforge {

// The work folder gets a new name under the workspace folder, and this window goes along as the
// second constructor argument. Nothing here touches the current project; adoptProject does that.
Project* MainWindow::makeProject(bool editMode)
{
    const QString folder = mvc::proj::Project::newWorkfolderName(impl_->workspace->workspace().absolutePath());
    // The cast gives the conditional one result type, since pointers to the two sibling classes do
    // not convert to each other.
    return editMode ? static_cast<Project*>(new EditModeProject(folder, this)) : new CreateModeProject(folder, this);
}

void MainWindow::createProject(bool editMode) { adoptProject(makeProject(editMode), editMode); }

// Expects the earlier project to be closed already: the pointer is overwritten without deleting
// what it held.
void MainWindow::adoptProject(Project* project, bool editMode)
{
    impl_->project = project;
    // The project is the receiver, so Qt drops this connection when the project is deleted.
    connect(this, &MainWindow::preferenceChanged, impl_->project, &Project::updateElevationColorMapper);
    impl_->project->projectFile()->setProjectVersion(impl_->version);
    if (editMode) {
        impl_->actionManager->setEditMode();
    } else {
        impl_->actionManager->setCreateMode();
    }
    connect(impl_->project->projectFile(), &ProjectFile::offsetUpdated, impl_->mousePosition,
            &guimisc::widget::MousePositionWidget::setOffset);
    // Both ends are this window, which outlives its projects. Without the unique flag each adopted
    // project would add one more call per preference change.
    connect(this, &MainWindow::preferenceChanged, this, &MainWindow::setMousePositionPrecision, Qt::UniqueConnection);
    connect(impl_->project->projectFile(), &mvc::proj::ProjectFile::modifiedChanged, this,
            &MainWindow::updateWindowTitle);
}

void MainWindow::newProject(bool editMode)
{
    mvc::util::ErrorReport::guard(this, [this, editMode] {
        // False means that the user cancelled or that the save asked for did not succeed; the
        // current project then stays as it is.
        if (!closeProject()) {
            return;
        }
        createProject(editMode);
        showProjectWindow(editMode);
    });
}

void MainWindow::newCreateProject() { newProject(false); }

void MainWindow::newEditProject() { newProject(true); }

void MainWindow::openProject()
{
    mvc::util::ErrorReport::guard(this, [this] {
        // The markers give the patterns *.cklp, *.eklp and *.stl; they stay out of the translated
        // text.
        const QString filter = tr("Kelpa project file (*.%1 *.%2 *.%3)")
                                   .arg(QStringLiteral("cklp"), QStringLiteral("eklp"), QStringLiteral("stl"));
        const QString file =
            QFileDialog::getOpenFileName(this, tr("Open Kelpa project file"), guimisc::LastIODirectory::get(), filter);
        // The name is empty when the user cancels the file dialog, and the current project is left
        // alone.
        if (!file.isEmpty()) {
            openProject(file);
        }
    });
}

void MainWindow::openProject(QString filename)
{
    const bool ok = mvc::util::ErrorReport::guard(this, [&] { openProjectFile(filename); });
    if (!ok && impl_->project) {
        // What the failed open made goes without a question.
        discardProject();
    }
}

// Needs a current project, because its work folder is what gets cut out of the reason.
QString MainWindow::openingFailed(const QString& filename, const QString& reason) const
{
    // The files of the project are unpacked into a work folder the user
    // never chose: they are named as entries of the file the user opened.
    QString text = reason;
    const QString folder = QDir(impl_->project->workFolder()).absolutePath();
    // The reason may spell the folder with Qt's slashes or with the system's separators, so both
    // are removed. With the work folder C:/w/p1, "C:\w\p1\project.xml" becomes "project.xml" on
    // Windows.
    for (const QString& prefix : {folder + QLatin1Char('/'), QDir::toNativeSeparators(folder) + QDir::separator()}) {
        text.replace(prefix, QString());
    }
    // A message that names the opened file already stands as it is.
    const QString name = QDir::toNativeSeparators(filename);
    if (text.contains(name)) {
        return text;
    }
    // Both values go in with one call. Chained calls would take a "%2" inside the file name for a
    // marker and put the reason there.
    return tr("Opening %1 failed.\n%2").arg(name, text);
}

void MainWindow::openRecentProject()
{
    // The path is the data that setupRecentProjectsMenu stored in the action. When called other
    // than by an action's signal, the cast gives null and nothing opens.
    auto action = qobject_cast<QAction*>(sender());
    if (action) {
        openProject(action->data().toString());
    }
}

void MainWindow::openStartDialog()
{
    mvc::util::ErrorReport::guard(this, [this] {
        StartPageDialog dialog(this);
        dialog.loadLinks(impl_->locale.name());
        if (dialog.exec() != QDialog::Accepted) {
            return;
        }
        // The dialog is already hidden here but still exists, so its file name can be read. Choice
        // 3 asks for the file instead.
        switch (dialog.choice()) {
        case 0: newCreateProject(); break;
        case 1: newEditProject(); break;
        case 2: openProject(dialog.filename()); break;
        case 3: openProject(); break;
        default: break;
        }
    });
}

// Tells whether the caller may go on, not whether anything was saved. With no project, no changes
// or a requested termination it is true without a question.
bool MainWindow::askSaveIfModified(const QString& question)
{
    if (!impl_->project || !impl_->project->projectFile()->isModified() || impl_->terminationRequested) {
        return true;
    }
    const auto answer = QMessageBox::warning(
        this, tr("Warning"), question, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel);
    if (answer == QMessageBox::Yes) {
        // A save that fails, or whose file dialog is cancelled, gives false, so the caller does
        // not drop the changes.
        return saveProject();
    }
    return answer == QMessageBox::No;
}

// When this returns true no project is current any more. migrateToEditMode clears the modified
// flag beforehand to get through here without the question.
bool MainWindow::closeProject()
{
    if (!impl_->project) {
        return true;
    }
    if (!askSaveIfModified(tr("This Project is modified. Do you want to save?"))) {
        return false;
    }
    discardProject();
    return true;
}

void MainWindow::discardProject()
{
    if (!impl_->project) {
        return;
    }
    // The undo commands go first, while the project they may refer to still exists.
    impl_->undoStack->clear();
    // The bird's-eye window goes with the others and no longer follows the
    // project while they close.
    impl_->birdEyeView.clear();
    impl_->birdEyeSubWindow.clear();
    impl_->mdiArea->closeAllSubWindows();
    impl_->lastActive.clear();
    impl_->actionManager->handleProjectClose();
    delete impl_->project;
    // Other methods test this pointer to see whether a project is open, so it must not keep the
    // deleted address.
    impl_->project = nullptr;
    updateWindowTitle();
}

} // namespace landforge
