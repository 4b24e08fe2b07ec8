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

    virtual void loadFromProjectMainFile(const QDomElement& element);
    virtual void saveToProjectMainFile(QXmlStreamWriter* writer);
    virtual std::vector<std::string> containedFiles() const;
    virtual Project* project() const;

protected:
    virtual bool isModified() const;
    virtual void setModified(bool modified);
    virtual std::string relativeSubPath() const;

    void setSubPath(const std::string& subPath);
    std::string subPath() const;

    void createSubFolderIfNecessary();
    void loadExternalDataIfNecessary();
    void saveExternalDataIfNecessary();

private:
    virtual void doLoadFromProjectMainFile(const QDomElement& element);
    virtual void doSaveToProjectMainFile(QXmlStreamWriter* writer);
    virtual void loadExternalData(const std::string& filename);
    virtual void saveExternalData(const std::string& filename);

    struct Impl;
    std::unique_ptr<Impl> impl_;

    friend class ProjectItemController;
    friend class mvc::core::ModelRootItem;
};

} // namespace proj
} // namespace mvc
