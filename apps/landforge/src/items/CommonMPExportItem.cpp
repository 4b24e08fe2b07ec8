#include "items/CommonMPExportItem.h"

namespace landforge {

CommonMPExportItem::CommonMPExportItem(mvc::core::ModelItem* parent)
    : ModelItem(Folder, tr("CommonMP export setting"), parent, 0)
{}

CommonMPExportItem::~CommonMPExportItem() = default;

void CommonMPExportItem::exportCommonMPGrid() {}
} // namespace landforge
