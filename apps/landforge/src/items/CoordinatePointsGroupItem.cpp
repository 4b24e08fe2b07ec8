#include "items/CoordinatePointsGroupItem.h"

namespace landforge {

CoordinatePointsGroupItem::CoordinatePointsGroupItem(mvc::core::ModelItem* parent)
    : ModelItem(Folder, tr("Coordinate point data"), parent, 0)
{}

CoordinatePointsGroupItem::~CoordinatePointsGroupItem() = default;

} // namespace landforge
