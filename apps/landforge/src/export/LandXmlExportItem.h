#pragma once

#include <memory>

#include "mvc/core/ModelItem.h"

namespace landforge {

class LandXmlExportSetting;
struct LandXmlContent;

// The LandXML export of an edit-mode project (no browser row). Its setting
// comes from the dialog of each export and is never saved.
class LandXmlExportItem : public mvc::core::ModelItem {
    Q_OBJECT

public:
    explicit LandXmlExportItem(mvc::core::ModelItem* parent);
    ~LandXmlExportItem() override;

    // Asks for the file and the coordinate-system description, then writes
    // the document; tells the user the file on success.
    void exportLandXml();
    const LandXmlExportSetting& setting() const;

    // What the document of this project holds, for the setting given; false
    // (with a message box) when a TIN is missing.
    bool collectContent(const LandXmlExportSetting& setting, LandXmlContent* content) const;

protected:
    void doLoadFromProjectMainFile(const QDomElement& element) override;
    void doSaveToProjectMainFile(QXmlStreamWriter* writer) override;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace landforge
