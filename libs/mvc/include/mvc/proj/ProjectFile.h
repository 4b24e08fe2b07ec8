#pragma once

#include "mvc/proj/ProjectItem.h"
#include "mvc/proj/VersionNumber.h"

#include <QString>

class QUndoStack;

namespace mvc {
namespace proj {

class Project;

// The project main file "project.xml": root of the item tree and holder of
// the project's modified state. The project is modified when a change was
// made outside the undo history since the last save, or when the undo
// history stands anywhere but at the saved state (the undo stack's clean
// index, which a save moves to the current state).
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
    // Why the last save failed, as the system told it.
    const QString& saveError() const;
    // Reads "project.xml". Throws guimisc::ErrorMessage when it is missing,
    // unreadable or no well-formed XML.
    void load();

    const VersionNumber& projectVersion() const;
    void setProjectVersion(const VersionNumber& version);

    Project* project() const override;
    bool isModified() const override;
    // true marks a change that undo cannot take back: the project stays
    // modified until it is saved. false makes the current state the saved one.
    void setModified(bool modified) override;

signals:
    // Emitted when setModified changes isModified(); the undo stack's
    // cleanChanged tells the rest.
    void modifiedChanged(bool modified);

protected:
    std::string relativeSubPath() const override;
    // Read and write the attribute "version"; a derived main file calls
    // them before its own elements.
    void doLoadFromProjectMainFile(const QDomElement& element) override;
    void doSaveToProjectMainFile(QXmlStreamWriter* writer) override;

private:
    QUndoStack* undoStack() const;

    VersionNumber m_projectVersion;
    Project* m_project;
    bool m_modified = false;
    QString m_saveError;
};

} // namespace proj
} // namespace mvc
