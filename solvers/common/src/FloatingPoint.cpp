/*
 * Switches the processor's flush-to-zero mode on and back, and truncates doubles to 32-bit
 * integers with defined results. Enabling returns the earlier control register, which the caller
 * hands to restoreFloatingPoint; the register belongs to the calling thread, so other running
 * threads are unaffected.
 */
#include "solver/FloatingPoint.h"

#include <cmath>
#include <cstdint>
#include <limits>

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#endif

namespace solver {

#if defined(__x86_64__) || defined(__i386__)
namespace {
constexpr unsigned kFtz = 0x8000; // MXCSR flush to zero
constexpr unsigned kDaz = 0x0040; // MXCSR denormals are zero
} // namespace

FloatingPointState enableFlushToZero()
{
    FloatingPointState s;
    const unsigned csr = _mm_getcsr();
    s.bits = csr;
    _mm_setcsr(csr | kFtz | kDaz);
    return s;
}

// Writes back the whole register, so rounding or exception settings changed since
// enableFlushToZero are undone too.
void restoreFloatingPoint(const FloatingPointState& state) { _mm_setcsr(static_cast<unsigned>(state.bits)); }

bool flushToZeroEnabled() { return (_mm_getcsr() & kFtz) != 0; }

#elif defined(__aarch64__)
namespace {
constexpr unsigned long long kFz = 1ull << 24; // FPCR.FZ flushes both inputs and results
unsigned long long readFpcr()
{
    unsigned long long v;
    __asm__ __volatile__("mrs %0, fpcr" : "=r"(v));
    return v;
}
void writeFpcr(unsigned long long v) { __asm__ __volatile__("msr fpcr, %0" : : "r"(v)); }
} // namespace

FloatingPointState enableFlushToZero()
{
    FloatingPointState s;
    s.bits = readFpcr();
    writeFpcr(s.bits | kFz);
    return s;
}

void restoreFloatingPoint(const FloatingPointState& state) { writeFpcr(state.bits); }

bool flushToZeroEnabled() { return (readFpcr() & kFz) != 0; }

#else
#error "flush-to-zero set-up is missing for this processor"
#endif

int truncInt32(double value)
{
    // Casting NaN or an out-of-range double to int is undefined, so these cases are settled first:
    // NaN gives 0, 3e9 gives 2147483647, -3.9 gives -3.
    if (std::isnan(value)) return 0;
    const double t = std::trunc(value);
    if (t >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    if (t <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    return static_cast<int>(t);
}

} // namespace solver
