/*
 * Sets up the shared shape editor for an open line without a value, and makes sure that changes
 * are announced. The editor's commands call back after redo and undo, and the callback emits the
 * item's geoDataPolylineChanged(), which the item passes on to the top item. The setting and
 * delete commands defined here emit the same signal themselves, because they do not run through
 * the editor.
 */
#include "geodata/GeoDataPolylineItemController.h"
#include "geodata/GeoDataShapeSettingDialog.h"

#include "geodata/GeoDataTopItem.h"
#include "geodata/GeoDataShapeEditor.h"

#include "mvc/core/View.h"
#include "mvc/proj/Project.h"
#include "tin/core/Polygon.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QUndoStack>

namespace landforge {

// Controller

namespace {

GeoDataShapeKind polylineKind()
{
    GeoDataShapeKind k;
    // An open line of n points has n - 1 edges for the editor: no edge joins the last point to the
    // first.
    k.closed = false;
    // Removal is enabled from three points up, so it cannot shorten a line below two.
    k.minimumVertexCount = 2;
    k.defineStartText = GeoDataPolylineItemController::tr("Start defining polyline");
    k.defineAddPointText = GeoDataPolylineItemController::tr("Add point to polyline");
    k.defineEndText = GeoDataPolylineItemController::tr("Finish defining polyline");
    k.insertPointText = GeoDataPolylineItemController::tr("Add polyline point");
    k.movePointText = GeoDataPolylineItemController::tr("Move polyline point");
    k.deletePointText = GeoDataPolylineItemController::tr("Remove polyline point");
    // These ids differ from the polygon's, so QUndoStack does not try to merge steps of the two
    // kinds.
    k.defineStartId = "GeoDataPolylineItemController::DefineStartCommand";
    k.defineAddPointId = "GeoDataPolylineItemController::DefineAddPointCommand";
    k.insertPointId = "GeoDataPolylineItemController::InsertPointCommand";
    k.movePointId = "GeoDataPolylineItemController::MovePointCommand";
    return k;
}

} // namespace

GeoDataPolylineItemController::SetSettingCommand::SetSettingCommand(const GeoDataPolylineSetting& setting,
                                                                    GeoDataPolylineItem* item)
    : QUndoCommand(GeoDataPolylineItemController::tr("Update polyline setting")), m_item(item)
{
    // The old setting must be copied before the first redo() overwrites it in the item.
    m_newSetting.copyValue(setting);
    m_oldSetting.copyValue(item->setting());
}

void GeoDataPolylineItemController::SetSettingCommand::redo()
{
    m_item->setSetting(m_newSetting);
    // setSetting() tells only the top item; this signal is for those connected to the item itself.
    // It is also forwarded, so the top item emits twice for one step.
    emit m_item->geoDataPolylineChanged();
}

void GeoDataPolylineItemController::SetSettingCommand::undo()
{
    m_item->setSetting(m_oldSetting);
    emit m_item->geoDataPolylineChanged();
}

GeoDataPolylineItemController::DeleteMeCommand::DeleteMeCommand(const QString& text, GeoDataPolylineItem* item)
    : mvc::core::DeleteMeCommand(text, item), m_polyline(item)
{}

void GeoDataPolylineItemController::DeleteMeCommand::redo()
{
    mvc::core::DeleteMeCommand::redo();
    // The framework's step runs first, so that listeners see its result. m_polyline is a plain
    // pointer and is used only while item() still returns an item.
    if (item()) {
        emit m_polyline->geoDataPolylineChanged();
    }
}

void GeoDataPolylineItemController::DeleteMeCommand::undo()
{
    mvc::core::DeleteMeCommand::undo();
    if (item()) {
        emit m_polyline->geoDataPolylineChanged();
    }
}

// The item arrives as const, but emitting its signal needs a non-const object, hence the cast in
// the last callback. That callback runs after each redo and undo of an editor command.
GeoDataPolylineItemController::GeoDataPolylineItemController(const GeoDataPolylineItem* item)
    : GeoDataShapeItemControllerT(item),
      m_addVertex(new QAction(QIcon(QStringLiteral(":images/iconAddPolygonVertex.png")), tr("&Add Vertex"), this)),
      m_removeVertex(
          new QAction(QIcon(QStringLiteral(":images/iconRemovePolygonVertex.png")), tr("&Remove Vertex"), this)),
      m_editCoordinates(new QAction(tr("Edit &Coordinates..."), this)),
      m_editor(
          this, polylineKind(), [item] { return item->polyline(); },
          [this](QUndoCommand* c) { pushUpdateViewCommand(c); },
          [item] { emit const_cast<GeoDataPolylineItem*>(item)->geoDataPolylineChanged(); })
{
    m_addVertex->setCheckable(true);
    m_removeVertex->setCheckable(true);
    // There is no value action. The editor skips a null one when it refreshes, but it uses the add
    // and remove actions unchecked.
    m_editor.setActions(nullptr, m_addVertex, m_removeVertex, m_editCoordinates);
    connect(m_addVertex, &QAction::triggered, this, &GeoDataPolylineItemController::addPointMode);
    connect(m_removeVertex, &QAction::triggered, this, &GeoDataPolylineItemController::removePointMode);
    connect(m_editCoordinates, &QAction::triggered, this, &GeoDataPolylineItemController::editCoordinates);
}

GeoDataPolylineItemController::~GeoDataPolylineItemController() = default;

// Goes through the item's own signal, so both its listeners and the top item are told.
void GeoDataPolylineItemController::handleStandardItemChange() { emit item()->geoDataPolylineChanged(); }

void GeoDataPolylineItemController::addCustomMenuItems(QMenu* menu)
{
    menu->addAction(m_addVertex);
    menu->addAction(m_removeVertex);
    menu->addAction(m_editCoordinates);
}

void GeoDataPolylineItemController::finishDefinition(mvc::core::View* view)
{
    // With no value to set or restore, the end command only switches the editor's mode.
    auto end = new DefineEndCommand(m_editor.kind().defineEndText, &m_editor, nullptr, nullptr);
    mvc::proj::Project* project = item()->project();
    m_editor.finishDefinition(end, view, project ? project->undoStack() : nullptr);
}

QDialog* GeoDataPolylineItemController::propertyDialog(QWidget* parent)
{
    auto dialog = new GeoDataPolylineSettingDialog(parent);
    // The dialog works on the present setting; the item changes only when the accepted result is
    // pushed as a command.
    dialog->setSetting(item()->setting());
    return dialog;
}

void GeoDataPolylineItemController::handlePropertyDialogAccepted(QDialog* dialog)
{
    GeoDataPolylineSetting setting;
    static_cast<GeoDataPolylineSettingDialog*>(dialog)->getSetting(&setting);
    pushUpdateViewCommand(new SetSettingCommand(setting, item()));
}

// Replaces the framework's delete command with the one above, so that deleting and its undo are
// announced.
QUndoCommand* GeoDataPolylineItemController::deleteMeCommand(const QString& text)
{
    return new DeleteMeCommand(text, item());
}

} // namespace landforge
