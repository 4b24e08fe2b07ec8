// Opening a project file in the main window: the lock of the file (a file
// that another editor holds opens read-only or not at all), the long reads,
// which Cancel or Escape stop while the project open before stays as it
// was (a press that comes too late is told so), and the user's input
// meanwhile, which the status bar refuses.

#include "mainwindow/MainWindow.h"

#include "mainwindow/MainWindowActionManager.h"
#include "mainwindow/MainWindowImpl.h"
#include "modewindows/EditModeMainWindow.h"
#include "project/Project.h"
#include "project/ProjectFile.h"
#include "tinitem/TinReadAhead.h"
#include "tinitem/TinStlFiles.h"

#include "guimisc/ErrorMessage.h"
#include "guimisc/exception/QStringRuntimeError.h"
#include "guimisc/LastIODirectory.h"
#include "guimisc/ReplacingFile.h"
#include "guimisc/Termination.h"
#include "guimisc/WindowConfigurationManager.h"
#include "guimisc/WindowSupport.h"
#include "guimisc/restorer/CursorChanger.h"
#include "mvc/core/View.h"
#include "mvc/window/ProjectMdiArea.h"
#include "mvc/window/WindowInterfaces.h"
#include "tin/io/TinTinImporter.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QUndoStack>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <future>
#include <system_error>
#include <utility>
#include <vector>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace landforge {

namespace {

// Runs work on a thread of its own while the GUI thread delivers every
// event (the caller guards the user's input) and returns once it has ended.
// True when it ran to its end (what it threw is thrown again); false when
// canceled() held first: from then on stop() runs at every turn until the
// work has ended (a file it cuts short may still be in the making), and
// what the work gives or throws after it is dropped. Where no thread can be
// started, the work runs on the GUI thread to its end, with no event
// delivered and no cancel seen, and the call is true.
bool runStoppable(const std::function<void()>& work, const std::function<bool()>& canceled,
                  const std::function<void()>& stop)
{
    std::future<void> done;
    try {
        done = std::async(std::launch::async, work);
    } catch (const std::system_error&) {
        work();
        return true;
    }
    bool stopped = false;
    while (done.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 30);
        stopped = stopped || canceled();
        if (stopped) {
            stop();
        }
    }
#ifdef __GLIBC__
    // The work's thread allocated from a heap of its own, which keeps what
    // the work freed (a read's buffers) resident until asked to give it back.
    malloc_trim(0);
#endif
    stopped = stopped || canceled();
    if (stopped) {
        try {
            done.get();
        } catch (...) {
            // Cut short on purpose.
        }
        return false;
    }
    done.get();
    return true;
}

// Cuts every file in the folder (the work folder of a project being read,
// which holds only copies) to nothing, so that a reader of one of them
// stops at its next read.
void cutFilesShort(const QString& folder)
{
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile::resize(it.next(), 0);
    }
}

// Drops the TINs read ahead that no item took when the scope ends.
class ReadAheadClearer {
public:
    ReadAheadClearer() = default;
    ~ReadAheadClearer() { clearReadAhead(); }
    ReadAheadClearer(const ReadAheadClearer&) = delete;
    ReadAheadClearer& operator=(const ReadAheadClearer&) = delete;
};

} // namespace

