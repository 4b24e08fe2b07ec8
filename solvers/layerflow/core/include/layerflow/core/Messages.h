#pragma once

// The message helpers of every layerflow routine: the integer and real
// fields of console and print-file messages, the fatal stop, and the check
// that a table holds what a routine is about to write.

#include <solver/FArray.h>
#include <solver/Format.h>
#include <solver/Stop.h>

#include <cstdint>
#include <string>
#include <vector>

namespace layerflow {

// Integer right-aligned in w columns (w asterisks when it does not fit).
inline std::string iw(std::int64_t v, int w) { return solver::formatInteger(v, w); }

// Real in 12 columns with 3 decimals.
inline std::string f12(double v) { return solver::formatFixed(v, 12, 3); }

// Writes the lines (and the stop text, when there is one) to the console
// and ends the run.
[[noreturn]] inline void stopWith(const std::vector<std::string>& lines, const std::string& text = std::string())
{
    solver::fatalStop(lines, text);
}

// Ends the run with a stop text.
[[noreturn]] inline void stopText(const std::string& text) { solver::fatalStopText(text); }

// Stops the run unless dimension `dim` of table `name` holds at least
// `need` entries (a table too small for what the routine must write).
template <typename Table>
void requireExtent(const Table& table, const char* name, int dim, std::int64_t need)
{
    if (need > 0 && table.extent(dim) < need) {
        stopWith({std::string(" Table ") + name + " holds" + iw(table.extent(dim), 10) + " entries in dimension" +
                  iw(dim, 2) + ";" + iw(need, 10) + " are needed."});
    }
}

} // namespace layerflow
