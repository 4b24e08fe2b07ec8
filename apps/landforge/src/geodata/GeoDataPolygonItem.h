#pragma once

// A geodata polygon and its view, and the painting of a geodata shape; the
// controller is in GeoDataPolygonItemController.h.

#include "geodata/GeoDataShapeSetting.h"

#include "mvc/core/ModelItem.h"
#include "mvc/core/ModelItemView.h"

#include <QVariant>

#include <memory>

class QPainter;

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

} // namespace landforge
