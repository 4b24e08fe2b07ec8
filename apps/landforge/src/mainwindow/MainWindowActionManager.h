/*
 * Declares the object through which the main window reaches its commands. The main window reports
 * two things to it: which inner window is active, through handleActiveWindowChanged, and which
 * kind of project has opened, through one of the two open handlers. When a project opens,
 * activation is reported before the kind. The mode, the action table and the stored connections
 * carry the state between these calls.
 */
#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <vector>

class QAction;
class QMenu;
class QMenuBar;
class QSignalMapper;

namespace mvc {
namespace core {
class View;
}
} // namespace mvc

namespace landforge {

class MainWindow;
class ToolBar;

// Builds the main window's menus, tool bar and actions, shows and enables
// them by project mode and developers mode, and binds the camera actions,
// the dock entries and the window list to the active project window.
class MainWindowActionManager : public QObject {
    Q_OBJECT

public:
    enum Mode { NoMode = 0, CreateMode = 1, EditMode = 2 };

    // Every action the manager makes, for the main window and the tests.
    struct Actions {
        QAction* newProject;
        QAction* open;
        QAction* save;
        QAction* saveAs;
        QAction* saveAsEdit;
        QAction* openWorkDirectory;
        QAction* property;
        QAction* importBackgroundImage;
        QAction* exportCommonMP;
        QAction* exportLandXml;
        QAction* showStartPage;
        QAction* exit;
        QAction* undo;
        QAction* redo;
        QAction* mainToolbar;
        QAction* objectBrowser;
        QAction* moldBrowser;
        QAction* statusBar;
        QAction* backgroundColor;
        QAction* zScale;
        QAction* tileWindows;
        QAction* focusMainWindow;
        QAction* birdEyeWindow;
        QAction* fit;
        QAction* resetRotation;
        QAction* rotate90;
        QAction* xyPlane;
        QAction* yzPlane;
        QAction* xzPlane;
        QAction* moveLeft;
        QAction* moveRight;
        QAction* moveUp;
        QAction* moveDown;
        QAction* zoomIn;
        QAction* zoomOut;
        QAction* zoomInX;
        QAction* zoomOutX;
        QAction* zoomInY;
        QAction* zoomOutY;
        QAction* preferences;
        QAction* soilVolume;
        QAction* drawLines;
        QAction* mouseHint;
        QAction* about;
    };
    struct Menus {
        QMenu* file;
        QMenu* importMenu;
        QMenu* exportMenu;
        QMenu* recentProjects;
        QMenu* edit;
        QMenu* addImport;
        QMenu* view;
        QMenu* toolbar;
        QMenu* cameraControl;
        QMenu* option;
        QMenu* tool;
        QMenu* help;
    };

    explicit MainWindowActionManager(MainWindow* mainWindow);
    ~MainWindowActionManager() override;

    QMenuBar* menuBar() const;
    // The main window takes this bar's size hint as the minimum height of a project's operation
    // tool bar, so the bar must exist before a project window is laid out.
    ToolBar* mainToolBar() const;
    QMenu* recentProjectsMenu() const;
    Mode mode() const;
    // The reference is const but the pointers lead to mutable actions: a caller can trigger or
    // alter an action, not replace it.
    const Actions& actions() const { return m_actions; }
    const Menus& menus() const { return m_menus; }

    void setCreateMode();
    void setEditMode();
    // Gets the widget inside the MDI sub window, not the sub window itself, and null when none is
    // active. The bird's-eye window arrives here too, so the widget need not be a project window.
    // The call comes before the window's saved configuration is restored.
    void handleActiveWindowChanged(QWidget* window);

public slots:
    // Reached for a new create project and for a loaded file with the suffix cklp.
    void handleCreateProjectOpen();
    // Reached for every other suffix that opens: an stl file, for example, becomes an edit
    // project.
    void handleEditProjectOpen();
    void handleProjectClose();
    void setupImportMenu();
    void setupExportMenu();
    void setupAddMenu();
    void updateWindowList();
    void activateWindow(QWidget* w);
    void setDevelopersOnlyVisibility();

private:
    // One flag for each Mode value, but in another order than the enum, which starts with NoMode.
    // In a positional initializer, true, false, false after the action means create mode only.
    struct Row {
        QAction* action;
        bool create;
        bool edit;
        bool none;
    };

    void createFileMenu();
    void createOtherMenus();
    void buildToolBar();
    void setupMenuBar();
    void setupFileMenu();
    void setupViewMenu();
    void setupToolMenu();
    void setMenuActions(QMenu* menu, const std::vector<QAction*>& all, const std::vector<QAction*>& hiddenInCreate,
                        const std::vector<QAction*>& hiddenInEdit, const std::vector<QAction*>& developersOnly);
    void updateActionStatus();
    void connectViewActions(QWidget* window);
    void bindDockAction(QAction* action, QWidget* dock, std::vector<QMetaObject::Connection>* connections);
    // The slot is named by a string, so a wrong name still compiles and shows only when the
    // connection is attempted at run time.
    void connectActionToWindow(QAction* action, QWidget* window, const char* slot, QMetaObject::Connection* connection);
    QAction* separator();
    QAction* makeAction(const QString& text, const char* icon = nullptr);

    MainWindow* m_mainWindow;
    QMenuBar* m_menuBar;
    Actions m_actions;
    Menus m_menus;
    QAction* m_windowListSeparator = nullptr;
    QSignalMapper* m_windowMapper;
    ToolBar* m_mainToolBar;
    Mode m_mode = NoMode;
    bool m_projectOpen = false;
    std::vector<Row> m_table;
    // Becomes null by itself when the view is destroyed, so a closed window leaves no dangling
    // pointer here.
    QPointer<mvc::core::View> m_boundView;
    // The handles allow exactly these connections to be undone, without touching others on the
    // same action or dock.
    std::vector<QMetaObject::Connection> m_objectBrowserConnections;
    std::vector<QMetaObject::Connection> m_moldBrowserConnections;
    QMetaObject::Connection m_backgroundColorConnection;
    QMetaObject::Connection m_zScaleConnection;
    QMetaObject::Connection m_fitConnection;
};

} // namespace landforge
