/*
 * Writes the per-output history of a calculation file (times, base-iterative values, solution
 * pointers) and turns pending changes into a commit. writeIterationData passes each array to
 * historyData, which on HDF5 adds just the missing rows to a chunked dataset and otherwise
 * rewrites the node through nodeData. The new output count is left to commitNow, which writes it
 * and flushes, so writeIterationData has to run before commit. Both work from times and
 * countOnDisk. Once failure is set, commit throws; after a successful commit it releases held
 * handles and trims the metadata cache.
 */
#include "CalcFileImpl.h"
#include "GuardedOpen.h"
#include "JournalDriver.h"

namespace umbolib {

// ---- iteration data, written at the node level: the mid-level writers
// grow slower with every stored solution ----

int CalcFile::Impl::cgioNum()
{
    int cgio = 0;
    check(cg_get_cgio(fn, &cgio), "file");
    return cgio;
}

// Looks the path up from the root node, so p is absolute. A missing node throws here; childNode is
// the one that creates. The returned NodeId owns the id and releases it when destroyed.
std::unique_ptr<CalcFile::Impl::NodeId> CalcFile::Impl::nodeAt(const std::string& p)
{
    int cgio = cgioNum();
    double root = 0, id = 0;
    check(cg_root_id(fn, &root), "file");
    if (cgio_get_node_id(cgio, root, p.c_str(), &id) != CG_OK) throw Error("no node " + p);
    return std::make_unique<NodeId>(cgio, id);
}

// Finds the child or creates it. The label is set on a new node only: an existing one keeps its
// label and data. Callers that must write something once, such as a full name, ask through
// created.
std::unique_ptr<CalcFile::Impl::NodeId> CalcFile::Impl::childNode(const NodeId& parent, const std::string& name,
                                                                  const char* label, bool* created)
{
    // The node layer reads names and labels as 33-character fields.
    char nameField[33] = {}, labelField[33] = {};
    // At most 32 characters are copied, so the zeroed last byte ends the string. Names that agree
    // in their first 32 characters would reach the same node, so callers pass stored names that
    // already fit.
    std::strncpy(nameField, name.c_str(), 32);
    std::strncpy(labelField, label, 32);
    double id = 0;
    bool made = false;
    if (cgio_get_node_id(parent.cgio, parent.id, nameField, &id) != CG_OK) {
        if (cgio_create_node(parent.cgio, parent.id, nameField, &id) != CG_OK) throw Error("cannot write node " + name);
        made = true;
    }
    // Owned before the label is set, so the id is released if that step throws.
    auto n = std::make_unique<NodeId>(parent.cgio, id);
    if (made && cgio_set_label(parent.cgio, id, labelField) != CG_OK) throw Error("cannot write node " + name);
    if (created) *created = made;
    return n;
}

// Any failed query counts as a different shape, which makes nodeData set the dimensions anew. The
// extents are compared only once the dimension counts agree.
bool CalcFile::Impl::sameShape(const NodeId& n, const char* type, int ndim, const cgsize_t* dims)
{
    char oldType[CGIO_MAX_DATATYPE_LENGTH + 1] = {};
    int oldNdim = 0;
    cgsize_t oldDims[CGIO_MAX_DIMENSIONS] = {};
    if (cgio_get_data_type(n.cgio, n.id, oldType) != CG_OK || std::strcmp(oldType, type) != 0 ||
        cgio_get_dimensions(n.cgio, n.id, &oldNdim, oldDims) != CG_OK || oldNdim != ndim)
        return false;
    return std::equal(dims, dims + ndim, oldDims);
}

// data must hold as many elements of type as the product of dims: the write call is given no size
// of its own.
void CalcFile::Impl::nodeData(const NodeId& n, const char* type, int ndim, const cgsize_t* dims, const void* data)
{
    // Same shape: written in place, so the old space is not left behind.
    if (!sameShape(n, type, ndim, dims) && cgio_set_dimensions(n.cgio, n.id, type, ndim, dims) != CG_OK)
        throw Error("cannot write node data");
    if (cgio_write_all_data(n.cgio, n.id, data) != CG_OK) throw Error("cannot write node data");
}

// The double may carry the handle as a number or as its raw bits; both readings are tried and each
// must turn out to be a group. The handle still belongs to the node layer, so callers must not
// close it.
hid_t CalcFile::Impl::hdfGroup(double id)
{
    int fileType = 0;
    if (cg_get_file_type(fn, &fileType) != CG_OK || fileType != CG_FILE_HDF5) return H5I_INVALID_HID;
    hid_t h = 0;
    // The bounds keep the conversion to a 64-bit integer defined, and the comparison after it
    // rejects fractional ids. A small handle stored as raw bits reads as a double far below 1 and
    // so falls through to the memcpy.
    if (std::isfinite(id) && id >= 1 && id < 9.0e18) {
        h = hid_t(id);
        if (double(h) == id && H5Iget_type(h) == H5I_GROUP) return h;
    }
    static_assert(sizeof(hid_t) == sizeof(double), "node ids hold an HDF5 handle");
    std::memcpy(&h, &id, sizeof h);
    if (H5Iis_valid(h) > 0 && H5Iget_type(h) == H5I_GROUP) return h;
    return H5I_INVALID_HID;
}

// Run this only when the cache is clean: with evictions on, changed entries could be written in
// place ahead of their commit.
void CalcFile::Impl::trimCache()
{
    setEvictions(true);
    setEvictions(false);
}

// This only tunes the cache, so each failure, and a file that is not HDF5, ends in a silent return
// instead of an error.
void CalcFile::Impl::setEvictions(bool on)
{
    double root = 0;
    if (cg_root_id(fn, &root) != CG_OK) return;
    hid_t g = hdfGroup(root);
    if (g < 0) return;
    Hid file(H5Iget_file_id(g), H5Fclose);
    H5AC_cache_config_t config;
    // HDF5 reads the version before it fills the structure, so it has to be set first.
    config.version = H5AC__CURR_CACHE_CONFIG_VERSION;
    if (file < 0 || H5Fget_mdc_config(file, &config) < 0) return;
    config.set_initial_size = true;
    // With evictions on the limit is 65536 bytes, with evictions off 131072.
    config.initial_size = on ? kMetadataCacheBytes : 2 * kMetadataCacheBytes;
    config.max_size = config.initial_size;
    // HDF5 refuses a minimum above the initial or maximum size.
    config.min_size = std::min(config.min_size, kMetadataCacheBytes);
    // Evictions can be disabled only while all automatic resizing is off, so these three modes go
    // together with evictions_enabled.
    config.incr_mode = H5C_incr__off;
    config.flash_incr_mode = H5C_flash_incr__off;
    config.decr_mode = H5C_decr__off;
    config.evictions_enabled = on;
    if (H5Fset_mdc_config(file, &config) < 0 || !on) return;
    H5O_info_t info;
    H5Oget_info2(g, &info, H5O_INFO_BASIC);
}

// dims are in node-layer order, with the output count last. fill is called at most once: for all
// rows when the file is not HDF5, otherwise for the rows from have on. If the row count has not
// changed it is not called at all, so an edit to an earlier row would not reach the file.
void CalcFile::Impl::historyData(const NodeId& n, const char* type, int ndim, const cgsize_t* dims, const RowFill& fill)
{
    static const char* const kData = " data";
    std::size_t rowBytes = typeSize(type);
    // The last dimension is left out: a pointer list of type C1 with dims {32, n} gives 1 * 32 =
    // 32 bytes a row, a one-dimensional R8 array 8.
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
        // The file type must be read before the link is deleted, since the new dataset is created
        // with it.
        Hid ftype(old >= 0 ? H5Dget_type(old) : -1, H5Tclose);
        if (ftype < 0 || H5Ldelete(g, kData, H5P_DEFAULT) < 0) throw Error("cannot write node data");
        hsize_t maxdims[CGIO_MAX_DIMENSIONS], chunk[CGIO_MAX_DIMENSIONS];
        std::copy(hdims, hdims + ndim, maxdims);
        std::copy(hdims, hdims + ndim, chunk);
        maxdims[0] = H5S_UNLIMITED;
        std::size_t fileRowBytes = std::max<std::size_t>(1, rowElems * H5Tget_size(ftype));
        // As many whole rows as fit in 1024 bytes: 128 for an 8-byte real, 32 for a 32-character
        // name. A row larger than that still gets a chunk of one row, as HDF5 accepts no zero
        // extent.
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
    // Grows or cuts the dataset to the wanted row count. With 10 rows stored and 7 outputs, have
    // is 0 by now, the extent falls to 7 and all 7 rows are written.
    if (have != rows && H5Dset_extent(*set, hdims) < 0) throw Error("cannot write node data");
    if (have == rows) return;
    Hid ftype(H5Dget_type(*set), H5Tclose);
    // The buffer holds values in the machine's own format; HDF5 converts from this type to the
    // file type during the write.
    Hid mtype(ftype >= 0 ? H5Tget_native_type(ftype, H5T_DIR_ASCEND) : -1, H5Tclose);
    // Taken after the extent was changed: the selection below would lie outside the earlier
    // extent.
    Hid fspace(H5Dget_space(*set), H5Sclose);
    hsize_t start[CGIO_MAX_DIMENSIONS] = {}, count[CGIO_MAX_DIMENSIONS];
    std::copy(hdims, hdims + ndim, count);
    // With 5 rows stored and 6 outputs, the selection starts at row 5 and covers 1 row.
    start[0] = have;
    count[0] = rows - have;
    Hid mspace(H5Screate_simple(ndim, count, nullptr), H5Sclose);
    if (mtype < 0 || fspace < 0 || mspace < 0 ||
        H5Sselect_hyperslab(fspace, H5S_SELECT_SET, start, nullptr, count, nullptr) < 0)
        throw Error("cannot write node data");
    // The buffer is sized from the type string, but H5Dwrite reads by mtype. If the two disagreed,
    // it could read past the end of rowsOut.
    if (H5Tget_size(mtype) * rowElems != rowBytes) throw Error("cannot write node data");
    std::vector<char> rowsOut(rowBytes * std::size_t(rows - have));
    fill(std::size_t(have), std::size_t(rows - have), rowsOut.data());
    if (H5Dwrite(*set, mtype, mspace, fspace, H5P_DEFAULT, rowsOut.data()) < 0) throw Error("cannot write node data");
}

// have is set only when the answer is true. The row count itself may differ; type, dimension count
// and the other extents may not.
bool CalcFile::Impl::extendable(hid_t set, const NodeId& n, const char* type, int ndim, const hsize_t* hdims,
                                hsize_t& have)
{
    char oldType[CGIO_MAX_DATATYPE_LENGTH + 1] = {};
    if (cgio_get_data_type(n.cgio, n.id, oldType) != CG_OK || std::strcmp(oldType, type) != 0) return false;
    Hid dcpl(H5Dget_create_plist(set), H5Pclose);
    // H5Dset_extent needs a chunked layout, and growth needs the unlimited first dimension checked
    // below.
    if (dcpl < 0 || H5Pget_layout(dcpl) != H5D_CHUNKED) return false;
    Hid space(H5Dget_space(set), H5Sclose);
    // Checked before the extents are read, so that they fit the fixed arrays and line up with
    // hdims.
    if (space < 0 || H5Sget_simple_extent_ndims(space) != ndim) return false;
    hsize_t cur[CGIO_MAX_DIMENSIONS], maxdims[CGIO_MAX_DIMENSIONS];
    if (H5Sget_simple_extent_dims(space, cur, maxdims) < 0 || maxdims[0] != H5S_UNLIMITED) return false;
    for (int i = 1; i < ndim; ++i)
        if (cur[i] != hdims[i]) return false;
    have = cur[0];
    return true;
}

// The length is held by the dimension; no terminating zero is stored.
void CalcFile::Impl::nodeText(const NodeId& n, const std::string& text)
{
    cgsize_t dim = cgsize_t(text.size());
    nodeData(n, "C1", 1, &dim, text.data());
}

// An array of the same name is deleted instead of overwritten, so its children, such as an old
// full name, go with it.
void CalcFile::Impl::nodeArray(const NodeId& parent, const std::string& node, const std::string& full,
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
    // By the rule of storedName, "a/b" is stored as "a_b~1" when that is free; the descriptor
    // below the node then keeps "a/b".
    if (node != full) nodeText(*childNode(*n, kFullName, "Descriptor_t"), full);
}

// size counts the terminating zero, so it must be at least 1: "MT" takes 3, names and labels take
// 33. Shorter text is padded with zeros to the full size.
void CalcFile::Impl::textAttribute(hid_t obj, const char* name, const char* text, std::size_t size)
{
    std::vector<char> buf(size, '\0');
    std::strncpy(buf.data(), text, size - 1);
    Hid type(H5Tcopy(H5T_C_S1), H5Tclose);
    Hid space(H5Screate(H5S_SCALAR), H5Sclose);
    if (type < 0 || space < 0 || H5Tset_size(type, size) < 0) throw Error("cannot write node " + std::string(text));
    Hid attr(H5Acreate2(obj, name, type, space, H5P_DEFAULT, H5P_DEFAULT), H5Aclose);
    if (attr < 0 || H5Awrite(attr, type, buf.data()) < 0) throw Error("cannot write node " + std::string(text));
}

// The name must not exist below the zone yet; both branches throw if it does. Each records the new
// node in unlisted and unlistedParent.
std::unique_ptr<CalcFile::Impl::NodeId> CalcFile::Impl::newZoneChild(const std::string& zp, const std::string& name,
                                                                     const char* label)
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
        // A negative result, a failed query, is refused along with an existing link.
        if (H5Lexists(g, name.c_str(), H5P_DEFAULT) != 0) throw Error("cannot write node " + name);
        // The child takes over the zone's value; 1 stands in when the attribute is absent or
        // cannot be read.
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
        // Recorded as soon as the group exists, so the node is known as unlisted even if writing
        // an attribute below throws.
        unlisted.insert(name);
        unlistedParent = zp;
        textAttribute(child, "name", name.c_str(), 33);
        textAttribute(child, "label", label, 33);
        textAttribute(child, "type", "MT", 3);
        // Unlike the text attributes, which are scalar, this one is an array of one element.
        hsize_t one = 1;
        Hid space(H5Screate_simple(1, &one, nullptr), H5Sclose);
        Hid attr(space < 0 ? -1 : H5Acreate2(child, "flags", H5T_STD_I32LE, space, H5P_DEFAULT, H5P_DEFAULT), H5Aclose);
        if (attr < 0 || H5Awrite(attr, H5T_NATIVE_INT, &flags) < 0) throw Error("cannot write node " + name);
    }
    // The group handle has been closed by now. The lookup gives an id issued by the node layer
    // itself, which NodeId can release.
    char nameField[33] = {};
    std::strncpy(nameField, name.c_str(), 32);
    double id = 0;
    if (cgio_get_node_id(zone->cgio, zone->id, nameField, &id) != CG_OK) throw Error("cannot write node " + name);
    return std::make_unique<NodeId>(zone->cgio, id);
}

