#pragma once

#include "mvc/core/ModelItem.h"

namespace landforge {

// The geodata of a create-mode project, never saved or loaded. Stands in for the geodata items.
class GeoDataTopForCreateItem : public mvc::core::ModelItem {
    Q_OBJECT

public:
    explicit GeoDataTopForCreateItem(mvc::core::ModelItem* parent);
    ~GeoDataTopForCreateItem() override;
};

} // namespace landforge
