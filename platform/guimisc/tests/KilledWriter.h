#pragma once

// A writer killed with SIGKILL in the middle of its write: a program started
// with the library that stops it there (StopWrites.cpp, KELPA_STOP_AT), and
// killed once it stopped; and a program run as another user with other
// groups (for the group a file keeps), which root may start.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <grp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

extern char** environ;

namespace testsupport {

namespace detail {

// This environment with the entries of extra ("NAME=VALUE") in place of
// those of the same names.
inline std::vector<QByteArray> environmentWith(const QStringList& extra)
{
    std::vector<QByteArray> all;
    for (char** e = environ; *e != nullptr; ++e) {
        const QByteArray entry(*e);
        bool replaced = false;
        for (const QString& x : extra) {
            const QByteArray name = x.toLocal8Bit().left(x.indexOf(QLatin1Char('=')) + 1);
            replaced = replaced || (!name.isEmpty() && entry.startsWith(name));
        }
        if (!replaced) all.push_back(entry);
    }
    for (const QString& entry : extra) all.push_back(entry.toLocal8Bit());
    return all;
}

inline std::vector<char*> pointers(std::vector<QByteArray>& texts)
{
    std::vector<char*> p;
    for (QByteArray& t : texts) p.push_back(t.data());
    p.push_back(nullptr);
    return p;
}

} // namespace detail

// The preloaded library that stops writers (built beside the tests).
inline QString stopWritesLibrary() { return QStringLiteral(KELPA_STOP_WRITES_LIBRARY); }

// Runs program with the arguments and, added to this environment, extra;
// stopAt is KELPA_STOP_AT. Once the program stops there it is killed with
// SIGKILL: true. False when it ended by itself (or did not stop within a
// minute, when it is killed as well).
inline bool killWhereItStops(const QString& program, const QStringList& arguments, const QStringList& extra,
                             const QString& stopAt)
{
    QStringList environment = extra;
    // Under the address sanitizer the preloaded library comes before its
    // runtime, and a killed writer leaks by design; the other options stay.
    QString sanitizer = qEnvironmentVariable("ASAN_OPTIONS");
    if (!sanitizer.isEmpty()) sanitizer += QLatin1Char(':');
    environment << QStringLiteral("LD_PRELOAD=") + stopWritesLibrary() << QStringLiteral("KELPA_STOP_AT=") + stopAt
                << QStringLiteral("ASAN_OPTIONS=") + sanitizer +
                       QStringLiteral("verify_asan_link_order=0:detect_leaks=0");
    std::vector<QByteArray> env = detail::environmentWith(environment);
    std::vector<QByteArray> args{program.toLocal8Bit()};
    for (const QString& a : arguments) args.push_back(a.toLocal8Bit());
    std::vector<char*> argv = detail::pointers(args);
    std::vector<char*> envp = detail::pointers(env);
    pid_t pid = 0;
    if (::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) return false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int status = 0;
    for (;;) {
        const pid_t got = ::waitpid(pid, &status, WNOHANG | WUNTRACED);
        if (got == pid && WIFSTOPPED(status)) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        }
        if (got == pid) return false;
        if (std::chrono::steady_clock::now() > until) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Runs program as the user uid with the group gid and the supplementary
// groups (root may; a test run as another user skips); its exit code, or -1
// when it could not run so.
inline int runAs(uid_t uid, gid_t gid, const std::vector<gid_t>& groups, const QString& program,
                 const QStringList& arguments, const QStringList& extra)
{
    std::vector<QByteArray> env = detail::environmentWith(extra);
    std::vector<QByteArray> args{program.toLocal8Bit()};
    for (const QString& a : arguments) args.push_back(a.toLocal8Bit());
    std::vector<char*> argv = detail::pointers(args);
    std::vector<char*> envp = detail::pointers(env);
    const pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        // Only calls that are safe after a fork until the program is replaced.
        if (::setgroups(groups.size(), groups.data()) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) _exit(127);
        ::execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace testsupport
