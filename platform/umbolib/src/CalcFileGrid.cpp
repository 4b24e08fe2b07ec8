/*
 * Writes and reads the grid: node coordinates, triangles, and values attached to nodes or cells.
 * Writers check their input first; a new zone then goes through prepareGridBase, which refuses
 * while results exist, and coordinates and elements follow. A 3D grid of unchanged size skips that
 * step and keeps its results. Readers fill local vectors and swap them out only when their sizes
 * agree with gridInfo, so a failed read leaves the caller's data alone. Attributes need a grid in
 * place, as their length is checked against it.
 */
#include "CalcFileImpl.h"

namespace umbolib {

// ---- grid ----

static int prepareGridBase(CalcFile::Impl& d, int cellDim)
{
    // These refusals come before the cache is dropped and the base is fetched, so a refused grid
    // leaves the old one in use.
    d.requireWritable();
    if (d.current) throw Error("a grid cannot be written while a solution is open");
    if (!d.times.empty()) throw Error("the calculation file holds results; its grid cannot be replaced");
    // The cached description belongs to the grid about to be replaced; kept, it would give later
    // size checks the old counts.
    d.gridCache.reset();
    return d.gridBaseFor(cellDim);
}

void CalcFile::writeUnstructuredGrid2d(const std::vector<double>& x, const std::vector<double>& y,
                                       const std::vector<int>& triangles)
{
    requireSize(y.size(), x.size(), "y coordinates");
    if (x.size() < 3 || triangles.empty() || triangles.size() % 3 != 0)
        throw Error("a triangle grid needs at least 3 nodes and whole triangles");
    // Node numbers count from 1: with 4 nodes, 0 and 5 are refused.
    for (int n : triangles)
        if (n < 1 || std::size_t(n) > x.size()) throw Error("triangle node " + std::to_string(n) + " outside the grid");
    int b = prepareGridBase(*d, 2);
    // An unstructured zone is sized by nodes, cells and sorted boundary nodes; 6 triangle entries
    // make 2 cells.
    cgsize_t size[3] = {cgsize_t(x.size()), cgsize_t(triangles.size() / 3), 0};
    int z = 0, c = 0, s = 0;
    check(cg_zone_write(d->fn, b, kZone, size, CGNS_ENUMV(Unstructured), &z), "zone");
    check(cg_coord_write(d->fn, b, z, CGNS_ENUMV(RealDouble), "CoordinateX", x.data(), &c), "coordinates");
    check(cg_coord_write(d->fn, b, z, CGNS_ENUMV(RealDouble), "CoordinateY", y.data(), &c), "coordinates");
    // The library takes cgsize_t, which can be wider than int, so the numbers are copied rather
    // than passed as they are.
    std::vector<cgsize_t> conn(triangles.begin(), triangles.end());
    check(cg_section_write(d->fn, b, z, "Elements", CGNS_ENUMV(TRI_3), 1, size[1], 0, conn.data(), &s), "triangles");
    d->loadSolutions();
}

void CalcFile::writeStructuredGrid2d(int ni, int nj, const std::vector<double>& x, const std::vector<double>& y)
{
    if (ni < 2 || nj < 2) throw Error("a structured grid needs at least 2 nodes in each direction");
    // Both factors are widened before they are multiplied, so the product is not formed in int.
    requireSize(x.size(), std::size_t(ni) * std::size_t(nj), "x coordinates");
    requireSize(y.size(), x.size(), "y coordinates");
    int b = prepareGridBase(*d, 2);
    // Nodes, then cells, then boundary nodes, each per direction: 5 by 4 nodes give {5, 4, 4, 3,
    // 0, 0}.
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
    // Checked here because the path for an unchanged size does not pass through prepareGridBase.
    d->requireWritable();
    GridInfo g = d->gridInfo();
    int b = d->gridBase();
    // Zone 1 is the one reused when the size is unchanged; cg_zone_write sets the number
    // otherwise.
    int zi = 1, c = 0;
    if (!(b && g.type == GridType::Structured3D && g.ni == ni && g.nj == nj && g.nk == nk)) {
        // Results waiting to be replaced whole do not fit the new grid: they
        // go now, so that the grid can change.
        if (d->pendingKeep && *d->pendingKeep == 0) removeSolutionsAfter(-HUGE_VAL);
        // Has to follow the removal above, since it throws as long as any solution time is left.
        b = prepareGridBase(*d, 3);
        cgsize_t size[9] = {ni, nj, nk, ni - 1, nj - 1, nk - 1, 0, 0, 0};
        check(cg_zone_write(d->fn, b, kZone, size, CGNS_ENUMV(Structured), &zi), "zone");
    }
    // Same size: the coordinates are replaced in place, results stay.
    check(cg_coord_write(d->fn, b, zi, CGNS_ENUMV(RealDouble), "CoordinateX", x.data(), &c), "coordinates");
    check(cg_coord_write(d->fn, b, zi, CGNS_ENUMV(RealDouble), "CoordinateY", y.data(), &c), "coordinates");
    check(cg_coord_write(d->fn, b, zi, CGNS_ENUMV(RealDouble), "CoordinateZ", z.data(), &c), "coordinates");
    // When the size is unchanged, this is the only place here that drops the cached description.
    d->gridCache.reset();
}

GridInfo CalcFile::grid(int gridId)
{
    d->requireOpen();
    return d->gridInfo(gridId);
}

// Passing null for z asks for x and y alone, also on a 3D grid. A z vector makes CoordinateZ
// required, so the call returns false on a grid that has none.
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
        // Sections of other element types are passed over; the triangles of the rest are joined in
        // section order.
        if (type != CGNS_ENUMV(TRI_3)) continue;
        // The element range includes both ends: 1 to 20 is 20 triangles, or 60 node numbers.
        std::vector<cgsize_t> conn(std::size_t(end - start + 1) * 3);
        if (cg_elements_read(d->fn, b, 1, s, conn.data(), nullptr) != CG_OK) return false;
        out.insert(out.end(), conn.begin(), conn.end());
    }
    // The triangles found must account for every cell of the zone, or nothing is returned.
    if (out.size() != std::size_t(g.cellCount) * 3) return false;
    nodes.swap(out);
    return true;
}

namespace {

// Serves both value types. The length has to match the node or cell count of the grid before any
// node is made.
template <typename T>
void writeAttribute(CalcFile::Impl& d, const std::string& name, Location loc, const std::vector<T>& values)
{
    d.requireWritable();
    requireSize(values.size(), d.locationCount(loc), name.c_str());
    std::string zp = d.zonePath();
    std::string gc = d.ensureUserData(zp, kGridConditions);
    std::string p = d.freshUserData(gc, name);
    // cg_gridlocation_write applies to the current position, so the new node must be entered
    // first.
    d.goOrThrow(p);
    check(cg_gridlocation_write(loc == Location::Node ? CGNS_ENUMV(Vertex) : CGNS_ENUMV(CellCenter)),
          "location of " + name);
    // Only the branch for T is compiled; the other would pass a pointer of the wrong type.
    if constexpr (std::is_same_v<T, int>)
        d.writeInts(p, kValue, values.data(), values.size());
    else
        d.writeDoubles(p, kValue, values.data(), values.size());
}

// The counterpart of writeAttribute: name, location and length must all match, or the result is
// false and the caller's values stay.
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
    // A location that cannot be read counts as Vertex, which is also the CGNS default.
    if (!d.go(p) || cg_gridlocation_read(&gl) != CG_OK) gl = CGNS_ENUMV(Vertex);
    // Values stored on cells are not returned to a caller asking for nodes, nor the other way
    // round.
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

} // namespace umbolib
