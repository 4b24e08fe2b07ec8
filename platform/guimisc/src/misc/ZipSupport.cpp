#include "guimisc/ErrorMessage.h"
#include "guimisc/ZipSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>

namespace guimisc {

namespace {

const int LIST_TIMEOUT_MS = 60000;

QString tr(const char* text) { return QCoreApplication::translate("guimisc::ZipSupport", text); }

QString findProgram(const QString& name)
{
    QString path = QStandardPaths::findExecutable(name);
    if (path.isEmpty()) {
        throw ErrorMessage(tr("The program %1 was not found.").arg(name));
    }
    return path;
}

bool hasWildcard(const QString& path)
{
    return path.contains('*') || path.contains('?') || path.contains('[') || path.contains(']');
}

// unzip expands wildcards in the archive name, so a name holding them is
// reached through a link with a plain name in a temporary folder.
class ArchivePath {
public:
    explicit ArchivePath(const QString& archive) : m_path(QFileInfo(archive).absoluteFilePath())
    {
        if (!hasWildcard(m_path)) {
            return;
        }
        m_dir.reset(new QTemporaryDir());
        if (!m_dir->isValid()) {
            throw ErrorMessage(tr("A temporary folder could not be created."));
        }
        QString link = QDir(m_dir->path()).absoluteFilePath("archive.zip");
        if (!QFile::link(m_path, link)) {
            throw ErrorMessage(tr("%1 could not be opened.").arg(m_path));
        }
        m_path = link;
    }

    const QString& path() const { return m_path; }
    QTemporaryDir* release() { return m_dir.release(); }

private:
    QString m_path;
    std::unique_ptr<QTemporaryDir> m_dir;
};

bool runAndRead(const QString& program, const QStringList& args, QByteArray* out)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.start(program, args, QIODevice::ReadOnly);
    if (!p.waitForStarted(LIST_TIMEOUT_MS)) {
        return false;
    }
    if (!p.waitForFinished(LIST_TIMEOUT_MS)) {
        p.kill();
        p.waitForFinished();
        return false;
    }
    *out = p.readAllStandardOutput();
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

QStringList listEntries(const QString& archivePath, bool* ok)
{
    QByteArray out;
    *ok = runAndRead(findProgram("unzip"), QStringList{"-Z1", archivePath}, &out);
    if (!*ok) {
        return QStringList();
    }
    QStringList ret;
    for (const QByteArray& line : out.split('\n')) {
        QByteArray l = line;
        if (l.endsWith('\r')) {
            l.chop(1);
        }
        if (l.isEmpty()) {
            continue;
        }
        ret.push_back(QString::fromLocal8Bit(l));
    }
    return ret;
}

bool hasSymbolicLink(const QString& archivePath)
{
    QByteArray out;
    if (!runAndRead(findProgram("unzip"), QStringList{"-Z", "-s", archivePath}, &out)) {
        return false;
    }
    QRegularExpression linkLine("^l[r-][w-][xsStT-][r-][w-][xsStT-][r-][w-][xsStT-]\\s");
    for (const QByteArray& line : out.split('\n')) {
        if (linkLine.match(QString::fromLocal8Bit(line)).hasMatch()) {
            return true;
        }
    }
    return false;
}

} // namespace

bool ZipSupport::isSafeEntryName(const QString& name)
{
    if (name.isEmpty()) {
        return false;
    }
    if (name.contains('\n') || name.contains('\r') || name.contains(QChar(0))) {
        return false;
    }
    if (name.startsWith('/') || name.startsWith('\\')) {
        return false;
    }
    // drive letters ("C:") and other colon forms
    if (name.size() >= 2 && name.at(1) == ':') {
        return false;
    }
    QStringList parts = name.split(QRegularExpression("[/\\\\]"));
    for (const QString& p : parts) {
        if (p == "..") {
            return false;
        }
    }
    return true;
}

QStringList ZipSupport::archiveEntries(const QString& archive, bool* ok)
{
    ArchivePath path(archive);
    return listEntries(path.path(), ok);
}

QProcess* ZipSupport::createZipArchiveProcess(const QString& archive, const QString& baseFolder,
                                              const QStringList& names)
{
    QFileInfo baseInfo(baseFolder);
    if (!baseInfo.isDir()) {
        throw ErrorMessage(tr("The folder %1 does not exist.").arg(baseFolder));
    }
    if (names.isEmpty()) {
        throw ErrorMessage(tr("No file to pack into %1.").arg(archive));
    }
    for (const QString& n : names) {
        if (!isSafeEntryName(n)) {
            throw ErrorMessage(tr("The name %1 is not inside %2.").arg(n).arg(baseFolder));
        }
    }
    QString program = findProgram("zip");
    QString archivePath = QFileInfo(archive).absoluteFilePath();

    QStringList args{"-q", "-r", "-nw"};
    // zip's temporary file goes to a folder of our own beside the archive,
    // which is removed with the process, also after a kill
    auto tmpDir = new QTemporaryDir(QFileInfo(archivePath).absolutePath() + "/ziaXXXXXX");
    if (tmpDir->isValid()) {
        args << "-b" << tmpDir->path();
    }
    args << archivePath << "-@";

    auto p = new QProcess();
    QObject::connect(p, &QObject::destroyed, [tmpDir]() { delete tmpDir; });
    p->setWorkingDirectory(baseInfo.absoluteFilePath());
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p->setStandardOutputFile(QProcess::nullDevice());
    // names come on standard input: no wildcard expansion, no option parsing
    p->start(program, args);
    p->write(names.join('\n').toLocal8Bit());
    p->write("\n");
    p->closeWriteChannel();
    return p;
}

QProcess* ZipSupport::createUnzipArchiveProcess(const QString& archive, const QString& folder)
{
    QString program = findProgram("unzip");
    ArchivePath path(archive);

    bool ok;
    QStringList entries = listEntries(path.path(), &ok);
    if (ok) {
        for (const QString& e : entries) {
            if (!isSafeEntryName(e)) {
                throw ErrorMessage(
                    tr("%1 holds the entry %2, which lies outside the target folder. Nothing was extracted.")
                        .arg(archive)
                        .arg(e));
            }
        }
        if (hasSymbolicLink(path.path())) {
            throw ErrorMessage(tr("%1 holds a symbolic link. Nothing was extracted.").arg(archive));
        }
    }

    QString target = QFileInfo(folder).absoluteFilePath();
    auto p = new QProcess();
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p->setStandardOutputFile(QProcess::nullDevice());
    p->setStandardInputFile(QProcess::nullDevice());
    QTemporaryDir* linkDir = path.release();
    if (linkDir != nullptr) {
        QObject::connect(p, &QObject::destroyed, [linkDir]() { delete linkDir; });
    }
    p->start(program, QStringList{"-o", "-q", path.path(), "-d", target});
    return p;
}

} // namespace guimisc
