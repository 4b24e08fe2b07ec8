// One writer process per calculation file: an open-file-description lock
// (fcntl F_OFD_SETLK) on the file's bytes below kReadLockOffset (the byte
// that readers lock lies past them), taken by the first writer of the
// process and shared by its other writers of the same file.
#include "umbolib/CalcFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace umbolib {

class WriteHold {
public:
    explicit WriteHold(int fd) : fd_(fd) {}
    ~WriteHold() { ::close(fd_); }
    WriteHold(const WriteHold&) = delete;
    WriteHold& operator=(const WriteHold&) = delete;

private:
    int fd_;
};

namespace {

using FileId = std::pair<dev_t, ino_t>;

std::mutex g_holdsMutex;

std::map<FileId, std::weak_ptr<WriteHold>>& holds()
{
    static auto* map = new std::map<FileId, std::weak_ptr<WriteHold>>; // kept for exit handlers
    return *map;
}

// Whether the lock call failed because the file system keeps no such locks
// (the file is then written unlocked, as before locks were taken, when it
// keeps no flock locks either).
bool locksUnsupported(int error) { return error == EINVAL || error == ENOLCK || error == EOPNOTSUPP; }

} // namespace

std::shared_ptr<WriteHold> holdForWriting(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) throw Error("cannot open " + path + " for writing: " + std::strerror(errno));
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        throw Error("cannot open " + path + " for writing: " + std::strerror(error));
    }
    const FileId id{st.st_dev, st.st_ino};
    std::lock_guard<std::mutex> guard(g_holdsMutex);
    if (auto held = holds()[id].lock()) {
        ::close(fd);
        return held;
    }
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_len = kReadLockOffset;
    int rc = ::fcntl(fd, F_OFD_SETLK, &lock);
    // Where the file system keeps no such locks, a whole-file flock (held
    // by the open file description as well) keeps writers apart.
    if (rc != 0 && locksUnsupported(errno)) {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
        if (rc != 0 && errno == EWOULDBLOCK) errno = EAGAIN;
    }
    if (rc != 0 && !locksUnsupported(errno)) {
        const int error = errno;
        ::close(fd);
        if (error == EAGAIN || error == EACCES)
            throw Error("the calculation file " + path +
                        " is in use: another run (or build) writes it; one run at a time writes a file");
        throw Error("cannot lock " + path + ": " + std::strerror(error));
    }
    auto hold = std::make_shared<WriteHold>(fd);
    holds()[id] = hold;
    return hold;
}

} // namespace umbolib
