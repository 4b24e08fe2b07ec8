#pragma once

// The controller of a geodata polygon: drawing and editing it on the main
// view, its value and its drawing setting, each change one undoable command.

#include "geodata/GeoDataPolygonItem.h"
#include "geodata/GeoDataShapeEditor.h"
#include "geodata/GeoDataShapeItemControllerT.h"
#include "geodata/GeoDataShapeSetting.h"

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
class GeoDataPolygonItemController : public GeoDataShapeItemControllerT<GeoDataPolygonItem> {
    Q_OBJECT

public:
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

    QAction* editValueAction() const { return m_editValue; }
    QAction* addVertexAction() const { return m_addVertex; }
    QAction* removeVertexAction() const { return m_removeVertex; }
    QAction* editCoordinatesAction() const { return m_editCoordinates; }

    // Asks the value of the item's group; false when the user cancelled.
    bool askValue(QVariant* value, bool cancelDisabled);

    void addCustomMenuItems(QMenu* menu) override;
    QDialog* propertyDialog(QWidget* parent) override;

private slots:
    void editValue();

private:
    void handlePropertyDialogAccepted(QDialog* dialog) override;
    GeoDataShapeEditor& editor() override { return m_editor; }
    const GeoDataShapeEditor& editor() const override { return m_editor; }
    void finishDefinition(mvc::core::View* view) override;

    QAction* m_editValue;
    QAction* m_addVertex;
    QAction* m_removeVertex;
    QAction* m_editCoordinates;
    GeoDataShapeEditor m_editor;
};

} // namespace landforge
