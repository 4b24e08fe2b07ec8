#pragma once

#include "GuimiscExport.h"

#include <QString>
#include <QStringList>

class QProcess;

namespace guimisc {

// Packing and unpacking of ZIP archives in child processes (Info-ZIP "zip"
// and "unzip", run with an argument list, never through a shell).
// The returned processes are started and owned by the caller.
class GUIMISC_EXPORT ZipSupport {
public:
    // Packs the files and folders named relative to baseFolder into archive,
    // each stored under its relative name. An existing archive is updated, as
    // zip does; pass a fresh name. zip's temporary file lies in a folder
    // "zia*" beside the archive that is removed when the process object is
    // deleted. Throws guimisc::ErrorMessage when a name is absolute, leaves
    // the folder ("..") or when zip is missing.
    static QProcess* createZipArchiveProcess(const QString& archive, const QString& baseFolder,
                                             const QStringList& names);

    // Unpacks archive into folder. Before anything is written the entry names
    // are checked: an archive with an absolute name, a ".." component or a
    // symbolic link is refused with guimisc::ErrorMessage. A file that is no
    // readable archive is passed on to unzip, whose process then fails.
    static QProcess* createUnzipArchiveProcess(const QString& archive, const QString& folder);

    // Entry names of an archive (empty and ok false when it cannot be listed).
    static QStringList archiveEntries(const QString& archive, bool* ok);
    // True when the entry name stays inside the target folder.
    static bool isSafeEntryName(const QString& name);

private:
    ZipSupport() = delete;
};

} // namespace guimisc
