/*
 * Turns each read into a call of a umbolib entry point, which takes its arguments by pointer and
 * the string lengths as trailing integers. Single values go straight to the caller or through a
 * local int, while grouped columns and grid attributes are sized first, read into a temporary
 * buffer and copied only if the shared error flag is 0 afterwards. No method tests or clears that
 * flag on entry, so a caller that needs the status of one read must look at it before the next.
 */
#include "CalcReads.h"

#include <umbolib/umbolib.h>

#include <algorithm>

namespace layerflow::inflow {

namespace {

int len(const std::string& s) { return static_cast<int>(s.size()); }

// Clamps negative counts to 0, since -1 converted directly to size_t would ask for an enormous
// vector.
std::size_t count(std::int32_t n) { return static_cast<std::size_t>(std::max<std::int32_t>(n, 0)); }

// The first `rows` entries of a column whose series has `fileRows` rows,
// read through a buffer that holds the whole column.
template <typename Read>
std::vector<double> boundedColumn(std::int32_t rows, std::int32_t fileRows, Read read)
{
    std::vector<double> out(count(rows), 0.0);
    if (fileRows <= 0) return out;
    // Sized for the longer of the two because the read has no capacity argument and delivers the
    // whole series. With rows = 3 and fileRows = 5, five values arrive and three are kept; with
    // rows = 5 and fileRows = 2, the last three stay 0.
    std::vector<double> buffer(count(std::max(rows, fileRows)) + 1, 0.0);
    // A failed read is dropped as a whole, so the result is then all zeros and not a partly filled
    // column.
    if (read(buffer.data())) std::copy(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(out.size()), out.begin());
    return out;
}

} // namespace

void CalcReads::integer(const std::string& key, std::int32_t& value)
{
    // Starting from the caller's value means that a read which writes nothing hands the same value
    // back.
    int v = value;
    CG_UMBO_READ_INTEGER_F2C(&fid_, key.c_str(), &v, ier_, len(key));
    value = v;
}

void CalcReads::real(const std::string& key, double& value)
{
    CG_UMBO_READ_REAL_F2C(&fid_, key.c_str(), &value, ier_, len(key));
}

void CalcReads::functionalSize(const std::string& key, std::int32_t& rows)
{
    int n = rows;
    CG_UMBO_READ_FUNCTIONALSIZE_F2C(&fid_, key.c_str(), &n, ier_, len(key));
    rows = n;
}

std::int32_t CalcReads::functional(const std::string& key, const std::string& column, double* values,
                                   std::int32_t capacity)
{
    // Starts at 0 because functionalSize keeps its argument when the key is missing, and 0 then
    // skips the read.
    std::int32_t rows = 0;
    functionalSize(key, rows);
    const int cap = std::max<std::int32_t>(capacity, 0);
    // The library writes directly into values here, so the length is tested first. With capacity
    // 10 and a series of 12 rows nothing is written but 12 is returned, and the caller has to
    // compare the result with its capacity.
    if (rows > 0 && rows <= cap) {
        CG_UMBO_READ_FUNCTIONALWITHNAME_BOUNDED_F2C(&fid_, key.c_str(), column.c_str(), &cap, values, ier_,
                                                    len(key), len(column));
    }
    return rows;
}

void CalcReads::complexCount(const std::string& type, std::int32_t& n)
{
    int v = n;
    CG_UMBO_READ_COMPLEX_COUNT_F2C(&fid_, type.c_str(), &v, ier_, len(type));
    n = v;
}

void CalcReads::complexInteger(const std::string& type, int index, const std::string& item, std::int32_t& value)
{
    int v = value;
    CG_UMBO_READ_COMPLEX_INTEGER_F2C(&fid_, type.c_str(), &index, item.c_str(), &v, ier_, len(type), len(item));
    value = v;
}

void CalcReads::complexReal(const std::string& type, int index, const std::string& item, double& value)
{
    CG_UMBO_READ_COMPLEX_REAL_F2C(&fid_, type.c_str(), &index, item.c_str(), &value, ier_, len(type), len(item));
}

void CalcReads::complexFunctionalSize(const std::string& type, int index, const std::string& item,
                                      std::int32_t& rows)
{
    int n = rows;
    CG_UMBO_READ_COMPLEX_FUNCTIONALSIZE_F2C(&fid_, type.c_str(), &index, item.c_str(), &n, ier_, len(type),
                                            len(item));
    rows = n;
}

std::vector<double> CalcReads::complexColumn(const std::string& type, int index, const std::string& item,
                                             const std::string& column, std::int32_t rows)
{
    // A missing item leaves this at 0, and boundedColumn then returns zeros without reading. The
    // result alone cannot tell a missing series from one that holds zeros.
    std::int32_t fileRows = 0;
    complexFunctionalSize(type, index, item, fileRows);
    return boundedColumn(rows, fileRows, [&](double* b) {
        CG_UMBO_READ_COMPLEX_FUNCTIONALWITHNAME_F2C(&fid_, type.c_str(), &index, item.c_str(), column.c_str(), b,
                                                    ier_, len(type), len(item), len(column));
        // Looks at the shared flag directly after the read, so it decides whether the buffer is
        // copied.
        return *ier_ == 0;
    });
}

void CalcReads::bcInteger(const std::string& type, int index, const std::string& item, std::int32_t& value)
{
    int v = value;
    CG_UMBO_READ_BC_INTEGER_F2C(&fid_, type.c_str(), &index, item.c_str(), &v, ier_, len(type), len(item));
    value = v;
}

void CalcReads::bcReal(const std::string& type, int index, const std::string& item, double& value)
{
    CG_UMBO_READ_BC_REAL_F2C(&fid_, type.c_str(), &index, item.c_str(), &value, ier_, len(type), len(item));
}

void CalcReads::bcFunctionalSize(const std::string& type, int index, const std::string& item, std::int32_t& rows)
{
    int n = rows;
    CG_UMBO_READ_BC_FUNCTIONALSIZE_F2C(&fid_, type.c_str(), &index, item.c_str(), &n, ier_, len(type), len(item));
    rows = n;
}

std::vector<double> CalcReads::bcColumn(const std::string& type, int index, const std::string& item,
                                        const std::string& column, std::int32_t rows)
{
    std::int32_t fileRows = 0;
    // The size has to come from the same group and item as the column, because it determines the
    // buffer the library fills.
    bcFunctionalSize(type, index, item, fileRows);
    return boundedColumn(rows, fileRows, [&](double* b) {
        CG_UMBO_READ_BC_FUNCTIONALWITHNAME_F2C(&fid_, type.c_str(), &index, item.c_str(), column.c_str(), b, ier_,
                                               len(type), len(item), len(column));
        return *ier_ == 0;
    });
}

namespace {

// Node or cell count of the file's grid; -1 when it cannot be read.
std::int32_t gridCount(int fid, bool cells)
{
    // Uses its own error variable, so a failed count does not show in the shared flag.
    int n = -1, ier = 0;
    if (cells)
        CG_UMBO_READ_GRID_CELLCOUNT_F2C(&fid, &n, &ier);
    else
        CG_UMBO_READ_GRID_NODECOUNT_F2C(&fid, &n, &ier);
    return ier == 0 ? n : -1;
}

} // namespace

void CalcReads::nodeGroups(const std::string& key, std::int32_t* values, std::int32_t n)
{
    const std::int32_t fileCount = gridCount(fid_, false);
    // The attribute read takes no capacity and fills one entry per grid node, so the counts must
    // agree before the buffer is sized from n. The test n <= 0 also catches n = -1, which would
    // otherwise match the failure value of gridCount. Returning here leaves the shared flag as it
    // was, so the caller gets no sign of the mismatch.
    if (fileCount != n || n <= 0) return;
    std::vector<int> buffer(count(n) + 1, 0);
    CG_UMBO_READ_GRID_COMPLEX_NODE_F2C(&fid_, key.c_str(), buffer.data(), ier_, len(key));
    if (*ier_ == 0) std::copy(buffer.begin(), buffer.begin() + n, values);
}

void CalcReads::cellGroups(const std::string& key, std::int32_t* values, std::int32_t n)
{
    const std::int32_t fileCount = gridCount(fid_, true);
    // The same guard as in nodeGroups, against the cell count.
    if (fileCount != n || n <= 0) return;
    std::vector<int> buffer(count(n) + 1, 0);
    CG_UMBO_READ_GRID_COMPLEX_CELL_F2C(&fid_, key.c_str(), buffer.data(), ier_, len(key));
    // Copying only after success keeps the caller's earlier group numbers intact when the
    // attribute cannot be read.
    if (*ier_ == 0) std::copy(buffer.begin(), buffer.begin() + n, values);
}

} // namespace layerflow::inflow
