#include "JournalDriver.h"

#include "JournalRecord.h"
#include "umbolib/CalcFile.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace umbolib::journal {

namespace {

thread_local int g_opens = 0;
thread_local int g_commits = 0;

using FileId = std::pair<dev_t, ino_t>;

// What the driver keeps process-wide, under one lock: the files open for
// writing through it (HDF5 opens a file again on every open, also one it has
// open, and then drops the new one, which neither takes up nor removes a
// record), why writes of a file failed, and the journals already told of.
struct Shared {
    std::mutex mutex;
    std::map<FileId, struct File*> open;
    std::map<FileId, std::string> failures;
    std::set<std::string> told;
};

Shared& shared()
{
    static auto* s = new Shared; // kept for exit handlers
    return *s;
}

bool idOf(const std::string& path, FileId& id)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return false;
    id = {st.st_dev, st.st_ino};
    return true;
}

// One line on standard error, once per process for each key.
void tellOnce(const std::string& key, const std::string& line)
{
    {
        std::lock_guard<std::mutex> lock(shared().mutex);
        if (!shared().told.insert(key).second) return;
    }
    std::fprintf(stderr, "%s\n", line.c_str());
}

// ---- the readers' byte ----

// Takes the readers' byte of fd (shared, or exclusive for writes in place),
// or lets it go with F_UNLCK, without waiting: 1 when done, 0 when others
// hold it. A file system without open-file-description locks keeps nobody
// apart (1).
int lockReaders(int fd, short type)
{
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = kReadLockOffset;
    lock.l_len = 1;
    while (::fcntl(fd, F_OFD_SETLK, &lock) != 0) {
        if (errno == EINTR) continue;
        return errno == EAGAIN || errno == EACCES ? 0 : 1;
    }
    return 1;
}

// A reader waits for a commit's writes in place (a few milliseconds) at
// most this long.
const std::chrono::seconds kReaderWait(10);

// Whether the lock that keeps this reader out is another program's on the
// whole file (or more than the readers' byte): none of umbolib's, which
// does not end with a commit, and which readers are not held off by.
bool heldWhole(int fd)
{
    struct flock lock = {};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = kReadLockOffset;
    lock.l_len = 1;
    return ::fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK && lock.l_start < kReadLockOffset;
}

bool waitForReading(int fd)
{
    const auto until = std::chrono::steady_clock::now() + kReaderWait;
    auto pause = std::chrono::microseconds(100);
    while (lockReaders(fd, F_RDLCK) == 0) {
        if (heldWhole(fd)) return true;
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::microseconds(5000));
    }
    return true;
}

// ---- the driver ----

struct File {
    H5FD_t pub; // first: HDF5 sees this part
    int fd = -1;
    std::string path;    // as opened
    std::string named;   // the file itself (a symbolic link followed), as messages name it
    std::string journal; // beside it
    dev_t dev = 0;
    ino_t ino = 0;
    bool writable = false;
    haddr_t eoa = 0, eof = 0;
    // The file on disk below `applied` holds the last commit written in
    // place (what readers read); `base` is the size the last commit left (or
    // applied, when larger): writes below it wait in `fresh` until the next
    // commit. Bytes from `cut` up to base read as zeros (HDF5 cut the file
    // below base since the last commit); base when it did not.
    haddr_t applied = 0, base = 0, cut = 0;
    haddr_t physical = 0; // the file's size on disk
    Pieces fresh;         // written below base since the last commit
    // Committed in frames of the journal beside the file, not yet written in
    // place: a reader held the file at those commits.
    Pieces deferred;
    haddr_t framedSize = 0; // the size the last frame gives
    bool unsynced = false;  // written past base, or in place, since the last sync
    int journalFd = -1;
    off_t journalEnd = 0;
    std::uint64_t chain = 0;
    bool applyCut = false;   // a commit ended during its writes in place: its record stays
    bool again = false;      // opened again while open for writing (HDF5 drops it)
    bool leftRecord = false; // a reader found a record that a writer left
    std::string failure;
};

File* self(H5FD_t* f) { return reinterpret_cast<File*>(f); }
const File* self(const H5FD_t* f) { return reinterpret_cast<const File*>(f); }

