/*
 * Supplies the polygon side of the shared shape editor: a closed ring, the texts and ids of its
 * commands, and a value that belongs to the item's group. Mouse editing runs inside m_editor,
 * which reaches the ring through a callback and hands its commands back for
 * pushUpdateViewCommand(). Value and setting changes are pushed from here, as commands that take
 * the old state from the item when they are built. Ending a definition asks for the value first
 * and ties it to the editor's end command, so one undo takes back both.
 */
#include "geodata/GeoDataPolygonItemController.h"
#include "geodata/GeoDataShapeSettingDialog.h"

#include "geodata/GeoDataGroupItem.h"
#include "geodata/GeoDataGroupValueEditDialog.h"
#include "geodata/GeoDataShapeEditor.h"

#include "mvc/core/Model.h"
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

GeoDataShapeKind polygonKind()
{
    GeoDataShapeKind k;
    k.closed = true;
    // The editor enables vertex removal only above this count: a ring of four can lose a vertex, a
    // triangle cannot.
    k.minimumVertexCount = 3;
    k.defineStartText = GeoDataPolygonItemController::tr("Start defining polygon");
    k.defineAddPointText = GeoDataPolygonItemController::tr("Add point to polygon");
    k.defineEndText = GeoDataPolygonItemController::tr("Finish defining polygon");
    k.insertPointText = GeoDataPolygonItemController::tr("Add polygon point");
    k.movePointText = GeoDataPolygonItemController::tr("Move polygon point");
    k.deletePointText = GeoDataPolygonItemController::tr("Remove polygon point");
    // QUndoStack tries to merge a command only when its id equals that of the command below it.
    // The two define ids also let finishDefinition() of the editor recognise the point that still
    // follows the mouse.
    k.defineStartId = "GeoDataPolygonItemController::DefineStartCommand";
    k.defineAddPointId = "GeoDataPolygonItemController::DefineAddPointCommand";
    k.insertPointId = "GeoDataPolygonItemController::InsertPointCommand";
    k.movePointId = "GeoDataPolygonItemController::MovePointCommand";
    return k;
}

} // namespace

// The old value is read from the item here, so the command must be built before the value changes.
GeoDataPolygonItemController::EditValueCommand::EditValueCommand(const QVariant& value, GeoDataPolygonItem* item)
    : QUndoCommand(GeoDataPolygonItemController::tr("Edit polygon value")), m_newValue(value),
      m_oldValue(item->value()), m_item(item)
{}

void GeoDataPolygonItemController::EditValueCommand::redo() { m_item->setValue(m_newValue); }
void GeoDataPolygonItemController::EditValueCommand::undo() { m_item->setValue(m_oldValue); }

GeoDataPolygonItemController::SetSettingCommand::SetSettingCommand(const GeoDataPolygonSetting& setting,
                                                                   GeoDataPolygonItem* item)
    : QUndoCommand(GeoDataPolygonItemController::tr("Update polygon setting")), m_item(item)
{
    // Both settings are held as copies, because the one passed in is a local of
    // handlePropertyDialogAccepted().
    m_newSetting.copyValue(setting);
    m_oldSetting.copyValue(item->setting());
}

void GeoDataPolygonItemController::SetSettingCommand::redo() { m_item->setSetting(m_newSetting); }
void GeoDataPolygonItemController::SetSettingCommand::undo() { m_item->setSetting(m_oldSetting); }

