// The main window: its making, its accessors, the start-up settings, the
// title, the end of the program and the commands that hand on to the
// project's window or a dialog.

#include "mainwindow/MainWindow.h"

#include "edits/CalculateSoilVolumeDialog.h"
#include "mainwindow/MainWindowActionManager.h"
#include "mainwindow/MainWindowImpl.h"
#include "mainwindow/MiscDialogs.h"
#include "modewindows/CreateModeMainWindow.h"
#include "modewindows/EditModeMainWindow.h"
#include "preferences/PreferenceDialog.h"
#include "preferences/Settings.h"
#include "project/Project.h"
#include "project/ProjectFile.h"
#include "project/ProjectProperty.h"
#include "project/ProjectPropertyEditDialog.h"
#include "project/ProjectPropertyEditWidget.h"
#include "project/ProjectWorkspace.h"

#include "guimisc/LastIODirectory.h"
#include "guimisc/ReplacingFile.h"
#include "guimisc/StringSupport.h"
#include "guimisc/WindowConfigurationManager.h"
#include "guimisc/WindowSupport.h"
#include "guimisc/widget/MousePositionWidget.h"
#include "guiproj/EllipseToPlaneProjectionPairBuilder.h"
#include "mvc/util/ErrorReport.h"
#include "mvc/window/ProjectMdiArea.h"

#include <QCloseEvent>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QToolBar>

static void initLandforgeResources()
{
    Q_INIT_RESOURCE(landforge);
    Q_INIT_RESOURCE(landforgeimages);
}

namespace landforge {

MainWindow::MainWindow(QWidget* parent) : ProjectMainWindowI(parent), impl_(new Impl)
{
    initLandforgeResources();
    setupStatusBar();
    impl_->dialogManager = new MainWindowMiscDialogManager(this);
    impl_->undoStack = new QUndoStack(this);
    connect(impl_->undoStack, &QUndoStack::cleanChanged, this, &MainWindow::updateWindowTitle);
    impl_->actionManager = new MainWindowActionManager(this);
    impl_->workspace = new ProjectWorkspace(this);
    // The work folders that killed or crashed editors left there go, and so
    // do the temporary files of their writes (an earlier file they had begun
    // to replace comes back); the writes of this editor are noted there.
    impl_->workspace->removeStaleWorkFolders();
    guimisc::ReplacingFile::setRecordFolder(impl_->workspace->writeRecordFolder());
    guimisc::ReplacingFile::removeLeftovers(impl_->workspace->writeRecordFolder());
    impl_->locale = QLocale::system();
    impl_->mdiArea = new mvc::window::ProjectMdiArea(this);
    impl_->configurationManager.reset(new guimisc::WindowConfigurationManager(this));
    impl_->builder.reset(new guiproj::EllipseToPlaneProjectionPairBuilder(nullptr));

    setWindowIcon(QIcon(QStringLiteral(":/images/iconLandforge.png")));
    impl_->mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    impl_->mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    impl_->mdiArea->setActivationOrder(QMdiArea::CreationOrder);
    // Each window keeps its own size when another one becomes active: a
    // maximized project window does not make the bird's-eye or cross-section
    // windows take the whole area, nor does it change size itself.
    impl_->mdiArea->setOption(QMdiArea::DontMaximizeSubWindowOnActivation);
    setCentralWidget(impl_->mdiArea);
    // Most of the screen, in its middle.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        resize(available.size() * 0.9);
        move(available.center() - rect().center());
    }
    connect(impl_->mdiArea, &QMdiArea::subWindowActivated, this, &MainWindow::activeSubwindowChanged);

    initSettingDefaults();
    setMousePositionPrecision();

    impl_->actionManager->handleProjectClose();
    setMenuBar(impl_->actionManager->menuBar());
    // The operation tool bar of a project's window joins the main tool bar's
    // row (no break): a row of its own would stand empty whenever the
    // selected item has no buttons.
    addToolBar(impl_->actionManager->mainToolBar());

    loadInfo();
    updateWindowTitle();
    statusBar()->showMessage(tr("Ready"), guimisc::WindowSupport::STATUSBAR_TIMEOUT);
}

MainWindow::~MainWindow()
{
    QSettings().setValue(QStringLiteral("general/lastiodir"), guimisc::LastIODirectory::get());
    discardProject();
}

mvc::proj::ProjectWorkspace* MainWindow::projectWorkspace() { return impl_->workspace; }

mvc::proj::VersionNumber MainWindow::versionNumber() { return impl_->version; }

QLocale MainWindow::currentLocale() { return impl_->locale; }

mvc::window::ProjectMdiArea* MainWindow::mdiArea() const { return impl_->mdiArea; }

QUndoStack* MainWindow::undoStack() { return impl_->undoStack; }

