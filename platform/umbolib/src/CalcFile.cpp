#include "umbolib/CalcFile.h"

#include <cgnslib.h>
#include <cgns_io.h>
#include <hdf5.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <sched.h>
#include <set>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace umbolib {

namespace {

// Node names of the layout (see README.md).
const char* const kGridBase = "umboBase";
const char* const kZone = "umboZone";
const char* const kConditions = "CalculationConditions";
const char* const kComplex = "ComplexConditions";
const char* const kGridConditions = "GridConditions";
const char* const kFullName = "FullName";
const char* const kValue = "Value";
const char* const kBiter = "BaseIterativeData";
const char* const kZiter = "ZoneIterativeData";
const char* const kNodePointers = "FlowSolutionPointers";
const char* const kCellPointers = "FlowSolutionCellPointers";
const char* const kGridPointers = "GridCoordinatesPointers";
const char* const kBaseGrid = "GridCoordinates";
const std::size_t kNameMax = 32;
// Chunk size of the output history arrays (times, pointers, base-iterative
// values), which grow by one row per output.
const std::size_t kHistoryChunkBytes = 1024;
// Metadata cache of a file open for writing (see boundCache).
const std::size_t kMetadataCacheBytes = 64 * 1024;

void check(int rc, const std::string& what)
{
    if (rc != CG_OK) throw Error(what + ": " + cg_get_error());
}

std::string stepName(const char* prefix, int step)
{
    char buf[40];
    std::snprintf(buf, sizeof buf, "%s%06d", prefix, step);
    return buf;
}

// The cell solution of a step carries the name of its vertex solution
// as prefix, which is how VTK's reader pairs them.
std::string cellSolutionName(int step) { return stepName("FlowSolution", step) + "Cell"; }

bool validNodeName(const std::string& s)
{
    return !s.empty() && s.size() <= kNameMax && s.find('/') == std::string::npos && s != "." && s != "..";
}

// Suppresses HDF5's error printing once per process: failures are reported
// through error flags.
void quietHdf5()
{
    static bool done = false;
    if (!done) {
        H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
        done = true;
    }
}

struct Child {
    std::string node; // stored node name
    std::string full; // name the caller uses
    int index = 0;    // 1-based index among its kind
};

enum class ChildKind { UserData, Array };

// Runs a commit so that it ends whole even when the writing process is
// killed during it. A child process that shares the writer's memory (as
// vfork makes it, but on a stack of its own) runs the commit while the
// writer waits for it. A kill of the writer ends only the writer; the child
// goes on to the end of the commit and then ends. Without a child (clone
// refused) the commit runs in the writer. Made for single-threaded writers
// (every solver is): other threads would run on beside the child.
struct WholeRun {
    const std::function<void()>* commit = nullptr;
    std::string failure;
    bool ran = false;
};

int runWholeChild(void* arg)
{
    auto* run = static_cast<WholeRun*>(arg);
    // The child outlives a writer stopped by a signal to its group.
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) ::sigaction(sig, &ignore, nullptr);
    try {
        (*run->commit)();
    } catch (const std::exception& e) {
        run->failure = e.what();
    } catch (...) {
        run->failure = "commit failed";
    }
    run->ran = true;
    // The return ends the child through clone's own exit call: no exit
    // handlers run, and no end-of-program call unwinds the writer's stack
    // (which a sanitizer build would do and warn about).
    return 0;
}

void runWhole(const std::function<void()>& commit)
{
    // The child's stack, made once and kept.
    static const std::size_t kStackBytes = 8 << 20;
    static void* stack = ::mmap(nullptr, kStackBytes, PROT_READ | PROT_WRITE,
                                MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK | MAP_NORESERVE, -1, 0);
    WholeRun run;
    run.commit = &commit;
    pid_t pid = -1;
    if (stack != MAP_FAILED)
        pid = ::clone(runWholeChild, static_cast<char*>(stack) + kStackBytes, CLONE_VM | CLONE_VFORK | SIGCHLD, &run);
    if (pid < 0) {
        commit();
        return;
    }
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {}
    if (!run.ran) throw Error("commit ended early");
    if (!run.failure.empty()) throw Error(run.failure);
}

} // namespace

struct BaseIterArray {
    std::string name;
    std::string node; // stored node name
    bool integer = false;
    std::vector<double> values;
};

// Node name under which full is stored: full itself when it is a valid
// name still free; otherwise cut to 32 characters or marked with "~N". So a
// node whose name differs from its full name has 32 characters or a "~".
template <typename Taken>
std::string storedName(const std::string& full, Taken taken)
{
    if (validNodeName(full) && !taken(full)) return full;
    std::string base = full;
    std::replace(base.begin(), base.end(), '/', '_');
    if (base.empty() || base == "." || base == "..") base = "_";
    if (base.size() >= kNameMax) {
        base.resize(kNameMax);
        if (base != full && !taken(base)) return base;
    }
    for (int k = 1;; ++k) {
        std::string suffix = "~" + std::to_string(k);
        std::string cand = base.substr(0, std::min(base.size(), kNameMax - suffix.size())) + suffix;
        if (!taken(cand)) return cand;
    }
}

bool maybeMapped(const std::string& node) { return node.size() == kNameMax || node.find('~') != std::string::npos; }

// Arrays written into one solution node: name -> stored node name.
struct ArrayNames {
    std::map<std::string, std::string> nodes;

    // Node name for full; exists tells whether it is already written.
    std::string pick(const std::string& full, bool& exists) const
    {
        auto it = nodes.find(full);
        exists = it != nodes.end();
        if (exists) return it->second;
        return storedName(full, [&](const std::string& n) {
            for (auto& kv : nodes)
                if (kv.second == n) return true;
            return false;
        });
    }
};

struct SolutionBuffer {
    int step = 0;
    double time = 0.0;
    bool timeSet = false;
    bool hasCell = false;
    bool hasCoords = false;
    ArrayNames nodeArrays, cellArrays;
    std::map<std::string, std::pair<bool, double>> baseIterative; // name -> (integer, value)
    ParticleSet particles;
    std::size_t lastSetStart = 0; // first particle of the set written last
    std::vector<ParticleSet> groups;
    int openGroup = -1;
    std::vector<PolyData> polys;
    int openPoly = -1;
};

struct CalcFile::Impl {
    std::string path;
    OpenMode mode = OpenMode::Read;
    int fn = -1;

    // Stored solutions.
    std::vector<double> times;
    std::vector<std::string> nodeSols, cellSols, gridPtrs;
    std::vector<BaseIterArray> biter;
    bool hasCellSols = false, hasGridPtrs = false; // some entry named, so the list is kept
    std::optional<SolutionBuffer> current;
    std::optional<GridInfo> gridCache; // of grid 1

    bool isOpen() const { return fn >= 0; }
    void requireOpen() const
    {
        if (fn < 0) throw Error("calculation file is not open");
    }
    void requireWritable() const
    {
        requireOpen();
        if (mode == OpenMode::Read) throw Error("calculation file is open read-only");
    }

    // ---- bases and zone ----
    int findBase(const char* name)
    {
        int n = 0;
        if (cg_nbases(fn, &n) != CG_OK) return 0;
        for (int b = 1; b <= n; ++b) {
            char bname[33];
            int cdim, pdim;
            if (cg_base_read(fn, b, bname, &cdim, &pdim) == CG_OK && name == std::string(bname)) return b;
        }
        return 0;
    }

    // Grid base: ours, or else the first base holding a zone.
    int gridBase()
    {
        int b = findBase(kGridBase);
        if (b) return b;
        int n = 0;
        if (cg_nbases(fn, &n) != CG_OK) return 0;
        for (int i = 1; i <= n; ++i) {
            int nz = 0;
            if (cg_nzones(fn, i, &nz) == CG_OK && nz > 0) return i;
        }
        return 0;
    }

    std::string baseName(int b)
    {
        char bname[33];
        int cdim, pdim;
        check(cg_base_read(fn, b, bname, &cdim, &pdim), "base");
        return bname;
    }

    std::string zoneName(int b, int z)
    {
        char zname[33];
        cgsize_t size[9];
        check(cg_zone_read(fn, b, z, zname, size), "zone");
        return zname;
    }

    std::string zonePath(int z = 1)
    {
        int b = gridBase();
        if (!b) throw Error("the calculation file has no grid");
        int nz = 0;
        cg_nzones(fn, b, &nz);
        if (z < 1 || z > nz) throw Error("the calculation file has no grid " + std::to_string(z));
        return "/" + baseName(b) + "/" + zoneName(b, z);
    }

    // Values carry no units: one data class for the whole base.
    void markDataClass(int b)
    {
        check(cg_goto(fn, b, "end"), "base");
        check(cg_dataclass_write(CGNS_ENUMV(NormalizedByUnknownDimensional)), "data class");
    }

    // The one base: ours, or else the first one; made two-dimensional when
    // the file has none.
    int condBase(bool create)
    {
        int b = findBase(kGridBase);
        if (!b) {
            int n = 0;
            if (cg_nbases(fn, &n) == CG_OK && n > 0) return 1;
        }
        if (!b && create) {
            check(cg_base_write(fn, kGridBase, 2, 2, &b), "base");
            markDataClass(b);
        }
        return b;
    }

    // Zone children written at the node level (newZoneChild): the mid-level
    // library, which reads the node tree when the file opens, does not know
    // them until the file is opened again.
    std::set<std::string> unlisted;
    std::string unlistedParent;

    // Reopens the file when the mid-level library misses nodes.
    void syncTree()
    {
        if (!unlisted.empty()) reopen();
    }

    // Makes path reachable by the mid-level library.
    void syncFor(const std::string& p)
    {
        const std::string& zp = unlistedParent;
        if (unlisted.empty() || p.size() <= zp.size() || p.compare(0, zp.size(), zp) != 0 || p[zp.size()] != '/')
            return;
        std::string child = p.substr(zp.size() + 1);
        if (unlisted.count(child.substr(0, child.find('/')))) syncTree();
    }

    void reopen()
    {
        unlisted.clear();
        commit();
        check(cg_close(fn), "close " + path);
        fn = -1;
        check(cg_open(path.c_str(), CG_MODE_MODIFY, &fn), "open " + path);
        gridCache.reset();
        boundCache();
    }

    // Base ready for a grid of cellDim dimensions, holding no zone.
    int gridBaseFor(int cellDim)
    {
        syncTree();
        int b = condBase(true);
        char bname[33];
        int cdim = 0, pdim = 0;
        check(cg_base_read(fn, b, bname, &cdim, &pdim), "base");
        std::string bp = std::string("/") + bname;
        int nz = 0;
        check(cg_nzones(fn, b, &nz), "zones");
        for (int z = nz; z >= 1; --z) {
            std::string zn = zoneName(b, z);
            goOrThrow(bp);
            check(cg_delete_node(zn.c_str()), "replace grid");
        }
        char iname[33];
        int nsteps = 0;
        if (cg_biter_read(fn, b, iname, &nsteps) == CG_OK) {
            goOrThrow(bp);
            check(cg_delete_node(iname), "replace grid");
        }
        if (cdim != cellDim || pdim != cellDim) {
            // The base keeps its conditions; only its dimensions change.
            int cgio = 0;
            double root = 0, id = 0;
            int dims[2] = {cellDim, cellDim};
            check(cg_get_cgio(fn, &cgio), "base");
            check(cg_root_id(fn, &root), "base");
            if (cgio_get_node_id(cgio, root, bp.c_str(), &id) != CG_OK)
                throw Error("cannot change the dimensions of base " + bp);
            int rc = cgio_write_all_data(cgio, id, dims);
            cgio_release_id(cgio, id);
            if (rc != CG_OK) throw Error("cannot change the dimensions of base " + bp);
            reopen();
            b = condBase(false);
        }
        return b;
    }

