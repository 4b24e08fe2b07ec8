#pragma once

// A geodata polyline and its view; the controller is in
// GeoDataPolylineItemController.h.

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

} // namespace landforge
