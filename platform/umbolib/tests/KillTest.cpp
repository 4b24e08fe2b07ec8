// Results that survive a killed writer: wherever a writing process dies,
// the CGNS library opens the file, and it holds every output whose end was
// reached, as written.
#include "TestUtil.h"

#include "umbolib/CalcFile.h"

#include <cgnslib.h>
#include <hdf5.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <csignal>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <random>
#include <set>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace umbolib;

namespace {

// The writes of one process to one file and its journal, counted; at write
// number `limit` the process dies as at a kill: before the write, or after
// half of it when torn. With `group` the whole process group is killed.
//
// With `powerAt` set the process is cut as by a power cut at byte powerAt
// of what it writes to the two files (counted from the first write): the
// write that holds that byte is cut there, and of every change since each
// file's last sync a seeded choice is lost, as a disk keeps any part of
// what it was not told to keep; then the process ends.
struct Change {
    int file = 0; // 0 the calculation file, 1 its journal
    off_t at = 0; // written at (pwrite), or the new size (ftruncate)
    bool resize = false;
    std::vector<char> bytes; // written
    off_t sizeBefore = 0;
    std::vector<char> before; // what the write covered, or what the cut removed
};

struct WriteCut {
    pid_t armed = 0;
    dev_t dev = 0;
    ino_t ino = 0;
    char journal[4096] = {};
    long limit = -1;
    bool torn = false;
    bool group = false;
    long count = 0;
    bool fired = false;
    long long powerAt = -1;
    long long bytes = 0;
    unsigned seed = 0;
    std::vector<Change>* unsynced = nullptr;
} cut;

// Which watched file fd is: 0 the calculation file, 1 its journal, -1 none.
int watched(int fd)
{
    if (cut.armed == 0 || cut.fired || ::getpid() != cut.armed) return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0) return -1;
    if (st.st_dev == cut.dev && st.st_ino == cut.ino) return 0;
    char link[64], target[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = ::readlink(link, target, sizeof target - 1);
    if (n <= 0) return -1;
    target[n] = '\0';
    return std::strcmp(target, cut.journal) == 0 ? 1 : -1;
}

template <typename Real>
void passCut(int fd, Real real)
{
    if (cut.powerAt >= 0 || watched(fd) < 0) return;
    if (++cut.count < cut.limit || cut.limit < 0) return;
    cut.fired = true;
    if (cut.torn) real();
    if (cut.group) ::kill(-::getpgrp(), SIGKILL);
    ::_exit(77);
}

using Pwrite = ssize_t (*)(int, const void*, size_t, off_t);
using Ftruncate = int (*)(int, off_t);
Pwrite realPwrite() { return reinterpret_cast<Pwrite>(dlsym(RTLD_NEXT, "pwrite")); }
Ftruncate realFtruncate() { return reinterpret_cast<Ftruncate>(dlsym(RTLD_NEXT, "ftruncate")); }

std::string journalOf(const std::string& path) { return path + ".journal"; }

// Arms the cut for this process on the file at path and its journal.
void arm(const std::string& path, long limit, bool torn)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return;
    cut = WriteCut();
    cut.armed = ::getpid();
    cut.dev = st.st_dev;
    cut.ino = st.st_ino;
    std::snprintf(cut.journal, sizeof cut.journal, "%s", std::filesystem::absolute(journalOf(path)).c_str());
    cut.limit = limit;
    cut.torn = torn;
}

// What the disk holds after the cut: each file as at its last sync, then,
// in order, the seeded choice of the changes since.
[[noreturn]] void losePower(const std::string& calcPath)
{
    cut.fired = true;
    std::mt19937 random(cut.seed);
    const std::string paths[2] = {calcPath, cut.journal};
    int fds[2] = {::open(paths[0].c_str(), O_RDWR), ::open(paths[1].c_str(), O_RDWR)};
    auto& changes = *cut.unsynced;
    for (auto it = changes.rbegin(); it != changes.rend(); ++it) {
        const int fd = fds[it->file];
        if (fd < 0) continue;
        if (it->resize) {
            realFtruncate()(fd, it->sizeBefore);
            realPwrite()(fd, it->before.data(), it->before.size(), it->at);
        } else {
            realPwrite()(fd, it->before.data(), it->before.size(), it->at);
            realFtruncate()(fd, it->sizeBefore);
        }
    }
    for (const Change& c : changes) {
        const int fd = fds[c.file];
        if (fd < 0 || random() % 2 == 0) continue;
        if (c.resize)
            realFtruncate()(fd, c.at);
        else
            realPwrite()(fd, c.bytes.data(), c.bytes.size(), c.at);
    }
    ::_exit(77);
}

std::string g_calcPath;

// Notes a change of a watched file before it is made; false when the power
// goes at it (the part before the cut byte then made).
bool noteChange(int fd, int which, const void* buf, std::size_t& n, off_t at, bool resize)
{
    Change c;
    c.file = which;
    c.at = at;
    c.resize = resize;
    struct stat st;
    ::fstat(fd, &st);
    c.sizeBefore = st.st_size;
    if (resize) {
        if (at < st.st_size) {
            c.before.resize(std::size_t(st.st_size - at));
            (void)!::pread(fd, c.before.data(), c.before.size(), at);
        }
    } else {
        c.before.resize(n);
        const ssize_t got = ::pread(fd, c.before.data(), n, at);
        c.before.resize(std::size_t(std::max<ssize_t>(0, got)));
    }
    const long long room = cut.powerAt - cut.bytes;
    const bool lost = !resize && (long long)n > room;
    if (lost) n = std::size_t(std::max(0ll, room));
    if (!resize) c.bytes.assign(static_cast<const char*>(buf), static_cast<const char*>(buf) + n);
    cut.bytes += (long long)n;
    cut.unsynced->push_back(std::move(c));
    return !lost;
}

} // namespace