    GridInfo gridInfo(int z = 1)
    {
        if (z == 1 && gridCache) return *gridCache;
        GridInfo g = readGridInfo(z);
        if (z == 1) gridCache = g;
        return g;
    }

    GridInfo readGridInfo(int z)
    {
        GridInfo g;
        int b = gridBase();
        if (!b) return g;
        int nz = 0;
        if (cg_nzones(fn, b, &nz) != CG_OK || z < 1 || z > nz) return g;
        char zname[33];
        cgsize_t size[9] = {};
        CGNS_ENUMT(ZoneType_t) zt;
        check(cg_zone_read(fn, b, z, zname, size), "zone");
        check(cg_zone_type(fn, b, z, &zt), "zone type");
        char bname[33];
        int cdim, pdim;
        check(cg_base_read(fn, b, bname, &cdim, &pdim), "base");
        if (zt == CGNS_ENUMV(Unstructured)) {
            g.type = GridType::Unstructured2D;
            g.nodeCount = int(size[0]);
            g.cellCount = int(size[1]);
        } else if (cdim == 2) {
            g.type = GridType::Structured2D;
            g.ni = int(size[0]);
            g.nj = int(size[1]);
            g.nodeCount = g.ni * g.nj;
            g.cellCount = int(size[2] * size[3]);
        } else if (cdim == 3) {
            g.type = GridType::Structured3D;
            g.ni = int(size[0]);
            g.nj = int(size[1]);
            g.nk = int(size[2]);
            g.nodeCount = g.ni * g.nj * g.nk;
            g.cellCount = int(size[3] * size[4] * size[5]);
        }
        return g;
    }

    std::size_t locationCount(Location loc, int z = 1)
    {
        GridInfo g = gridInfo(z);
        if (g.type == GridType::None) throw Error("the calculation file has no grid");
        return std::size_t(loc == Location::Node ? g.nodeCount : g.cellCount);
    }

    // ---- generic nodes below a path ----
    bool go(const std::string& path)
    {
        syncFor(path);
        return cg_gopath(fn, path.c_str()) == CG_OK;
    }

    void goOrThrow(const std::string& path)
    {
        syncFor(path);
        check(cg_gopath(fn, path.c_str()), "path " + path);
    }

    std::string fullNameAt(const std::string& path, const std::string& node)
    {
        if (!go(path)) return node;
        int n = 0;
        if (cg_ndescriptors(&n) != CG_OK) return node;
        for (int i = 1; i <= n; ++i) {
            char dname[33];
            char* text = nullptr;
            if (cg_descriptor_read(i, dname, &text) == CG_OK) {
                std::string t = text ? text : "";
                if (text) cg_free(text);
                if (std::string(dname) == kFullName) return t;
            }
        }
        return node;
    }

    std::vector<Child> children(const std::string& parent, ChildKind kind)
    {
        std::vector<Child> out;
        if (!go(parent)) return out;
        int n = 0;
        if (kind == ChildKind::UserData) {
            if (cg_nuser_data(&n) != CG_OK) return out;
            for (int i = 1; i <= n; ++i) {
                char name[33];
                if (cg_user_data_read(i, name) == CG_OK) out.push_back({name, name, i});
            }
        } else {
            if (cg_narrays(&n) != CG_OK) return out;
            for (int i = 1; i <= n; ++i) {
                char name[33];
                CGNS_ENUMT(DataType_t) type;
                int ndim;
                cgsize_t dims[12];
                if (cg_array_info(i, name, &type, &ndim, dims) == CG_OK) out.push_back({name, name, i});
            }
        }
        for (auto& c : out)
            if (maybeMapped(c.node)) c.full = fullNameAt(parent + "/" + c.node, c.node);
        return out;
    }

    std::optional<Child> findChild(const std::string& parent, const std::string& full, ChildKind kind)
    {
        // A plain name is stored as itself: no need to list the siblings.
        if (kind == ChildKind::UserData && validNodeName(full) && !maybeMapped(full)) {
            if (go(parent + "/" + full)) return Child{full, full, 0};
            return std::nullopt;
        }
        for (auto& c : children(parent, kind))
            if (c.full == full) return c;
        return std::nullopt;
    }

    // Node name under which full is (or will be) stored below parent.
    std::string nameForWrite(const std::string& parent, const std::string& full, ChildKind kind, bool& exists)
    {
        auto list = children(parent, kind);
        for (auto& c : list)
            if (c.full == full) {
                exists = true;
                return c.node;
            }
        exists = false;
        return storedName(full, [&](const std::string& n) {
            return std::any_of(list.begin(), list.end(), [&](const Child& c) { return c.node == n; });
        });
    }

    void markFullName(const std::string& path, const std::string& node, const std::string& full)
    {
        if (node == full) return;
        goOrThrow(path);
        check(cg_descriptor_write(kFullName, full.c_str()), "name of " + full);
    }

    // Creates (or finds) the user-data child for full below parent; returns its path.
    std::string ensureUserData(const std::string& parent, const std::string& full)
    {
        bool exists = false;
        std::string node = nameForWrite(parent, full, ChildKind::UserData, exists);
        if (!exists) {
            goOrThrow(parent);
            check(cg_user_data_write(node.c_str()), "write " + full);
            markFullName(parent + "/" + node, node, full);
        }
        return parent + "/" + node;
    }

    // Replaces the user-data child full below parent by an empty one.
    std::string freshUserData(const std::string& parent, const std::string& full)
    {
        bool exists = false;
        std::string node = nameForWrite(parent, full, ChildKind::UserData, exists);
        goOrThrow(parent);
        if (exists) check(cg_delete_node(node.c_str()), "replace " + full);
        check(cg_user_data_write(node.c_str()), "write " + full);
        markFullName(parent + "/" + node, node, full);
        return parent + "/" + node;
    }

    void writeArray(const std::string& parent, const std::string& full, CGNS_ENUMT(DataType_t) type, int ndim,
                    const cgsize_t* dims, const void* data)
    {
        bool exists = false;
        std::string node = nameForWrite(parent, full, ChildKind::Array, exists);
        goOrThrow(parent);
        if (exists) check(cg_delete_node(node.c_str()), "replace " + full);
        check(cg_array_write(node.c_str(), type, ndim, dims, data), "write " + full);
        markFullName(parent + "/" + node, node, full);
    }

    // Array shape of a node or cell field: structured zones want one
    // extent per direction.
    std::vector<cgsize_t> fieldDims(Location loc)
    {
        GridInfo g = gridInfo();
        int c = loc == Location::Cell ? 1 : 0;
        switch (g.type) {
        case GridType::Structured2D: return {g.ni - c, g.nj - c};
        case GridType::Structured3D: return {g.ni - c, g.nj - c, g.nk - c};
        case GridType::Unstructured2D: return {loc == Location::Node ? g.nodeCount : g.cellCount};
        default: throw Error("the calculation file has no grid");
        }
    }

    void writeDoubles(const std::string& parent, const std::string& full, const double* v, std::size_t n)
    {
        cgsize_t dim = cgsize_t(n);
        writeArray(parent, full, CGNS_ENUMV(RealDouble), 1, &dim, v);
    }

    void writeInts(const std::string& parent, const std::string& full, const int* v, std::size_t n)
    {
        cgsize_t dim = cgsize_t(n);
        writeArray(parent, full, CGNS_ENUMV(Integer), 1, &dim, v);
    }

    void writeNamed(const std::string& parent, const NamedValues& nv)
    {
        if (nv.integer) {
            std::vector<int> iv(nv.values.begin(), nv.values.end());
            writeInts(parent, nv.name, iv.data(), iv.size());
        } else {
            writeDoubles(parent, nv.name, nv.values.data(), nv.values.size());
        }
    }

    struct ArrayInfo {
        int index = 0;
        CGNS_ENUMT(DataType_t) type = CGNS_ENUMV(DataTypeNull);
        std::size_t size = 0;
    };

    std::optional<ArrayInfo> arrayInfo(const std::string& parent, const std::string& full)
    {
        auto c = findChild(parent, full, ChildKind::Array);
        if (!c || !go(parent)) return std::nullopt;
        char name[33];
        ArrayInfo info;
        int ndim = 0;
        cgsize_t dims[12];
        if (cg_array_info(c->index, name, &info.type, &ndim, dims) != CG_OK) return std::nullopt;
        info.index = c->index;
        info.size = 1;
        for (int i = 0; i < ndim; ++i) info.size *= std::size_t(dims[i]);
        return info;
    }

    bool readDoubles(const std::string& parent, const std::string& full, std::vector<double>& out)
    {
        auto info = arrayInfo(parent, full);
        if (!info || info->type == CGNS_ENUMV(Character)) return false;
        std::vector<double> v(info->size);
        if (!go(parent) || cg_array_read_as(info->index, CGNS_ENUMV(RealDouble), v.data()) != CG_OK) return false;
        out.swap(v);
        return true;
    }

    // Reads an array of exactly `count` values into `out` (no copy); false,
    // with `out` untouched, when it is missing, textual or of another size.
    bool readDoublesInto(const std::string& parent, const std::string& full, double* out, std::size_t count)
    {
        auto info = arrayInfo(parent, full);
        if (!out || !info || info->type == CGNS_ENUMV(Character) || info->size != count) return false;
        return go(parent) && cg_array_read_as(info->index, CGNS_ENUMV(RealDouble), out) == CG_OK;
    }

    bool readInts(const std::string& parent, const std::string& full, std::vector<int>& out)
    {
        auto info = arrayInfo(parent, full);
        if (!info || info->type == CGNS_ENUMV(Character)) return false;
        std::vector<int> v(info->size);
        if (!go(parent) || cg_array_read_as(info->index, CGNS_ENUMV(Integer), v.data()) != CG_OK) return false;
        out.swap(v);
        return true;
    }

    std::vector<NamedValues> readAllNamed(const std::string& parent)
    {
        std::vector<NamedValues> out;
        for (auto& c : children(parent, ChildKind::Array)) {
            auto info = arrayInfo(parent, c.full);
            NamedValues nv;
            nv.name = c.full;
            nv.integer = info && (info->type == CGNS_ENUMV(Integer) || info->type == CGNS_ENUMV(LongInteger));
            if (readDoubles(parent, c.full, nv.values)) out.push_back(std::move(nv));
        }
        return out;
    }

