#pragma once

// A counting operator new for the benchmarks that check that a loop
// allocates nothing: every allocation of the process made through operator
// new (new[] and the standard containers included) adds one to
// bench::allocationCount(). The replacement functions are defined here, so
// exactly one source file of a program includes this header.

#include <atomic>
#include <cstdlib>
#include <new>

namespace bench {

inline std::atomic<long>& allocationCounter()
{
    static std::atomic<long> count{0};
    return count;
}

// Calls of operator new so far.
inline long allocationCount() { return allocationCounter().load(); }

} // namespace bench

void* operator new(std::size_t n)
{
    ++bench::allocationCounter();
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
// GCC cannot see that the replaced operator new above allocates with malloc.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop
