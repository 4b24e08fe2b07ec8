// A program past its file-size limit (ulimit -f): without the call its write
// ends it by SIGXFSZ, silently; with it the write fails with EFBIG and the
// program goes on to say so.
#include "common/process/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Start {
    const char* name;
    bool called;
};

class FileSizeLimit : public ::testing::TestWithParam<Start> {};

// A child with a limit of 100 bytes writes 200 to a new file; its exit
// status is 0 when the write stopped at the limit and the next one failed
// with EFBIG.
int writePastLimit(bool called)
{
    char path[] = "/tmp/file-size-limit-XXXXXX";
    const int fd = ::mkstemp(path);
    if (fd < 0) return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::signal(SIGXFSZ, SIG_DFL);
        const rlimit limit = {100, 100};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        if (called) common::process::failWritesPastFileSizeLimit();
        char bytes[200] = {};
        const ssize_t first = ::write(fd, bytes, sizeof bytes);
        const ssize_t second = ::write(fd, bytes, sizeof bytes);
        ::_exit(first == 100 && second < 0 && errno == EFBIG ? 0 : 1);
    }
    ::close(fd);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::unlink(path);
    return status;
}

TEST_P(FileSizeLimit, WritesPastItFailOnlyOnceTheSignalIsIgnored)
{
    const int status = writePastLimit(GetParam().called);
    if (GetParam().called) {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    } else {
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
    }
}

INSTANTIATE_TEST_SUITE_P(Starts, FileSizeLimit, ::testing::Values(Start{"Plain", false}, Start{"Called", true}),
                         [](const ::testing::TestParamInfo<Start>& p) { return std::string(p.param.name); });

} // namespace