    // ---- condition items ----
    std::string scopePath(const Scope& s, bool create)
    {
        if (s.kind == Scope::Kind::Bc) {
            std::string zp = zonePath();
            std::string bc = bcNodeName(s.type, s.index);
            if (!go(zp + "/ZoneBC/" + bc))
                throw Error("no boundary condition " + s.type + " " + std::to_string(s.index));
            return zp + "/ZoneBC/" + bc;
        }
        int b = condBase(create);
        if (!b) throw Error("the calculation file has no conditions");
        std::string root = "/" + baseName(b);
        if (s.kind == Scope::Kind::Top) {
            if (create) return ensureUserData(root, kConditions);
            return root + "/" + kConditions;
        }
        if (s.index < 1) throw Error("group index must be 1 or more");
        std::string groups = create ? ensureUserData(root, kComplex) : root + "/" + kComplex;
        std::string typePath;
        if (create) {
            typePath = ensureUserData(groups, s.type);
        } else {
            auto c = findChild(groups, s.type, ChildKind::UserData);
            if (!c) throw Error("no group " + s.type);
            typePath = groups + "/" + c->node;
        }
        std::string g = "Group" + std::to_string(s.index);
        if (create) {
            // Groups are numbered without gaps.
            int count = int(children(typePath, ChildKind::UserData).size());
            if (s.index > count + 1)
                throw Error("group " + std::to_string(s.index) + " of " + s.type + " written before group " +
                            std::to_string(count + 1));
            return ensureUserData(typePath, g);
        }
        return typePath + "/" + g;
    }

    // Path of an existing item, or nothing.
    std::optional<std::string> itemPath(const Scope& s, const std::string& item)
    {
        try {
            std::string p = scopePath(s, false);
            auto c = findChild(p, item, ChildKind::UserData);
            if (!c) return std::nullopt;
            return p + "/" + c->node;
        } catch (const Error&) {
            return std::nullopt;
        }
    }

    std::string newItem(const Scope& s, const std::string& item)
    {
        requireWritable();
        return freshUserData(scopePath(s, true), item);
    }

    // ---- boundary conditions ----
    static std::string bcNodeName(const std::string& type, int index)
    {
        std::string n = type + "_" + std::to_string(index);
        if (!validNodeName(n)) throw Error("boundary type name too long or invalid: " + type);
        return n;
    }

    // ---- stored solutions ----
    void loadSolutions()
    {
        syncTree();
        times.clear();
        nodeSols.clear();
        cellSols.clear();
        gridPtrs.clear();
        biter.clear();
        hasCellSols = hasGridPtrs = false;
        countOnDisk = 0;
        int b = gridBase();
        if (!b) return;
        char name[33];
        int nsteps = 0;
        if (cg_biter_read(fn, b, name, &nsteps) != CG_OK) return;
        countOnDisk = nsteps;
        std::string bp = "/" + baseName(b) + "/" + name;
        std::vector<double> t;
        if (!readDoubles(bp, "TimeValues", t)) t.assign(std::size_t(nsteps), 0.0);
        t.resize(std::size_t(nsteps), 0.0);
        times = t;
        for (auto& c : children(bp, ChildKind::Array)) {
            if (c.full == "TimeValues" || c.full == "IterationValues") continue;
            auto info = arrayInfo(bp, c.full);
            BaseIterArray a;
            a.name = c.full;
            a.node = c.node;
            a.integer = info && (info->type == CGNS_ENUMV(Integer) || info->type == CGNS_ENUMV(LongInteger));
            readDoubles(bp, c.full, a.values);
            a.values.resize(std::size_t(nsteps), 0.0);
            biter.push_back(std::move(a));
        }
        std::string zp;
        try {
            zp = zonePath();
        } catch (const Error&) {
            return;
        }
        char zname[33];
        std::string zip = zp + "/" + kZiter;
        if (cg_ziter_read(fn, b, 1, zname) == CG_OK) zip = zp + "/" + zname;
        nodeSols = readPointers(zip, kNodePointers, nsteps);
        cellSols = readPointers(zip, kCellPointers, nsteps);
        gridPtrs = readPointers(zip, kGridPointers, nsteps);
        auto named = [](const std::string& x) { return !x.empty(); };
        hasCellSols = std::any_of(cellSols.begin(), cellSols.end(), named);
        hasGridPtrs = std::any_of(gridPtrs.begin(), gridPtrs.end(), named);
        if (nodeSols.empty()) {
            // Without pointers: the vertex solutions in order.
            int ns = 0;
            cg_nsols(fn, b, 1, &ns);
            for (int s = 1; s <= ns; ++s) {
                char sname[33];
                CGNS_ENUMT(GridLocation_t) loc;
                if (cg_sol_info(fn, b, 1, s, sname, &loc) == CG_OK && loc == CGNS_ENUMV(Vertex))
                    nodeSols.push_back(sname);
            }
            nodeSols.resize(std::size_t(nsteps));
        }
    }

    std::vector<std::string> readPointers(const std::string& zip, const char* name, int nsteps)
    {
        std::vector<std::string> out;
        auto info = arrayInfo(zip, name);
        if (!info || info->type != CGNS_ENUMV(Character) || !go(zip)) return out;
        std::vector<char> buf(info->size);
        if (cg_array_read(info->index, buf.data()) != CG_OK) return out;
        for (int s = 0; s < nsteps; ++s) {
            std::string p;
            if ((std::size_t(s) + 1) * 32 <= buf.size()) p.assign(buf.data() + s * 32, 32);
            auto end = p.find_last_not_of(std::string(" \0", 2));
            p = end == std::string::npos ? std::string() : p.substr(0, end + 1);
            if (p == "Null") p.clear();
            out.push_back(p);
        }
        return out;
    }

    // ---- iteration data, written at the node level: the mid-level
    // writers grow slower with every stored solution ----
    struct NodeId {
        int cgio = 0;
        double id = 0;
        NodeId(int c, double i) : cgio(c), id(i) {}
        NodeId(const NodeId&) = delete;
        NodeId& operator=(const NodeId&) = delete;
        ~NodeId() { cgio_release_id(cgio, id); }
    };

    int cgioNum()
    {
        int cgio = 0;
        check(cg_get_cgio(fn, &cgio), "file");
        return cgio;
    }

    std::unique_ptr<NodeId> nodeAt(const std::string& p)
    {
        int cgio = cgioNum();
        double root = 0, id = 0;
        check(cg_root_id(fn, &root), "file");
        if (cgio_get_node_id(cgio, root, p.c_str(), &id) != CG_OK) throw Error("no node " + p);
        return std::make_unique<NodeId>(cgio, id);
    }

    // Child name of parent, made with label when missing.
    std::unique_ptr<NodeId> childNode(const NodeId& parent, const std::string& name, const char* label,
                                      bool* created = nullptr)
    {
        // The node layer reads names and labels as 33-character fields.
        char nameField[33] = {}, labelField[33] = {};
        std::strncpy(nameField, name.c_str(), 32);
        std::strncpy(labelField, label, 32);
        double id = 0;
        bool made = false;
        if (cgio_get_node_id(parent.cgio, parent.id, nameField, &id) != CG_OK) {
            if (cgio_create_node(parent.cgio, parent.id, nameField, &id) != CG_OK)
                throw Error("cannot write node " + name);
            made = true;
        }
        auto n = std::make_unique<NodeId>(parent.cgio, id);
        if (made && cgio_set_label(parent.cgio, id, labelField) != CG_OK) throw Error("cannot write node " + name);
        if (created) *created = made;
        return n;
    }

    // Whether the node already holds data of this type and shape.
    static bool sameShape(const NodeId& n, const char* type, int ndim, const cgsize_t* dims)
    {
        char oldType[CGIO_MAX_DATATYPE_LENGTH + 1] = {};
        int oldNdim = 0;
        cgsize_t oldDims[CGIO_MAX_DIMENSIONS] = {};
        if (cgio_get_data_type(n.cgio, n.id, oldType) != CG_OK || std::strcmp(oldType, type) != 0 ||
            cgio_get_dimensions(n.cgio, n.id, &oldNdim, oldDims) != CG_OK || oldNdim != ndim)
            return false;
        return std::equal(dims, dims + ndim, oldDims);
    }

    void nodeData(const NodeId& n, const char* type, int ndim, const cgsize_t* dims, const void* data)
    {
        // Same shape: written in place, so the old space is not left behind.
        if (!sameShape(n, type, ndim, dims) && cgio_set_dimensions(n.cgio, n.id, type, ndim, dims) != CG_OK)
            throw Error("cannot write node data");
        if (cgio_write_all_data(n.cgio, n.id, data) != CG_OK) throw Error("cannot write node data");
    }

    // The HDF5 group behind a node id (the node layer keeps the group's
    // handle in it); invalid when the file is not HDF5.
    hid_t hdfGroup(double id)
    {
        int fileType = 0;
        if (cg_get_file_type(fn, &fileType) != CG_OK || fileType != CG_FILE_HDF5) return H5I_INVALID_HID;
        hid_t h = 0;
        if (std::isfinite(id) && id >= 1 && id < 9.0e18) {
            h = hid_t(id);
            if (double(h) == id && H5Iget_type(h) == H5I_GROUP) return h;
        }
        static_assert(sizeof(hid_t) == sizeof(double), "node ids hold an HDF5 handle");
        std::memcpy(&h, &id, sizeof h);
        if (H5Iis_valid(h) > 0 && H5Iget_type(h) == H5I_GROUP) return h;
        return H5I_INVALID_HID;
    }

    // A file open for writing keeps its changes in HDF5's metadata cache
    // until the next commit: evictions (which would write changed nodes in
    // place at any time) are off, so the cache grows by the changes of one
    // output. After each commit, when all is clean, it is cut back to
    // kMetadataCacheBytes: every flush walks the whole cache, so a cache
    // that grew with the file would make every output cost more than the
    // one before.
    void boundCache() { setEvictions(false); }

    void trimCache()
    {
        setEvictions(true);
        setEvictions(false);
    }

    // Sets the metadata cache's size and its evictions. Evictions come on
    // with a smaller size than they go off with: the size that falls makes
    // the cache evict (clean entries, after a commit) down to it on its
    // next access, made here.
    void setEvictions(bool on)
    {
        double root = 0;
        if (cg_root_id(fn, &root) != CG_OK) return;
        hid_t g = hdfGroup(root);
        if (g < 0) return;
        Hid file(H5Iget_file_id(g), H5Fclose);
        H5AC_cache_config_t config;
        config.version = H5AC__CURR_CACHE_CONFIG_VERSION;
        if (file < 0 || H5Fget_mdc_config(file, &config) < 0) return;
        config.set_initial_size = true;
        config.initial_size = on ? kMetadataCacheBytes : 2 * kMetadataCacheBytes;
        config.max_size = config.initial_size;
        config.min_size = std::min(config.min_size, kMetadataCacheBytes);
        config.incr_mode = H5C_incr__off;
        config.flash_incr_mode = H5C_flash_incr__off;
        config.decr_mode = H5C_decr__off;
        config.evictions_enabled = on;
        if (H5Fset_mdc_config(file, &config) < 0 || !on) return;
        H5O_info_t info;
        H5Oget_info2(g, &info, H5O_INFO_BASIC);
    }

