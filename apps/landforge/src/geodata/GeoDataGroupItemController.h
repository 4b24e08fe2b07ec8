#pragma once

#include "mvc/core/ModelItemController.h"

#include <vector>

class QAction;

namespace landforge {

class GeoDataGroupItem;

// The group's menu: shapefile import and export, delete all, and adding a
// polygon or polyline that the user then draws.
class GeoDataGroupItemController : public mvc::core::ModelItemControllerT<GeoDataGroupItem> {
    Q_OBJECT

public:
    class AttachChildAtFrontCommand : public mvc::core::AttachChildAtFrontCommand {
    public:
        AttachChildAtFrontCommand(const QString& text, mvc::core::ModelItem* child, GeoDataGroupItem* group);
    };

    // "Select Export Data Type" (ExportTypeSelectDialog.h).
    class ExportTypeSelectDialog;

    explicit GeoDataGroupItemController(const GeoDataGroupItem* item);
    ~GeoDataGroupItemController() override;

    void addCustomMenuItems(QMenu* menu) override;

    QAction* importAction() const { return m_import; }
    QAction* exportAction() const { return m_export; }
    QAction* deleteAllAction() const { return m_deleteAll; }
    QAction* addPolygonAction() const { return m_addPolygon; }
    QAction* addPolylineAction() const { return m_addPolyline; }

private slots:
    void importGeoData();
    void exportGeoData();
    void addPolygon();
    void addPolyline();

private:
    QUndoCommand* attachChildAtFrontCommand(const QString& text, mvc::core::ModelItem* child) override;
    // An ASCII file name from the file dialog, or empty when cancelled.
    QString askFileName(bool save);
    // The shapefile import in its three steps: the file and the wizard's
    // settings the user chose (false after a refusal or a cancel); the
    // shapes of the file that the settings take, with their names and
    // values, and the count of the unreadable ones (false when the file
    // cannot be opened); their items attached to the group.
    struct ImportChoice;
    struct ImportedShape;
    bool askImport(ImportChoice* choice);
    bool readImport(const ImportChoice& choice, std::vector<ImportedShape>* shapes, int* skipped);
    void attachImport(const ImportChoice& choice, std::vector<ImportedShape>* shapes, int skipped);
    void showStatus(const QString& message) const;

    QAction* m_import;
    QAction* m_export;
    QAction* m_deleteAll;
    QAction* m_addPolygon;
    QAction* m_addPolyline;
};

} // namespace landforge
