#pragma once

// Helpers shared by the condition readers: per-layer tables and zone
// numbers taken from grid attributes.

#include "layerflow/core/Messages.h"
#include "layerflow/core/CalcAccess.h"

#include <solver/FloatingPoint.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace layerflow {

// Rows of the work arrays of a per-layer table.
constexpr std::int32_t kLayerTableRows = 100;

// A per-layer table read into two work arrays of 100 entries: N (numbers)
// and V (values), 1-based. A table with more rows than the work arrays, or
// with fewer than `rowsNeeded`, stops the run with rowMessage(first row that
// does not fit or is missing).
template <typename RowMessage>
void readLayerTable(CalcAccess& calc, const char* condition, const char* numberColumn, const char* valueColumn,
                    std::int32_t rowsNeeded, std::vector<double>& N, std::vector<double>& V,
                    const RowMessage& rowMessage)
{
    N.assign(kLayerTableRows + 1, 0.0);
    V.assign(kLayerTableRows + 1, 0.0);
    std::int32_t rows = 0;
    calc.functionalSize(condition, rows);
    if (rows > kLayerTableRows) stopWith(rowMessage(kLayerTableRows + 1));
    if (rows < rowsNeeded) stopWith(rowMessage(std::max(rows, 0) + 1));
    calc.functional(condition, numberColumn, N.data() + 1, kLayerTableRows);
    calc.functional(condition, valueColumn, V.data() + 1, kLayerTableRows);
}

// Layer or interface number of a table row, truncated toward zero.
inline std::int32_t rowNumber(double v) { return solver::truncInt32(v); }

// Zone of every triangle from the cell attribute `key`, each checked
// against 1 .. groups before it is used (1-based result).
inline std::vector<std::int32_t> cellZones(CalcAccess& calc, const char* key, std::int32_t nelem, std::int32_t groups)
{
    std::vector<std::int32_t> zone(static_cast<std::size_t>(std::max(nelem, 0)) + 1, 0);
    calc.cellGroups(key, zone.data() + 1, nelem);
    for (std::int32_t e = 1; e <= nelem; ++e) {
        const std::int32_t g = zone[static_cast<std::size_t>(e)];
        if (g < 1 || g > groups) {
            stopWith({std::string(" Cell attribute \"") + key + "\": triangle" + iw(e, 10) + " has group" + iw(g, 12) +
                      ", outside 1 .." + iw(groups, 6) + "."});
        }
    }
    return zone;
}

} // namespace layerflow
