#pragma once

#include "mvc/core/ModelItem.h"

namespace landforge {

// The survey point groups of a create-mode project. Stands in for the point import: it keeps no points yet and writes nothing into its element.
class CoordinatePointsGroupItem : public mvc::core::ModelItem {
    Q_OBJECT

public:
    explicit CoordinatePointsGroupItem(mvc::core::ModelItem* parent);
    ~CoordinatePointsGroupItem() override;
};

} // namespace landforge
