#include "common/process/StandardDescriptors.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace common {
namespace process {

namespace {

bool isClosed(int fd) { return ::fcntl(fd, F_GETFD) == -1 && errno == EBADF; }

// The lowest free descriptor is `fd` when those below it are open, as they
// are here (the loop below goes upwards); anything else is moved there.
void occupy(int fd)
{
    int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened < 0) opened = ::open("/", O_RDONLY | O_DIRECTORY);
    if (opened < 0 || opened == fd) return;
    ::dup2(opened, fd);
    ::close(opened);
}

} // namespace

void openClosedStandardDescriptors() noexcept
{
    for (int fd = 0; fd <= 2; ++fd)
        if (isClosed(fd)) occupy(fd);
}

} // namespace process
} // namespace common
