/*
 * Packs, unpacks and lists ZIP archives by running external programs. The two create methods
 * return a started process that has no parent, so the caller must wait for it, check its result
 * and delete it. listEntries instead waits for its own process and reports failure through its
 * return value and error text.
 */
#include "mvc/internal/ZipSupport.h"

#include <QFileInfo>
#include <QProcess>

namespace mvc {
namespace internal {

namespace {

QString& zipProgramRef()
{
    // Lives inside the function, so it is set up on first use and then shared by getter and setter
    // through the reference.
    static QString program = QStringLiteral("zip");
    return program;
}

QString& unzipProgramRef()
{
    static QString program = QStringLiteral("unzip");
    return program;
}

} // namespace

QString ZipSupport::zipProgram() { return zipProgramRef(); }
void ZipSupport::setZipProgram(const QString& program) { zipProgramRef() = program; }
QString ZipSupport::unzipProgram() { return unzipProgramRef(); }
void ZipSupport::setUnzipProgram(const QString& program) { unzipProgramRef() = program; }

QProcess* ZipSupport::createZipArchiveProcess(const QString& archive, const QString& baseFolder,
                                              const QStringList& names)
{
    if (names.isEmpty()) {
        return nullptr;
    }
    QByteArray input;
    for (const QString& name : names) {
        // Names are passed one per line, so a line break inside a name would split it into two
        // entries.
        if (name.isEmpty() || name.contains(QLatin1Char('\n')) || name.contains(QLatin1Char('\r'))) {
            return nullptr;
        }
        input += name.toUtf8();
        input += '\n';
    }
    auto process = new QProcess();
    // The names are resolved against this folder. The archive path is made absolute below, since a
    // relative one would be resolved here too.
    process->setWorkingDirectory(baseFolder);
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Nobody reads the output, so it is discarded rather than gathered in a pipe.
    process->setStandardOutputFile(QProcess::nullDevice());
    // -@: names from standard input; -nw: names are not patterns.
    process->start(zipProgram(), {QStringLiteral("-q"), QStringLiteral("-X"), QStringLiteral("-nw"),
                                  QFileInfo(archive).absoluteFilePath(), QStringLiteral("-@")});
    if (process->waitForStarted()) {
        process->write(input);
    }
    // The end of input tells zip that the list of names is complete; without it the program would
    // go on waiting. A process that failed to start is returned as well, not null.
    process->closeWriteChannel();
    return process;
}

QProcess* ZipSupport::createUnzipArchiveProcess(const QString& archive, const QString& folder)
{
    auto process = new QProcess();
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->setStandardOutputFile(QProcess::nullDevice());
    // With no input to read, unzip cannot stop to wait for an answer; -o makes it overwrite
    // existing files without asking.
    process->setStandardInputFile(QProcess::nullDevice());
    process->start(unzipProgram(), {QStringLiteral("-qq"), QStringLiteral("-o"),
                                    QFileInfo(archive).absoluteFilePath(), QStringLiteral("-d"),
                                    QFileInfo(folder).absoluteFilePath()});
    process->waitForStarted();
    return process;
}

bool ZipSupport::listEntries(const QString& archive, QStringList* names, QString* error)
{
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(QStringLiteral("unzip"), {QStringLiteral("-Z1"), QFileInfo(archive).absoluteFilePath()});
    if (!process.waitForStarted()) {
        *error = QStringLiteral("The unzip program could not be started.");
        return false;
    }
    if (!process.waitForFinished(60000)) {
        // After the kill, the process must be waited for, so that it has ended before the object
        // is destroyed.
        process.kill();
        process.waitForFinished();
        *error = QStringLiteral("Listing the archive took too long.");
        return false;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *error = QStringLiteral("The file is not a readable ZIP archive.");
        return false;
    }
    // Cleared only after success, so a failed call leaves the caller's list as it was.
    names->clear();
    const QList<QByteArray> lines = process.readAllStandardOutput().split('\n');
    for (const QByteArray& line : lines) {
        QByteArray l = line;
        // Lines may end in CR LF; the split removes only the LF.
        if (l.endsWith('\r')) {
            l.chop(1);
        }
        if (!l.isEmpty()) {
            names->append(QString::fromUtf8(l));
        }
    }
    return true;
}

bool ZipSupport::isSafeEntryName(const QString& name)
{
    if (name.isEmpty()) {
        return false;
    }
    QString n = name;
    // Backslashes count as separators too, so "a\..\b" is refused just like "a/../b".
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Refuses absolute paths and drive prefixes such as "C:x".
    if (n.startsWith(QLatin1Char('/')) || (n.size() >= 2 && n.at(1) == QLatin1Char(':'))) {
        return false;
    }
    const QStringList parts = n.split(QLatin1Char('/'));
    for (const QString& part : parts) {
        // Only a whole part is compared, so a name like "a..b" passes.
        if (part == QLatin1String("..")) {
            return false;
        }
    }
    return true;
}

} // namespace internal
} // namespace mvc
