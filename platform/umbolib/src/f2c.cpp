// Entry points for the solvers: handles, texts with lengths, error flags.
#include "umbolib/umbolib.h"

#include "umbolib/CalcFile.h"

#include "GuardedOpen.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <sys/stat.h>

using namespace umbolib;

namespace {

struct OpenFile {
    std::unique_ptr<CalcFile> file;
    std::string dir;
};

std::map<int, OpenFile>& registry()
{
    static std::map<int, OpenFile> files;
    return files;
}

int nextHandle = 1;

// Files still open when the program ends are closed, so that what they
// hold stays readable.
void closeAll()
{
    for (auto& f : registry()) {
        try {
            f.second.file->close();
        } catch (...) {}
    }
    registry().clear();
}

CalcFile& lookup(const int* fid)
{
    if (!fid) throw Error("no file handle");
    auto it = registry().find(*fid);
    if (it == registry().end()) throw Error("unknown file handle");
    return *it->second.file;
}

// A passed text: up to len characters, cut at a terminator, trailing blanks dropped.
std::string text(const char* p, int len)
{
    if (!p || len <= 0) return {};
    // strnlen stops at a terminator, so a short C text passed with a
    // larger length is not read past its end.
    std::string s(p, ::strnlen(p, std::size_t(len)));
    auto end = s.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : s.substr(0, end + 1);
}

// Fills a text result blank-padded; refuses a value that does not fit.
bool fillText(char* dst, int len, const std::string& v)
{
    if (!dst || len < 0 || v.size() > std::size_t(len)) return false;
    std::memcpy(dst, v.data(), v.size());
    std::memset(dst + v.size(), ' ', std::size_t(len) - v.size());
    return true;
}

template <typename F>
void guarded(int* ier, F f)
{
    int rc = 1;
    try {
        rc = f() ? 0 : 1;
    } catch (...) {
        rc = 1;
    }
    if (ier) *ier = rc;
}

template <typename T>
bool copyOut(const std::vector<T>& v, T* dst)
{
    if (!dst) return false;
    std::copy(v.begin(), v.end(), dst);
    return true;
}

bool readItemInt(const int* fid, const Scope& s, const std::string& item, int* value)
{
    int v = 0;
    if (!value || !lookup(fid).readInteger(s, item, v)) return false;
    *value = v;
    return true;
}

bool readItemReal(const int* fid, const Scope& s, const std::string& item, double* value)
{
    double v = 0;
    if (!value || !lookup(fid).readReal(s, item, v)) return false;
    *value = v;
    return true;
}

bool readItemString(const int* fid, const Scope& s, const std::string& item, char* value, int len)
{
    std::string v;
    return lookup(fid).readString(s, item, v) && fillText(value, len, v);
}

bool readItemSize(const int* fid, const Scope& s, const std::string& item, int* size)
{
    int n = 0;
    if (!size || !lookup(fid).readFunctionalSize(s, item, n)) return false;
    *size = n;
    return true;
}

bool readItemColumn(const int* fid, const Scope& s, const std::string& item, const std::string& column, double* values,
                    long capacity)
{
    std::vector<double> v;
    if (!lookup(fid).readFunctionalColumn(s, item, column, v)) return false;
    if (capacity >= 0 && long(v.size()) > capacity) return false;
    return copyOut(v, values);
}

int index(const int* p) { return p ? *p : 0; }

std::size_t nodeCount(CalcFile& f) { return std::size_t(f.grid().nodeCount); }
std::size_t cellCount(CalcFile& f) { return std::size_t(f.grid().cellCount); }

} // namespace

