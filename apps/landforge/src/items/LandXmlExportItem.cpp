#include "items/LandXmlExportItem.h"

namespace landforge {

LandXmlExportItem::LandXmlExportItem(mvc::core::ModelItem* parent)
    : ModelItem(Folder, tr("LandXML export setting"), parent, 0)
{}

LandXmlExportItem::~LandXmlExportItem() = default;

void LandXmlExportItem::exportLandXml() {}
} // namespace landforge