// The editor asks for the polygon through the callback instead of keeping a pointer, since
// setPolygon() can replace the object. The null last argument means that shape changes are not
// announced.
GeoDataPolygonItemController::GeoDataPolygonItemController(const GeoDataPolygonItem* item)
    : GeoDataShapeItemControllerT(item), m_editValue(new QAction(tr("Edit &value"), this)),
      m_addVertex(new QAction(QIcon(QStringLiteral(":images/iconAddPolygonVertex.png")), tr("&Add Vertex"), this)),
      m_removeVertex(
          new QAction(QIcon(QStringLiteral(":images/iconRemovePolygonVertex.png")), tr("&Remove Vertex"), this)),
      m_editCoordinates(new QAction(tr("Edit &Coordinates..."), this)),
      m_editor(
          this, polygonKind(), [item] { return item->polygon(); },
          [this](QUndoCommand* c) { pushUpdateViewCommand(c); }, nullptr)
{
    // The editor shows its mode as a check mark on these two. It uses setChecked(), which does not
    // emit triggered, so a refresh does not start a mode again.
    m_addVertex->setCheckable(true);
    m_removeVertex->setCheckable(true);
    m_editor.setActions(m_editValue, m_addVertex, m_removeVertex, m_editCoordinates);
    connect(m_editValue, &QAction::triggered, this, &GeoDataPolygonItemController::editValue);
    connect(m_addVertex, &QAction::triggered, this, &GeoDataPolygonItemController::addPointMode);
    connect(m_removeVertex, &QAction::triggered, this, &GeoDataPolygonItemController::removePointMode);
    connect(m_editCoordinates, &QAction::triggered, this, &GeoDataPolygonItemController::editCoordinates);
}

GeoDataPolygonItemController::~GeoDataPolygonItemController() = default;

void GeoDataPolygonItemController::addCustomMenuItems(QMenu* menu)
{
    GeoDataGroupItem* group = item()->groupItem();
    // Without a group, or in a group whose type is ValueNone, there is no value to edit and the
    // entry is left out.
    if (group && group->valueType() != GeoDataGroupItem::ValueNone) {
        menu->addAction(m_editValue);
        menu->addSeparator();
    }
    menu->addAction(m_addVertex);
    menu->addAction(m_removeVertex);
    menu->addAction(m_editCoordinates);
}

// Starts from the item's present value and writes the answer to *value. After a cancel *value is
// left as it was.
bool GeoDataPolygonItemController::askValue(QVariant* value, bool cancelDisabled)
{
    GeoDataGroupItem* group = item()->groupItem();
    GeoDataGroupValueEditWidget* widget = group ? group->buildValueEditWidget() : nullptr;
    // With no group or no edit widget, nothing is asked: the value becomes 0 and the call counts
    // as accepted.
    if (!widget) {
        *value = QVariant(0);
        return true;
    }
    GeoDataGroupValueEditDialog dialog(mainWindow());
    dialog.setWindowIcon(QIcon(QStringLiteral(":images/iconPolygon.png")));
    dialog.setWindowTitle(tr("Edit %1 value").arg(group->caption()));
    dialog.setWidget(widget);
    if (cancelDisabled) {
        dialog.disableCancel();
    }
    dialog.setValue(item()->value());
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    *value = dialog.value();
    return true;
}

void GeoDataPolygonItemController::editValue()
{
    QVariant value;
    if (!askValue(&value, false)) {
        return;
    }
    pushUpdateViewCommand(new EditValueCommand(value, item()));
}

void GeoDataPolygonItemController::finishDefinition(mvc::core::View* view)
{
    QVariant value;
    // The result is not looked at, because this call disables cancelling.
    askValue(&value, true);
    GeoDataPolygonItem* polygon = item();
    // The old value is taken before the end command is pushed, since the push already runs redo
    // and sets the new one.
    const QVariant old = polygon->value();
    auto end = new DefineEndCommand(
        m_editor.kind().defineEndText, &m_editor, [polygon, value] { polygon->setValue(value); },
        [polygon, old] { polygon->setValue(old); });
    // Without a project there is no undo stack to pass, and the editor then skips taking back the
    // pending point.
    mvc::proj::Project* project = polygon->project();
    m_editor.finishDefinition(end, view, project ? project->undoStack() : nullptr);
}

QDialog* GeoDataPolygonItemController::propertyDialog(QWidget* parent)
{
    auto dialog = new GeoDataPolygonSettingDialog(parent);
    dialog->setSetting(item()->setting());
    return dialog;
}

void GeoDataPolygonItemController::handlePropertyDialogAccepted(QDialog* dialog)
{
    GeoDataPolygonSetting setting;
    // The cast relies on the dialog being the one built by propertyDialog().
    static_cast<GeoDataPolygonSettingDialog*>(dialog)->getSetting(&setting);
    pushUpdateViewCommand(new SetSettingCommand(setting, item()));
}

} // namespace landforge
