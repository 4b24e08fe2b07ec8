#pragma once

// The questions the point items ask the user through their model's door
// (mvc::core::UserQuestions), each answered by a dialog of this folder whose
// source defines it.

#include <optional>

namespace mvc {
namespace core {
class UserQuestions;
}
namespace proj {
class Project;
}
} // namespace mvc

namespace tin {
namespace core {
class Tin;
}
} // namespace tin

namespace landforge {

// What "TIN Creation Setting" answers: whether to thin the TIN, and the
// values of the simplifier (a threshold whose "Enable" box is off is -1).
struct TinCreationSetting {
    bool execute = false;
    double interval = 0;
    int subDivision = 1;
    double minArea = 0;
    double threshold1 = -1;
    double threshold2 = -1;
    double threshold3 = -1;
};

// Runs "TIN Creation Setting" over tin, whose "Check" thins it within
// project; none after Cancel.
std::optional<TinCreationSetting> askTinCreationSetting(mvc::core::UserQuestions& questions, const tin::core::Tin* tin,
                                                        mvc::proj::Project* project);

// Runs "Import Coordinate Point": the step of a JPGIS import (every step-th
// point is read); none after Cancel.
std::optional<int> askImportStep(mvc::core::UserQuestions& questions);

} // namespace landforge
