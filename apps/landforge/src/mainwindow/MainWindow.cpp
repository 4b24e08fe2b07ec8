#include "mainwindow/MainWindow.h"

#include "birdeye/BirdEyeMainWindow.h"
#include "birdeye/BirdEyeView.h"
#include "edits/CalculateSoilVolumeDialog.h"
#include "images/BackgroundImageGroupItem.h"
#include "images/BackgroundImageItem.h"
#include "mainwindow/MainWindowActionManager.h"
#include "mainwindow/MiscDialogs.h"
#include "modewindows/CreateModeMainWindow.h"
#include "modewindows/EditModeMainWindow.h"
#include "preferences/PreferenceDialog.h"
#include "preferences/Settings.h"
#include "project/Project.h"
#include "project/ProjectFile.h"
#include "project/ProjectProperty.h"
#include "project/ProjectPropertyEditDialog.h"
#include "project/ProjectWorkspace.h"
#include "startpage/StartPage.h"
#include "tinitem/TinItem.h"
#include "tinitem/TinStlFiles.h"

#include "gdalimg/GdalImage.h"
#include "guimisc/ErrorMessage.h"
#include "guimisc/LastIODirectory.h"
#include "guimisc/StringSupport.h"
#include "guimisc/Termination.h"
#include "guimisc/WindowConfigurationManager.h"
#include "guimisc/WindowSupport.h"
#include "guimisc/restorer/CursorChanger.h"
#include "guimisc/widget/MousePositionWidget.h"
#include "guiproj/EllipseToPlaneProjectionPairBuilder.h"
#include "mvc/core/ObjectBrowserView.h"
#include "mvc/core/View.h"
#include "mvc/util/ErrorReport.h"
#include "mvc/window/ProjectMdiArea.h"
#include "mvc/window/WindowInterfaces.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDockWidget>
#include <QDomDocument>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMdiSubWindow>
#include <QResizeEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>

#include <vtkRenderWindow.h>

#include <algorithm>
#include <numeric>
#include <utility>

static void initLandforgeResources()
{
    Q_INIT_RESOURCE(landforge);
    Q_INIT_RESOURCE(landforgeimages);
}

