#include "CalcFileImpl.h"
#include "GuardedOpen.h"
#include "JournalDriver.h"
#include "UnreadOutputs.h"

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace umbolib {

namespace {

// Suppresses HDF5's error printing once per process: failures are reported
// through error flags.
void quietHdf5()
{
    static bool done = false;
    if (!done) {
        H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
        done = true;
    }
}

// Commits are whole only through the journal driver (JournalDriver.h): a
// file that came through another one is closed and refused.
void requireJournaled(CalcFile::Impl& d, const char* what)
{
    CalcFile::Impl::Hid file(d.hdfFile(), H5Fclose);
    if (file >= 0 && journal::journaled(file)) return;
    d.closeWhole();
    throw Error(what + d.path + ": the file is not opened through umbolib's journal driver");
}

} // namespace

void CalcFile::Impl::requireOpen() const
{
    if (fn < 0) throw Error("calculation file is not open");
}

void CalcFile::Impl::requireWritable() const
{
    requireOpen();
    if (mode == OpenMode::Read) throw Error("calculation file is open read-only");
    std::string cause = failure.empty() ? journal::failureOf(path) : failure;
    if (!cause.empty()) throw Error(path + ": " + cause);
}

// ---------------------------------------------------------------------------

CalcFile::CalcFile(const std::string& path, OpenMode mode) : d(std::make_unique<Impl>())
{
    quietHdf5();
    // The host reads results while the solver still writes them: HDF5's
    // file lock would keep it out. A setting from outside is left alone.
    ::setenv("HDF5_USE_FILE_LOCKING", "FALSE", 0);
    d->path = path;
    d->mode = mode;
    // The CGNS library opens the file through the journal driver.
    journal::Opens journaled;
    std::optional<journal::ReadersHold> readers;
    int cgmode = CG_MODE_READ;
    if (mode == OpenMode::Create) {
        cgmode = CG_MODE_WRITE;
        check(cg_set_file_type(CG_FILE_HDF5), "file type");
    } else {
        struct stat st;
        if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) throw Error("no such calculation file: " + path);
        int type = 0;
        journal::showSignatureOf(path);
        // A reader keeps commits' writes in place out from the check of
        // the file's signature to its open.
        if (mode == OpenMode::Read) readers.emplace(path);
        if (cg_is_cgns(path.c_str(), &type) != CG_OK) throw Error("not a CGNS file: " + path);
        cgmode = mode == OpenMode::Modify ? CG_MODE_MODIFY : CG_MODE_READ;
    }
    // A writer holds its file first: a file that another process writes is
    // neither emptied nor opened.
    struct stat st;
    if (mode != OpenMode::Read && ::stat(path.c_str(), &st) == 0) d->hold = holdForWriting(path);
    int fn = -1;
    if (cgmode == CG_MODE_WRITE) {
        // A new file is made empty, then opened for reading and writing.
        check(cg_open(path.c_str(), CG_MODE_WRITE, &fn), "create " + path);
        // The CGNS library makes the file anew (a file of its own): held
        // from here on, and written only through the journal driver.
        d->fn = fn;
        try {
            d->hold = holdForWriting(path);
            requireJournaled(*d, "create ");
        } catch (const Error&) {
            if (d->isOpen()) d->closeWhole();
            throw;
        }
        fn = -1;
        check(d->closeWhole(), "create " + path);
        cgmode = CG_MODE_MODIFY;
    }
    journal::forgetFailure(path);
    std::map<std::string, std::set<std::string>> unread;
    {
        // A file opened for writing is read without the nodes of its
        // outputs (UnreadOutputs.h): a rerun removes them unread.
        std::optional<unread::Outputs> outputs;
        if (mode == OpenMode::Modify) outputs.emplace();
        check(cg_open(path.c_str(), cgmode, &fn), "open " + path);
        if (outputs) unread = outputs->leftOut();
    }
    readers.reset();
    d->fn = fn;
    if (cgmode == CG_MODE_MODIFY) {
        requireJournaled(*d, "open ");
        d->boundCache();
    }
    const auto load = [&] {
        try {
            d->loadSolutions();
        } catch (const Error&) {
            d->times.clear();
        }
    };
    load();
    try {
        if (d->takeUnread(unread)) load();
    } catch (const Error&) {
        if (d->isOpen()) d->closeWhole();
        throw;
    }
}

CalcFile::~CalcFile()
{
    try {
        close();
    } catch (...) {}
    d->hold.reset();
}

void CalcFile::close()
{
    if (!d->isOpen()) return;
    std::string err;
    // After a failed write nothing more is written: the file keeps its last commit.
    if (d->failed()) d->current.reset();
    if (d->current) {
        try {
            endSolution();
        } catch (const Error& e) {
            err = e.what();
        }
    }
    try {
        d->commit();
    } catch (const Error& e) {
        if (err.empty()) err = e.what();
    }
    if (!d->failure.empty()) {
        // Left open, as a killed writer leaves it: the CGNS library's close
        // of a file whose last writes fail leaves its own tables broken (a
        // later close of another file crashes), and HDF5 has nothing to
        // write to it any more (its descriptor is read-only).
        d->fn = -1;
        d->hold.reset();
        throw Error(d->path + ": " + d->failure);
    }
    d->releaseUnlinked();
    d->releaseHeldFile();
    int rc = d->closeWhole();
    d->hold.reset();
    if (rc != CG_OK) throw Error(std::string("close: ") + cg_get_error());
    if (!err.empty()) throw Error(err);
}

void CalcFile::flush()
{
    d->requireOpen();
    if (d->mode == OpenMode::Read) return;
    d->commit();
}

const std::string& CalcFile::path() const { return d->path; }
OpenMode CalcFile::mode() const { return d->mode; }

void setAsideJournal(const std::string& path) { journal::setAsideJournalOf(path); }

// ---- probe ----

std::string probeCalcFile(const std::string& path)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return {};
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        rlimit cpu = {kOpenSeconds, kOpenSeconds + 5};
        ::setrlimit(RLIMIT_CPU, &cpu);
#if !defined(__SANITIZE_ADDRESS__)
        // AddressSanitizer reserves far more address space than this.
        rlimit memory = {kOpenBytes, kOpenBytes};
        ::setrlimit(RLIMIT_AS, &memory);
#endif
        std::string why;
        try {
            CalcFile f(path, OpenMode::Read);
            f.solutionCount();
        } catch (const std::exception& e) {
            why = e.what();
        }
        for (std::size_t done = 0; done < why.size();) {
            ssize_t n = ::write(fds[1], why.data() + done, why.size() - done);
            if (n <= 0) break;
            done += std::size_t(n);
        }
        ::_exit(why.empty() ? 0 : 1);
    }
    ::close(fds[1]);
    if (pid < 0) {
        ::close(fds[0]);
        return {};
    }
    std::string why;
    char buf[256];
    for (;;) {
        ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        why.append(buf, std::size_t(n));
    }
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return {};
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {};
    if (WIFEXITED(status) && WEXITSTATUS(status) == 1 && !why.empty()) return why;
    if (WIFSIGNALED(status)) return openStoppedWhy(path, WTERMSIG(status));
    return "the CGNS library stopped opening " + path + " (exit status " + std::to_string(WEXITSTATUS(status)) + ")";
}

} // namespace umbolib
