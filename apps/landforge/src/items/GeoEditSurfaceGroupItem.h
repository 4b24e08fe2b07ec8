#pragma once

#include "mvc/core/ModelItem.h"

namespace landforge {

// The surface edits of an edit-mode project. Stands in for the surface editing: it holds no edits yet and writes nothing into its element.
class GeoEditSurfaceGroupItem : public mvc::core::ModelItem {
    Q_OBJECT

public:
    explicit GeoEditSurfaceGroupItem(mvc::core::ModelItem* parent);
    ~GeoEditSurfaceGroupItem() override;
};

} // namespace landforge
