/*
 * Sets the process-wide disposition of SIGXFSZ with one sigaction call; the previous disposition
 * is not kept.
 */
#include "common/process/FileSizeLimit.h"

#include <csignal>

namespace common {
namespace process {

void failWritesPastFileSizeLimit() noexcept
{
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGXFSZ, &ignore, nullptr);
}

} // namespace process
} // namespace common
