#include "items/CrossSectionGroupItem.h"

namespace landforge {

CrossSectionGroupItem::CrossSectionGroupItem(mvc::core::ModelItem* parent)
    : ModelItem(Folder, tr("Cross sections"), parent, 0)
{}

CrossSectionGroupItem::~CrossSectionGroupItem() = default;

} // namespace landforge
