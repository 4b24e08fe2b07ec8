#include "items/GeoDataTopForEditItem.h"

namespace landforge {

GeoDataTopForEditItem::GeoDataTopForEditItem(mvc::core::ModelItem* parent)
    : ModelItem(Folder, tr("Geographic data"), parent, 0)
{}

GeoDataTopForEditItem::~GeoDataTopForEditItem() = default;

} // namespace landforge
