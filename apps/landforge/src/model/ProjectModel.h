#pragma once

// The items of a project's model by kind. The features find their siblings
// through these accessors; the mode root items implement them.

namespace mvc {
namespace core {
class Model;
class ModelItem;
} // namespace core
} // namespace mvc

namespace landforge {

class BackgroundImageGroupItem;
class CommonMPExportItem;
class CoordinatePointsForTinItem;
class CoordinatePointsGroupItem;
class CrossSectionGroupItem;
class GeoDataTopForCreateItem;
class GeoDataTopForEditItem;
class GeoEditSurfaceGroupItem;
class LandXmlExportItem;
class ReadOnlyTinItem;
class TinItem;

// The fixed items of an edit-mode project.
class EditModeProjectModel {
public:
    virtual ~EditModeProjectModel();

    virtual ReadOnlyTinItem* baseTinItem() const = 0;
    virtual TinItem* tinItem() const = 0;
    virtual BackgroundImageGroupItem* backgroundImageGroupItem() const = 0;
    virtual GeoEditSurfaceGroupItem* geoEditSurfaceGroupItem() const = 0;
    virtual GeoDataTopForEditItem* geoDataTopItem() const = 0;
    virtual CrossSectionGroupItem* crossSectionGroupItem() const = 0;
    virtual CommonMPExportItem* commonMPExportItem() const = 0;
    virtual LandXmlExportItem* landXmlExportItem() const = 0;
};

// The fixed items of a create-mode project.
class CreateModeProjectModel {
public:
    virtual ~CreateModeProjectModel();

    virtual CoordinatePointsGroupItem* coordinatePointsGroupItem() const = 0;
    virtual CoordinatePointsForTinItem* coordinatePointsForTinItem() const = 0;
    virtual ReadOnlyTinItem* tinItem() const = 0;
    virtual BackgroundImageGroupItem* backgroundImageGroupItem() const = 0;
    virtual GeoDataTopForCreateItem* geoDataTopItem() const = 0;
};

// The edit-mode items of the model, or null for a model of another kind or
// no model.
EditModeProjectModel* editModeProjectModel(const mvc::core::Model* model);
// The edit-mode items of the tree the item hangs in (found from its top
// item), or null when the item hangs in no edit-mode tree.
EditModeProjectModel* editModeProjectModelOf(const mvc::core::ModelItem* item);

// The create-mode items of the model, or null.
CreateModeProjectModel* createModeProjectModel(const mvc::core::Model* model);
// The create-mode items of the tree the item hangs in, or null.
CreateModeProjectModel* createModeProjectModelOf(const mvc::core::ModelItem* item);

} // namespace landforge
