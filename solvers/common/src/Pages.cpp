#include "solver/Pages.h"

#include <cstdint>
#include <cstring>

#include <sys/mman.h>
#include <unistd.h>

namespace solver {

void zeroMemory(void* p, std::size_t bytes)
{
    constexpr std::size_t kReleaseMin = std::size_t(1) << 20;
    auto* b = static_cast<unsigned char*>(p);
    if (bytes < kReleaseMin) {
        std::memset(b, 0, bytes);
        return;
    }
    static const std::uintptr_t page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(b), end = start + bytes;
    const std::uintptr_t first = (start + page - 1) / page * page, last = end / page * page;
    std::memset(b, 0, first - start);
    std::memset(b + (last - start), 0, end - last);
    // Heap memory is private and anonymous: its pages, once dropped, read
    // as zero. Should the system refuse, they are written.
    if (::madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED) != 0)
        std::memset(b + (first - start), 0, last - first);
}

void preferLargePages(void* data, std::size_t bytes)
{
#if defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t large = std::uintptr_t{1} << 21;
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

} // namespace solver
