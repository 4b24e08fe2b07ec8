/*
 * Reads tables with one value per layer from the calculation file and stops the run when their
 * shape or contents cannot be used. The top-level reader fills its buffers directly, while the
 * group reader checks the row count and hands a column callback to readSizedTable. Neither reader
 * looks at the values, so layer numbers and initial values are tested afterwards by checkLayerRows
 * and requireInitialValues.
 */
#include "LayerFunctional.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace layerflow {

namespace {

// Taking nlayer into the maximum lets loops over the layers index a short table: 3 rows with
// nlayer = 120 give 120 entries.
solver::FArray<double, 1> rowBuffer(std::int32_t rows, std::int32_t nlayer)
{
    return solver::FArray<double, 1>(std::max({kLayerTableRows, nlayer, rows}));
}

} // namespace

LayerTable readLayerFunctional(CalcAccess& calc, const std::string& key, const std::vector<std::string>& columns,
                               std::int32_t nlayer)
{
    LayerTable t;
    calc.functionalSize(key, t.rows);
    if (t.rows > kLayerTableRows) {
        stopWith({" Functional \"" + key + "\" has" + iw(t.rows, 8) + " rows; at most" + iw(kLayerTableRows, 4) +
                  " layers are read."});
    }
    // A negative size becomes 0, so the table counts as empty and layerRowOk rejects row 1.
    t.rows = std::max(t.rows, 0);
    for (const std::string& column : columns) {
        t.columns.push_back(rowBuffer(t.rows, nlayer));
        calc.functional(key, column, t.columns.back().data(), t.rows);
    }
    return t;
}

LayerTable readGroupLayerFunctional(CalcAccess& calc, const std::string& type, std::int32_t g, const std::string& key,
                                    const std::vector<std::string>& columns, std::int32_t nlayer,
                                    const RowLines& sizeLines)
{
    std::int32_t rows = 0;
    calc.complexFunctionalSize(type, g, key, rows);
    if (rows < nlayer || rows > kLayerTableRows) stopWith(sizeLines(rows));
    return readSizedTable(rows, columns, nlayer, [&](const std::string& column, std::int32_t n) {
        return calc.complexColumn(type, g, key, column, n);
    });
}

LayerTable readSizedTable(std::int32_t rows, const std::vector<std::string>& columns, std::int32_t nlayer,
                          const ColumnRead& read)
{
    LayerTable t;
    t.rows = rows;
    for (const std::string& column : columns) {
        t.columns.push_back(rowBuffer(rows, nlayer));
        const std::vector<double> v = read(column, rows);
        std::copy(v.begin(), v.end(), t.columns.back().data());
    }
    return t;
}

bool layerRowOk(const LayerTable& table, std::int32_t k, std::int32_t nlayer, LayerTest test)
{
    // Tested before the table access, so that k is known to lie within the rows read.
    if (k > table.rows) return false;
    const std::int32_t l = rowNumber(table(0, k));
    // The truncated number is compared: 2.9 in row 2 passes Exact as 2, whereas 3 in row 2 fails
    // Exact but passes Range if nlayer is at least 3. Range also accepts repeated layer numbers.
    return test == LayerTest::Exact ? l == k : l >= 1 && l <= nlayer;
}

void checkLayerRows(const LayerTable& table, std::int32_t nlayer, LayerTest test, const RowLines& layerLines)
{
    for (std::int32_t k = 1; k <= nlayer; ++k) {
        if (!layerRowOk(table, k, nlayer, test)) stopWith(layerLines(k));
    }
}

std::int32_t readGroupCount(CalcAccess& calc, const std::string& type, const Lines& missing)
{
    std::int32_t n = 0;
    calc.complexCount(type, n);
    if (n <= 1) stopWith(missing);
    return n;
}

void requireInitialValues(const LayerTable& table, const std::vector<std::string>& columns, std::int32_t nlayer,
                          const std::string& where)
{
    for (std::size_t c = 0; c < columns.size(); ++c) {
        for (std::int32_t k = 1; k <= nlayer; ++k) {
            // Column 0 holds the layer numbers, so the name columns[c] belongs to table column c +
            // 1.
            const double v = table(c + 1, k);
            // The test is written as "within the limit" because a NaN compares false and so falls
            // through to the stop, as an infinity does.
            if (std::fabs(v) <= kInitialValueMax) continue;
            char value[32];
            std::snprintf(value, sizeof value, "%g", v);
            stopWith({" " + where + ", \"" + columns[c] + "\" of layer" + iw(k, 4) + ": the initial value " + value +
                      " lies beyond +-1e150; no finite state follows from it."});
        }
    }
}

void requireSwitch01(const char* key, std::int32_t value)
{
    if (value != 0 && value != 1) {
        stopWith({std::string(" Key \"") + key + "\" is" + iw(value, 12) + "; it must be 0 or 1."});
    }
}

} // namespace layerflow
