#pragma once

#include "mvc/core/ModelItem.h"
#include "mvc/core/ModelItemView.h"

namespace landforge {

// The points from which a TIN is built. Stands in for the TIN creation: it keeps no points yet and writes nothing into its element.
class CoordinatePointsForTinItem : public mvc::core::ModelItem {
    Q_OBJECT

public:
    explicit CoordinatePointsForTinItem(mvc::core::ModelItem* parent);
    ~CoordinatePointsForTinItem() override;

private:
    mvc::core::ModelItemView* buildView() const override;
};

// The view of the points for the TIN; it has nothing to draw yet.
class CoordinatePointsForTinItemView : public mvc::core::ModelItemView {
public:
    explicit CoordinatePointsForTinItemView(const CoordinatePointsForTinItem* item);
    ~CoordinatePointsForTinItemView() override;
};

} // namespace landforge
