#pragma once

#include "GuimiscExport.h"

#include <QString>

namespace guimisc {

class GUIMISC_EXPORT FileSupport {
public:
    // A name in folder that does not exist yet (the file is not created).
    // The name holds only ASCII letters and digits.
    static QString getTempFileName(const QString& folder);
    // Removes the folder with everything in it (links are removed, not followed).
    static bool rmdirRecursively(const QString& path);

private:
    FileSupport() = delete;
};

} // namespace guimisc