    struct Hid {
        hid_t h;
        herr_t (*close)(hid_t);
        Hid(hid_t id, herr_t (*c)(hid_t)) : h(id), close(c) {}
        Hid(const Hid&) = delete;
        Hid& operator=(const Hid&) = delete;
        ~Hid()
        {
            if (h >= 0) close(h);
        }
        operator hid_t() const { return h; }
    };

    // Writes a history array whose last dimension (the output) only grows:
    // it lives in a chunked dataset that is extended by the new rows, so
    // each output costs its own bytes instead of a rewrite of the whole
    // history. Earlier rows must equal what the file holds. A node in
    // another form (older files, other type or row size) is made anew.
    // Fills count rows from row first on into out, in the node layer's
    // memory layout.
    using RowFill = std::function<void(std::size_t first, std::size_t count, char* out)>;

    static std::size_t typeSize(const char* type) { return type[0] == 'C' ? 1 : type[1] == '8' ? 8 : 4; }

    void historyData(const NodeId& n, const char* type, int ndim, const cgsize_t* dims, const RowFill& fill)
    {
        static const char* const kData = " data";
        std::size_t rowBytes = typeSize(type);
        for (int i = 0; i + 1 < ndim; ++i) rowBytes *= std::size_t(dims[i]);
        hid_t g = hdfGroup(n.id);
        if (g < 0) {
            std::vector<char> all(rowBytes * std::size_t(dims[ndim - 1]));
            fill(0, std::size_t(dims[ndim - 1]), all.data());
            nodeData(n, type, ndim, dims, all.data());
            return;
        }
        hsize_t hdims[CGIO_MAX_DIMENSIONS], rowElems = 1;
        for (int i = 0; i < ndim; ++i) hdims[i] = hsize_t(dims[ndim - 1 - i]); // HDF5 keeps the last dimension first
        for (int i = 1; i < ndim; ++i) rowElems *= hdims[i];
        const hsize_t rows = hdims[0];

        std::optional<Hid> set;
        hsize_t have = 0;
        if (H5Lexists(g, kData, H5P_DEFAULT) > 0) {
            set.emplace(H5Dopen2(g, kData, H5P_DEFAULT), H5Dclose);
            if (*set >= 0 && !extendable(*set, n, type, ndim, hdims, have))
                set.reset();
            else if (*set < 0)
                set.reset();
        }
        if (!set) {
            // Made by the node layer first (type attribute and all), then
            // turned into an extendible dataset of the same file type.
            if (cgio_set_dimensions(n.cgio, n.id, type, ndim, dims) != CG_OK) throw Error("cannot write node data");
            Hid old(H5Dopen2(g, kData, H5P_DEFAULT), H5Dclose);
            Hid ftype(old >= 0 ? H5Dget_type(old) : -1, H5Tclose);
            if (ftype < 0 || H5Ldelete(g, kData, H5P_DEFAULT) < 0) throw Error("cannot write node data");
            hsize_t maxdims[CGIO_MAX_DIMENSIONS], chunk[CGIO_MAX_DIMENSIONS];
            std::copy(hdims, hdims + ndim, maxdims);
            std::copy(hdims, hdims + ndim, chunk);
            maxdims[0] = H5S_UNLIMITED;
            std::size_t fileRowBytes = std::max<std::size_t>(1, rowElems * H5Tget_size(ftype));
            chunk[0] = std::max<hsize_t>(1, kHistoryChunkBytes / fileRowBytes);
            Hid space(H5Screate_simple(ndim, hdims, maxdims), H5Sclose);
            Hid dcpl(H5Pcreate(H5P_DATASET_CREATE), H5Pclose);
            if (space < 0 || dcpl < 0 || H5Pset_chunk(dcpl, ndim, chunk) < 0) throw Error("cannot write node data");
            set.emplace(H5Dcreate2(g, kData, ftype, space, H5P_DEFAULT, dcpl, H5P_DEFAULT), H5Dclose);
            if (*set < 0) throw Error("cannot write node data");
            have = 0;
        } else if (have > rows) {
            have = 0; // more rows than outputs: cut back and written whole
        }
        if (have != rows && H5Dset_extent(*set, hdims) < 0) throw Error("cannot write node data");
        if (have == rows) return;
        Hid ftype(H5Dget_type(*set), H5Tclose);
        Hid mtype(ftype >= 0 ? H5Tget_native_type(ftype, H5T_DIR_ASCEND) : -1, H5Tclose);
        Hid fspace(H5Dget_space(*set), H5Sclose);
        hsize_t start[CGIO_MAX_DIMENSIONS] = {}, count[CGIO_MAX_DIMENSIONS];
        std::copy(hdims, hdims + ndim, count);
        start[0] = have;
        count[0] = rows - have;
        Hid mspace(H5Screate_simple(ndim, count, nullptr), H5Sclose);
        if (mtype < 0 || fspace < 0 || mspace < 0 ||
            H5Sselect_hyperslab(fspace, H5S_SELECT_SET, start, nullptr, count, nullptr) < 0)
            throw Error("cannot write node data");
        if (H5Tget_size(mtype) * rowElems != rowBytes) throw Error("cannot write node data");
        std::vector<char> rowsOut(rowBytes * std::size_t(rows - have));
        fill(std::size_t(have), std::size_t(rows - have), rowsOut.data());
        if (H5Dwrite(*set, mtype, mspace, fspace, H5P_DEFAULT, rowsOut.data()) < 0)
            throw Error("cannot write node data");
    }

    // Whether set is an extendible history dataset of this type and row
    // shape; have receives its row count.
    static bool extendable(hid_t set, const NodeId& n, const char* type, int ndim, const hsize_t* hdims, hsize_t& have)
    {
        char oldType[CGIO_MAX_DATATYPE_LENGTH + 1] = {};
        if (cgio_get_data_type(n.cgio, n.id, oldType) != CG_OK || std::strcmp(oldType, type) != 0) return false;
        Hid dcpl(H5Dget_create_plist(set), H5Pclose);
        if (dcpl < 0 || H5Pget_layout(dcpl) != H5D_CHUNKED) return false;
        Hid space(H5Dget_space(set), H5Sclose);
        if (space < 0 || H5Sget_simple_extent_ndims(space) != ndim) return false;
        hsize_t cur[CGIO_MAX_DIMENSIONS], maxdims[CGIO_MAX_DIMENSIONS];
        if (H5Sget_simple_extent_dims(space, cur, maxdims) < 0 || maxdims[0] != H5S_UNLIMITED) return false;
        for (int i = 1; i < ndim; ++i)
            if (cur[i] != hdims[i]) return false;
        have = cur[0];
        return true;
    }

    void nodeText(const NodeId& n, const std::string& text)
    {
        cgsize_t dim = cgsize_t(text.size());
        nodeData(n, "C1", 1, &dim, text.data());
    }

    // Writes one real array child of parent (replacing one of that name),
    // with its full name when the node name differs.
    void nodeArray(const NodeId& parent, const std::string& node, const std::string& full,
                   const std::vector<cgsize_t>& dims, const double* values)
    {
        char nameField[33] = {};
        std::strncpy(nameField, node.c_str(), 32);
        double old = 0;
        if (cgio_get_node_id(parent.cgio, parent.id, nameField, &old) == CG_OK &&
            cgio_delete_node(parent.cgio, parent.id, old) != CG_OK)
            throw Error("cannot replace " + full);
        auto n = childNode(parent, node, "DataArray_t");
        nodeData(*n, "R8", int(dims.size()), dims.data(), values);
        if (node != full) nodeText(*childNode(*n, kFullName, "Descriptor_t"), full);
    }

    static void textAttribute(hid_t obj, const char* name, const char* text, std::size_t size)
    {
        std::vector<char> buf(size, '\0');
        std::strncpy(buf.data(), text, size - 1);
        Hid type(H5Tcopy(H5T_C_S1), H5Tclose);
        Hid space(H5Screate(H5S_SCALAR), H5Sclose);
        if (type < 0 || space < 0 || H5Tset_size(type, size) < 0) throw Error("cannot write node " + std::string(text));
        Hid attr(H5Acreate2(obj, name, type, space, H5P_DEFAULT, H5P_DEFAULT), H5Aclose);
        if (attr < 0 || H5Awrite(attr, type, buf.data()) < 0) throw Error("cannot write node " + std::string(text));
    }

    // Adds an empty child of the zone at path zp, in the form the node layer
    // gives its nodes. The node layer's own create looks through all of the
    // zone's children first, which grows with every output; the name is
    // free here (dropLeftover ran), so an HDF5 group is made directly. The
    // mid-level library learns of the node when the file is next opened.
    std::unique_ptr<NodeId> newZoneChild(const std::string& zp, const std::string& name, const char* label)
    {
        auto zone = nodeAt(zp);
        hid_t g = hdfGroup(zone->id);
        if (g < 0) {
            bool created = false;
            childNode(*zone, name, label, &created);
            if (!created) throw Error("cannot write node " + name);
            unlisted.insert(name);
            unlistedParent = zp;
        } else {
            if (H5Lexists(g, name.c_str(), H5P_DEFAULT) != 0) throw Error("cannot write node " + name);
            int flags = 1;
            if (H5Aexists(g, "flags") > 0) {
                Hid a(H5Aopen(g, "flags", H5P_DEFAULT), H5Aclose);
                if (a < 0 || H5Aread(a, H5T_NATIVE_INT, &flags) < 0) flags = 1;
            }
            // The zone's creation settings, taken one by one: its whole
            // property list would carry its own link count into the child.
            Hid parentPlist(H5Gget_create_plist(g), H5Pclose);
            Hid gcpl(H5Pcreate(H5P_GROUP_CREATE), H5Pclose);
            unsigned linkOrder = 0, attrOrder = 0;
            if (parentPlist < 0 || gcpl < 0 || H5Pget_link_creation_order(parentPlist, &linkOrder) < 0 ||
                H5Pget_attr_creation_order(parentPlist, &attrOrder) < 0 ||
                H5Pset_link_creation_order(gcpl, linkOrder) < 0 || H5Pset_attr_creation_order(gcpl, attrOrder) < 0)
                throw Error("cannot write node " + name);
            Hid child(H5Gcreate2(g, name.c_str(), H5P_DEFAULT, gcpl, H5P_DEFAULT), H5Gclose);
            if (child < 0) throw Error("cannot write node " + name);
            unlisted.insert(name);
            unlistedParent = zp;
            textAttribute(child, "name", name.c_str(), 33);
            textAttribute(child, "label", label, 33);
            textAttribute(child, "type", "MT", 3);
            hsize_t one = 1;
            Hid space(H5Screate_simple(1, &one, nullptr), H5Sclose);
            Hid attr(space < 0 ? -1 : H5Acreate2(child, "flags", H5T_STD_I32LE, space, H5P_DEFAULT, H5P_DEFAULT),
                     H5Aclose);
            if (attr < 0 || H5Awrite(attr, H5T_NATIVE_INT, &flags) < 0) throw Error("cannot write node " + name);
        }
        char nameField[33] = {};
        std::strncpy(nameField, name.c_str(), 32);
        double id = 0;
        if (cgio_get_node_id(zone->cgio, zone->id, nameField, &id) != CG_OK) throw Error("cannot write node " + name);
        return std::make_unique<NodeId>(zone->cgio, id);
    }

