#pragma once

#include "geodata/GeoDataPolygonItem.h"
#include "geodata/GeoDataShapeSetting.h"

namespace tin {
namespace core {
class Polyline;
}
} // namespace tin

namespace landforge {

// An open line without value; the reference lines ("1" to "4", "C") of the
// exports. Every change is announced through the top item's
// geoDataPolylineChanged().
class GeoDataPolylineItem : public mvc::core::ModelItem {
    Q_OBJECT

public:
    GeoDataPolylineItem(const QString& caption, mvc::core::ModelItem* parent);
    ~GeoDataPolylineItem() override;

    tin::core::Polyline* polyline() const;
    // Takes ownership; announces the change on the top item.
    void setPolyline(tin::core::Polyline* polyline);
    const GeoDataPolylineSetting& setting() const;
    void setSetting(const GeoDataPolylineSetting& setting);
    void showDefineMessage();

    QString itemTypeName() const override;

signals:
    void geoDataPolylineChanged();

private:
    void emitTopChanged() const;
    void doLoadFromProjectMainFile(const QDomElement& element) override;
    void doSaveToProjectMainFile(QXmlStreamWriter* writer) override;
    void loadExternalData(const std::string& path) override;
    void saveExternalData(const std::string& path) override;
    QRectF myBoundingBox() const override;
    mvc::core::ModelItemView* buildView() const override;
    mvc::core::ModelItemController* buildController() const override;

    std::unique_ptr<tin::core::Polyline> m_polyline;
    GeoDataPolylineSetting m_setting;
};

class GeoDataPolylineItemView : public mvc::core::ModelItemViewT<GeoDataPolylineItem> {
public:
    explicit GeoDataPolylineItemView(const GeoDataPolylineItem* item);
    ~GeoDataPolylineItemView() override;

protected:
    void doPaintMainView(QPainter* painter, const QTransform& transform, const QRectF& area) const override;
    void doPaintMainViewOnSelected(QPainter* painter, const QTransform& transform, const QRectF& area) const override;
};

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