// ptrs holds one entry per output, and its size becomes the row count.
void CalcFile::Impl::pointerNode(const NodeId& ziter, const char* name, const std::vector<std::string>& ptrs,
                                 const char* blank)
{
    cgsize_t dims[2] = {32, cgsize_t(ptrs.size())};
    auto n = childNode(ziter, name, "DataArray_t");
    historyData(*n, "C1", 2, dims, [&](std::size_t first, std::size_t count, char* out) {
        // Rows are padded with spaces and have no terminator: "FlowSolution000007Cell" has 22
        // characters and is followed by 10 spaces. Longer text is cut at 32.
        std::memset(out, ' ', count * 32);
        for (std::size_t s = 0; s < count; ++s) {
            const std::string& p = ptrs[first + s];
            const char* text = p.empty() ? blank : p.c_str();
            std::memcpy(out + s * 32, text, std::min<std::size_t>(32, std::strlen(text)));
        }
    });
}

// times must already include the new output, and each biter array needs a value for every entry in
// times, because the fills copy by row number without checking lengths.
void CalcFile::Impl::writeIterationData()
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
            // Values are kept as doubles in memory even for integer arrays, so each is converted
            // to the 4-byte form here.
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
        // Needed once only: historyData replaces the data of a node and leaves its children alone.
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
    // If output 5 is the first with a cell solution, the array is new and all five rows are
    // written, the first four as "Null".
    if (hasCellSols) pointerNode(*zi, kCellPointers, cellSols, "Null");
    hasGridPtrs = hasGridPtrs || (!gridPtrs.empty() && !gridPtrs.back().empty());
    // An output without coordinates of its own points to the base grid instead of "Null".
    if (hasGridPtrs) pointerNode(*zi, kGridPointers, gridPtrs, kBaseGrid);
}