mvc::window::ProjectWindow* MainWindow::createProjectWindow(const std::string& windowTypeName, QWidget* parent,
                                                            mvc::proj::ProjectItem* parentItem)
{
    if (windowTypeName == "createMainWindow") {
        return new CreateModeMainWindow(parent, parentItem);
    }
    if (windowTypeName == "editMainWindow") {
        return new EditModeMainWindow(parent, parentItem);
    }
    return nullptr;
}

guiproj::EllipseToPlaneProjectionPairBuilder* MainWindow::projectionPairBuilder() const { return impl_->builder.get(); }

MainWindowActionManager* MainWindow::actionManager() const { return impl_->actionManager; }

MainWindowMiscDialogManager* MainWindow::dialogManager() const { return impl_->dialogManager; }

guimisc::widget::MousePositionWidget* MainWindow::mousePositionWidget() const { return impl_->mousePosition; }

Project* MainWindow::project() const { return impl_->project; }

// Start-up

void MainWindow::initSettingDefaults()
{
    QString lastDir = QSettings().value(QStringLiteral("general/lastiodir")).toString();
    if (lastDir.isEmpty() || !QFileInfo(lastDir).isDir()) {
        lastDir = QDir::homePath();
    }
    guimisc::LastIODirectory::set(lastDir);

    settings::storeDefault(QLatin1String(RECENT_PROJECTS), QStringList());
    settings::storeDefault(QStringLiteral("graphics/colormap_min"), -100.0);
    settings::storeDefault(QStringLiteral("graphics/colormap_max"), 100.0);
    settings::storeDefault(QStringLiteral("graphics/colormap_water_surface"), 0.0);
    settings::storeDefault(QStringLiteral("graphics/zscale"), 1.0);
    settings::storeDefault(QStringLiteral("graphics/show_tin_edges"), true);
    settings::storeDefault(QStringLiteral("font/angle_fontsize"), 18);
    settings::storeDefault(QStringLiteral("font/distance_fontsize"), 12);
    settings::storeDefault(QStringLiteral("font/elevation_fontsize"), 18);
    settings::storeDefault(QStringLiteral("font/global_fontsize"), 18);
    settings::storeDefault(QStringLiteral("developers/mode"), false);

    const QString locale = QSettings().value(QStringLiteral("general/locale"), QString()).toString();
    if (locale.isEmpty()) {
        PreferenceDialog dialog(nullptr);
        dialog.validateAndSave();
    } else {
        impl_->locale = QLocale(locale);
    }
}

void MainWindow::loadInfo()
{
    QFile file(QStringLiteral(":/data/landforge_info.xml"));
    QDomDocument doc;
    if (!file.open(QIODevice::ReadOnly) || !doc.setContent(&file)) {
        return;
    }
    const QDomElement info = doc.documentElement();
    impl_->dialogManager->setInfo(info);
    impl_->version = mvc::proj::VersionNumber(info.attribute(QStringLiteral("version")));
}

bool MainWindow::checkWorkspacePath()
{
    const QString path = impl_->workspace->workspace().absolutePath();
    if (guimisc::StringSupport::isAscii(path)) {
        return true;
    }
    QMessageBox::warning(this, tr("Warning"),
                         tr("Current working directory (%1) contains non-ASCII characters. Before starting a new "
                            "project, change working directory from the following menu: \nOption -> Preferences")
                             .arg(QDir::toNativeSeparators(path)),
                         QMessageBox::Ok);
    return false;
}

void MainWindow::setupStatusBar()
{
    impl_->workBar = new QProgressBar(this);
    impl_->workBar->setObjectName(QStringLiteral("workBar"));
    // No end known: the bar runs to and fro.
    impl_->workBar->setRange(0, 0);
    impl_->workBar->setTextVisible(false);
    impl_->workBar->setMaximumWidth(160);
    // As high as a line of text: the status bar keeps its height, and with
    // it the area of the project windows.
    impl_->workBar->setMaximumHeight(fontMetrics().height());
    impl_->workBar->hide();
    statusBar()->addPermanentWidget(impl_->workBar);
    impl_->cancelButton = new QPushButton(tr("Cancel"), this);
    impl_->cancelButton->setObjectName(QStringLiteral("cancelOpening"));
    impl_->cancelButton->setFocusPolicy(Qt::NoFocus);
    impl_->cancelButton->setMaximumHeight(fontMetrics().height() + 6);
    impl_->cancelButton->hide();
    statusBar()->addPermanentWidget(impl_->cancelButton);
    impl_->mousePosition = new guimisc::widget::MousePositionWidget(this);
    impl_->mousePosition->clear();
    statusBar()->addPermanentWidget(impl_->mousePosition);
}

