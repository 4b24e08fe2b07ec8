#pragma once

// Internals of the calculation file shared by its source files: the node
// names of the layout, the records of a solution being written and the
// file's own state (CalcFile::Impl) with its helpers.

#include "umbolib/CalcFile.h"

#include <cgnslib.h>
#include <cgns_io.h>
#include <hdf5.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace umbolib {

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

inline void check(int rc, const std::string& what)
{
    if (rc != CG_OK) throw Error(what + ": " + cg_get_error());
}

inline void requireSize(std::size_t have, std::size_t want, const char* what)
{
    if (have != want)
        throw Error(std::string(what) + ": " + std::to_string(have) + " values where " + std::to_string(want) +
                    " are needed");
}

inline std::string stepName(const char* prefix, int step)
{
    char buf[40];
    std::snprintf(buf, sizeof buf, "%s%06d", prefix, step);
    return buf;
}

// The cell solution of a step carries the name of its vertex solution
// as prefix, which is how VTK's reader pairs them.
inline std::string cellSolutionName(int step) { return stepName("FlowSolution", step) + "Cell"; }

inline bool validNodeName(const std::string& s)
{
    return !s.empty() && s.size() <= kNameMax && s.find('/') == std::string::npos && s != "." && s != "..";
}

struct Child {
    std::string node; // stored node name
    std::string full; // name the caller uses
    int index = 0;    // 1-based index among its kind
};

enum class ChildKind { UserData, Array };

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
inline std::string storedName(const std::string& full, Taken taken)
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