// ---- write failures ----

bool CalcFile::Impl::failed()
{
    // The journal driver is asked only until a failure is known, and not for a file opened for
    // reading.
    if (failure.empty() && mode != OpenMode::Read) {
        std::string cause = journal::failureOf(path);
        if (!cause.empty()) keepLastCommit(cause);
    }
    return !failure.empty();
}

// The first cause wins: later calls return at once, so the journal is abandoned and the message
// printed a single time.
void CalcFile::Impl::keepLastCommit(const std::string& cause)
{
    if (!failure.empty()) return;
    failure = cause;
    // The journal driver drops what waits for the next commit and takes no
    // more writes: the file stays as the last commit left it.
    journal::abandon(path, cause);
    std::fprintf(stderr, "%s: write failed (%s); the file keeps the %d outputs finished before\n", path.c_str(),
                 cause.c_str(), countOnDisk);
}

hid_t CalcFile::Impl::hdfFile()
{
    double root = 0;
    if (fn < 0 || cg_root_id(fn, &root) != CG_OK) return H5I_INVALID_HID;
    hid_t g = hdfGroup(root);
    // H5Iget_file_id adds a reference, so the caller must close the result; reopenWhole keeps it
    // in heldFile for that.
    return g < 0 ? H5I_INVALID_HID : H5Iget_file_id(g);
}

