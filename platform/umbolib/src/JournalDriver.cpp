#include "JournalDriver.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace umbolib::journal {

namespace {

thread_local int g_opens = 0;
thread_local int g_commits = 0;

std::mutex g_mutex;

std::map<std::string, std::string>& failures()
{
    static auto* map = new std::map<std::string, std::string>; // kept for exit handlers
    return *map;
}

void noteFailure(const std::string& path, const std::string& cause)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    failures().emplace(path, cause);
}

// ---- plain file operations, whole or failing with errno ----

bool writeAll(int fd, const void* data, std::size_t size, off_t at)
{
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, p, size, at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        p += n;
        at += n;
        size -= std::size_t(n);
    }
    return true;
}

// Reads up to size bytes; what lies past the end of the file reads as zeros.
bool readAll(int fd, void* data, std::size_t size, off_t at)
{
    char* p = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = ::pread(fd, p, size, at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) {
            std::memset(p, 0, size);
            return true;
        }
        p += n;
        at += n;
        size -= std::size_t(n);
    }
    return true;
}

bool syncData(int fd)
{
    while (::fdatasync(fd) != 0)
        if (errno != EINTR) return false;
    return true;
}

// Makes a new or removed name in the folder of path last.
void syncFolder(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

std::uint64_t mix(std::uint64_t h, std::uint64_t w)
{
    h ^= w;
    h *= 0x9E3779B97F4A7C15ull;
    return h ^ (h >> 29);
}

// Checksum of a journal record (it tells a whole record from a cut one).
std::uint64_t checksum(const unsigned char* p, std::size_t n)
{
    std::uint64_t h = 0x6A09E667F3BCC908ull ^ n;
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, p + i, 8);
        h = mix(h, w);
    }
    std::uint64_t tail = 0;
    std::memcpy(&tail, p + i, n - i);
    return mix(mix(h, tail), n);
}

// ---- the journal record ----
// "UMBOJRN1", checksum of the rest, byte count of the rest; then the file's
// new size, the count of pieces, and each piece: address, length, bytes.

const char kMagic[8] = {'U', 'M', 'B', 'O', 'J', 'R', 'N', '1'};
const std::size_t kHead = 24;

using Pieces = std::map<haddr_t, std::vector<unsigned char>>;

struct Record {
    haddr_t size = 0;
    Pieces pieces;
};

void put64(std::vector<unsigned char>& out, std::uint64_t v)
{
    const auto* b = reinterpret_cast<const unsigned char*>(&v);
    out.insert(out.end(), b, b + 8);
}

