#pragma once

namespace common {
namespace process {

// Whether the program runs on valgrind's virtual machine (any tool), which
// follows neither a new start through /proc/self/exe (the path names the
// tool there) nor a child process that shares the caller's memory.
bool runningOnValgrind() noexcept;

} // namespace process
} // namespace common