// HDF5 and the journal driver write through these; the test program's own
// definitions come first for every library.
extern "C" ssize_t pwrite(int fd, const void* buf, size_t n, off_t at)
{
    const int which = cut.powerAt >= 0 ? watched(fd) : -1;
    if (which >= 0) {
        std::size_t keep = n;
        const bool whole = noteChange(fd, which, buf, keep, at, false);
        realPwrite()(fd, buf, keep, at);
        if (!whole) losePower(g_calcPath);
        return ssize_t(n);
    }
    passCut(fd, [&] { realPwrite()(fd, buf, n / 2, at); });
    return realPwrite()(fd, buf, n, at);
}

extern "C" ssize_t write(int fd, const void* buf, size_t n)
{
    static auto real = reinterpret_cast<ssize_t (*)(int, const void*, size_t)>(dlsym(RTLD_NEXT, "write"));
    passCut(fd, [&] { real(fd, buf, n / 2); });
    return real(fd, buf, n);
}

extern "C" int ftruncate(int fd, off_t length)
{
    const int which = cut.powerAt >= 0 ? watched(fd) : -1;
    if (which >= 0) {
        std::size_t none = 0;
        noteChange(fd, which, nullptr, none, length, true);
    }
    passCut(fd, [] {});
    return realFtruncate()(fd, length);
}

// A sync keeps what its file was told so far.
extern "C" int fdatasync(int fd)
{
    static auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fdatasync"));
    const int which = cut.powerAt >= 0 ? watched(fd) : -1;
    if (which >= 0) {
        auto& changes = *cut.unsynced;
        changes.erase(std::remove_if(changes.begin(), changes.end(), [&](const Change& c) { return c.file == which; }),
                      changes.end());
    }
    passCut(fd, [] {});
    return real(fd);
}