// ---- commits ----

void CalcFile::Impl::commit()
{
    // Nothing to commit on a closed or read-only file, and that is no error.
    if (fn < 0 || mode == OpenMode::Read) return;
    if (failed()) throw Error(path + ": " + failure);
    if (removalOpen) {
        // The removal of earlier solutions is committed with the solution
        // that replaces them, never before it.
        if (current) return;
        keepLastCommit("the removal of earlier results was not finished");
        throw Error(path + ": " + failure);
    }
    // The message is kept until failed() has been asked: a cause met by the journal driver, such
    // as a full disk, takes precedence over the general flush error.
    std::string why;
    try {
        commitNow();
    } catch (const Error& e) {
        why = e.what();
    }
    if (failed()) throw Error(path + ": " + failure);
    if (!why.empty()) {
        keepLastCommit(why);
        throw Error(path + ": " + failure);
    }
    // These steps wait for a commit that succeeded. Freeing unlinked objects earlier could hand
    // out space that the file on disk still uses, and trimming needs a clean cache.
    if (heldFile >= 0) releaseHeldFile();
    if (!unlinked.empty()) releaseUnlinked();
    trimCache();
}

int CalcFile::Impl::closeWhole()
{
    // fn is cleared first, so the file counts as closed even when cg_close reports an error.
    const int file = fn;
    fn = -1;
    return cg_close(file);
}

