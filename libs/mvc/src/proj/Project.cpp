#include "mvc/proj/Project.h"

#include "guimisc/ErrorMessage.h"
#include "guimisc/FileSupport.h"
#include "guimisc/ReplacingFile.h"
#include "guimisc/Termination.h"
#include "guimisc/ZipSupport.h"
#include "guimisc/dialog/WaitDialog.h"
#include "mvc/proj/ProjectFile.h"
#include "mvc/proj/ProjectMainWindowI.h"
#include "mvc/proj/ProjectWorkspace.h"
#include "mvc/util/WindowQuestions.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>
#include <QSet>
#include <QTime>
#include <QUrl>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <exception>
#include <future>
#include <system_error>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace mvc {
namespace proj {

const char* const Project::LOCKFILENAME = "lock";

namespace {

// Removes a folder that this object created, on every way out of a scope.
class FolderRemover {
public:
    explicit FolderRemover(const QString& path) : m_path(path) {}
    ~FolderRemover() { guimisc::FileSupport::rmdirRecursively(m_path); }

private:
    QString m_path;
};

// Copies the file into the open replacement, feeding its bytes to hash;
// *reason tells why it failed.
bool copyFileContents(const QString& from, guimisc::ReplacingFile* to, QCryptographicHash* hash, QString* reason)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) {
        *reason = in.errorString();
        return false;
    }
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(1 << 20);
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError) {
            *reason = in.errorString();
            return false;
        }
        if (to->write(chunk) != chunk.size()) {
            *reason = to->reason();
            return false;
        }
        hash->addData(chunk);
    }
    return true;
}

// The SHA-1 of what is left to read of the device; empty when it is not
// open or cannot be read.
QByteArray hashOf(QIODevice* in)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    return in->isOpen() && hash.addData(in) ? hash.result() : QByteArray();
}

// The SHA-1 of a file's bytes; empty when it cannot be read.
QByteArray hashOf(const QString& path)
{
    QFile in(path);
    in.open(QIODevice::ReadOnly);
    return hashOf(&in);
}

// What unzip's words on standard error say of the archive, in words: the
// member whose check fails or that cannot be unpacked, named inside the
// archive (the work folder's path goes).
QString unpackingFailureInWords(const QString& diagnostics, const QString& workFolder)
{
    const QString folder = QDir(workFolder).absolutePath() + QLatin1Char('/');
    if (diagnostics.contains(QLatin1String("disk full"))) {
        return Project::tr("there is no space left on the disk of the workspace.");
    }
    for (const QString& line : diagnostics.split(QLatin1Char('\n'))) {
        const int at = line.indexOf(folder);
        if (at < 0) {
            continue;
        }
        QString member = line.mid(at + folder.size());
        const int end = member.indexOf(QRegularExpression(QStringLiteral("\\s{2,}|\\s+bad CRC|\\s*$")));
        member = member.left(end).trimmed();
        if (member.isEmpty()) {
            continue;
        }
        if (line.contains(QLatin1String("bad CRC"))) {
            return Project::tr("the archive is damaged: member %1 fails its check.").arg(member);
        }
        return Project::tr("the archive is damaged: member %1 cannot be unpacked.").arg(member);
    }
    return Project::tr("the archive is damaged: it cannot be unpacked.");
}

// Entry names of an archive; ok is false when it cannot be listed, and
// diagnostics, when given, tells why.
QStringList listArchive(const QString& archive, bool* ok, QString* diagnostics = nullptr)
{
    *ok = false;
    if (!QFileInfo(archive).isFile()) {
        return QStringList();
    }
    try {
        return guimisc::ZipSupport::archiveEntries(archive, ok, diagnostics);
    } catch (const std::exception& e) {
        if (diagnostics) {
            *diagnostics = QString::fromUtf8(e.what());
        }
        *ok = false;
        return QStringList();
    }
}

