#pragma once

#include "mvc/core/ModelItem.h"

namespace landforge {

// The CommonMP grid export setting of an edit-mode project (no browser row). The export does nothing yet.
class CommonMPExportItem : public mvc::core::ModelItem {
    Q_OBJECT

public:
    explicit CommonMPExportItem(mvc::core::ModelItem* parent);
    ~CommonMPExportItem() override;
    // Runs the CommonMP grid export; does nothing yet.
    void exportCommonMPGrid();
};

} // namespace landforge