namespace {

const std::vector<double> kX = {0, 1, 1, 0}, kY = {0, 0, 1, 1};
const std::vector<int> kTriangles = {1, 2, 3, 1, 3, 4};

// Every output's contents follow from its number, so that a check tells
// each one apart: node values, cell values from the second output on,
// base-iterative values (one of them from the third output on), particles.
// A rerun writes its outputs with values of another generation.
std::vector<double> nodeValues(int step, int k, int generation = 0)
{
    const double g = 1e5 * generation;
    return {g + step + 0.1 * k, g - 1.0 * step, g + step * 0.5, g + 1e3 + step + k};
}
std::vector<double> cellValues(int step) { return {step * 2.0, step * -2.0}; }

void writeOutput(CalcFile& f, int step, int generation = 0)
{
    f.startSolution();
    f.writeSolutionTime(10.0 * step);
    for (int k = 0; k < 3; ++k) {
        auto v = nodeValues(step, k, generation);
        f.writeSolutionValues("Value" + std::to_string(k), Location::Node, v.data(), v.size());
    }
    if (step >= 2) {
        auto c = cellValues(step);
        f.writeSolutionValues("Shear", Location::Cell, c.data(), c.size());
    }
    f.writeBaseIterative("Discharge", 0.5 * step, false);
    if (step >= 3) f.writeBaseIterative("Iterations", step, true);
    if (step % 2 == 1) {
        f.writeParticles({0.5, 0.25 * step}, {0.5, 0.5});
        f.writeParticleValues("Id", {1.0 * step, 2.0 * step}, true);
    }
    f.endSolution();
}

// Outputs 1..n of the file, as the CGNS library and umbolib read them:
// empty when n lies in [least, least + 1] and each output holds what it was
// given, else what is wrong.
std::string checkFile(const std::string& path, int least, int& n)
{
    int fn = -1;
    if (cg_open(path.c_str(), CG_MODE_READ, &fn) != CG_OK) return std::string("cg_open: ") + cg_get_error();
    char name[33];
    n = 0;
    int rc = cg_biter_read(fn, 1, name, &n);
    cg_close(fn);
    if (rc != CG_OK) n = 0;
    if (n < least || n > least + 1)
        return "the file holds " + std::to_string(n) + " outputs; " + std::to_string(least) + " were finished";
    CalcFile f(path, OpenMode::Read);
    if (f.solutionCount() != n) return "umbolib reads " + std::to_string(f.solutionCount()) + " outputs";
    for (int s = 1; s <= n; ++s) {
        std::string at = " of output " + std::to_string(s);
        double t = 0, q = 0, it = -1;
        if (!f.readSolutionTime(s, t) || t != 10.0 * s) return "time" + at;
        for (int k = 0; k < 3; ++k) {
            std::vector<double> v;
            if (!f.readSolutionValues(s, "Value" + std::to_string(k), Location::Node, v) || v != nodeValues(s, k))
                return "node values" + at;
        }
        std::vector<double> c;
        if (f.readSolutionValues(s, "Shear", Location::Cell, c) != (s >= 2) || (s >= 2 && c != cellValues(s)))
            return "cell values" + at;
        if (!f.readBaseIterative(s, "Discharge", q) || q != 0.5 * s) return "Discharge" + at;
        if (f.readBaseIterative(s, "Iterations", it) != (n >= 3) || (n >= 3 && it != (s >= 3 ? s : 0)))
            return "Iterations" + at;
        ParticleSet p;
        if (f.readParticles(s, p) != (s % 2 == 1) || (s % 2 == 1 && p.y != std::vector<double>{0.5, 0.5}))
            return "particles" + at;
    }
    return {};
}

class KillTest : public TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        // A commit's child that outlives its killed writer comes back to
        // this process, so that the test can wait for it to end.
        ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    }
    void TearDown() override
    {
        ::prctl(PR_SET_CHILD_SUBREAPER, 0);
        TempDirTest::TearDown();
    }

    // Runs fn in a child process (this one keeps no HDF5 state of the
    // files), in a process group of its own with ownGroup; its text comes
    // back.
    static std::string inChild(const std::function<std::string()>& fn, bool ownGroup = false)
    {
        int fds[2];
        if (::pipe(fds) != 0) return "no pipe";
        pid_t pid = ::fork();
        if (pid == 0) {
            if (ownGroup) ::setpgid(0, 0);
            ::close(fds[0]);
            std::string text;
            try {
                text = fn();
            } catch (const std::exception& e) {
                text = std::string("exception: ") + e.what();
            }
            (void)!::write(fds[1], text.data(), text.size());
            ::_exit(0);
        }
        ::close(fds[1]);
        std::string text = readAll(fds[0]);
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (!WIFEXITED(status)) text += " (the child ended by signal " + std::to_string(WTERMSIG(status)) + ")";
        return text;
    }

    static std::string readAll(int fd)
    {
        std::string text;
        char buf[512];
        for (;;) {
            ssize_t n = ::read(fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            text.append(buf, std::size_t(n));
        }
        ::close(fd);
        return text;
    }

    // Waits for every process left behind (commit children).
    static void reapLeftovers()
    {
        while (::waitpid(-1, nullptr, 0) > 0 || errno == EINTR) {}
    }

    // The output count of the file when it opens and holds least or
    // least + 1 outputs, each as written; else what is wrong.
    // umbolib reads the file first through a journal its writer left; the
    // next writer's open writes the journal into the file, which the CGNS
    // library then reads as it is. When a kill fell between the journal's
    // end and the file's, only the open by a writer makes the file whole
    // for other readers.
    static std::string countChecked(const std::string& path, int least)
    {
        const std::string read = inChild([&]() -> std::string {
            CalcFile f(path, OpenMode::Read);
            const int n = f.solutionCount();
            return n < least || n > least + 1 ? std::to_string(n) + " outputs read through umbolib" : "";
        });
        if (!read.empty()) return read;
        const std::string opened = inChild([&] {
            CalcFile(path, OpenMode::Modify).close();
            return std::string();
        });
        if (!opened.empty()) return "the next writer's open: " + opened;
        return inChild([&] {
            int n = 0;
            std::string wrong = checkFile(path, least, n);
            return wrong.empty() ? std::to_string(n) : wrong;
        });
    }

    std::string makeGrid(const std::string& path, int outputs)
    {
        return inChild([&] {
            CalcFile f(path, OpenMode::Create);
            f.writeUnstructuredGrid2d(kX, kY, kTriangles);
            for (int s = 1; s <= outputs; ++s) writeOutput(f, s);
            return std::string();
        });
    }

    // Starts a writer that opens path, sends 'r', then writes outputs from
    // the next number on, sending 'o' after each, up to `last` (without
    // end when negative); then it closes the file and sends 'e' and its
    // count of writes to the file. cutAt arms the write cut.
    pid_t startWriter(const std::string& path, int& readFd, int last, long cutAt = -1, bool torn = false)
    {
        int fds[2];
        if (::pipe(fds) != 0) return -1;
        pid_t pid = ::fork();
        if (pid == 0) {
            ::close(fds[0]);
            if (cutAt >= 0) arm(path, cutAt, torn);
            try {
                CalcFile f(path, OpenMode::Modify);
                (void)!::write(fds[1], "r", 1);
                for (int step = f.solutionCount() + 1; last < 0 || step <= last; ++step) {
                    writeOutput(f, step);
                    (void)!::write(fds[1], "o", 1);
                }
                f.close();
                std::string end = "e" + std::to_string(cut.count);
                (void)!::write(fds[1], end.data(), end.size());
            } catch (const std::exception& e) {
                (void)!::write(fds[1], e.what(), std::strlen(e.what()));
                ::_exit(3);
            }
            ::_exit(0);
        }
        ::close(fds[1]);
        readFd = fds[0];
        return pid;
    }
};