// Whether the file begins as a ZIP archive does (a local file header, or the
// end record of an empty archive).
bool looksLikeZip(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray head = file.read(4);
    return head == QByteArray("PK\x03\x04", 4) || head == QByteArray("PK\x05\x06", 4);
}

bool isRemovableFolder(const QString& path)
{
    if (path.isEmpty()) {
        return false;
    }
    const QString abs = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    return abs != QDir::rootPath() && abs != QDir::cleanPath(QDir::homePath()) && QFileInfo(abs).isDir();
}

} // namespace

Project::Project(ProjectFile* mainfile, const QString& workFolder, ProjectMainWindowI* window)
    : QObject(window), m_workFolder(workFolder), m_mainfile(mainfile), m_mainWindow(window)
{
    if (!QFileInfo::exists(m_workFolder)) {
        QDir().mkdir(m_workFolder);
    }
    lockWorkFolder();
}

Project::~Project()
{
    endSaveLock(false);
    releaseProjectFileLock();
    delete m_mainfile;
    m_mainfile = nullptr;
    unlockWorkFolder();
    if (isRemovableFolder(m_workFolder)) {
        guimisc::FileSupport::rmdirRecursively(m_workFolder);
    }
}

const QString& Project::workFolder() const { return m_workFolder; }
const QString& Project::filename() const { return m_filename; }
void Project::setFilename(const QString& filename) { m_filename = filename; }
ProjectFile* Project::mainfile() const { return m_mainfile; }
ProjectMainWindowI* Project::projectMainWindow() const { return m_mainWindow; }

QString Project::absoluteFileName(const QString& name) const { return QDir(m_workFolder).absoluteFilePath(name); }

QString Project::tmpFileName() const { return guimisc::FileSupport::getTempFileName(m_workFolder); }

QString Project::newWorkfolderName(const QString& workspacePath)
{
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    qsrand(static_cast<uint>(QTime::currentTime().msec()));
    QCryptographicHash hash(QCryptographicHash::Md5);
    const QDir workspace(workspacePath);
    char byte = static_cast<char>(qrand() & 0xff);
    hash.addData(&byte, 1);
    QString path = workspace.absoluteFilePath(QString::fromLatin1(hash.result().toHex()));
    for (int attempt = 0; attempt < 100000; ++attempt) {
        if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink()) {
            // Exclusive create: fails when another editor took the name first.
            if (::mkdir(QFile::encodeName(path).constData(), 0777) == 0) {
                break;
            }
            if (errno != EEXIST) {
                break;
            }
        }
        byte = static_cast<char>(qrand() & 0xff);
        hash.addData(&byte, 1);
        path = workspace.absoluteFilePath(QString::fromLatin1(hash.result().toHex()));
    }
    QT_WARNING_POP
    return path;
}

void Project::load() { m_mainfile->load(); }

bool Project::save()
{
    if (m_mainWindow) {
        m_mainWindow->enterModelessDialogMode();
    }
    QCoreApplication::processEvents();
    if (m_mainWindow) {
        m_mainWindow->setCursor(Qt::WaitCursor);
    }
    bool ok = false;
    QString error;
    try {
        ok = m_mainfile->save();
        if (!ok) {
            error = tr("Could not write %1: %2")
                        .arg(QDir::toNativeSeparators(m_mainfile->absoluteFilename()), m_mainfile->saveError());
        }
    } catch (const std::exception& e) {
        error = QString::fromLocal8Bit(e.what());
    } catch (...) {
        error = tr("An unknown error occurred.");
    }
    if (m_mainWindow) {
        m_mainWindow->setCursor(Qt::ArrowCursor);
        m_mainWindow->exitModelessDialogMode();
    }
    if (!ok) {
        showError(error);
    }
    return ok;
}

