#pragma once

#include "export/CommonMPExportSetting.h"

#include "mvc/core/ModelItem.h"

namespace landforge {

// The CommonMP grid export of an edit-mode project (no browser row): owns
// the setting saved in "project.xml" and runs the export.
class CommonMPExportItem : public mvc::core::ModelItem {
    Q_OBJECT

public:
    explicit CommonMPExportItem(mvc::core::ModelItem* parent);
    ~CommonMPExportItem() override;

    // Asks for the setting, stores it and writes the three files; tells the
    // user the folder on success.
    void exportCommonMPGrid();
    const CommonMPExportSetting& setting() const { return m_setting; }

protected:
    void doLoadFromProjectMainFile(const QDomElement& element) override;
    void doSaveToProjectMainFile(QXmlStreamWriter* writer) override;

private:
    CommonMPExportSetting m_setting;
};

} // namespace landforge