TEST_F(KillTest, AWriterKilledAtRandomInstantsKeepsEveryFinishedOutput)
{
    // One file, written on by one writer after another, each killed at a
    // random instant of its outputs.
    const std::string path = file("run.cgn");
    ASSERT_EQ(makeGrid(path, 0), "");
    // The kills fall within about the first output of each writer, at the
    // speed of this build (a sanitizer build writes far more slowly): a
    // quarter of the time of a writer that opens, writes four outputs and
    // closes, once.
    const std::string timed = file("timed.cgn");
    ASSERT_EQ(makeGrid(timed, 0), "");
    int timedFd = -1;
    const auto start = std::chrono::steady_clock::now();
    pid_t timer = startWriter(timed, timedFd, 4);
    ASSERT_GT(timer, 0);
    int timerStatus = 0;
    ASSERT_EQ(::waitpid(timer, &timerStatus, 0), timer);
    const auto fourOutputs = std::chrono::steady_clock::now() - start;
    ASSERT_EQ(readAll(timedFd).substr(0, 6), "rooooe");
    const int spanUs =
        std::max(8000, int(std::chrono::duration_cast<std::chrono::microseconds>(fourOutputs).count() / 4));
    std::mt19937 random(86);
    std::uniform_int_distribution<int> delayUs(0, spanUs);
    int stored = 0;
    for (int kill = 0; kill < 50; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        int fd = -1;
        pid_t writer = startWriter(path, fd, -1);
        ASSERT_GT(writer, 0);
        char ready = 0;
        ASSERT_EQ(::read(fd, &ready, 1), 1);
        ASSERT_EQ(ready, 'r');
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
        ::kill(writer, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(writer, &status, 0), writer);
        reapLeftovers();
        std::string report = readAll(fd);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << report;
        ASSERT_EQ(report.find_first_not_of('o'), std::string::npos) << report;
        ASSERT_FALSE(std::filesystem::exists(journalOf(path))) << "a journal lies beside the killed writer's file";
        // One output more than reported when the one that was ending
        // reached the disk before the kill.
        std::string count = countChecked(path, stored + int(report.size()));
        ASSERT_EQ(count.find_first_not_of("0123456789"), std::string::npos) << count;
        stored = std::stoi(count);
    }
    EXPECT_GT(stored, 0);
}

TEST_F(KillTest, AWriterCutAtEveryWriteKeepsEveryFinishedOutput)
{
    // Outputs 3 and 4 (a base-iterative array starts in output 3) and the
    // close, cut at each write of the file in turn: before it, or (every
    // other one) after half of it.
    const std::string base = file("base.cgn"), path = file("cut.cgn");
    ASSERT_EQ(makeGrid(base, 2), "");
    std::string report;
    auto runCut = [&](long cutAt, bool torn) {
        std::filesystem::remove(path);
        std::filesystem::copy_file(base, path);
        int fd = -1, status = 0;
        pid_t writer = startWriter(path, fd, 4, cutAt, torn);
        if (writer > 0) ::waitpid(writer, &status, 0);
        reapLeftovers();
        report = readAll(fd);
        return status;
    };
    int status = runCut(std::numeric_limits<long>::max(), false);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << report;
    ASSERT_EQ(report.substr(0, 4), "rooe");
    const long writes = std::stol(report.substr(4));
    ASSERT_GT(writes, 20);
    for (long k = 1; k <= writes; ++k) {
        SCOPED_TRACE("cut at write " + std::to_string(k) + " of " + std::to_string(writes));
        status = runCut(k, k % 2 == 0);
        ASSERT_TRUE((WIFEXITED(status) && WEXITSTATUS(status) == 77) ||
                    (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL))
            << report;
        ASSERT_EQ(report.find_first_not_of('o', 1), std::string::npos) << report;
        std::string count = countChecked(path, 2 + int(report.size()) - 1);
        EXPECT_EQ(count.find_first_not_of("0123456789"), std::string::npos) << count;
    }
}

// Reruns that keep the outputs up to `kept` of four and write two of their
// own, cut in their first commit (which takes the removal with it) or their
// second: killed with their whole process group at each write and sync of
// the file and its journal in turn (before it, or half way through it), or
// cut by a power cut at bytes of that commit. Each file then opens, through
// umbolib (the journal read through) and, once the next writer has opened
// it, through the CGNS library and h5dump; it holds the earlier outputs as
// they were, or the kept ones and the rerun's finished ones (at least those
// before the cut commit); and the next run adds an output and ends well.
class RerunCutTest : public KillTest {
protected:
    static const int kEarlier = 4;

    static double keepAfter(int kept)
    {
        return kept > 0 ? 10.0 * kept + 5.0 : -std::numeric_limits<double>::infinity();
    }

    // Runs the rerun on a copy of base in a child of its own process group;
    // arm sets the cut up before the output numbered `armAt` (1 or 2) of the
    // rerun. Returns the child's report: the cut's counts, or what failed.
    std::string rerun(const std::string& base, const std::string& path, int kept, int armAt,
                      const std::function<void()>& armCut)
    {
        std::filesystem::remove(path);
        std::filesystem::remove(journalOf(path));
        std::filesystem::copy_file(base, path);
        const std::string text = inChild(
            [&] {
                CalcFile f(path, OpenMode::Modify);
                f.removeSolutionsAtNextCommit(keepAfter(kept));
                for (int k = 1; k <= 2; ++k) {
                    if (k == armAt) armCut();
                    writeOutput(f, kept + k, 1);
                }
                f.close();
                cut.armed = 0;
                return std::to_string(cut.count) + " " + std::to_string(cut.bytes);
            },
            true);
        reapLeftovers();
        return text;
    }