namespace {

// Waits for a child program to end: up to three seconds without a word (the
// windows paint meanwhile, user input waits), then behind a wait dialog
// whose Cancel sets *canceled. finishedWithin(ms) waits at most ms and
// tells whether the child has ended. A request to end the program cancels
// the wait within a slice of 200 ms. False when canceled.
bool waitForChild(const std::function<bool(int)>& finishedWithin, QWidget* parent, const QString& message,
                  bool* canceled, const std::function<bool()>& interrupted)
{
    *canceled = false;
    bool finished = false;
    // With an interruption the caller guards the user's input and lets it
    // through (its Cancel), else the input waits for the end.
    const auto flags = interrupted ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents;
    const auto stop = [&interrupted] { return guimisc::Termination::requested() || (interrupted && interrupted()); };
    for (int waited = 0; !finished && waited < 3000 && !stop(); waited += 200) {
        finished = finishedWithin(200);
        if (!finished) {
            QCoreApplication::processEvents(flags);
        }
    }
    QCoreApplication::processEvents();
    finished = finished || finishedWithin(0);
    if (!finished && stop()) {
        *canceled = true;
    }
    if (!finished && !*canceled) {
        guimisc::dialog::WaitDialog dialog(parent);
        dialog.showProgressBar();
        dialog.setRange(0, 100);
        dialog.setUnknownLimitMode(300);
        dialog.setProgress(10);
        dialog.setMessage(message);
        dialog.show();
        QObject::connect(&dialog, &guimisc::dialog::WaitDialog::canceled, [canceled] { *canceled = true; });
        int progress = 10;
        while (!finished && !*canceled) {
            QCoreApplication::processEvents();
            if (stop()) {
                *canceled = true;
            }
            if (*canceled) {
                break;
            }
            finished = finishedWithin(200);
            dialog.setProgress(progress);
            ++progress;
        }
        dialog.hide();
    }
    return !*canceled;
}

// Waits for a spawned zip or unzip as waitForChild does and kills it when
// canceled; the process object goes with the call. *succeeded tells whether
// it ended with status 0, *diagnostics gets what it wrote to standard error.
// False when canceled.
bool finishChild(std::unique_ptr<guimisc::ZipProcess> process, QWidget* parent, const QString& message, bool* canceled,
                 bool* succeeded, QString* diagnostics, const std::function<bool()>& interrupted = {})
{
    guimisc::ZipProcess* child = process.get();
    const bool completed = waitForChild([child](int msecs) { return child->waitForFinished(msecs); }, parent, message,
                                        canceled, interrupted);
    if (!completed) {
        process->kill();
        process->waitForFinished(5000);
    }
    *succeeded = completed && process->succeeded();
    *diagnostics = process->diagnostics();
    return completed;
}

// The message, followed by the tool's diagnostics when it gave any.
QString withDiagnostics(const QString& message, const QString& diagnostics)
{
    return diagnostics.isEmpty() ? message : message + QLatin1Char('\n') + diagnostics;
}

} // namespace

