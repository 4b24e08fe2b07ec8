#include "solver/FArray.h"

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

} // namespace solver
