#pragma once

#include "guimisc/xml/CompositeContainer.h"
#include "guimisc/xml/StringContainer.h"

namespace landforge {

// What the user chose for one LandXML export: the file, the project name and
// the coordinate-system description. The last three keys are kept empty.
class LandXmlExportSetting : public guimisc::xml::CompositeContainer {
public:
    LandXmlExportSetting();
    LandXmlExportSetting(const LandXmlExportSetting& other);
    LandXmlExportSetting& operator=(const LandXmlExportSetting& other);
    ~LandXmlExportSetting() override;

    guimisc::xml::StringContainer filename;
    guimisc::xml::StringContainer projectName;
    guimisc::xml::StringContainer horizontalDatum;
    guimisc::xml::StringContainer verticalDatum;
    guimisc::xml::StringContainer horizontalCoordinateSystemName;
    guimisc::xml::StringContainer differTp;
    guimisc::xml::StringContainer alignmentName;
    guimisc::xml::StringContainer alignmentLength;
    guimisc::xml::StringContainer alignmentStaStart;
};

} // namespace landforge
