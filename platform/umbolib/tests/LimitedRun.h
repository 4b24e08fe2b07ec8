#ifndef UMBOLIB_TESTS_LIMITEDRUN_H
#define UMBOLIB_TESTS_LIMITEDRUN_H

// Runs of a program on a full disk: every write past a file-size limit
// fails with EFBIG, as writes on a full file system fail with ENOSPC. The
// program starts with SIGXFSZ as a shell's `ulimit -f` leaves it (its
// default, which ends a program at the limit): the program itself has it
// fail its writes instead.

#include <cerrno>
#include <csignal>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace umbotest {

struct Ended {
    int status = -1;    // exit status, or 128 + the signal
    std::string output; // standard output and standard error
};

// Runs program with args in dir; no limit when limit is negative.
inline Ended runLimited(const std::string& program, const std::vector<std::string>& args, const std::string& dir,
                        long limit)
{
    int fds[2];
    if (::pipe(fds) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fds[1], 1);
        ::dup2(fds[1], 2);
        ::close(fds[0]);
        ::close(fds[1]);
        if (::chdir(dir.c_str()) != 0) ::_exit(127);
        std::signal(SIGXFSZ, SIG_DFL);
        if (limit >= 0) {
            const rlimit r = {rlim_t(limit), rlim_t(limit)};
            ::setrlimit(RLIMIT_FSIZE, &r);
        }
        std::vector<char*> argv = {const_cast<char*>(program.c_str())};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    Ended e;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        e.output.append(buf, std::size_t(n));
    }
    ::close(fds[0]);
    int st = 0;
    while (::waitpid(pid, &st, 0) < 0 && errno == EINTR) {}
    e.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    return e;
}

} // namespace umbotest

#endif
