/*
 * Lets a caller write a file as a QIODevice while the earlier file stays untouched until commit().
 * open() makes a part file beside the resolved target, writeData() gathers bytes that writeOut()
 * passes on, finish() syncs them, and replace() renames the part into place or, for a file with
 * several names, copies it in. Devices are written directly, without a part. ReplacingSet runs the
 * same steps over several files that share one Replacement: it places all of them, marks the set
 * as done and then settles, or else restores those already placed. The first failure fixes the
 * reason and later ones do not change it.
 */
#include "guimisc/ReplacingFile.h"

#include "Replacement.h"
#include "guimisc/FileSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace guimisc {

namespace {

// Bytes gathered before they go to the file in one write: writers such as
// QXmlStreamWriter hand on every element in pieces of a few bytes.
const int BUFFER_SIZE = 1 << 16;
// Links followed before the path counts as a loop (the system's own limit).
const int MOST_LINKS = 40;

QByteArray encoded(const QString& path) { return QFile::encodeName(path); }

// Writes the bytes at the offset (or, for a device, where it stands); 0,
// else the system's error.
int writeAt(int fd, const char* data, qint64 size, qint64 offset, bool device)
{
    // A device takes the bytes at its own position, so the offset counts only for files. A write
    // of nothing reports EIO, since errno says nothing about it and the loop would not end.
    while (size > 0) {
        const ssize_t n = device ? ::write(fd, data, static_cast<size_t>(size))
                                 : ::pwrite(fd, data, static_cast<size_t>(size), offset);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return n < 0 ? errno : EIO;
        }
        data += n;
        size -= n;
        offset += n;
    }
    return 0;
}

// The folder of path with its links followed, and the name in it.
QString inRealFolder(const QString& path)
{
    // Only the folder is made canonical; a link in the last place stays for resolved() to follow.
    // If the folder does not exist, the plain absolute path comes back.
    const QFileInfo info(path);
    const QString real = QFileInfo(info.absolutePath()).canonicalFilePath();
    return real.isEmpty() ? info.absoluteFilePath() : QDir(real).filePath(info.fileName());
}

QString groupName(gid_t gid)
{
    // The entry lies in memory that the C library may use again, so its name is copied at once. A
    // group without an entry shows as its number.
    const struct group* g = ::getgrgid(gid);
    return g && g->gr_name ? QString::fromLocal8Bit(g->gr_name) : QString::number(gid);
}

} // namespace

ReplacingFile::ReplacingFile(const QString& target) : m_target(target) {}

ReplacingFile::~ReplacingFile() { cancel(); }

