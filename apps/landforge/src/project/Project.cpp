/*
 * Ties an editor project to its main window, its project file and its colour settings. The window
 * is reached through the ProjectHost interface, and without a host the lookups here give null or
 * an empty list. Saving writes the framework's part, then the property, then one element per open
 * window; loading reads them in the same order and has the host create the windows anew. The
 * create and edit modes share this code and differ in the window id, the property class and the
 * type string they supply.
 */
#include "project/Project.h"
#include "project/ProjectFile.h"
#include "project/ProjectWorkspace.h"

#include "project/ProjectHost.h"

#include "mvc/proj/ProjectMainWindowI.h"
#include "project/ProjectProperty.h"

#include "guimisc/xml/XmlSupport.h"
#include "mvc/window/ProjectMdiArea.h"
#include "mvc/window/ProjectWindow.h"
#include "mvc/window/ProjectWindowItem.h"

#include <QDomElement>
#include <QMdiSubWindow>
#include <QSettings>
#include <QXmlStreamWriter>

namespace landforge {

namespace {

// These ids serve both as the window type a project looks for and as the "name" values accepted
// when a project file is loaded, so changing one would make windows in saved files be skipped.
const char* const CREATE_WINDOW_ID = "createMainWindow";
const char* const EDIT_WINDOW_ID = "editMainWindow";

// ProjectHost and ProjectMainWindowI are separate interfaces, so the cast has to be dynamic. It
// gives null both when there is no main window and when the window does not implement ProjectHost.
ProjectHost* hostOf(const mvc::proj::Project* project)
{
    return project ? dynamic_cast<ProjectHost*>(project->projectMainWindow()) : nullptr;
}

mvc::window::ProjectMdiArea* mdiAreaOfProject(const mvc::proj::Project* project)
{
    ProjectHost* host = hostOf(project);
    return host ? host->mdiArea() : nullptr;
}

} // namespace

// Project

ProjectHost::~ProjectHost() = default;

Project::Project(const std::string& windowId, ProjectFile* projectFile, const QString& workFolder,
                 mvc::proj::ProjectMainWindowI* mainWindow)
    : mvc::proj::Project(projectFile, workFolder, mainWindow), m_windowId(windowId)
{
    // Gives the mapper its range from the start. Later changes of the preferences reach it when
    // updateElevationColorMapper is called again.
    updateElevationColorMapper();
}

Project::~Project() = default;

QUndoStack* Project::undoStack()
{
    ProjectHost* h = host();
    return h ? h->undoStack() : nullptr;
}

QWidget* Project::projectWindow()
{
    // The pointer is a QPointer, which turns null when the window is destroyed; the next call then
    // searches again. A failed search is not remembered, so a window opened later is still found.
    if (m_projectWindow) {
        return m_projectWindow;
    }
    mvc::window::ProjectMdiArea* area = mdiAreaOfProject(this);
    if (!area) {
        return nullptr;
    }
    for (mvc::window::ProjectWindow* w : area->allSubWindows()) {
        // The first window of this project's mode wins; windows of another type in the same area
        // are passed over.
        if (w->windowTypeName() == m_windowId) {
            m_projectWindow = w;
            return w;
        }
    }
    return nullptr;
}

ProjectFile* Project::projectFile() const { return qobject_cast<ProjectFile*>(mainfile()); }

ProjectHost* Project::host() const { return hostOf(this); }

guimisc::colormapper::ElevationColorMapper* Project::elevationColorMapper() { return &m_mapper; }

void Project::updateElevationColorMapper()
{
    QSettings settings;
    // A missing key or a text that is no number reads as 0. The values are read with a decimal
    // point: stored "1.5" and "12.25" give the range 1.5 to 12.25.
    const double min = settings.value(QStringLiteral("graphics/colormap_min")).toDouble();
    const double max = settings.value(QStringLiteral("graphics/colormap_max")).toDouble();
    const double level = settings.value(QStringLiteral("graphics/colormap_water_surface")).toDouble();
    m_mapper.setRange(min, max);
    m_mapper.setWaterSurfaceValue(level);
}

// ProjectFile

ProjectFile::ProjectFile(mvc::proj::Project* project) : mvc::proj::ProjectFile(project) {}

ProjectFile::~ProjectFile() = default;

// Joins the files of the open windows in the area's order, duplicates included. A window without
// an item adds nothing, and without an area the list is empty.
std::vector<std::string> ProjectFile::containedFiles() const
{
    std::vector<std::string> files;
    if (mvc::window::ProjectMdiArea* area = mdiAreaOfProject(project())) {
        for (mvc::window::ProjectWindow* w : area->allSubWindows()) {
            if (w->windowItem()) {
                const std::vector<std::string> f = w->windowItem()->containedFiles();
                files.insert(files.end(), f.begin(), f.end());
            }
        }
    }
    return files;
}

ProjectProperty* ProjectFile::property() const { return m_property; }

void ProjectFile::setProperty(ProjectProperty* property) { m_property = property; }

void ProjectFile::doSaveToProjectMainFile(QXmlStreamWriter* writer)
{
    mvc::proj::ProjectFile::doSaveToProjectMainFile(writer);
    writer->writeStartElement(QStringLiteral("Property"));
    // The property writes its value as an attribute, which QXmlStreamWriter accepts only directly
    // after the start element, so nothing may be written between these two calls.
    m_property->saveToProjectMainFile(writer);
    writer->writeEndElement();
    // This element is written even when no area exists or no window is open; it then stays empty,
    // and loading creates no windows from it.
    writer->writeStartElement(QStringLiteral("Windows"));
    if (mvc::window::ProjectMdiArea* area = mdiAreaOfProject(project())) {
        for (mvc::window::ProjectWindow* w : area->allSubWindows()) {
            writer->writeStartElement(QStringLiteral("Window"));
            w->windowItem()->saveToProjectMainFile(writer);
            writer->writeEndElement();
        }
    }
    writer->writeEndElement();
}

// The property is read before the windows, so the coordinate system is already set when the window
// items load. A file without a "Property" element leaves the current one in place.
void ProjectFile::doLoadFromProjectMainFile(const QDomElement& element)
{
    mvc::proj::ProjectFile::doLoadFromProjectMainFile(element);
    const QDomElement property = guimisc::xml::XmlSupport::getChildNode(element, QStringLiteral("Property"));
    if (!property.isNull()) {
        m_property->loadFromProjectMainFile(property);
    }
    const QDomElement windows = guimisc::xml::XmlSupport::getChildNode(element, QStringLiteral("Windows"));
    mvc::window::ProjectMdiArea* area = mdiAreaOfProject(project());
    if (windows.isNull() || !area) {
        return;
    }
    const QDomNodeList nodes = windows.childNodes();
    for (int i = 0; i < nodes.count(); ++i) {
        // A comment or text node turns into a null element here, whose name is empty, so the check
        // below skips it like an unknown window type.
        const QDomElement w = nodes.at(i).toElement();
        const QString name = w.attribute(QStringLiteral("name"));
        if (name != QLatin1String(CREATE_WINDOW_ID) && name != QLatin1String(EDIT_WINDOW_ID)) {
            continue;
        }
        // The host needs no check of its own, because the area above was obtained from it and is
        // not null.
        mvc::window::ProjectWindow* window = hostOf(project())->createProjectWindow(name.toStdString(), area, this);
        if (!window) {
            continue;
        }
        QMdiSubWindow* sub = area->addSubWindow(window);
        sub->setWindowIcon(window->windowIcon());
        // Each item reads from the same "Window" element that carried the type name, after its
        // window has joined the area.
        window->windowItem()->loadFromProjectMainFile(w);
    }
}

CreateModeProjectFile::CreateModeProjectFile(mvc::proj::Project* project) : ProjectFile(project)
{
    // Saving and loading both work through the property, so each mode sets its own kind in the
    // constructor, before either can run.
    setProperty(new CreateModeProjectProperty(this));
}

CreateModeProjectFile::~CreateModeProjectFile() = default;

EditModeProjectFile::EditModeProjectFile(mvc::proj::Project* project) : ProjectFile(project)
{
    setProperty(new EditModeProjectProperty(this));
}

EditModeProjectFile::~EditModeProjectFile() = default;

// The two projects

CreateModeProject::CreateModeProject(const QString& workFolder, mvc::proj::ProjectMainWindowI* mainWindow)
    : Project(CREATE_WINDOW_ID, new CreateModeProjectFile(this), workFolder, mainWindow)
{}

CreateModeProject::~CreateModeProject() = default;

std::string CreateModeProject::projectType() const { return "cklp"; }

EditModeProject::EditModeProject(const QString& workFolder, mvc::proj::ProjectMainWindowI* mainWindow)
    : Project(EDIT_WINDOW_ID, new EditModeProjectFile(this), workFolder, mainWindow)
{}

EditModeProject::~EditModeProject() = default;

std::string EditModeProject::projectType() const { return "eklp"; }

// ProjectWorkspace

const char* const ProjectWorkspace::FOLDER_NAME = ".kelpa_workspace";

// The folder name matches the default working directory that the preferences test expects in the
// home folder, so the two have to change together.
ProjectWorkspace::ProjectWorkspace(QObject* parent)
    : mvc::proj::ProjectWorkspace(QString::fromLatin1(FOLDER_NAME), parent)
{}

ProjectWorkspace::~ProjectWorkspace() = default;

} // namespace landforge