herr_t fail(const char* func, H5E_major_t major, H5E_minor_t minor, const std::string& text)
{
    H5Epush2(H5E_DEFAULT, __FILE__, func, __LINE__, H5E_ERR_CLS, major, minor, "%s", text.c_str());
    return -1;
}

// The file takes no more writes: it keeps what the last commit left.
herr_t failWrites(File& f, const char* func, const std::string& cause)
{
    if (f.failure.empty()) {
        f.failure = cause;
        {
            std::lock_guard<std::mutex> lock(shared().mutex);
            shared().failures.emplace(FileId{f.dev, f.ino}, cause);
        }
        f.fresh.clear();
        // What was written past the last commit's size goes again.
        if (!f.applyCut && f.physical > f.base && ::ftruncate(f.fd, off_t(f.base)) == 0) f.physical = f.base;
    }
    return fail(func, H5E_IO, H5E_WRITEERROR, f.path + ": " + f.failure);
}

herr_t failErrno(File& f, const char* func) { return failWrites(f, func, std::strerror(errno)); }

// The file itself where path is a symbolic link: its journal lies beside it.
std::string followed(const std::string& path)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real) return path;
    std::string out = real;
    std::free(real);
    return out;
}

// Sets a journal that is not this file's aside, once told.
void setAside(const File& f)
{
    const std::string stale = f.journal + ".stale";
    const std::string head = f.journal + " does not belong to " + f.named + " (written for another file of that name)";
    if (std::rename(f.journal.c_str(), stale.c_str()) == 0) {
        syncFolder(f.journal);
        tellOnce(f.journal, head + ": kept as " + stale + "; " + f.named + " is left as it is");
    } else {
        tellOnce(f.journal,
                 head + " and cannot be set aside (" + std::strerror(errno) + "); " + f.named + " is left as it is");
    }
}

// Writes a record's pieces into the file, makes them last, then gives the
// file the commit's size (which takes a record at its end away): done again
// after a cut, the same file results.
bool writeRecord(int fd, const Record& r)
{
    if (!hideSignature(fd) || !applyRecordPieces(fd, r) || !syncData(fd) || !showSignature(fd)) return false;
    struct stat st;
    if (::fstat(fd, &st) != 0) return false;
    return haddr_t(st.st_size) == r.size || ::ftruncate(fd, off_t(r.size)) == 0;
}

// Takes up the record that a commit cut short left at the end of the file.
bool recoverTail(File& f)
{
    Record r;
    if (!readTail(f.fd, f.physical, r)) return !signatureHidden(f.fd) || (showSignature(f.fd) && syncData(f.fd));
    if (fitOf(f.fd, f.physical, r) == Fit::Foreign) {
        tellOnce(f.named + " tail",
                 f.named +
                     " ends with the record of a commit that does not match it (the file was changed after "
                     "that commit was cut): the record is left unused; " +
                     f.named + " is left as it is");
        return true;
    }
    if (!writeRecord(f.fd, r)) return false;
    f.physical = r.size;
    return true;
}

// Continues the frames of a journal that a writer left while a reader held
// the file: its commits wait for their writes in place, as they did.
bool adoptJournal(File& f, const Journal& j)
{
    f.journalFd = ::open(f.journal.c_str(), O_RDWR | O_CLOEXEC);
    if (f.journalFd < 0 || ::ftruncate(f.journalFd, j.end) != 0) return false;
    f.journalEnd = j.end;
    f.chain = j.chain;
    f.deferred = j.merged.post;
    f.applied = j.applied;
    f.framedSize = f.eof = j.merged.size;
    f.base = std::max(f.eof, f.applied);
    f.cut = f.eof;
    return true;
}

