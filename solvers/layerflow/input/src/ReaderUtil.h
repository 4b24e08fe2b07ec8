#pragma once

// Helpers shared by the condition readers: per-layer tables and zone
// numbers taken from grid attributes.

#include "layerflow/core/Messages.h"
#include "layerflow/core/CalcAccess.h"
#include "layerflow/input/AttributeZones.h"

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

} // namespace layerflow
