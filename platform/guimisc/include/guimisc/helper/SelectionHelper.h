#pragma once

#include "../GuimiscExport.h"

namespace guimisc {
namespace helper {

// Common base of every selection helper (the mouse and key state of a view).
class GUIMISC_EXPORT SelectionHelper {
public:
    SelectionHelper();
    SelectionHelper(const SelectionHelper&) = delete;
    SelectionHelper& operator=(const SelectionHelper&) = delete;
    virtual ~SelectionHelper();
};

} // namespace helper
} // namespace guimisc
