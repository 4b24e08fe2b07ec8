#pragma once

#include "GuimiscExport.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <sys/types.h>

class QProcess;
class QTemporaryDir;
class QTemporaryFile;

namespace guimisc {

// A child program started with posix_spawn, which, unlike the fork behind
// QProcess, does not share this process's memory copy-on-write with the
// child: after a fork every page of a large editor faults again on its next
// write. Standard input is empty or the file inputFile, standard error is
// kept for diagnostics(), standard output is discarded or collected
// (output()); the child runs in workingFolder when one is given.
class GUIMISC_EXPORT ZipProcess {
public:
    ZipProcess(const QString& program, const QStringList& args, bool collectOutput,
               const QString& workingFolder = QString(), const QString& inputFile = QString());
    // A child still running is killed and reaped.
    ~ZipProcess();
    ZipProcess(const ZipProcess&) = delete;
    ZipProcess& operator=(const ZipProcess&) = delete;

    bool started() const { return m_pid > 0; }
    // Waits at most msecs (all the time it takes when negative); true once the
    // child has ended (or never started).
    bool waitForFinished(int msecs);
    void kill();
    // Ended on its own with exit status 0.
    bool succeeded() const { return m_ended && m_normalExit && m_exitCode == 0; }
    const QByteArray& output() const { return m_output; }
    // What the child wrote to standard error so far (its last 4000
    // characters), without surrounding white space.
    QString diagnostics() const;
    // Keeps dir until this object goes.
    void keep(QTemporaryDir* dir);

private:
    bool reap(bool block);
    void readAvailable(int msecs);

    pid_t m_pid = -1;
    int m_outFd = -1;
    bool m_ended = false;
    bool m_normalExit = false;
    int m_exitCode = -1;
    QByteArray m_output;
    std::unique_ptr<QTemporaryFile> m_errors;
    std::unique_ptr<QTemporaryDir> m_kept;
};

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
    // The same checks and packing, in a ZipProcess; the names reach zip
    // through a file in the "zia*" folder, which the process object keeps.
    static std::unique_ptr<ZipProcess> startZip(const QString& archive, const QString& baseFolder,
                                                const QStringList& names);
    // The same checks and unpacking, in a ZipProcess.
    static std::unique_ptr<ZipProcess> startUnzip(const QString& archive, const QString& folder);

    // Entry names of an archive (empty and ok false when it cannot be listed;
    // then diagnostics, when given, gets what unzip said).
    static QStringList archiveEntries(const QString& archive, bool* ok, QString* diagnostics = nullptr);
    // True when the entry name stays inside the target folder.
    static bool isSafeEntryName(const QString& name);

private:
    ZipSupport() = delete;
};

} // namespace guimisc
