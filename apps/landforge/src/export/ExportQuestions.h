#pragma once

// The questions the export items ask the user through their model's door
// (mvc::core::UserQuestions), each answered by a dialog of this folder whose
// source defines it.

#include "export/CommonMPExportSetting.h"
#include "export/LandXmlExportSetting.h"

#include <optional>

namespace mvc {
namespace core {
class UserQuestions;
}
} // namespace mvc

namespace proj {
class ProjectionPair;
}

namespace landforge {

// Runs "Export CommonMP Grid" on the setting shown; the setting the user
// accepted, none after Cancel.
std::optional<CommonMPExportSetting> askCommonMPExportSetting(mvc::core::UserQuestions& questions,
                                                              const CommonMPExportSetting& shown);

// Runs "Export to LandXML", preset from the projection pair (null: no
// preset); the setting the user accepted, none after Cancel.
std::optional<LandXmlExportSetting> askLandXmlExportSetting(mvc::core::UserQuestions& questions,
                                                            const proj::ProjectionPair* pair);

} // namespace landforge