// Takes up the journal beside the file: one that is whole and this file's
// is written in (or, while a reader holds the file, continued with
// `adopt`); one that is not this file's is set aside; one with nothing
// whole in it goes (its commit never ended).
bool recoverJournal(File& f, bool adopt)
{
    struct stat st;
    if (::stat(f.journal.c_str(), &st) != 0) return true;
    Journal j;
    if (!readJournal(f.journal, j)) {
        if (::unlink(f.journal.c_str()) != 0 && errno != ENOENT) return false;
        syncFolder(f.journal);
        return true;
    }
    const Fit fit = fitOf(f.fd, f.physical, j.merged);
    if (fit == Fit::Foreign) {
        setAside(f);
        return true;
    }
    if (fit == Fit::Belongs) {
        if (lockReaders(f.fd, F_WRLCK) == 0) return !adopt || j.earlier || adoptJournal(f, j);
        const bool written = writeRecord(f.fd, j.merged);
        lockReaders(f.fd, F_UNLCK);
        if (!written) return false;
        f.physical = j.merged.size;
    }
    if (::unlink(f.journal.c_str()) != 0 && errno != ENOENT) return false;
    syncFolder(f.journal);
    return true;
}

// A reader reads the file as the last commit left it: through the record at
// its end or the frames beside it when a writer left them (and then makes
// them good at its close, when it may).
void readThrough(File& f)
{
    Record r;
    if (readTail(f.fd, f.physical, r) && fitOf(f.fd, f.physical, r) != Fit::Foreign) {
        f.leftRecord = true;
        f.deferred = std::move(r.post);
        f.eof = f.base = f.cut = r.size;
        return;
    }
    struct stat st;
    if (::stat(f.journal.c_str(), &st) != 0) return;
    f.leftRecord = true;
    Journal j;
    if (!readJournal(f.journal, j) || fitOf(f.fd, f.physical, j.merged) != Fit::Belongs) return;
    f.deferred = std::move(j.merged.post);
    f.eof = f.base = f.cut = j.merged.size;
}

// After a reader's close: a record left by a writer that is gone (killed,
// or ended while a reader held the file) is written in, as a writer's open
// does, when no writer and no other reader holds the file and it may be
// written.
void makeGood(const std::string& path)
{
    std::shared_ptr<WriteHold> hold;
    try {
        hold = holdForWriting(path);
    } catch (const Error&) {
        return;
    }
    File f;
    f.fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (f.fd < 0) return;
    struct stat st;
    if (::fstat(f.fd, &st) == 0 && lockReaders(f.fd, F_WRLCK) == 1) {
        f.path = path;
        f.named = followed(path);
        f.journal = pathOf(f.named);
        f.physical = haddr_t(st.st_size);
        if (recoverTail(f)) recoverJournal(f, false);
    }
    ::close(f.fd);
}

H5FD_t* openFailed(const char* func, const std::string& text, int fd, File* f)
{
    fail(func, H5E_FILE, H5E_CANTOPENFILE, text);
    ::close(fd);
    delete f;
    return nullptr;
}

H5FD_t* driverOpen(const char* name, unsigned flags, hid_t, haddr_t maxaddr)
{
    static const char* const kFunc = "umbolib journal open";
    if (!name || !*name || maxaddr == 0 || maxaddr == HADDR_UNDEF) {
        fail(kFunc, H5E_ARGS, H5E_BADVALUE, "invalid file name or size");
        return nullptr;
    }
    const bool writable = (flags & H5F_ACC_RDWR) != 0;
    int oflags = writable ? O_RDWR : O_RDONLY;
    if (flags & H5F_ACC_TRUNC) oflags |= O_TRUNC;
    if (flags & H5F_ACC_CREAT) oflags |= O_CREAT;
    if (flags & H5F_ACC_EXCL) oflags |= O_EXCL;
    const int fd = ::open(name, oflags | O_CLOEXEC, 0666);
    if (fd < 0)
        return openFailed(kFunc,
                          std::string("unable to open file: name = '") + name + "', errno = " + std::to_string(errno) +
                              ", error message = '" + std::strerror(errno) + "'",
                          fd, nullptr);
    auto* f = new File;
    f->fd = fd;
    f->path = name;
    f->named = followed(name);
    f->journal = pathOf(f->named);
    f->writable = writable;
    struct stat st;
    if (::fstat(fd, &st) != 0) return openFailed(kFunc, std::string("cannot open ") + name, fd, f);
    {
        std::lock_guard<std::mutex> lock(shared().mutex);
        f->again = shared().open.count({st.st_dev, st.st_ino}) > 0;
    }
    f->dev = st.st_dev;
    f->ino = st.st_ino;
    f->physical = f->eof = f->applied = f->base = f->cut = haddr_t(st.st_size);
    if (!f->again && !writable && !waitForReading(fd))
        return openFailed(kFunc,
                          f->named + " is being written and a commit did not end within " +
                              std::to_string(kReaderWait.count()) + " s: try again",
                          fd, f);
    // A file made empty holds nothing that a journal beside it was written
    // for; one opened for writing takes up what a cut commit left.
    bool ok = true;
    if (!f->again && writable && (flags & H5F_ACC_TRUNC)) {
        struct stat js;
        if (::stat(f->journal.c_str(), &js) == 0) setAside(*f);
    } else if (!f->again && writable) {
        ok = recoverTail(*f) && recoverJournal(*f, true);
        if (ok && f->journalFd < 0) f->eof = f->applied = f->base = f->cut = f->physical;
    } else if (!f->again) {
        readThrough(*f);
    }
    if (!ok) return openFailed(kFunc, std::string("cannot open ") + name + ": " + std::strerror(errno), fd, f);
    if (writable && !f->again) {
        std::lock_guard<std::mutex> lock(shared().mutex);
        shared().open[{f->dev, f->ino}] = f;
    }
    return &f->pub;
}

