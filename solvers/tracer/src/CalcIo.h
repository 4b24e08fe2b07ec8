#pragma once

// Short forms of the umbolib calls of tracer_solver: names pass with their
// length, error flags are returned (0 = success).

#include <umbolib/umbolib.h>

#include <string>

namespace tracer {

inline int len(const std::string& s) { return static_cast<int>(s.size()); }

// The path of the project file (TracerMain.cpp), which write errors name.
const std::string& projectFilePath();

inline int readInteger(int fid, const std::string& key, int& value)
{
    int ier = 0;
    CG_UMBO_READ_INTEGER_F2C(&fid, key.data(), &value, &ier, len(key));
    return ier;
}

inline int readReal(int fid, const std::string& key, double& value)
{
    int ier = 0;
    CG_UMBO_READ_REAL_F2C(&fid, key.data(), &value, &ier, len(key));
    return ier;
}

inline int readNodeReal(int fid, int mode, int step, const std::string& name, double* values)
{
    int ier = 0;
    if (mode == 2) {
        const int gridId = 1;
        CG_UMBO_READ_SOL_NODE_REAL_WITHGRIDID_F2C(&fid, &gridId, &step, name.data(), values, &ier, len(name));
    } else {
        CG_UMBO_READ_SOL_NODE_REAL_F2C(&fid, &step, name.data(), values, &ier, len(name));
    }
    return ier;
}

inline void writeNodeReal(int fid, const std::string& name, const double* values)
{
    int ier = 0;
    CG_UMBO_WRITE_SOL_NODE_REAL_F2C(&fid, name.data(), values, &ier, len(name));
}

inline void writeCellReal(int fid, const std::string& name, const double* values)
{
    int ier = 0;
    CG_UMBO_WRITE_SOL_CELL_REAL_F2C(&fid, name.data(), values, &ier, len(name));
}

} // namespace tracer