// While it lives the status bar shows the message and the busy bar (and,
// while the work can still be stopped, its Cancel button), the menus and the
// tool bar are greyed and the user's input to the window is refused with a
// word in the status bar; Escape and Cancel stop the work, and once it can
// no longer be stopped, Escape or a press where Cancel was is told that it
// came too late. Dialogs that the work opens take their input.
class MainWindow::WorkShown : public QObject {
public:
    WorkShown(MainWindow* window, const QString& name, bool cancellable)
        : m_window(window), m_name(name), m_wasOpening(window->impl_->busyOpening), m_cancellable(cancellable)
    {
        window->impl_->busyOpening = true;
        window->enterModelessDialogMode();
        window->statusBar()->showMessage(tr("Opening %1...").arg(name));
        window->impl_->workBar->show();
        QPushButton* cancel = window->impl_->cancelButton;
        cancel->setVisible(cancellable);
        m_connection = connect(cancel, &QPushButton::clicked, this, [this] { requestCancel(); });
        qApp->installEventFilter(this);
        // Shown at once, before the work holds the thread.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    ~WorkShown() override
    {
        // What the work left to paint (the opened TIN) is painted first;
        // then the input that came meanwhile is judged as the work's.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        QCoreApplication::processEvents();
        qApp->removeEventFilter(this);
        disconnect(m_connection);
        m_window->impl_->cancelButton->hide();
        m_window->impl_->workBar->hide();
        m_window->exitModelessDialogMode();
        m_window->impl_->busyOpening = m_wasOpening;
        if (m_canceled) {
            m_window->statusBar()->showMessage(tr("Opening %1 was cancelled.").arg(m_name),
                                               guimisc::WindowSupport::STATUSBAR_TIMEOUT);
        } else if (m_cancelTooLate) {
            m_window->statusBar()->showMessage(tooLate());
        } else {
            m_window->statusBar()->showMessage(tr("Ready"), guimisc::WindowSupport::STATUSBAR_TIMEOUT);
        }
    }
    WorkShown(const WorkShown&) = delete;
    WorkShown& operator=(const WorkShown&) = delete;

    bool canceled() const { return m_canceled || guimisc::Termination::requested(); }
    // From here on the work cannot be stopped. A press of Cancel or Escape
    // that came before is taken (false: the work is cancelled); then the
    // button goes from the screen at once.
    bool endCancellable()
    {
        QCoreApplication::processEvents();
        if (canceled()) {
            return false;
        }
        m_cancellable = false;
        QPushButton* cancel = m_window->impl_->cancelButton;
        if (cancel->isVisible()) {
            m_cancelArea = QRect(cancel->mapToGlobal(QPoint(0, 0)), cancel->size());
        }
        cancel->hide();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        return true;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Shortcut: tellBusy(); return true;
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::ContextMenu: break;
        default: return false;
        }
        auto widget = qobject_cast<QWidget*>(watched);
        // Window-level events reach the widgets, where they are judged; the
        // dialogs of the work (a question, the wait dialog) take theirs.
        if (!widget || widget->window() != m_window) {
            return false;
        }
        if (widget == m_window->impl_->cancelButton && m_cancellable) {
            return false;
        }
        if (event->type() == QEvent::ShortcutOverride) {
            // Accepted: no shortcut of the window fires; the key press
            // comes here next.
            event->accept();
            return true;
        }
        const bool press = event->type() == QEvent::KeyPress || event->type() == QEvent::MouseButtonPress ||
                           event->type() == QEvent::MouseButtonDblClick || event->type() == QEvent::ContextMenu;
        const bool escape =
            event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape;
        const bool onCancel = event->type() == QEvent::MouseButtonPress &&
                              m_cancelArea.contains(static_cast<QMouseEvent*>(event)->globalPos());
        if (escape && m_cancellable) {
            requestCancel();
        } else if ((escape || onCancel) && !m_cancelArea.isNull()) {
            m_cancelTooLate = true;
            m_window->statusBar()->showMessage(tooLate());
        } else if (press) {
            tellBusy();
        }
        return true;
    }

private:
    void requestCancel()
    {
        if (!m_cancellable) {
            return;
        }
        m_canceled = true;
        m_window->statusBar()->showMessage(tr("Cancelling the opening of %1...").arg(m_name));
    }
    QString tooLate() const { return tr("Too late to cancel: the open of %1 had finished.").arg(m_name); }
    void tellBusy()
    {
        m_window->statusBar()->showMessage(
            m_cancellable ? tr("The editor is busy opening %1: Cancel or Escape stops it.").arg(m_name)
                          : tr("The editor is busy opening %1; it takes no input until it is done.").arg(m_name));
    }

    MainWindow* m_window;
    QString m_name;
    bool m_wasOpening;
    bool m_cancellable;
    bool m_canceled = false;
    // Where Cancel was shown, once it can no longer act; a press there or
    // Escape came too late.
    QRect m_cancelArea;
    bool m_cancelTooLate = false;
    QMetaObject::Connection m_connection;
};

