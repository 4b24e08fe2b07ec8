// A program started with any of its standard descriptors closed finds
// /dev/null there after openClosedStandardDescriptors, so that the next file
// it opens does not take the place of its console.
#include "common/process/StandardDescriptors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <initializer_list>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Runs the call in a child whose descriptors `closed` are closed first; the
// child's exit status is a bit set of what went wrong (0: all as expected).
int closedThenOpened(const std::vector<int>& closed)
{
    struct stat null;
    if (::stat("/dev/null", &null) != 0) return 64;
    const pid_t pid = ::fork();
    if (pid == 0) {
        for (int fd : closed) ::close(fd);
        common::process::openClosedStandardDescriptors();
        int faults = 0;
        for (int fd = 0; fd <= 2; ++fd) {
            struct stat st;
            if (::fstat(fd, &st) != 0) {
                faults |= 1 << fd;
                continue;
            }
            const bool wasClosed = std::find(closed.begin(), closed.end(), fd) != closed.end();
            const bool isNull = S_ISCHR(st.st_mode) && st.st_rdev == null.st_rdev;
            if (wasClosed && !isNull) faults |= 1 << fd;
            // Input reads nothing, output goes nowhere.
            if (wasClosed && fd == 0 && (::fcntl(0, F_GETFL) & O_ACCMODE) != O_RDONLY) faults |= 8;
            if (wasClosed && fd > 0 && (::fcntl(fd, F_GETFL) & O_ACCMODE) != O_WRONLY) faults |= 8;
        }
        // The next file opened lies above the standard descriptors.
        const int next = ::open("/", O_RDONLY | O_DIRECTORY);
        if (next < 3) faults |= 16;
        ::_exit(faults);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

TEST(StandardDescriptors, ClosedOnesGetDevNullAndOpenOnesStay)
{
    for (const std::vector<int>& closed :
         std::initializer_list<std::vector<int>>{{}, {0}, {1}, {2}, {0, 1}, {1, 2}, {0, 2}, {0, 1, 2}}) {
        std::string name;
        for (int fd : closed) name += std::to_string(fd);
        EXPECT_EQ(closedThenOpened(closed), 0) << "closed: " << name;
    }
}

} // namespace