extern "C" {

// ---- files and control ----

void CG_UMBO_OPEN_F2C(const char* path, const int* mode, int* fid, int* ier, int pathLen)
{
    guarded(ier, [&] {
        if (!mode || !fid) return false;
        if (*mode != UMBO_MODE_READ && *mode != UMBO_MODE_MODIFY) return false;
        std::string p = text(path, pathLen);
        if (p.empty()) return false;
        auto file = std::make_unique<CalcFile>(p, *mode == UMBO_MODE_READ ? OpenMode::Read : OpenMode::Modify);
        static bool hooked = false;
        if (!hooked) {
            registry(); // made before the hook, so it outlives it
            std::atexit(closeAll);
            hooked = true;
        }
        std::error_code ec;
        std::filesystem::path abs = std::filesystem::absolute(p, ec);
        OpenFile of{std::move(file), ec ? std::string(".") : abs.parent_path().string()};
        int h = nextHandle++;
        registry()[h] = std::move(of);
        *fid = h;
        return true;
    });
}

void CG_UMBO_CLOSE_F2C(const int* fid, int* ier)
{
    guarded(ier, [&] {
        auto it = registry().find(index(fid));
        if (it == registry().end()) return false;
        std::unique_ptr<CalcFile> f = std::move(it->second.file);
        registry().erase(it);
        f->close();
        return true;
    });
}

void UMBO_INITOPTION_F2C(const int* option, int* ier)
{
    // Option 1 asks for the stop check; the check is always on.
    guarded(ier, [&] { return option && (*option == 0 || *option == 1); });
}

void UMBO_CHECK_CANCEL_F2C(int* answer)
{
    if (!answer) return;
    bool anyModify = false;
    for (auto& f : registry()) anyModify = anyModify || f.second.file->mode() == OpenMode::Modify;
    int result = 0;
    for (auto& f : registry()) {
        if (anyModify && f.second.file->mode() != OpenMode::Modify) continue;
        struct stat st;
        if (::stat((f.second.dir + "/cancel").c_str(), &st) == 0) {
            result = 1;
            break;
        }
    }
    *answer = result;
}

void CG_UMBO_CHECK_UPDATE_F2C(const int* fid, int* ier)
{
    guarded(ier, [&] {
        lookup(fid).flush();
        return true;
    });
}

// ---- conditions ----

void CG_UMBO_READ_INTEGER_F2C(const int* fid, const char* key, int* value, int* ier, int keyLen)
{
    guarded(ier, [&] { return readItemInt(fid, Scope::top(), text(key, keyLen), value); });
}

void CG_UMBO_READ_REAL_F2C(const int* fid, const char* key, double* value, int* ier, int keyLen)
{
    guarded(ier, [&] { return readItemReal(fid, Scope::top(), text(key, keyLen), value); });
}

void CG_UMBO_READ_STRING_F2C(const int* fid, const char* key, char* value, int* ier, int keyLen, int valueLen)
{
    guarded(ier, [&] { return readItemString(fid, Scope::top(), text(key, keyLen), value, valueLen); });
}

void CG_UMBO_READ_FUNCTIONALSIZE_F2C(const int* fid, const char* key, int* size, int* ier, int keyLen)
{
    guarded(ier, [&] { return readItemSize(fid, Scope::top(), text(key, keyLen), size); });
}

void CG_UMBO_READ_FUNCTIONALWITHNAME_F2C(const int* fid, const char* key, const char* column, double* values, int* ier,
                                         int keyLen, int columnLen)
{
    guarded(ier, [&] {
        return readItemColumn(fid, Scope::top(), text(key, keyLen), text(column, columnLen), values,
                              UMBO_UNSIZED_FUNCTIONAL_ROWS);
    });
}

void CG_UMBO_READ_FUNCTIONALWITHNAME_BOUNDED_F2C(const int* fid, const char* key, const char* column,
                                                 const int* capacity, double* values, int* ier, int keyLen,
                                                 int columnLen)
{
    guarded(ier, [&] {
        if (!capacity || *capacity < 0) return false;
        return readItemColumn(fid, Scope::top(), text(key, keyLen), text(column, columnLen), values, *capacity);
    });
}

// ---- grouped conditions ----

void CG_UMBO_READ_COMPLEX_COUNT_F2C(const int* fid, const char* type, int* count, int* ier, int typeLen)
{
    guarded(ier, [&] {
        int n = 0;
        if (!count || !lookup(fid).complexCount(text(type, typeLen), n)) return false;
        *count = n;
        return true;
    });
}

void CG_UMBO_READ_COMPLEX_INTEGER_F2C(const int* fid, const char* type, const int* idx, const char* item, int* value,
                                      int* ier, int typeLen, int itemLen)
{
    guarded(ier, [&] {
        return readItemInt(fid, Scope::complex(text(type, typeLen), index(idx)), text(item, itemLen), value);
    });
}

void CG_UMBO_READ_COMPLEX_REAL_F2C(const int* fid, const char* type, const int* idx, const char* item, double* value,
                                   int* ier, int typeLen, int itemLen)
{
    guarded(ier, [&] {
        return readItemReal(fid, Scope::complex(text(type, typeLen), index(idx)), text(item, itemLen), value);
    });
}

void CG_UMBO_READ_COMPLEX_STRING_F2C(const int* fid, const char* type, const int* idx, const char* item, char* value,
                                     int* ier, int typeLen, int itemLen, int valueLen)
{
    guarded(ier, [&] {
        return readItemString(fid, Scope::complex(text(type, typeLen), index(idx)), text(item, itemLen), value,
                              valueLen);
    });
}

void CG_UMBO_READ_COMPLEX_FUNCTIONALSIZE_F2C(const int* fid, const char* type, const int* idx, const char* item,
                                             int* size, int* ier, int typeLen, int itemLen)
{
    guarded(ier, [&] {
        return readItemSize(fid, Scope::complex(text(type, typeLen), index(idx)), text(item, itemLen), size);
    });
}

void CG_UMBO_READ_COMPLEX_FUNCTIONALWITHNAME_F2C(const int* fid, const char* type, const int* idx, const char* item,
                                                 const char* column, double* values, int* ier, int typeLen, int itemLen,
                                                 int columnLen)
{
    guarded(ier, [&] {
        return readItemColumn(fid, Scope::complex(text(type, typeLen), index(idx)), text(item, itemLen),
                              text(column, columnLen), values, -1);
    });
}

// ---- boundary conditions ----

void CG_UMBO_READ_BC_COUNT_F2C(const int* fid, const char* type, int* count, int typeLen)
{
    try {
        int n = lookup(fid).bcCount(text(type, typeLen));
        if (count) *count = n;
    } catch (...) {
        // No error flag here: the count stays as it was.
    }
}

void CG_UMBO_READ_BC_INDICESSIZE_F2C(const int* fid, const char* type, const int* idx, int* size, int* ier, int typeLen)
{
    guarded(ier, [&] {
        std::vector<int> nodes;
        if (!size || !lookup(fid).readBcNodes(text(type, typeLen), index(idx), nodes)) return false;
        *size = int(nodes.size());
        return true;
    });
}

void CG_UMBO_READ_BC_INDICES_F2C(const int* fid, const char* type, const int* idx, int* nodes, int* ier, int typeLen)
{
    guarded(ier, [&] {
        std::vector<int> v;
        return lookup(fid).readBcNodes(text(type, typeLen), index(idx), v) && copyOut(v, nodes);
    });
}

void CG_UMBO_READ_BC_INTEGER_F2C(const int* fid, const char* type, const int* idx, const char* item, int* value,
                                 int* ier, int typeLen, int itemLen)
{
    guarded(ier,
            [&] { return readItemInt(fid, Scope::bc(text(type, typeLen), index(idx)), text(item, itemLen), value); });
}

void CG_UMBO_READ_BC_REAL_F2C(const int* fid, const char* type, const int* idx, const char* item, double* value,
                              int* ier, int typeLen, int itemLen)
{
    guarded(ier,
            [&] { return readItemReal(fid, Scope::bc(text(type, typeLen), index(idx)), text(item, itemLen), value); });
}

void CG_UMBO_READ_BC_FUNCTIONALSIZE_F2C(const int* fid, const char* type, const int* idx, const char* item, int* size,
                                        int* ier, int typeLen, int itemLen)
{
    guarded(ier,
            [&] { return readItemSize(fid, Scope::bc(text(type, typeLen), index(idx)), text(item, itemLen), size); });
}

void CG_UMBO_READ_BC_FUNCTIONALWITHNAME_F2C(const int* fid, const char* type, const int* idx, const char* item,
                                            const char* column, double* values, int* ier, int typeLen, int itemLen,
                                            int columnLen)
{
    guarded(ier, [&] {
        return readItemColumn(fid, Scope::bc(text(type, typeLen), index(idx)), text(item, itemLen),
                              text(column, columnLen), values, -1);
    });
}

// ---- grid ----

void CG_UMBO_READ_GRID_NODECOUNT_F2C(const int* fid, int* count, int* ier)
{
    guarded(ier, [&] {
        GridInfo g = lookup(fid).grid();
        if (g.type == GridType::None || !count) return false;
        *count = g.nodeCount;
        return true;
    });
}

void CG_UMBO_READ_GRID_CELLCOUNT_F2C(const int* fid, int* count, int* ier)
{
    guarded(ier, [&] {
        GridInfo g = lookup(fid).grid();
        if (g.type == GridType::None || !count) return false;
        *count = g.cellCount;
        return true;
    });
}

void CG_UMBO_READ_GRID2D_STR_SIZE_F2C(const int* fid, int* ni, int* nj, int* ier)
{
    guarded(ier, [&] {
        GridInfo g = lookup(fid).grid();
        if (g.type != GridType::Structured2D || !ni || !nj) return false;
        *ni = g.ni;
        *nj = g.nj;
        return true;
    });
}

void CG_UMBO_READ_GRID3D_STR_SIZE_F2C(const int* fid, int* ni, int* nj, int* nk, int* ier)
{
    guarded(ier, [&] {
        GridInfo g = lookup(fid).grid();
        if (g.type != GridType::Structured3D || !ni || !nj || !nk) return false;
        *ni = g.ni;
        *nj = g.nj;
        *nk = g.nk;
        return true;
    });
}

void CG_UMBO_READ_GRID2D_COORDS_F2C(const int* fid, double* x, double* y, int* ier)
{
    guarded(ier, [&] {
        std::vector<double> vx, vy;
        if (!x || !y || !lookup(fid).readCoordinates(vx, vy)) return false;
        return copyOut(vx, x) && copyOut(vy, y);
    });
}

void CG_UMBO_READ_GRID_TRIANGLEELEMENTS_F2C(const int* fid, int* nodes, int* ier)
{
    guarded(ier, [&] {
        std::vector<int> v;
        return lookup(fid).readTriangles(v) && copyOut(v, nodes);
    });
}

void CG_UMBO_READ_GRID_COMPLEX_NODE_F2C(const int* fid, const char* key, int* values, int* ier, int keyLen)
{
    guarded(ier, [&] {
        std::vector<int> v;
        return lookup(fid).readGridAttribute(text(key, keyLen), Location::Node, v) && copyOut(v, values);
    });
}

void CG_UMBO_READ_GRID_COMPLEX_CELL_F2C(const int* fid, const char* key, int* values, int* ier, int keyLen)
{
    guarded(ier, [&] {
        std::vector<int> v;
        return lookup(fid).readGridAttribute(text(key, keyLen), Location::Cell, v) && copyOut(v, values);
    });
}

void CG_UMBO_READ_GRID_REAL_NODE_F2C(const int* fid, const char* name, double* values, int* ier, int nameLen)
{
    guarded(ier, [&] {
        std::vector<double> v;
        return lookup(fid).readGridAttribute(text(name, nameLen), Location::Node, v) && copyOut(v, values);
    });
}

void CG_UMBO_READ_GRID_INTEGER_CELL_F2C(const int* fid, const char* name, int* values, int* ier, int nameLen)
{
    guarded(ier, [&] {
        std::vector<int> v;
        return lookup(fid).readGridAttribute(text(name, nameLen), Location::Cell, v) && copyOut(v, values);
    });
}

void CG_UMBO_WRITE_GRID3D_COORDS_F2C(const int* fid, const int* ni, const int* nj, const int* nk, const double* x,
                                     const double* y, const double* z, int* ier)
{
    guarded(ier, [&] {
        if (!ni || !nj || !nk || !x || !y || !z || *ni < 2 || *nj < 2 || *nk < 2) return false;
        std::size_t n = std::size_t(*ni) * std::size_t(*nj) * std::size_t(*nk);
        lookup(fid).writeStructuredGrid3d(*ni, *nj, *nk, std::vector<double>(x, x + n), std::vector<double>(y, y + n),
                                          std::vector<double>(z, z + n));
        return true;
    });
}

// ---- stored solutions ----

void CG_UMBO_READ_SOL_COUNT_F2C(const int* fid, int* count, int* ier)
{
    guarded(ier, [&] {
        if (!count) return false;
        *count = lookup(fid).solutionCount();
        return true;
    });
}

void CG_UMBO_READ_SOL_TIME_F2C(const int* fid, const int* step, double* time, int* ier)
{
    guarded(ier, [&] {
        double t = 0;
        if (!time || !lookup(fid).readSolutionTime(index(step), t)) return false;
        *time = t;
        return true;
    });
}

void CG_UMBO_READ_SOL_NODE_REAL_F2C(const int* fid, const int* step, const char* name, double* values, int* ier,
                                    int nameLen)
{
    guarded(ier, [&] {
        return values && lookup(fid).readSolutionValues(index(step), text(name, nameLen), Location::Node, values);
    });
}

void CG_UMBO_READ_SOL_NODE_REAL_WITHGRIDID_F2C(const int* fid, const int* gridId, const int* step, const char* name,
                                               double* values, int* ier, int nameLen)
{
    guarded(ier, [&] {
        return values &&
               lookup(fid).readSolutionValues(index(step), text(name, nameLen), Location::Node, values, index(gridId));
    });
}

void CG_UMBO_READ_SOL_GRID3D_COORDS_F2C(const int* fid, const int* step, double* x, double* y, double* z, int* ier)
{
    guarded(ier, [&] { return x && y && z && lookup(fid).readSolutionCoordinates(index(step), x, y, z); });
}

void CG_UMBO_READ_SOL_BASEITERATIVE_REAL_F2C(const int* fid, const int* step, const char* name, double* value, int* ier,
                                             int nameLen)
{
    guarded(ier, [&] {
        double v = 0;
        if (!value || !lookup(fid).readBaseIterative(index(step), text(name, nameLen), v)) return false;
        *value = v;
        return true;
    });
}

// ---- writing one solution ----

void CG_UMBO_REMOVE_SOL_AFTER_F2C(const int* fid, const double* time, int* ier)
{
    guarded(ier, [&] {
        if (!time) return false;
        lookup(fid).removeSolutionsAtNextCommit(*time);
        return true;
    });
}

void CG_UMBO_WRITE_SOL_START_F2C(const int* fid, int* ier)
{
    guarded(ier, [&] {
        lookup(fid).startSolution();
        return true;
    });
}

void CG_UMBO_WRITE_SOL_END_F2C(const int* fid, int* ier)
{
    guarded(ier, [&] {
        lookup(fid).endSolution();
        return true;
    });
}

void CG_UMBO_WRITE_SOL_TIME_F2C(const int* fid, const double* time, int* ier)
{
    guarded(ier, [&] {
        if (!time) return false;
        lookup(fid).writeSolutionTime(*time);
        return true;
    });
}

void CG_UMBO_WRITE_SOL_NODE_REAL_F2C(const int* fid, const char* name, const double* values, int* ier, int nameLen)
{
    guarded(ier, [&] {
        CalcFile& f = lookup(fid);
        std::string n = text(name, nameLen);
        if (!values || n.empty()) return false;
        f.writeSolutionValues(n, Location::Node, values, nodeCount(f));
        return true;
    });
}

void CG_UMBO_WRITE_SOL_CELL_REAL_F2C(const int* fid, const char* name, const double* values, int* ier, int nameLen)
{
    guarded(ier, [&] {
        CalcFile& f = lookup(fid);
        std::string n = text(name, nameLen);
        if (!values || n.empty()) return false;
        f.writeSolutionValues(n, Location::Cell, values, cellCount(f));
        return true;
    });
}

void CG_UMBO_WRITE_SOL_GRID3D_COORDS_F2C(const int* fid, const double* x, const double* y, const double* z, int* ier)
{
    guarded(ier, [&] {
        CalcFile& f = lookup(fid);
        if (!x || !y || !z || f.grid().type != GridType::Structured3D) return false;
        f.writeSolutionCoordinates(x, y, z, nodeCount(f));
        return true;
    });
}

void CG_UMBO_WRITE_SOL_BASEITERATIVE_INTEGER_F2C(const int* fid, const char* name, const int* value, int* ier,
                                                 int nameLen)
{
    guarded(ier, [&] {
        if (!value) return false;
        lookup(fid).writeBaseIterative(text(name, nameLen), *value, true);
        return true;
    });
}

void CG_UMBO_WRITE_SOL_BASEITERATIVE_REAL_F2C(const int* fid, const char* name, const double* value, int* ier,
                                              int nameLen)
{
    guarded(ier, [&] {
        if (!value) return false;
        lookup(fid).writeBaseIterative(text(name, nameLen), *value, false);
        return true;
    });
}

// ---- particles ----

void CG_UMBO_WRITE_SOL_PARTICLE_POS2D_F2C(const int* fid, const int* count, const double* x, const double* y, int* ier)
{
    guarded(ier, [&] {
        if (!count || *count < 0 || (*count > 0 && (!x || !y))) return false;
        std::size_t n = std::size_t(*count);
        lookup(fid).writeParticles(std::vector<double>(x, x + n), std::vector<double>(y, y + n));
        return true;
    });
}

void CG_UMBO_WRITE_SOL_PARTICLE_INTEGER_F2C(const int* fid, const char* name, const int* values, int* ier, int nameLen)
{
    guarded(ier, [&] {
        CalcFile& f = lookup(fid);
        std::string n = text(name, nameLen);
        if (n.empty()) return false;
        // The values belong to the set written last; its size is known there.
        std::size_t count = f.lastParticleSetSize();
        if (count > 0 && !values) return false;
        std::vector<double> v(values, values + count);
        f.writeParticleValues(n, v, true);
        return true;
    });
}

void CG_UMBO_WRITE_SOL_PARTICLEGROUP_GROUPBEGIN_F2C(const int* fid, const char* name, int* ier, int nameLen)
{
    guarded(ier, [&] {
        std::string n = text(name, nameLen);
        if (n.empty()) return false;
        lookup(fid).beginParticleGroup(n);
        return true;
    });
}

void CG_UMBO_WRITE_SOL_PARTICLEGROUP_GROUPEND_F2C(const int* fid, int* ier)
{
    guarded(ier, [&] {
        lookup(fid).endParticleGroup();
        return true;
    });
}

void CG_UMBO_WRITE_SOL_PARTICLEGROUP_POS2D_F2C(const int* fid, const double* x, const double* y, int* ier)
{
    guarded(ier, [&] {
        if (!x || !y) return false;
        lookup(fid).addGroupParticle(*x, *y);
        return true;
    });
}

void CG_UMBO_WRITE_SOL_PARTICLEGROUP_INTEGER_F2C(const int* fid, const char* name, const int* value, int* ier,
                                                 int nameLen)
{
    guarded(ier, [&] {
        std::string n = text(name, nameLen);
        if (!value || n.empty()) return false;
        lookup(fid).writeGroupParticleValue(n, *value, true);
        return true;
    });
}

void CG_UMBO_WRITE_SOL_PARTICLEGROUP_REAL_F2C(const int* fid, const char* name, const double* value, int* ier,
                                              int nameLen)
{
    guarded(ier, [&] {
        std::string n = text(name, nameLen);
        if (!value || n.empty()) return false;
        lookup(fid).writeGroupParticleValue(n, *value, false);
        return true;
    });
}

// ---- poly data ----

void CG_UMBO_WRITE_SOL_POLYDATA_GROUPBEGIN_F2C(const int* fid, const char* name, int* ier, int nameLen)
{
    guarded(ier, [&] {
        std::string n = text(name, nameLen);
        if (n.empty()) return false;
        lookup(fid).beginPolyData(n);
        return true;
    });
}

void CG_UMBO_WRITE_SOL_POLYDATA_GROUPEND_F2C(const int* fid, int* ier)
{
    guarded(ier, [&] {
        lookup(fid).endPolyData();
        return true;
    });
}

static bool shape(const int* fid, PolyData::ShapeType type, const int* count, const double* x, const double* y)
{
    if (!count || *count < 1 || !x || !y) return false;
    std::size_t n = std::size_t(*count);
    lookup(fid).addPolyShape(type, std::vector<double>(x, x + n), std::vector<double>(y, y + n));
    return true;
}

void CG_UMBO_WRITE_SOL_POLYDATA_POLYGON_F2C(const int* fid, const int* count, const double* x, const double* y,
                                            int* ier)
{
    guarded(ier, [&] { return shape(fid, PolyData::Polygon, count, x, y); });
}

void CG_UMBO_WRITE_SOL_POLYDATA_POLYLINE_F2C(const int* fid, const int* count, const double* x, const double* y,
                                             int* ier)
{
    guarded(ier, [&] { return shape(fid, PolyData::Polyline, count, x, y); });
}

void CG_UMBO_WRITE_SOL_POLYDATA_INTEGER_F2C(const int* fid, const char* name, const int* value, int* ier, int nameLen)
{
    guarded(ier, [&] {
        std::string n = text(name, nameLen);
        if (!value || n.empty()) return false;
        lookup(fid).writePolyShapeValue(n, *value, true);
        return true;
    });
}

} // extern "C"

