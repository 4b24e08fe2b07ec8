#pragma once

// The names of a program's stage list in one line, as the solver's README
// writes the lists (header-only, for test targets that link the driver).
#include "layerflow/driver/Stages.h"

#include <string>

namespace lftest {

// The names of `list` in their order, joined by ", ".
inline std::string listed(const layerflow::StageList& list)
{
    std::string text;
    for (const std::string& name : layerflow::stageNames(list)) text += (text.empty() ? "" : ", ") + name;
    return text;
}

} // namespace lftest
