#pragma once

#include "GuimiscExport.h"

#include <QString>

namespace guimisc {

// The folder of the last file dialog, one per process. Until one is set it is
// the user's home folder.
class GUIMISC_EXPORT LastIODirectory {
public:
    static QString get();
    static void set(const QString& folder);
    static void setFromAbsoluteFileName(const QString& filename);

private:
    LastIODirectory() = delete;
};

} // namespace guimisc
