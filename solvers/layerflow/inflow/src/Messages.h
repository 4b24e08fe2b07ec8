#pragma once

// Console messages of the inflow and density readers, and the checks that
// keep their writes inside the tables they are given.

#include <solver/FArray.h>
#include <solver/Format.h>
#include <solver/Stop.h>

#include <cstdint>
#include <string>
#include <vector>

namespace layerflow::inflow {

// Integer right-aligned in w columns (w asterisks when it does not fit).
inline std::string iw(std::int64_t v, int w) { return solver::formatInteger(v, w); }

// Real in 12 columns with 3 decimals.
inline std::string f12(double v) { return solver::formatFixed(v, 12, 3); }

// Writes the lines to the console and ends the run.
[[noreturn]] inline void stopWith(const std::vector<std::string>& lines) { solver::fatalStop(lines); }

// Ends the run with a stop text.
[[noreturn]] inline void stopText(const std::string& text) { solver::fatalStopText(text); }

// Stops the run unless dimension `dim` of table `name` holds at least
// `need` entries (a table too small for what the reader must write).
template <typename T, int R>
void requireExtent(const solver::FArray<T, R>& table, const char* name, int dim, std::int64_t need)
{
    if (need > 0 && table.extent(dim) < need) {
        stopWith({std::string(" Table ") + name + " holds" + iw(table.extent(dim), 10) + " entries in dimension" +
                  iw(dim, 2) + ";" + iw(need, 10) + " are needed."});
    }
}

} // namespace layerflow::inflow
