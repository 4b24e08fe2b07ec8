#include "items/GeoDataTopForCreateItem.h"

namespace landforge {

GeoDataTopForCreateItem::GeoDataTopForCreateItem(mvc::core::ModelItem* parent)
    : ModelItem(Folder, tr("Geographic data"), parent, 0)
{}

GeoDataTopForCreateItem::~GeoDataTopForCreateItem() = default;

} // namespace landforge
