#include "items/BackgroundImageGroupItem.h"

namespace landforge {

BackgroundImageGroupItem::BackgroundImageGroupItem(mvc::core::ModelItem* parent)
    : ModelItem(Folder, tr("Background images"), parent, 0)
{}

BackgroundImageGroupItem::~BackgroundImageGroupItem() = default;

} // namespace landforge