    // Solution names, 32 characters a row; empty entries become blank.
    void pointerNode(const NodeId& ziter, const char* name, const std::vector<std::string>& ptrs, const char* blank)
    {
        cgsize_t dims[2] = {32, cgsize_t(ptrs.size())};
        auto n = childNode(ziter, name, "DataArray_t");
        historyData(*n, "C1", 2, dims, [&](std::size_t first, std::size_t count, char* out) {
            std::memset(out, ' ', count * 32);
            for (std::size_t s = 0; s < count; ++s) {
                const std::string& p = ptrs[first + s];
                const char* text = p.empty() ? blank : p.c_str();
                std::memcpy(out + s * 32, text, std::min<std::size_t>(32, std::strlen(text)));
            }
        });
    }

    void writeIterationData()
    {
        int b = gridBase();
        std::string bp = "/" + baseName(b);
        auto base = nodeAt(bp);
        int n = int(times.size());
        cgsize_t one = 1, dn = cgsize_t(n);
        auto bi = childNode(*base, kBiter, "BaseIterativeData_t");
        // The count that makes the new rows visible goes in with the commit.
        if (!sameShape(*bi, "I4", 1, &one)) nodeData(*bi, "I4", 1, &one, &countOnDisk);
        auto tv = childNode(*bi, "TimeValues", "DataArray_t");
        historyData(*tv, "R8", 1, &dn, [&](std::size_t first, std::size_t count, char* out) {
            std::memcpy(out, times.data() + first, count * sizeof(double));
        });
        for (auto& a : biter) {
            bool created = false;
            auto an = childNode(*bi, a.node, "DataArray_t", &created);
            if (a.integer) {
                historyData(*an, "I4", 1, &dn, [&](std::size_t first, std::size_t count, char* out) {
                    for (std::size_t k = 0; k < count; ++k) {
                        int v = int(a.values[first + k]);
                        std::memcpy(out + k * sizeof v, &v, sizeof v);
                    }
                });
            } else {
                historyData(*an, "R8", 1, &dn, [&](std::size_t first, std::size_t count, char* out) {
                    std::memcpy(out, a.values.data() + first, count * sizeof(double));
                });
            }
            if (created && a.node != a.name) nodeText(*childNode(*an, kFullName, "Descriptor_t"), a.name);
        }
        bool created = false;
        auto sim = childNode(*base, "SimulationType", "SimulationType_t", &created);
        if (created) nodeText(*sim, "TimeAccurate");

        auto zone = nodeAt(zonePath());
        auto zi = childNode(*zone, kZiter, "ZoneIterativeData_t");
        pointerNode(*zi, kNodePointers, nodeSols, "Null");
        // Once a step names one, the list is written at every step.
        hasCellSols = hasCellSols || (!cellSols.empty() && !cellSols.back().empty());
        if (hasCellSols) pointerNode(*zi, kCellPointers, cellSols, "Null");
        hasGridPtrs = hasGridPtrs || (!gridPtrs.empty() && !gridPtrs.back().empty());
        if (hasGridPtrs) pointerNode(*zi, kGridPointers, gridPtrs, kBaseGrid);
    }

    // ---- commits ----
    // A commit makes everything written since the last one part of the
    // file at once. Until then the file on disk stays as the last commit
    // left it: HDF5 keeps changed nodes in its metadata cache (see
    // boundCache); raw data goes to new space or past the visible end of the
    // history arrays; the output count, the one value written in place, is
    // held back (writeIterationData). The commit writes the count and
    // flushes: many writes in place, which runWhole carries to their end
    // when the writer is killed among them.
    int countOnDisk = 0; // the output count as the last commit left it

    void commit()
    {
        if (fn < 0 || mode == OpenMode::Read) return;
        runWhole([this] { commitNow(); });
        trimCache();
    }

    void commitNow()
    {
        int n = int(times.size());
        if (n != countOnDisk) {
            cgsize_t one = 1;
            nodeData(*nodeAt("/" + baseName(gridBase()) + "/" + kBiter), "I4", 1, &one, &n);
            countOnDisk = n;
        }
        int cgio = 0;
        check(cg_get_cgio(fn, &cgio), "flush");
        if (cgio_flush_to_disk(cgio) != CG_OK) throw Error("flush failed: " + path);
    }

    // Removes what a run that ended inside a solution left of it.
    void dropLeftover(const std::string& parent, const std::string& name)
    {
        if (go(parent + "/" + name)) {
            goOrThrow(parent);
            check(cg_delete_node(name.c_str()), "replace " + name);
        }
    }

    bool stepValid(int step) const { return step >= 1 && std::size_t(step) <= times.size(); }

    std::string solutionPath(int step, Location loc, int z = 1)
    {
        if (!stepValid(step)) return {};
        const auto& names = loc == Location::Node ? nodeSols : cellSols;
        std::string n = std::size_t(step) <= names.size() ? names[std::size_t(step) - 1] : std::string();
        if (n.empty()) return {};
        return zonePath(z) + "/" + n;
    }
};

// ---------------------------------------------------------------------------

CalcFile::CalcFile(const std::string& path, OpenMode mode) : d(std::make_unique<Impl>())
{
    quietHdf5();
    // The host reads results while the solver still writes them: HDF5's
    // file lock would keep it out. A setting from outside is left alone.
    ::setenv("HDF5_USE_FILE_LOCKING", "FALSE", 0);
    d->path = path;
    d->mode = mode;
    int cgmode = CG_MODE_READ;
    if (mode == OpenMode::Create) {
        cgmode = CG_MODE_WRITE;
        check(cg_set_file_type(CG_FILE_HDF5), "file type");
    } else {
        struct stat st;
        if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) throw Error("no such calculation file: " + path);
        int type = 0;
        if (cg_is_cgns(path.c_str(), &type) != CG_OK) throw Error("not a CGNS file: " + path);
        cgmode = mode == OpenMode::Modify ? CG_MODE_MODIFY : CG_MODE_READ;
    }
    int fn = -1;
    if (cgmode == CG_MODE_WRITE) {
        // A new file is made empty, then opened for reading and writing.
        check(cg_open(path.c_str(), CG_MODE_WRITE, &fn), "create " + path);
        check(cg_close(fn), "create " + path);
        cgmode = CG_MODE_MODIFY;
    }
    check(cg_open(path.c_str(), cgmode, &fn), "open " + path);
    d->fn = fn;
    if (cgmode == CG_MODE_MODIFY) d->boundCache();
    try {
        d->loadSolutions();
    } catch (const Error&) {
        d->times.clear();
    }
}

CalcFile::~CalcFile()
{
    try {
        close();
    } catch (...) {}
}

void CalcFile::close()
{
    if (!d->isOpen()) return;
    std::string err;
    if (d->current) {
        try {
            endSolution();
        } catch (const Error& e) {
            err = e.what();
        }
    }
    try {
        d->commit();
    } catch (const Error& e) {
        if (err.empty()) err = e.what();
    }
    int rc = cg_close(d->fn);
    d->fn = -1;
    if (rc != CG_OK) throw Error(std::string("close: ") + cg_get_error());
    if (!err.empty()) throw Error(err);
}

void CalcFile::flush()
{
    d->requireOpen();
    if (d->mode == OpenMode::Read) return;
    d->commit();
}

const std::string& CalcFile::path() const { return d->path; }
OpenMode CalcFile::mode() const { return d->mode; }

// ---- conditions ----

void CalcFile::writeInteger(const Scope& scope, const std::string& item, int value)
{
    std::string p = d->newItem(scope, item);
    d->writeInts(p, kValue, &value, 1);
}

void CalcFile::writeReal(const Scope& scope, const std::string& item, double value)
{
    std::string p = d->newItem(scope, item);
    d->writeDoubles(p, kValue, &value, 1);
}

void CalcFile::writeString(const Scope& scope, const std::string& item, const std::string& value)
{
    std::string p = d->newItem(scope, item);
    // Empty text is stored as one blank: CGNS has no zero-length arrays.
    std::string v = value.empty() ? std::string(" ") : value;
    cgsize_t dim = cgsize_t(v.size());
    d->writeArray(p, kValue, CGNS_ENUMV(Character), 1, &dim, v.data());
}

void CalcFile::writeFunctional(const Scope& scope, const std::string& item, const Columns& columns)
{
    if (columns.empty()) throw Error("series " + item + " has no column");
    std::size_t rows = columns.front().second.size();
    if (rows == 0) throw Error("series " + item + " has no row");
    for (auto& c : columns)
        if (c.second.size() != rows) throw Error("columns of series " + item + " differ in length");
    std::string p = d->newItem(scope, item);
    for (auto& c : columns) d->writeDoubles(p, c.first, c.second.data(), rows);
}

bool CalcFile::readInteger(const Scope& scope, const std::string& item, int& value)
{
    d->requireOpen();
    auto p = d->itemPath(scope, item);
    std::vector<int> v;
    if (!p || !d->readInts(*p, kValue, v) || v.size() != 1) return false;
    value = v[0];
    return true;
}

bool CalcFile::readReal(const Scope& scope, const std::string& item, double& value)
{
    d->requireOpen();
    auto p = d->itemPath(scope, item);
    std::vector<double> v;
    if (!p || !d->readDoubles(*p, kValue, v) || v.size() != 1) return false;
    value = v[0];
    return true;
}

bool CalcFile::readString(const Scope& scope, const std::string& item, std::string& value)
{
    d->requireOpen();
    auto p = d->itemPath(scope, item);
    if (!p) return false;
    auto info = d->arrayInfo(*p, kValue);
    if (!info || info->type != CGNS_ENUMV(Character) || !d->go(*p)) return false;
    std::string buf(info->size, ' ');
    if (cg_array_read(info->index, &buf[0]) != CG_OK) return false;
    auto end = buf.find_last_not_of(std::string(" \0", 2));
    value = end == std::string::npos ? std::string() : buf.substr(0, end + 1);
    return true;
}

bool CalcFile::readFunctionalSize(const Scope& scope, const std::string& item, int& rows)
{
    d->requireOpen();
    auto p = d->itemPath(scope, item);
    if (!p) return false;
    auto cols = d->children(*p, ChildKind::Array);
    if (cols.empty()) return false;
    auto info = d->arrayInfo(*p, cols.front().full);
    if (!info) return false;
    rows = int(info->size);
    return true;
}

bool CalcFile::readFunctionalColumn(const Scope& scope, const std::string& item, const std::string& column,
                                    std::vector<double>& values)
{
    d->requireOpen();
    auto p = d->itemPath(scope, item);
    return p && d->readDoubles(*p, column, values);
}

bool CalcFile::complexCount(const std::string& type, int& count)
{
    d->requireOpen();
    int b = d->condBase(false);
    if (!b) return false;
    std::string groups = "/" + d->baseName(b) + "/" + kComplex;
    auto c = d->findChild(groups, type, ChildKind::UserData);
    if (!c) return false;
    count = int(d->children(groups + "/" + c->node, ChildKind::UserData).size());
    return true;
}