int driverCmp(const H5FD_t* a, const H5FD_t* b)
{
    const File& x = *self(a);
    const File& y = *self(b);
    if (x.dev != y.dev) return x.dev < y.dev ? -1 : 1;
    if (x.ino != y.ino) return x.ino < y.ino ? -1 : 1;
    return 0;
}

herr_t driverQuery(const H5FD_t*, unsigned long* flags)
{
    // HDF5 lays the file out as over its POSIX driver.
    if (flags)
        *flags = H5FD_FEAT_AGGREGATE_METADATA | H5FD_FEAT_ACCUMULATE_METADATA | H5FD_FEAT_DATA_SIEVE |
                 H5FD_FEAT_AGGREGATE_SMALLDATA | H5FD_FEAT_POSIX_COMPAT_HANDLE | H5FD_FEAT_DEFAULT_VFD_COMPATIBLE;
    return 0;
}

haddr_t driverGetEoa(const H5FD_t* f, H5FD_mem_t) { return self(f)->eoa; }

herr_t driverSetEoa(H5FD_t* f, H5FD_mem_t, haddr_t addr)
{
    self(f)->eoa = addr;
    return 0;
}

haddr_t driverGetEof(const H5FD_t* f, H5FD_mem_t) { return self(f)->eof; }

herr_t driverGetHandle(H5FD_t* f, hid_t, void** handle)
{
    *handle = &self(f)->fd;
    return 0;
}

herr_t overflow(const char* func, haddr_t addr, size_t size, haddr_t eoa)
{
    return fail(func, H5E_ARGS, H5E_OVERFLOW,
                "addr overflow, addr = " + std::to_string(addr) + ", size = " + std::to_string(size) +
                    ", eoa = " + std::to_string(eoa));
}

herr_t driverRead(H5FD_t* file, H5FD_mem_t, hid_t, haddr_t addr, size_t size, void* buf)
{
    static const char* const kFunc = "umbolib journal read";
    File& f = *self(file);
    if (addr == HADDR_UNDEF || addr + size < addr || addr + size > f.eoa) return overflow(kFunc, addr, size, f.eoa);
    auto* out = static_cast<unsigned char*>(buf);
    if (!readAll(f.fd, out, size, off_t(addr)))
        return fail(kFunc, H5E_IO, H5E_READERROR, f.path + ": " + std::strerror(errno));
    // Cut below base since the last commit, or past the size a record gives.
    const haddr_t zeroFrom = std::max(addr, f.cut), zeroTo = std::min<haddr_t>(addr + size, f.base);
    if (zeroFrom < zeroTo) std::memset(out + (zeroFrom - addr), 0, zeroTo - zeroFrom);
    if (!f.writable && addr + size > f.eof && f.eof >= addr) std::memset(out + (f.eof - addr), 0, addr + size - f.eof);
    showSignatureIn(addr, size, out);
    overlay(f.deferred, addr, size, out);
    overlay(f.fresh, addr, size, out);
    return 0;
}

