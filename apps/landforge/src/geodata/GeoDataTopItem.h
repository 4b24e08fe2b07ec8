#pragma once

#include "mvc/core/ModelItem.h"
#include "mvc/core/ModelItemController.h"
#include "mvc/core/ModelItemView.h"

namespace landforge {

class GeoDataGroupItem;

// The branch of geographic data: a fixed set of groups, saved as one
// "GeoDataGroup" element each (by name), kept in the sub folder "geoData".
// Relays every change of a reference polyline as geoDataPolylineChanged().
class GeoDataTopItem : public mvc::core::ModelItem {
    Q_OBJECT

public:
    explicit GeoDataTopItem(mvc::core::ModelItem* parent);
    ~GeoDataTopItem() override;

    // The first group with exactly this name key, or null.
    GeoDataGroupItem* findGroupItem(const QString& name) const;

    QString itemTypeName() const override;

signals:
    void geoDataPolylineChanged();

protected:
    void appendGroup(GeoDataGroupItem* group);

private:
    void doLoadFromProjectMainFile(const QDomElement& element) override;
    void doSaveToProjectMainFile(QXmlStreamWriter* writer) override;
    mvc::core::ModelItemView* buildView() const override;
    mvc::core::ModelItemController* buildController() const override;
};

// Edit mode: "roughness", "deadarea", "vegetationheight",
// "vegetationdensity" and "referenceinformation".
class GeoDataTopForEditItem : public GeoDataTopItem {
    Q_OBJECT

public:
    explicit GeoDataTopForEditItem(mvc::core::ModelItem* parent);
    ~GeoDataTopForEditItem() override;
};

// Create mode: only "referenceinformation".
class GeoDataTopForCreateItem : public GeoDataTopItem {
    Q_OBJECT

public:
    explicit GeoDataTopForCreateItem(mvc::core::ModelItem* parent);
    ~GeoDataTopForCreateItem() override;
};

class GeoDataTopItemController : public mvc::core::ModelItemControllerT<GeoDataTopItem> {
public:
    explicit GeoDataTopItemController(const GeoDataTopItem* item);
    ~GeoDataTopItemController() override;
};

class GeoDataTopItemView : public mvc::core::ModelItemViewT<GeoDataTopItem> {
public:
    explicit GeoDataTopItemView(const GeoDataTopItem* item);
    ~GeoDataTopItemView() override;
};

} // namespace landforge
