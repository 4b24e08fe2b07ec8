/*
 * Writes solutions one at a time, between startSolution and endSolution. Field values and moved
 * coordinates go to the file at once, while the time, base-iterative values, particles and poly
 * data collect in the SolutionBuffer held in current. endSolution writes the buffer out, adds the
 * step to the lists that the readers use, and flushes. While removalOpen is set, user data takes a
 * second path at the node level, which must give the same layout as the ordinary one.
 */
#include "CalcFileImpl.h"

namespace umbolib {

// ---- nodes of a solution's user data, at the node level ----

std::unique_ptr<CalcFile::Impl::NodeId> CalcFile::Impl::userDataNode(const NodeId& parent, ArrayNames& used,
                                                                     const std::string& full)
{
    bool exists = false;
    const std::string node = used.pick(full, exists);
    used.nodes[full] = node;
    auto n = childNode(parent, node, "UserDefinedData_t");
    if (!exists && node != full) nodeText(*childNode(*n, kFullName, "Descriptor_t"), full);
    return n;
}

// Writes n doubles as one array, as 4-byte integers when integer is set. The values must then fit
// an int, and a fraction is cut off: 2.7 is stored as 2.
void CalcFile::Impl::namedNode(const NodeId& parent, ArrayNames& used, const std::string& full, const double* v,
                               std::size_t n, bool integer)
{
    bool exists = false;
    const std::string node = used.pick(full, exists);
    used.nodes[full] = node;
    const cgsize_t dim = cgsize_t(n);
    if (!integer) {
        nodeArray(parent, node, full, {dim}, v);
        return;
    }
    std::vector<int> iv(v, v + n);
    auto a = childNode(parent, node, "DataArray_t");
    nodeData(*a, "I4", 1, &dim, iv.data());
    // nodeArray is handed the full name along with the node name; here the descriptor has to be
    // added by hand.
    if (node != full) nodeText(*childNode(*a, kFullName, "Descriptor_t"), full);
}

// ---- writing solutions ----

void CalcFile::startSolution()
{
    d->requireWritable();
    // A solution still open is finished first, not discarded, so it becomes a step of its own
    // before this one is numbered.
    if (d->current) endSolution();
    if (d->gridInfo().type == GridType::None) throw Error("results need a grid");
    // The earlier solutions go with this one's commit.
    if (d->pendingKeep) d->runPendingRemoval(false);
    SolutionBuffer s;
    // Steps count from 1: after 4 finished solutions this one is 5. The number is taken up only
    // when endSolution adds a time, so a solution that never ends does not use it.
    s.step = int(d->times.size()) + 1;
    d->current = s;
    // The vertex solution exists from the start, so that values go straight
    // to the file.
    std::string zp = d->zonePath();
    // Nodes that already bear this step's names have to go before new ones are made under them.
    if (!d->removalOpen) {
        for (const std::string& n :
             {stepName("FlowSolution", s.step), cellSolutionName(s.step), stepName("GridCoordinates", s.step)})
            d->dropLeftover(zp, n);
    }
    d->newZoneChild(zp, stepName("FlowSolution", s.step), "FlowSolution_t");
}

bool CalcFile::solutionOpen() const { return d->current.has_value(); }

// The gate of the calls that need an open solution. The reference points into current and ends
// with it, so it must not be kept past endSolution.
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
    // Kept apart from the value, because 0 is a time like others; without the flag endSolution
    // repeats the time of the step before.
    s.timeSet = true;
}

