/*
 * Advises Linux to back the whole 2 MiB blocks inside a buffer with huge pages.
 */
#include "layerflow/mesh/Pages.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace layerflow {

void preferLargePages(void* data, std::size_t bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t large = std::uintptr_t{1} << 21;
    // The start rounds up and the end down, so memory outside the buffer is left alone: 4 MiB from
    // address 1 MiB gives 2 to 4 MiB.
    const std::uintptr_t from = (reinterpret_cast<std::uintptr_t>(data) + large - 1) & ~(large - 1);
    const std::uintptr_t to = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(large - 1);
    if (data == nullptr || to <= from) return;
    // Advice only: a system that declines it keeps its small pages.
    (void)::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

} // namespace layerflow
