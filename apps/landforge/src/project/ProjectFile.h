#pragma once

// The project file of the editor and its create-mode and edit-mode forms.

#include "mvc/proj/Project.h"
#include "mvc/proj/ProjectFile.h"

#include <QPointF>

#include <string>
#include <vector>

class QDomElement;
class QXmlStreamWriter;

namespace landforge {

class ProjectProperty;

// The editor's "project.xml": the framework's part, then "Property" and
// "Windows" with one "Window" element per open project window.
class ProjectFile : public mvc::proj::ProjectFile {
    Q_OBJECT

public:
    ~ProjectFile() override;

    std::vector<std::string> containedFiles() const override;

    ProjectProperty* property() const;
    void setProperty(ProjectProperty* property);

signals:
    void offsetUpdated(QPointF offset);

protected:
    explicit ProjectFile(mvc::proj::Project* project);

    void doLoadFromProjectMainFile(const QDomElement& element) override;
    void doSaveToProjectMainFile(QXmlStreamWriter* writer) override;

private:
    ProjectProperty* m_property = nullptr;
};

class CreateModeProjectFile : public ProjectFile {
    Q_OBJECT

public:
    explicit CreateModeProjectFile(mvc::proj::Project* project);
    ~CreateModeProjectFile() override;
};

class EditModeProjectFile : public ProjectFile {
    Q_OBJECT

public:
    explicit EditModeProjectFile(mvc::proj::Project* project);
    ~EditModeProjectFile() override;
};

} // namespace landforge
