#pragma once

#include <QString>

namespace mvc {
namespace internal {

class FileSupport {
public:
    // A path in folder that names no existing file or folder.
    static QString getTempFileName(const QString& folder);
    // Removes the folder with everything in it; symbolic links are removed,
    // never followed.
    static bool rmdirRecursively(const QString& path);
};

} // namespace internal
} // namespace mvc
