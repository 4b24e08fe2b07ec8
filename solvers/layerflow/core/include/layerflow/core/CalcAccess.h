#pragma once

// Reads of the calculation file for the solver's readers: thin wrappers
// over the umbolib entry points that pass the key lengths and the shared
// error flag. A read whose key, group or attribute is missing leaves its
// destination unchanged. Column reads go through a buffer sized from the
// series itself, and grid reads through one of the file's grid size, so no
// read writes past what the caller holds.

#include <cstdint>
#include <string>
#include <vector>

namespace layerflow {

class CalcAccess {
public:
    // fid: handle of the open calculation file; ier: the shared error flag.
    CalcAccess(int fid, int& ier) : fid_(fid), ier_(&ier) {}

    int fid() const { return fid_; }
    int& ier() { return *ier_; }

    // Conditions.
    void integer(const std::string& key, std::int32_t& value);
    void real(const std::string& key, double& value);
    // Text value without its trailing blanks; long values are kept whole.
    void text(const std::string& key, std::string& value);
    // Rows of a series; false (rows unchanged) when the series is missing.
    bool functionalSize(const std::string& key, std::int32_t& rows);
    // One column into values[0 ..]: written only when the series has 1 ..
    // capacity rows. Returns the rows of the series (0 when missing).
    std::int32_t functional(const std::string& key, const std::string& column, double* values, std::int32_t capacity);

    // Grouped conditions (group index 1 .. count).
    void complexCount(const std::string& type, std::int32_t& count);
    void complexInteger(const std::string& type, int index, const std::string& item, std::int32_t& value);
    void complexReal(const std::string& type, int index, const std::string& item, double& value);
    void complexText(const std::string& type, int index, const std::string& item, std::string& value);
    bool complexFunctionalSize(const std::string& type, int index, const std::string& item, std::int32_t& rows);
    // Reads a column of at most `capacity` rows into values[0 ..]; a longer
    // or missing series sets the error flag and writes nothing.
    void complexFunctional(const std::string& type, int index, const std::string& item, const std::string& column,
                           double* values, std::int32_t capacity);
    // The column with exactly `rows` entries; entries the file does not give
    // stay 0.
    std::vector<double> complexColumn(const std::string& type, int index, const std::string& item,
                                      const std::string& column, std::int32_t rows);

    // Boundary-condition groups.
    void bcCount(const std::string& type, std::int32_t& count);
    bool bcIndicesSize(const std::string& type, int index, std::int32_t& size);
    // Node numbers of a group; empty when missing.
    std::vector<std::int32_t> bcIndices(const std::string& type, int index);
    void bcInteger(const std::string& type, int index, const std::string& item, std::int32_t& value);
    void bcReal(const std::string& type, int index, const std::string& item, double& value);
    bool bcFunctionalSize(const std::string& type, int index, const std::string& item, std::int32_t& rows);
    void bcFunctional(const std::string& type, int index, const std::string& item, const std::string& column,
                      double* values, std::int32_t capacity);
    std::vector<double> bcColumn(const std::string& type, int index, const std::string& item, const std::string& column,
                                 std::int32_t rows);

    // Grid.
    void nodeCount(std::int32_t& n);
    void cellCount(std::int32_t& n);
    // Node count of the file's grid, 0 when it has none (the error flag is
    // left alone).
    std::int32_t gridNodeCount() const;
    // Coordinates of n nodes (refused when the grid holds another count).
    void coordinates(double* x, double* y, std::int32_t n);
    // Three node numbers per triangle for n triangles.
    void triangles(std::int32_t* nodes, std::int32_t n);
    // Per-node or per-cell attribute into values[0 .. n-1]; refused (values
    // unchanged) when the grid holds another count.
    void nodeGroups(const std::string& key, std::int32_t* values, std::int32_t n);
    void cellGroups(const std::string& key, std::int32_t* values, std::int32_t n);
    void nodeReals(const std::string& key, double* values, std::int32_t n);

private:
    int fid_;
    int* ier_;
};

} // namespace layerflow