herr_t driverWrite(H5FD_t* file, H5FD_mem_t, hid_t, haddr_t addr, size_t size, const void* buf)
{
    static const char* const kFunc = "umbolib journal write";
    File& f = *self(file);
    if (!f.failure.empty()) return failWrites(f, kFunc, f.failure);
    if (!f.writable) return fail(kFunc, H5E_IO, H5E_WRITEERROR, f.path + " is open read-only");
    if (addr == HADDR_UNDEF || addr + size < addr || addr + size > f.eoa) return overflow(kFunc, addr, size, f.eoa);
    const auto* in = static_cast<const unsigned char*>(buf);
    const haddr_t end = addr + size;
    if (addr < f.base) place(f.fresh, addr, in, std::size_t(std::min(end, f.base) - addr));
    if (end > f.base) {
        const haddr_t from = std::max(addr, f.base);
        if (!writeAll(f.fd, in + (from - addr), std::size_t(end - from), off_t(from))) return failErrno(f, kFunc);
        f.physical = std::max(f.physical, end);
        f.unsynced = true;
    }
    f.eof = std::max(f.eof, end);
    return 0;
}

herr_t driverTruncate(H5FD_t* file, hid_t, hbool_t)
{
    static const char* const kFunc = "umbolib journal truncate";
    File& f = *self(file);
    if (!f.failure.empty()) return failWrites(f, kFunc, f.failure);
    if (!f.writable || f.eoa == f.eof) return 0;
    // Past base at once; below it the cut waits for the commit, and what
    // lies past base now goes.
    const haddr_t keep = std::max(f.eoa, f.base);
    if (f.physical != keep) {
        if (::ftruncate(f.fd, off_t(keep)) != 0) return failErrno(f, kFunc);
        f.physical = keep;
        f.unsynced = true;
    }
    if (f.eoa < f.base) {
        f.cut = std::min(f.cut, f.eoa);
        cutPieces(f.fresh, f.eoa);
        cutPieces(f.deferred, f.eoa);
    }
    f.eof = f.eoa;
    return 0;
}

// The bytes of the file as the last commit left it, at [at, at + n).
void committedBytes(const File& f, haddr_t at, unsigned char* out, std::size_t n)
{
    readAll(f.fd, out, n, off_t(at));
    overlay(f.deferred, at, n, out);
}

// Pieces that hold what the last commit left already are dropped (HDF5
// writes whole entries of which often nothing changed); the zeros of a cut
// that HDF5 did not write over are added.
void trimFresh(File& f)
{
    const haddr_t zeroTo = std::min(f.eof, f.base);
    for (haddr_t at = f.cut; at < zeroTo;) {
        auto it = f.fresh.upper_bound(at);
        haddr_t next = it == f.fresh.end() ? zeroTo : std::min<haddr_t>(zeroTo, it->first);
        if (it != f.fresh.begin()) {
            auto prev = std::prev(it);
            if (prev->first + prev->second.size() > at) {
                at = prev->first + prev->second.size();
                continue;
            }
        }
        if (next > at) {
            Bytes zeros(next - at, 0);
            place(f.fresh, at, zeros.data(), zeros.size());
        }
        at = next;
    }
    Bytes old;
    for (auto it = f.fresh.begin(); it != f.fresh.end();) {
        const std::size_t n = it->second.size();
        if (it->first + n <= f.cut) {
            old.resize(n);
            committedBytes(f, it->first, old.data(), n);
            if (old == it->second) {
                it = f.fresh.erase(it);
                continue;
            }
        }
        ++it;
    }
}

// The record of the writes in place from the last commit written in place
// to this one: what they put there, what the file on disk holds there.
Record recordOf(const File& f, const Pieces& post, haddr_t size)
{
    Record r;
    r.before = f.applied;
    r.size = size;
    r.post = post;
    cutPieces(r.post, size);
    for (const auto& [at, bytes] : r.post) {
        Bytes disk(bytes.size());
        readAll(f.fd, disk.data(), disk.size(), off_t(at));
        r.pre.emplace(at, std::move(disk));
    }
    return r;
}

