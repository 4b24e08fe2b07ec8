#pragma once

#include <QObject>

#include <memory>
#include <string>
#include <vector>

class QDomElement;
class QXmlStreamWriter;

namespace mvc {
namespace core {
class ModelRootItem;
}
namespace proj {

class Project;
class ProjectItemController;
class ProjectMainWindowI;

// Base of everything a project stores: attributes in "project.xml" and,
// when a file name is set, one data file in the item's folder.
class ProjectItem : public QObject {
    Q_OBJECT

public:
    explicit ProjectItem(ProjectItem* parent);
    ProjectItem(const std::string& filename, ProjectItem* parent);
    ~ProjectItem() override;

    ProjectItem* parent() const;
    ProjectMainWindowI* projectMainWindow() const;

    void setFilename(const std::string& filename);
    const std::string& filename() const;
    std::string relativeFilename() const;
    std::string absoluteFilename() const;

    // Called by the parent while a project is opened, with the item's
    // element of "project.xml". Default: doLoadFromProjectMainFile, then
    // loadExternalData when the item has a file name and a project.
    // Overrides call the base version.
    virtual void loadFromProjectMainFile(const QDomElement& element);
    // Called by the parent while a project is saved, inside the item's own
    // element. Default: makes the item's sub folder, then
    // doSaveToProjectMainFile, then saveExternalData when the item has a
    // file name and a project. Overrides call the base version.
    virtual void saveToProjectMainFile(QXmlStreamWriter* writer);
    // The data files of the item (and, in overrides, of its children),
    // relative to the project's work folder; the project packs them when it
    // is saved as a project file. Default: the item's own file, if it has
    // one.
    virtual std::vector<std::string> containedFiles() const;
    // The project the item belongs to, or null. Default: the parent's; the
    // project's main file answers its project. Not owned.
    virtual Project* project() const;

protected:
    // Whether the project holds unsaved changes. Default: asks the parent
    // (false without one); the project's main file keeps the answer.
    virtual bool isModified() const;
    // Marks the project changed or saved. Default: passes it to the parent.
    virtual void setModified(bool modified);
    // The folder of the item's data file relative to the work folder: the
    // parent's path joined with the item's sub path. Default as said;
    // overrides change where an item keeps its files.
    virtual std::string relativeSubPath() const;

    void setSubPath(const std::string& subPath);
    std::string subPath() const;

    void createSubFolderIfNecessary();
    void loadExternalDataIfNecessary();
    void saveExternalDataIfNecessary();

private:
    // Reads the item's attributes and child elements; called by
    // loadFromProjectMainFile. Default: nothing.
    virtual void doLoadFromProjectMainFile(const QDomElement& element);
    // Writes the item's attributes and child elements; called by
    // saveToProjectMainFile. Default: nothing.
    virtual void doSaveToProjectMainFile(QXmlStreamWriter* writer);
    // Reads the item's data file, given by its absolute path; called after
    // doLoadFromProjectMainFile. Default: nothing.
    virtual void loadExternalData(const std::string& filename);
    // Writes the item's data file, given by its absolute path, into the
    // existing sub folder; called after doSaveToProjectMainFile. Default:
    // nothing.
    virtual void saveExternalData(const std::string& filename);

    struct Impl;
    std::unique_ptr<Impl> impl_;

    friend class ProjectItemController;
    friend class mvc::core::ModelRootItem;
};

} // namespace proj
} // namespace mvc
