#pragma once

#include "project/ProjectHost.h"

#include "mvc/proj/ProjectMainWindowI.h"
#include "mvc/proj/VersionNumber.h"

#include <QLocale>
#include <QPointer>
#include <QUndoStack>

#include <memory>

class QMdiSubWindow;
class QMenu;

namespace guimisc {
class WindowConfigurationManager;
namespace widget {
class MousePositionWidget;
}
} // namespace guimisc
namespace guiproj {
class EllipseToPlaneProjectionPairBuilder;
}
namespace mvc {
namespace proj {
struct ProjectLockHolder;
}
namespace window {
class ProjectMdiArea;
}
} // namespace mvc

namespace landforge {

class BirdEyeView;
class MainWindowActionManager;
class MainWindowMiscDialogManager;
class Project;
class ProjectWorkspace;

// The editor's one top-level window: holds at most one open project, its
// project windows in an MDI area, the one undo stack, the menus and the
// list of recent projects.
class MainWindow : public mvc::proj::ProjectMainWindowI, public ProjectHost {
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    mvc::proj::ProjectWorkspace* projectWorkspace() override;
    mvc::proj::VersionNumber versionNumber() override;
    QLocale currentLocale() override;

    mvc::window::ProjectMdiArea* mdiArea() const override;
    QUndoStack* undoStack() override;
    guiproj::EllipseToPlaneProjectionPairBuilder* projectionPairBuilder() const override;
    mvc::window::ProjectWindow* createProjectWindow(const std::string& windowTypeName, QWidget* parent,
                                                    mvc::proj::ProjectItem* parentItem) override;
    MainWindowActionManager* actionManager() const;
    MainWindowMiscDialogManager* dialogManager() const;
    guimisc::widget::MousePositionWidget* mousePositionWidget() const;
    Project* project() const;

    bool saveProjectTo(Project* project, const QString& filename);
    bool migrateToEditMode(const QString& filename);
    bool askSaveIfModified(const QString& question);
    void addToRecentProjects(const QString& filename);
    void removeFromRecentProjects(const QString& filename);
    void updateWindowTitle();
    void setupStatusBar();
    void fillAddMenu(QMenu* menu);
    void initSettingDefaults();
    void loadInfo();
    bool checkWorkspacePath();
    // Ends the program as a termination signal asks: the open project is
    // closed without saving and without a question, then the window closes.
    void terminate();
    // Marks that a termination signal came: no question is asked from then
    // on (a process told to end cannot answer one).
    void requestTermination();
    bool terminationRequested() const;

signals:
    void preferenceChanged();

public slots:
    void openStartDialog();
    void newCreateProject();
    void newEditProject();
    void openProject();
    void openProject(QString filename);
    void openRecentProject();
    bool closeProject();
    bool saveProject();
    bool saveProjectAs();
    bool saveProjectAsEdit();
    void exportCommonMPGrid();
    void exportLandXml();
    void focusProjectMainWindow();
    void focusBirdEyeWindow();
    void activeSubwindowChanged(QMdiSubWindow* newActiveWindow);
    void enterModelessDialogMode() override;
    void exitModelessDialogMode() override;
    void setupRecentProjectsMenu();
    void openWorkFolder();

private slots:
    void showProjectPropertyDialog();
    void showPreferenceDialog();
    void calculateSoilVolumeDialog();
    void setMousePositionPrecision();

protected:
    void closeEvent(QCloseEvent* event) override;
    // Keeps the modified mark of the title with the project when Qt sets it
    // (a maximized project window hands its own to the main window).
    void changeEvent(QEvent* event) override;

private:
    // A new project of the mode, empty, with the action manager in its
    // mode and the project's signals connected; no window yet.
    void createProject(bool editMode);
    // A new empty project of the mode in a new work folder, not yet the
    // window's.
    Project* makeProject(bool editMode);
    // Makes the project the window's open one: the action manager in its
    // mode, its signals connected.
    void adoptProject(Project* project, bool editMode);
    // New, after the open project closed (the user may refuse): the
    // project's window shown.
    void newProject(bool editMode);
    // Saves the project to the file, updates the title and, on success,
    // puts the file first in the recent list.
    bool saveAndRemember(const QString& filename);
    // Whether the project may be written into the file: not while another
    // editor holds the file's lock (the lock is taken for the project), and
    // only after the user's yes when the file changed on disk since the
    // project read or wrote it.
    bool mayOverwrite(Project* project, const QString& filename);
    void openProjectFile(const QString& filename);
    class WorkShown;
    // Takes the lock of the project file for the project; when another
    // editor holds it, asks whether to open the file read-only (true, the
    // project marked read-only) or not at all (false).
    bool takeProjectLock(Project* project, const QString& filename);
    // The words that tell who holds the lock of a project file.
    QString heldElsewhere(const QString& filename, const mvc::proj::ProjectLockHolder& holder) const;
    // Unpacks the project file into the project's work folder and reads its
    // TIN archives ahead; false when that failed (after a message) or the
    // user cancelled it.
    bool readProjectFile(const QString& filename, Project* project, WorkShown* work);
    // Reads the STL file into a new edit-mode project that replaces the open
    // one once the file is read; a cancel keeps the open one.
    void openStlFile(const QString& filename, std::unique_ptr<Project> opened, WorkShown* work);
    // Loads the unpacked project that the window has made its own and shows
    // its window; a failure closes it after a message.
    void loadOpenedProject(const QString& filename, bool editMode);
    // The message of a failed open: the file the user opened, then the reason,
    // whose paths in the work folder become names of entries of that file.
    QString openingFailed(const QString& filename, const QString& reason) const;
    void showProjectWindow(bool editMode);
    // Gives the project's view most of its window: the browsers docked
    // beside it start narrow.
    void arrangeProjectWindow(QMdiSubWindow* sub);
    // Gives the sub window the whole MDI area.
    void fillArea(QMdiSubWindow* sub);
    void discardProject();
    // Whether the title should mark the project as modified.
    bool projectModified() const;
    // Shows the project's current TINs in the bird's-eye view, if there is
    // one (an empty surface when there is no TIN); no message.
    void updateBirdEyeView();
    void scheduleBirdEyeUpdate();

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace landforge
