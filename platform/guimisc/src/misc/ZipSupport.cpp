/*
 * Lists, packs and unpacks archives by running the zip and unzip programs. Names to pack are
 * checked before zip starts, and the names listed from an archive before unzip starts. Packing and
 * unpacking come in two forms, one returning a QProcess and one a ZipProcess built on posix_spawn;
 * both tie their temporary folder to the life of the process object. A ZipProcess makes progress
 * on its output and its exit status when waitForFinished() is called, and its destructor kills a
 * child not yet reaped.
 */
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
#include <QTemporaryFile>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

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
    // The absolute path begins with a slash, so unzip can't take it for an option, and it stays
    // valid as the target of a link in another folder.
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
        // From here the path depends on the temporary folder, so whoever runs unzip must take that
        // folder over with release() or keep this object alive.
        m_path = link;
    }

    const QString& path() const { return m_path; }
    QTemporaryDir* release() { return m_dir.release(); }

private:
    QString m_path;
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Returns false if the program didn't start, ran out of time or failed. In the last case the
// output and diagnostics are still filled in.
bool runAndRead(const QString& program, const QStringList& args, QByteArray* out, QString* diagnostics = nullptr)
{
    ZipProcess p(program, args, true);
    if (!p.started()) {
        return false;
    }
    if (!p.waitForFinished(LIST_TIMEOUT_MS)) {
        p.kill();
        // After the kill this waits without a limit, to drain the pipe and collect the child.
        p.waitForFinished(-1);
        return false;
    }
    *out = p.output();
    if (diagnostics) {
        *diagnostics = p.diagnostics();
    }
    return p.succeeded();
}