namespace landforge {

namespace {

const char* const RECENT_PROJECTS = "general/recentprojects";
const int MAX_RECENT_PROJECTS = 10;

// Restores a flag when the scope ends.
class FlagRestorer {
public:
    FlagRestorer(bool* flag, bool value) : m_flag(flag), m_old(*flag) { *flag = value; }
    ~FlagRestorer() { *m_flag = m_old; }

private:
    bool* m_flag;
    bool m_old;
};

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

struct MainWindow::Impl {
    guimisc::widget::MousePositionWidget* mousePosition = nullptr;
    MainWindowMiscDialogManager* dialogManager = nullptr;
    QUndoStack* undoStack = nullptr;
    MainWindowActionManager* actionManager = nullptr;
    ProjectWorkspace* workspace = nullptr;
    Project* project = nullptr;
    QLocale locale;
    QPointer<QMdiSubWindow> lastActive;
    bool busySaving = false;
    mvc::proj::VersionNumber version;
    mvc::window::ProjectMdiArea* mdiArea = nullptr;
    QPointer<BirdEyeView> birdEyeView;
    QPointer<QMdiSubWindow> birdEyeSubWindow;
    bool birdEyeUpdatePending = false;
    std::unique_ptr<guimisc::WindowConfigurationManager> configurationManager;
    std::unique_ptr<guiproj::EllipseToPlaneProjectionPairBuilder> builder;
    // Set while a migration runs whose question the user has answered.
    bool migrationApproved = false;
    bool terminationRequested = false;
};

MainWindow::MainWindow(QWidget* parent) : ProjectMainWindowI(parent), impl_(new Impl)
{
    initLandforgeResources();
    setupStatusBar();
    impl_->dialogManager = new MainWindowMiscDialogManager(this);
    impl_->undoStack = new QUndoStack(this);
    connect(impl_->undoStack, &QUndoStack::cleanChanged, this, &MainWindow::updateWindowTitle);
    impl_->actionManager = new MainWindowActionManager(this);
    impl_->workspace = new ProjectWorkspace(this);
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
    const QString name =
        impl_->project->filename().isEmpty() ? tr("Untitled") : QFileInfo(impl_->project->filename()).fileName();
    // "[*]" shows where the window system marks unsaved changes.
    setWindowTitle(tr("%1 - Kelpa %2").arg(name + QStringLiteral("[*]"), version));
    setWindowModified(impl_->project->projectFile()->isModified());
}

// Projects

void MainWindow::createCreateModeProject()
{
    const QString folder = mvc::proj::Project::newWorkfolderName(impl_->workspace->workspace().absolutePath());
    impl_->project = new CreateModeProject(folder, this);
    connect(this, &MainWindow::preferenceChanged, impl_->project, &Project::updateElevationColorMapper);
    impl_->project->projectFile()->setProjectVersion(impl_->version);
}

void MainWindow::createEditModeProject()
{
    const QString folder = mvc::proj::Project::newWorkfolderName(impl_->workspace->workspace().absolutePath());
    impl_->project = new EditModeProject(folder, this);
    connect(this, &MainWindow::preferenceChanged, impl_->project, &Project::updateElevationColorMapper);
    impl_->project->projectFile()->setProjectVersion(impl_->version);
}

void MainWindow::connectProjectSignals()
{
    connect(impl_->project->projectFile(), &ProjectFile::offsetUpdated, impl_->mousePosition,
            &guimisc::widget::MousePositionWidget::setOffset);
    connect(this, &MainWindow::preferenceChanged, this, &MainWindow::setMousePositionPrecision, Qt::UniqueConnection);
    connect(impl_->project->projectFile(), &mvc::proj::ProjectFile::modifiedChanged, this,
            &MainWindow::updateWindowTitle);
}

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

void MainWindow::newCreateProject()
{
    mvc::util::ErrorReport::guard(this, [this] {
        if (!closeProject()) {
            return;
        }
        createCreateModeProject();
        impl_->actionManager->setCreateMode();
        connectProjectSignals();
        showProjectWindow(false);
    });
}

void MainWindow::newEditProject()
{
    mvc::util::ErrorReport::guard(this, [this] {
        if (!closeProject()) {
            return;
        }
        createEditModeProject();
        impl_->actionManager->setEditMode();
        connectProjectSignals();
        showProjectWindow(true);
    });
}

void MainWindow::openProject()
{
    mvc::util::ErrorReport::guard(this, [this] {
        const QString filter = tr("Kelpa project file (*.%1 *.%2 *.%3)")
                                   .arg(QStringLiteral("cklp"), QStringLiteral("eklp"), QStringLiteral("stl"));
        const QString file =
            QFileDialog::getOpenFileName(this, tr("Open Kelpa project file"), guimisc::LastIODirectory::get(), filter);
        if (!file.isEmpty()) {
            openProject(file);
        }
    });
}

void MainWindow::openProject(QString filename)
{
    bool opened = false;
    const bool ok = mvc::util::ErrorReport::guard(this, [&] {
        openProjectFile(filename);
        opened = true;
    });
    if (!ok && impl_->project) {
        // What the failed open made goes without a question.
        discardProject();
    }
    Q_UNUSED(opened);
}

QString MainWindow::openingFailed(const QString& filename, const QString& reason) const
{
    // The files of the project are unpacked into a work folder the user
    // never chose: they are named as entries of the file the user opened.
    QString text = reason;
    const QString folder = QDir(impl_->project->workFolder()).absolutePath();
    for (const QString& prefix : {folder + QLatin1Char('/'), QDir::toNativeSeparators(folder) + QDir::separator()}) {
        text.replace(prefix, QString());
    }
    // A message that names the opened file already stands as it is.
    const QString name = QDir::toNativeSeparators(filename);
    if (text.contains(name)) {
        return text;
    }
    return tr("Opening %1 failed.\n%2").arg(name, text);
}

void MainWindow::openProjectFile(const QString& filename)
{
    if (!QFileInfo::exists(filename)) {
        QMessageBox::warning(this, tr("Warning"), tr("Project file %1 does not exists.").arg(filename));
        removeFromRecentProjects(filename);
        return;
    }
    if (!closeProject()) {
        return;
    }
    guimisc::restorer::CursorChanger cursor(this, Qt::WaitCursor);

    if (QFileInfo(filename).suffix() == QLatin1String("stl")) {
        newEditProject();
        auto window = impl_->project ? dynamic_cast<EditModeMainWindow*>(impl_->project->projectWindow()) : nullptr;
        if (!window) {
            return;
        }
        tin::core::Tin tin;
        try {
            TinImporter importer(impl_->project);
            tin = importer.importTin(filename);
        } catch (const std::exception& e) {
            QMessageBox::critical(this, tr("Error"), QString::fromUtf8(e.what()));
            discardProject();
            return;
        }
        window->setBaseTinAndTin(tin);
        window->view()->fit();
        return;
    }

    const bool editMode = QFileInfo(filename).suffix() != QLatin1String("cklp");
    if (editMode) {
        createEditModeProject();
        impl_->actionManager->setEditMode();
    } else {
        createCreateModeProject();
        impl_->actionManager->setCreateMode();
    }
    connectProjectSignals();
    QCoreApplication::processEvents();

    if (!impl_->project->unzipFrom(filename)) {
        discardProject();
        return;
    }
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

void MainWindow::openRecentProject()
{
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
        switch (dialog.choice()) {
        case 0: newCreateProject(); break;
        case 1: newEditProject(); break;
        case 2: openProject(dialog.filename()); break;
        case 3: openProject(); break;
        default: break;
        }
    });
}

bool MainWindow::askSaveIfModified(const QString& question)
{
    if (!impl_->project || !impl_->project->projectFile()->isModified() || impl_->terminationRequested) {
        return true;
    }
    const auto answer = QMessageBox::warning(
        this, tr("Warning"), question, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel);
    if (answer == QMessageBox::Yes) {
        return saveProject();
    }
    return answer == QMessageBox::No;
}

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
    impl_->undoStack->clear();
    impl_->undoStack->setClean();
    // The bird's-eye window goes with the others and no longer follows the
    // project while they close.
    impl_->birdEyeView.clear();
    impl_->birdEyeSubWindow.clear();
    impl_->mdiArea->closeAllSubWindows();
    impl_->lastActive.clear();
    impl_->actionManager->handleProjectClose();
    delete impl_->project;
    impl_->project = nullptr;
    updateWindowTitle();
}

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
    if (!impl_->busySaving) {
        mvc::util::ErrorReport::guard(this, [&] { closed = closeProject(); });
    }
    if (closed) {
        event->accept();
    } else {
        event->ignore();
    }
}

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
        ok = saveProjectTo(impl_->project, name);
        updateWindowTitle();
        if (ok) {
            addToRecentProjects(name);
        }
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
        ok = saveProjectTo(impl_->project, file);
        updateWindowTitle();
        if (ok) {
            addToRecentProjects(file);
        }
    });
    return ok;
}

