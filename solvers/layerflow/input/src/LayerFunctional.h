#pragma once

// Layer functionals of the water-quality readers: tables whose first
// column holds a layer number (stored as a real and truncated) and whose
// other columns hold one value per layer, read at the top level of the
// calculation file or per group of a grouped condition; and the group
// count that opens every group pass. Every table is sized before its
// columns are read, so no column is written past its buffer.

#include "ReaderUtil.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace layerflow {

using Lines = std::vector<std::string>;
// The message of a row, layer or row count.
using RowLines = std::function<Lines(std::int32_t)>;

// How the layer number L of row k is tested.
enum class LayerTest {
    Range, // 1 <= L <= NLAYER (any order)
    Exact  // L = k
};

// The columns of a layer functional in the order asked, column 0 being the
// layer numbers; each buffer holds at least max(100, NLAYER) rows, 0 past
// the table's rows.
struct LayerTable {
    std::int32_t rows = 0;
    std::vector<solver::FArray<double, 1>> columns;

    double operator()(std::size_t column, std::int32_t row) const { return columns[column](row); }
};

// A top-level functional, sized first: more than 100 rows stops the run
// with a message naming the key. A missing functional gives 0 rows.
LayerTable readLayerFunctional(CalcAccess& calc, const std::string& key, const std::vector<std::string>& columns,
                               std::int32_t nlayer);

// The functional `key` of group g of the grouped condition `type`: a row
// count below NLAYER or above 100 stops the run with sizeLines(rows).
LayerTable readGroupLayerFunctional(CalcAccess& calc, const std::string& type, std::int32_t g, const std::string& key,
                                    const std::vector<std::string>& columns, std::int32_t nlayer,
                                    const RowLines& sizeLines);

// A table of `rows` rows (already checked) whose columns are read by
// read(column, rows), which returns exactly `rows` values.
using ColumnRead = std::function<std::vector<double>(const std::string&, std::int32_t)>;
LayerTable readSizedTable(std::int32_t rows, const std::vector<std::string>& columns, std::int32_t nlayer,
                          const ColumnRead& read);

// Whether row k exists and its layer number passes the test.
bool layerRowOk(const LayerTable& table, std::int32_t k, std::int32_t nlayer, LayerTest test);

// Rows k = 1 .. NLAYER in turn: a missing row or a layer number that fails
// the test stops the run with layerLines(k).
void checkLayerRows(const LayerTable& table, std::int32_t nlayer, LayerTest test, const RowLines& layerLines);

// Group count of the grouped condition `type`; at most one group (group 1
// is never read) stops the run with `missing`.
std::int32_t readGroupCount(CalcAccess& calc, const std::string& type, const Lines& missing);

// The largest magnitude of an initial concentration: products of two such
// values, and of one with a mesh's masses, stay finite in the transport and
// the kinetics (1e308 and -1e308 do not: their first step overflows).
constexpr double kInitialValueMax = 1.0e150;

// Rows 1 .. NLAYER of the value columns 1 .. columns.size() (named by
// `columns`) of an initial-value table: a value that is not finite or lies
// beyond kInitialValueMax stops the run with a message naming `where` (the
// key, and the group) and the column, layer and value.
void requireInitialValues(const LayerTable& table, const std::vector<std::string>& columns, std::int32_t nlayer,
                          const std::string& where);

// A switch that selects one of two forms: any value but 0 or 1 stops the
// run with a message naming the key.
void requireSwitch01(const char* key, std::int32_t value);

} // namespace layerflow
