/*
 * Serves the stored solutions of an open calculation file. loadSolutions reads the step times, the
 * base-iterative arrays and the per-step solution and grid names into lists that the later calls
 * share; the readers look a step up there, counting from 1, and fetch the larger arrays from the
 * file only when asked. A step, name or array that cannot be found gives false or an empty list,
 * and an Error thrown while the data is looked up is turned into the same answer.
 */
#include "CalcFileImpl.h"

namespace umbolib {

// Rebuilds the lists from nothing, so each early return leaves a consistent state: without a base
// or iterative data there are no steps, and without a zone the times and base-iterative values
// stay but no step has a solution name.
void CalcFile::Impl::loadSolutions()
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
    // The step count of the iterative node decides, not the length of the array: a short or absent
    // TimeValues is filled with zeros, a longer one is cut.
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
        // One value per step, so that readBaseIterative can index with a valid step and needs no
        // check of its own.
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
    // readPointers gives either an empty list or one entry per step, so empty means that the
    // pointer array is absent or unreadable. An array whose entries are all blank does not lead
    // here.
    if (nodeSols.empty()) {
        // Without pointers: the vertex solutions in order.
        int ns = 0;
        cg_nsols(fn, b, 1, &ns);
        for (int s = 1; s <= ns; ++s) {
            char sname[33];
            CGNS_ENUMT(GridLocation_t) loc;
            if (cg_sol_info(fn, b, 1, s, sname, &loc) == CG_OK && loc == CGNS_ENUMV(Vertex)) nodeSols.push_back(sname);
        }
        // Solutions are matched to steps by order alone: with 3 steps and 2 vertex solutions, the
        // third step gets an empty name; surplus solutions are dropped.
        nodeSols.resize(std::size_t(nsteps));
    }
}

// Splits a character array of 32-byte names, one per step, into strings. An empty string stands
// for a step that names nothing.
std::vector<std::string> CalcFile::Impl::readPointers(const std::string& zip, const char* name, int nsteps)
{
    std::vector<std::string> out;
    auto info = arrayInfo(zip, name);
    // The go comes last, because cg_array_read reads from the node that is current.
    if (!info || info->type != CGNS_ENUMV(Character) || !go(zip)) return out;
    std::vector<char> buf(info->size);
    if (cg_array_read(info->index, buf.data()) != CG_OK) return out;
    for (int s = 0; s < nsteps; ++s) {
        std::string p;
        // An entry that the array does not hold in full stays empty: with 64 bytes and 3 steps,
        // the third would need 96, so only the first two are read.
        if ((std::size_t(s) + 1) * 32 <= buf.size()) p.assign(buf.data() + s * 32, 32);
        // The length is given because the set holds a NUL, at which a plain literal would end.
        // Names padded with blanks and names padded with NULs are both trimmed.
        auto end = p.find_last_not_of(std::string(" \0", 2));
        p = end == std::string::npos ? std::string() : p.substr(0, end + 1);
        if (p == "Null") p.clear();
        out.push_back(p);
    }
    return out;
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

// Reads into a vector of its own and swaps at the end, so values keeps its contents on failure.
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

// The caller's buffer must hold locationCount(loc, gridId) values. A step without a solution at
// this location has an empty path and gives false.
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

// Gives the full names, as writeSolutionValues took them, not the node names, which can differ.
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

// Each buffer must hold one value per grid node.
bool CalcFile::readSolutionCoordinates(int step, double* x, double* y, double* z)
{
    d->requireOpen();
    if (!d->stepValid(step)) return false;
    try {
        // The list can be shorter than the step count, or empty when the file has no grid
        // pointers. A step without a grid of its own takes the base grid.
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

// Values are read only when both coordinate arrays are there; on false, set may be partly filled.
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
        // Assigned only after a complete read, so particles is untouched when the call returns
        // false.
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
            // The result is not checked: endSolution writes no coordinates for a group without
            // particles, and such a group still comes back with its name.
            readSet(*d, p + "/" + c.node, set);
            out.push_back(std::move(set));
        }
    } catch (const Error&) {}
    return out;
}

// Returns one entry per group, also for a group without shapes, whose arrays are then empty. An
// Error in the middle ends the list at the groups read before it.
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

} // namespace umbolib
