#pragma once

#include "guimisc/colormapper/ElevationColorMapper.h"
#include "mvc/proj/Project.h"
#include "mvc/proj/ProjectFile.h"
#include "mvc/proj/ProjectWorkspace.h"

#include <QPointF>
#include <QPointer>

#include <string>

class QWidget;

namespace landforge {

class ProjectFile;
class ProjectHost;
class ProjectProperty;

// An editor project: the framework's project with the id of its mode
// window and the elevation colour mapper that its views paint with.
class Project : public mvc::proj::Project {
    Q_OBJECT

public:
    ~Project() override;

    QUndoStack* undoStack() override;
    // "cklp" or "eklp": the project type and the extension of its file.
    virtual std::string projectType() const = 0;

    // The open project window of this project's mode, or null.
    QWidget* projectWindow();
    ProjectFile* projectFile() const;
    // The window that holds the project, or null.
    ProjectHost* host() const;
    guimisc::colormapper::ElevationColorMapper* elevationColorMapper();
    const std::string& windowId() const { return m_windowId; }

public slots:
    // Reads the colour map range and water level of the preferences again.
    void updateElevationColorMapper();

protected:
    Project(const std::string& windowId, ProjectFile* projectFile, const QString& workFolder,
            mvc::proj::ProjectMainWindowI* mainWindow);

private:
    std::string m_windowId;
    QPointer<QWidget> m_projectWindow;
    guimisc::colormapper::ElevationColorMapper m_mapper;
};

// A project in which survey points become a TIN; window "createMainWindow".
class CreateModeProject : public Project {
    Q_OBJECT

public:
    CreateModeProject(const QString& workFolder, mvc::proj::ProjectMainWindowI* mainWindow);
    ~CreateModeProject() override;
    std::string projectType() const override;
};

// A project in which a TIN is reshaped; window "editMainWindow".
class EditModeProject : public Project {
    Q_OBJECT

public:
    EditModeProject(const QString& workFolder, mvc::proj::ProjectMainWindowI* mainWindow);
    ~EditModeProject() override;
    std::string projectType() const override;
};

} // namespace landforge
