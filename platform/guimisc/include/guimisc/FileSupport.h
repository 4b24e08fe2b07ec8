#pragma once

#include "GuimiscExport.h"

#include <QString>

class QFileDevice;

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
    // Puts what the open descriptor holds on its disk, where a quota or a
    // full disk of a network file system shows: 0, else the system's error.
    // A file that cannot be synced (EINVAL: a pipe, a device, a file system
    // that keeps nothing back) has nothing waiting to fail.
    static int sync(int fd);
    // Syncs the folder that holds path, so that a rename or a removal there
    // outlasts a power cut; done after every rename that puts a file in
    // place. A folder that cannot be opened or synced is passed over: the
    // rename stands, and a failing disk shows at the next write.
    static void syncFolder(const QString& path);
    // The system's text of the error number.
    static QString systemReason(int error);

private:
    FileSupport() = delete;
};

} // namespace guimisc
