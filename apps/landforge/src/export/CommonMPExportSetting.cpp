/*
 * Sets up the five stored values with their names and defaults, and makes copies carry values
 * only.
 */
#include "export/CommonMPExportSetting.h"

namespace landforge {

CommonMPExportSetting::CommonMPExportSetting()
    : folderName(QStringLiteral("folderName")), surveyDate(QStringLiteral("surveyDate")),
      riverName(QStringLiteral("riverName")), coordinateSystem(QStringLiteral("coordinateSystem"), 1),
      systemNumber(QStringLiteral("systemNumber"), 1)
{
    setContainers({&folderName, &surveyDate, &riverName, &coordinateSystem, &systemNumber});
}

// Delegates to the default constructor first, so that the new object registers pointers to its own
// members; only then are the values copied over.
CommonMPExportSetting::CommonMPExportSetting(const CommonMPExportSetting& other) : CommonMPExportSetting()
{
    copyValue(other);
}

CommonMPExportSetting& CommonMPExportSetting::operator=(const CommonMPExportSetting& other)
{
    copyValue(other);
    return *this;
}

CommonMPExportSetting::~CommonMPExportSetting() = default;

} // namespace landforge
