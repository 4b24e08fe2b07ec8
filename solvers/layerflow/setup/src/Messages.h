#pragma once

// Console messages of the set-up: integer fields and the fatal stop.

#include <solver/Format.h>
#include <solver/Stop.h>

#include <cstdint>
#include <string>
#include <vector>

namespace layerflow::setup {

// Integer right-aligned in w columns (w asterisks when it does not fit).
inline std::string iw(std::int64_t v, int w) { return solver::formatInteger(v, w); }

// Real in 12 columns with 3 decimals.
inline std::string f12(double v) { return solver::formatFixed(v, 12, 3); }

// Writes the lines to the console and ends the run.
[[noreturn]] inline void stopWith(const std::vector<std::string>& lines) { solver::fatalStop(lines); }

} // namespace layerflow::setup