bool MainWindow::takeProjectLock(Project* project, const QString& filename)
{
    mvc::proj::ProjectLockHolder holder;
    const auto result = project->lockProjectFile(filename, &holder);
    const QString native = QDir::toNativeSeparators(filename);
    if (result == mvc::proj::Project::LockResult::Impossible &&
        !guimisc::ReplacingFile::folderRefusal(filename).isEmpty()) {
        // No editor can save there, so none needs the lock; the user learns
        // now where the work can be saved.
        QMessageBox::warning(
            this, tr("Warning"),
            tr("%1 opens read-only: it can be saved only under another name: the folder is read-only.").arg(native));
        project->setReadOnly(true);
        return true;
    }
    if (result != mvc::proj::Project::LockResult::HeldElsewhere) {
        return true;
    }
    QMessageBox box(QMessageBox::Warning, tr("Project in use"),
                    tr("%1\nOpen it read-only? A read-only project can be saved only under another name.")
                        .arg(heldElsewhere(filename, holder)),
                    QMessageBox::Yes | QMessageBox::Cancel, this);
    box.button(QMessageBox::Yes)->setText(tr("Open Read-Only"));
    box.button(QMessageBox::Cancel)->setText(tr("Do Not Open"));
    box.setDefaultButton(QMessageBox::Cancel);
    if (box.exec() != QMessageBox::Yes) {
        statusBar()->showMessage(tr("%1 was not opened: it is open in another editor.").arg(native));
        return false;
    }
    project->setReadOnly(true);
    return true;
}

