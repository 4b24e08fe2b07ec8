/*
 * Builds the main window's actions, menus and toolbar and keeps them in step with the project and
 * the active window. What a menu lists depends on the mode and the developers setting, and is
 * rebuilt from full lists; what is enabled comes from a table with one column per project state.
 * The two are separate, so the mode has to be set before a project is reported open. A third
 * layer, run when the active window changes, rebinds view, dock and dialog actions to that window
 * and overrides some of the table's results. Menus and toolbar share the same action objects, so
 * enabling one changes it in both places.
 */
#include "mainwindow/MainWindowActionManager.h"

#include "birdeye/BirdEyeMainWindow.h"

#include "mainwindow/MainWindow.h"
#include "mainwindow/MiscDialogs.h"
#include "preferences/Settings.h"

#include "mvc/core/ObjectBrowser.h"
#include "mvc/core/View.h"
#include "mvc/window/ProjectMdiArea.h"
#include "mvc/window/WindowInterfaces.h"

#include <QAction>
#include <QDockWidget>

#include "molds/MoldsContainerBrowser.h"
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSignalMapper>
#include <QStatusBar>
#include <QUndoStack>

#include <algorithm>

namespace landforge {

// The window must already have its undo stack, dialog manager and status bar, because the menu
// code takes them from it. Nothing here applies the enable table; that first happens when a
// project is reported open or closed.
MainWindowActionManager::MainWindowActionManager(MainWindow* mainWindow)
    : QObject(mainWindow), m_mainWindow(mainWindow), m_menuBar(new QMenuBar(mainWindow)),
      m_windowMapper(new QSignalMapper(this))
{
    // The order matters: the table filled at the end of createOtherMenus points to file menu
    // actions, and the toolbar and the setup calls use actions made by both create methods.
    createFileMenu();
    createOtherMenus();
    setupMenuBar();
    buildToolBar();
    setupFileMenu();
    setupViewMenu();
    setupToolMenu();
    connect(m_windowMapper, &QSignalMapper::mappedWidget, this, &MainWindowActionManager::activateWindow);
    connect(m_mainWindow, &MainWindow::preferenceChanged, this, &MainWindowActionManager::setDevelopersOnlyVisibility);
}

MainWindowActionManager::~MainWindowActionManager() = default;

QMenuBar* MainWindowActionManager::menuBar() const { return m_menuBar; }
ToolBar* MainWindowActionManager::mainToolBar() const { return m_mainToolBar; }
QMenu* MainWindowActionManager::recentProjectsMenu() const { return m_menus.recentProjects; }
MainWindowActionManager::Mode MainWindowActionManager::mode() const { return m_mode; }

// The action belongs to this manager, not to the menu that shows it, so it survives when a menu is
// cleared or refilled. A null icon leaves the action with text only.
QAction* MainWindowActionManager::makeAction(const QString& text, const char* icon)
{
    auto action = new QAction(text, this);
    if (icon) {
        action->setIcon(QIcon(QLatin1String(icon)));
    }
    return action;
}

// Each call makes a new action. setMenuActions deletes the separators of a menu when it refills
// it, so a separator must not be put into two menus or kept across a refill.
QAction* MainWindowActionManager::separator()
{
    auto action = new QAction(this);
    action->setSeparator(true);
    return action;
}

void MainWindowActionManager::createFileMenu()
{
    Actions& a = m_actions;
    MainWindow* w = m_mainWindow;
    m_menus.file = new QMenu(tr("&File"), m_menuBar);
    a.newProject = makeAction(tr("New Project"), ":/images/iconNew.png");
    a.newProject->setShortcut(QKeySequence(tr("Ctrl+N")));
    connect(a.newProject, &QAction::triggered, w, &MainWindow::newCreateProject);
    a.open = makeAction(tr("Open"), ":/images/iconOpen.png");
    a.open->setShortcut(QKeySequence(tr("Ctrl+O")));
    a.open->setStatusTip(tr("Open Project files"));
    // openProject also has an overload that takes a file name, so the one without arguments has to
    // be picked explicitly.
    connect(a.open, &QAction::triggered, w, QOverload<>::of(&MainWindow::openProject));
    a.save = makeAction(tr("Save"), ":/images/iconSave.png");
    a.save->setShortcut(QKeySequence(tr("Ctrl+S")));
    connect(a.save, &QAction::triggered, w, &MainWindow::saveProject);
    a.saveAs = makeAction(tr("Save As"));
    connect(a.saveAs, &QAction::triggered, w, &MainWindow::saveProjectAs);
    a.saveAsEdit = makeAction(tr("Save as Edit mode project"));
    connect(a.saveAsEdit, &QAction::triggered, w, &MainWindow::saveProjectAsEdit);
    a.openWorkDirectory = makeAction(tr("Open Work Directory"));
    connect(a.openWorkDirectory, &QAction::triggered, w, &MainWindow::openWorkFolder);
    a.property = makeAction(tr("Property"), ":/libs/guimisc/images/iconProperty.png");
    // The slot is private in MainWindow, so a member pointer would not compile here; the string
    // form finds it by name at run time. A renamed slot therefore gives only a run-time warning.
    connect(a.property, SIGNAL(triggered()), w, SLOT(showProjectPropertyDialog()));
    m_menus.importMenu = new QMenu(tr("Import", "in file menu"), m_menus.file);
    m_menus.importMenu->setIcon(QIcon(QStringLiteral(":/libs/guimisc/images/iconImport.png")));
    // Filled each time it is about to open, so its content cannot go stale between mode changes.
    connect(m_menus.importMenu, &QMenu::aboutToShow, this, &MainWindowActionManager::setupImportMenu);
    a.importBackgroundImage = makeAction(tr("Background Image"));
    m_menus.exportMenu = new QMenu(tr("Export"), m_menus.file);
    m_menus.exportMenu->setIcon(QIcon(QStringLiteral(":/libs/guimisc/images/iconExport.png")));
    connect(m_menus.exportMenu, &QMenu::aboutToShow, this, &MainWindowActionManager::setupExportMenu);
    a.exportCommonMP = makeAction(tr("CommonMP Grid data"));
    connect(a.exportCommonMP, &QAction::triggered, w, &MainWindow::exportCommonMPGrid);
    a.exportLandXml = makeAction(tr("LandXML"));
    connect(a.exportLandXml, &QAction::triggered, w, &MainWindow::exportLandXml);
    m_menus.recentProjects = new QMenu(tr("Recent Projects"), m_menus.file);
    connect(m_menus.recentProjects, &QMenu::aboutToShow, w, &MainWindow::setupRecentProjectsMenu);
    a.showStartPage = makeAction(tr("Show Start Page"));
    connect(a.showStartPage, &QAction::triggered, w, &MainWindow::openStartDialog);
    a.exit = makeAction(tr("Exit"));
    // Exit closes the window like its close button does, so MainWindow::closeEvent runs in both
    // cases.
    connect(a.exit, &QAction::triggered, w, &QWidget::close);
}

void MainWindowActionManager::createOtherMenus()
{
    Actions& a = m_actions;
    MainWindow* w = m_mainWindow;

    m_menus.edit = new QMenu(tr("&Edit"), m_menuBar);
    // The action made by the stack follows it: its text names the next command and its enabled
    // state changes with what can be undone. That is why the undo and redo rows of the table can
    // be all zero.
    a.undo = w->undoStack()->createUndoAction(this, QString());
    a.undo->setIcon(QIcon(QStringLiteral(":/images/iconUndo.png")));
    a.undo->setShortcut(QKeySequence(tr("Ctrl+Z")));
    // With application scope the keys also work while another window of the program has the focus,
    // not just the main window.
    a.undo->setShortcutContext(Qt::ApplicationShortcut);
    a.redo = w->undoStack()->createRedoAction(this, QString());
    a.redo->setIcon(QIcon(QStringLiteral(":/images/iconRedo.png")));
    a.redo->setShortcut(QKeySequence(tr("Ctrl+Y")));
    a.redo->setShortcutContext(Qt::ApplicationShortcut);
    m_menus.addImport = new QMenu(tr("Add/Import"), m_menus.edit);
    connect(m_menus.addImport, &QMenu::aboutToShow, this, &MainWindowActionManager::setupAddMenu);
    m_menus.edit->addAction(a.undo);
    m_menus.edit->addAction(a.redo);
    m_menus.edit->addMenu(m_menus.addImport);

    m_menus.view = new QMenu(tr("&View"), m_menuBar);
    connect(m_menus.view, &QMenu::aboutToShow, this, &MainWindowActionManager::updateWindowList);
    m_menus.toolbar = new QMenu(tr("Toolbar"), m_menus.view);
    a.mainToolbar = makeAction(tr("Main Toolbar"));
    a.mainToolbar->setCheckable(true);
    a.mainToolbar->setChecked(true);
    m_menus.toolbar->addAction(a.mainToolbar);
    a.objectBrowser = makeAction(tr("Object Browser"));
    a.objectBrowser->setCheckable(true);
    a.moldBrowser = makeAction(tr("Mold Browser"));
    a.moldBrowser->setCheckable(true);
    a.statusBar = makeAction(tr("Status Bar"));
    a.statusBar->setCheckable(true);
    a.statusBar->setChecked(true);
    // triggered comes from the user's choice and not from setChecked, so code can correct the
    // check mark without showing or hiding the bar.
    connect(a.statusBar, &QAction::triggered, w->statusBar(), &QWidget::setVisible);
    a.backgroundColor = makeAction(tr("Background Color"), ":/libs/guibase/images/iconColor.png");
    a.zScale = makeAction(tr("Z-direction Scale"));
    a.tileWindows = makeAction(tr("Tile Windows"));
    a.focusMainWindow = makeAction(tr("Focus Main Window"), ":/images/iconMainWindow.png");
    connect(a.focusMainWindow, &QAction::triggered, w, &MainWindow::focusProjectMainWindow);
    a.birdEyeWindow = makeAction(tr("Bird's Eye Window"), ":/images/iconVis3D.png");
    connect(a.birdEyeWindow, &QAction::triggered, w, &MainWindow::focusBirdEyeWindow);

    m_menus.cameraControl = new QMenu(tr("Camera Control"), m_menuBar);
    a.fit = makeAction(tr("Fit"), ":/images/iconViewFit.png");
    a.resetRotation = makeAction(tr("Reset Rotation"), ":/images/iconViewRotateReset.png");
    a.rotate90 = makeAction(tr("Rotate 90"), ":/images/iconViewRotate90.png");
    a.xyPlane = makeAction(tr("XY Plane"), ":/images/iconViewXY.png");
    a.yzPlane = makeAction(tr("YZ Plane"), ":/images/iconViewYZ.png");
    a.xzPlane = makeAction(tr("XZ Plane"), ":/images/iconViewXZ.png");
    a.moveLeft = makeAction(tr("Move Left"), ":/images/iconViewMoveLeft.png");
    a.moveRight = makeAction(tr("Move Right"), ":/images/iconViewMoveRight.png");
    a.moveUp = makeAction(tr("Move Up"), ":/images/iconViewMoveUp.png");
    a.moveDown = makeAction(tr("Move Down"), ":/images/iconViewMoveDown.png");
    a.zoomIn = makeAction(tr("Zoom In"), ":/images/iconViewZoomIn.png");
    a.zoomOut = makeAction(tr("Zoom Out"), ":/images/iconViewZoomOut.png");
    a.zoomInX = makeAction(tr("Zoom In in X Direction"), ":/images/iconViewZoomInX.png");
    a.zoomOutX = makeAction(tr("Zoom Out in X Direction"), ":/images/iconViewZoomOutX.png");
    a.zoomInY = makeAction(tr("Zoom In in Y Direction"), ":/images/iconViewZoomInY.png");
    a.zoomOutY = makeAction(tr("Zoom Out in Y Direction"), ":/images/iconViewZoomOutY.png");
    // Reparenting hands these actions from the manager to the camera menu, so they are destroyed
    // with it. Clearing that menu could delete the ones shown in no other widget, unlike the
    // actions the manager owns.
    for (QAction* c : {a.fit, a.resetRotation, a.rotate90, a.xyPlane, a.yzPlane, a.xzPlane, a.moveLeft, a.moveRight,
                       a.moveUp, a.moveDown, a.zoomIn, a.zoomOut, a.zoomInX, a.zoomOutX, a.zoomInY, a.zoomOutY}) {
        c->setParent(m_menus.cameraControl);
        m_menus.cameraControl->addAction(c);
    }

    m_menus.tool = new QMenu(tr("&Tool"), m_menuBar);
    a.soilVolume = makeAction(tr("Calculate Soil Volume"));
    // A private slot again, hence the connection by name.
    connect(a.soilVolume, SIGNAL(triggered()), w, SLOT(calculateSoilVolumeDialog()));
    a.drawLines = makeAction(tr("Draw lines and points"));
    connect(a.drawLines, &QAction::triggered, w->dialogManager(),
            &MainWindowMiscDialogManager::showDrawAuxiliaryDialog);

    m_menus.option = new QMenu(tr("&Option"), m_menuBar);
    a.preferences = makeAction(tr("Preferences"));
    connect(a.preferences, SIGNAL(triggered()), w, SLOT(showPreferenceDialog()));
    m_menus.option->addAction(a.preferences);
    m_menus.option->addSeparator();

    m_menus.help = new QMenu(tr("&Help"), m_menuBar);
    a.mouseHint = makeAction(tr("Mouse Hint"), ":/images/iconMouseHelp.png");
    connect(a.mouseHint, &QAction::triggered, w->dialogManager(), &MainWindowMiscDialogManager::showMouseHelpDialog);
    a.about = makeAction(tr("About"));
    connect(a.about, &QAction::triggered, w->dialogManager(), &MainWindowMiscDialogManager::showAboutDialog);
    m_menus.help->addAction(a.mouseHint);
    m_menus.help->addSeparator();
    m_menus.help->addAction(a.about);

    // The enable table: create, edit, no project.
    const Menus& m = m_menus;
    // One row per action, and a menu's own action greys the whole menu. For example saveAsEdit, 1
    // 0 0, is enabled only while a create-mode project is open, and soilVolume, 0 1 0, only in
    // edit mode. A zero is not final: the undo stack switches undo and redo, and
    // handleActiveWindowChanged switches backgroundColor, zScale and the two browsers according to
    // the active window. An action without a row, such as exportLandXml, is left alone by
    // updateActionStatus.
    m_table = {
        {m.file->menuAction(), 1, 1, 1},
        {a.newProject, 1, 1, 1},
        {a.open, 1, 1, 1},
        {a.save, 1, 1, 0},
        {a.saveAs, 1, 1, 0},
        {a.saveAsEdit, 1, 0, 0},
        {a.openWorkDirectory, 1, 1, 1},
        {a.property, 1, 1, 0},
        {m.importMenu->menuAction(), 1, 1, 0},
        {a.importBackgroundImage, 1, 1, 0},
        {m.exportMenu->menuAction(), 1, 1, 0},
        {m.recentProjects->menuAction(), 1, 1, 1},
        {a.showStartPage, 1, 1, 1},
        {a.exit, 1, 1, 1},
        {m.edit->menuAction(), 1, 1, 0},
        {a.undo, 0, 0, 0},
        {a.redo, 0, 0, 0},
        {m.addImport->menuAction(), 1, 1, 0},
        {m.view->menuAction(), 1, 1, 0},
        {m.toolbar->menuAction(), 1, 1, 0},
        {a.mainToolbar, 1, 1, 0},
        {a.objectBrowser, 1, 1, 0},
        {a.moldBrowser, 0, 1, 0},
        {a.statusBar, 1, 1, 0},
        {a.backgroundColor, 0, 0, 0},
        {a.zScale, 0, 0, 0},
        {a.tileWindows, 0, 0, 0},
        {a.focusMainWindow, 1, 1, 0},
        {a.birdEyeWindow, 1, 1, 0},
        {m.cameraControl->menuAction(), 0, 0, 0},
        {a.fit, 1, 1, 0},
        {a.resetRotation, 1, 1, 0},
        {a.rotate90, 1, 1, 0},
        {a.xyPlane, 0, 0, 0},
        {a.yzPlane, 0, 0, 0},
        {a.xzPlane, 0, 0, 0},
        {a.moveLeft, 1, 1, 0},
        {a.moveRight, 1, 1, 0},
        {a.moveUp, 1, 1, 0},
        {a.moveDown, 1, 1, 0},
        {a.zoomIn, 1, 1, 0},
        {a.zoomOut, 1, 1, 0},
        {a.zoomInX, 0, 0, 0},
        {a.zoomOutX, 0, 0, 0},
        {a.zoomInY, 0, 0, 0},
        {a.zoomOutY, 0, 0, 0},
        {m.option->menuAction(), 1, 1, 1},
        {a.preferences, 1, 1, 1},
        {m.tool->menuAction(), 1, 1, 0},
        {a.soilVolume, 0, 1, 0},
        {a.drawLines, 1, 1, 0},
        {m.help->menuAction(), 1, 1, 1},
        {a.mouseHint, 1, 1, 1},
        {a.about, 1, 1, 1},
    };
}

void MainWindowActionManager::setupMenuBar()
{
    // Clearing only takes the entries out of the bar; the menus stay alive and go back in this
    // fixed order, so the method can be called again at any time.
    m_menuBar->clear();
    for (QMenu* menu : {m_menus.file, m_menus.edit, m_menus.view, m_menus.option, m_menus.tool, m_menus.help}) {
        m_menuBar->addMenu(menu);
    }
}

void MainWindowActionManager::buildToolBar()
{
    const Actions& a = m_actions;
    m_mainToolBar = new ToolBar(tr("Main ToolBar"), m_mainWindow);
    // QMainWindow's saveState and restoreState identify a toolbar by its object name, so a changed
    // name would no longer match a saved layout.
    m_mainToolBar->setObjectName(QStringLiteral("misc::MainWindowActionManager::m_mainToolBar"));
    m_mainToolBar->setAllowedAreas(Qt::TopToolBarArea);
    m_mainToolBar->setFloatable(false);
    // A null entry stands for a separator in the loop below.
    const std::vector<QAction*> entries = {a.open,
                                           a.save,
                                           nullptr,
                                           a.undo,
                                           a.redo,
                                           nullptr,
                                           a.fit,
                                           nullptr,
                                           a.resetRotation,
                                           a.rotate90,
                                           nullptr,
                                           a.xyPlane,
                                           a.yzPlane,
                                           a.xzPlane,
                                           nullptr,
                                           a.moveLeft,
                                           a.moveRight,
                                           a.moveUp,
                                           a.moveDown,
                                           nullptr,
                                           a.zoomIn,
                                           a.zoomOut,
                                           nullptr,
                                           a.zoomInX,
                                           a.zoomOutX,
                                           a.zoomInY,
                                           a.zoomOutY,
                                           nullptr,
                                           a.focusMainWindow,
                                           a.birdEyeWindow,
                                           nullptr,
                                           a.mouseHint};
    for (QAction* action : entries) {
        if (action) {
            m_mainToolBar->addAction(action);
        } else {
            m_mainToolBar->addSeparator();
        }
    }
    // The two connections keep the check mark and the toolbar in step without a loop: setChecked
    // emits toggled, not triggered, so a visibility change does not come back as a command.
    connect(a.mainToolbar, &QAction::triggered, m_mainToolBar, &QWidget::setVisible);
    connect(m_mainToolBar, &ToolBar::visibilityChanged, a.mainToolbar, &QAction::setChecked);
}

// Refills the menu from the full list minus what the mode and the developers setting hide. The
// order of the full list is kept, and actions that drop out are only removed from the menu, never
// deleted, since the table and the toolbar may still point to them.
void MainWindowActionManager::setMenuActions(QMenu* menu, const std::vector<QAction*>& all,
                                             const std::vector<QAction*>& hiddenInCreate,
                                             const std::vector<QAction*>& hiddenInEdit,
                                             const std::vector<QAction*>& developersOnly)
{
    const QList<QAction*> old = menu->actions();
    for (QAction* action : old) {
        menu->removeAction(action);
        // The callers make new separators for each refill, so the old ones would pile up under the
        // manager if they were not deleted here.
        if (action->isSeparator()) {
            delete action;
        }
    }
    std::vector<QAction*> shown = all;
    auto drop = [&shown](const std::vector<QAction*>& hidden) {
        for (QAction* h : hidden) {
            // Entries are matched by pointer. Dropping one can leave two separators side by side:
            // the file menu without openWorkDirectory has them before property. QMenu collapses
            // such neighbours by default.
            shown.erase(std::remove(shown.begin(), shown.end(), h), shown.end());
        }
    };
    // The tests are negative: the create list is hidden in whatever mode is not EditMode, and the
    // edit list in whatever mode is not CreateMode.
    if (m_mode != EditMode) {
        drop(hiddenInCreate);
    }
    if (m_mode != CreateMode) {
        drop(hiddenInEdit);
    }
    // Read anew at each refill, so a changed preference takes effect as soon as the menu is set up
    // again.
    if (!settings::readBool(QStringLiteral("developers/mode"), false)) {
        drop(developersOnly);
    }
    for (QAction* action : shown) {
        menu->addAction(action);
    }
}

void MainWindowActionManager::setupFileMenu()
{
    const Actions& a = m_actions;
    const Menus& m = m_menus;
    // The three short lists are, in order, hidden in create mode, hidden in edit mode and hidden
    // unless the developers setting is on.
    setMenuActions(m.file,
                   {a.newProject, a.open, a.save, a.saveAs, a.saveAsEdit, separator(), a.openWorkDirectory, separator(),
                    a.property, separator(), m.importMenu->menuAction(), m.exportMenu->menuAction(), separator(),
                    m.recentProjects->menuAction(), separator(), a.showStartPage, separator(), a.exit},
                   {}, {a.saveAsEdit}, {a.openWorkDirectory});
}

void MainWindowActionManager::setupViewMenu()
{
    const Actions& a = m_actions;
    // The member gets the new separator before setMenuActions deletes the old one, so it does not
    // keep pointing to a deleted action. It must stay last in the list, because updateWindowList
    // treats everything after it as window entries.
    m_windowListSeparator = separator();
    setMenuActions(m_menus.view,
                   {m_menus.toolbar->menuAction(), a.objectBrowser, a.moldBrowser, a.statusBar, separator(),
                    a.backgroundColor, a.zScale, separator(), a.tileWindows, m_windowListSeparator},
                   {a.moldBrowser}, {}, {});
}

// In edit mode with the developers setting off, the menu offers only soilVolume; in create mode
// with the setting on, only drawLines.
void MainWindowActionManager::setupToolMenu()
{
    const Actions& a = m_actions;
    setMenuActions(m_menus.tool, {a.soilVolume, separator(), a.drawLines}, {a.soilVolume}, {}, {a.drawLines});
}

// Changes what the menus list, not what is enabled. The enabled state follows at the next call of
// updateActionStatus, so call this before reporting the project open.
void MainWindowActionManager::setCreateMode()
{
    m_mode = CreateMode;
    setupFileMenu();
    setupViewMenu();
    setupToolMenu();
}

void MainWindowActionManager::setEditMode()
{
    m_mode = EditMode;
    setupFileMenu();
    setupViewMenu();
    setupToolMenu();
}

void MainWindowActionManager::handleCreateProjectOpen()
{
    m_projectOpen = true;
    updateActionStatus();
}

// Does the same as the create variant: the column is chosen by m_mode, not by which of the two is
// called. Without setEditMode first, an edit project would get the create column.
void MainWindowActionManager::handleEditProjectOpen()
{
    m_projectOpen = true;
    updateActionStatus();
}

// The mode and the menu contents stay as they were; only the table's third column now applies.
// Save, 1 1 0, goes grey while open, 1 1 1, remains usable.
void MainWindowActionManager::handleProjectClose()
{
    m_projectOpen = false;
    updateActionStatus();
}

// Writes every row, and so also overwrites what handleActiveWindowChanged set for the browsers,
// backgroundColor and zScale. After this call the active window has to be handled again for those
// actions to match it.
void MainWindowActionManager::updateActionStatus()
{
    for (const Row& row : m_table) {
        bool enabled = row.none;
        if (m_projectOpen) {
            enabled = m_mode == CreateMode ? row.create : row.edit;
        }
        row.action->setEnabled(enabled);
    }
}

void MainWindowActionManager::setupImportMenu()
{
    // QMenu::clear deletes only actions that the menu owns. This one belongs to the manager, so it
    // can be added again each time.
    m_menus.importMenu->clear();
    m_menus.importMenu->addAction(m_actions.importBackgroundImage);
}

void MainWindowActionManager::setupExportMenu()
{
    m_menus.exportMenu->clear();
    // In create mode the menu stays empty, although the table enables its entry in the file menu
    // in both modes.
    if (m_mode == EditMode) {
        m_menus.exportMenu->addAction(m_actions.exportCommonMP);
        m_menus.exportMenu->addAction(m_actions.exportLandXml);
    }
}

// The entries depend on the open project, so the main window supplies them each time the menu is
// about to open.
void MainWindowActionManager::setupAddMenu()
{
    m_menus.addImport->clear();
    m_mainWindow->fillAddMenu(m_menus.addImport);
}

// Runs just before the view menu opens: drops the entries after the window list separator and adds
// one for each sub window, so titles, icons and count are current.
void MainWindowActionManager::updateWindowList()
{
    QMenu* view = m_menus.view;
    const QList<QAction*> entries = view->actions();
    const int at = entries.indexOf(m_windowListSeparator);
    if (at >= 0) {
        for (int i = at + 1; i < entries.size(); ++i) {
            QAction* entry = entries.at(i);
            view->removeAction(entry);
            // The mapping goes before its action does, so the mapper holds no entry for a deleted
            // sender.
            m_windowMapper->removeMappings(entry);
            delete entry;
        }
    }
    // Creation order keeps a window's number the same when another one is activated; it shifts
    // only when an earlier window closes.
    const QList<QMdiSubWindow*> windows = m_mainWindow->mdiArea()->subWindowList(QMdiArea::CreationOrder);
    for (int i = 0; i < windows.size(); ++i) {
        const int n = i + 1;
        QMdiSubWindow* sub = windows.at(i);
        // Only the numbers 1 to 9 become a mnemonic key: the third window reads "&3 " plus its
        // title, the tenth "10 " plus its title.
        const QString text =
            QStringLiteral("%1%2 ").arg(n <= 9 ? QStringLiteral("&") : QString()).arg(n) + sub->windowTitle();
        auto entry = new QAction(sub->windowIcon(), text, view);
        entry->setEnabled(m_projectOpen);
        // The mapper looks up the sub window set for the sending action and passes it to
        // activateWindow, so one slot serves all entries.
        connect(entry, &QAction::triggered, m_windowMapper, QOverload<>::of(&QSignalMapper::map));
        m_windowMapper->setMapping(entry, sub);
        view->addAction(entry);
    }
}

void MainWindowActionManager::activateWindow(QWidget* w)
{
    if (!w) {
        return;
    }
    // Shown first, since a hidden widget cannot take the focus.
    w->show();
    w->setFocus(Qt::OtherFocusReason);
    if (auto sub = qobject_cast<QMdiSubWindow*>(w)) {
        m_mainWindow->mdiArea()->setActiveSubWindow(sub);
    }
}

// Only the file and tool menus have entries limited to developers, so the view menu needs no
// refill.
void MainWindowActionManager::setDevelopersOnlyVisibility()
{
    setupFileMenu();
    setupToolMenu();
}

// Fit and the other view actions are bound separately. Fit follows the active window, the
// bird's-eye view included, while zoom, rotate and move stay with the last two-dimensional view
// when a window without one becomes active.
void MainWindowActionManager::connectViewActions(QWidget* window)
{
    // "Fit" acts on the active window: the bird's-eye view frames its
    // surface, a two-dimensional view fits its model.
    auto birdEye = qobject_cast<BirdEyeMainWindow*>(window);
    auto withView = dynamic_cast<mvc::window::WindowWithViewI*>(window);
    if (birdEye) {
        // The stored connection is cut first so that Fit reaches one view only. A window that
        // matches neither case leaves Fit with its former target.
        disconnect(m_fitConnection);
        m_fitConnection = connect(m_actions.fit, &QAction::triggered, birdEye->view(), &BirdEyeView::fit);
    } else if (withView && withView->view()) {
        disconnect(m_fitConnection);
        m_fitConnection =
            connect(m_actions.fit, &QAction::triggered, withView->view(), QOverload<>::of(&mvc::core::View::fit));
    }
    if (!withView || !withView->view()) {
        return;
    }
    mvc::core::View* view = withView->view();
    // The actions are already connected to this view, as happens when the user returns to it from
    // a window without a view.
    if (view == m_boundView) {
        return;
    }
    const Actions& a = m_actions;
    const std::vector<std::pair<QAction*, void (mvc::core::View::*)()>> bindings = {
        {a.zoomIn, &mvc::core::View::zoomIn},
        {a.zoomOut, &mvc::core::View::zoomOut},
        {a.resetRotation, &mvc::core::View::resetRotation},
        {a.rotate90, &mvc::core::View::rotate90},
        {a.moveLeft, &mvc::core::View::moveLeft},
        {a.moveRight, &mvc::core::View::moveRight},
        {a.moveUp, &mvc::core::View::moveUp},
        {a.moveDown, &mvc::core::View::moveDown},
    };
    for (const auto& b : bindings) {
        // The check is needed beyond the first call: disconnect takes a null receiver as a
        // wildcard and would cut the action from all its receivers.
        if (m_boundView) {
            disconnect(b.first, &QAction::triggered, m_boundView.data(), nullptr);
        }
        connect(b.first, &QAction::triggered, view, b.second, Qt::UniqueConnection);
    }
    m_boundView = view;
}

// Ties a checkable action to the dock of the active window in both directions: the user's choice
// shows or hides the dock, and closing the dock clears the check mark. The caller keeps one
// connection list per action and passes the same one each time.
void MainWindowActionManager::bindDockAction(QAction* action, QWidget* dock,
                                             std::vector<QMetaObject::Connection>* connections)
{
    // Without this, the action would go on switching the dock of the window that was active
    // before.
    for (const QMetaObject::Connection& c : *connections) {
        disconnect(c);
    }
    connections->clear();
    auto d = qobject_cast<QDockWidget*>(dock);
    // A null dock ends here too, as qobject_cast returns null for it; the action is then greyed
    // and unchecked.
    if (!d) {
        action->setEnabled(false);
        action->setChecked(false);
        return;
    }
    action->setEnabled(true);
    action->setChecked(d->isVisible());
    connections->push_back(connect(action, &QAction::triggered, d, &QWidget::setVisible));
    connections->push_back(connect(d, &QDockWidget::visibilityChanged, action, &QAction::setChecked));
}

// Connects the action to a slot found by name, so a window type offers the command simply by
// declaring that slot and needs no common interface. The window must not be null.
void MainWindowActionManager::connectActionToWindow(QAction* action, QWidget* window, const char* slot,
                                                    QMetaObject::Connection* connection)
{
    disconnect(*connection);
    *connection = QMetaObject::Connection();
    // SLOT() puts one code character before the signature, so "1editZScale()" becomes
    // "editZScale()" for the lookup. Asking first avoids Qt's warning about a missing slot for
    // windows that lack it.
    const bool hasSlot = window->metaObject()->indexOfSlot(QMetaObject::normalizedSignature(slot + 1)) >= 0;
    if (hasSlot) {
        *connection = connect(action, SIGNAL(triggered()), window, slot);
    }
    // The action is enabled exactly when the connection exists, whatever the table says.
    action->setEnabled(static_cast<bool>(*connection));
}

void MainWindowActionManager::handleActiveWindowChanged(QWidget* window)
{
    // With no window active, as when the last one closes, the former bindings and enabled states
    // are left as they are.
    if (!window) {
        return;
    }
    connectViewActions(window);
    auto withBrowser = dynamic_cast<mvc::window::WindowWithObjectBrowserI*>(window);
    // dockWidget is a callable held by the interface and may be unset, so it is tested before it
    // is called. A window without the interface, without the callable or with a null dock ends up
    // the same: no browser to toggle.
    QWidget* browser = withBrowser && withBrowser->dockWidget ? withBrowser->dockWidget() : nullptr;
    bindDockAction(m_actions.objectBrowser, browser, &m_objectBrowserConnections);
    auto withMolds = dynamic_cast<mvc::window::WindowWithQDockWidgetI<MoldsContainerBrowser>*>(window);
    QWidget* molds = withMolds && withMolds->dockWidget ? withMolds->dockWidget() : nullptr;
    bindDockAction(m_actions.moldBrowser, molds, &m_moldBrowserConnections);
    connectActionToWindow(m_actions.backgroundColor, window, SLOT(editBackgroundColor()), &m_backgroundColorConnection);
    connectActionToWindow(m_actions.zScale, window, SLOT(editZScale()), &m_zScaleConnection);
    setupMenuBar();
}

} // namespace landforge