// The commit with no reader holding the file: the record goes to the end of
// the file, which is made to last with the new space; then the writes in
// place, made to last; then the file takes its size, which cuts the record
// off. Frames waiting beside the file go with it.
herr_t writeInPlace(File& f, haddr_t size, const char* func)
{
    Pieces all = f.deferred;
    merge(all, f.fresh);
    const Record r = recordOf(f, all, size);
    const Bytes tail = tailBytes(r);
    const haddr_t at = std::max({f.physical, f.eof, f.base});
    if (!writeAll(f.fd, tail.data(), tail.size(), off_t(at))) return failErrno(f, func);
    f.physical = at + tail.size();
    if (!hideSignature(f.fd) || !syncData(f.fd)) {
        showSignature(f.fd);
        return failErrno(f, func);
    }
    // The commit is done: the record at the end holds it.
    f.applyCut = true;
    if (!applyRecordPieces(f.fd, r) || !syncData(f.fd) || !showSignature(f.fd) || ::ftruncate(f.fd, off_t(size)) != 0)
        return failErrno(f, func);
    f.applyCut = false;
    f.unsynced = true; // the cut, made to last with the next sync
    f.physical = f.applied = f.base = f.cut = f.framedSize = size;
    f.fresh.clear();
    f.deferred.clear();
    if (f.journalFd >= 0) {
        ::close(f.journalFd);
        f.journalFd = -1;
        if (::unlink(f.journal.c_str()) == 0) syncFolder(f.journal);
    }
    return 0;
}

