#pragma once

// The controller of a geodata polygon: drawing and editing it on the main
// view, its value and its drawing setting, each change one undoable command.

#include "geodata/GeoDataPolygonItem.h"
#include "geodata/GeoDataShapeEditor.h"
#include "geodata/GeoDataShapeSetting.h"

#include "mvc/core/ModelItemController.h"

#include <QUndoCommand>
#include <QVariant>

class QAction;
class QDialog;
class QKeyEvent;
class QMenu;
class QMouseEvent;
class QWidget;

namespace landforge {

// Draws and edits a geodata polygon on the main view; every change is one
// undoable command, drags and point-by-point drawing merged into one step.
class GeoDataPolygonItemController : public mvc::core::ModelItemControllerT<GeoDataPolygonItem> {
    Q_OBJECT

public:
    using EditMode = GeoDataShapeEditor::EditMode;
    using DefineStartCommand = GeoDataShapeEditor::DefineStartCommand;
    using DefineAddPointCommand = GeoDataShapeEditor::DefineAddPointCommand;
    using DefineEndCommand = GeoDataShapeEditor::DefineEndCommand;
    using InsertPointCommand = GeoDataShapeEditor::InsertPointCommand;
    using MovePointCommand = GeoDataShapeEditor::MovePointCommand;
    using DeletePointCommand = GeoDataShapeEditor::DeletePointCommand;
    using UpdateMouseCursorCommand = GeoDataShapeEditor::UpdateMouseCursorCommand;

    class EditValueCommand : public QUndoCommand {
    public:
        EditValueCommand(const QVariant& value, GeoDataPolygonItem* item);
        void redo() override;
        void undo() override;

    private:
        QVariant m_newValue;
        QVariant m_oldValue;
        GeoDataPolygonItem* m_item;
    };

    class SetSettingCommand : public QUndoCommand {
    public:
        SetSettingCommand(const GeoDataPolygonSetting& setting, GeoDataPolygonItem* item);
        void redo() override;
        void undo() override;

    private:
        GeoDataPolygonSetting m_newSetting;
        GeoDataPolygonSetting m_oldSetting;
        GeoDataPolygonItem* m_item;
    };

    explicit GeoDataPolygonItemController(const GeoDataPolygonItem* item);
    ~GeoDataPolygonItemController() override;

    GeoDataShapeEditor::EditMode mode() const;
    QAction* editValueAction() const { return m_editValue; }
    QAction* addVertexAction() const { return m_addVertex; }
    QAction* removeVertexAction() const { return m_removeVertex; }
    QAction* editCoordinatesAction() const { return m_editCoordinates; }

    // Asks the value of the item's group; false when the user cancelled.
    bool askValue(QVariant* value, bool cancelDisabled);

    void addCustomMenuItems(QMenu* menu) override;
    void keyPressEvent(QKeyEvent* event, mvc::core::View* view) override;
    void keyReleaseEvent(QKeyEvent* event, mvc::core::View* view) override;
    void mouseDoubleClickEvent(QMouseEvent* event, mvc::core::View* view) override;
    void mouseMoveEvent(QMouseEvent* event, mvc::core::View* view) override;
    void mousePressEvent(QMouseEvent* event, mvc::core::View* view) override;
    void mouseReleaseEvent(QMouseEvent* event, mvc::core::View* view) override;
    QDialog* propertyDialog(QWidget* parent) override;

private slots:
    void editValue();
    void addPointMode(bool on);
    void removePointMode(bool on);
    void editCoordinates();

private:
    void doInformSelection(mvc::core::View* view) override;
    void doInformDeselection(mvc::core::View* view) override;
    void handlePropertyDialogAccepted(QDialog* dialog) override;
    void finishDefinition(mvc::core::View* view);

    QAction* m_editValue;
    QAction* m_addVertex;
    QAction* m_removeVertex;
    QAction* m_editCoordinates;
    GeoDataShapeEditor m_editor;
};

} // namespace landforge
