#pragma once

// What the files of the main window share: its private state and the key
// of the recent project list.

#include "mainwindow/MainWindow.h"

#include "mvc/proj/VersionNumber.h"

#include <QLocale>
#include <QMdiSubWindow>
#include <QPointer>

#include <memory>

class QProgressBar;
class QPushButton;
class QUndoStack;

namespace guimisc {
class WindowConfigurationManager;
}

namespace landforge {

// The setting that holds the recent project files, newest first.
constexpr const char* RECENT_PROJECTS = "general/recentprojects";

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
    // Set while a project or an STL file opens.
    bool busyOpening = false;
    // The status bar's busy bar, shown while a long operation runs.
    QProgressBar* workBar = nullptr;
    // Beside it, while an open can still be stopped.
    QPushButton* cancelButton = nullptr;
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

} // namespace landforge
