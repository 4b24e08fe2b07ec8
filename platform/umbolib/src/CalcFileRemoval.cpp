#include "CalcFileImpl.h"

#include <chrono>

namespace umbolib {

namespace {

// Holds every object below (and including) the one visited, so that HDF5
// frees none of them while the handles are open.
herr_t holdObject(hid_t obj, const char* name, const H5O_info_t*, void* data)
{
    hid_t h = H5Oopen(obj, name, H5P_DEFAULT);
    if (h < 0) return -1;
    static_cast<std::vector<hid_t>*>(data)->push_back(h);
    return 0;
}

} // namespace

void CalcFile::Impl::RemovalNote::start(const std::string& file, std::size_t count, double after)
{
    path = file;
    outputs = count;
    time = after;
    begun = std::chrono::steady_clock::now();
    shown = false;
    active = true;
}

void CalcFile::Impl::RemovalNote::tick()
{
    if (!active || shown) return;
    if (std::chrono::steady_clock::now() - begun < std::chrono::seconds(1)) return;
    shown = true;
    if (std::isinf(time) && time < 0)
        std::fprintf(stderr, "%s: removing the %zu outputs of an earlier run\n", path.c_str(), outputs);
    else
        std::fprintf(stderr, "%s: removing the %zu outputs of an earlier run that lie after %.15g s\n", path.c_str(),
                     outputs, time);
}

bool CalcFile::Impl::unlinkHeld(hid_t parent, const std::string& name)
{
    if (H5Lexists(parent, name.c_str(), H5P_DEFAULT) <= 0) return false;
    hid_t obj = H5Oopen(parent, name.c_str(), H5P_DEFAULT);
    if (obj < 0) throw Error("cannot remove " + name);
    unlinked.push_back(obj);
    if (H5Ldelete(parent, name.c_str(), H5P_DEFAULT) < 0) throw Error("cannot remove " + name);
    return true;
}

void CalcFile::Impl::releaseUnlinked()
{
    for (hid_t h : unlinked) {
        H5Oclose(h);
        note.tick();
    }
    unlinked.clear();
    note.active = false;
}

void CalcFile::Impl::runRemoval(std::size_t keep)
{
    syncTree();
    removalOpen = true;
    const std::string zp = zonePath();
    const int b = gridBase();
    auto zone = nodeAt(zp);
    auto base = nodeAt("/" + baseName(b));
    const hid_t zg = hdfGroup(zone->id), bg = hdfGroup(base->id);
    // Nodes of the removed steps that no kept step names.
    std::set<std::string> kept;
    for (std::size_t s = 0; s < keep; ++s)
        for (const auto* names : {&nodeSols, &cellSols, &gridPtrs})
            if (s < names->size()) kept.insert((*names)[s]);
    std::vector<std::string> nodes;
    for (std::size_t s = keep; s < times.size(); ++s) {
        const int step = int(s) + 1;
        for (const char* prefix : {"ParticleSolution", "ParticleGroupSolution", "PolyDataSolution"})
            nodes.push_back(stepName(prefix, step));
        for (const auto* names : {&nodeSols, &cellSols, &gridPtrs})
            if (s < names->size() && !(*names)[s].empty() && (*names)[s] != kBaseGrid) nodes.push_back((*names)[s]);
    }
    // What a run that ended inside the next solution left of it.
    const int next = int(keep) + 1;
    for (const std::string& n :
         {stepName("FlowSolution", next), cellSolutionName(next), stepName("GridCoordinates", next)})
        nodes.push_back(n);
    char biterName[33] = {}, ziterName[33] = {};
    int steps = 0;
    const bool hasBiter = cg_biter_read(fn, b, biterName, &steps) == CG_OK;
    const bool hasZiter = cg_ziter_read(fn, b, 1, ziterName) == CG_OK;
    note.start(path, times.size() - keep, keep > 0 ? times[keep - 1] : -HUGE_VAL);
    if (zg < 0 || bg < 0) {
        // Not HDF5: node by node through the CGNS library.
        for (const std::string& n : nodes)
            if (!kept.count(n)) dropLeftover(zp, n);
        if (hasBiter) dropLeftover("/" + baseName(b), biterName);
        if (hasZiter) dropLeftover(zp, ziterName);
    } else {
        // The user data the next solution writes goes through the CGNS
        // library, which must not know the old nodes of those names: they
        // leave its tree too (held whole, so that nothing is freed yet).
        for (const char* prefix : {"ParticleSolution", "ParticleGroupSolution", "PolyDataSolution"}) {
            const std::string n = stepName(prefix, next);
            if (H5Lexists(zg, n.c_str(), H5P_DEFAULT) <= 0) continue;
            Hid top(H5Oopen(zg, n.c_str(), H5P_DEFAULT), H5Oclose);
            if (top < 0 || H5Ovisit2(top, H5_INDEX_NAME, H5_ITER_NATIVE, holdObject, &unlinked, H5O_INFO_BASIC) < 0)
                throw Error("cannot remove " + n);
            dropLeftover(zp, n);
        }
        for (const std::string& n : nodes) {
            if (!kept.count(n)) unlinkHeld(zg, n);
            note.tick();
        }
        // The history is made anew from what is kept, with the next output.
        if (hasBiter) unlinkHeld(bg, biterName);
        if (hasZiter) unlinkHeld(zg, ziterName);
        treeStale = true;
    }
    times.resize(keep);
    for (auto* names : {&nodeSols, &cellSols, &gridPtrs}) names->resize(std::min(names->size(), keep));
    for (auto& a : biter) a.values.resize(keep);
    if (keep == 0) {
        // No output left: the file takes the form of one that never had one.
        biter.clear();
        hasCellSols = hasGridPtrs = false;
    }
}

// ---- removing stored solutions ----

void CalcFile::replaceSolutionsAfter(double time)
{
    d->requireWritable();
    if (d->current) throw Error("a solution is open");
    std::size_t keep = 0;
    while (keep < d->times.size() && !(d->times[keep] > time)) ++keep;
    if (d->pendingKeep) keep = std::min(keep, *d->pendingKeep);
    if (keep < d->times.size()) d->pendingKeep = keep;
}

void CalcFile::removeSolutionsAfter(double time)
{
    replaceSolutionsAfter(time);
    if (!d->pendingKeep) return;
    const std::size_t keep = *d->pendingKeep;
    d->pendingKeep.reset();
    try {
        d->runRemoval(keep);
        if (keep > 0) d->writeIterationData();
    } catch (const Error& e) {
        d->keepLastCommit(e.what());
        throw Error(d->path + ": " + d->failure);
    }
    d->removalOpen = false;
    flush();
}

} // namespace umbolib
