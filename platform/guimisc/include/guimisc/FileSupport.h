#pragma once

#include "GuimiscExport.h"

#include <QString>

class QFileDevice;
class QSaveFile;

namespace guimisc {

class GUIMISC_EXPORT FileSupport {
public:
    // A name in folder that does not exist yet (the file is not created).
    // The name holds only ASCII letters and digits.
    static QString getTempFileName(const QString& folder);
    // Removes the folder with everything in it (links are removed, not followed).
    static bool rmdirRecursively(const QString& path);
    // Writes the bytes to the open file through its descriptor, past Qt's
    // buffer (which tells no reason for a full disk). False, with the
    // system's reason (its errno text) in *reason, when the system takes
    // fewer.
    static bool writeAll(QFileDevice* file, const char* data, qint64 size, QString* reason);
    // Puts what the open save file holds on its disk, where a quota or a
    // full disk of a network file system shows, and then replaces the
    // target with it. False, with the system's reason in *reason, when
    // either fails; the target is then untouched.
    static bool commit(QSaveFile* file, QString* reason);

private:
    FileSupport() = delete;
};

} // namespace guimisc
