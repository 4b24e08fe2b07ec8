#pragma once

#include "mvc/proj/ProjectItem.h"
#include "mvc/proj/VersionNumber.h"

#include <QString>

namespace mvc {
namespace proj {

class Project;

// The project main file "project.xml": root of the item tree and holder of
// the project's one modified flag.
class ProjectFile : public ProjectItem {
    Q_OBJECT

public:
    static const char* const FILENAME;

    explicit ProjectFile(Project* project);
    ~ProjectFile() override;

    QString absoluteFilename() const;

    // Writes "project.xml". Returns false when it cannot be written; the old
    // file is then left as it was.
    bool save();
    // Reads "project.xml". Throws guimisc::ErrorMessage when it is missing,
    // unreadable or no well-formed XML.
    void load();

    const VersionNumber& projectVersion() const;
    void setProjectVersion(const VersionNumber& version);

    Project* project() const override;
    bool isModified() const override;
    void setModified(bool modified) override;

protected:
    std::string relativeSubPath() const override;
    // Read and write the attribute "version"; a derived main file calls
    // them before its own elements.
    void doLoadFromProjectMainFile(const QDomElement& element) override;
    void doSaveToProjectMainFile(QXmlStreamWriter* writer) override;

private:
    VersionNumber m_projectVersion;
    Project* m_project;
    bool m_modified = false;
};

} // namespace proj
} // namespace mvc