void MainWindow::setMousePositionPrecision()
{
    if (settings::readBool(QStringLiteral("developers/mode"), false)) {
        impl_->mousePosition->setPrecision('g', 20);
    } else {
        impl_->mousePosition->setPrecision('f', 2);
    }
}

void MainWindow::updateWindowTitle()
{
    const QString version = impl_->version.toString();
    if (!impl_->project) {
        setWindowTitle(tr("Kelpa %1").arg(version));
        setWindowModified(false);
        return;
    }
    QString name =
        impl_->project->filename().isEmpty() ? tr("Untitled") : QFileInfo(impl_->project->filename()).fileName();
    if (impl_->project->isReadOnly()) {
        name = tr("%1 (read-only)").arg(name);
    }
    // "[*]" shows where the window system marks unsaved changes.
    setWindowTitle(tr("%1 - Kelpa %2").arg(name + QStringLiteral("[*]"), version));
    setWindowModified(projectModified());
}

bool MainWindow::projectModified() const { return impl_->project && impl_->project->projectFile()->isModified(); }

void MainWindow::changeEvent(QEvent* event)
{
    ProjectMainWindowI::changeEvent(event);
    // A maximized MDI sub window sets the mark of the main window's title
    // to its own and clears it when it is restored; the mark is the
    // project's.
    if (event->type() == QEvent::ModifiedChange && isWindowModified() != projectModified()) {
        setWindowModified(projectModified());
    }
}

// The end

void MainWindow::terminate()
{
    discardProject();
    close();
}

void MainWindow::requestTermination() { impl_->terminationRequested = true; }

bool MainWindow::terminationRequested() const { return impl_->terminationRequested; }

void MainWindow::closeEvent(QCloseEvent* event)
{
    bool closed = false;
    if (!impl_->busySaving && !impl_->busyOpening) {
        mvc::util::ErrorReport::guard(this, [&] { closed = closeProject(); });
    } else if (impl_->busyOpening) {
        // Put off, and said so.
        statusBar()->showMessage(tr("The editor is busy opening a file; close it once that is done."));
    }
    if (closed) {
        event->accept();
    } else {
        event->ignore();
    }
}

// Commands of the project's window and dialogs

void MainWindow::exportCommonMPGrid()
{
    mvc::util::ErrorReport::guard(this, [this] {
        auto w = impl_->project ? dynamic_cast<EditModeMainWindow*>(impl_->project->projectWindow()) : nullptr;
        if (w) {
            w->exportCommonMPGrid();
        }
    });
}

void MainWindow::exportLandXml()
{
    mvc::util::ErrorReport::guard(this, [this] {
        auto w = impl_->project ? dynamic_cast<EditModeMainWindow*>(impl_->project->projectWindow()) : nullptr;
        if (w) {
            w->exportLandXml();
        }
    });
}

void MainWindow::calculateSoilVolumeDialog()
{
    mvc::util::ErrorReport::guard(this, [this] {
        auto w = impl_->project ? dynamic_cast<EditModeMainWindow*>(impl_->project->projectWindow()) : nullptr;
        if (!w) {
            return;
        }
        auto dialog = new CalculateSoilVolumeDialog(w);
        dialog->setModal(true);
        connect(dialog, &QDialog::rejected, dialog, &CalculateSoilVolumeDialog::deleteMe);
        dialog->show();
    });
}

void MainWindow::fillAddMenu(QMenu* menu)
{
    if (!impl_->project) {
        return;
    }
    QWidget* window = impl_->project->projectWindow();
    if (auto c = dynamic_cast<CreateModeMainWindow*>(window)) {
        c->appendAddActionsToMenu(menu);
    } else if (auto e = dynamic_cast<EditModeMainWindow*>(window)) {
        e->appendAddActionsToMenu(menu);
    }
}

void MainWindow::openWorkFolder()
{
    if (impl_->project) {
        impl_->project->openWorkFolder();
    }
}

void MainWindow::showProjectPropertyDialog()
{
    mvc::util::ErrorReport::guard(this, [this] {
        if (!impl_->project) {
            return;
        }
        ProjectPropertyEditDialog dialog(this);
        dialog.setWidget(impl_->project->projectFile()->property()->createEditWidget());
        dialog.exec();
    });
}

void MainWindow::showPreferenceDialog()
{
    mvc::util::ErrorReport::guard(this, [this] {
        PreferenceDialog dialog(nullptr);
        if (dialog.exec() == QDialog::Accepted) {
            emit preferenceChanged();
        }
    });
}

void MainWindow::enterModelessDialogMode()
{
    menuBar()->setEnabled(false);
    impl_->actionManager->mainToolBar()->setEnabled(false);
}

void MainWindow::exitModelessDialogMode()
{
    menuBar()->setEnabled(true);
    impl_->actionManager->mainToolBar()->setEnabled(true);
}

} // namespace landforge
