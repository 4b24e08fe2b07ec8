#pragma once

// Reads of the calculation file for the inflow and density readers: thin
// wrappers over the umbolib entry points that pass the key lengths and the
// shared error flag. A read whose key, group or attribute is missing leaves
// its destination unchanged. Column reads go through a buffer sized from
// the series itself, so no read writes past what the caller holds.

#include <cstdint>
#include <string>
#include <vector>

namespace layerflow::inflow {

class CalcReads {
public:
    CalcReads(int fid, int& ier) : fid_(fid), ier_(&ier) {}

    // Conditions.
    void integer(const std::string& key, std::int32_t& value);
    void real(const std::string& key, double& value);
    void functionalSize(const std::string& key, std::int32_t& rows);
    // Rows 1 .. min(series rows, capacity) of a column into values[0 ..];
    // returns the rows of the series (0 when missing). A series longer than
    // capacity writes nothing.
    std::int32_t functional(const std::string& key, const std::string& column, double* values,
                            std::int32_t capacity);

    // Grouped conditions (group index 1 .. count).
    void complexCount(const std::string& type, std::int32_t& count);
    void complexInteger(const std::string& type, int index, const std::string& item, std::int32_t& value);
    void complexReal(const std::string& type, int index, const std::string& item, double& value);
    void complexFunctionalSize(const std::string& type, int index, const std::string& item, std::int32_t& rows);
    // The column with exactly `rows` entries; entries the file does not give
    // stay 0.
    std::vector<double> complexColumn(const std::string& type, int index, const std::string& item,
                                      const std::string& column, std::int32_t rows);

    // Boundary-condition groups.
    void bcInteger(const std::string& type, int index, const std::string& item, std::int32_t& value);
    void bcReal(const std::string& type, int index, const std::string& item, double& value);
    void bcFunctionalSize(const std::string& type, int index, const std::string& item, std::int32_t& rows);
    std::vector<double> bcColumn(const std::string& type, int index, const std::string& item,
                                 const std::string& column, std::int32_t rows);

    // Per-node or per-cell group numbers into values[0 .. n-1]; unchanged
    // when the attribute is missing or the grid has another count.
    void nodeGroups(const std::string& key, std::int32_t* values, std::int32_t n);
    void cellGroups(const std::string& key, std::int32_t* values, std::int32_t n);

private:
    int fid_;
    int* ier_;
};

} // namespace layerflow::inflow
