/*
 * Reads a calculation file through umbolib's Fortran-style interface, in which arguments go by
 * address and string lengths follow as extra ints at the end. The methods share the file number
 * fid_ and the status behind ier_, where nonzero means that a read failed. Columns and grid arrays
 * of the file's own length are first read into buffers sized from the file and copied to the
 * caller only when the lengths and the status agree. Callers therefore look at *ier_ or the
 * returned flag before they use a result.
 */
#include "layerflow/core/CalcAccess.h"

#include <umbolib/umbolib.h>

#include <algorithm>
#include <vector>

namespace layerflow {

namespace {

// Text results are read into a field this wide, so that long paths are
// kept whole.
constexpr int kTextField = 4096;

// The interface takes each string's length as an int of its own, so every key, type, item and
// column passed below is paired with a len() in the same order.
int len(const std::string& s) { return static_cast<int>(s.size()); }

// Fortran text is padded with blanks to the field's width. Trailing blanks are cut and leading
// ones stay, so " ab   " gives " ab" and a field of blanks gives an empty string.
std::string trimmed(const std::vector<char>& field)
{
    std::string s(field.begin(), field.end());
    const auto end = s.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : s.substr(0, end + 1);
}

// A negative count becomes 0 here; cast directly, -1 would turn into a huge unsigned size.
std::size_t count(std::int32_t n) { return static_cast<std::size_t>(std::max<std::int32_t>(n, 0)); }

// The first `rows` entries of a column whose series has `fileRows` rows,
// read through a buffer that holds the whole column.
template <typename Read>
std::vector<double> boundedColumn(std::int32_t rows, std::int32_t fileRows, Read read)
{
    // The result has `rows` entries whatever happens. An empty series or a failed read gives
    // zeros, so only the status tells these from real data.
    std::vector<double> out(count(rows), 0.0);
    if (fileRows <= 0) return out;
    // The larger of the two counts serves both cases. With rows 5 and fileRows 3 the read fills
    // three entries, and the copy takes them and two zeros. With rows 3 and fileRows 5 the library
    // still has room for the whole column.
    std::vector<double> buffer(count(std::max(rows, fileRows)) + 1, 0.0);
    if (read(buffer.data()))
        std::copy(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(out.size()), out.begin());
    return out;
}

} // namespace

// Works on an int copy that starts from the caller's value, so a default set beforehand survives a
// key that cannot be read.
void CalcAccess::integer(const std::string& key, std::int32_t& value)
{
    int v = value;
    CG_UMBO_READ_INTEGER_F2C(&fid_, key.c_str(), &v, ier_, len(key));
    if (*ier_ == 0) value = v;
}

void CalcAccess::real(const std::string& key, double& value)
{
    CG_UMBO_READ_REAL_F2C(&fid_, key.c_str(), &value, ier_, len(key));
}

void CalcAccess::text(const std::string& key, std::string& value)
{
    // Starting from blanks lets trimmed() drop whatever part of the field the library leaves
    // unwritten.
    std::vector<char> field(kTextField, ' ');
    CG_UMBO_READ_STRING_F2C(&fid_, key.c_str(), field.data(), ier_, len(key), kTextField);
    if (*ier_ == 0) value = trimmed(field);
}

// On failure `rows` keeps its old value and the result is false; *ier_ holds the library's status.
bool CalcAccess::functionalSize(const std::string& key, std::int32_t& rows)
{
    int n = 0;
    CG_UMBO_READ_FUNCTIONALSIZE_F2C(&fid_, key.c_str(), &n, ier_, len(key));
    if (*ier_ != 0) return false;
    rows = n;
    return true;
}

// Returns the length of the series in the file, even when it exceeds the capacity. With 10 rows
// and capacity 4 nothing is read, `values` stays as it was, *ier_ is still 0 from the size query
// and 10 comes back, so the caller has to compare the result with its capacity.
std::int32_t CalcAccess::functional(const std::string& key, const std::string& column, double* values,
                                    std::int32_t capacity)
{
    std::int32_t rows = 0;
    if (!functionalSize(key, rows)) return 0;
    // The library takes the capacity by address, so the clamped value needs a variable of its own.
    const int cap = std::max(capacity, 0);
    if (rows > 0 && rows <= cap) {
        CG_UMBO_READ_FUNCTIONALWITHNAME_BOUNDED_F2C(&fid_, key.c_str(), column.c_str(), &cap, values, ier_, len(key),
                                                    len(column));
    }
    return rows;
}

// The count keeps the caller's value when the read fails.
void CalcAccess::complexCount(const std::string& type, std::int32_t& count)
{
    int n = count;
    CG_UMBO_READ_COMPLEX_COUNT_F2C(&fid_, type.c_str(), &n, ier_, len(type));
    if (*ier_ == 0) count = n;
}

void CalcAccess::complexInteger(const std::string& type, int index, const std::string& item, std::int32_t& value)
{
    int v = value;
    CG_UMBO_READ_COMPLEX_INTEGER_F2C(&fid_, type.c_str(), &index, item.c_str(), &v, ier_, len(type), len(item));
    if (*ier_ == 0) value = v;
}

void CalcAccess::complexReal(const std::string& type, int index, const std::string& item, double& value)
{
    CG_UMBO_READ_COMPLEX_REAL_F2C(&fid_, type.c_str(), &index, item.c_str(), &value, ier_, len(type), len(item));
}

void CalcAccess::complexText(const std::string& type, int index, const std::string& item, std::string& value)
{
    std::vector<char> field(kTextField, ' ');
    CG_UMBO_READ_COMPLEX_STRING_F2C(&fid_, type.c_str(), &index, item.c_str(), field.data(), ier_, len(type), len(item),
                                    kTextField);
    if (*ier_ == 0) value = trimmed(field);
}

// Column reads use this to size their buffers; `rows` is written only on success.
bool CalcAccess::complexFunctionalSize(const std::string& type, int index, const std::string& item, std::int32_t& rows)
{
    int n = 0;
    CG_UMBO_READ_COMPLEX_FUNCTIONALSIZE_F2C(&fid_, type.c_str(), &index, item.c_str(), &n, ier_, len(type), len(item));
    if (*ier_ != 0) return false;
    rows = n;
    return true;
}

void CalcAccess::complexFunctional(const std::string& type, int index, const std::string& item,
                                   const std::string& column, double* values, std::int32_t capacity)
{
    // The library writes the whole column: check its length first.
    std::int32_t rows = 0;
    // An unreadable size, a negative one and one above the capacity all end as status 1 with
    // `values` untouched. Unlike functional(), this method does not tell the caller how many rows
    // would be needed.
    if (!complexFunctionalSize(type, index, item, rows) || rows < 0 || rows > capacity) {
        *ier_ = 1;
        return;
    }
    const std::vector<double> read = complexColumn(type, index, item, column, rows);
    // complexColumn() returns zeros after a failed read, so without this test they would overwrite
    // the caller's data.
    if (*ier_ == 0) std::copy(read.begin(), read.end(), values);
}

std::vector<double> CalcAccess::complexColumn(const std::string& type, int index, const std::string& item,
                                              const std::string& column, std::int32_t rows)
{
    // Stays 0 when the size cannot be read; boundedColumn() then skips the read and returns zeros,
    // and *ier_ keeps the failure of the size query.
    std::int32_t fileRows = 0;
    complexFunctionalSize(type, index, item, fileRows);
    return boundedColumn(rows, fileRows, [&](double* b) {
        CG_UMBO_READ_COMPLEX_FUNCTIONALWITHNAME_F2C(&fid_, type.c_str(), &index, item.c_str(), column.c_str(), b, ier_,
                                                    len(type), len(item), len(column));
        // Tells boundedColumn() whether the buffer may be copied; after a failure it returns its
        // zeros instead.
        return *ier_ == 0;
    });
}

// This library call has no status argument, so *ier_ is left as it was and the count is copied
// back without a test.
void CalcAccess::bcCount(const std::string& type, std::int32_t& count)
{
    int n = count;
    CG_UMBO_READ_BC_COUNT_F2C(&fid_, type.c_str(), &n, len(type));
    count = n;
}

bool CalcAccess::bcIndicesSize(const std::string& type, int index, std::int32_t& size)
{
    int n = 0;
    CG_UMBO_READ_BC_INDICESSIZE_F2C(&fid_, type.c_str(), &index, &n, ier_, len(type));
    if (*ier_ != 0) return false;
    size = n;
    return true;
}

// An empty list means either that the condition has no nodes or that a read failed; *ier_ tells
// the two apart.
std::vector<std::int32_t> CalcAccess::bcIndices(const std::string& type, int index)
{
    std::int32_t n = 0;
    if (!bcIndicesSize(type, index, n) || n <= 0) return {};
    std::vector<std::int32_t> nodes(static_cast<std::size_t>(n));
    CG_UMBO_READ_BC_INDICES_F2C(&fid_, type.c_str(), &index, nodes.data(), ier_, len(type));
    // A list that was only partly filled is dropped rather than returned.
    if (*ier_ != 0) return {};
    return nodes;
}

void CalcAccess::bcInteger(const std::string& type, int index, const std::string& item, std::int32_t& value)
{
    int v = value;
    CG_UMBO_READ_BC_INTEGER_F2C(&fid_, type.c_str(), &index, item.c_str(), &v, ier_, len(type), len(item));
    if (*ier_ == 0) value = v;
}

void CalcAccess::bcReal(const std::string& type, int index, const std::string& item, double& value)
{
    CG_UMBO_READ_BC_REAL_F2C(&fid_, type.c_str(), &index, item.c_str(), &value, ier_, len(type), len(item));
}

bool CalcAccess::bcFunctionalSize(const std::string& type, int index, const std::string& item, std::int32_t& rows)
{
    int n = 0;
    CG_UMBO_READ_BC_FUNCTIONALSIZE_F2C(&fid_, type.c_str(), &index, item.c_str(), &n, ier_, len(type), len(item));
    if (*ier_ != 0) return false;
    rows = n;
    return true;
}

void CalcAccess::bcFunctional(const std::string& type, int index, const std::string& item, const std::string& column,
                              double* values, std::int32_t capacity)
{
    // The library writes the whole column: check its length first.
    std::int32_t rows = 0;
    // The same contract as complexFunctional(): whatever does not fit gives status 1 and leaves
    // `values` alone.
    if (!bcFunctionalSize(type, index, item, rows) || rows < 0 || rows > capacity) {
        *ier_ = 1;
        return;
    }
    const std::vector<double> read = bcColumn(type, index, item, column, rows);
    if (*ier_ == 0) std::copy(read.begin(), read.end(), values);
}

// Counterpart of complexColumn() for boundary conditions: the result has `rows` entries, with
// zeros past the end of the file's series.
std::vector<double> CalcAccess::bcColumn(const std::string& type, int index, const std::string& item,
                                         const std::string& column, std::int32_t rows)
{
    std::int32_t fileRows = 0;
    bcFunctionalSize(type, index, item, fileRows);
    return boundedColumn(rows, fileRows, [&](double* b) {
        CG_UMBO_READ_BC_FUNCTIONALWITHNAME_F2C(&fid_, type.c_str(), &index, item.c_str(), column.c_str(), b, ier_,
                                               len(type), len(item), len(column));
        return *ier_ == 0;
    });
}

// The node count as the file states it; `n` is kept on failure. The grid reads below query the
// count again themselves and do not rely on this call.
void CalcAccess::nodeCount(std::int32_t& n)
{
    int v = n;
    CG_UMBO_READ_GRID_NODECOUNT_F2C(&fid_, &v, ier_);
    if (*ier_ == 0) n = v;
}

void CalcAccess::cellCount(std::int32_t& n)
{
    int v = n;
    CG_UMBO_READ_GRID_CELLCOUNT_F2C(&fid_, &v, ier_);
    if (*ier_ == 0) n = v;
}

namespace {

// Node or cell count of the file's grid; -1 when it cannot be read.
std::int32_t gridCount(int fid, bool cells)
{
    // The status is local, so a mere count query does not disturb the status that callers share
    // through ier_.
    int n = -1, ier = 0;
    if (cells)
        CG_UMBO_READ_GRID_CELLCOUNT_F2C(&fid, &n, &ier);
    else
        CG_UMBO_READ_GRID_NODECOUNT_F2C(&fid, &n, &ier);
    return ier == 0 ? n : -1;
}

// The grid reads write one entry per node or cell of the file (times
// `per`): the read goes to a buffer of the file's size, and only when that
// equals the caller's count is it copied out.
template <typename T, typename Read>
void readCounted(int fid, bool cells, int per, T* out, std::int32_t n, int& ier, Read read)
{
    const std::int32_t fileCount = gridCount(fid, cells);
    // `out` has room for the caller's count only, so any other count in the file is an error and
    // not a partial read. A count that cannot be read arrives as -1 and fails here too.
    if (fileCount < 0 || fileCount != n) {
        ier = 1;
        return;
    }
    // Widened before multiplying: three entries for each of 800 million cells would not fit 32
    // bits.
    const std::size_t count = static_cast<std::size_t>(fileCount) * static_cast<std::size_t>(per);
    // The spare entry keeps the buffer from being empty when the grid has no nodes or cells.
    std::vector<T> buffer(count + 1);
    read(buffer.data());
    // `ier` refers to the same integer that the read callback sets through ier_, so this tests the
    // outcome of the read just made.
    if (ier == 0) std::copy(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(count), out);
}

} // namespace

// An unreadable count shows as 0, and *ier_ does not change.
std::int32_t CalcAccess::gridNodeCount() const { return std::max(gridCount(fid_, false), 0); }

// The library delivers x and y in one call while readCounted() handles one output, so y gets a
// buffer here. Its size from `n` is enough because the read runs only when the file's count equals
// `n`.
void CalcAccess::coordinates(double* x, double* y, std::int32_t n)
{
    std::vector<double> by(static_cast<std::size_t>(std::max(n, 0)) + 1);
    readCounted(fid_, false, 1, x, n, *ier_,
                [&](double* bx) { CG_UMBO_READ_GRID2D_COORDS_F2C(&fid_, bx, by.data(), ier_); });
    // y follows the same status as x, so after a mismatch or a failed read both arrays keep their
    // contents.
    if (*ier_ == 0) std::copy(by.begin(), by.begin() + std::max(n, 0), y);
}

// `n` counts cells, and `nodes` must have room for three entries per cell.
void CalcAccess::triangles(std::int32_t* nodes, std::int32_t n)
{
    readCounted(fid_, true, 3, nodes, n, *ier_,
                [&](std::int32_t* b) { CG_UMBO_READ_GRID_TRIANGLEELEMENTS_F2C(&fid_, b, ier_); });
}

// `n` must equal the file's node count; otherwise the status is 1 and `values` is unchanged.
// cellGroups() and nodeReals() work the same way with their own counts.
void CalcAccess::nodeGroups(const std::string& key, std::int32_t* values, std::int32_t n)
{
    readCounted(fid_, false, 1, values, n, *ier_,
                [&](std::int32_t* b) { CG_UMBO_READ_GRID_COMPLEX_NODE_F2C(&fid_, key.c_str(), b, ier_, len(key)); });
}

void CalcAccess::cellGroups(const std::string& key, std::int32_t* values, std::int32_t n)
{
    readCounted(fid_, true, 1, values, n, *ier_,
                [&](std::int32_t* b) { CG_UMBO_READ_GRID_COMPLEX_CELL_F2C(&fid_, key.c_str(), b, ier_, len(key)); });
}

void CalcAccess::nodeReals(const std::string& key, double* values, std::int32_t n)
{
    readCounted(fid_, false, 1, values, n, *ier_,
                [&](double* b) { CG_UMBO_READ_GRID_REAL_NODE_F2C(&fid_, key.c_str(), b, ier_, len(key)); });
}

} // namespace layerflow
