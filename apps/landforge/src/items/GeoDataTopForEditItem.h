#pragma once

#include "mvc/core/ModelItem.h"

namespace landforge {

// The geodata of an edit-mode project. Stands in for the geodata items: it writes nothing into its element yet.
class GeoDataTopForEditItem : public mvc::core::ModelItem {
    Q_OBJECT

public:
    explicit GeoDataTopForEditItem(mvc::core::ModelItem* parent);
    ~GeoDataTopForEditItem() override;
};

} // namespace landforge
