#pragma once

#include "model/ProjectModel.h"

#include "mvc/core/ModelItemView.h"
#include "mvc/core/ModelRootItem.h"

namespace landforge {

// Root of a create-mode tree with its five fixed children: points, points
// for the TIN, the TIN, background images and geodata (never saved).
class CreateModeMainWindowModelRootItem : public mvc::core::ModelRootItem, public CreateModeProjectModel {
public:
    explicit CreateModeMainWindowModelRootItem(mvc::core::Model* model);
    ~CreateModeMainWindowModelRootItem() override;

    CoordinatePointsGroupItem* coordinatePointsGroupItem() const override;
    CoordinatePointsForTinItem* coordinatePointsForTinItem() const override;
    ReadOnlyTinItem* tinItem() const override;
    BackgroundImageGroupItem* backgroundImageGroupItem() const override;
    GeoDataTopForCreateItem* geoDataTopItem() const override;

private:
    void doLoadFromProjectMainFile(const QDomElement& element) override;
    void doSaveToProjectMainFile(QXmlStreamWriter* writer) override;
    mvc::core::ModelItemView* buildView() const override;

    struct Impl {
        CoordinatePointsGroupItem* points;
        CoordinatePointsForTinItem* pointsForTin;
        ReadOnlyTinItem* tin;
        BackgroundImageGroupItem* backgroundImages;
        GeoDataTopForCreateItem* geoData;
    };
    Impl impl_;
};

// The root of a create-mode model, or null for a model of another kind.
CreateModeMainWindowModelRootItem* createModeRootItem(mvc::core::Model* model);

class CreateModeMainWindowModelRootItemView : public mvc::core::ModelItemView {
public:
    explicit CreateModeMainWindowModelRootItemView(const CreateModeMainWindowModelRootItem* item);
    ~CreateModeMainWindowModelRootItemView() override;
    // Background images, TIN, points, points for the TIN, geodata; later
    // ones on top.
    void paintMainView(QPainter* painter, const QTransform& transform, const QRectF& area) const override;
};

} // namespace landforge
