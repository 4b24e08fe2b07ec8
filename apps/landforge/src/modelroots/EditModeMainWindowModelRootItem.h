#pragma once

#include "model/ProjectModel.h"

#include "mvc/core/ModelItemView.h"
#include "mvc/core/ModelRootItem.h"

#include <QImage>
#include <QString>

#include <vector>

namespace gdalimg {
class GdalImageSetting;
}
namespace tin {
namespace core {
class Tin;
}
} // namespace tin

namespace landforge {

// Root of an edit-mode tree with its eight fixed children: base TIN, edited
// TIN, background images, surface edits, geodata, cross sections and the
// two export settings (without browser rows).
class EditModeMainWindowModelRootItem : public mvc::core::ModelRootItem, public EditModeProjectModel {
    Q_OBJECT

public:
    explicit EditModeMainWindowModelRootItem(mvc::core::Model* model);
    ~EditModeMainWindowModelRootItem() override;

    ReadOnlyTinItem* baseTinItem() const override;
    TinItem* tinItem() const override;
    BackgroundImageGroupItem* backgroundImageGroupItem() const override;
    GeoEditSurfaceGroupItem* geoEditSurfaceGroupItem() const override;
    GeoDataTopForEditItem* geoDataTopItem() const override;
    CrossSectionGroupItem* crossSectionGroupItem() const override;
    CommonMPExportItem* commonMPExportItem() const override;
    LandXmlExportItem* landXmlExportItem() const override;

    // Gives the base TIN and the edited TIN each a copy of tin; no command.
    void setBaseTinAndTin(const tin::core::Tin& tin);
    // Adds background images at the back of the group, data files
    // "background%1.png" numbered from 1; throws before any change when the
    // three lists differ in length.
    void setBackgroundImages(const std::vector<QString>& fileNames, const std::vector<QImage>& images,
                             const std::vector<gdalimg::GdalImageSetting>& settings);

private:
    void doLoadFromProjectMainFile(const QDomElement& element) override;
    void doSaveToProjectMainFile(QXmlStreamWriter* writer) override;
    mvc::core::ModelItemView* buildView() const override;

    struct Impl {
        ReadOnlyTinItem* baseTin;
        TinItem* tin;
        BackgroundImageGroupItem* backgroundImages;
        GeoEditSurfaceGroupItem* geoEdits;
        GeoDataTopForEditItem* geoData;
        CrossSectionGroupItem* crossSections;
        CommonMPExportItem* commonMP;
        LandXmlExportItem* landXml;
    };
    Impl impl_;
};

// The root of an edit-mode model, or null for a model of another kind.
EditModeMainWindowModelRootItem* editModeRootItem(mvc::core::Model* model);

class EditModeMainWindowModelRootItemView : public mvc::core::ModelItemView {
public:
    explicit EditModeMainWindowModelRootItemView(const EditModeMainWindowModelRootItem* item);
    ~EditModeMainWindowModelRootItemView() override;
    // Background images, base TIN, edited TIN, surface edits, cross
    // sections, geodata; later ones on top.
    void paintMainView(QPainter* painter, const QTransform& transform, const QRectF& area) const override;
};

} // namespace landforge