inline bool maybeMapped(const std::string& node)
{
    return node.size() == kNameMax || node.find('~') != std::string::npos;
}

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
    // Held from the open to the close of a file open for writing.
    std::shared_ptr<WriteHold> hold;

    // Stored solutions.
    std::vector<double> times;
    std::vector<std::string> nodeSols, cellSols, gridPtrs;
    std::vector<BaseIterArray> biter;
    bool hasCellSols = false, hasGridPtrs = false; // some entry named, so the list is kept
    std::optional<SolutionBuffer> current;
    std::optional<GridInfo> gridCache; // of grid 1

    bool isOpen() const { return fn >= 0; }
    void requireOpen() const;
    // Also refuses a file whose write failed (see failure).
    void requireWritable() const;

    // ---- bases and zone ----
    int findBase(const char* name);

    // Grid base: ours, or else the first base holding a zone.
    int gridBase();
    std::string baseName(int b);
    std::string zoneName(int b, int z);
    std::string zonePath(int z = 1);

    // Values carry no units: one data class for the whole base.
    void markDataClass(int b);

    // The one base: ours, or else the first one; made two-dimensional when
    // the file has none.
    int condBase(bool create);

    // Zone children written at the node level (newZoneChild): the mid-level
    // library, which reads the node tree when the file opens, does not know
    // them until the file is opened again.
    std::set<std::string> unlisted;
    std::string unlistedParent;

    // Reopens the file when the mid-level library misses nodes.
    void syncTree();

    // Makes path reachable by the mid-level library.
    void syncFor(const std::string& p);
    void reopen();

    // Base ready for a grid of cellDim dimensions, holding no zone.
    int gridBaseFor(int cellDim);
    GridInfo gridInfo(int z = 1);
    GridInfo readGridInfo(int z);
    std::size_t locationCount(Location loc, int z = 1);

    // ---- generic nodes below a path ----
    bool go(const std::string& nodePath);
    void goOrThrow(const std::string& nodePath);
    std::string fullNameAt(const std::string& nodePath, const std::string& node);
    std::vector<Child> children(const std::string& parent, ChildKind kind);
    std::optional<Child> findChild(const std::string& parent, const std::string& full, ChildKind kind);

    // Node name under which full is (or will be) stored below parent.
    std::string nameForWrite(const std::string& parent, const std::string& full, ChildKind kind, bool& exists);
    void markFullName(const std::string& nodePath, const std::string& node, const std::string& full);

    // Creates (or finds) the user-data child for full below parent; returns its path.
    std::string ensureUserData(const std::string& parent, const std::string& full);

    // Replaces the user-data child full below parent by an empty one.
    std::string freshUserData(const std::string& parent, const std::string& full);
    void writeArray(const std::string& parent, const std::string& full, CGNS_ENUMT(DataType_t) type, int ndim,
                    const cgsize_t* dims, const void* data);

    // Array shape of a node or cell field: structured zones want one
    // extent per direction.
    std::vector<cgsize_t> fieldDims(Location loc);
    void writeDoubles(const std::string& parent, const std::string& full, const double* v, std::size_t n);
    void writeInts(const std::string& parent, const std::string& full, const int* v, std::size_t n);
    void writeNamed(const std::string& parent, const NamedValues& nv);

    struct ArrayInfo {
        int index = 0;
        CGNS_ENUMT(DataType_t) type = CGNS_ENUMV(DataTypeNull);
        std::size_t size = 0;
    };

    std::optional<ArrayInfo> arrayInfo(const std::string& parent, const std::string& full);
    bool readDoubles(const std::string& parent, const std::string& full, std::vector<double>& out);

    // Reads an array of exactly `count` values into `out` (no copy); false,
    // with `out` untouched, when it is missing, textual or of another size.
    bool readDoublesInto(const std::string& parent, const std::string& full, double* out, std::size_t count);
    bool readInts(const std::string& parent, const std::string& full, std::vector<int>& out);
    std::vector<NamedValues> readAllNamed(const std::string& parent);

    // ---- condition items ----
    std::string scopePath(const Scope& s, bool create);

    // Path of an existing item, or nothing.
    std::optional<std::string> itemPath(const Scope& s, const std::string& item);
    std::string newItem(const Scope& s, const std::string& item);

    // ---- boundary conditions ----
    static std::string bcNodeName(const std::string& type, int index);

    // ---- stored solutions ----
    void loadSolutions();
    std::vector<std::string> readPointers(const std::string& zip, const char* name, int nsteps);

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

    int cgioNum();
    std::unique_ptr<NodeId> nodeAt(const std::string& p);

    // Child name of parent, made with label when missing.
    std::unique_ptr<NodeId> childNode(const NodeId& parent, const std::string& name, const char* label,
                                      bool* created = nullptr);

    // Whether the node already holds data of this type and shape.
    static bool sameShape(const NodeId& n, const char* type, int ndim, const cgsize_t* dims);
    void nodeData(const NodeId& n, const char* type, int ndim, const cgsize_t* dims, const void* data);

    // The HDF5 group behind a node id (the node layer keeps the group's
    // handle in it); invalid when the file is not HDF5.
    hid_t hdfGroup(double id);

    // A file open for writing keeps its changes in HDF5's metadata cache
    // until the next commit: evictions (which would write changed nodes in
    // place at any time) are off, so the cache grows by the changes of one
    // output. After each commit, when all is clean, it is cut back to
    // kMetadataCacheBytes: every flush walks the whole cache, so a cache
    // that grew with the file would make every output cost more than the
    // one before.
    void boundCache() { setEvictions(false); }

    void trimCache();

    // Sets the metadata cache's size and its evictions. Evictions come on
    // with a smaller size than they go off with: the size that falls makes
    // the cache evict (clean entries, after a commit) down to it on its
    // next access, made here.
    void setEvictions(bool on);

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

    void historyData(const NodeId& n, const char* type, int ndim, const cgsize_t* dims, const RowFill& fill);

    // Whether set is an extendible history dataset of this type and row
    // shape; have receives its row count.
    static bool extendable(hid_t set, const NodeId& n, const char* type, int ndim, const hsize_t* hdims, hsize_t& have);
    void nodeText(const NodeId& n, const std::string& text);

    // Writes one real array child of parent (replacing one of that name),
    // with its full name when the node name differs.
    void nodeArray(const NodeId& parent, const std::string& node, const std::string& full,
                   const std::vector<cgsize_t>& dims, const double* values);

    static void textAttribute(hid_t obj, const char* name, const char* text, std::size_t size);
    // While the CGNS library's tree is stale (after a removal), the user data of a solution is
    // written at the node level: a child of parent named for full (its
    // stored name taken in used), and real or integer arrays below it.
    std::unique_ptr<NodeId> userDataNode(const NodeId& parent, ArrayNames& used, const std::string& full);
    void namedNode(const NodeId& parent, ArrayNames& used, const std::string& full, const double* v, std::size_t n,
                   bool integer);

    // Adds an empty child of the zone at path zp, in the form the node layer
    // gives its nodes. The node layer's own create looks through all of the
    // zone's children first, which grows with every output; the name is
    // free here (dropLeftover ran), so an HDF5 group is made directly. The
    // mid-level library learns of the node when the file is next opened.
    std::unique_ptr<NodeId> newZoneChild(const std::string& zp, const std::string& name, const char* label);

    // Solution names, 32 characters a row; empty entries become blank.
    void pointerNode(const NodeId& ziter, const char* name, const std::vector<std::string>& ptrs, const char* blank);
    void writeIterationData();

    // ---- commits ----
    // A commit makes everything written since the last one part of the
    // file at once. Until then the file on disk stays as the last commit
    // left it: HDF5 keeps changed nodes in its metadata cache (see
    // boundCache); raw data goes to new space or past the visible end of the
    // history arrays; the output count, the one value written in place, is
    // held back (writeIterationData); what HDF5 writes over anyway waits in
    // the journal driver (JournalDriver.h). The commit writes the count and
    // flushes: the journal driver makes the flush one step that a kill or
    // a power cut leaves either undone or done.
    int countOnDisk = 0; // the output count as the last commit left it

    void commit();
    void commitNow();
    // Closes the file (fn = -1).
    int closeWhole();
    // Opens the file for writing again (fn).
    int openWhole();
    // Closes and opens the file again (the CGNS library's tree read anew).
    // HDF5 keeps the file open between the two through heldFile, and with
    // it the free space it has: what the close frees (the removed outputs)
    // serves the writes that follow. The handle goes after the next
    // commit, so that its close has nothing to write.
    void reopenWhole();
    hid_t heldFile = H5I_INVALID_HID;
    void releaseHeldFile();

    // Why a write to the file failed (a full disk, a file-size limit, an I/O
    // error, as the journal driver met it; a commit that failed), empty
    // while none did. After a failure the uncommitted changes are not
    // written (keepLastCommit): neither a commit nor the close changes what
    // is on disk, and the file stays as the last commit left it, as it does
    // when the writer is killed.
    std::string failure;
    // Takes up a write failure that the journal driver met on this file since
    // it was opened; true when the file has failed.
    bool failed();
    void keepLastCommit(const std::string& cause);
    // The HDF5 file (invalid when not HDF5).
    hid_t hdfFile();

    // Removes what a run that ended inside a solution left of it.
    void dropLeftover(const std::string& parent, const std::string& name);

    // ---- removing stored solutions (CalcFileRemoval.cpp) ----
    // Solutions kept when the next one starts (removeSolutionsAtNextCommit).
    std::optional<std::size_t> pendingKeep;
    // The removal ran in memory; it reaches the disk with the commit of the
    // solution now open, and no commit comes before that one.
    bool removalOpen = false;
    // The mid-level library's tree still names removed nodes: it is read
    // anew (reopen) before the next use that needs it.
    bool treeStale = false;
    // Objects unlinked since the last commit, held open: HDF5 frees their
    // space only when the last handle goes, so nothing written before the
    // commit lands on space the file on disk still uses.
    std::vector<hid_t> unlinked;
    // Runs the removal that pendingKeep holds (with the history arrays made
    // anew when `history`); a failure keeps the last commit and throws.
    void runPendingRemoval(bool history);
    // Takes out the solutions after the first `keep` ones, their nodes and
    // the history arrays, in one pass of unlinks (the history is made anew
    // from what is kept). Nothing is written in place.
    void runRemoval(std::size_t keep);
    // Unlinks name below the HDF5 group, holding the object; false when
    // there is no such link.
    bool unlinkHeld(hid_t parent, const std::string& name);
    // Puts a new zone group in place of the zone below base, holding its
    // children but the dropped ones.
    void rebuildZone(hid_t base, const std::string& zoneName, const std::set<std::string>& dropped);
    // Lets HDF5 free what the commit just made unreachable.
    void releaseUnlinked();
    // One line on standard error when a removal begins that takes a while
    // (kLongRemoval outputs or more), else once it has taken a second.
    static const std::size_t kLongRemoval = 100;
    struct RemovalNote {
        std::string path;
        std::size_t outputs = 0;
        double time = 0;
        std::chrono::steady_clock::time_point begun;
        bool shown = false, active = false;
        void start(const std::string& file, std::size_t count, double after);
        void tick();
        void show();
    } note;
    bool stepValid(int step) const { return step >= 1 && std::size_t(step) <= times.size(); }

    std::string solutionPath(int step, Location loc, int z = 1);
};

} // namespace umbolib