QStringList listEntries(const QString& archivePath, bool* ok, QString* diagnostics = nullptr)
{
    QByteArray out;
    *ok = runAndRead(findProgram("unzip"), QStringList{"-Z1", archivePath}, &out, diagnostics);
    if (!*ok) {
        return QStringList();
    }
    QStringList ret;
    for (const QByteArray& line : out.split('\n')) {
        QByteArray l = line;
        if (l.endsWith('\r')) {
            l.chop(1);
        }
        // The newline after the last name makes split() yield an empty final piece, which is no
        // entry.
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
    // Matches a permission column such as "lrwxrwxrwx" followed by white space. The anchor keeps
    // similar text later in the line, in a file name, from matching.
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
    // A line break would split one name into two in the list zip reads, where each line is a name.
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
    // Whole parts are compared, with both slash kinds as separators: "a/../b" and "a\..\b" are
    // refused, while "a..b" passes.
    QStringList parts = name.split(QRegularExpression("[/\\\\]"));
    for (const QString& p : parts) {
        if (p == "..") {
            return false;
        }
    }
    return true;
}

QStringList ZipSupport::archiveEntries(const QString& archive, bool* ok, QString* diagnostics)
{
    ArchivePath path(archive);
    return listEntries(path.path(), ok, diagnostics);
}

namespace {

// The checks before packing (guimisc::ErrorMessage) and the zip program.
QString zipProgramFor(const QString& archive, const QFileInfo& baseInfo, const QString& baseFolder,
                      const QStringList& names)
{
    if (!baseInfo.isDir()) {
        throw ErrorMessage(tr("The folder %1 does not exist.").arg(baseFolder));
    }
    if (names.isEmpty()) {
        throw ErrorMessage(tr("No file to pack into %1.").arg(archive));
    }
    for (const QString& n : names) {
        if (!ZipSupport::isSafeEntryName(n)) {
            throw ErrorMessage(tr("The name %1 is not inside %2.").arg(n).arg(baseFolder));
        }
    }
    return findProgram("zip");
}

// zip's arguments, its temporary file going to tmpDir when that is valid;
// the names come on standard input: no wildcard expansion, no option parsing.
QStringList zipArguments(const QString& archivePath, const QTemporaryDir& tmpDir)
{
    QStringList args{"-q", "-r", "-nw"};
    if (tmpDir.isValid()) {
        args << "-b" << tmpDir.path();
    }
    args << archivePath << "-@";
    return args;
}

// The closing newline ends the last name too: "a" and "b/c" become "a\nb/c\n".
QByteArray nameList(const QStringList& names) { return names.join('\n').toLocal8Bit() + "\n"; }

} // namespace

QProcess* ZipSupport::createZipArchiveProcess(const QString& archive, const QString& baseFolder,
                                              const QStringList& names)
{
    QFileInfo baseInfo(baseFolder);
    QString program = zipProgramFor(archive, baseInfo, baseFolder, names);
    // Made absolute because the child runs in the base folder, where a relative archive name would
    // point elsewhere.
    QString archivePath = QFileInfo(archive).absoluteFilePath();
    // zip's temporary file goes to a folder of our own beside the archive,
    // which is removed with the process, also after a kill
    auto tmpDir = new QTemporaryDir(QFileInfo(archivePath).absolutePath() + "/ziaXXXXXX");
    // An invalid temporary folder just drops the -b option here; startZip() needs the folder for
    // its name list and throws instead.
    const QStringList args = zipArguments(archivePath, *tmpDir);

    auto p = new QProcess();
    // The process has no parent, so the caller must delete it. Its destructor ends a running child
    // before this signal is sent, so the folder goes last.
    QObject::connect(p, &QObject::destroyed, [tmpDir]() { delete tmpDir; });
    p->setWorkingDirectory(baseInfo.absoluteFilePath());
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p->setStandardOutputFile(QProcess::nullDevice());
    p->start(program, args);
    p->write(nameList(names));
    // Closes the channel once the buffered names are written; zip reads names until it sees that
    // end.
    p->closeWriteChannel();
    return p;
}

std::unique_ptr<ZipProcess> ZipSupport::startZip(const QString& archive, const QString& baseFolder,
                                                 const QStringList& names)
{
    QFileInfo baseInfo(baseFolder);
    QString program = zipProgramFor(archive, baseInfo, baseFolder, names);
    QString archivePath = QFileInfo(archive).absoluteFilePath();
    std::unique_ptr<QTemporaryDir> tmpDir(new QTemporaryDir(QFileInfo(archivePath).absolutePath() + "/ziaXXXXXX"));
    if (!tmpDir->isValid()) {
        throw ErrorMessage(tr("No temporary folder could be made beside %1.").arg(archive));
    }
    // The names go through a file that becomes the child's standard input, so nothing has to feed
    // a pipe while zip runs.
    const QString listFile = tmpDir->filePath(QStringLiteral("names"));
    QFile list(listFile);
    const QByteArray bytes = nameList(names);
    // A short write or a failed flush stops here, before zip could pack from an incomplete list.
    if (!list.open(QIODevice::WriteOnly) || list.write(bytes) != bytes.size() || !list.flush()) {
        throw ErrorMessage(tr("The names to pack into %1 could not be written.").arg(archive));
    }
    list.close();
    std::unique_ptr<ZipProcess> p(
        new ZipProcess(program, zipArguments(archivePath, *tmpDir), false, baseInfo.absoluteFilePath(), listFile));
    // The process object owns the folder from now on; until this point an exception would have
    // removed it.
    p->keep(tmpDir.release());
    return p;
}

namespace {

// Refuses (guimisc::ErrorMessage) an archive whose entries would leave the
// target folder or that holds a symbolic link.
void checkEntries(const QString& archive, const ArchivePath& path)
{
    bool ok;
    QStringList entries = listEntries(path.path(), &ok);
    if (ok) {
        for (const QString& e : entries) {
            if (!ZipSupport::isSafeEntryName(e)) {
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
}

QStringList unzipArguments(const ArchivePath& path, const QString& folder)
{
    // With -o unzip overwrites without asking; a question could not be answered, since standard
    // input is the null device.
    return QStringList{"-o", "-q", path.path(), "-d", QFileInfo(folder).absoluteFilePath()};
}

} // namespace

QProcess* ZipSupport::createUnzipArchiveProcess(const QString& archive, const QString& folder)
{
    QString program = findProgram("unzip");
    ArchivePath path(archive);
    checkEntries(archive, path);

    auto p = new QProcess();
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p->setStandardOutputFile(QProcess::nullDevice());
    p->setStandardInputFile(QProcess::nullDevice());
    // Hands over just the folder; path still returns the link's name for the arguments below.
    QTemporaryDir* linkDir = path.release();
    if (linkDir != nullptr) {
        QObject::connect(p, &QObject::destroyed, [linkDir]() { delete linkDir; });
    }
    p->start(program, unzipArguments(path, folder));
    return p;
}

std::unique_ptr<ZipProcess> ZipSupport::startUnzip(const QString& archive, const QString& folder)
{
    QString program = findProgram("unzip");
    ArchivePath path(archive);
    checkEntries(archive, path);
    std::unique_ptr<ZipProcess> p(new ZipProcess(program, unzipArguments(path, folder), false));
    // The child has already been spawned with the link in place. Without wildcards in the name
    // this passes null, and nothing is kept.
    p->keep(path.release());
    return p;
}

// Prepares the arguments and redirections, then spawns the child. Errors are not thrown: m_pid is
// set on success alone, so callers must ask started().
ZipProcess::ZipProcess(const QString& program, const QStringList& args, bool collectOutput,
                       const QString& workingFolder, const QString& inputFile)
{
    const QByteArray folder = QFile::encodeName(workingFolder);
    const QByteArray input = QFile::encodeName(inputFile.isEmpty() ? QStringLiteral("/dev/null") : inputFile);
    std::vector<QByteArray> bytes{QFile::encodeName(program)};
    for (const QString& a : args) {
        bytes.push_back(a.toLocal8Bit());
    }
    std::vector<char*> argv;
    for (QByteArray& b : bytes) {
        // Pointers are taken once the list is complete, and the byte arrays must live until
        // posix_spawn() has returned.
        argv.push_back(b.data());
    }
    argv.push_back(nullptr);

    int pipeFds[2] = {-1, -1};
    // Close-on-exec keeps other children from inheriting the write end, which would hold back the
    // end of the output. The copy made for standard output doesn't carry the flag.
    if (collectOutput && ::pipe2(pipeFds, O_CLOEXEC) != 0) {
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!folder.isEmpty()) {
        // Changes the folder in the child alone; the parent's working directory is shared by its
        // threads and stays as it is.
        posix_spawn_file_actions_addchdir_np(&actions, folder.constData());
    }
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, input.constData(), O_RDONLY, 0);
    // Errors go to a file rather than a second pipe, so the child can't block on a full pipe
    // nobody reads.
    m_errors.reset(new QTemporaryFile());
    if (m_errors->open()) {
        posix_spawn_file_actions_adddup2(&actions, m_errors->handle(), STDERR_FILENO);
    } else {
        m_errors.reset();
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }
    if (collectOutput) {
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    }
    pid_t pid = -1;
    // Does no search along PATH, so argv[0] must be a full path. It returns the error number
    // instead of setting errno.
    const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent has to close its own write end, or reading would not reach the end of the output
    // after the child exits.
    if (collectOutput) {
        ::close(pipeFds[1]);
        m_outFd = pipeFds[0];
    }
    if (failed != 0) {
        if (m_outFd >= 0) {
            ::close(m_outFd);
            m_outFd = -1;
        }
        return;
    }
    m_pid = pid;
}

ZipProcess::~ZipProcess()
{
    if (m_pid > 0 && !m_ended) {
        kill();
        // Waits for the killed child, so no zombie remains and the kept folder, a member destroyed
        // after this body, outlasts it.
        reap(true);
    }
    if (m_outFd >= 0) {
        ::close(m_outFd);
    }
}

void ZipProcess::keep(QTemporaryDir* dir) { m_kept.reset(dir); }

QString ZipProcess::diagnostics() const
{
    // The child's descriptor shares this file position, so it must be rewound before reading. Call
    // this after the child has ended, as a seek also moves where it writes.
    if (!m_errors || !m_errors->seek(0)) {
        return QString();
    }
    const QString text = QString::fromLocal8Bit(m_errors->readAll()).trimmed();
    // Keeps the last 4000 characters of longer text.
    return text.right(4000);
}

void ZipProcess::kill()
{
    // Once reaped, the process id may belong to another process, so no signal is sent then.
    if (m_pid > 0 && !m_ended) {
        ::kill(m_pid, SIGKILL);
    }
}

// Returns true when no child is left to wait for, including one that never started, and false
// while it still runs.
bool ZipProcess::reap(bool block)
{
    if (m_pid <= 0 || m_ended) {
        return true;
    }
    int status = 0;
    pid_t r;
    do {
        r = ::waitpid(m_pid, &status, block ? 0 : WNOHANG);
    } while (r < 0 && errno == EINTR);
    if (r == 0) {
        return false;
    }
    // Also set when waitpid() fails, so waiting loops end. A failure or a death by signal doesn't
    // set m_normalExit.
    m_ended = true;
    if (r == m_pid && WIFEXITED(status)) {
        m_normalExit = true;
        m_exitCode = WEXITSTATUS(status);
    }
    return true;
}

// Reads what the child wrote, waiting at most msecs for it; closes the pipe
// at its end.
void ZipProcess::readAvailable(int msecs)
{
    pollfd fd{m_outFd, POLLIN, 0};
    // A timeout or an interrupted poll leaves the pipe open for the next call.
    if (::poll(&fd, 1, msecs) <= 0) {
        return;
    }
    char buffer[65536];
    // Takes at most 65536 bytes per call. Zero bytes mean that the writing side is closed, which
    // is the normal way to the close below.
    const ssize_t n = ::read(m_outFd, buffer, sizeof buffer);
    if (n > 0) {
        m_output.append(buffer, static_cast<int>(n));
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        ::close(m_outFd);
        m_outFd = -1;
    }
}

// A negative msecs waits without limit, and 0 makes a single pass. True means that the output was
// read to its end and no child remains to be reaped.
bool ZipProcess::waitForFinished(int msecs)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(msecs < 0 ? 0 : msecs);
    for (;;) {
        const int left =
            msecs < 0
                ? 50
                : static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count());
        // The output first: a child can only end once it could write it all.
        if (m_outFd >= 0) {
            // Waits in slices of at most 50 ms: a limit of 120 allows about 50, 50 and 20 on a
            // silent pipe. Data ends a slice early.
            readAvailable(std::max(0, std::min(left, 50)));
        } else if (reap(false)) {
            return true;
        } else if (left > 0) {
            // With no pipe to wait on, the child's state is polled about every 2 ms.
            std::this_thread::sleep_for(std::chrono::milliseconds(std::min(left, 2)));
        }
        if (msecs >= 0 && Clock::now() >= end) {
            // A last look at the deadline; an open pipe still counts as unfinished, even if the
            // child has exited.
            return m_outFd < 0 && reap(false);
        }
    }
}

} // namespace guimisc
