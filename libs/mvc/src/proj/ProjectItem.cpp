/*
 * Keeps an item's file name and sub folder and resolves both against the work folder of the
 * project found up the parent chain. Relative paths are built by walking up the parents; absolute
 * ones put the work folder in front. Saving makes the item's folder first, then writes the XML,
 * then the external file, while loading reads the XML before the external file. The project and
 * the modified flag are not stored here: both questions climb to the parent and end as null or
 * false where the chain ends.
 */
#include "mvc/proj/ProjectItem.h"

#include "mvc/proj/Project.h"

#include <QDir>
#include <QDomElement>
#include <QXmlStreamWriter>

namespace mvc {
namespace proj {

struct ProjectItem::Impl {
    std::string filename;
    std::string subPath;
};

ProjectItem::ProjectItem(ProjectItem* parent) : QObject(parent), impl_(new Impl) {}

ProjectItem::ProjectItem(const std::string& filename, ProjectItem* parent) : QObject(parent), impl_(new Impl)
{
    impl_->filename = filename;
}

ProjectItem::~ProjectItem() = default;

// The cast gives null both without a parent and for a parent that is no ProjectItem, so the climb
// through the chain stops at either.
ProjectItem* ProjectItem::parent() const { return qobject_cast<ProjectItem*>(QObject::parent()); }

ProjectMainWindowI* ProjectItem::projectMainWindow() const
{
    Project* p = project();
    return p ? p->projectMainWindow() : nullptr;
}

void ProjectItem::setFilename(const std::string& filename) { impl_->filename = filename; }

const std::string& ProjectItem::filename() const { return impl_->filename; }

void ProjectItem::setSubPath(const std::string& subPath) { impl_->subPath = subPath; }

std::string ProjectItem::relativeFilename() const
{
    const QString sub = QString::fromLocal8Bit(relativeSubPath().c_str());
    // Sub path "a/b" and file "c.txt" give "a/b/c.txt"; without a sub path the result is
    // "./c.txt", and absoluteFilename() cleans the dot away.
    const QDir dir(sub.isEmpty() ? QStringLiteral(".") : sub);
    return dir.filePath(QString::fromLocal8Bit(impl_->filename.c_str())).toLocal8Bit().toStdString();
}

std::string ProjectItem::absoluteFilename() const
{
    Project* p = project();
    // Without a project there is no work folder; never fall back to the
    // current directory.
    if (impl_->filename.empty() || !p) {
        return std::string();
    }
    const QDir work(p->workFolder());
    const QString path = work.absoluteFilePath(QString::fromLocal8Bit(relativeFilename().c_str()));
    return QDir::cleanPath(path).toLocal8Bit().toStdString();
}

// The result is absolute, unlike that of relativeSubPath(): the work folder itself if no item on
// the chain has a sub path, and empty without a project.
std::string ProjectItem::subPath() const
{
    Project* p = project();
    if (!p) {
        return std::string();
    }
    const QDir work(p->workFolder());
    const QString rel = QString::fromLocal8Bit(relativeSubPath().c_str());
    return QDir::cleanPath(rel.isEmpty() ? work.absolutePath() : work.absoluteFilePath(rel))
        .toLocal8Bit()
        .toStdString();
}

void ProjectItem::loadFromProjectMainFile(const QDomElement& element)
{
    // Runs first, so that a file name set while reading the element is in place when the external
    // load tests for one.
    doLoadFromProjectMainFile(element);
    loadExternalDataIfNecessary();
}

void ProjectItem::saveToProjectMainFile(QXmlStreamWriter* writer)
{
    // The folder has to exist before the external file is written into it.
    createSubFolderIfNecessary();
    doSaveToProjectMainFile(writer);
    saveExternalDataIfNecessary();
}

std::vector<std::string> ProjectItem::containedFiles() const
{
    std::vector<std::string> files;
    if (!impl_->filename.empty()) {
        files.push_back(relativeFilename());
    }
    return files;
}

Project* ProjectItem::project() const
{
    ProjectItem* p = parent();
    return p ? p->project() : nullptr;
}

bool ProjectItem::isModified() const
{
    ProjectItem* p = parent();
    return p ? p->isModified() : false;
}

void ProjectItem::setModified(bool modified)
{
    if (ProjectItem* p = parent()) {
        p->setModified(modified);
    }
}

// An empty sub path adds no segment: "survey" above an item without one above "data" gives
// "survey/data".
std::string ProjectItem::relativeSubPath() const
{
    ProjectItem* p = parent();
    const std::string parentPath = p ? p->relativeSubPath() : std::string();
    if (impl_->subPath.empty()) {
        return parentPath;
    }
    if (parentPath.empty()) {
        return impl_->subPath;
    }
    return parentPath + "/" + impl_->subPath;
}

void ProjectItem::createSubFolderIfNecessary()
{
    Project* p = project();
    if (impl_->subPath.empty() || !p) {
        return;
    }
    const QDir work(p->workFolder());
    ProjectItem* par = parent();
    const QString parentRel = QString::fromLocal8Bit(par ? par->relativeSubPath().c_str() : "");
    QDir parentDir(parentRel.isEmpty() ? work.absolutePath() : work.absoluteFilePath(parentRel));
    const QString name = QString::fromLocal8Bit(impl_->subPath.c_str());
    if (!parentDir.exists(name)) {
        // mkdir() makes a single level, so the parent's folder must exist already; parents have to
        // be saved before their children.
        parentDir.mkdir(name);
    }
}

void ProjectItem::loadExternalDataIfNecessary()
{
    // Without a project absoluteFilename() is empty, so there would be no path to hand on.
    if (!impl_->filename.empty() && project()) {
        loadExternalData(absoluteFilename());
    }
}

void ProjectItem::saveExternalDataIfNecessary()
{
    if (!impl_->filename.empty() && project()) {
        saveExternalData(absoluteFilename());
    }
}

void ProjectItem::doLoadFromProjectMainFile(const QDomElement&) {}
void ProjectItem::doSaveToProjectMainFile(QXmlStreamWriter*) {}
void ProjectItem::loadExternalData(const std::string&) {}
void ProjectItem::saveExternalData(const std::string&) {}

} // namespace proj
} // namespace mvc