// The commit while a reader holds the file: the new space made to last,
// then the record as one more frame of the journal beside the file, made to
// last; its writes in place wait for a commit that finds no reader.
herr_t deferCommit(File& f, haddr_t size, const char* func)
{
    if (f.unsynced && !syncData(f.fd)) return failErrno(f, func);
    f.unsynced = false;
    if (f.fresh.empty() && size == f.framedSize) return 0;
    bool made = false;
    if (f.journalFd < 0) {
        f.journalFd = ::open(f.journal.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (f.journalFd < 0) return failErrno(f, func);
        std::random_device random;
        f.chain = (std::uint64_t(random()) << 32) ^ random();
        const Bytes head = journalHead(f.applied, f.chain);
        if (!writeAll(f.journalFd, head.data(), head.size(), 0)) return failErrno(f, func);
        f.journalEnd = off_t(head.size());
        made = true;
    }
    std::uint64_t chain = f.chain;
    const Bytes frame = journalFrame(recordOf(f, f.fresh, size), chain);
    if (!writeAll(f.journalFd, frame.data(), frame.size(), f.journalEnd) || !syncData(f.journalFd))
        return failErrno(f, func);
    if (made) syncFolder(f.journal);
    f.chain = chain;
    f.journalEnd += off_t(frame.size());
    merge(f.deferred, f.fresh);
    cutPieces(f.deferred, size);
    f.fresh.clear();
    f.framedSize = size;
    f.base = std::max(size, f.applied);
    f.cut = size;
    return 0;
}

herr_t commit(File& f, const char* func)
{
    if (!f.failure.empty()) return failWrites(f, func, f.failure);
    if (!f.writable) return 0;
    trimFresh(f);
    const haddr_t size = f.eof;
    if (f.fresh.empty() && f.deferred.empty() && size >= f.base) {
        // Only new space: made to last, it is the file's.
        if (f.physical != size) {
            if (::ftruncate(f.fd, off_t(size)) != 0) return failErrno(f, func);
            f.physical = size;
            f.unsynced = true;
        }
        if (f.unsynced && !syncData(f.fd)) return failErrno(f, func);
        f.unsynced = false;
        f.applied = f.base = f.cut = f.framedSize = size;
        return 0;
    }
    if (lockReaders(f.fd, F_WRLCK) == 0) return deferCommit(f, size, func);
    const herr_t rc = writeInPlace(f, size, func);
    lockReaders(f.fd, F_UNLCK);
    return rc;
}

herr_t driverFlush(H5FD_t* file, hid_t, hbool_t)
{
    if (g_commits == 0) return 0;
    return commit(*self(file), "umbolib journal flush");
}

herr_t driverLock(H5FD_t* file, hbool_t rw)
{
    if (::flock(self(file)->fd, (rw ? LOCK_EX : LOCK_SH) | LOCK_NB) < 0 && errno != ENOSYS)
        return fail("umbolib journal lock", H5E_FILE, H5E_BADFILE, "unable to lock the file");
    return 0;
}

herr_t driverUnlock(H5FD_t* file)
{
    if (::flock(self(file)->fd, LOCK_UN) < 0 && errno != ENOSYS)
        return fail("umbolib journal unlock", H5E_FILE, H5E_BADFILE, "unable to unlock the file");
    return 0;
}

// Whether a writer left a record: frames beside the file, or a record at
// its end.
bool recordLeft(const File& f)
{
    struct stat st;
    if (::stat(f.journal.c_str(), &st) == 0) return true;
    Record r;
    return signatureHidden(f.fd) || (::fstat(f.fd, &st) == 0 && readTail(f.fd, haddr_t(st.st_size), r));
}

herr_t driverClose(H5FD_t* file)
{
    File* f = self(file);
    herr_t rc = 0;
    if (f->writable && f->failure.empty() &&
        (!f->fresh.empty() || !f->deferred.empty() || f->unsynced || f->eof != f->physical))
        rc = commit(*f, "umbolib journal close");
    // Commits that still wait for their writes in place (a reader holds the
    // file, or a write failed) are written in when no reader holds it;
    // else their frames stay for the next open.
    if (f->writable && !f->deferred.empty() && lockReaders(f->fd, F_WRLCK) == 1) {
        f->fresh.clear();
        if (writeInPlace(*f, f->framedSize, "umbolib journal close") < 0) rc = -1;
        lockReaders(f->fd, F_UNLCK);
    }
    if (f->journalFd >= 0) ::close(f->journalFd);
    if (f->writable && f->unsynced) syncData(f->fd);
    const bool left = !f->again && !f->writable && (f->leftRecord || recordLeft(*f));
    ::close(f->fd);
    if (!f->again && f->writable) {
        std::lock_guard<std::mutex> lock(shared().mutex);
        if (f->failure.empty()) shared().failures.erase({f->dev, f->ino});
    }
    // Also frames that a writer began after this reader's open, and left.
    if (left) makeGood(f->path);
    delete f;
    return rc;
}

herr_t trackedClose(H5FD_t* file)
{
    {
        std::lock_guard<std::mutex> lock(shared().mutex);
        auto it = shared().open.find({self(file)->dev, self(file)->ino});
        if (it != shared().open.end() && it->second == self(file)) shared().open.erase(it);
    }
    return driverClose(file);
}

H5FD_class_t makeClass()
{
    H5FD_class_t c;
    std::memset(&c, 0, sizeof c);
    c.name = "umbolib_journal";
    c.maxaddr = (haddr_t(1) << (8 * sizeof(off_t) - 1)) - 1;
    c.fc_degree = H5F_CLOSE_WEAK;
    c.open = driverOpen;
    c.close = trackedClose;
    c.cmp = driverCmp;
    c.query = driverQuery;
    c.get_eoa = driverGetEoa;
    c.set_eoa = driverSetEoa;
    c.get_eof = driverGetEof;
    c.get_handle = driverGetHandle;
    c.read = driverRead;
    c.write = driverWrite;
    c.flush = driverFlush;
    c.truncate = driverTruncate;
    c.lock = driverLock;
    c.unlock = driverUnlock;
    const H5FD_mem_t map[H5FD_MEM_NTYPES] = H5FD_FLMAP_DICHOTOMY;
    std::copy(map, map + H5FD_MEM_NTYPES, c.fl_map);
    return c;
}

hid_t driverId()
{
    static const H5FD_class_t cls = makeClass();
    static const hid_t id = H5FDregister(&cls);
    return id;
}

// The file access of an open through the driver.
hid_t journalAccess(hid_t fapl)
{
    hid_t own = fapl == H5P_DEFAULT ? H5Pcreate(H5P_FILE_ACCESS) : H5Pcopy(fapl);
    // Each piece of metadata and of small raw data gets its own space (no
    // blocks of 2 KiB carved up): a rerun's outputs then fit the holes that
    // the removed outputs of the same sizes left, where pieces of blocks
    // (outputs of particles that grow from one output to the next) left
    // most of them unused. Where things lie in the file is HDF5's choice
    // at each write; the file's format is the same.
    if (own >= 0 && (H5Pset_meta_block_size(own, 0) < 0 || H5Pset_small_data_block_size(own, 0) < 0 ||
                     H5Pset_driver(own, driverId(), nullptr) < 0)) {
        H5Pclose(own);
        own = -1;
    }
    return own;
}

template <typename Fn>
Fn realFunction(const char* name)
{
    return reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, name));
}

} // namespace