// ---- boundary conditions ----

void CalcFile::writeBcNodes(const std::string& type, int index, const std::vector<int>& nodes)
{
    d->requireWritable();
    if (index < 1 || index > bcCount(type) + 1)
        throw Error("boundary group " + std::to_string(index) + " of " + type + " out of order");
    if (nodes.empty()) throw Error("boundary group " + std::to_string(index) + " of " + type + " has no node");
    GridInfo g = d->gridInfo();
    if (g.type == GridType::None) throw Error("boundary conditions need a grid");
    std::vector<cgsize_t> pnts;
    int idim = g.type == GridType::Unstructured2D ? 1 : (g.type == GridType::Structured2D ? 2 : 3);
    for (int n : nodes) {
        if (n < 1 || n > g.nodeCount) throw Error("boundary node " + std::to_string(n) + " outside the grid");
        if (idim == 1) {
            pnts.push_back(n);
        } else {
            int k = n - 1;
            pnts.push_back(k % g.ni + 1);
            pnts.push_back((k / g.ni) % g.nj + 1);
            if (idim == 3) pnts.push_back(k / (g.ni * g.nj) + 1);
        }
    }
    int b = d->gridBase();
    std::string name = Impl::bcNodeName(type, index);
    std::string zbc = d->zonePath() + "/ZoneBC";
    if (d->go(zbc + "/" + name)) {
        d->goOrThrow(zbc);
        check(cg_delete_node(name.c_str()), "replace boundary " + name);
    }
    int bc = 0;
    check(cg_boco_write(d->fn, b, 1, name.c_str(), CGNS_ENUMV(BCTypeUserDefined), CGNS_ENUMV(PointList),
                        cgsize_t(nodes.size()), pnts.data(), &bc),
          "boundary " + name);
}

bool CalcFile::readBcNodes(const std::string& type, int index, std::vector<int>& nodes)
{
    d->requireOpen();
    int b = d->gridBase();
    if (!b || index < 1) return false;
    GridInfo g = d->gridInfo();
    int n = 0;
    if (cg_nbocos(d->fn, b, 1, &n) != CG_OK) return false;
    std::string want;
    try {
        want = Impl::bcNodeName(type, index);
    } catch (const Error&) {
        return false;
    }
    for (int bc = 1; bc <= n; ++bc) {
        char name[33];
        CGNS_ENUMT(BCType_t) bct;
        CGNS_ENUMT(PointSetType_t) pst;
        cgsize_t npnts = 0, normalListSize = 0;
        int normalIndex[3];
        CGNS_ENUMT(DataType_t) ndt;
        int ndataset = 0;
        if (cg_boco_info(d->fn, b, 1, bc, name, &bct, &pst, &npnts, normalIndex, &normalListSize, &ndt, &ndataset) !=
                CG_OK ||
            want != name)
            continue;
        if (pst != CGNS_ENUMV(PointList)) return false;
        int idim = g.type == GridType::Unstructured2D ? 1 : (g.type == GridType::Structured2D ? 2 : 3);
        std::vector<cgsize_t> pnts(std::size_t(npnts) * std::size_t(idim));
        if (cg_boco_read(d->fn, b, 1, bc, pnts.data(), nullptr) != CG_OK) return false;
        std::vector<int> out;
        for (cgsize_t i = 0; i < npnts; ++i) {
            const cgsize_t* p = &pnts[std::size_t(i) * std::size_t(idim)];
            if (idim == 1)
                out.push_back(int(p[0]));
            else if (idim == 2)
                out.push_back(int((p[1] - 1) * g.ni + p[0]));
            else
                out.push_back(int(((p[2] - 1) * g.nj + (p[1] - 1)) * g.ni + p[0]));
        }
        nodes.swap(out);
        return true;
    }
    return false;
}

int CalcFile::bcCount(const std::string& type)
{
    d->requireOpen();
    int b = d->gridBase();
    int n = 0;
    if (!b || cg_nbocos(d->fn, b, 1, &n) != CG_OK) return 0;
    std::map<int, bool> seen;
    std::string prefix = type + "_";
    for (int bc = 1; bc <= n; ++bc) {
        char name[33];
        CGNS_ENUMT(BCType_t) bct;
        CGNS_ENUMT(PointSetType_t) pst;
        cgsize_t npnts, nls;
        int ni[3], nds;
        CGNS_ENUMT(DataType_t) ndt;
        if (cg_boco_info(d->fn, b, 1, bc, name, &bct, &pst, &npnts, ni, &nls, &ndt, &nds) != CG_OK) continue;
        std::string s = name;
        if (s.compare(0, prefix.size(), prefix) != 0) continue;
        std::string num = s.substr(prefix.size());
        if (num.empty() || num.find_first_not_of("0123456789") != std::string::npos) continue;
        seen[std::atoi(num.c_str())] = true;
    }
    // Groups count from 1 without gaps.
    int count = 0;
    while (seen.count(count + 1)) ++count;
    return count;
}

// ---- grid ----

namespace {

void requireSize(std::size_t have, std::size_t want, const char* what)
{
    if (have != want)
        throw Error(std::string(what) + ": " + std::to_string(have) + " values where " + std::to_string(want) +
                    " are needed");
}

} // namespace

static int prepareGridBase(CalcFile::Impl& d, int cellDim)
{
    d.requireWritable();
    if (d.current) throw Error("a grid cannot be written while a solution is open");
    if (!d.times.empty()) throw Error("the calculation file holds results; its grid cannot be replaced");
    d.gridCache.reset();
    return d.gridBaseFor(cellDim);
}

void CalcFile::writeUnstructuredGrid2d(const std::vector<double>& x, const std::vector<double>& y,
                                       const std::vector<int>& triangles)
{
    requireSize(y.size(), x.size(), "y coordinates");
    if (x.size() < 3 || triangles.empty() || triangles.size() % 3 != 0)
        throw Error("a triangle grid needs at least 3 nodes and whole triangles");
    for (int n : triangles)
        if (n < 1 || std::size_t(n) > x.size()) throw Error("triangle node " + std::to_string(n) + " outside the grid");
    int b = prepareGridBase(*d, 2);
    cgsize_t size[3] = {cgsize_t(x.size()), cgsize_t(triangles.size() / 3), 0};
    int z = 0, c = 0, s = 0;
    check(cg_zone_write(d->fn, b, kZone, size, CGNS_ENUMV(Unstructured), &z), "zone");
    check(cg_coord_write(d->fn, b, z, CGNS_ENUMV(RealDouble), "CoordinateX", x.data(), &c), "coordinates");
    check(cg_coord_write(d->fn, b, z, CGNS_ENUMV(RealDouble), "CoordinateY", y.data(), &c), "coordinates");
    std::vector<cgsize_t> conn(triangles.begin(), triangles.end());
    check(cg_section_write(d->fn, b, z, "Elements", CGNS_ENUMV(TRI_3), 1, size[1], 0, conn.data(), &s), "triangles");
    d->loadSolutions();
}

void CalcFile::writeStructuredGrid2d(int ni, int nj, const std::vector<double>& x, const std::vector<double>& y)
{
    if (ni < 2 || nj < 2) throw Error("a structured grid needs at least 2 nodes in each direction");
    requireSize(x.size(), std::size_t(ni) * std::size_t(nj), "x coordinates");
    requireSize(y.size(), x.size(), "y coordinates");
    int b = prepareGridBase(*d, 2);
    cgsize_t size[6] = {ni, nj, ni - 1, nj - 1, 0, 0};
    int z = 0, c = 0;
    check(cg_zone_write(d->fn, b, kZone, size, CGNS_ENUMV(Structured), &z), "zone");
    check(cg_coord_write(d->fn, b, z, CGNS_ENUMV(RealDouble), "CoordinateX", x.data(), &c), "coordinates");
    check(cg_coord_write(d->fn, b, z, CGNS_ENUMV(RealDouble), "CoordinateY", y.data(), &c), "coordinates");
    d->loadSolutions();
}

void CalcFile::writeStructuredGrid3d(int ni, int nj, int nk, const std::vector<double>& x, const std::vector<double>& y,
                                     const std::vector<double>& z)
{
    if (ni < 2 || nj < 2 || nk < 2) throw Error("a structured grid needs at least 2 nodes in each direction");
    std::size_t n = std::size_t(ni) * std::size_t(nj) * std::size_t(nk);
    requireSize(x.size(), n, "x coordinates");
    requireSize(y.size(), n, "y coordinates");
    requireSize(z.size(), n, "z coordinates");
    d->requireWritable();
    GridInfo g = d->gridInfo();
    int b = d->gridBase();
    int zi = 1, c = 0;
    if (!(b && g.type == GridType::Structured3D && g.ni == ni && g.nj == nj && g.nk == nk)) {
        b = prepareGridBase(*d, 3);
        cgsize_t size[9] = {ni, nj, nk, ni - 1, nj - 1, nk - 1, 0, 0, 0};
        check(cg_zone_write(d->fn, b, kZone, size, CGNS_ENUMV(Structured), &zi), "zone");
    }
    // Same size: the coordinates are replaced in place, results stay.
    check(cg_coord_write(d->fn, b, zi, CGNS_ENUMV(RealDouble), "CoordinateX", x.data(), &c), "coordinates");
    check(cg_coord_write(d->fn, b, zi, CGNS_ENUMV(RealDouble), "CoordinateY", y.data(), &c), "coordinates");
    check(cg_coord_write(d->fn, b, zi, CGNS_ENUMV(RealDouble), "CoordinateZ", z.data(), &c), "coordinates");
    d->gridCache.reset();
}

GridInfo CalcFile::grid(int gridId)
{
    d->requireOpen();
    return d->gridInfo(gridId);
}

bool CalcFile::readCoordinates(std::vector<double>& x, std::vector<double>& y, std::vector<double>* z)
{
    d->requireOpen();
    GridInfo g = d->gridInfo();
    if (g.type == GridType::None) return false;
    std::string p = d->zonePath() + "/" + kBaseGrid;
    std::vector<double> vx, vy, vz;
    if (!d->readDoubles(p, "CoordinateX", vx) || !d->readDoubles(p, "CoordinateY", vy)) return false;
    if (z && !d->readDoubles(p, "CoordinateZ", vz)) return false;
    std::size_t n = std::size_t(g.nodeCount);
    if (vx.size() != n || vy.size() != n || (z && vz.size() != n)) return false;
    x.swap(vx);
    y.swap(vy);
    if (z) z->swap(vz);
    return true;
}

