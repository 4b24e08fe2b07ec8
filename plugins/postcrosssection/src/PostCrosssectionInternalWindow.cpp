/*
 * Binds the general cross-section drawing to one zone of the post-processing results. The zone is
 * kept only as dimension and name, and each request for a grid looks it up again in the results of
 * the parent window. Both values come from the user's choice, from a caller or from the project
 * file, and are set before the display settings are built. The chosen line can be reported to the
 * main window, which is reached through the parent's project item.
 */
#include "PostCrosssectionInternalWindow.h"
#include "PostCrosssectionWindow.h"
#include "PostProcessorWindowProjectDataItem.h"
#include "UmboMainWindowI.h"

#include "ItemSelectingDialog.h"
#include "Umbo.h"

#include <QDomElement>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QXmlStreamWriter>

namespace {

// One zone the user may choose; the caption is for display, while dimension and name identify it.
struct Candidate {
    PostSolutionInfo::Dimension dimension;
    std::string zoneName;
    QString caption;
};

} // namespace

// Until a zone is set, the dimension is neither 2D nor 3D. zoneContainer() then finds nothing and
// grid() returns null.
PostCrosssectionInternalWindow::PostCrosssectionInternalWindow(QWidget* parent)
    : AbstractCrosssectionWindow(parent), m_dimension(PostSolutionInfo::dim1D)
{}

PostCrosssectionInternalWindow::~PostCrosssectionInternalWindow() {}

PostCrosssectionWindow* PostCrosssectionInternalWindow::parentWindow() const
{
    // Gives null when the parent is of another class or absent, so the callers here test the
    // result before using it.
    return dynamic_cast<PostCrosssectionWindow*>(parentWidget());
}

// Collects the zones that can be drawn, asks only if there are several, and then shows the first
// line in direction I. On failure the dimension and zone name stay as they were.
bool PostCrosssectionInternalWindow::setupInitialSetting()
{
    PostCrosssectionWindow* w = parentWindow();
    PostSolutionInfo* info = w != nullptr ? w->postSolutionInfo() : nullptr;

    std::vector<Candidate> candidates;
    if (info != nullptr) {
        for (auto zone : info->v4ZoneContainers2D()) {
            candidates.push_back({PostSolutionInfo::dim2D, zone->zoneName(), zone->caption()});
        }
        for (auto zone : info->v4ZoneContainers3D()) {
            v4SolutionGrid* grid = zone->gridData();
            // A 3D zone qualifies only if its grid is a structured 2D one; a zone without grid
            // data is passed over.
            if (grid != nullptr && dynamic_cast<v4Structured2dGrid*>(grid->grid()) != nullptr) {
                candidates.push_back({PostSolutionInfo::dim3D, zone->zoneName(), zone->caption()});
            }
        }
    }

    if (candidates.empty()) {
        QMessageBox::warning(this, tr("Warning"), tr("No data to draw available."), QMessageBox::Ok);
        return false;
    }

    // A single candidate is taken without asking.
    size_t chosen = 0;
    if (candidates.size() > 1) {
        ItemSelectingDialog dialog(this);
        dialog.setWindowTitle(tr("Select target grid"));
        dialog.setMessage(tr("Please select the grid to visualize"));
        QStringList captions;
        for (const auto& c : candidates) {
            captions.append(c.caption);
        }
        dialog.setItems(captions);
        if (dialog.exec() != QDialog::Accepted) {
            return false;
        }
        const int index = dialog.selectedIndex();
        // The dialog can be accepted with no entry selected, and a negative index must not reach
        // the cast to size_t.
        if (index < 0 || static_cast<size_t>(index) >= candidates.size()) {
            return false;
        }
        chosen = static_cast<size_t>(index);
    }

    // grid() finds its zone through these two members, so both must be set before the display
    // settings and the target line.
    m_dimension = candidates[chosen].dimension;
    m_zoneName = candidates[chosen].zoneName;
    setupDisplaySettings();
    setTarget(dirI, 0);
    return true;
}