    // The outputs that umbolib reads: "old" for the earlier ones as they
    // were, else their count; or what is wrong.
    static std::string readOutputs(const std::string& path, int kept)
    {
        CalcFile f(path, OpenMode::Read);
        const int n = f.solutionCount();
        const bool old = n == kEarlier && [&] {
            std::vector<double> v;
            return f.readSolutionValues(kept + 1, "Value0", Location::Node, v) && v == nodeValues(kept + 1, 0);
        }();
        for (int s = 1; s <= n; ++s) {
            const int generation = old || s <= kept ? 0 : 1;
            for (int k = 0; k < 3; ++k) {
                std::vector<double> v;
                double t = 0;
                if (!f.readSolutionValues(s, "Value" + std::to_string(k), Location::Node, v) ||
                    v != nodeValues(s, k, generation) || !f.readSolutionTime(s, t) || t != 10.0 * s)
                    return "output " + std::to_string(s) + " of " + std::to_string(n);
            }
        }
        return old ? "old" : std::to_string(n);
    }

    // Empty when the cut file holds what it must, for a cut from the rerun's
    // commit `cutIn` on; else what is wrong.
    std::string checkCut(const std::string& path, int kept, int cutIn)
    {
        // No reader held the file: nothing of a commit lies beside it.
        if (std::filesystem::exists(journalOf(path))) return "a journal lies beside the file after the cut";
        const std::string seen = inChild([&] { return readOutputs(path, kept); });
        std::set<std::string> allowed = {std::to_string(kept + 1), std::to_string(kept + 2)};
        if (cutIn == 1) allowed.insert("old");
        if (!allowed.count(seen)) return "umbolib reads " + seen;
        // The next writer takes up the journal; the file is then plain.
        const std::string opened = inChild([&] {
            CalcFile f(path, OpenMode::Modify);
            f.close();
            return std::string();
        });
        if (!opened.empty()) return "the next open: " + opened;
        if (std::filesystem::exists(journalOf(path))) return "the journal is left after a whole open and close";
        const std::string plain = inChild([&]() -> std::string {
            int fn = -1;
            char name[33];
            if (cg_open(path.c_str(), CG_MODE_READ, &fn) != CG_OK) return std::string("cg_open: ") + cg_get_error();
            int n = 0;
            const bool ok = cg_biter_read(fn, 1, name, &n) == CG_OK;
            cg_close(fn);
            return std::to_string(ok ? n : 0);
        });
        if (plain != (seen == "old" ? std::to_string(kEarlier) : seen)) return "the CGNS library reads " + plain;
        const std::string dump = "h5dump " + path + " > /dev/null 2>&1";
        if (std::system(dump.c_str()) != 0) return "h5dump fails on the file";
        const std::string next = inChild([&] {
            CalcFile f(path, OpenMode::Modify);
            const int n = f.solutionCount();
            writeOutput(f, n + 1, n < kept + 1 ? 0 : 1);
            const int added = f.solutionCount() - n;
            f.close();
            return added == 1 ? std::string() : std::string("no output added");
        });
        return next.empty() ? std::string() : "the next run: " + next;
    }

    void armKill(const std::string& path, long at)
    {
        arm(path, at, at % 2 == 0);
        cut.group = true;
    }
};

// Where the cut begins: the outputs the rerun keeps, and its commit
// (1, the one that takes the removal with it; 2, the next).
struct CutFrom {
    const char* name;
    int kept;
    int commit;
};

class RerunKilledTest : public RerunCutTest, public ::testing::WithParamInterface<CutFrom> {};

