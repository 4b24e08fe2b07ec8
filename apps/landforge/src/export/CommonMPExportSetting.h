#pragma once

#include "guimisc/xml/CompositeContainer.h"
#include "guimisc/xml/IntContainer.h"
#include "guimisc/xml/StringContainer.h"

namespace landforge {

// The five values of the CommonMP grid export, kept with the project.
class CommonMPExportSetting : public guimisc::xml::CompositeContainer {
public:
    CommonMPExportSetting();
    CommonMPExportSetting(const CommonMPExportSetting& other);
    CommonMPExportSetting& operator=(const CommonMPExportSetting& other);
    ~CommonMPExportSetting() override;

    guimisc::xml::StringContainer folderName;
    guimisc::xml::StringContainer surveyDate;
    guimisc::xml::StringContainer riverName;
    guimisc::xml::IntContainer coordinateSystem; // 1 to 6
    guimisc::xml::IntContainer systemNumber;     // zone; 0 when none is chosen
};

} // namespace landforge