Opens::Opens() { ++g_opens; }
Opens::~Opens() { --g_opens; }
Commit::Commit() { ++g_commits; }
Commit::~Commit() { --g_commits; }

std::string pathOf(const std::string& file) { return file + ".journal"; }

bool journaled(hid_t file)
{
    hid_t fapl = H5Fget_access_plist(file);
    if (fapl < 0) return false;
    const bool ours = H5Pget_driver(fapl) == driverId();
    H5Pclose(fapl);
    return ours;
}

void abandon(const std::string& path, const std::string& cause)
{
    FileId id;
    if (!idOf(path, id)) return;
    std::unique_lock<std::mutex> lock(shared().mutex);
    auto it = shared().open.find(id);
    File* f = it == shared().open.end() ? nullptr : it->second;
    lock.unlock();
    if (f && f->failure.empty()) failWrites(*f, "umbolib journal", cause);
    H5Eclear2(H5E_DEFAULT);
}

std::string failureOf(const std::string& path)
{
    FileId id;
    if (!idOf(path, id)) return {};
    std::lock_guard<std::mutex> lock(shared().mutex);
    auto it = shared().failures.find(id);
    return it == shared().failures.end() ? std::string() : it->second;
}

void forgetFailure(const std::string& path)
{
    FileId id;
    if (!idOf(path, id)) return;
    std::lock_guard<std::mutex> lock(shared().mutex);
    shared().failures.erase(id);
}

void showSignatureOf(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    // A live writer hides it only within its writes in place, which end
    // before the readers' byte is free again.
    const bool cut = signatureHidden(fd) && waitForReading(fd) && signatureHidden(fd);
    ::close(fd);
    if (cut) makeGood(path);
}

ReadersHold::ReadersHold(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC))
{
    if (fd_ >= 0 && !waitForReading(fd_)) {
        ::close(fd_);
        fd_ = -1;
    }
}

ReadersHold::~ReadersHold()
{
    if (fd_ >= 0) ::close(fd_);
}

void setAsideJournalOf(const std::string& path)
{
    File f;
    f.path = path;
    f.named = followed(path);
    f.journal = pathOf(f.named);
    struct stat st;
    if (::stat(f.journal.c_str(), &st) == 0) setAside(f);
}

} // namespace umbolib::journal

// The CGNS library opens and creates its HDF5 files itself; within a
// journal::Opens the file access it passes gets the journal driver.
extern "C" __attribute__((visibility("default"))) hid_t H5Fopen(const char* name, unsigned flags, hid_t fapl)
{
    using Open = hid_t (*)(const char*, unsigned, hid_t);
    static const Open real = umbolib::journal::realFunction<Open>("H5Fopen");
    if (umbolib::journal::g_opens == 0) return real(name, flags, fapl);
    const hid_t own = umbolib::journal::journalAccess(fapl);
    if (own < 0) return own;
    const hid_t file = real(name, flags, own);
    H5Pclose(own);
    return file;
}

extern "C" __attribute__((visibility("default"))) hid_t H5Fcreate(const char* name, unsigned flags, hid_t fcpl,
                                                                  hid_t fapl)
{
    using Create = hid_t (*)(const char*, unsigned, hid_t, hid_t);
    static const Create real = umbolib::journal::realFunction<Create>("H5Fcreate");
    if (umbolib::journal::g_opens == 0) return real(name, flags, fcpl, fapl);
    const hid_t own = umbolib::journal::journalAccess(fapl);
    if (own < 0) return own;
    const hid_t file = real(name, flags, fcpl, own);
    H5Pclose(own);
    return file;
}
