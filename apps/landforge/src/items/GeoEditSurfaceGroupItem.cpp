#include "items/GeoEditSurfaceGroupItem.h"

namespace landforge {

GeoEditSurfaceGroupItem::GeoEditSurfaceGroupItem(mvc::core::ModelItem* parent)
    : ModelItem(Folder, tr("GeoEdit Surfaces"), parent, 0)
{}

GeoEditSurfaceGroupItem::~GeoEditSurfaceGroupItem() = default;

} // namespace landforge
