#include "items/CoordinatePointsForTinItem.h"

namespace landforge {

CoordinatePointsForTinItem::CoordinatePointsForTinItem(mvc::core::ModelItem* parent)
    : ModelItem(Folder, tr("Coordinate points data for TIN"), parent, 0)
{}

CoordinatePointsForTinItem::~CoordinatePointsForTinItem() = default;

mvc::core::ModelItemView* CoordinatePointsForTinItem::buildView() const
{
    return new CoordinatePointsForTinItemView(this);
}

CoordinatePointsForTinItemView::CoordinatePointsForTinItemView(const CoordinatePointsForTinItem* item)
    : ModelItemView(item)
{}

CoordinatePointsForTinItemView::~CoordinatePointsForTinItemView() = default;
} // namespace landforge