void umbolib::openProbed(const std::string& path, int mode, int* fid, int* ier)
{
    const std::string p = text(path.data(), int(path.size()));
    // A writer holds the file before it reads it: the file of another run is
    // refused as such, not read half way through a commit.
    std::shared_ptr<WriteHold> hold;
    std::string why;
    struct stat st;
    if (mode == UMBO_MODE_MODIFY && ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        try {
            hold = holdForWriting(p);
        } catch (const Error& e) {
            why = e.what();
        }
        // The program's own file is read once: in this process, within the
        // bounds the probe's child has.
        if (why.empty())
            why = openGuarded(p, [&] { CG_UMBO_OPEN_F2C(path.data(), &mode, fid, ier, int(path.size())); });
        if (why.empty()) return;
    }
    if (why.empty()) why = probeCalcFile(p);
    if (!why.empty()) {
        std::fprintf(stderr, "%s\n", why.c_str());
        if (ier) *ier = 1;
        return;
    }
    CG_UMBO_OPEN_F2C(path.data(), &mode, fid, ier, int(path.size()));
}

void umbolib::removeEarlierResults(int fid, double time, const std::string& readFrom, int* ier)
{
    guarded(ier, [&] {
        CalcFile& f = lookup(&fid);
        struct stat own, read;
        if (::stat(f.path().c_str(), &own) == 0 && ::stat(readFrom.c_str(), &read) == 0 && own.st_dev == read.st_dev &&
            own.st_ino == read.st_ino)
            return true;
        f.removeSolutionsAtNextCommit(time);
        return true;
    });
}

void umbolib::openProbedForReading(const std::string& path, int* fid, int* ier)
{
    openProbed(path, UMBO_MODE_READ, fid, ier);
}
