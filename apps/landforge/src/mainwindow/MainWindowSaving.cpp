// Saving the main window's project: save, save as, the packing into the
// project file and the migration of a create-mode project to edit mode.

#include "mainwindow/MainWindow.h"

#include "images/BackgroundImageGroupItem.h"
#include "images/BackgroundImageItem.h"
#include "mainwindow/MainWindowActionManager.h"
#include "mainwindow/MainWindowImpl.h"
#include "modewindows/CreateModeMainWindow.h"
#include "modewindows/EditModeMainWindow.h"
#include "project/Project.h"
#include "project/ProjectFile.h"
#include "tinitem/TinItem.h"

#include "gdalimg/GdalImage.h"
#include "guimisc/LastIODirectory.h"
#include "guimisc/WindowSupport.h"
#include "guimisc/restorer/CursorChanger.h"
#include "mvc/core/View.h"
#include "mvc/proj/Project.h"
#include "mvc/util/ErrorReport.h"

#include <QPointer>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QMessageBox>
#include <QStatusBar>

#include <vector>

namespace landforge {

namespace {

// Restores a flag when the scope ends.
class FlagRestorer {
public:
    FlagRestorer(bool* flag, bool value) : m_flag(flag), m_old(*flag) { *flag = value; }
    ~FlagRestorer() { *m_flag = m_old; }

private:
    bool* m_flag;
    bool m_old;
};

} // namespace

bool MainWindow::saveProject()
{
    bool ok = false;
    mvc::util::ErrorReport::guard(this, [&] {
        if (!impl_->project) {
            return;
        }
        const QString name = impl_->project->filename();
        if (name.isEmpty()) {
            ok = saveProjectAs();
            return;
        }
        if (impl_->project->isReadOnly()) {
            statusBar()->showMessage(tr("%1 was opened read-only: save the project under another name.")
                                         .arg(QDir::toNativeSeparators(name)));
            ok = saveProjectAs();
            return;
        }
        // A file that still holds the project as shown is not written
        // again; one that another program changed since is asked about.
        if (!impl_->project->projectFile()->isModified() && QFileInfo::exists(name) &&
            !impl_->project->changedOnDisk(name)) {
            statusBar()->showMessage(
                tr("Nothing to save: %1 holds the project as shown.").arg(QDir::toNativeSeparators(name)),
                guimisc::WindowSupport::STATUSBAR_TIMEOUT);
            ok = true;
            return;
        }
        ok = saveAndRemember(name);
    });
    return ok;
}

bool MainWindow::saveProjectAs()
{
    bool ok = false;
    mvc::util::ErrorReport::guard(this, [&] {
        if (!impl_->project) {
            return;
        }
        const QString filter = tr("project file (*.%1)").arg(QString::fromStdString(impl_->project->projectType()));
        const QString file =
            QFileDialog::getSaveFileName(this, tr("Save project file"), guimisc::LastIODirectory::get(), filter);
        if (file.isEmpty()) {
            return;
        }
        ok = saveAndRemember(file);
    });
    return ok;
}

bool MainWindow::saveAndRemember(const QString& filename)
{
    const bool ok = saveProjectTo(impl_->project, filename);
    updateWindowTitle();
    if (ok) {
        addToRecentProjects(filename);
    }
    return ok;
}

bool MainWindow::mayOverwrite(Project* project, const QString& filename)
{
    const QString native = QDir::toNativeSeparators(filename);
    mvc::proj::ProjectLockHolder holder;
    if (project->lockSaveTarget(filename, &holder) == mvc::proj::Project::LockResult::HeldElsewhere) {
        QMessageBox::critical(this, tr("Error"),
                              tr("%1\nThe project was not saved there; save it under another name.")
                                  .arg(heldElsewhere(filename, holder)));
        return false;
    }
    if (!project->changedOnDisk(filename)) {
        return true;
    }
    const auto answer = QMessageBox::warning(this, tr("Warning"),
                                             tr("%1 was changed on disk since this editor read or saved it.\n"
                                                "Overwrite it with this project? What the file holds now is lost.")
                                                 .arg(native),
                                             QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes) {
        statusBar()->showMessage(tr("Not saved: %1 was changed on disk and is left as it is.").arg(native));
        return false;
    }
    return true;
}

bool MainWindow::saveProjectTo(Project* project, const QString& filename)
{
    // The project holds the lock of its file until the new file is written:
    // during a failed or refused save (its message boxes included) no other
    // editor takes it, and the lock of the target goes again.
    struct LockEnd {
        Project* project;
        bool saved = false;
        ~LockEnd() { project->endSaveLock(saved); }
    } lockEnd{project};
    // Another editor's file and a file changed since it was read are not
    // overwritten without the user's word.
    if (!mayOverwrite(project, filename)) {
        return false;
    }
    guimisc::restorer::CursorChanger cursor(this, Qt::WaitCursor);
    FlagRestorer busy(&impl_->busySaving, true);
    const bool wasModified = project->projectFile()->isModified();
    // The project names the file and the reason of a failure in its own
    // message box.
    if (!project->save()) {
        return false;
    }
    // "project.xml" is written, but the changes stay unsaved until the
    // project file holds them, also while a box tells why it does not.
    project->projectFile()->setModified(wasModified);
    if (!project->zipTo(filename)) {
        return false;
    }
    lockEnd.saved = true;
    project->projectFile()->setModified(false);
    project->setFilename(filename);
    // It holds the lock of the file it now names.
    project->setReadOnly(false);
    guimisc::LastIODirectory::set(QFileInfo(filename).absolutePath());
    statusBar()->showMessage(tr("Project successfully saved to %1.").arg(QDir::toNativeSeparators(filename)),
                             guimisc::WindowSupport::STATUSBAR_TIMEOUT);
    return true;
}

bool MainWindow::saveProjectAsEdit()
{
    bool ok = false;
    mvc::util::ErrorReport::guard(this, [&] {
        if (!askSaveIfModified(tr("This Project is modified. Do you want to save it before migrating to Edit mode?"))) {
            return;
        }
        const QString file =
            QFileDialog::getSaveFileName(this, tr("Save project file"), guimisc::LastIODirectory::get(),
                                         tr("project file (*.%1)").arg(QStringLiteral("eklp")));
        if (file.isEmpty()) {
            return;
        }
        FlagRestorer approved(&impl_->migrationApproved, true);
        ok = migrateToEditMode(file);
    });
    return ok;
}

bool MainWindow::migrateToEditMode(const QString& filename)
{
    if (impl_->actionManager->mode() != MainWindowActionManager::CreateMode || !impl_->project) {
        QMessageBox::warning(this, tr("Warning"), tr("Current mode is not Create mode."));
        return false;
    }
    auto createWindow = dynamic_cast<CreateModeMainWindow*>(impl_->project->projectWindow());
    if (!createWindow || createWindow->isTinEmpty()) {
        QMessageBox::warning(this, tr("Warning"), tr("No relevant data is found for Edit mode."));
        return false;
    }
    const tin::core::Tin tin(*createWindow->tinItem()->tin());
    std::vector<QString> fileNames;
    std::vector<QImage> images;
    std::vector<gdalimg::GdalImageSetting> settings;
    for (mvc::core::ModelItem* child : createWindow->backgroundImageGroupItem()->childItems()) {
        auto image = dynamic_cast<BackgroundImageItem*>(child);
        if (image && image->image()) {
            fileNames.push_back(image->filename());
            images.push_back(image->image()->image());
            settings.push_back(image->image()->setting());
        }
    }

    // Whether the old project closed is told by its pointer, not by its
    // address: the new project may be made where the old one was.
    QPointer<Project> old = impl_->project;
    const bool wasModified = old->projectFile()->isModified();
    if (impl_->migrationApproved) {
        // The user has answered the save question: the old project closes
        // without asking again.
        old->projectFile()->setModified(false);
    }
    newEditProject();
    if (old) {
        old->projectFile()->setModified(wasModified);
        return false;
    }
    auto editWindow = impl_->project ? dynamic_cast<EditModeMainWindow*>(impl_->project->projectWindow()) : nullptr;
    if (!editWindow) {
        return false;
    }
    editWindow->setBaseTinAndTin(tin);
    editWindow->setBackgroundImages(fileNames, images, settings);
    editWindow->view()->fit();
    return saveAndRemember(filename);
}

} // namespace landforge
