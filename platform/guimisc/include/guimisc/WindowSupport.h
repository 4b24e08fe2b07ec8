#pragma once

#include "GuimiscExport.h"

namespace guimisc {

class GUIMISC_EXPORT WindowSupport {
public:
    // How long status-bar messages stay, in milliseconds.
    static constexpr int STATUSBAR_TIMEOUT = 3000;

private:
    WindowSupport() = delete;
};

} // namespace guimisc
