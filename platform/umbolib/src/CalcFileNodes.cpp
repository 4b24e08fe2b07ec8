/*
 * Finds the base and zone that hold the grid, and reads, lists and writes nodes below a path in an
 * open CGNS file. The path functions rest on the library's one current position: go() or
 * goOrThrow() sets it, and the calls after it act there, so it has to be set again after anything
 * that may have moved it. Before moving, both let syncFor() reopen the file if the library's tree
 * is out of date for that path. Writers first settle a node name through nameForWrite(), while
 * readers look a name up with findChild() and then use its index.
 */
#include "CalcFileImpl.h"

namespace umbolib {

// ---- bases and zone ----

int CalcFile::Impl::findBase(const char* name)
{
    // CGNS counts bases from 1, so 0 is free to mean "not found". A failed read of the count or of
    // a base also ends as not found.
    int n = 0;
    if (cg_nbases(fn, &n) != CG_OK) return 0;
    for (int b = 1; b <= n; ++b) {
        // CGNS node names have at most 32 characters, plus the terminating null.
        char bname[33];
        int cdim, pdim;
        if (cg_base_read(fn, b, bname, &cdim, &pdim) == CG_OK && name == std::string(bname)) return b;
    }
    return 0;
}

// A base named kGridBase wins even if it has no zone yet; otherwise the first base with a zone is
// taken. With two other bases, the first empty and the second with one zone, the result is 2.
int CalcFile::Impl::gridBase()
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

std::string CalcFile::Impl::baseName(int b)
{
    char bname[33];
    int cdim, pdim;
    check(cg_base_read(fn, b, bname, &cdim, &pdim), "base");
    return bname;
}

std::string CalcFile::Impl::zoneName(int b, int z)
{
    char zname[33];
    cgsize_t size[9];
    check(cg_zone_read(fn, b, z, zname, size), "zone");
    return zname;
}

std::string CalcFile::Impl::zonePath(int z)
{
    int b = gridBase();
    if (!b) throw Error("the calculation file has no grid");
    // Stays 0 if the count cannot be read, so the range test below then throws for every z.
    int nz = 0;
    cg_nzones(fn, b, &nz);
    if (z < 1 || z > nz) throw Error("the calculation file has no grid " + std::to_string(z));
    return "/" + baseName(b) + "/" + zoneName(b, z);
}

void CalcFile::Impl::markDataClass(int b)
{
    // cg_dataclass_write acts on the current position, so the base has to be made current first.
    check(cg_goto(fn, b, "end"), "base");
    check(cg_dataclass_write(CGNS_ENUMV(NormalizedByUnknownDimensional)), "data class");
}

// Unlike gridBase(), this falls back to base 1 whether or not it has zones, and creates a base
// only if none is found at all. Without create, 0 tells the caller that there is none.
int CalcFile::Impl::condBase(bool create)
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

void CalcFile::Impl::syncTree()
{
    // Not while a removal waits for its commit: the reopen would write it.
    if (removalOpen) return;
    // reopen() clears both marks, so further calls cost nothing until something sets one again.
    if (!unlisted.empty() || treeStale) reopen();
}

void CalcFile::Impl::syncFor(const std::string& p)
{
    if (treeStale) {
        syncTree();
        return;
    }
    // Only a path that leads into an unlisted child needs the reopen. With the parent "/B/Z" and
    // the path "/B/Z/S/D", the child tested is "S". The parent itself is too short to match, and
    // "/B/Z2/S" fails the test for the slash.
    const std::string& zp = unlistedParent;
    if (unlisted.empty() || p.size() <= zp.size() || p.compare(0, zp.size(), zp) != 0 || p[zp.size()] != '/') return;
    std::string child = p.substr(zp.size() + 1);
    if (unlisted.count(child.substr(0, child.find('/')))) syncTree();
}

void CalcFile::Impl::reopen()
{
    // Cleared before the steps below, so that a go() during them would not start another reopen.
    unlisted.clear();
    treeStale = false;
    commit();
    reopenWhole();
    gridCache.reset();
    boundCache();
}

// Empties the base of its zones and iteration data and gives it the wanted dimensions, ready for a
// new grid. The index returned is valid after a reopen too, since it is then looked up again.
int CalcFile::Impl::gridBaseFor(int cellDim)
{
    syncTree();
    int b = condBase(true);
    char bname[33];
    int cdim = 0, pdim = 0;
    check(cg_base_read(fn, b, bname, &cdim, &pdim), "base");
    std::string bp = std::string("/") + bname;
    int nz = 0;
    check(cg_nzones(fn, b, &nz), "zones");
    // From the last zone down: a deletion shifts the indices of the zones behind it, so the lower
    // ones still to come stay valid.
    for (int z = nz; z >= 1; --z) {
        std::string zn = zoneName(b, z);
        // cg_delete_node removes a child of the current position, so the base must be current.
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
        // Released before the result is tested, so that the id is not lost when the write fails.
        cgio_release_id(cgio, id);
        if (rc != CG_OK) throw Error("cannot change the dimensions of base " + bp);
        // The dimensions were written beneath the library's tree, which still has the old ones
        // until the file is read again.
        reopen();
        b = condBase(false);
    }
    return b;
}

GridInfo CalcFile::Impl::gridInfo(int z)
{
    // Only zone 1 is cached. reopen() drops the cache, since the grid may differ afterwards.
    if (z == 1 && gridCache) return *gridCache;
    GridInfo g = readGridInfo(z);
    if (z == 1) gridCache = g;
    return g;
}

GridInfo CalcFile::Impl::readGridInfo(int z)
{
    GridInfo g;
    int b = gridBase();
    // Without a base or for a zone out of range the GridInfo is returned untouched, while a zone
    // that exists but cannot be read throws.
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
    // The size array holds the node counts of all directions first, then the cell counts, so the
    // cells start at index 1, 2 or 3. A structured 2D zone of 5 by 4 nodes starts with 5, 4, 4, 3,
    // which gives 20 nodes and 12 cells.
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

std::size_t CalcFile::Impl::locationCount(Location loc, int z)
{
    GridInfo g = gridInfo(z);
    if (g.type == GridType::None) throw Error("the calculation file has no grid");
    return std::size_t(loc == Location::Node ? g.nodeCount : g.cellCount);
}

// ---- generic nodes below a path ----

bool CalcFile::Impl::go(const std::string& nodePath)
{
    // Has to come before the move, as a reopen would lose the position.
    syncFor(nodePath);
    return cg_gopath(fn, nodePath.c_str()) == CG_OK;
}

void CalcFile::Impl::goOrThrow(const std::string& nodePath)
{
    syncFor(nodePath);
    check(cg_gopath(fn, nodePath.c_str()), "path " + nodePath);
}

std::string CalcFile::Impl::fullNameAt(const std::string& nodePath, const std::string& node)
{
    if (!go(nodePath)) return node;
    int n = 0;
    if (cg_ndescriptors(&n) != CG_OK) return node;
    for (int i = 1; i <= n; ++i) {
        char dname[33];
        char* text = nullptr;
        if (cg_descriptor_read(i, dname, &text) == CG_OK) {
            std::string t = text ? text : "";
            // The library allocates the text, so it is copied and then freed with the library's
            // own function.
            if (text) cg_free(text);
            if (std::string(dname) == kFullName) return t;
        }
    }
    return node;
}

std::vector<Child> CalcFile::Impl::children(const std::string& parent, ChildKind kind)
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
    // Done after the listing, because fullNameAt() moves the current position into the child and
    // the indexed reads above need it at the parent.
    for (auto& c : out)
        if (maybeMapped(c.node)) c.full = fullNameAt(parent + "/" + c.node, c.node);
    return out;
}

std::optional<Child> CalcFile::Impl::findChild(const std::string& parent, const std::string& full, ChildKind kind)
{
    // A plain name is stored as itself: no need to list the siblings.
    if (kind == ChildKind::UserData && validNodeName(full) && !maybeMapped(full)) {
        // The index 0 is no valid CGNS index: a child found this way can be used only by its name.
        if (go(parent + "/" + full)) return Child{full, full, 0};
        return std::nullopt;
    }
    for (auto& c : children(parent, kind))
        if (c.full == full) return c;
    return std::nullopt;
}

std::string CalcFile::Impl::nameForWrite(const std::string& parent, const std::string& full, ChildKind kind,
                                         bool& exists)
{
    auto list = children(parent, kind);
    // A node that already carries the full name keeps its stored name, so a rewrite hits the same
    // node. Otherwise storedName() gets a test for names already taken by siblings of this kind.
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

void CalcFile::Impl::markFullName(const std::string& nodePath, const std::string& node, const std::string& full)
{
    // The descriptor is needed only where the stored name differs; fullNameAt() reads it back.
    if (node == full) return;
    goOrThrow(nodePath);
    check(cg_descriptor_write(kFullName, full.c_str()), "name of " + full);
}

std::string CalcFile::Impl::ensureUserData(const std::string& parent, const std::string& full)
{
    bool exists = false;
    std::string node = nameForWrite(parent, full, ChildKind::UserData, exists);
    if (!exists) {
        // nameForWrite() may have left the position in a child, so the parent is made current
        // again.
        goOrThrow(parent);
        check(cg_user_data_write(node.c_str()), "write " + full);
        markFullName(parent + "/" + node, node, full);
    }
    return parent + "/" + node;
}

// Unlike ensureUserData(), this deletes an existing node with all its content, so the caller
// starts from an empty one.
std::string CalcFile::Impl::freshUserData(const std::string& parent, const std::string& full)
{
    bool exists = false;
    std::string node = nameForWrite(parent, full, ChildKind::UserData, exists);
    goOrThrow(parent);
    if (exists) check(cg_delete_node(node.c_str()), "replace " + full);
    check(cg_user_data_write(node.c_str()), "write " + full);
    markFullName(parent + "/" + node, node, full);
    return parent + "/" + node;
}

void CalcFile::Impl::writeArray(const std::string& parent, const std::string& full, CGNS_ENUMT(DataType_t) type,
                                int ndim, const cgsize_t* dims, const void* data)
{
    bool exists = false;
    std::string node = nameForWrite(parent, full, ChildKind::Array, exists);
    goOrThrow(parent);
    // The old array goes as a whole, so the new one may differ in type and shape. Its descriptor
    // goes with it and is written again below.
    if (exists) check(cg_delete_node(node.c_str()), "replace " + full);
    check(cg_array_write(node.c_str(), type, ndim, dims, data), "write " + full);
    markFullName(parent + "/" + node, node, full);
}

std::vector<cgsize_t> CalcFile::Impl::fieldDims(Location loc)
{
    GridInfo g = gridInfo();
    // A structured grid has one cell fewer than nodes in each direction: 5 by 4 nodes give {4, 3}
    // for cells.
    int c = loc == Location::Cell ? 1 : 0;
    switch (g.type) {
    case GridType::Structured2D: return {g.ni - c, g.nj - c};
    case GridType::Structured3D: return {g.ni - c, g.nj - c, g.nk - c};
    case GridType::Unstructured2D: return {loc == Location::Node ? g.nodeCount : g.cellCount};
    default: throw Error("the calculation file has no grid");
    }
}

void CalcFile::Impl::writeDoubles(const std::string& parent, const std::string& full, const double* v, std::size_t n)
{
    cgsize_t dim = cgsize_t(n);
    writeArray(parent, full, CGNS_ENUMV(RealDouble), 1, &dim, v);
}

void CalcFile::Impl::writeInts(const std::string& parent, const std::string& full, const int* v, std::size_t n)
{
    cgsize_t dim = cgsize_t(n);
    writeArray(parent, full, CGNS_ENUMV(Integer), 1, &dim, v);
}

void CalcFile::Impl::writeNamed(const std::string& parent, const NamedValues& nv)
{
    if (nv.integer) {
        // The conversion cuts off fractions, 2.9 becoming 2, and each value must fit an int.
        std::vector<int> iv(nv.values.begin(), nv.values.end());
        writeInts(parent, nv.name, iv.data(), iv.size());
    } else {
        writeDoubles(parent, nv.name, nv.values.data(), nv.values.size());
    }
}

std::optional<CalcFile::Impl::ArrayInfo> CalcFile::Impl::arrayInfo(const std::string& parent, const std::string& full)
{
    auto c = findChild(parent, full, ChildKind::Array);
    // Listing the children may have moved the position, and the index counts below the parent.
    if (!c || !go(parent)) return std::nullopt;
    char name[33];
    ArrayInfo info;
    int ndim = 0;
    cgsize_t dims[12];
    if (cg_array_info(c->index, name, &info.type, &ndim, dims) != CG_OK) return std::nullopt;
    info.index = c->index;
    info.size = 1;
    // The total over all dimensions: {4, 3} gives 12.
    for (int i = 0; i < ndim; ++i) info.size *= std::size_t(dims[i]);
    return info;
}

bool CalcFile::Impl::readDoubles(const std::string& parent, const std::string& full, std::vector<double>& out)
{
    auto info = arrayInfo(parent, full);
    if (!info || info->type == CGNS_ENUMV(Character)) return false;
    // Read into a local vector first, so out keeps its old content if the read fails.
    std::vector<double> v(info->size);
    if (!go(parent) || cg_array_read_as(info->index, CGNS_ENUMV(RealDouble), v.data()) != CG_OK) return false;
    out.swap(v);
    return true;
}

bool CalcFile::Impl::readDoublesInto(const std::string& parent, const std::string& full, double* out, std::size_t count)
{
    auto info = arrayInfo(parent, full);
    // The size must match exactly, since the library writes the whole array into the caller's
    // buffer.
    if (!out || !info || info->type == CGNS_ENUMV(Character) || info->size != count) return false;
    return go(parent) && cg_array_read_as(info->index, CGNS_ENUMV(RealDouble), out) == CG_OK;
}

bool CalcFile::Impl::readInts(const std::string& parent, const std::string& full, std::vector<int>& out)
{
    auto info = arrayInfo(parent, full);
    if (!info || info->type == CGNS_ENUMV(Character)) return false;
    std::vector<int> v(info->size);
    if (!go(parent) || cg_array_read_as(info->index, CGNS_ENUMV(Integer), v.data()) != CG_OK) return false;
    out.swap(v);
    return true;
}

std::vector<NamedValues> CalcFile::Impl::readAllNamed(const std::string& parent)
{
    std::vector<NamedValues> out;
    for (auto& c : children(parent, ChildKind::Array)) {
        auto info = arrayInfo(parent, c.full);
        NamedValues nv;
        nv.name = c.full;
        // Keeps the kind of number next to the values, which are held as doubles, so that
        // writeNamed() can store them as integers again.
        nv.integer = info && (info->type == CGNS_ENUMV(Integer) || info->type == CGNS_ENUMV(LongInteger));
        // Arrays that readDoubles() refuses, such as text, are left out of the result.
        if (readDoubles(parent, c.full, nv.values)) out.push_back(std::move(nv));
    }
    return out;
}

} // namespace umbolib
