/*
 * Gives the nine values of one export their XML keys and lists them with the composite base. Both
 * kinds of copy hand over to copyValue and carry values alone, so the list of the target keeps
 * pointing at its own members.
 */
#include "export/LandXmlExportSetting.h"

namespace landforge {

LandXmlExportSetting::LandXmlExportSetting()
    : filename(QStringLiteral("filename")), projectName(QStringLiteral("projectName")),
      horizontalDatum(QStringLiteral("horizontalDatum")), verticalDatum(QStringLiteral("verticalDatum")),
      horizontalCoordinateSystemName(QStringLiteral("horizontalCoordinateSystemName")),
      differTp(QStringLiteral("differTp")), alignmentName(QStringLiteral("alignmentName")),
      alignmentLength(QStringLiteral("alignmentLength")), alignmentStaStart(QStringLiteral("alignmentStaStart"))
{
    setContainers({&filename, &projectName, &horizontalDatum, &verticalDatum, &horizontalCoordinateSystemName,
                   &differTp, &alignmentName, &alignmentLength, &alignmentStaStart});
}

// The default constructor runs first, so the keys and the list exist before the values are copied
// in.
LandXmlExportSetting::LandXmlExportSetting(const LandXmlExportSetting& other) : LandXmlExportSetting()
{
    copyValue(other);
}

LandXmlExportSetting& LandXmlExportSetting::operator=(const LandXmlExportSetting& other)
{
    copyValue(other);
    return *this;
}

LandXmlExportSetting::~LandXmlExportSetting() = default;

} // namespace landforge
