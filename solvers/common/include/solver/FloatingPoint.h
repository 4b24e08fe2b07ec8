#pragma once

// Floating-point set-up of the solver programs.

namespace solver {

// Saved floating-point control state.
struct FloatingPointState {
    unsigned long long bits = 0;
};

// Makes subnormal results flush to zero and subnormal operands count as
// zero for the rest of the thread (the main programs call it first thing).
// Returns the state before, for restoreFloatingPoint.
FloatingPointState enableFlushToZero();
void restoreFloatingPoint(const FloatingPointState& state);
// True when subnormal results are flushed to zero.
bool flushToZeroEnabled();

// A decimal constant of the solver: the single-precision value widened to
// double (0.05 gives 0.05000000074505806).
constexpr double single(float value) { return static_cast<double>(value); }

// Truncation toward zero to a 32-bit integer. Values beyond the range give
// the nearest limit and NaN gives 0, instead of undefined behaviour.
int truncInt32(double value);

} // namespace solver
