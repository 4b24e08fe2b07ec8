#pragma once

#include "geodata/GeoDataShapeEditor.h"
#include "geodata/GeoDataShapeSetting.h"

#include "mvc/core/ModelItem.h"
#include "mvc/core/ModelItemController.h"
#include "mvc/core/ModelItemView.h"

#include <QVariant>

#include <memory>

class QDialog;
class QWidget;

namespace tin {
namespace core {
class Polygon;
class PlaneShape;
} // namespace core
} // namespace tin

namespace landforge {

class GeoDataGroupItem;

// Paints a shape's fill (polygons), its edges and, when selected, its
// vertices in the setting's colour.
void paintGeoDataShape(QPainter* painter, mvc::core::View* view, const tin::core::PlaneShape& shape,
                       const GeoDataShapeSetting& setting, bool closed, bool selected);

// A closed ring that carries one value, whose meaning comes from its group.
// The ring is kept open (the first vertex is not repeated) in "geodata%1.dat".
class GeoDataPolygonItem : public mvc::core::ModelItem {
    Q_OBJECT

public:
    GeoDataPolygonItem(const QString& caption, mvc::core::ModelItem* parent);
    ~GeoDataPolygonItem() override;

    tin::core::Polygon* polygon() const;
    // Takes ownership.
    void setPolygon(tin::core::Polygon* polygon);
    QVariant value() const;
    void setValue(const QVariant& value);
    const GeoDataPolygonSetting& setting() const;
    void setSetting(const GeoDataPolygonSetting& setting);
    GeoDataGroupItem* groupItem() const;
    void showDefineMessage();

    QString itemTypeName() const override;

private:
    void doLoadFromProjectMainFile(const QDomElement& element) override;
    void doSaveToProjectMainFile(QXmlStreamWriter* writer) override;
    void loadExternalData(const std::string& path) override;
    void saveExternalData(const std::string& path) override;
    QRectF myBoundingBox() const override;
    mvc::core::ModelItemView* buildView() const override;
    mvc::core::ModelItemController* buildController() const override;

    std::unique_ptr<tin::core::Polygon> m_polygon;
    QVariant m_value;
    GeoDataPolygonSetting m_setting;
};

class GeoDataPolygonItemView : public mvc::core::ModelItemViewT<GeoDataPolygonItem> {
public:
    explicit GeoDataPolygonItemView(const GeoDataPolygonItem* item);
    ~GeoDataPolygonItemView() override;

protected:
    void doPaintMainView(QPainter* painter, const QTransform& transform, const QRectF& area) const override;
    void doPaintMainViewOnSelected(QPainter* painter, const QTransform& transform, const QRectF& area) const override;
};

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
