#pragma once

#include "mvc/core/ModelItem.h"

namespace landforge {

// The cross sections of an edit-mode project. Stands in for the cross-section items: it writes nothing into its element yet.
class CrossSectionGroupItem : public mvc::core::ModelItem {
    Q_OBJECT

public:
    explicit CrossSectionGroupItem(mvc::core::ModelItem* parent);
    ~CrossSectionGroupItem() override;
};

} // namespace landforge
