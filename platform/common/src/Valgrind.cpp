#include "common/process/Valgrind.h"

#include <cstdlib>
#include <cstring>

#if defined(__has_include)
#if __has_include(<valgrind/valgrind.h>)
#include <valgrind/valgrind.h>
#define COMMON_HAVE_VALGRIND_H 1
#endif
#endif

namespace common {
namespace process {

bool runningOnValgrind() noexcept
{
#if defined(COMMON_HAVE_VALGRIND_H)
    if (RUNNING_ON_VALGRIND) return true;
#endif
    // Built without valgrind's header: its core library is preloaded into
    // every program it runs.
    const char* preload = std::getenv("LD_PRELOAD");
    return preload != nullptr && std::strstr(preload, "vgpreload") != nullptr;
}

} // namespace process
} // namespace common