bool Project::zipTo(const QString& filename)
{
    const QString target = QFileInfo(filename).absoluteFilePath();
    const QString nativeTarget = QDir::toNativeSeparators(filename);
    const QDir work(m_workFolder);

    const QString mainName = work.relativeFilePath(m_mainfile->absoluteFilename());
    if (!QFileInfo(work.absoluteFilePath(mainName)).isFile()) {
        showError(tr("Could not save %1: the file %2 of the project is missing.")
                      .arg(nativeTarget, QDir::toNativeSeparators(mainName)));
        return false;
    }
    // An item may list a file it did not write (no data), and two items may
    // list one file: the packer gets each existing file once.
    QStringList files{mainName};
    QSet<QString> names{QDir::cleanPath(mainName)};
    for (const std::string& name : m_mainfile->containedFiles()) {
        const QString f = QString::fromLocal8Bit(name.c_str());
        if (!guimisc::ZipSupport::isSafeEntryName(f)) {
            showError(tr("Could not save %1: the file %2 lies outside the project folder.")
                          .arg(nativeTarget, QDir::toNativeSeparators(f)));
            return false;
        }
        const QString clean = QDir::cleanPath(f);
        if (names.contains(clean) || !QFileInfo(work.absoluteFilePath(f)).isFile()) {
            continue;
        }
        names.insert(clean);
        files << f;
    }

    // The archive is built in a folder of its own inside the work folder,
    // so that everything the packer leaves behind goes with that folder, or
    // with the work folder of an editor that was killed meanwhile.
    const QString tmpFolder = guimisc::FileSupport::getTempFileName(m_workFolder);
    if (!QDir().mkdir(tmpFolder)) {
        showError(tr("Could not save %1: no temporary folder could be made.").arg(nativeTarget));
        return false;
    }
    FolderRemover remover(tmpFolder);
    const QString archive = QDir(tmpFolder).absoluteFilePath(QStringLiteral("project.zip"));

    // Spawned rather than forked, as the unpacking (see unzipFrom).
    std::unique_ptr<guimisc::ZipProcess> process;
    try {
        process = guimisc::ZipSupport::startZip(archive, m_workFolder, files);
    } catch (const std::exception& e) {
        showError(tr("Could not save %1: %2").arg(nativeTarget, QString::fromUtf8(e.what())));
        return false;
    }
    bool packed = false;
    QString diagnostics;
    if (!finishChild(std::move(process), m_mainWindow, tr("Saving project file..."), &m_canceled, &packed,
                     &diagnostics)) {
        return false;
    }
    bool listed = false;
    const QStringList entries = packed ? listArchive(archive, &listed) : QStringList();
    if (!listed || !entries.contains(QString::fromLatin1(ProjectFile::FILENAME))) {
        showError(withDiagnostics(tr("Could not save %1: packing the project failed.").arg(nativeTarget), diagnostics));
        return false;
    }

    guimisc::ReplacingFile out(target);
    QCryptographicHash hash(QCryptographicHash::Sha1);
    QString reason;
    if (!out.open(QIODevice::WriteOnly) || !copyFileContents(archive, &out, &hash, &reason) || !out.commit()) {
        showError(
            guimisc::ReplacingFile::failure(filename, out.replacing(), out.reason().isEmpty() ? reason : out.reason()));
        return false;
    }
    m_filename = filename;
    const QFileInfo written(target);
    m_stamp = ProjectFileStamp{guimisc::ReplacingFile::resolved(target), written.size(), written.lastModified(),
                               hash.result()};
    if (!out.notice().isEmpty()) {
        util::WindowQuestions(m_mainWindow).warning(tr("Warning"), out.notice());
    }
    return true;
}