void CalcFile::writeSolutionValues(const std::string& name, Location loc, const double* values, std::size_t count)
{
    auto& s = openSolution(*d);
    // Checked before a node is made, so a wrong count leaves no empty cell solution behind.
    requireSize(count, d->locationCount(loc), name.c_str());
    std::string zp = d->zonePath();
    // The cell solution is made with the first cell values only. hasCell also tells endSolution
    // whether to name a cell solution for this step.
    if (loc == Location::Cell && !s.hasCell) {
        auto sol = d->newZoneChild(zp, cellSolutionName(s.step), "FlowSolution_t");
        // CGNS takes a solution without a GridLocation as one at the vertices.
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
    // Further calls for the same step write into the same grid node; hasCoords later makes
    // endSolution name this grid for the step.
    if (!s.hasCoords) {
        d->newZoneChild(d->zonePath(), stepName("GridCoordinates", s.step), "GridCoordinates_t");
        s.hasCoords = true;
    }
    auto grid = d->nodeAt(gp);
    auto dims = d->fieldDims(Location::Node);
    d->nodeArray(*grid, "CoordinateX", "CoordinateX", dims, x);
    d->nodeArray(*grid, "CoordinateY", "CoordinateY", dims, y);
    // A null z is allowed and leaves the array out, while x and y are required.
    if (z) d->nodeArray(*grid, "CoordinateZ", "CoordinateZ", dims, z);
}

void CalcFile::writeBaseIterative(const std::string& name, double value, bool integer)
{
    auto& s = openSolution(*d);
    // Both names belong to arrays that loadSolutions keeps out of the named values, so a value
    // stored under them would not come back.
    if (name == "TimeValues" || name == "IterationValues" || name.empty())
        throw Error("reserved base-iterative name: " + name);
    // A second value under the same name replaces the first.
    s.baseIterative[name] = {integer, value};
}

namespace {

// Stores n values from position first in the list called name, which is added when new. The list
// is brought to count entries with zeros, so first + n must not exceed count. A value first given
// for the third particle of a group yields 0, 0, value. The integer flag counts only when the name
// is new.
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

// Opens the group of that name, or adds it, so a group can be taken up again and grows. open holds
// an index, since a reference would not survive the vector's growth.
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

// Adds a set to the particles of this solution; several calls make one list. Value lists already
// there are lengthened with zeros, so they stay as long as the coordinates.
void CalcFile::writeParticles(const std::vector<double>& x, const std::vector<double>& y)
{
    auto& s = openSolution(*d);
    requireSize(y.size(), x.size(), "particle y");
    // Taken before the insert: after sets of 3 and 2 particles it is 3, and writeParticleValues
    // fills positions 3 and 4.
    s.lastSetStart = s.particles.x.size();
    s.particles.x.insert(s.particles.x.end(), x.begin(), x.end());
    s.particles.y.insert(s.particles.y.end(), y.begin(), y.end());
    for (auto& nv : s.particles.values) nv.values.resize(s.particles.x.size(), 0.0);
}

std::size_t CalcFile::lastParticleSetSize() const
{
    if (!d->current) return 0;
    // The min keeps the unsigned difference from wrapping round when the start lies past the end.
    return d->current->particles.x.size() - std::min(d->current->lastSetStart, d->current->particles.x.size());
}

// Takes values for the last set only, one for each of its particles. Particles of earlier sets get
// 0 when the name is new.
void CalcFile::writeParticleValues(const std::string& name, const std::vector<double>& values, bool integer)
{
    auto& s = openSolution(*d);
    std::size_t total = s.particles.x.size();
    std::size_t start = std::min(s.lastSetStart, total);
    requireSize(values.size(), total - start, ("particle values " + name).c_str());
    setValue(s.particles.values, name, integer, total, start, values.data(), values.size());
}

// Groups do not nest: beginning another one moves the open index, without a call of
// endParticleGroup.
void CalcFile::beginParticleGroup(const std::string& name)
{
    auto& s = openSolution(*d);
    groupNamed(s.groups, s.openGroup, name);
}

void CalcFile::endParticleGroup()
{
    auto& s = openSolution(*d);
    if (s.openGroup < 0) throw Error("no particle group is open");
    // Only the index is reset; the group stays in the buffer and is written by endSolution.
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

// The value goes to the particle added last, so the values of a particle must be given before the
// next addGroupParticle.
void CalcFile::writeGroupParticleValue(const std::string& name, double value, bool integer)
{
    auto& s = openSolution(*d);
    if (s.openGroup < 0 || s.groups[std::size_t(s.openGroup)].x.empty())
        throw Error("no particle to take value " + name);
    auto& g = s.groups[std::size_t(s.openGroup)];
    setValue(g.values, name, integer, g.x.size(), g.x.size() - 1, &value, 1);
}

// Like the particle groups, a name used before is opened again and its shapes are kept.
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

// The points of all shapes of a group lie one after another, and sizes tells them apart: a shape
// of 3 points and one of 4 give sizes 3, 4 and 7 coordinates, the second beginning at index 3.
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
    // Values belong to shapes, not to points, so the lists follow the number of types.
    for (auto& nv : p.values) nv.values.resize(p.types.size(), 0.0);
}

void CalcFile::writePolyShapeValue(const std::string& name, double value, bool integer)
{
    auto& s = openSolution(*d);
    if (s.openPoly < 0 || s.polys[std::size_t(s.openPoly)].types.empty()) throw Error("no shape to take value " + name);
    auto& p = s.polys[std::size_t(s.openPoly)];
    setValue(p.values, name, integer, p.types.size(), p.types.size() - 1, &value, 1);
}

namespace {

// The particles, particle groups and poly data of a solution, written at the
// node level (as the CGNS library writes them) while its tree is stale: the
// first solution after a removal.
void writeNodeLevelUserData(CalcFile::Impl& d, const SolutionBuffer& buf, const std::string& zp)
{
    const int step = buf.step;
    // Makes the Values node even for an empty list, as the ordinary path does for groups and poly
    // data; for the plain particles the caller checks first.
    auto values = [&](const CalcFile::Impl::NodeId& parent, const std::vector<NamedValues>& list) {
        ArrayNames used;
        auto vp = d.userDataNode(parent, used, "Values");
        ArrayNames inner;
        for (auto& nv : list) d.namedNode(*vp, inner, nv.name, nv.values.data(), nv.values.size(), nv.integer);
    };
    auto coordinates = [&](const CalcFile::Impl::NodeId& parent, ArrayNames& used, const std::vector<double>& x,
                           const std::vector<double>& y) {
        d.namedNode(parent, used, "CoordinateX", x.data(), x.size(), false);
        d.namedNode(parent, used, "CoordinateY", y.data(), y.size(), false);
    };
    if (!buf.particles.x.empty()) {
        auto p = d.newZoneChild(zp, stepName("ParticleSolution", step), "UserDefinedData_t");
        ArrayNames used;
        coordinates(*p, used, buf.particles.x, buf.particles.y);
        if (!buf.particles.values.empty()) values(*p, buf.particles.values);
    }
    if (!buf.groups.empty()) {
        auto p = d.newZoneChild(zp, stepName("ParticleGroupSolution", step), "UserDefinedData_t");
        ArrayNames groups;
        for (auto& g : buf.groups) {
            auto gp = d.userDataNode(*p, groups, g.name);
            ArrayNames used;
            // A group without particles keeps its node, so that its name is read back.
            if (!g.x.empty()) coordinates(*gp, used, g.x, g.y);
            values(*gp, g.values);
        }
    }
    if (!buf.polys.empty()) {
        auto p = d.newZoneChild(zp, stepName("PolyDataSolution", step), "UserDefinedData_t");
        ArrayNames polys;
        for (auto& pd : buf.polys) {
            auto gp = d.userDataNode(*p, polys, pd.name);
            ArrayNames used;
            if (!pd.types.empty()) {
                // namedNode takes doubles and turns them back into integers; a double holds every
                // int exactly, so nothing is lost.
                std::vector<double> types(pd.types.begin(), pd.types.end()), sizes(pd.sizes.begin(), pd.sizes.end());
                d.namedNode(*gp, used, "Type", types.data(), types.size(), true);
                d.namedNode(*gp, used, "Size", sizes.data(), sizes.size(), true);
                coordinates(*gp, used, pd.x, pd.y);
            }
            values(*gp, pd.values);
        }
    }
}

} // namespace

void CalcFile::endSolution()
{
    auto& s = openSolution(*d);
    SolutionBuffer buf = std::move(s);
    // The solution is closed before anything is written. If a write throws, no solution is open,
    // and until the time is added below the step is not counted.
    d->current.reset();
    std::string zp = d->zonePath();
    int step = buf.step;

    // Particles and poly data.
    if (d->removalOpen) {
        // Takes in all three kinds of user data, which is why the two blocks further down are
        // skipped while removalOpen is set.
        writeNodeLevelUserData(*d, buf, zp);
    } else if (!buf.particles.x.empty()) {
        std::string p = d->freshUserData(zp, stepName("ParticleSolution", step));
        d->writeDoubles(p, "CoordinateX", buf.particles.x.data(), buf.particles.x.size());
        d->writeDoubles(p, "CoordinateY", buf.particles.y.data(), buf.particles.y.size());
        if (!buf.particles.values.empty()) {
            std::string vp = d->ensureUserData(p, "Values");
            for (auto& nv : buf.particles.values) d->writeNamed(vp, nv);
        }
    }
    if (!d->removalOpen && !buf.groups.empty()) {
        std::string p = d->freshUserData(zp, stepName("ParticleGroupSolution", step));
        for (auto& g : buf.groups) {
            std::string gp = d->ensureUserData(p, g.name);
            if (!g.x.empty()) {
                d->writeDoubles(gp, "CoordinateX", g.x.data(), g.x.size());
                d->writeDoubles(gp, "CoordinateY", g.y.data(), g.y.size());
            }
            // Made also when the group has no values, in step with the node-level path.
            std::string vp = d->ensureUserData(gp, "Values");
            for (auto& nv : g.values) d->writeNamed(vp, nv);
        }
    }
    if (!d->removalOpen && !buf.polys.empty()) {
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
    // A step given no time takes that of the step before it, and the first step takes 0. From here
    // on the lists below have to reach the new length n.
    d->times.push_back(t);
    std::size_t n = d->times.size();
    // An array that gets no value in this step holds 0 for it.
    for (auto& a : d->biter) a.values.resize(n, 0.0);
    for (auto& kv : buf.baseIterative) {
        auto it =
            std::find_if(d->biter.begin(), d->biter.end(), [&](const BaseIterArray& a) { return a.name == kv.first; });
        if (it == d->biter.end()) {
            // The node name must differ from the two reserved arrays and from the nodes already in
            // use, also where a stored array's node name is not its full name.
            ArrayNames used;
            used.nodes["TimeValues"] = "TimeValues";
            used.nodes["IterationValues"] = "IterationValues";
            for (auto& a : d->biter) used.nodes[a.name] = a.node;
            bool exists = false;
            std::string node = used.pick(kv.first, exists);
            // The steps before this one get 0: a name first given in step 3 is stored as 0, 0,
            // value. For a name already known, the type of the existing array stays.
            d->biter.push_back({kv.first, node, kv.second.first, std::vector<double>(n, 0.0)});
            // Found anew, because push_back may have moved the elements.
            it = d->biter.end() - 1;
        }
        it->values[n - 1] = kv.second.second;
    }
    // The lists can be shorter than the step count, as when the file had no pointer array. They
    // are filled with empty names first, so the push lands at index n - 1: an empty cellSols in a
    // file of 2 steps becomes two empty names and then this one.
    d->nodeSols.resize(n - 1);
    d->nodeSols.push_back(stepName("FlowSolution", step));
    d->cellSols.resize(n - 1);
    d->cellSols.push_back(buf.hasCell ? cellSolutionName(step) : std::string());
    d->gridPtrs.resize(n - 1);
    d->gridPtrs.push_back(buf.hasCoords ? stepName("GridCoordinates", step) : std::string());
    d->writeIterationData();
    // Each finished solution reaches the disk, so that a run that stops
    // keeps what it wrote; the first one after a removal takes the removal
    // with it.
    d->removalOpen = false;
    flush();
}

} // namespace umbolib