int CalcFile::Impl::openWhole()
{
    // Lives until the function returns and so spans the cg_open call.
    journal::Opens journaled;
    int file = -1;
    const int rc = cg_open(path.c_str(), CG_MODE_MODIFY, &file);
    fn = file;
    return rc;
}

// Needs an open file, since the handle is taken through fn. A handle already held is kept, so
// several reopenings between two commits share one. On success it stays in heldFile for commit to
// release; on failure this throws.
void CalcFile::Impl::reopenWhole()
{
    // HDF5 frees an unlinked object when its last handle closes (the CGNS
    // library holds one per node until its close) and forgets its free
    // space when it closes the file. A handle of its own keeps the file
    // open in HDF5 while the CGNS library closes and opens it again, so
    // that the space of the removed outputs, freed by that close, serves
    // the outputs that follow.
    if (heldFile < 0) heldFile = hdfFile();
    std::string why;
    int rc = CG_OK;
    if (closeWhole() != CG_OK) {
        why = "close " + path + ": " + cg_get_error();
    } else if (!hidden.empty()) {
        // Nodes that the first open left unread are read within the bounds
        // of that open (a crash of the CGNS library caught): the file then
        // keeps its last commit and takes no more writes.
        why = openGuarded(path, [&] { rc = openWhole(); });
        if (!why.empty()) {
            // Forgotten without H5Fclose, so no flush is started through this handle.
            heldFile = H5I_INVALID_HID;
            throw Error(why);
        }
    } else {
        rc = openWhole();
    }
    if (why.empty() && rc != CG_OK) why = "open " + path + ": " + cg_get_error();
    if (why.empty()) return;
    // The file is not open again: the handle's close is the file's close.
    releaseHeldFile();
    throw Error(why);
}