bool Project::unzipFrom(const QString& filename)
{
    const QString nativeName = QDir::toNativeSeparators(filename);
    bool listed = false;
    QString diagnostics;
    const QStringList entries = listArchive(filename, &listed, &diagnostics);
    if (!listed) {
        // A file that begins as a ZIP archive but cannot be listed is a
        // damaged archive; unzip's own lines would tell the user nothing more.
        showError(looksLikeZip(filename)
                      ? tr("%1 is not a project file: the archive is damaged: its table of contents is missing or "
                           "broken.")
                            .arg(nativeName)
                      : tr("%1 is not a project file.").arg(nativeName));
        return false;
    }
    for (const QString& entry : entries) {
        if (!guimisc::ZipSupport::isSafeEntryName(entry)) {
            showError(tr("%1 holds the entry %2, which lies outside the project folder.").arg(nativeName, entry));
            return false;
        }
    }
    if (!entries.contains(QString::fromLatin1(ProjectFile::FILENAME))) {
        showError(tr("%1 is not a project file.").arg(nativeName));
        return false;
    }

    // The stamp is of the file as it was when the unpacking began: its size
    // and time are read now, and its bytes hashed, while it unpacks, from a
    // handle opened now (a file put in its place meanwhile is another file,
    // and the next save asks before it overwrites that one).
    const QString absolute = QFileInfo(filename).absoluteFilePath();
    auto source = std::make_shared<QFile>(absolute);
    source->open(QIODevice::ReadOnly);
    const QFileInfo before(absolute);
    const qint64 sizeBefore = before.size();
    const QDateTime timeBefore = before.lastModified();
    const auto hashSource = [source] { return hashOf(source.get()); };
    std::future<QByteArray> hashing;
    try {
        hashing = std::async(std::launch::async, hashSource);
    } catch (const std::system_error&) {
        hashing = std::async(std::launch::deferred, hashSource);
    }
    // Spawned rather than forked: a fork would make the first write to every
    // page of this process fault again while the TINs are being read.
    std::unique_ptr<guimisc::ZipProcess> process;
    try {
        process = guimisc::ZipSupport::startUnzip(filename, m_workFolder);
    } catch (const std::exception& e) {
        showError(QString::fromUtf8(e.what()));
        return false;
    }
    if (m_mainWindow) {
        m_mainWindow->enterModelessDialogMode();
    }
    bool unpacked = false;
    const bool completed = finishChild(std::move(process), m_mainWindow, tr("Loading project file..."), &m_canceled,
                                       &unpacked, &diagnostics, m_interrupted);
    if (m_mainWindow) {
        m_mainWindow->exitModelessDialogMode();
    }
    if (!completed) {
        return false;
    }
    const QByteArray hash = hashing.get();
    if (!unpacked) {
        showError(tr("Could not unpack %1: %2").arg(nativeName, unpackingFailureInWords(diagnostics, m_workFolder)));
        return false;
    }
    QDirIterator it(m_workFolder, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        if (it.fileInfo().isSymLink()) {
            showError(tr("%1 holds the link %2, which is not allowed in a project file.")
                          .arg(nativeName, QDir(m_workFolder).relativeFilePath(it.filePath())));
            return false;
        }
    }
    const QFileInfo main(m_mainfile->absoluteFilename());
    if (!main.isFile() || !main.isReadable()) {
        showError(tr("%1 is not a project file.").arg(nativeName));
        return false;
    }
    m_filename = filename;
    m_stamp = ProjectFileStamp{guimisc::ReplacingFile::resolved(absolute), sizeBefore, timeBefore, hash};
    return true;
}

namespace {

// Takes the lock of the project file into *taken, or tells who holds it.
Project::LockResult takeLock(const QString& absolute, ProjectLockHolder* holder, std::unique_ptr<QLockFile>* taken)
{
    auto lock = std::make_unique<QLockFile>(Project::lockFileName(absolute));
    // Only an ended holder makes a lock stale, however old it is.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) {
        *taken = std::move(lock);
        return Project::LockResult::Taken;
    }
    if (lock->error() != QLockFile::LockFailedError) {
        return Project::LockResult::Impossible;
    }
    if (holder) {
        *holder = ProjectLockHolder();
        lock->getLockInfo(&holder->pid, &holder->host, &holder->application);
        holder->since = QFileInfo(Project::lockFileName(absolute)).lastModified();
    }
    return Project::LockResult::HeldElsewhere;
}

} // namespace

Project::LockResult Project::lockProjectFile(const QString& filename, ProjectLockHolder* holder)
{
    const QString absolute = QFileInfo(filename).absoluteFilePath();
    const QString lockFile = lockFileName(absolute);
    if (m_projectFileLock && m_lockPath == lockFile) {
        return LockResult::Taken;
    }
    std::unique_ptr<QLockFile> lock;
    const LockResult result = takeLock(absolute, holder, &lock);
    if (result == LockResult::Taken) {
        m_projectFileLock = std::move(lock);
        m_lockedFile = absolute;
        m_lockPath = lockFile;
    }
    return result;
}

QString Project::lockedFile() const { return m_projectFileLock ? m_lockedFile : QString(); }

void Project::releaseProjectFileLock()
{
    m_projectFileLock.reset();
    m_lockedFile.clear();
    m_lockPath.clear();
}