bool MainWindow::saveProjectTo(Project* project, const QString& filename)
{
    guimisc::restorer::CursorChanger cursor(this, Qt::WaitCursor);
    FlagRestorer busy(&impl_->busySaving, true);
    const bool wasModified = project->projectFile()->isModified();
    // The project names the file and the reason of a failure in its own
    // message box.
    if (!project->save()) {
        return false;
    }
    if (!project->zipTo(filename)) {
        // "project.xml" was written, but the project file was not: the
        // changes are still unsaved.
        project->projectFile()->setModified(wasModified);
        return false;
    }
    project->setFilename(filename);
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

    Project* old = impl_->project;
    const bool wasModified = old->projectFile()->isModified();
    if (impl_->migrationApproved) {
        // The user has answered the save question: the old project closes
        // without asking again.
        old->projectFile()->setModified(false);
    }
    newEditProject();
    if (impl_->project == old) {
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
    const bool ok = saveProjectTo(impl_->project, filename);
    updateWindowTitle();
    if (ok) {
        addToRecentProjects(filename);
    }
    return ok;
}

// Recent projects

void MainWindow::addToRecentProjects(const QString& filename)
{
    QSettings settings;
    QStringList list = settings.value(QLatin1String(RECENT_PROJECTS)).toStringList();
    list.removeAll(filename);
    list.prepend(filename);
    while (list.size() > MAX_RECENT_PROJECTS) {
        list.removeLast();
    }
    settings.setValue(QLatin1String(RECENT_PROJECTS), list);
}

void MainWindow::removeFromRecentProjects(const QString& filename)
{
    QSettings settings;
    QStringList list = settings.value(QLatin1String(RECENT_PROJECTS)).toStringList();
    list.removeAll(filename);
    while (list.size() > MAX_RECENT_PROJECTS) {
        list.removeLast();
    }
    settings.setValue(QLatin1String(RECENT_PROJECTS), list);
}

void MainWindow::setupRecentProjectsMenu()
{
    QMenu* menu = impl_->actionManager->recentProjectsMenu();
    const QList<QAction*> old = menu->actions();
    menu->clear();
    qDeleteAll(old);
    const QStringList list = QSettings().value(QLatin1String(RECENT_PROJECTS)).toStringList();
    for (int i = 0; i < std::min(list.size(), MAX_RECENT_PROJECTS); ++i) {
        auto action = new QAction(QStringLiteral("&%1 %2").arg(i + 1).arg(QDir::toNativeSeparators(list.at(i))), menu);
        action->setData(list.at(i));
        connect(action, &QAction::triggered, this, &MainWindow::openRecentProject);
        menu->addAction(action);
    }
}

// Windows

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
            // The view follows every change of the TINs it shows.
            for (ReadOnlyTinItem* item : {items.first, items.second}) {
                connect(item, &ReadOnlyTinItem::tinReplaced, this, &MainWindow::scheduleBirdEyeUpdate);
                connect(item, &ReadOnlyTinItem::tinChanged, this, &MainWindow::scheduleBirdEyeUpdate);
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