std::uint64_t get64(const unsigned char* p)
{
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

std::vector<unsigned char> encode(const Record& r)
{
    std::vector<unsigned char> out(kHead);
    put64(out, r.size);
    put64(out, r.pieces.size());
    for (const auto& [at, bytes] : r.pieces) {
        put64(out, at);
        put64(out, bytes.size());
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    std::memcpy(out.data(), kMagic, 8);
    const std::uint64_t rest = out.size() - kHead;
    const std::uint64_t sum = checksum(out.data() + kHead, rest);
    std::memcpy(out.data() + 8, &sum, 8);
    std::memcpy(out.data() + 16, &rest, 8);
    return out;
}

// The whole record of the journal file, or nothing (none, or cut).
bool decode(const std::vector<unsigned char>& in, Record& r)
{
    if (in.size() < kHead + 16 || std::memcmp(in.data(), kMagic, 8) != 0) return false;
    const std::uint64_t rest = get64(in.data() + 16);
    if (rest > in.size() - kHead || checksum(in.data() + kHead, rest) != get64(in.data() + 8)) return false;
    const unsigned char* p = in.data() + kHead;
    const unsigned char* end = p + rest;
    r.size = get64(p);
    const std::uint64_t count = get64(p + 8);
    p += 16;
    for (std::uint64_t k = 0; k < count; ++k) {
        if (end - p < 16) return false;
        const haddr_t at = get64(p);
        const std::uint64_t n = get64(p + 8);
        p += 16;
        if (std::uint64_t(end - p) < n) return false;
        r.pieces[at].assign(p, p + n);
        p += n;
    }
    return p == end;
}

bool readJournal(const std::string& path, Record& r)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    std::vector<unsigned char> in;
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0 && st.st_size > 0;
    if (ok) {
        in.resize(std::size_t(st.st_size));
        ok = readAll(fd, in.data(), in.size(), 0);
    }
    ::close(fd);
    return ok && decode(in, r);
}

// Copies bytes [at, at + n) of the pieces into out (which holds [from, ...)).
void overlay(const Pieces& pieces, haddr_t from, std::size_t n, unsigned char* out)
{
    auto it = pieces.upper_bound(from);
    if (it != pieces.begin()) --it;
    for (; it != pieces.end() && it->first < from + n; ++it) {
        const haddr_t a = std::max(from, it->first), b = std::min<haddr_t>(from + n, it->first + it->second.size());
        if (a < b) std::memcpy(out + (a - from), it->second.data() + (a - it->first), b - a);
    }
}

// Puts bytes [at, at + n) into the pieces, joined with those they touch.
void place(Pieces& pieces, haddr_t at, const unsigned char* data, std::size_t n)
{
    haddr_t first = at, last = at + n;
    auto it = pieces.upper_bound(at);
    if (it != pieces.begin() && std::prev(it)->first + std::prev(it)->second.size() >= at) --it;
    auto end = it;
    while (end != pieces.end() && end->first <= last) {
        first = std::min(first, end->first);
        last = std::max<haddr_t>(last, end->first + end->second.size());
        ++end;
    }
    std::vector<unsigned char> joined(last - first);
    for (auto k = it; k != end; ++k) std::copy(k->second.begin(), k->second.end(), joined.begin() + (k->first - first));
    std::memcpy(joined.data() + (at - first), data, n);
    pieces.erase(it, end);
    pieces.emplace(first, std::move(joined));
}

// Drops what lies at or past size.
void cutPieces(Pieces& pieces, haddr_t size)
{
    auto it = pieces.lower_bound(size);
    pieces.erase(it, pieces.end());
    if (!pieces.empty()) {
        auto& last = *pieces.rbegin();
        if (last.first + last.second.size() > size) last.second.resize(size - last.first);
    }
}

// Writes the record into the file: again after a cut, the same file results.
bool applyRecord(int fd, const Record& r)
{
    for (const auto& [at, bytes] : r.pieces)
        if (!writeAll(fd, bytes.data(), bytes.size(), off_t(at))) return false;
    struct stat st;
    if (::fstat(fd, &st) != 0) return false;
    if (haddr_t(st.st_size) != r.size && ::ftruncate(fd, off_t(r.size)) != 0) return false;
    return true;
}

// ---- the driver ----

struct File {
    H5FD_t pub; // first: HDF5 sees this part
    int fd = -1;
    std::string path, journal;
    dev_t dev = 0;
    ino_t ino = 0;
    bool writable = false;
    haddr_t eoa = 0, eof = 0;
    // The size the last flush left: the file on disk below it is that
    // flush's, and writes below it wait in `waiting` until the next one.
    haddr_t base = 0;
    // Bytes from here up to base read as zeros (HDF5 cut the file below
    // base since the last flush); base when it did not.
    haddr_t cut = 0;
    haddr_t physical = 0; // the file's size on disk
    Pieces waiting;
    bool unsynced = false; // written past base, or a flush's own writes, since the last sync
    int journalFd = -1;
    bool applyCut = false; // a flush ended during its writes into the file: its journal stays
    bool again = false;    // opened again while open for writing (HDF5 drops it)
    std::string failure;
};

File* self(H5FD_t* f) { return reinterpret_cast<File*>(f); }

using FileId = std::pair<dev_t, ino_t>;

// The files open for writing through the driver in this process. HDF5 opens
// a file again on every open, also one it has open, and then drops the new
// one: that one neither takes up nor removes the journal.
std::map<FileId, File*>& openFiles()
{
    static auto* map = new std::map<FileId, File*>;
    return *map;
}
const File* self(const H5FD_t* f) { return reinterpret_cast<const File*>(f); }

herr_t fail(const char* func, H5E_major_t major, H5E_minor_t minor, const std::string& text)
{
    H5Epush2(H5E_DEFAULT, __FILE__, func, __LINE__, H5E_ERR_CLS, major, minor, "%s", text.c_str());
    return -1;
}

// The file takes no more writes: it keeps what the last flush left.
herr_t failWrites(File& f, const char* func, const std::string& cause)
{
    if (f.failure.empty()) {
        f.failure = cause;
        noteFailure(f.path, cause);
        f.waiting.clear();
        // What was written past the last flush's size goes again.
        if (!f.applyCut && f.physical > f.base && ::ftruncate(f.fd, off_t(f.base)) == 0) f.physical = f.base;
    }
    return fail(func, H5E_IO, H5E_WRITEERROR, f.path + ": " + f.failure);
}

herr_t failErrno(File& f, const char* func) { return failWrites(f, func, std::strerror(errno)); }

// Writes a whole journal found beside the file into it (a flush cut while it
// wrote the file) and removes the journal; a cut journal only goes.
bool recover(File& f)
{
    Record r;
    struct stat st;
    if (::stat(f.journal.c_str(), &st) != 0) return true;
    if (readJournal(f.journal, r) && ::fstat(f.fd, &st) == 0 && haddr_t(st.st_size) >= r.size) {
        if (!applyRecord(f.fd, r) || !syncData(f.fd)) return false;
    }
    if (::unlink(f.journal.c_str()) != 0 && errno != ENOENT) return false;
    syncFolder(f.journal);
    return true;
}

// Reads a whole journal found beside a file opened for reading: the file is
// read as the flush that wrote it leaves it.
void readThrough(File& f)
{
    Record r;
    if (!readJournal(f.journal, r) || r.size > f.physical) return;
    f.waiting = std::move(r.pieces);
    f.eof = r.size;
    f.cut = f.base = r.size;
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
    if (fd < 0) {
        fail(kFunc, H5E_FILE, H5E_CANTOPENFILE,
             std::string("unable to open file: name = '") + name + "', errno = " + std::to_string(errno) +
                 ", error message = '" + std::strerror(errno) + "'");
        return nullptr;
    }
    auto* f = new File;
    f->fd = fd;
    f->path = name;
    f->journal = pathOf(name);
    f->writable = writable;
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0;
    bool again = false;
    if (ok) {
        std::lock_guard<std::mutex> lock(g_mutex);
        again = openFiles().count({st.st_dev, st.st_ino}) > 0;
    }
    // A file made empty has no journal of its own (an old one goes); one
    // opened for writing takes up what its journal holds.
    if (ok && !again && writable && (flags & H5F_ACC_TRUNC)) {
        if (::unlink(f->journal.c_str()) == 0) syncFolder(f->journal);
    } else if (ok && !again && writable) {
        ok = recover(*f);
    }
    if (!ok || ::fstat(fd, &st) != 0) {
        fail(kFunc, H5E_FILE, H5E_CANTOPENFILE, std::string("cannot open ") + name + ": " + std::strerror(errno));
        ::close(fd);
        delete f;
        return nullptr;
    }
    f->dev = st.st_dev;
    f->ino = st.st_ino;
    f->physical = f->eof = f->base = f->cut = haddr_t(st.st_size);
    f->again = again;
    if (!writable && !again) readThrough(*f);
    if (writable && !again) {
        std::lock_guard<std::mutex> lock(g_mutex);
        openFiles()[{f->dev, f->ino}] = f;
    }
    return &f->pub;
}

herr_t driverClose(H5FD_t* file);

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

herr_t driverRead(H5FD_t* file, H5FD_mem_t, hid_t, haddr_t addr, size_t size, void* buf)
{
    static const char* const kFunc = "umbolib journal read";
    File& f = *self(file);
    if (addr == HADDR_UNDEF || addr + size < addr || addr + size > f.eoa)
        return fail(kFunc, H5E_ARGS, H5E_OVERFLOW,
                    "addr overflow, addr = " + std::to_string(addr) + ", size = " + std::to_string(size) +
                        ", eoa = " + std::to_string(f.eoa));
    auto* out = static_cast<unsigned char*>(buf);
    if (!readAll(f.fd, out, size, off_t(addr)))
        return fail(kFunc, H5E_IO, H5E_READERROR, f.path + ": " + std::strerror(errno));
    // Cut below base since the last flush, or past the size a journal gives.
    const haddr_t zeroFrom = std::max(addr, f.cut), zeroTo = std::min<haddr_t>(addr + size, f.base);
    if (zeroFrom < zeroTo) std::memset(out + (zeroFrom - addr), 0, zeroTo - zeroFrom);
    if (!f.writable && addr + size > f.eof && f.eof >= addr) std::memset(out + (f.eof - addr), 0, addr + size - f.eof);
    overlay(f.waiting, addr, size, out);
    return 0;
}

herr_t driverWrite(H5FD_t* file, H5FD_mem_t, hid_t, haddr_t addr, size_t size, const void* buf)
{
    static const char* const kFunc = "umbolib journal write";
    File& f = *self(file);
    if (!f.failure.empty()) return failWrites(f, kFunc, f.failure);
    if (!f.writable) return fail(kFunc, H5E_IO, H5E_WRITEERROR, f.path + " is open read-only");
    if (addr == HADDR_UNDEF || addr + size < addr || addr + size > f.eoa)
        return fail(kFunc, H5E_ARGS, H5E_OVERFLOW,
                    "addr overflow, addr = " + std::to_string(addr) + ", size = " + std::to_string(size) +
                        ", eoa = " + std::to_string(f.eoa));
    const auto* in = static_cast<const unsigned char*>(buf);
    const haddr_t end = addr + size;
    if (addr < f.base) place(f.waiting, addr, in, std::size_t(std::min(end, f.base) - addr));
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
    // Past base at once; below it the cut waits for the flush, and what lies
    // past base now goes.
    const haddr_t keep = std::max(f.eoa, f.base);
    if (f.physical != keep) {
        if (::ftruncate(f.fd, off_t(keep)) != 0) return failErrno(f, kFunc);
        f.physical = keep;
        f.unsynced = true;
    }
    if (f.eoa < f.base) {
        f.cut = std::min(f.cut, f.eoa);
        cutPieces(f.waiting, f.eoa);
    }
    f.eof = f.eoa;
    return 0;
}

// Pieces that hold what the file holds already are dropped (HDF5 writes
// whole entries of which often nothing changed); the zeros of a cut that
// HDF5 did not write over are added.
void trimWaiting(File& f)
{
    const haddr_t zeroTo = std::min(f.eof, f.base);
    for (haddr_t at = f.cut; at < zeroTo;) {
        auto it = f.waiting.upper_bound(at);
        haddr_t next = it == f.waiting.end() ? zeroTo : std::min<haddr_t>(zeroTo, it->first);
        if (it != f.waiting.begin()) {
            auto prev = std::prev(it);
            if (prev->first + prev->second.size() > at) {
                at = prev->first + prev->second.size();
                continue;
            }
        }
        if (next > at) {
            std::vector<unsigned char> zeros(next - at, 0);
            place(f.waiting, at, zeros.data(), zeros.size());
        }
        at = next;
    }
    std::vector<unsigned char> old;
    for (auto it = f.waiting.begin(); it != f.waiting.end();) {
        const haddr_t at = it->first;
        const std::size_t n = it->second.size();
        if (at + n <= f.cut) {
            old.resize(n);
            if (readAll(f.fd, old.data(), n, off_t(at)) && std::equal(old.begin(), old.end(), it->second.begin())) {
                it = f.waiting.erase(it);
                continue;
            }
        }
        ++it;
    }
}

// Opens (or makes) the journal; a new one is made to last before use.
bool openJournal(File& f)
{
    if (f.journalFd >= 0) return true;
    struct stat st;
    const bool existed = ::stat(f.journal.c_str(), &st) == 0;
    f.journalFd = ::open(f.journal.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (f.journalFd < 0) return false;
    if (!existed) syncFolder(f.journal);
    return true;
}

herr_t commit(File& f, const char* func)
{
    if (!f.failure.empty()) return failWrites(f, func, f.failure);
    if (!f.writable) return 0;
    trimWaiting(f);
    const haddr_t size = f.eof;
    if (f.waiting.empty() && size >= f.base) {
        // Only new space: made to last, it is the file's.
        if (f.physical != size) {
            if (::ftruncate(f.fd, off_t(size)) != 0) return failErrno(f, func);
            f.physical = size;
            f.unsynced = true;
        }
        if (f.unsynced && !syncData(f.fd)) return failErrno(f, func);
        f.unsynced = false;
        f.base = f.cut = size;
        return 0;
    }
    if (f.unsynced && !syncData(f.fd)) return failErrno(f, func);
    f.unsynced = false;
    Record r;
    r.size = size;
    r.pieces = std::move(f.waiting);
    f.waiting.clear();
    const std::vector<unsigned char> bytes = encode(r);
    if (!openJournal(f) || !writeAll(f.journalFd, bytes.data(), bytes.size(), 0) || !syncData(f.journalFd))
        return failErrno(f, func);
    // The flush is done: the journal holds it.
    f.applyCut = true;
    if (!applyRecord(f.fd, r)) return failErrno(f, func);
    f.applyCut = false;
    f.physical = f.base = f.cut = size;
    f.unsynced = true;
    return 0;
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

herr_t driverClose(H5FD_t* file)
{
    File* f = self(file);
    herr_t rc = 0;
    if (f->writable && f->failure.empty() && (!f->waiting.empty() || f->unsynced || f->eof != f->physical))
        rc = commit(*f, "umbolib journal close");
    // The journal goes once the file holds it for good.
    if (f->journalFd >= 0) {
        ::close(f->journalFd);
        if (!f->applyCut && syncData(f->fd) && ::unlink(f->journal.c_str()) == 0) syncFolder(f->journal);
    } else if (f->writable && f->unsynced) {
        syncData(f->fd);
    }
    ::close(f->fd);
    if (!f->again) {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (f->failure.empty()) failures().erase(f->path);
    }
    delete f;
    return rc;
}

herr_t trackedClose(H5FD_t* file)
{
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        auto it = openFiles().find({self(file)->dev, self(file)->ino});
        if (it != openFiles().end() && it->second == self(file)) openFiles().erase(it);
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
    if (own >= 0 && H5Pset_driver(own, driverId(), nullptr) < 0) {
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
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return;
    std::unique_lock<std::mutex> lock(g_mutex);
    auto it = openFiles().find({st.st_dev, st.st_ino});
    File* f = it == openFiles().end() ? nullptr : it->second;
    lock.unlock();
    if (f && f->failure.empty()) failWrites(*f, "umbolib journal", cause);
    H5Eclear2(H5E_DEFAULT);
}

std::string failureOf(const std::string& path)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = failures().find(path);
    return it == failures().end() ? std::string() : it->second;
}

void forgetFailure(const std::string& path)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    failures().erase(path);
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
