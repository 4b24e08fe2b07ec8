#pragma once

// The imported survey points of a create-mode project: the group item with
// the import of JPGIS GML and text point files. The imported point items
// are in CoordinatePointsItem.h, the controller with the region dragged on
// the main view in CoordinatePointsGroupItemController.h.

#include "mvc/core/ModelItem.h"

#include <QCoreApplication>
#include <QObject>
#include <QStringList>

namespace landforge {

class CoordinatePointsItem;

class CoordinatePointsGroupItem : public mvc::core::ModelItem {
    Q_OBJECT

public:
    // The import of one file into a new, detached point item.
    class ImportUtil {
        Q_DECLARE_TR_FUNCTIONS(CoordinatePointsGroupItem::ImportUtil)

    public:
        // The filters: all, JPGIS ZIP, JPGIS XML, tpo.
        static const QStringList& filters();
        // The new item, or null when the file gave no points or the user
        // cancelled; *noPoints (when given) then gets why the file gave none,
        // in words, or stays empty. Reader failures throw, their texts
        // naming the chosen file.
        static CoordinatePointsItem* importFile(CoordinatePointsGroupItem* group, const QString& path,
                                                const QString& selectedFilter, QString* noPoints = nullptr);
        // What kind of raster the file is ("GeoTIFF", "PNG image", ...), read
        // from its first bytes; empty for other files.
        static QString rasterKind(const QString& path);
    };

    explicit CoordinatePointsGroupItem(mvc::core::ModelItem* parent);
    ~CoordinatePointsGroupItem() override;

    QString itemTypeName() const override;

private:
    void doLoadFromProjectMainFile(const QDomElement& element) override;
    void doSaveToProjectMainFile(QXmlStreamWriter* writer) override;
    mvc::core::ModelItemController* buildController() const override;
};

} // namespace landforge
