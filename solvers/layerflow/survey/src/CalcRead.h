#pragma once

// Reads of the calculation file used by the survey and reference-section
// steps. A read whose key, group or attribute is missing leaves its
// destination unchanged; the error flag is passed through.

#include <umbolib/umbolib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace layerflow::calc {

inline int len(const std::string& s) { return static_cast<int>(s.size()); }

inline void complexCount(int fid, const std::string& type, std::int32_t& count, int& ier)
{
    int n = count;
    CG_UMBO_READ_COMPLEX_COUNT_F2C(&fid, type.c_str(), &n, &ier, len(type));
    if (ier == 0) count = n;
}

inline void complexInteger(int fid, const std::string& type, int index, const std::string& item, std::int32_t& value,
                           int& ier)
{
    int v = value;
    CG_UMBO_READ_COMPLEX_INTEGER_F2C(&fid, type.c_str(), &index, item.c_str(), &v, &ier, len(type), len(item));
    if (ier == 0) value = v;
}

inline void complexReal(int fid, const std::string& type, int index, const std::string& item, double& value, int& ier)
{
    CG_UMBO_READ_COMPLEX_REAL_F2C(&fid, type.c_str(), &index, item.c_str(), &value, &ier, len(type), len(item));
}

// Text without trailing blanks; the field is wide enough for long paths.
inline void complexText(int fid, const std::string& type, int index, const std::string& item, std::string& value,
                        int& ier)
{
    constexpr int kField = 4096;
    std::vector<char> field(kField, ' ');
    CG_UMBO_READ_COMPLEX_STRING_F2C(&fid, type.c_str(), &index, item.c_str(), field.data(), &ier, len(type),
                                    len(item), kField);
    if (ier != 0) return;
    std::string s(field.begin(), field.end());
    const auto end = s.find_last_not_of(' ');
    value = end == std::string::npos ? std::string() : s.substr(0, end + 1);
}

// Per-node values into values[0 .. n-1] (the file's grid has n nodes).
inline void nodeGroups(int fid, const std::string& key, std::int32_t* values, int& ier)
{
    CG_UMBO_READ_GRID_COMPLEX_NODE_F2C(&fid, key.c_str(), values, &ier, len(key));
}

inline void nodeReals(int fid, const std::string& key, double* values, int& ier)
{
    CG_UMBO_READ_GRID_REAL_NODE_F2C(&fid, key.c_str(), values, &ier, len(key));
}

// Node count of the file's grid (0 when it has none).
inline std::int32_t gridNodes(int fid)
{
    int n = 0, e = 0;
    CG_UMBO_READ_GRID_NODECOUNT_F2C(&fid, &n, &e);
    return e == 0 ? n : 0;
}

} // namespace layerflow::calc