QString ReplacingFile::resolved(const QString& path)
{
    // Goes link by link, so a link to a missing file still resolves, to the place where that file
    // would be made.
    QString current = inRealFolder(path);
    for (int hops = 0; hops < MOST_LINKS; ++hops) {
        const QByteArray name = encoded(current);
        struct stat info;
        if (::lstat(name.constData(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            return current;
        }
        QByteArray text(PATH_MAX, Qt::Uninitialized);
        const ssize_t n = ::readlink(name.constData(), text.data(), static_cast<size_t>(text.size()));
        // readlink() cuts a long text without an error, so a full buffer may hold half a path; the
        // link itself is then taken as the result.
        if (n <= 0 || n >= text.size()) {
            return current;
        }
        const QString link = QFile::decodeName(text.left(static_cast<int>(n)));
        // A relative link counts from the folder of the link, which is canonical already: /d/a
        // with the text ../e/b leads to /e/b.
        current = inRealFolder(
            QFileInfo(link).isAbsolute() ? link : QFileInfo(current).absolutePath() + QLatin1Char('/') + link);
    }
    // Too many links: the path comes back unfollowed.
    return inRealFolder(path);
}

bool ReplacingFile::open(OpenMode mode)
{
    // Throws away a write still under way, with its part and its locks, before a new one starts.
    cancel();
    m_ownReplacement = std::make_unique<detail::Replacement>(false);
    return openIn(m_ownReplacement.get(), mode);
}

// Leaves the replacement with its owner: this file or, for a member of a set, the set, which
// shares it among its files.
bool ReplacingFile::openIn(detail::Replacement* replacement, OpenMode mode)
{
    m_replacement = replacement;
    m_reason.clear();
    m_lostGroup.clear();
    m_direct = m_inPlace = m_existed = m_finished = m_committed = false;
    m_buffer.clear();
    m_bufferStart = m_size = 0;
    struct stat info;
    // Asks about the target as named, where a dangling link counts too; m_existed below is about
    // the file behind the links. Only the wording of failure() hangs on this one.
    m_replacing = ::lstat(encoded(m_target).constData(), &info) == 0;
    m_path = resolved(m_target);
    const QByteArray path = encoded(m_path);
    // Append and Truncate are dropped, as the part starts empty in any case. Unbuffered keeps
    // QIODevice from holding bytes back, for m_buffer does the gathering.
    const OpenMode deviceMode = (mode & (QIODevice::ReadWrite | QIODevice::Text)) | QIODevice::Unbuffered;
    if (::stat(path.constData(), &info) == 0) {
        m_existed = true;
        if (S_ISDIR(info.st_mode)) {
            fail(EISDIR);
            return false;
        }
        if (!S_ISREG(info.st_mode)) {
            // A pipe or a socket would keep the editor waiting for a reader.
            if (!S_ISCHR(info.st_mode) && !S_ISBLK(info.st_mode)) {
                fail(tr("it is no file that can be written"));
                return false;
            }
            m_fd = ::open(path.constData(), O_WRONLY | O_CLOEXEC);
            if (m_fd < 0) {
                fail(errno);
                return false;
            }
            m_direct = true;
            return QIODevice::open(deviceMode);
        }
        // The permission of the file itself counts, though the rename of the
        // new file would pass it by; a file marked read-only is kept also
        // from a user whom the system lets write it.
        if (::access(path.constData(), W_OK) != 0) {
            fail(errno);
            return false;
        }
        if (!(info.st_mode & S_IWUSR)) {
            fail(EACCES);
            return false;
        }
    } else if (errno != ENOENT && errno != ENOTDIR) {
        // Taken at once, since the calls in folderRefusal() may change errno. A reason that lies
        // in the folder is reported rather than the one from stat().
        const int error = errno;
        const QString refusal = folderRefusal(m_path);
        fail(refusal.isEmpty() ? FileSupport::systemReason(error) : refusal);
        return false;
    }
    const QString refusal = folderRefusal(m_path);
    if (!refusal.isEmpty()) {
        fail(refusal);
        return false;
    }
    // Takes up only replacements whose locks are free; those of running writers in the same folder
    // stay.
    detail::Replacement::clearFolder(QFileInfo(m_path).absolutePath());
    int error = 0;
    // Comes before the part is made, so that a crash from here on leaves a lock whose manifest
    // leads to the part.
    if (!m_replacement->join(m_path, &error)) {
        fail(error);
        return false;
    }
    m_part = m_replacement->name(m_path, "part");
    // In place of an existing file the part is closed to others until its owner and mode are set
    // below; for a new file the umask cuts 0666 down as usual.
    m_fd = ::open(encoded(m_part).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                  m_existed ? 0600 : 0666);
    if (m_fd < 0) {
        fail(errno);
        m_part.clear();
        return false;
    }
    if (m_existed) {
        // A rename would give only this one name the new bytes and leave the other names with the
        // earlier file, so replace() copies instead.
        m_inPlace = info.st_nlink > 1;
        struct stat made;
        // Owner and group where the system lets the user give them (root
        // both; a member of the group the group), then the mode, which a
        // change of owner may have cut.
        if (!m_inPlace && ::fchown(m_fd, info.st_uid, info.st_gid) != 0 &&
            ::fchown(m_fd, static_cast<uid_t>(-1), info.st_gid) != 0 && ::fstat(m_fd, &made) == 0 &&
            made.st_gid != info.st_gid) {
            // Reached only when both attempts failed and the part's group really differs. The
            // write goes on, and notice() tells of it after the commit.
            m_lostGroup = groupName(info.st_gid);
        }
        ::fchmod(m_fd, info.st_mode & 07777);
    }
    return QIODevice::open(deviceMode);
}

bool ReplacingFile::isSequential() const { return m_direct; }

bool ReplacingFile::seek(qint64 pos) { return !m_direct && QIODevice::seek(pos); }

qint64 ReplacingFile::size() const { return std::max(m_size, m_bufferStart + m_buffer.size()); }

bool ReplacingFile::resize(qint64 size)
{
    // The buffer goes out first; written after the cut, it could make the file longer again.
    if (!m_reason.isEmpty() || m_fd < 0 || m_direct || !writeOut()) {
        return false;
    }
    if (::ftruncate(m_fd, size) != 0) {
        drop(errno);
        return false;
    }
    m_size = size;
    return true;
}

bool ReplacingFile::finish()
{
    if (!m_reason.isEmpty() || m_fd < 0) {
        if (m_reason.isEmpty()) {
            // A committed file has no descriptor either, so the two cases get errors of their own.
            fail(m_committed ? EINVAL : EBADF);
        }
        return false;
    }
    // Lets a caller finish early; commit() calls this again and does no second sync.
    if (m_finished) {
        return true;
    }
    if (!writeOut()) {
        return false;
    }
    // The bytes must be on disk before the rename. Otherwise a crash could leave the name on a
    // file whose contents never arrived.
    if (const int error = FileSupport::sync(m_fd)) {
        drop(error);
        return false;
    }
    m_finished = true;
    return true;
}

bool ReplacingFile::commit()
{
    if (m_committed) {
        return true;
    }
    // A member of a set is put in place with the others.
    if (!m_ownReplacement) {
        fail(EINVAL);
        return false;
    }
    if (!finish() || !replace(false)) {
        // The reason outlives cancel(), so failure() can still be asked afterwards.
        cancel();
        return false;
    }
    // Comes before the replacement is released: the kept copy must be gone while the lock still
    // accounts for it.
    settle();
    m_committed = true;
    m_ownReplacement.reset();
    m_replacement = nullptr;
    QIODevice::close();
    return true;
}

bool ReplacingFile::replace(bool keepEarlier)
{
    if (m_direct) {
        const int closed = ::close(m_fd);
        // Cleared before the result is looked at, so that the descriptor is not closed a second
        // time. EINTR does not count as a failure here.
        m_fd = -1;
        if (closed != 0 && errno != EINTR) {
            fail(errno);
            return false;
        }
        return true;
    }
    const QByteArray path = encoded(m_path);
    int error = 0;
    if (m_inPlace) {
        // The other names of the file see the new bytes: it is written in
        // place, once a whole copy of it stands beside it.
        const QString copy = m_replacement->name(m_path, "copy");
        // The two names tell a cleaner how far this got: under copy the bytes may be partial and
        // are thrown away, under kept they are whole and synced and are written back.
        const QString kept = m_replacement->name(m_path, "kept");
        const int target = ::open(path.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
        const int keep =
            target < 0 ? -1
                       : ::open(encoded(copy).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        bool done = keep >= 0 && detail::Replacement::copyInto(target, keep, &error) &&
                    (::rename(encoded(copy).constData(), encoded(kept).constData()) == 0 || (error = errno, false));
        if (!done) {
            // error is still 0 when one of the opens failed; errno then holds the cause.
            error = error != 0 ? error : errno;
            ::unlink(encoded(copy).constData());
        } else {
            FileSupport::syncFolder(m_path);
            m_earlier = kept;
            // Only now are bytes of the file itself overwritten.
            done = detail::Replacement::copyInto(m_fd, target, &error);
            if (!done) {
                int ignored = 0;
                // keep still refers to the copy after its rename, so the earlier bytes go back at
                // once. If that fails too, the kept file is left where it is.
                if (detail::Replacement::copyInto(keep, target, &ignored)) {
                    ::unlink(encoded(kept).constData());
                }
                m_earlier.clear();
            }
        }
        if (keep >= 0) ::close(keep);
        if (target >= 0) ::close(target);
        if (!done) {
            fail(error);
        }
        return done;
    }
    if (keepEarlier) {
        // Until every file of the set is in place, the earlier one waits
        // under a second name (or a mark says that there was none).
        if (m_existed) {
            m_earlier = m_replacement->name(m_path, "old");
            // With a second link the path never disappears. Where no link can be made the file is
            // renamed away, and m_earlierLinked tells restore() that it must come back even if the
            // new one was never placed.
            m_earlierLinked = ::link(path.constData(), encoded(m_earlier).constData()) == 0;
            if (!m_earlierLinked && ::rename(path.constData(), encoded(m_earlier).constData()) != 0) {
                fail(errno);
                m_earlier.clear();
                return false;
            }
        } else {
            m_earlier = m_replacement->name(m_path, "none");
            const int mark = ::open(encoded(m_earlier).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (mark < 0) {
                fail(errno);
                m_earlier.clear();
                return false;
            }
            ::close(mark);
        }
    }
    if (::rename(encoded(m_part).constData(), path.constData()) != 0) {
        // Saved first, as the calls in restore() may change errno.
        error = errno;
        restore();
        fail(error);
        return false;
    }
    // From here an empty m_part means that the new file has taken the name; restore() decides by
    // it.
    m_part.clear();
    FileSupport::syncFolder(m_path);
    return true;
}

// Undoes what replace() did to the file at the path. True also when there was nothing to bring
// back, so cancel() can call it at every stage.
bool ReplacingFile::restore()
{
    const QByteArray path = encoded(m_path);
    bool back = true;
    if (!m_earlier.isEmpty()) {
        const QByteArray earlier = encoded(m_earlier);
        if (m_inPlace) {
            const int from = ::open(earlier.constData(), O_RDONLY | O_CLOEXEC);
            const int to = ::open(path.constData(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
            int error = 0;
            back = from >= 0 && to >= 0 && detail::Replacement::copyInto(from, to, &error);
            if (from >= 0) ::close(from);
            if (to >= 0) ::close(to);
        } else if (m_earlier.endsWith(QLatin1String(".none"))) {
            // The new file took the name only if its part is gone.
            if (m_part.isEmpty()) {
                ::unlink(path.constData());
            }
        } else if (m_part.isEmpty() || !m_earlierLinked) {
            // Three cases meet here. Placed: the earlier file is renamed over the new one. Not
            // placed, but moved away: it is renamed back. Not placed and linked: the path still
            // holds it, so this is passed over and only the second name is removed below.
            back = ::rename(earlier.constData(), path.constData()) == 0;
        }
        // A copy that could not go back stays, for the next write or start.
        if (back) {
            ::unlink(earlier.constData());
        }
        m_earlier.clear();
        FileSupport::syncFolder(m_path);
    }
    return back;
}

// Ends a successful write. In a set it may run only after markDone(), because the earlier files it
// removes are what a restore would need.
void ReplacingFile::settle()
{
    if (!m_earlier.isEmpty()) {
        ::unlink(encoded(m_earlier).constData());
        m_earlier.clear();
    }
    // Still set after a write in place, where the part was copied and not renamed.
    if (!m_part.isEmpty()) {
        ::unlink(encoded(m_part).constData());
        m_part.clear();
    }
    closeDescriptor();
}

void ReplacingFile::closeDescriptor()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

void ReplacingFile::cancel()
{
    m_buffer.clear();
    // restore() reads m_part, so it runs before the part is removed below. The locks are given up
    // after both.
    if (!m_committed) {
        restore();
    }
    closeDescriptor();
    if (!m_part.isEmpty()) {
        ::unlink(encoded(m_part).constData());
        m_part.clear();
    }
    if (m_ownReplacement) {
        m_ownReplacement.reset();
    }
    m_replacement = nullptr;
    if (isOpen()) {
        QIODevice::close();
    }
}

const QString& ReplacingFile::target() const { return m_target; }

const QString& ReplacingFile::path() const { return m_path; }

bool ReplacingFile::replacing() const { return m_replacing; }

const QString& ReplacingFile::reason() const { return m_reason; }

QString ReplacingFile::failure() const { return failure(m_target, m_replacing, m_reason); }

QString ReplacingFile::notice() const
{
    // The group is found lost at open() already, but the text says that the file was saved, so it
    // waits for the commit.
    if (!m_committed || m_lostGroup.isEmpty()) {
        return QString();
    }
    return tr("%1 was saved; its group %2 could not be kept").arg(QDir::toNativeSeparators(m_target), m_lostGroup);
}

QString ReplacingFile::failure(const QString& target, bool replacing, const QString& reason)
{
    const QString native = QDir::toNativeSeparators(target);
    return replacing ? tr("Could not overwrite %1: %2").arg(native, reason)
                     : tr("Could not write %1: %2").arg(native, reason);
}

// An empty answer means that a file can be made there. Making a name needs both the write and the
// search permission of the folder.
QString ReplacingFile::folderRefusal(const QString& path)
{
    const QString folder = QFileInfo(path).absolutePath();
    const QByteArray name = encoded(folder);
    struct stat info;
    int error = 0;
    if (::stat(name.constData(), &info) != 0) {
        error = errno;
    } else if (!S_ISDIR(info.st_mode)) {
        error = ENOTDIR;
    } else if (::access(name.constData(), W_OK | X_OK) != 0) {
        error = errno;
    }
    if (error == 0) {
        return QString();
    }
    return tr("no file can be made in its folder %1: %2")
        .arg(QDir::toNativeSeparators(folder), FileSupport::systemReason(error));
}

void ReplacingFile::setRecordFolder(const QString& folder) { detail::Replacement::setRecordFolder(folder); }

QString ReplacingFile::recordFolder() { return detail::Replacement::recordFolder(); }

int ReplacingFile::removeLeftovers(const QString& recordFolder)
{
    return detail::Replacement::clearRecords(recordFolder);
}

qint64 ReplacingFile::readData(char* data, qint64 maxSize)
{
    // Reads come from the part, so bytes still in the buffer must go there first. A device is open
    // for writing only and cannot be read.
    if (!m_reason.isEmpty() || m_fd < 0 || m_direct || !writeOut()) {
        return -1;
    }
    for (;;) {
        const ssize_t n = ::pread(m_fd, data, static_cast<size_t>(maxSize), pos());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            drop(errno);
        }
        return n;
    }
}

qint64 ReplacingFile::writeData(const char* data, qint64 size)
{
    if (!m_reason.isEmpty() || m_fd < 0) {
        return -1;
    }
    // A sequential device has no useful pos(), so the count of bytes taken so far serves as the
    // position.
    const qint64 at = m_direct ? m_size : pos();
    // The buffer holds one unbroken stretch. It goes out when the new bytes do not join its end or
    // do not fit: with 65000 bytes held, 1000 more make 66000, above 65536, and a new stretch
    // starts at 65000.
    if (!m_buffer.isEmpty() && (at != m_bufferStart + m_buffer.size() || m_buffer.size() + size > BUFFER_SIZE) &&
        !writeOut()) {
        return -1;
    }
    if (m_buffer.isEmpty()) {
        m_bufferStart = at;
    }
    // The buffer is empty here, since a piece this large never fits beside other bytes; order is
    // kept though it goes straight to the file.
    if (size >= BUFFER_SIZE) {
        if (const int error = writeAt(m_fd, data, size, at, m_direct)) {
            drop(error);
            return -1;
        }
    } else {
        // clear() gives the memory up, so it is reserved anew for each stretch.
        if (m_buffer.capacity() < BUFFER_SIZE) {
            m_buffer.reserve(BUFFER_SIZE);
        }
        m_buffer.append(data, static_cast<int>(size));
    }
    m_size = std::max(m_size, at + size);
    // Bytes may still lie in the buffer, so a full disk can show only at a later write, a read or
    // finish().
    return size;
}

bool ReplacingFile::writeOut()
{
    if (m_buffer.isEmpty()) {
        return true;
    }
    const int error = writeAt(m_fd, m_buffer.constData(), m_buffer.size(), m_bufferStart, m_direct);
    // Emptied after a failure too; part of it may have been written, and drop() ends the write
    // anyway.
    m_buffer.clear();
    if (error != 0) {
        drop(error);
    }
    return error == 0;
}

void ReplacingFile::fail(const QString& reason)
{
    if (m_reason.isEmpty()) {
        m_reason = reason;
        setErrorString(reason);
    }
}

void ReplacingFile::fail(int error) { fail(FileSupport::systemReason(error)); }

void ReplacingFile::drop(int error)
{
    fail(error);
    // Nothing more goes to the file: its temporary goes at once.
    closeDescriptor();
    if (!m_part.isEmpty()) {
        ::unlink(encoded(m_part).constData());
        m_part.clear();
    }
    // A member of a set leaves the shared locks alone, as the other files still need them. The own
    // replacement is released but not destroyed, so m_replacement stays valid.
    if (m_ownReplacement) {
        m_ownReplacement->release();
    }
}

ReplacingSet::ReplacingSet(const QStringList& targets)
{
    for (const QString& target : targets) {
        m_files.push_back(std::make_unique<ReplacingFile>(target));
    }
}

ReplacingSet::~ReplacingSet() { cancel(); }

bool ReplacingSet::open(QIODevice::OpenMode mode)
{
    cancel();
    m_replacement = std::make_unique<detail::Replacement>(true);
    for (auto& file : m_files) {
        // Two targets that lead to the same regular file fail here: both want the same part name,
        // and O_EXCL refuses the second.
        if (!file->openIn(m_replacement.get(), mode)) {
            const QString reason = file->reason();
            cancel();
            file->fail(reason);
            return false;
        }
    }
    return true;
}

int ReplacingSet::count() const { return static_cast<int>(m_files.size()); }

// The set keeps ownership. An index out of range, also a negative one, makes at() throw.
ReplacingFile* ReplacingSet::file(int index) const { return m_files.at(static_cast<size_t>(index)).get(); }

bool ReplacingSet::commit()
{
    if (!m_replacement) {
        return false;
    }
    int error = 0;
    bool ok = true;
    for (auto& file : m_files) {
        ok = ok && file->finish();
        struct stat info;
        // Every inode is noted before the first file is placed, so that a cleaner can undo a set
        // that stopped at whatever point.
        if (ok && !file->m_direct && ::fstat(file->m_fd, &info) == 0 &&
            !m_replacement->noteNew(file->m_path, static_cast<quint64>(info.st_ino), &error)) {
            file->fail(error);
            ok = false;
        }
    }
    size_t placed = 0;
    while (ok && placed < m_files.size()) {
        // placed counts whole successes only: if the third of three files fails it is 2, and the
        // files at 1 and 0 are restored below.
        ok = m_files[placed]->replace(true);
        placed += ok ? 1 : 0;
    }
    // The turning point: after a crash before this the earlier files come back, after it the new
    // ones stay.
    if (ok && !m_replacement->markDone(&error)) {
        m_files.front()->fail(error);
        ok = false;
    }
    if (!ok) {
        // A step that failed put back what it had begun itself.
        while (placed-- > 0) {
            m_files[placed]->restore();
        }
        cancel();
        return false;
    }
    for (auto& file : m_files) {
        file->settle();
        file->m_committed = true;
        file->m_replacement = nullptr;
        file->QIODevice::close();
    }
    // Takes the marker away, so it must follow the settling of all files; with earlier files still
    // waiting, a cleaner would bring them back.
    m_replacement.reset();
    return true;
}

void ReplacingSet::cancel()
{
    for (auto& file : m_files) {
        // The files restore and remove their temporaries while the shared locks are still held;
        // the locks go afterwards.
        file->cancel();
    }
    m_replacement.reset();
}

bool ReplacingSet::replacing() const
{
    return std::any_of(m_files.begin(), m_files.end(), [](const auto& file) { return file->replacing(); });
}

QString ReplacingSet::failure() const
{
    for (const auto& file : m_files) {
        // The first file with a reason speaks for the set; without one the text is empty.
        if (!file->reason().isEmpty()) {
            return file->failure();
        }
    }
    return QString();
}

QString ReplacingSet::notice() const
{
    for (const auto& file : m_files) {
        if (!file->notice().isEmpty()) {
            return file->notice();
        }
    }
    return QString();
}

} // namespace guimisc
