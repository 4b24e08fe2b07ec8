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
// and V (values). A table with more rows than the work arrays, or
// with fewer than `rowsNeeded`, stops the run with rowMessage(first row that
// does not fit or is missing).
template <typename RowMessage>
void readLayerTable(CalcAccess& calc, const char* condition, const char* numberColumn, const char* valueColumn,
                    std::int32_t rowsNeeded, solver::FArray<double, 1>& N, solver::FArray<double, 1>& V,
                    const RowMessage& rowMessage)
{
    N.allocate(kLayerTableRows);
    V.allocate(kLayerTableRows);
    std::int32_t rows = 0;
    calc.functionalSize(condition, rows);
    if (rows > kLayerTableRows) stopWith(rowMessage(kLayerTableRows + 1));
    if (rows < rowsNeeded) stopWith(rowMessage(std::max(rows, 0) + 1));
    calc.functional(condition, numberColumn, N.data(), kLayerTableRows);
    calc.functional(condition, valueColumn, V.data(), kLayerTableRows);
}

// Layer or interface number of a table row, truncated toward zero.
inline std::int32_t rowNumber(double v) { return solver::truncInt32(v); }

// Where a zone attribute of the grid is given.
enum class Attribute { Cell, Node };

// Zone of every triangle (Cell) or node (Node) from the grid attribute
// `key`, each checked against 1 .. groups before it is used; a zone outside
// stops the run with a message that calls it a `word` ("group", "region").
inline solver::FArray<std::int32_t, 1> attributeZones(CalcAccess& calc, Attribute where, const char* key,
                                                      std::int32_t count, std::int32_t groups, const char* word)
{
    solver::FArray<std::int32_t, 1> zone(count);
    if (where == Attribute::Cell) {
        calc.cellGroups(key, zone.data(), count);
    } else {
        calc.nodeGroups(key, zone.data(), count);
    }
    for (std::int32_t i = 1; i <= count; ++i) {
        const std::int32_t g = zone(i);
        if (g < 1 || g > groups) {
            const bool cell = where == Attribute::Cell;
            stopWith({std::string(cell ? " Cell attribute \"" : " Node attribute \"") + key +
                      (cell ? "\": triangle" : "\": node") + iw(i, 10) + " has " + word + iw(g, 12) + ", outside 1 .." +
                      iw(groups, 6) + "."});
        }
    }
    return zone;
}

// Zone of every triangle from the cell attribute `key` (1 .. groups).
inline solver::FArray<std::int32_t, 1> cellZones(CalcAccess& calc, const char* key, std::int32_t nelem,
                                                 std::int32_t groups)
{
    return attributeZones(calc, Attribute::Cell, key, nelem, groups, "group");
}

} // namespace layerflow
