#pragma once

// The group of the surface edits; its controller is in
// GeoEditSurfaceGroupItemController.h.

#include "mvc/core/ModelItem.h"

#include "tin/core/Point.h"
#include "tin/core/Tin.h"

#include <vector>

namespace landforge {

class GeoEditSurfaceGroupItemController;
class GeoEditSurfaceItem;
class GeoEditSurfaceItemI;
class MoldItem;
class MoldsContainer;

// The surface edits of an edit-mode project, newest first, and their molds.
// Saved as "GeoEditSurfaces" (one "GeoEditSurface" or
// "GeoEditSurfaceByBrush" per edit) followed by "MoldsContainer"; the
// archives lie below "geoEditSurfaceGroupItem".
class GeoEditSurfaceGroupItem : public mvc::core::ModelItem {
    Q_OBJECT

public:
    explicit GeoEditSurfaceGroupItem(mvc::core::ModelItem* parent);
    ~GeoEditSurfaceGroupItem() override;

    MoldsContainer* moldsContainer() const { return m_moldsContainer; }
    static GeoEditSurfaceGroupItemController* groupController(const GeoEditSurfaceGroupItem* item);
    GeoEditSurfaceGroupItemController* groupController() const { return groupController(this); }

    QString itemTypeName() const override;
    // The edits in list order (newest first).
    std::vector<GeoEditSurfaceItemI*> edits() const;

    // A path edit made from the path and the mold, not yet shown in the
    // browser; null (and nothing kept) unless its sweep is valid and both
    // of its TINs exist.
    GeoEditSurfaceItem* createPathEdit(const QString& name, const std::vector<tin::core::Point>& path,
                                       const MoldItem* moldItem);
    // A brush edit holding copies of the TINs, not yet shown in the browser.
    GeoEditSurfaceItemI* createBrushEdit(const QString& name, const tin::core::Tin& addedTin,
                                         const tin::core::Tin& removedTin);

private:
    void doLoadFromProjectMainFile(const QDomElement& element) override;
    void doSaveToProjectMainFile(QXmlStreamWriter* writer) override;
    mvc::core::ModelItemController* buildController() const override;

    MoldsContainer* m_moldsContainer;
};

} // namespace landforge