TEST_P(RerunKilledTest, WithItsGroupAtEveryWriteFromACommitOn)
{
    const std::string base = file("earlier.cgn"), path = file("rerun.cgn");
    const int kept = GetParam().kept, commit = GetParam().commit;
    ASSERT_EQ(makeGrid(base, kEarlier), "");
    const std::string whole = rerun(base, path, kept, commit, [&] { armKill(path, std::numeric_limits<long>::max()); });
    ASSERT_EQ(whole.find_first_not_of("0123456789 "), std::string::npos) << whole;
    // The writes and syncs of the armed commit and of the rest of the rerun.
    const long writes = std::stol(whole);
    ASSERT_GT(writes, 6);
    ASSERT_EQ(checkCut(path, kept, 2), "");
    for (long k = 1; k <= writes; ++k) {
        SCOPED_TRACE("killed at write " + std::to_string(k) + " of " + std::to_string(writes));
        rerun(base, path, kept, commit, [&] { armKill(path, k); });
        ASSERT_EQ(checkCut(path, kept, commit), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Commits, RerunKilledTest,
                         ::testing::Values(CutFrom{"AllRemovedFirstCommit", 0, 1},
                                           CutFrom{"AllRemovedSecondCommit", 0, 2}, CutFrom{"TwoKeptFirstCommit", 2, 1},
                                           CutFrom{"TwoKeptSecondCommit", 2, 2}),
                         [](const ::testing::TestParamInfo<CutFrom>& p) { return std::string(p.param.name); });

class RerunPowerCutTest : public RerunCutTest, public ::testing::WithParamInterface<CutFrom> {};

TEST_P(RerunPowerCutTest, AtBytesFromACommitOn)
{
    // The bytes cut at: every 503rd of what the commit and the rest of the
    // rerun write to the two files (a prime step, so that the cuts fall at
    // every place within writes and disk sectors) and the last one, each
    // with a seed of its own for what the disk keeps of the unsynced
    // changes. Every byte would take hours.
    const std::string base = file("earlier.cgn"), path = file("rerun.cgn");
    const int kept = GetParam().kept, commit = GetParam().commit;
    ASSERT_EQ(makeGrid(base, kEarlier), "");
    auto armPower = [&](long long at, unsigned seed) {
        return [&, at, seed] {
            arm(path, -1, false);
            cut.powerAt = at;
            cut.seed = seed;
            cut.unsynced = new std::vector<Change>;
            g_calcPath = path;
        };
    };
    const std::string whole = rerun(base, path, kept, commit, armPower(std::numeric_limits<long long>::max(), 0));
    ASSERT_EQ(whole.find_first_not_of("0123456789 "), std::string::npos) << whole;
    const long long bytes = std::stoll(whole.substr(whole.find(' ') + 1));
    ASSERT_GT(bytes, 1000);
    ASSERT_EQ(checkCut(path, kept, 2), "");
    std::vector<long long> cuts;
    for (long long at = 0; at < bytes; at += 503) cuts.push_back(at);
    cuts.push_back(bytes - 1);
    for (std::size_t k = 0; k < cuts.size(); ++k) {
        SCOPED_TRACE("power cut at byte " + std::to_string(cuts[k]) + " of " + std::to_string(bytes));
        rerun(base, path, kept, commit, armPower(cuts[k], unsigned(k + 1)));
        ASSERT_EQ(checkCut(path, kept, commit), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Commits, RerunPowerCutTest,
                         ::testing::Values(CutFrom{"TwoKeptFirstCommit", 2, 1}, CutFrom{"TwoKeptSecondCommit", 2, 2}),
                         [](const ::testing::TestParamInfo<CutFrom>& p) { return std::string(p.param.name); });

// What a host does with the file after a kill within a rerun's commit.
enum class Road { CopyOver, MadeAnew, EditedByHdf5, Renamed, CopiedAlone, SymbolicLink, HardLink };

struct HostRoad {
    const char* name;
    Road road;
};

// Sets the integer condition "Steps" of the file to value with HDF5 alone (as
// a host's writer of conditions does, through no journal); false when HDF5
// does not open the file.
bool editWithHdf5(const std::string& path, int value)
{
    const hid_t file = H5Fopen(path.c_str(), H5F_ACC_RDWR, H5P_DEFAULT);
    if (file < 0) return false;
    std::string found;
    H5Ovisit(
        file, H5_INDEX_NAME, H5_ITER_NATIVE,
        [](hid_t, const char* name, const H5O_info_t* info, void* out) -> herr_t {
            const std::string n = name;
            const std::string tail = "/Steps/Value/ data";
            if (info->type == H5O_TYPE_DATASET && n.size() >= tail.size() &&
                n.compare(n.size() - tail.size(), tail.size(), tail) == 0)
                *static_cast<std::string*>(out) = n;
            return 0;
        },
        &found);
    bool ok = false;
    if (!found.empty()) {
        const hid_t set = H5Dopen2(file, found.c_str(), H5P_DEFAULT);
        ok = set >= 0 && H5Dwrite(set, H5T_NATIVE_INT, H5S_ALL, H5S_ALL, H5P_DEFAULT, &value) >= 0;
        if (set >= 0) H5Dclose(set);
    }
    return H5Fclose(file) >= 0 && ok;
}

class HostRoadTest : public RerunCutTest, public ::testing::WithParamInterface<HostRoad> {
protected:
    // Takes the road on the killed file at path; the file the user then has
    // and what it must hold: "old", an output count, or the allowed counts
    // after a cut in the rerun's first commit ("cut").
    std::string takeRoad(const std::string& path, const std::string& finished, std::string& target)
    {
        target = path;
        switch (GetParam().road) {
        case Road::CopyOver:
            std::filesystem::copy_file(finished, path, std::filesystem::copy_options::overwrite_existing);
            return "4";
        case Road::MadeAnew:
            if (!inChild([&] {
                     CalcFile f(path, OpenMode::Create);
                     f.writeUnstructuredGrid2d(kX, kY, kTriangles);
                     writeOutput(f, 1);
                     return std::string();
                 }).empty())
                return "the file is not made anew";
            return "1";
        case Road::EditedByHdf5: {
            // HDF5 opens a file cut within a commit's writes in place only
            // once a program of umbolib has opened it.
            const std::string edited = inChild([&] {
                if (editWithHdf5(path, 7)) return std::string();
                CalcFile(path, OpenMode::Read).close();
                return std::string(editWithHdf5(path, 7) ? "" : "HDF5 cannot edit the file");
            });
            if (!edited.empty()) return edited;
            return "cut";
        }
        case Road::Renamed:
            target = path + " renamed";
            std::filesystem::rename(path, target);
            return "cut";
        case Road::CopiedAlone:
            target = file("copy.cgn");
            std::filesystem::remove(target);
            std::filesystem::copy_file(path, target);
            return "cut";
        case Road::SymbolicLink:
            target = file("symbolic.cgn");
            std::filesystem::remove(target);
            std::filesystem::create_symlink(path, target);
            return "cut";
        case Road::HardLink:
            target = file("hard.cgn");
            std::filesystem::remove(target);
            std::filesystem::create_hard_link(path, target);
            return "cut";
        }
        return "no road";
    }
};

TEST_P(HostRoadTest, AfterAKillInACommitTheFileHoldsWhatTheUserPutThere)
{
    const int kept = 2;
    const std::string base = file("earlier.cgn"), path = file("rerun.cgn"), finished = file("finished.cgn");
    ASSERT_EQ(makeGrid(base, kEarlier), "");
    ASSERT_EQ(inChild([&] {
                  CalcFile f(base, OpenMode::Modify);
                  f.writeInteger(Scope::top(), "Steps", 3);
                  f.close();
                  return std::string();
              }),
              "");
    const std::string whole = rerun(base, path, kept, 1, [&] { armKill(path, std::numeric_limits<long>::max()); });
    ASSERT_EQ(whole.find_first_not_of("0123456789 "), std::string::npos) << whole;
    std::filesystem::copy_file(path, finished);
    const long writes = std::stol(whole);
    // Kills at a seeded choice of the writes and syncs of the rerun's first
    // commit and on (the first and the last among them).
    std::mt19937 random(135 + int(GetParam().road));
    std::set<long> at = {1, writes};
    while (at.size() < 8) at.insert(std::uniform_int_distribution<long>(1, writes)(random));
    for (long k : at) {
        SCOPED_TRACE("killed at write " + std::to_string(k) + " of " + std::to_string(writes));
        rerun(base, path, kept, 1, [&] { armKill(path, k); });
        ASSERT_FALSE(std::filesystem::exists(journalOf(path)));
        std::string target;
        const std::string expected = takeRoad(path, finished, target);
        const std::string seen = inChild([&] { return readOutputs(target, kept); });
        if (expected == "cut") {
            EXPECT_TRUE(seen == "old" || seen == "3" || seen == "4") << seen;
        } else {
            EXPECT_EQ(seen, expected);
        }
        if (GetParam().road == Road::EditedByHdf5) {
            EXPECT_EQ(inChild([&] {
                          int steps = 0;
                          CalcFile f(target, OpenMode::Read);
                          return f.readInteger(Scope::top(), "Steps", steps) ? std::to_string(steps) : "none";
                      }),
                      "7");
        }
        // The next run adds an output; the file is then plain for HDF5.
        EXPECT_EQ(inChild([&] {
                      CalcFile f(target, OpenMode::Modify);
                      const int n = f.solutionCount();
                      writeOutput(f, n + 1, 2);
                      const int added = f.solutionCount() - n;
                      f.close();
                      return added == 1 ? std::string() : std::string("no output added");
                  }),
                  "");
        EXPECT_FALSE(std::filesystem::exists(journalOf(target)));
        EXPECT_FALSE(std::filesystem::exists(journalOf(target) + ".stale"));
        EXPECT_EQ(std::system(("h5dump '" + target + "' > /dev/null 2>&1").c_str()), 0);
        if (target != path) std::filesystem::remove(target);
    }
}

INSTANTIATE_TEST_SUITE_P(Roads, HostRoadTest,
                         ::testing::Values(HostRoad{"CopyOver", Road::CopyOver}, HostRoad{"MadeAnew", Road::MadeAnew},
                                           HostRoad{"EditedByHdf5", Road::EditedByHdf5},
                                           HostRoad{"Renamed", Road::Renamed},
                                           HostRoad{"CopiedAlone", Road::CopiedAlone},
                                           HostRoad{"SymbolicLink", Road::SymbolicLink},
                                           HostRoad{"HardLink", Road::HardLink}),
                         [](const ::testing::TestParamInfo<HostRoad>& p) { return std::string(p.param.name); });

} // namespace

namespace {

// A file with room for a few hundred bytes less than an output needs, in
// turn at every stage of the outputs: a larger grid, so that an output's
// arrays (3 x 32 KB) do not fit in what a commit reserves.
const int kWide = 64, kHigh = 64;

std::vector<double> wideValues(int step, int k)
{
    std::vector<double> v(std::size_t(kWide * kHigh));
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = step * 1000.0 + k * 100.0 + double(i) * 0.001;
    return v;
}

void writeWideOutput(CalcFile& f, int step)
{
    f.startSolution();
    f.writeSolutionTime(10.0 * step);
    for (int k = 0; k < 3; ++k) {
        auto v = wideValues(step, k);
        f.writeSolutionValues("Value" + std::to_string(k), Location::Node, v.data(), v.size());
    }
    f.writeBaseIterative("Discharge", 0.5 * step, false);
    f.endSolution();
}

// Empty when the CGNS library opens the file and it holds exactly outputs
// 1..n, value by value.
std::string checkWide(const std::string& path, int n)
{
    int fn = -1, stored = -1;
    char name[33];
    if (cg_open(path.c_str(), CG_MODE_READ, &fn) != CG_OK) return std::string("cg_open: ") + cg_get_error();
    int rc = cg_biter_read(fn, 1, name, &stored);
    cg_close(fn);
    if (rc != CG_OK || stored != n)
        return "the file holds " + std::to_string(stored) + " outputs, not " + std::to_string(n);
    CalcFile f(path, OpenMode::Read);
    for (int s = 1; s <= n; ++s) {
        double t = 0, q = 0;
        if (!f.readSolutionTime(s, t) || t != 10.0 * s) return "time of output " + std::to_string(s);
        if (!f.readBaseIterative(s, "Discharge", q) || q != 0.5 * s) return "Discharge of output " + std::to_string(s);
        for (int k = 0; k < 3; ++k) {
            std::vector<double> v;
            if (!f.readSolutionValues(s, "Value" + std::to_string(k), Location::Node, v) || v != wideValues(s, k))
                return "values of output " + std::to_string(s);
        }
    }
    return {};
}

} // namespace

// A rerun onto a full disk (a file-size limit at the file's size) keeps every
// earlier output, and its line on standard error gives their count; it
// leaves the file byte for byte and no journal.
TEST_F(KillTest, ARerunOnAFullDiskKeepsAndCountsTheEarlierOutputs)
{
    const std::string path = file("full.cgn"), err = file("err.txt");
    ASSERT_EQ(makeGrid(path, 6), "");
    auto bytes = [&] {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    const std::string before = bytes();
    std::string report = inChild([&] {
        std::signal(SIGXFSZ, SIG_IGN);
        if (!std::freopen(err.c_str(), "w", stderr)) return std::string("no stderr");
        const rlim_t size = rlim_t(std::filesystem::file_size(path));
        rlimit lim = {size, size};
        ::setrlimit(RLIMIT_FSIZE, &lim);
        std::string error;
        try {
            CalcFile f(path, OpenMode::Modify);
            f.removeSolutionsAtNextCommit(-std::numeric_limits<double>::infinity());
            for (int step = 1; step <= 3; ++step) {
                std::vector<double> big(100000, 1.0 * step);
                f.startSolution();
                f.writeSolutionTime(10.0 * step);
                f.writeSolutionValues("Value0", Location::Node, big.data(), 4);
                f.writeBaseIterative("Discharge", 0.5 * step, false);
                f.endSolution();
            }
            f.close();
        } catch (const std::exception& e) {
            error = e.what();
        }
        std::fflush(stderr);
        return error;
    });
    EXPECT_NE(report.find(std::strerror(EFBIG)), std::string::npos) << report;
    std::ifstream in(err);
    const std::string line((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(line.find("the file keeps the 6 outputs finished before"), std::string::npos) << line;
    EXPECT_TRUE(bytes() == before) << "the file changed";
    EXPECT_FALSE(std::filesystem::exists(journalOf(path)));
    EXPECT_EQ(countChecked(path, 6), "6");
}

// Writes that fail (a file-size limit: every write past it fails with EFBIG,
// as on a full disk) end in an error naming the file and its cause, and the
// file keeps every output finished before, whether the limit falls on an
// output's arrays, its commit or the close.
TEST_F(KillTest, AWriterOnAFullDiskKeepsEveryFinishedOutput)
{
    const std::string base = file("base.cgn");
    ASSERT_EQ(inChild([&] {
                  CalcFile f(base, OpenMode::Create);
                  std::vector<double> x, y;
                  for (int j = 0; j < kHigh; ++j)
                      for (int i = 0; i < kWide; ++i) {
                          x.push_back(i);
                          y.push_back(j);
                      }
                  f.writeStructuredGrid2d(kWide, kHigh, x, y);
                  writeWideOutput(f, 1);
                  return std::string();
              }),
              "");
    const off_t start = off_t(std::filesystem::file_size(base));
    // Three outputs' worth of limits, at steps that fall on every stage.
    const off_t kStep = 9973;
    int cases = 0;
    for (off_t limit = start; limit < start + 3 * 110000; limit += kStep, ++cases) {
        SCOPED_TRACE("file-size limit " + std::to_string(limit));
        const std::string path = file("full" + std::to_string(cases) + ".cgn");
        std::filesystem::copy_file(base, path);
        std::string report = inChild([&] {
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit lim = {rlim_t(limit), rlim_t(limit)};
            ::setrlimit(RLIMIT_FSIZE, &lim);
            int finished = 1;
            std::string error;
            std::unique_ptr<CalcFile> f;
            try {
                f = std::make_unique<CalcFile>(path, OpenMode::Modify);
                for (int step = 2; step <= 6; ++step) {
                    writeWideOutput(*f, step);
                    finished = step;
                }
            } catch (const std::exception&) {}
            // The close reports the failure, whichever call met it.
            try {
                if (f) f->close();
            } catch (const std::exception& e) {
                error = e.what();
            }
            return std::to_string(finished) + "|" + error;
        });
        const std::size_t bar = report.find('|');
        ASSERT_NE(bar, std::string::npos) << report;
        const int finished = std::stoi(report.substr(0, bar));
        const std::string error = report.substr(bar + 1);
        if (finished < 6) {
            EXPECT_NE(error.find(path), std::string::npos) << error;
            EXPECT_NE(error.find(std::strerror(EFBIG)), std::string::npos) << error;
        }
        EXPECT_EQ(inChild([&] { return checkWide(path, finished); }), "");
        std::filesystem::remove(path);
    }
    EXPECT_GE(cases, 30);
}
