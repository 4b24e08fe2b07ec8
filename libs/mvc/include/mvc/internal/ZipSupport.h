#pragma once

// Packing and unpacking of ZIP archives through the zip and unzip programs.
// Names always travel as process arguments or on standard input, never
// through a shell.

#include <QString>
#include <QStringList>

class QProcess;

namespace mvc {
namespace internal {

class ZipSupport {
public:
    // Starts packing `names` (relative to baseFolder) into archive. The
    // caller owns the returned process. Returns null when a name cannot be
    // passed safely (line breaks) or the list is empty.
    static QProcess* createZipArchiveProcess(const QString& archive, const QString& baseFolder,
                                             const QStringList& names);
    // Starts unpacking archive into folder. The caller owns the process.
    static QProcess* createUnzipArchiveProcess(const QString& archive, const QString& folder);

    // Lists the entry names of an archive. Returns false with a message
    // when the file is no readable ZIP archive.
    static bool listEntries(const QString& archive, QStringList* names, QString* error);
    // True when an entry name stays inside the folder it is unpacked into.
    static bool isSafeEntryName(const QString& name);

    // Programs used for packing and unpacking ("zip" and "unzip" by default).
    static QString zipProgram();
    static void setZipProgram(const QString& program);
    static QString unzipProgram();
    static void setUnzipProgram(const QString& program);
};

} // namespace internal
} // namespace mvc