// Unlike setupInitialSetting(), this leaves the choice of a target line to the caller.
void PostCrosssectionInternalWindow::setDimensionAndZone(PostSolutionInfo::Dimension dimension,
                                                         const std::string& zoneName)
{
    m_dimension = dimension;
    m_zoneName = zoneName;
    setupDisplaySettings();
}

PostSolutionInfo::Dimension PostCrosssectionInternalWindow::dimension() const { return m_dimension; }

const std::string& PostCrosssectionInternalWindow::zoneName() const { return m_zoneName; }

// The container is looked up on each call and not stored, so no pointer is kept here while the
// results are replaced.
v4PostZoneDataContainer* PostCrosssectionInternalWindow::zoneContainer() const
{
    PostCrosssectionWindow* w = parentWindow();
    PostSolutionInfo* info = w != nullptr ? w->postSolutionInfo() : nullptr;
    if (info == nullptr) {
        return nullptr;
    }
    if (m_dimension == PostSolutionInfo::dim2D) {
        return info->v4ZoneContainer2D(m_zoneName);
    }
    if (m_dimension == PostSolutionInfo::dim3D) {
        return info->v4ZoneContainer3D(m_zoneName);
    }
    return nullptr;
}

v4Grid* PostCrosssectionInternalWindow::grid()
{
    v4PostZoneDataContainer* zone = zoneContainer();
    if (zone == nullptr || zone->gridData() == nullptr) {
        return nullptr;
    }
    return zone->gridData()->grid();
}

v4Grid* PostCrosssectionInternalWindow::additionalGrid()
{
    v4PostZoneDataContainer* zone = zoneContainer();
    if (zone == nullptr || zone->inputGridData() == nullptr) {
        return nullptr;
    }
    return zone->inputGridData()->grid();
}

QString PostCrosssectionInternalWindow::additionalGridPrefix() { return tr("(Input) "); }

QMdiSubWindow* PostCrosssectionInternalWindow::mdiSubWindow() const
{
    QWidget* w = parentWidget();
    // The drawing area lies in the cross-section window, which lies in the MDI sub-window, hence
    // the step to the grandparent.
    return w != nullptr ? qobject_cast<QMdiSubWindow*>(w->parentWidget()) : nullptr;
}

void PostCrosssectionInternalWindow::saveToProjectMainFile(QXmlStreamWriter& writer)
{
    // QXmlStreamWriter accepts attributes only directly after the start of an element, so these
    // come before the part of the base class.
    Umbo::setIntAttribute(writer, "dimension", m_dimension);
    // the zone name is written and read as UTF-8, so that any name reads back
    writer.writeAttribute("zoneName", QString::fromUtf8(m_zoneName.c_str(), static_cast<int>(m_zoneName.size())));
    AbstractCrosssectionWindow::saveToProjectMainFile(writer);
}

void PostCrosssectionInternalWindow::loadFromProjectMainFile(const QDomNode& node)
{
    // A missing attribute reads as 0, which stands for neither 2D nor 3D, so the window then opens
    // without a grid.
    m_dimension = static_cast<PostSolutionInfo::Dimension>(Umbo::getIntAttribute(node, "dimension", 0));
    const QByteArray name = node.toElement().attribute("zoneName").toUtf8();
    m_zoneName = std::string(name.constData(), static_cast<size_t>(name.size()));
    // The zone has to be known before the base class restores the line on it.
    setupDisplaySettings();
    AbstractCrosssectionWindow::loadFromProjectMainFile(node);
}

void PostCrosssectionInternalWindow::updateEdgeFocus()
{
    PostCrosssectionWindow* w = parentWindow();
    if (w == nullptr || w->projectDataItem() == nullptr) {
        return;
    }
    UmboMainWindowI* mainWindow = w->projectDataItem()->umboMainWindow();
    if (mainWindow == nullptr) {
        return;
    }
    if (mode() == GridLineMode) {
        const int index = controller()->targetIndex();
        if (controller()->targetDirection() == dirI) {
            mainWindow->setEdgeFocusGridLine(m_zoneName, index, -1);
        } else {
            mainWindow->setEdgeFocusGridLine(m_zoneName, -1, index);
        }
    } else if (mode() == PolyLineMode) {
        mainWindow->setEdgeFocusPolyLine(m_zoneName, targetLine());
    }
}