void CalcFile::Impl::releaseHeldFile()
{
    // The close of a handle flushes the file: done when all is committed,
    // it writes nothing (it closes the file when the CGNS library does not
    // hold it).
    const hid_t held = heldFile;
    // Cleared before the close, so a second call finds nothing to close.
    heldFile = H5I_INVALID_HID;
    if (held >= 0) H5Fclose(held);
}

void CalcFile::Impl::commitNow()
{
    int n = int(times.size());
    // A file whose outputs all went has no count left to write.
    if (n != countOnDisk && n > 0) {
        // The count goes in ahead of the flush, so the rows already written and the count that
        // makes them visible reach the disk together.
        cgsize_t one = 1;
        nodeData(*nodeAt("/" + baseName(gridBase()) + "/" + kBiter), "I4", 1, &one, &n);
    }
    int cgio = 0;
    check(cg_get_cgio(fn, &cgio), "flush");
    journal::Commit committed;
    if (cgio_flush_to_disk(cgio) != CG_OK) throw Error("flush failed");
    // Moves only after the flush has succeeded. Going from 5 outputs to 6, a failed flush leaves 5
    // here, which is the number keepLastCommit reports.
    countOnDisk = n;
}

void CalcFile::Impl::dropLeftover(const std::string& parent, const std::string& name)
{
    // A missing node is the normal case and leaves nothing to do. After the probe the position is
    // on the node itself, and cg_delete_node removes a child of the current position, hence the
    // move back to the parent.
    if (go(parent + "/" + name)) {
        goOrThrow(parent);
        check(cg_delete_node(name.c_str()), "replace " + name);
    }
}

// Steps count from 1, so step 3 reads names[2]. An empty path means that the step is out of range
// or has no solution at this location; callers must test for it.
std::string CalcFile::Impl::solutionPath(int step, Location loc, int z)
{
    if (!stepValid(step)) return {};
    const auto& names = loc == Location::Node ? nodeSols : cellSols;
    std::string n = std::size_t(step) <= names.size() ? names[std::size_t(step) - 1] : std::string();
    if (n.empty()) return {};
    return zonePath(z) + "/" + n;
}

} // namespace umbolib
