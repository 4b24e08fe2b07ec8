/*
 * Declares a surface edit that is stored as two ready TINs, together with the view that draws it
 * and the controller for its menu. The item creates both of these through its build methods.
 */
#pragma once

#include "edits/GeoEditSurfaceItemControllerBase.h"
#include "edits/GeoEditSurfaceItemI.h"

#include "mvc/core/ModelItemView.h"

namespace landforge {

// A brush edit: its added and removed TINs are the whole edit; it is only
// replayed, taken out and put back. Archive "geoedit%1.geb".
class GeoEditSurfaceByBrushItem : public GeoEditSurfaceItemI {
    Q_OBJECT

public:
    // For a new edit whose TINs are already known.
    GeoEditSurfaceByBrushItem(const QString& name, const tin::core::Tin& addedTin, const tin::core::Tin& removedTin,
                              mvc::core::ModelItem* parent);
    // For loading: name and TINs follow from the project file and the archive.
    explicit GeoEditSurfaceByBrushItem(mvc::core::ModelItem* parent);
    ~GeoEditSurfaceByBrushItem() override;

    const QString& filenamePattern() const override;

    // Static, so an archive can be written from two TINs without an item. The entry order must
    // match readArchive().
    static void writeArchive(const std::string& path, const tin::core::Tin& addedTin, const tin::core::Tin& removedTin);
    // Both pointers must be valid; they are assigned only once the whole archive has been read.
    static void readArchive(const std::string& path, tin::core::Tin* addedTin, tin::core::Tin* removedTin);

private:
    void doLoadFromProjectMainFile(const QDomElement& element) override;
    void doSaveToProjectMainFile(QXmlStreamWriter* writer) override;
    void loadExternalData(const std::string& filename) override;
    void saveExternalData(const std::string& filename) override;
    mvc::core::ModelItemView* buildView() const override;
    mvc::core::ModelItemController* buildController() const override;
};

class GeoEditSurfaceByBrushItemView : public mvc::core::ModelItemViewT<GeoEditSurfaceByBrushItem> {
public:
    explicit GeoEditSurfaceByBrushItemView(const GeoEditSurfaceByBrushItem* item);

protected:
    // Shows the added TIN only; the removed one is not drawn.
    void doPaintMainView(QPainter* painter, const QTransform& transform, const QRectF& area) const override;
};

class GeoEditSurfaceByBrushItemController : public GeoEditSurfaceItemControllerT<GeoEditSurfaceByBrushItem> {
public:
    using DeleteMeCommand = GeoEditSurfaceItemDeleteCommand;

    explicit GeoEditSurfaceByBrushItemController(const GeoEditSurfaceByBrushItem* item);
    // "Edit name"; a brush edit keeps its place among the edits.
    void addCustomMenuItems(QMenu* menu) override;
};

} // namespace landforge
