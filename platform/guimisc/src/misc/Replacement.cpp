/*
 * Keeps the books on the temporary files of a running write and undoes what a dead writer left.
 * join() takes one lock per folder and writes a manifest into it, noteNew() adds inodes,
 * markDone() sets the marker and release() takes all of them away. clearFolder() finds locks by
 * their names and clearRecords() through the notes; both hand them to clearLock(), which reads the
 * manifest of a free lock and has clearFile() treat each file. Writer and cleaner derive the
 * temporary names separately from path, id and kind, so both must go through besideName().
 */
#include "Replacement.h"

#include "guimisc/FileSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUrl>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace guimisc {
namespace detail {

namespace {

// The patterns in clearLock() and clearFolder() spell this mark out again; changed here alone, new
// locks would no longer be recognised.
const char MARK[] = ".kelpa-";
// A name beside a file of a long name stays within the 255 bytes that a
// file system allows.
const int LONGEST_NAME = 200;

QMutex recordMutex;
QString recordFolderSetting;

QByteArray encoded(const QString& path) { return QFile::encodeName(path); }

bool present(const QString& path)
{
    struct stat info;
    return ::lstat(encoded(path).constData(), &info) == 0;
}

void removeFile(const QString& path) { ::unlink(encoded(path).constData()); }

// Whether the descriptor is still the file at path (a cleaner may have
// removed a lock between its making and its locking).
bool sameFile(int fd, const QString& path)
{
    struct stat held;
    struct stat named;
    return ::fstat(fd, &held) == 0 && ::lstat(encoded(path).constData(), &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}

// Makes path anew and takes its lock: -1, with the system's error, when
// that cannot be done.
int makeLocked(const QString& path, int* error)
{
    // A failed open, also one because the name exists, ends this at once. Another attempt follows
    // only when the file was made but its lock failed or its name went meanwhile.
    for (int attempt = 0; attempt < 5; ++attempt) {
        const int fd = ::open(encoded(path).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            *error = errno;
            return -1;
        }
        if (::flock(fd, LOCK_EX) == 0 && sameFile(fd, path)) {
            return fd;
        }
        *error = errno != 0 ? errno : EAGAIN;
        ::close(fd);
    }
    return -1;
}

// Opens path and takes its lock if nobody holds it: -1 when somebody does
// or the file is gone.
int takeFree(const QString& path)
{
    // flock() belongs to the open file description, so this fails also against a lock that a live
    // Replacement of the same process holds. The caller owns the descriptor returned; closing it
    // gives up the lock.
    const int fd = ::open(encoded(path).constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        return -1;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !sameFile(fd, path)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool writeWhole(int fd, const QByteArray& bytes, int* error)
{
    if (::ftruncate(fd, 0) != 0) {
        *error = errno;
        return false;
    }
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done), done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            *error = n < 0 ? errno : EIO;
            return false;
        }
        done += n;
    }
    return true;
}

QByteArray readWhole(int fd)
{
    QByteArray bytes;
    char piece[4096];
    for (qint64 at = 0;;) {
        const ssize_t n = ::pread(fd, piece, sizeof piece, at);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // A read error ends the text as the end of the file does. The size is checked before each
        // append, so at most 1 MiB and one piece come back, 1052672 bytes.
        if (n <= 0 || bytes.size() > (1 << 20)) {
            return bytes;
        }
        bytes.append(piece, static_cast<int>(n));
        at += n;
    }
}

// The encoding leaves no space or newline in the path, the two characters parse() splits at:
// "/tmp/a b" becomes "%2Ftmp%2Fa%20b".
QString line(const char* key, const QString& path)
{
    return QLatin1String(key) + QLatin1Char(' ') + QString::fromLatin1(QUrl::toPercentEncoding(path)) +
           QLatin1Char('\n');
}

QString pathOf(const QString& text) { return QUrl::fromPercentEncoding(text.toLatin1()); }

// What a manifest or a note says.
struct Manifest {
    QStringList locks;
    struct File {
        QString path;
        // 0 until noteNew() has run; clearFile() then removes no new file.
        quint64 inode;
    };
    std::vector<File> files;
    QString done;
};

Manifest parse(const QByteArray& text)
{
    Manifest m;
    for (const QString& l : QString::fromLatin1(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList words = l.split(QLatin1Char(' '));
        if (words.size() == 2 && words[0] == QLatin1String("lock")) {
            m.locks << pathOf(words[1]);
        } else if (words.size() == 2 && words[0] == QLatin1String("done")) {
            m.done = pathOf(words[1]);
        } else if (words.size() == 3 && words[0] == QLatin1String("file")) {
            m.files.push_back({pathOf(words[2]), words[1].toULongLong()});
        }
    }
    return m;
}

// In the longest case the name has 1 + 200 + 7 + 16 + 1 + 4 = 229 bytes.
QString besideName(const QString& path, const QString& id, const char* kind)
{
    const QFileInfo info(path);
    QString name = info.fileName();
    // The limit counts encoded bytes, not characters. A surrogate pair is cut as a whole, since
    // half of one has no valid encoding.
    while (encoded(name).size() > LONGEST_NAME) {
        name.chop(name.size() > 1 && name.at(name.size() - 1).isLowSurrogate() ? 2 : 1);
    }
    return info.absolutePath() + QStringLiteral("/.") + name + QLatin1String(MARK) + id + QLatin1Char('.') +
           QLatin1String(kind);
}

// Writes the kept copy back into the file in place; false when that
// cannot be done (the copy then stays).
bool putBackInPlace(const QString& kept, const QString& path)
{
    // The file is overwritten, not replaced by a rename: it keeps its inode, so its other names
    // get the earlier bytes too.
    const int from = ::open(encoded(kept).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    const int to = ::open(encoded(path).constData(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
    int error = 0;
    const bool back = from >= 0 && to >= 0 && Replacement::copyInto(from, to, &error);
    if (from >= 0) ::close(from);
    if (to >= 0) ::close(to);
    // copyInto() has synced the file by now; if the copy went sooner, a crash could lose both.
    if (back) {
        removeFile(kept);
    }
    return back;
}

// The file of a replacement whose writer is gone, as it was before (or, for
// a set that was done, as the writer left it); false when an earlier file
// could not come back.
bool clearFile(const Manifest::File& file, const QString& id, bool done)
{
    const auto beside = [&](const char* kind) { return besideName(file.path, id, kind); };
    removeFile(beside("part"));
    // A copy still under this name means that the file itself had not been written to yet.
    removeFile(beside("copy"));
    if (done) {
        removeFile(beside("kept"));
        removeFile(beside("old"));
        removeFile(beside("none"));
        return true;
    }
    if (present(beside("kept")) && !putBackInPlace(beside("kept"), file.path)) {
        return false;
    }
    const QString old = beside("old");
    if (present(old)) {
        if (::rename(encoded(old).constData(), encoded(file.path).constData()) != 0) {
            return false;
        }
        // The earlier file stood under both names: the rename left both.
        removeFile(old);
    }
    const QString none = beside("none");
    if (present(none)) {
        struct stat info;
        // Only the file that the writer made is removed: with inode 812 noted and 990 found, the
        // file stays and just the mark goes.
        if (file.inode != 0 && ::lstat(encoded(file.path).constData(), &info) == 0 &&
            static_cast<quint64>(info.st_ino) == file.inode) {
            removeFile(file.path);
        }
        removeFile(none);
    }
    return true;
}

// Clears the replacement whose lock is at path when its writer is gone;
// true when it was cleared.
bool clearLock(const QString& path)
{
    // path must be spelled as in the manifest. Under another spelling the loop below would try to
    // take this same lock a second time and find it held.
    const int fd = takeFree(path);
    if (fd < 0) {
        return false;
    }
    static const QRegularExpression idPattern(QStringLiteral("\\.kelpa-([0-9a-f]{16})\\.lock$"));
    const QString id = idPattern.match(path).captured(1);
    const Manifest manifest = parse(readWhole(fd));
    std::vector<int> others;
    bool free = !id.isEmpty();
    // A set has a lock in each of its folders. If one is held, its writer or another cleaner is at
    // work and nothing is touched.
    for (const QString& lock : manifest.locks) {
        if (free && lock != path && present(lock)) {
            const int other = takeFree(lock);
            free = other >= 0;
            if (free) others.push_back(other);
        }
    }
    bool cleared = free;
    if (free) {
        const bool done = !manifest.done.isEmpty() && present(manifest.done);
        for (const Manifest::File& file : manifest.files) {
            // clearFile() stands first so that it runs for the remaining files also after one has
            // failed.
            cleared = clearFile(file, id, done) && cleared;
        }
        if (cleared) {
            // The marker can go first, as clearFile() has dealt with the old, kept and none files.
            // The lock at path goes last: a cleaner that stops halfway leaves it to be found.
            if (!manifest.done.isEmpty()) removeFile(manifest.done);
            for (const QString& lock : manifest.locks) {
                if (lock != path) removeFile(lock);
            }
            removeFile(path);
        }
    }
    // Closed after the names are removed, so whoever opened one of these locks meanwhile learns
    // from sameFile() that it is gone.
    for (int other : others) {
        ::close(other);
    }
    ::close(fd);
    return cleared;
}

} // namespace

Replacement::Replacement(bool set) : m_set(set)
{
    const quint64 n = QRandomGenerator::system()->generate64();
    // Padded to the 16 digits that the cleaners' patterns require: 0x2a becomes 000000000000002a.
    m_id = QStringLiteral("%1").arg(n, 16, 16, QLatin1Char('0'));
}

Replacement::~Replacement() { release(); }

QString Replacement::name(const QString& path, const char* kind) const { return besideName(path, m_id, kind); }

QString Replacement::donePath() const
{
    // The name hangs on the first entry, so that entry must stay first while the marker may stand.
    return m_set && !m_entries.empty() ? name(m_entries.front().path, "done") : QString();
}

bool Replacement::join(const QString& path, int* error)
{
    const QString folder = QFileInfo(path).absolutePath();
    bool locked = false;
    // One lock serves a folder: /a/x, /a/y and /b/z give a lock beside x and one beside z.
    for (const Lock& lock : m_locks) {
        locked = locked || QFileInfo(lock.path).absolutePath() == folder;
    }
    if (!locked) {
        Lock lock;
        lock.path = name(path, "lock");
        lock.fd = makeLocked(lock.path, error);
        if (lock.fd < 0) {
            return false;
        }
        m_locks.push_back(lock);
        // A note that cannot be written does not stop the replacement; clearFolder() can still
        // find the lock.
        writeRecord();
    }
    m_entries.push_back({path, 0});
    return writeManifest(false, error);
}

// Must run before the new file is renamed into place: from then on a cleaner needs the inode to
// know it from a file made by somebody else.
bool Replacement::noteNew(const QString& path, quint64 inode, int* error)
{
    for (Entry& entry : m_entries) {
        if (entry.path == path) {
            entry.inode = inode;
        }
    }
    return writeManifest(true, error);
}

bool Replacement::markDone(int* error)
{
    const QString done = donePath();
    // The marker is empty, as clearLock() asks only whether it is present.
    const int fd = ::open(encoded(done).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        *error = errno;
        return false;
    }
    ::close(fd);
    FileSupport::syncFolder(done);
    return true;
}

void Replacement::release()
{
    // Without the marker a cleaner would bring earlier files back, so they must be settled or
    // restored before this runs. A second call finds the lists empty and does nothing.
    if (m_set && !m_entries.empty()) {
        removeFile(donePath());
    }
    for (const Lock& lock : m_locks) {
        removeFile(lock.path);
        ::close(lock.fd);
    }
    m_locks.clear();
    m_entries.clear();
    if (m_recordFd >= 0) {
        removeFile(m_record);
        ::close(m_recordFd);
        m_recordFd = -1;
    }
}

QByteArray Replacement::manifest() const
{
    QString text;
    for (const Lock& lock : m_locks) {
        text += line("lock", lock.path);
    }
    for (const Entry& entry : m_entries) {
        // The path goes in last: a later arg() would take the %2F in it for a place marker.
        text += QStringLiteral("file %1 %2\n")
                    .arg(entry.inode)
                    .arg(QString::fromLatin1(QUrl::toPercentEncoding(entry.path)));
    }
    if (m_set && !m_entries.empty()) {
        text += line("done", donePath());
    }
    return text.toLatin1();
}

bool Replacement::writeManifest(bool sync, int* error)
{
    const QByteArray text = manifest();
    // Each lock carries the whole manifest, so a cleaner can start from whichever it finds.
    for (const Lock& lock : m_locks) {
        if (!writeWhole(lock.fd, text, error)) {
            return false;
        }
        if (sync) {
            if (const int failed = FileSupport::sync(lock.fd)) {
                *error = failed;
                return false;
            }
        }
    }
    return true;
}

bool Replacement::writeRecord()
{
    const QString folder = recordFolder();
    if (folder.isEmpty()) {
        return false;
    }
    int error = 0;
    // Made with the first lock and rewritten with each further one. The note stays locked, which
    // makes clearRecords() pass over a running replacement.
    if (m_recordFd < 0) {
        QDir().mkpath(folder);
        m_record = QDir(folder).absoluteFilePath(m_id);
        m_recordFd = makeLocked(m_record, &error);
        if (m_recordFd < 0) {
            return false;
        }
    }
    QString text;
    for (const Lock& lock : m_locks) {
        text += line("lock", lock.path);
    }
    return writeWhole(m_recordFd, text.toLatin1(), &error);
}

int Replacement::clearFolder(const QString& folder)
{
    static const QRegularExpression lockName(QStringLiteral("^\\..*\\.kelpa-[0-9a-f]{16}\\.lock$"));
    const QDir dir(folder);
    int cleared = 0;
    // The wildcard only narrows the list; the pattern decides. Hidden is needed because the names
    // begin with a dot.
    for (const QString& name :
         dir.entryList({QStringLiteral(".*.kelpa-*.lock")}, QDir::Files | QDir::Hidden | QDir::System)) {
        if (lockName.match(name).hasMatch() && clearLock(dir.absoluteFilePath(name))) {
            ++cleared;
        }
    }
    return cleared;
}

int Replacement::clearRecords(const QString& recordFolder)
{
    static const QRegularExpression recordName(QStringLiteral("^[0-9a-f]{16}$"));
    const QDir dir(recordFolder);
    int cleared = 0;
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QString record = dir.absoluteFilePath(name);
        const int fd = recordName.match(name).hasMatch() ? takeFree(record) : -1;
        if (fd < 0) {
            continue;
        }
        bool gone = true;
        for (const QString& lock : parse(readWhole(fd)).locks) {
            // Perhaps gone through the lock before it: with locks A and B of one set, clearing A
            // removes B too, and the count rises by one.
            if (!present(lock)) {
                continue;
            }
            if (clearLock(lock)) {
                ++cleared;
            } else {
                // The note stays, so that a later call can find this lock again.
                gone = false;
            }
        }
        if (gone) {
            removeFile(record);
        }
        ::close(fd);
    }
    return cleared;
}

void Replacement::setRecordFolder(const QString& folder)
{
    QMutexLocker locker(&recordMutex);
    recordFolderSetting = folder;
}

QString Replacement::recordFolder()
{
    QMutexLocker locker(&recordMutex);
    return recordFolderSetting;
}

bool Replacement::copyInto(int from, int to, int* error)
{
    QByteArray piece(1 << 20, Qt::Uninitialized);
    qint64 at = 0;
    for (;;) {
        // Every call names its offset, so the descriptors may stand anywhere:
        // ReplacingFile::replace() fills a copy and later reads it through the same descriptor.
        const ssize_t n = ::pread(from, piece.data(), static_cast<size_t>(piece.size()), at);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            *error = errno;
            return false;
        }
        if (n == 0) {
            break;
        }
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::pwrite(to, piece.constData() + done, static_cast<size_t>(n - done), at + done);
            if (w < 0 && errno == EINTR) {
                continue;
            }
            if (w <= 0) {
                *error = w < 0 ? errno : EIO;
                return false;
            }
            done += w;
        }
        at += n;
    }
    // Cuts off what a longer file had beyond the copy: 10 bytes written over 25 leave 10.
    if (::ftruncate(to, at) != 0) {
        *error = errno;
        return false;
    }
    *error = FileSupport::sync(to);
    return *error == 0;
}

} // namespace detail
} // namespace guimisc
