#pragma once

// The controller of a geodata polyline: drawing and editing it on the main
// view and its drawing setting, each change one undoable command.

#include "geodata/GeoDataPolylineItem.h"
#include "geodata/GeoDataShapeEditor.h"
#include "geodata/GeoDataShapeItemControllerT.h"
#include "geodata/GeoDataShapeSetting.h"

#include "mvc/core/Commands.h"

#include <QUndoCommand>

class QAction;
class QDialog;
class QKeyEvent;
class QMenu;
class QMouseEvent;
class QWidget;

namespace landforge {

// The polygon's editing without a value, on an open line.
class GeoDataPolylineItemController : public GeoDataShapeItemControllerT<GeoDataPolylineItem> {
    Q_OBJECT

public:
    class SetSettingCommand : public QUndoCommand {
    public:
        SetSettingCommand(const GeoDataPolylineSetting& setting, GeoDataPolylineItem* item);
        void redo() override;
        void undo() override;

    private:
        GeoDataPolylineSetting m_newSetting;
        GeoDataPolylineSetting m_oldSetting;
        GeoDataPolylineItem* m_item;
    };

    // The framework's delete, announced after redo and undo.
    class DeleteMeCommand : public mvc::core::DeleteMeCommand {
    public:
        DeleteMeCommand(const QString& text, GeoDataPolylineItem* item);
        void redo() override;
        void undo() override;

    private:
        GeoDataPolylineItem* m_polyline;
    };

    explicit GeoDataPolylineItemController(const GeoDataPolylineItem* item);
    ~GeoDataPolylineItemController() override;

    QAction* addVertexAction() const { return m_addVertex; }
    QAction* removeVertexAction() const { return m_removeVertex; }
    QAction* editCoordinatesAction() const { return m_editCoordinates; }

    void handleStandardItemChange() override;
    void addCustomMenuItems(QMenu* menu) override;
    QDialog* propertyDialog(QWidget* parent) override;

private:
    QUndoCommand* deleteMeCommand(const QString& text) override;
    void handlePropertyDialogAccepted(QDialog* dialog) override;
    GeoDataShapeEditor& editor() override { return m_editor; }
    const GeoDataShapeEditor& editor() const override { return m_editor; }
    void finishDefinition(mvc::core::View* view) override;

    QAction* m_addVertex;
    QAction* m_removeVertex;
    QAction* m_editCoordinates;
    GeoDataShapeEditor m_editor;
};

} // namespace landforge
