#pragma once

#include "mvc/core/ModelItem.h"

namespace landforge {

// The LandXML export setting of an edit-mode project (no browser row, never saved). The export does nothing yet.
class LandXmlExportItem : public mvc::core::ModelItem {
    Q_OBJECT

public:
    explicit LandXmlExportItem(mvc::core::ModelItem* parent);
    ~LandXmlExportItem() override;
    // Runs the LandXML export; does nothing yet.
    void exportLandXml();
};

} // namespace landforge
