#pragma once

// The controller of a geodata polyline: drawing and editing it on the main
// view and its drawing setting, each change one undoable command.

#include "geodata/GeoDataPolylineItem.h"
#include "geodata/GeoDataShapeEditor.h"
#include "geodata/GeoDataShapeSetting.h"

#include "mvc/core/Commands.h"
#include "mvc/core/ModelItemController.h"

#include <QUndoCommand>

class QAction;
class QDialog;
class QKeyEvent;
class QMenu;
class QMouseEvent;
class QWidget;

namespace landforge {

// The polygon's editing without a value, on an open line.
class GeoDataPolylineItemController : public mvc::core::ModelItemControllerT<GeoDataPolylineItem> {
    Q_OBJECT

public:
    using Command = GeoDataShapeEditor::Command;
    using DefineStartCommand = GeoDataShapeEditor::DefineStartCommand;
    using DefineAddPointCommand = GeoDataShapeEditor::DefineAddPointCommand;
    using DefineEndCommand = GeoDataShapeEditor::DefineEndCommand;
    using InsertPointCommand = GeoDataShapeEditor::InsertPointCommand;
    using MovePointCommand = GeoDataShapeEditor::MovePointCommand;
    using DeletePointCommand = GeoDataShapeEditor::DeletePointCommand;
    using UpdateMouseCursorCommand = GeoDataShapeEditor::UpdateMouseCursorCommand;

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

    GeoDataShapeEditor::EditMode mode() const;
    QAction* addVertexAction() const { return m_addVertex; }
    QAction* removeVertexAction() const { return m_removeVertex; }
    QAction* editCoordinatesAction() const { return m_editCoordinates; }

    void handleStandardItemChange() override;
    void addCustomMenuItems(QMenu* menu) override;
    void keyPressEvent(QKeyEvent* event, mvc::core::View* view) override;
    void keyReleaseEvent(QKeyEvent* event, mvc::core::View* view) override;
    void mouseDoubleClickEvent(QMouseEvent* event, mvc::core::View* view) override;
    void mouseMoveEvent(QMouseEvent* event, mvc::core::View* view) override;
    void mousePressEvent(QMouseEvent* event, mvc::core::View* view) override;
    void mouseReleaseEvent(QMouseEvent* event, mvc::core::View* view) override;
    QDialog* propertyDialog(QWidget* parent) override;

private slots:
    void addPointMode(bool on);
    void removePointMode(bool on);
    void editCoordinates();

private:
    QUndoCommand* deleteMeCommand(const QString& text) override;
    void doInformSelection(mvc::core::View* view) override;
    void doInformDeselection(mvc::core::View* view) override;
    void handlePropertyDialogAccepted(QDialog* dialog) override;
    void finishDefinition(mvc::core::View* view);

    QAction* m_addVertex;
    QAction* m_removeVertex;
    QAction* m_editCoordinates;
    GeoDataShapeEditor m_editor;
};

} // namespace landforge