bool CalcFile::readTriangles(std::vector<int>& nodes)
{
    d->requireOpen();
    GridInfo g = d->gridInfo();
    if (g.type != GridType::Unstructured2D) return false;
    int b = d->gridBase();
    int ns = 0;
    if (cg_nsections(d->fn, b, 1, &ns) != CG_OK) return false;
    std::vector<int> out;
    for (int s = 1; s <= ns; ++s) {
        char name[33];
        CGNS_ENUMT(ElementType_t) type;
        cgsize_t start, end;
        int nbndry, parent;
        if (cg_section_read(d->fn, b, 1, s, name, &type, &start, &end, &nbndry, &parent) != CG_OK) return false;
        if (type != CGNS_ENUMV(TRI_3)) continue;
        std::vector<cgsize_t> conn(std::size_t(end - start + 1) * 3);
        if (cg_elements_read(d->fn, b, 1, s, conn.data(), nullptr) != CG_OK) return false;
        out.insert(out.end(), conn.begin(), conn.end());
    }
    if (out.size() != std::size_t(g.cellCount) * 3) return false;
    nodes.swap(out);
    return true;
}

namespace {

template <typename T>
void writeAttribute(CalcFile::Impl& d, const std::string& name, Location loc, const std::vector<T>& values)
{
    d.requireWritable();
    requireSize(values.size(), d.locationCount(loc), name.c_str());
    std::string zp = d.zonePath();
    std::string gc = d.ensureUserData(zp, kGridConditions);
    std::string p = d.freshUserData(gc, name);
    d.goOrThrow(p);
    check(cg_gridlocation_write(loc == Location::Node ? CGNS_ENUMV(Vertex) : CGNS_ENUMV(CellCenter)),
          "location of " + name);
    if constexpr (std::is_same_v<T, int>)
        d.writeInts(p, kValue, values.data(), values.size());
    else
        d.writeDoubles(p, kValue, values.data(), values.size());
}

template <typename T>
bool readAttribute(CalcFile::Impl& d, const std::string& name, Location loc, std::vector<T>& values)
{
    d.requireOpen();
    std::size_t count = 0;
    std::string zp;
    try {
        count = d.locationCount(loc);
        zp = d.zonePath();
    } catch (const Error&) {
        return false;
    }
    std::string gc = zp + "/" + kGridConditions;
    auto c = d.findChild(gc, name, ChildKind::UserData);
    if (!c) return false;
    std::string p = gc + "/" + c->node;
    CGNS_ENUMT(GridLocation_t) gl = CGNS_ENUMV(Vertex);
    if (!d.go(p) || cg_gridlocation_read(&gl) != CG_OK) gl = CGNS_ENUMV(Vertex);
    if ((loc == Location::Node) != (gl == CGNS_ENUMV(Vertex))) return false;
    std::vector<T> v;
    bool ok;
    if constexpr (std::is_same_v<T, int>)
        ok = d.readInts(p, kValue, v);
    else
        ok = d.readDoubles(p, kValue, v);
    if (!ok || v.size() != count) return false;
    values.swap(v);
    return true;
}

} // namespace

void CalcFile::writeGridAttribute(const std::string& name, Location loc, const std::vector<int>& values)
{
    writeAttribute(*d, name, loc, values);
}

void CalcFile::writeGridAttribute(const std::string& name, Location loc, const std::vector<double>& values)
{
    writeAttribute(*d, name, loc, values);
}

bool CalcFile::readGridAttribute(const std::string& name, Location loc, std::vector<int>& values)
{
    return readAttribute(*d, name, loc, values);
}

bool CalcFile::readGridAttribute(const std::string& name, Location loc, std::vector<double>& values)
{
    return readAttribute(*d, name, loc, values);
}

// ---- writing solutions ----

void CalcFile::startSolution()
{
    d->requireWritable();
    if (d->current) endSolution();
    if (d->gridInfo().type == GridType::None) throw Error("results need a grid");
    SolutionBuffer s;
    s.step = int(d->times.size()) + 1;
    d->current = s;
    // The vertex solution exists from the start, so that values go straight
    // to the file.
    std::string zp = d->zonePath();
    for (const std::string& n :
         {stepName("FlowSolution", s.step), cellSolutionName(s.step), stepName("GridCoordinates", s.step)})
        d->dropLeftover(zp, n);
    d->newZoneChild(zp, stepName("FlowSolution", s.step), "FlowSolution_t");
}

bool CalcFile::solutionOpen() const { return d->current.has_value(); }

static SolutionBuffer& openSolution(CalcFile::Impl& d)
{
    d.requireWritable();
    if (!d.current) throw Error("no solution is open");
    return *d.current;
}

void CalcFile::writeSolutionTime(double time)
{
    auto& s = openSolution(*d);
    s.time = time;
    s.timeSet = true;
}

void CalcFile::writeSolutionValues(const std::string& name, Location loc, const double* values, std::size_t count)
{
    auto& s = openSolution(*d);
    requireSize(count, d->locationCount(loc), name.c_str());
    std::string zp = d->zonePath();
    if (loc == Location::Cell && !s.hasCell) {
        auto sol = d->newZoneChild(zp, cellSolutionName(s.step), "FlowSolution_t");
        d->nodeText(*d->childNode(*sol, "GridLocation", "GridLocation_t"), "CellCenter");
        s.hasCell = true;
    }
    // Written at the node level: the solution is new to the mid-level library.
    auto sol =
        d->nodeAt(zp + "/" + (loc == Location::Node ? stepName("FlowSolution", s.step) : cellSolutionName(s.step)));
    ArrayNames& names = loc == Location::Node ? s.nodeArrays : s.cellArrays;
    bool exists = false;
    std::string node = names.pick(name, exists);
    d->nodeArray(*sol, node, name, d->fieldDims(loc), values);
    names.nodes[name] = node;
}

void CalcFile::writeSolutionCoordinates(const double* x, const double* y, const double* z, std::size_t count)
{
    auto& s = openSolution(*d);
    requireSize(count, d->locationCount(Location::Node), "solution coordinates");
    std::string gp = d->zonePath() + "/" + stepName("GridCoordinates", s.step);
    if (!s.hasCoords) {
        d->newZoneChild(d->zonePath(), stepName("GridCoordinates", s.step), "GridCoordinates_t");
        s.hasCoords = true;
    }
    auto grid = d->nodeAt(gp);
    auto dims = d->fieldDims(Location::Node);
    d->nodeArray(*grid, "CoordinateX", "CoordinateX", dims, x);
    d->nodeArray(*grid, "CoordinateY", "CoordinateY", dims, y);
    if (z) d->nodeArray(*grid, "CoordinateZ", "CoordinateZ", dims, z);
}

void CalcFile::writeBaseIterative(const std::string& name, double value, bool integer)
{
    auto& s = openSolution(*d);
    if (name == "TimeValues" || name == "IterationValues" || name.empty())
        throw Error("reserved base-iterative name: " + name);
    s.baseIterative[name] = {integer, value};
}

namespace {

void setValue(std::vector<NamedValues>& list, const std::string& name, bool integer, std::size_t count,
              std::size_t first, const double* v, std::size_t n)
{
    auto it = std::find_if(list.begin(), list.end(), [&](const NamedValues& x) { return x.name == name; });
    if (it == list.end()) {
        list.push_back({name, integer, {}});
        it = list.end() - 1;
    }
    it->values.resize(count, 0.0);
    std::copy(v, v + n, it->values.begin() + std::ptrdiff_t(first));
}

ParticleSet& groupNamed(std::vector<ParticleSet>& groups, int& open, const std::string& name)
{
    for (std::size_t i = 0; i < groups.size(); ++i)
        if (groups[i].name == name) {
            open = int(i);
            return groups[i];
        }
    groups.push_back({});
    groups.back().name = name;
    open = int(groups.size()) - 1;
    return groups.back();
}

} // namespace

void CalcFile::writeParticles(const std::vector<double>& x, const std::vector<double>& y)
{
    auto& s = openSolution(*d);
    requireSize(y.size(), x.size(), "particle y");
    s.lastSetStart = s.particles.x.size();
    s.particles.x.insert(s.particles.x.end(), x.begin(), x.end());
    s.particles.y.insert(s.particles.y.end(), y.begin(), y.end());
    for (auto& nv : s.particles.values) nv.values.resize(s.particles.x.size(), 0.0);
}

std::size_t CalcFile::lastParticleSetSize() const
{
    if (!d->current) return 0;
    return d->current->particles.x.size() - std::min(d->current->lastSetStart, d->current->particles.x.size());
}

void CalcFile::writeParticleValues(const std::string& name, const std::vector<double>& values, bool integer)
{
    auto& s = openSolution(*d);
    std::size_t total = s.particles.x.size();
    std::size_t start = std::min(s.lastSetStart, total);
    requireSize(values.size(), total - start, ("particle values " + name).c_str());
    setValue(s.particles.values, name, integer, total, start, values.data(), values.size());
}

void CalcFile::beginParticleGroup(const std::string& name)
{
    auto& s = openSolution(*d);
    groupNamed(s.groups, s.openGroup, name);
}

void CalcFile::endParticleGroup()
{
    auto& s = openSolution(*d);
    if (s.openGroup < 0) throw Error("no particle group is open");
    s.openGroup = -1;
}

void CalcFile::addGroupParticle(double x, double y)
{
    auto& s = openSolution(*d);
    if (s.openGroup < 0) throw Error("no particle group is open");
    auto& g = s.groups[std::size_t(s.openGroup)];
    g.x.push_back(x);
    g.y.push_back(y);
    for (auto& nv : g.values) nv.values.resize(g.x.size(), 0.0);
}

void CalcFile::writeGroupParticleValue(const std::string& name, double value, bool integer)
{
    auto& s = openSolution(*d);
    if (s.openGroup < 0 || s.groups[std::size_t(s.openGroup)].x.empty())
        throw Error("no particle to take value " + name);
    auto& g = s.groups[std::size_t(s.openGroup)];
    setValue(g.values, name, integer, g.x.size(), g.x.size() - 1, &value, 1);
}

void CalcFile::beginPolyData(const std::string& name)
{
    auto& s = openSolution(*d);
    for (std::size_t i = 0; i < s.polys.size(); ++i)
        if (s.polys[i].name == name) {
            s.openPoly = int(i);
            return;
        }
    s.polys.push_back({});
    s.polys.back().name = name;
    s.openPoly = int(s.polys.size()) - 1;
}

void CalcFile::endPolyData()
{
    auto& s = openSolution(*d);
    if (s.openPoly < 0) throw Error("no poly data group is open");
    s.openPoly = -1;
}

void CalcFile::addPolyShape(PolyData::ShapeType type, const std::vector<double>& x, const std::vector<double>& y)
{
    auto& s = openSolution(*d);
    if (s.openPoly < 0) throw Error("no poly data group is open");
    requireSize(y.size(), x.size(), "shape y");
    if (x.empty()) throw Error("a shape needs points");
    auto& p = s.polys[std::size_t(s.openPoly)];
    p.types.push_back(type);
    p.sizes.push_back(int(x.size()));
    p.x.insert(p.x.end(), x.begin(), x.end());
    p.y.insert(p.y.end(), y.begin(), y.end());
    for (auto& nv : p.values) nv.values.resize(p.types.size(), 0.0);
}

void CalcFile::writePolyShapeValue(const std::string& name, double value, bool integer)
{
    auto& s = openSolution(*d);
    if (s.openPoly < 0 || s.polys[std::size_t(s.openPoly)].types.empty()) throw Error("no shape to take value " + name);
    auto& p = s.polys[std::size_t(s.openPoly)];
    setValue(p.values, name, integer, p.types.size(), p.types.size() - 1, &value, 1);
}

