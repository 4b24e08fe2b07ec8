#pragma once

#include "mvc/proj/VersionNumber.h"

#include <QLocale>
#include <QMainWindow>

namespace mvc {
namespace proj {

class ProjectWorkspace;

// What the framework needs of the editor's main window.
class ProjectMainWindowI : public QMainWindow {
    Q_OBJECT

public:
    using QMainWindow::QMainWindow;
    ~ProjectMainWindowI() override = default;

    virtual ProjectWorkspace* projectWorkspace() = 0;
    virtual VersionNumber versionNumber() = 0;
    virtual QLocale currentLocale() = 0;

public slots:
    virtual void enterModelessDialogMode() = 0;
    virtual void exitModelessDialogMode() = 0;
};

} // namespace proj
} // namespace mvc
