/*
 * Holds the project item tree behind the post-processing windows and the calculation results they
 * show. The main window and the result store are kept at the root project item, and descendants
 * find them by asking their parents; a window asks its project item in turn. PostSolutionInfo owns
 * the zone containers, hands out plain pointers to them by dimension, and signals when a zone is
 * added or the step is set.
 */
#include "PostProcessorWindow.h"
#include "PostProcessorWindowProjectDataItem.h"
#include "PostSolutionInfo.h"
#include "ProjectDataItem.h"
#include "v4PostZoneDataContainer.h"
#include "v4SolutionGrid.h"

#include <QDomNode>
#include <QXmlStreamWriter>

// project items

ProjectDataItem::ProjectDataItem(ProjectDataItem* parent) : QObject(parent), m_parentItem(parent) {}

// Makes a root item: it has no parent, so lookups from the items below end at the pointers given
// here.
ProjectDataItem::ProjectDataItem(UmboMainWindowI* mainWindow, PostSolutionInfo* postSolutionInfo)
    : m_mainWindow(mainWindow), m_postSolutionInfo(postSolutionInfo)
{}

ProjectDataItem::~ProjectDataItem() {}

ProjectDataItem* ProjectDataItem::parentItem() const { return m_parentItem; }

// Climbs to the root on every call, so only the root's pointer counts and items deeper in the tree
// need no copy of it.
UmboMainWindowI* ProjectDataItem::umboMainWindow() const
{
    return m_parentItem != nullptr ? m_parentItem->umboMainWindow() : m_mainWindow;
}

PostSolutionInfo* ProjectDataItem::postSolutionInfo() const
{
    return m_parentItem != nullptr ? m_parentItem->postSolutionInfo() : m_postSolutionInfo;
}

void ProjectDataItem::loadFromProjectMainFile(const QDomNode& node) { doLoadFromProjectMainFile(node); }

void ProjectDataItem::saveToProjectMainFile(QXmlStreamWriter& writer) { doSaveToProjectMainFile(writer); }

void ProjectDataItem::doLoadFromProjectMainFile(const QDomNode&) {}

void ProjectDataItem::doSaveToProjectMainFile(QXmlStreamWriter&) {}

PostProcessorWindowProjectDataItem::PostProcessorWindowProjectDataItem(ProjectDataItem* parent, QWidget* parentWindow)
    : ProjectDataItem(parent), m_parentWindow(parentWindow)
{}

// The item deletes its window along with itself; with no window the pointer is null and the delete
// does nothing.
PostProcessorWindowProjectDataItem::~PostProcessorWindowProjectDataItem() { delete m_window.data(); }

PostProcessorWindow* PostProcessorWindowProjectDataItem::window() const { return m_window.data(); }

QWidget* PostProcessorWindowProjectDataItem::parentWindow() const { return m_parentWindow.data(); }

// window

PostProcessorWindow::PostProcessorWindow(QWidget* parent, int index, PostProcessorWindowProjectDataItem* item)
    : QMainWindow(parent), m_index(index), m_projectDataItem(item)
{}

PostProcessorWindow::~PostProcessorWindow() {}

int PostProcessorWindow::index() const { return m_index; }

PostProcessorWindowProjectDataItem* PostProcessorWindow::projectDataItem() const { return m_projectDataItem; }

// Null for a window without a project item, so callers have to check the result.
PostSolutionInfo* PostProcessorWindow::postSolutionInfo() const
{
    return m_projectDataItem != nullptr ? m_projectDataItem->postSolutionInfo() : nullptr;
}

const QIcon& PostProcessorWindow::icon() const { return m_icon; }

// results

v4SolutionGrid::v4SolutionGrid(std::unique_ptr<v4Grid> grid) : m_grid(std::move(grid)) {}

v4SolutionGrid::~v4SolutionGrid() {}

v4PostZoneDataContainer::v4PostZoneDataContainer(const std::string& zoneName, const QString& caption,
                                                 std::unique_ptr<v4SolutionGrid> grid,
                                                 std::unique_ptr<v4InputGrid> inputGrid)
    : m_zoneName(zoneName), m_caption(caption), m_grid(std::move(grid)), m_inputGrid(std::move(inputGrid))
{}

v4PostZoneDataContainer::~v4PostZoneDataContainer() {}

PostSolutionInfo::PostSolutionInfo(QObject* parent) : QObject(parent) {}

PostSolutionInfo::~PostSolutionInfo() {}

// The pointers belong to m_owned and must not be deleted by the caller. The reference is to the
// live list, which grows when a zone is added.
const std::vector<v4PostZoneDataContainer*>& PostSolutionInfo::v4ZoneContainers2D() const { return m_zones2D; }

const std::vector<v4PostZoneDataContainer*>& PostSolutionInfo::v4ZoneContainers3D() const { return m_zones3D; }

namespace {

// Zones of equal name are not rejected when added; the one added first is returned.
v4PostZoneDataContainer* findZone(const std::vector<v4PostZoneDataContainer*>& zones, const std::string& name)
{
    for (auto zone : zones) {
        if (zone->zoneName() == name) {
            return zone;
        }
    }
    return nullptr;
}

} // namespace

v4PostZoneDataContainer* PostSolutionInfo::v4ZoneContainer2D(const std::string& zoneName) const
{
    return findZone(m_zones2D, zoneName);
}

v4PostZoneDataContainer* PostSolutionInfo::v4ZoneContainer3D(const std::string& zoneName) const
{
    return findZone(m_zones3D, zoneName);
}

// Takes ownership of the container. A null container or a dimension other than 2D and 3D is
// ignored without a signal, and the container passed in is then destroyed.
void PostSolutionInfo::addZoneContainer(Dimension dimension, std::unique_ptr<v4PostZoneDataContainer> container)
{
    if (container == nullptr || (dimension != dim2D && dimension != dim3D)) {
        return;
    }
    (dimension == dim2D ? m_zones2D : m_zones3D).push_back(container.get());
    // The raw pointer has to be listed before this move, which empties container.
    m_owned.push_back(std::move(container));
    // Sent last, so that receivers already find the new zone in the lists.
    emit updated();
}

int PostSolutionInfo::currentStep() const { return m_currentStep; }

// Stores the number and signals even if the step is the same as before; the zone containers are
// not changed here.
void PostSolutionInfo::setCurrentStep(int step)
{
    m_currentStep = step;
    emit currentStepUpdated();
}