void CalcFile::endSolution()
{
    auto& s = openSolution(*d);
    SolutionBuffer buf = std::move(s);
    d->current.reset();
    std::string zp = d->zonePath();
    int step = buf.step;

    // Particles and poly data.
    if (!buf.particles.x.empty()) {
        std::string p = d->freshUserData(zp, stepName("ParticleSolution", step));
        d->writeDoubles(p, "CoordinateX", buf.particles.x.data(), buf.particles.x.size());
        d->writeDoubles(p, "CoordinateY", buf.particles.y.data(), buf.particles.y.size());
        if (!buf.particles.values.empty()) {
            std::string vp = d->ensureUserData(p, "Values");
            for (auto& nv : buf.particles.values) d->writeNamed(vp, nv);
        }
    }
    if (!buf.groups.empty()) {
        std::string p = d->freshUserData(zp, stepName("ParticleGroupSolution", step));
        for (auto& g : buf.groups) {
            std::string gp = d->ensureUserData(p, g.name);
            if (!g.x.empty()) {
                d->writeDoubles(gp, "CoordinateX", g.x.data(), g.x.size());
                d->writeDoubles(gp, "CoordinateY", g.y.data(), g.y.size());
            }
            std::string vp = d->ensureUserData(gp, "Values");
            for (auto& nv : g.values) d->writeNamed(vp, nv);
        }
    }
    if (!buf.polys.empty()) {
        std::string p = d->freshUserData(zp, stepName("PolyDataSolution", step));
        for (auto& pd : buf.polys) {
            std::string gp = d->ensureUserData(p, pd.name);
            if (!pd.types.empty()) {
                d->writeInts(gp, "Type", pd.types.data(), pd.types.size());
                d->writeInts(gp, "Size", pd.sizes.data(), pd.sizes.size());
                d->writeDoubles(gp, "CoordinateX", pd.x.data(), pd.x.size());
                d->writeDoubles(gp, "CoordinateY", pd.y.data(), pd.y.size());
            }
            std::string vp = d->ensureUserData(gp, "Values");
            for (auto& nv : pd.values) d->writeNamed(vp, nv);
        }
    }

    // Time and base-iterative values of every step.
    double t = buf.timeSet ? buf.time : (d->times.empty() ? 0.0 : d->times.back());
    d->times.push_back(t);
    std::size_t n = d->times.size();
    for (auto& a : d->biter) a.values.resize(n, 0.0);
    for (auto& kv : buf.baseIterative) {
        auto it =
            std::find_if(d->biter.begin(), d->biter.end(), [&](const BaseIterArray& a) { return a.name == kv.first; });
        if (it == d->biter.end()) {
            ArrayNames used;
            used.nodes["TimeValues"] = "TimeValues";
            used.nodes["IterationValues"] = "IterationValues";
            for (auto& a : d->biter) used.nodes[a.name] = a.node;
            bool exists = false;
            std::string node = used.pick(kv.first, exists);
            d->biter.push_back({kv.first, node, kv.second.first, std::vector<double>(n, 0.0)});
            it = d->biter.end() - 1;
        }
        it->values[n - 1] = kv.second.second;
    }
    d->nodeSols.resize(n - 1);
    d->nodeSols.push_back(stepName("FlowSolution", step));
    d->cellSols.resize(n - 1);
    d->cellSols.push_back(buf.hasCell ? cellSolutionName(step) : std::string());
    d->gridPtrs.resize(n - 1);
    d->gridPtrs.push_back(buf.hasCoords ? stepName("GridCoordinates", step) : std::string());
    d->writeIterationData();
    // Each finished solution reaches the disk, so that a run that stops
    // keeps what it wrote.
    flush();
}

// ---- stored solutions ----

int CalcFile::solutionCount()
{
    d->requireOpen();
    return int(d->times.size());
}

bool CalcFile::readSolutionTime(int step, double& time)
{
    d->requireOpen();
    if (!d->stepValid(step)) return false;
    time = d->times[std::size_t(step) - 1];
    return true;
}

bool CalcFile::readSolutionValues(int step, const std::string& name, Location loc, std::vector<double>& values,
                                  int gridId)
{
    d->requireOpen();
    std::vector<double> v;
    try {
        v.resize(d->locationCount(loc, gridId));
    } catch (const Error&) {
        return false;
    }
    if (!readSolutionValues(step, name, loc, v.data(), gridId)) return false;
    values.swap(v);
    return true;
}

bool CalcFile::readSolutionValues(int step, const std::string& name, Location loc, double* values, int gridId)
{
    d->requireOpen();
    try {
        std::string sp = d->solutionPath(step, loc, gridId);
        return !sp.empty() && d->readDoublesInto(sp, name, values, d->locationCount(loc, gridId));
    } catch (const Error&) {
        return false;
    }
}

std::vector<std::string> CalcFile::solutionValueNames(int step, Location loc)
{
    d->requireOpen();
    std::vector<std::string> out;
    std::string sp;
    try {
        sp = d->solutionPath(step, loc);
    } catch (const Error&) {
        return out;
    }
    if (sp.empty()) return out;
    for (auto& c : d->children(sp, ChildKind::Array)) out.push_back(c.full);
    return out;
}

bool CalcFile::readSolutionCoordinates(int step, std::vector<double>& x, std::vector<double>& y, std::vector<double>& z)
{
    d->requireOpen();
    std::size_t n = 0;
    try {
        n = d->locationCount(Location::Node);
    } catch (const Error&) {
        return false;
    }
    std::vector<double> vx(n), vy(n), vz(n);
    if (!readSolutionCoordinates(step, vx.data(), vy.data(), vz.data())) return false;
    x.swap(vx);
    y.swap(vy);
    z.swap(vz);
    return true;
}

bool CalcFile::readSolutionCoordinates(int step, double* x, double* y, double* z)
{
    d->requireOpen();
    if (!d->stepValid(step)) return false;
    try {
        std::string g = std::size_t(step) <= d->gridPtrs.size() ? d->gridPtrs[std::size_t(step) - 1] : "";
        if (g.empty()) g = kBaseGrid;
        const std::string gp = d->zonePath() + "/" + g;
        const std::size_t n = d->locationCount(Location::Node);
        // All three are checked before any is read, so a missing one leaves all as they were.
        for (const char* axis : {"CoordinateX", "CoordinateY", "CoordinateZ"}) {
            auto info = d->arrayInfo(gp, axis);
            if (!info || info->type == CGNS_ENUMV(Character) || info->size != n) return false;
        }
        return d->readDoublesInto(gp, "CoordinateX", x, n) && d->readDoublesInto(gp, "CoordinateY", y, n) &&
               d->readDoublesInto(gp, "CoordinateZ", z, n);
    } catch (const Error&) {
        return false;
    }
}

bool CalcFile::readBaseIterative(int step, const std::string& name, double& value)
{
    d->requireOpen();
    if (!d->stepValid(step)) return false;
    for (auto& a : d->biter)
        if (a.name == name) {
            value = a.values[std::size_t(step) - 1];
            return true;
        }
    return false;
}

namespace {

bool readSet(CalcFile::Impl& d, const std::string& p, ParticleSet& set)
{
    if (!d.readDoubles(p, "CoordinateX", set.x) || !d.readDoubles(p, "CoordinateY", set.y)) return false;
    set.values = d.readAllNamed(p + "/Values");
    return true;
}

} // namespace

bool CalcFile::readParticles(int step, ParticleSet& particles)
{
    d->requireOpen();
    if (!d->stepValid(step)) return false;
    try {
        std::string zp = d->zonePath();
        auto c = d->findChild(zp, stepName("ParticleSolution", step), ChildKind::UserData);
        ParticleSet set;
        if (!c || !readSet(*d, zp + "/" + c->node, set)) return false;
        particles = std::move(set);
        return true;
    } catch (const Error&) {
        return false;
    }
}

std::vector<ParticleSet> CalcFile::readParticleGroups(int step)
{
    d->requireOpen();
    std::vector<ParticleSet> out;
    if (!d->stepValid(step)) return out;
    try {
        std::string p = d->zonePath() + "/" + stepName("ParticleGroupSolution", step);
        for (auto& c : d->children(p, ChildKind::UserData)) {
            ParticleSet set;
            set.name = c.full;
            readSet(*d, p + "/" + c.node, set);
            out.push_back(std::move(set));
        }
    } catch (const Error&) {}
    return out;
}

std::vector<PolyData> CalcFile::readPolyData(int step)
{
    d->requireOpen();
    std::vector<PolyData> out;
    if (!d->stepValid(step)) return out;
    try {
        std::string p = d->zonePath() + "/" + stepName("PolyDataSolution", step);
        for (auto& c : d->children(p, ChildKind::UserData)) {
            PolyData pd;
            pd.name = c.full;
            std::string gp = p + "/" + c.node;
            d->readInts(gp, "Type", pd.types);
            d->readInts(gp, "Size", pd.sizes);
            d->readDoubles(gp, "CoordinateX", pd.x);
            d->readDoubles(gp, "CoordinateY", pd.y);
            pd.values = d->readAllNamed(gp + "/Values");
            out.push_back(std::move(pd));
        }
    } catch (const Error&) {}
    return out;
}

// ---- probe ----

std::string probeCalcFile(const std::string& path)
{
    const rlim_t kSeconds = 60;
    const rlim_t kBytes = rlim_t(4) << 30;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return {};
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        rlimit cpu = {kSeconds, kSeconds + 5};
        ::setrlimit(RLIMIT_CPU, &cpu);
#if !defined(__SANITIZE_ADDRESS__)
        // AddressSanitizer reserves far more address space than this.
        rlimit memory = {kBytes, kBytes};
        ::setrlimit(RLIMIT_AS, &memory);
#endif
        std::string why;
        try {
            CalcFile f(path, OpenMode::Read);
            f.solutionCount();
        } catch (const std::exception& e) {
            why = e.what();
        }
        for (std::size_t done = 0; done < why.size();) {
            ssize_t n = ::write(fds[1], why.data() + done, why.size() - done);
            if (n <= 0) break;
            done += std::size_t(n);
        }
        ::_exit(why.empty() ? 0 : 1);
    }
    ::close(fds[1]);
    if (pid < 0) {
        ::close(fds[0]);
        return {};
    }
    std::string why;
    char buf[256];
    for (;;) {
        ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        why.append(buf, std::size_t(n));
    }
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return {};
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {};
    if (WIFEXITED(status) && WEXITSTATUS(status) == 1 && !why.empty()) return why;
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGXCPU)
        return "the CGNS library did not finish opening " + path + " within " + std::to_string(kSeconds) +
               " s of processor time";
    if (WIFSIGNALED(status))
        return "the CGNS library crashed opening " + path + " (signal " + std::to_string(WTERMSIG(status)) + ")";
    return "the CGNS library stopped opening " + path + " (exit status " + std::to_string(WEXITSTATUS(status)) + ")";
}

} // namespace umbolib
