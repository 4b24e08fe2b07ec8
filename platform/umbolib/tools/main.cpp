// umbo_casebuilder: makes a calculation file from a case description.
#include "CaseBuilder.h"

#include <common/process/FileSizeLimit.h>
#include <common/process/StandardDescriptors.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

const char* const kUsage = "usage: umbo_casebuilder [--append | --force] CASE_FILE CALC_FILE [NODE_FILE ELE_FILE]\n"
                           "  Builds the CGNS calculation file CALC_FILE from the case description\n"
                           "  CASE_FILE and, when given, the Triangle-layout mesh NODE_FILE/ELE_FILE.\n"
                           "  --append  adds to an existing calculation file (for example results)\n"
                           "  --force   replaces an existing CALC_FILE\n";

// The temporary file of the build, removed when the builder is stopped by
// a signal (and on every error path by its caller): empty when none.
char g_temporary[8192];
// The journal the calculation file keeps beside the temporary while it is
// written ("PART.journal").
char g_temporaryJournal[8200];

void removeTemporaryAndStop(int sig)
{
    if (g_temporary[0] != '\0') {
        ::unlink(g_temporary);
        ::unlink(g_temporaryJournal);
    }
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

const int kStopSignals[] = {SIGTERM, SIGINT, SIGHUP};

// Blocks the stop signals while the temporary's name changes.
struct StopSignalsHeld {
    sigset_t old;
    StopSignalsHeld()
    {
        sigset_t set;
        sigemptyset(&set);
        for (int sig : kStopSignals) sigaddset(&set, sig);
        ::sigprocmask(SIG_BLOCK, &set, &old);
    }
    ~StopSignalsHeld() { ::sigprocmask(SIG_SETMASK, &old, nullptr); }
};

void watchStopSignals()
{
    struct sigaction action = {};
    action.sa_handler = removeTemporaryAndStop;
    sigemptyset(&action.sa_mask);
    for (int sig : kStopSignals) {
        struct sigaction before = {};
        // A signal ignored by the caller stays ignored.
        if (::sigaction(sig, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
        ::sigaction(sig, &action, nullptr);
    }
}

void forgetTemporary()
{
    StopSignalsHeld held;
    g_temporary[0] = '\0';
}

// The hold of this builder on its temporary file: while it lives, no
// other builder takes the file for a leftover.
std::shared_ptr<umbolib::WriteHold> g_temporaryHold;

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Whether name is the temporary of `out`: "OUT.part-" and six characters.
bool temporaryOf(const std::string& name, const std::string& out)
{
    const std::string prefix = std::filesystem::path(out).filename().string() + ".part-";
    return name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0;
}

// Removes the temporaries of `out` that no builder holds any more (their
// builder was killed), with the journals they left.
void removeLeftovers(const std::string& out)
{
    std::error_code ec;
    std::filesystem::path dir = std::filesystem::path(out).parent_path();
    if (dir.empty()) dir = ".";
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        const std::string name = entry.path().filename().string();
        const bool journal = name.size() > 8 && name.compare(name.size() - 8, 8, ".journal") == 0;
        const std::string part = journal ? name.substr(0, name.size() - 8) : name;
        if (!temporaryOf(part, out) || !entry.is_regular_file(ec)) continue;
        const std::string path = entry.path().string();
        if (journal) {
            // A journal whose file is gone.
            if (!std::filesystem::exists(dir / part, ec)) ::unlink(path.c_str());
            continue;
        }
        try {
            struct stat before, after;
            if (::stat(path.c_str(), &before) != 0) continue;
            std::shared_ptr<umbolib::WriteHold> held = umbolib::holdForWriting(path);
            // The file held is the one of that name (not one made anew since).
            if (::stat(path.c_str(), &after) != 0 || !sameFile(before, after)) continue;
            ::unlink((path + ".journal").c_str());
            ::unlink(path.c_str());
        } catch (const umbolib::Error&) {
            // Another builder's, still at work.
        }
    }
}

// A new file of its own beside `out`: "OUT.part-XXXXXX", with the mode a
// file made there gets (the process's umask), held by this builder.
std::string temporaryBeside(const std::string& out)
{
    removeLeftovers(out);
    for (int attempt = 0;; ++attempt) {
        std::string name = out + ".part-XXXXXX";
        if (name.size() >= sizeof g_temporary) throw umbolib::Error("the path " + out + " is too long");
        StopSignalsHeld held;
        const int fd = ::mkstemp(name.data());
        if (fd < 0) throw umbolib::Error("cannot make a file beside " + out + ": " + std::strerror(errno));
        std::memcpy(g_temporary, name.c_str(), name.size() + 1);
        std::snprintf(g_temporaryJournal, sizeof g_temporaryJournal, "%s.journal", name.c_str());
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
        // Another builder may take the new file for a leftover before it is
        // held: then it is gone, and another is made.
        struct stat made, named;
        bool ours = false;
        try {
            g_temporaryHold = umbolib::holdForWriting(name);
            ours = ::fstat(fd, &made) == 0 && ::stat(name.c_str(), &named) == 0 && sameFile(made, named);
        } catch (const umbolib::Error&) {
            if (attempt >= 100) throw;
        }
        ::close(fd);
        if (ours) return name;
        g_temporaryHold.reset();
    }
}

// Puts the whole file `part` in place of `out`; without `replace` an
// existing `out` is kept (and refused), also one that appears meanwhile.
void putInPlace(const std::string& part, const std::string& out, bool replace)
{
    if (replace) {
        if (std::rename(part.c_str(), out.c_str()) != 0)
            throw umbolib::Error("cannot rename " + part + " to " + out + ": " + std::strerror(errno));
        return;
    }
    // A link fails on an existing name, however late it came.
    if (::link(part.c_str(), out.c_str()) != 0) {
        if (errno == EEXIST) throw umbolib::Error(out + " exists; use --force to replace it or --append");
        throw umbolib::Error("cannot make " + out + ": " + std::strerror(errno));
    }
    ::unlink(part.c_str());
}

// Builds a new file through a temporary one beside it: the output shows
// either what it held before or the whole new case, and holds this build's
// case when the program ends 0.
int buildNew(const std::vector<std::string>& args, bool force)
{
    const std::string& casePath = args[0];
    const std::string& out = args[1];
    std::string part;
    try {
        // The file a run or another build writes is not replaced.
        std::shared_ptr<umbolib::WriteHold> held;
        struct stat st;
        if (force && ::stat(out.c_str(), &st) == 0 && S_ISREG(st.st_mode)) held = umbolib::holdForWriting(out);
        for (int attempt = 0;; ++attempt) {
            part = temporaryBeside(out);
            try {
                // The CGNS library makes the file anew; the calculation file
                // holds the new one, and this builder with it to the end.
                umbolib::CalcFile file(part, umbolib::OpenMode::Create);
                g_temporaryHold = umbolib::holdForWriting(part);
                if (args.size() == 4) umbolib::writeTriangleMesh(file, args[2], args[3]);
                umbolib::applyCase(file, casePath);
                file.close();
                break;
            } catch (const umbolib::Error&) {
                // Taken for a leftover by another builder in the instant the
                // CGNS library made it anew: made again.
                if (::stat(part.c_str(), &st) == 0 || attempt >= 10) throw;
                forgetTemporary();
                g_temporaryHold.reset();
            }
        }
        struct stat built, placed;
        if (::stat(part.c_str(), &built) != 0) throw umbolib::Error("the built file " + part + " is gone");
        putInPlace(part, out, force);
        // A journal left beside the file replaced was not written for this one.
        umbolib::setAsideJournal(out);
        forgetTemporary();
        g_temporaryHold.reset();
        part.clear();
        if (::stat(out.c_str(), &placed) != 0 || !sameFile(built, placed))
            throw umbolib::Error(out + " was replaced by another program as this build ended");
    } catch (const std::exception& e) {
        if (!part.empty()) {
            ::unlink(part.c_str());
            ::unlink((part + ".journal").c_str());
        }
        forgetTemporary();
        g_temporaryHold.reset();
        std::cerr << "umbo_casebuilder: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    common::process::openClosedStandardDescriptors();
    common::process::failWritesPastFileSizeLimit();
    std::vector<std::string> args(argv + 1, argv + argc);
    bool append = false, force = false;
    while (!args.empty() && args.front().rfind("--", 0) == 0) {
        if (args.front() == "--append")
            append = true;
        else if (args.front() == "--force")
            force = true;
        else {
            std::cerr << kUsage;
            return 2;
        }
        args.erase(args.begin());
    }
    if ((args.size() != 2 && args.size() != 4) || (append && force)) {
        std::cerr << kUsage;
        return 2;
    }
    const std::string& casePath = args[0];
    const std::string& out = args[1];
    std::error_code ec;
    bool exists = std::filesystem::exists(out, ec);
    if (!append && exists && !force) {
        std::cerr << "umbo_casebuilder: " << out << " exists; use --force to replace it or --append\n";
        return 1;
    }
    if (!append) {
        watchStopSignals();
        return buildNew(args, force);
    }
    if (!exists) {
        std::cerr << "umbo_casebuilder: " << out << " does not exist\n";
        return 1;
    }
    // An existing file is opened once the CGNS library has opened it whole
    // in a child process: a damaged file is refused, not crashed on. The
    // file that a run writes is refused first.
    try {
        std::shared_ptr<umbolib::WriteHold> held = umbolib::holdForWriting(out);
        const std::string why = umbolib::probeCalcFile(out);
        if (!why.empty()) throw umbolib::Error(why);
        umbolib::CalcFile file(out, umbolib::OpenMode::Modify);
        if (args.size() == 4) umbolib::writeTriangleMesh(file, args[2], args[3]);
        umbolib::applyCase(file, casePath);
        file.close();
    } catch (const std::exception& e) {
        std::cerr << "umbo_casebuilder: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