QString MainWindow::heldElsewhere(const QString& filename, const mvc::proj::ProjectLockHolder& holder) const
{
    return tr("%1 is open in another editor: process %2 (%3) on %4, since %5.")
        .arg(QDir::toNativeSeparators(filename), QString::number(holder.pid), holder.application,
             holder.host.isEmpty() ? tr("this computer") : holder.host,
             holder.since.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

void MainWindow::openProjectFile(const QString& filename)
{
    if (!QFileInfo::exists(filename)) {
        QMessageBox::warning(this, tr("Warning"), tr("Project file %1 does not exists.").arg(filename));
        removeFromRecentProjects(filename);
        return;
    }
    // The open project's own file opens anew once it has closed.
    if (impl_->project && !impl_->project->lockedFile().isEmpty() &&
        mvc::proj::Project::sameFile(impl_->project->lockedFile(), filename) && !closeProject()) {
        return;
    }
    const bool stl = QFileInfo(filename).suffix() == QLatin1String("stl");
    const bool editMode = stl || QFileInfo(filename).suffix() != QLatin1String("cklp");
    // The new project is read beside the open one, which stays until the
    // reading is done (and stays as it was when it is cancelled).
    std::unique_ptr<Project> opened(makeProject(editMode));
    if (!stl && !takeProjectLock(opened.get(), filename)) {
        return;
    }
    if (!askSaveIfModified(tr("This Project is modified. Do you want to save?"))) {
        return;
    }
    guimisc::restorer::CursorChanger cursor(this, Qt::WaitCursor);
    WorkShown work(this, QDir::toNativeSeparators(filename), true);
    if (stl) {
        openStlFile(filename, std::move(opened), &work);
        return;
    }
    ReadAheadClearer clearer;
    if (!readProjectFile(filename, opened.get(), &work) || !work.endCancellable()) {
        return;
    }
    discardProject();
    adoptProject(opened.release(), editMode);
    loadOpenedProject(filename, editMode);
}

bool MainWindow::readProjectFile(const QString& filename, Project* project, WorkShown* work)
{
    project->setInterruption([work] { return work->canceled(); });
    const bool unpacked = project->unzipFrom(filename);
    project->setInterruption({});
    if (!unpacked) {
        return false;
    }
    // The TIN archives, the bulk of a large project, are read ahead on a
    // thread while the open can still be cancelled (one after the other:
    // the TIN library's point factory serves one reader at a time); the
    // items take them when they load.
    struct Read {
        std::string path;
        std::unique_ptr<tin::core::Tin> tin;
        QString failure;
    };
    auto reads = std::make_shared<std::vector<Read>>();
    for (const QString& name : tinDataFileNames()) {
        const QString path = QDir::cleanPath(QDir(project->workFolder()).absoluteFilePath(name));
        if (QFileInfo(path).isFile()) {
            reads->push_back(Read{path.toLocal8Bit().toStdString(), nullptr, QString()});
        }
    }
    const auto readAll = [reads] {
        for (Read& read : *reads) {
            try {
                read.tin = readTinDataFile(read.path);
            } catch (const guimisc::exception::QStringRuntimeError& e) {
                read.failure = e.message();
            } catch (...) {
                // The item reads the file again and tells what is wrong.
                read.tin.reset();
            }
        }
    };
    const QString folder = project->workFolder();
    if (!reads->empty() && !runStoppable(
                               readAll, [work] { return work->canceled(); }, [folder] { cutFilesShort(folder); })) {
        return false;
    }
    // A TIN that cannot be read fails the open before the project open now
    // closes: it stays as it was.
    for (const Read& read : *reads) {
        if (!read.failure.isEmpty() && !work->canceled()) {
            QMessageBox::warning(this, tr("Error"),
                                 tr("Opening %1 failed.\n%2").arg(QDir::toNativeSeparators(filename), read.failure));
            return false;
        }
    }
    for (Read& read : *reads) {
        if (read.tin) {
            offerReadAhead(read.path, std::move(read.tin));
        }
    }
    return !work->canceled();
}

void MainWindow::openStlFile(const QString& filename, std::unique_ptr<Project> opened, WorkShown* work)
{
    // Read through a copy in the new project's work folder, which a cancel
    // cuts short.
    TinImporter importer(opened.get());
    tin::core::Tin tin;
    bool done = false;
    try {
        const QString folder = opened->workFolder();
        done = runStoppable([&] { tin = importer.importTin(filename); }, [work] { return work->canceled(); },
                            [folder] { cutFilesShort(folder); });
    } catch (const std::exception& e) {
        QMessageBox::critical(this, tr("Error"), QString::fromUtf8(e.what()));
        return;
    }
    if (!done || !work->endCancellable()) {
        return;
    }
    // The importer is the new project's child and goes before it changes hands.
    importer.setParent(nullptr);
    discardProject();
    adoptProject(opened.release(), true);
    showProjectWindow(true);
    auto window = dynamic_cast<EditModeMainWindow*>(impl_->project->projectWindow());
    if (!window) {
        return;
    }
    window->setBaseTinAndTin(tin);
    window->view()->fit();
}

void MainWindow::loadOpenedProject(const QString& filename, bool editMode)
{
    // The unpacking gave the menus back; the loading is part of the open.
    enterModelessDialogMode();
    try {
        impl_->project->load();
    } catch (const guimisc::ErrorMessage& e) {
        // A read cut short because the program is ending needs no word.
        if (!guimisc::Termination::requested()) {
            QMessageBox::warning(this, tr("Error"), openingFailed(filename, e.message()));
        }
        discardProject();
        return;
    } catch (const std::exception& e) {
        QMessageBox::warning(this, tr("Error"), openingFailed(filename, QString::fromUtf8(e.what())));
        discardProject();
        return;
    }
    QWidget* window = impl_->project->projectWindow();
    if (!window) {
        QMessageBox::warning(
            this, tr("Error"),
            tr("%1 holds no window of a %2 project.")
                .arg(QDir::toNativeSeparators(filename), QString::fromStdString(impl_->project->projectType())));
        discardProject();
        return;
    }
    auto sub = qobject_cast<QMdiSubWindow*>(window->parentWidget());
    if (sub) {
        // The project's window takes the whole area, as for a new project:
        // the geometry it was saved with belongs to another screen or main
        // window. A window saved maximized stays so.
        sub->show();
        if (!sub->isMaximized()) {
            fillArea(sub);
        }
        arrangeProjectWindow(sub);
        impl_->configurationManager->init(sub);
        activeSubwindowChanged(sub);
    }
    // The window was fitted while it had no size yet; fit it as shown.
    if (auto withView = dynamic_cast<mvc::window::WindowWithViewI*>(window)) {
        withView->view()->fit();
    }
    if (editMode) {
        impl_->actionManager->handleEditProjectOpen();
    } else {
        impl_->actionManager->handleCreateProjectOpen();
    }
    updateWindowTitle();

    impl_->undoStack->clear();
    guimisc::LastIODirectory::setFromAbsoluteFileName(filename);
    addToRecentProjects(filename);
}

} // namespace landforge