Project::LockResult Project::lockSaveTarget(const QString& filename, ProjectLockHolder* holder)
{
    const QString absolute = QFileInfo(filename).absoluteFilePath();
    const QString lockFile = lockFileName(absolute);
    if (m_saveTargetLock && m_saveLockPath == lockFile) {
        return LockResult::Taken;
    }
    m_saveTargetLock.reset();
    m_saveTarget = absolute;
    m_saveLockPath = lockFile;
    if (m_projectFileLock && m_lockPath == lockFile) {
        return LockResult::Taken;
    }
    return takeLock(absolute, holder, &m_saveTargetLock);
}

void Project::endSaveLock(bool saved)
{
    if (saved && m_saveTargetLock) {
        // The earlier lock is let go only now, by this assignment.
        m_projectFileLock = std::move(m_saveTargetLock);
        m_lockedFile = m_saveTarget;
        m_lockPath = m_saveLockPath;
    } else if (saved && !m_saveTarget.isEmpty() && m_lockPath != m_saveLockPath) {
        // Saved where no lock can be made: the earlier file is not this
        // project's any more.
        releaseProjectFileLock();
    }
    m_saveTargetLock.reset();
    m_saveTarget.clear();
    m_saveLockPath.clear();
}

QString Project::lockFileName(const QString& filename)
{
    // One lock per file, whatever path reaches it: beside the file that
    // the links name.
    return guimisc::ReplacingFile::resolved(filename) + QStringLiteral(".lock");
}

bool Project::sameFile(const QString& one, const QString& other)
{
    return guimisc::ReplacingFile::resolved(one) == guimisc::ReplacingFile::resolved(other);
}

bool Project::isReadOnly() const { return m_readOnly; }

void Project::setReadOnly(bool readOnly) { m_readOnly = readOnly; }

bool Project::changedOnDisk(const QString& filename) const
{
    const QString absolute = guimisc::ReplacingFile::resolved(filename);
    if (m_stamp.path.isEmpty() || m_stamp.path != absolute || !QFileInfo::exists(absolute)) {
        return false;
    }
    const QFileInfo now(absolute);
    if (now.size() != m_stamp.size || now.lastModified() != m_stamp.modified) {
        return true;
    }
    return hashOf(absolute) != m_stamp.hash;
}

void Project::openWorkFolder() { QDesktopServices::openUrl(QUrl::fromLocalFile(m_workFolder)); }

void Project::cancel() { m_canceled = true; }

void Project::setInterruption(std::function<bool()> interrupted) { m_interrupted = std::move(interrupted); }

bool Project::lockWorkFolder()
{
    unlockWorkFolder();
    // Made under another name and locked there first, so that the "lock"
    // another editor sees is always held while its project lives.
    const QString name = absoluteFileName(QString::fromLatin1(LOCKFILENAME));
    const QString made = guimisc::FileSupport::getTempFileName(m_workFolder);
    auto file = new QFile(made, this);
    if (!file->open(QIODevice::WriteOnly)) {
        delete file;
        return false;
    }
    ::flock(file->handle(), LOCK_EX | LOCK_NB);
    // The open file keeps its lock under the new name (QFile::rename would
    // close it first).
    if (::rename(QFile::encodeName(made).constData(), QFile::encodeName(name).constData()) != 0) {
        file->close();
        QFile::remove(made);
        delete file;
        return false;
    }
    m_workFolderLock = file;
    return true;
}

void Project::unlockWorkFolder()
{
    if (!m_workFolderLock) {
        return;
    }
    m_workFolderLock->close();
    delete m_workFolderLock;
    m_workFolderLock = nullptr;
    QFile::remove(absoluteFileName(QString::fromLatin1(LOCKFILENAME)));
}

void Project::showError(const QString& text) const { util::WindowQuestions(m_mainWindow).critical(tr("Error"), text); }

} // namespace proj
} // namespace mvc
