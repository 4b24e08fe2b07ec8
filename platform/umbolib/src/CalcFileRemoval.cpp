#include "CalcFileImpl.h"

#include <chrono>

namespace umbolib {

namespace {

// Copies every attribute of one object to another.
herr_t copyAttribute(hid_t from, const char* name, const H5A_info_t*, void* to)
{
    hid_t a = H5Aopen(from, name, H5P_DEFAULT);
    hid_t type = a < 0 ? -1 : H5Aget_type(a), space = a < 0 ? -1 : H5Aget_space(a);
    herr_t rc = -1;
    if (type >= 0 && space >= 0) {
        std::vector<char> buf(H5Aget_storage_size(a) + H5Tget_size(type));
        hid_t b = H5Acreate2(*static_cast<hid_t*>(to), name, type, space, H5P_DEFAULT, H5P_DEFAULT);
        if (b >= 0 && H5Aread(a, type, buf.data()) >= 0 && H5Awrite(b, type, buf.data()) >= 0) rc = 0;
        if (b >= 0) H5Aclose(b);
    }
    if (space >= 0) H5Sclose(space);
    if (type >= 0) H5Tclose(type);
    if (a >= 0) H5Aclose(a);
    return rc;
}

struct ZoneCopy {
    hid_t from = -1, to = -1;
    const std::set<std::string>* dropped = nullptr;
    std::size_t links = 0;
    CalcFile::Impl::RemovalNote* note = nullptr;
};

// Links every child of the old zone that stays into the new one.
herr_t linkKept(hid_t, const char* name, const H5L_info_t* info, void* data)
{
    auto* z = static_cast<ZoneCopy*>(data);
    if (z->dropped->count(name)) return 0;
    ++z->links;
    z->note->tick();
    // Soft and external links (CGNS links) are copied as they are.
    const herr_t rc = info && info->type != H5L_TYPE_HARD
                          ? H5Lcopy(z->from, name, z->to, name, H5P_DEFAULT, H5P_DEFAULT)
                          : H5Lcreate_hard(z->from, name, z->to, name, H5P_DEFAULT, H5P_DEFAULT);
    return rc < 0 ? -1 : 0;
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
    // A removal of this many outputs takes a while (its reading of their
    // nodes and the freeing of their space): said before it begins.
    if (count >= kLongRemoval) show();
}

void CalcFile::Impl::RemovalNote::tick()
{
    if (!active || shown) return;
    if (std::chrono::steady_clock::now() - begun < std::chrono::seconds(1)) return;
    show();
}

void CalcFile::Impl::RemovalNote::show()
{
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

void CalcFile::Impl::rebuildZone(hid_t base, const std::string& zoneName, const std::set<std::string>& dropped)
{
    // Each unlink has HDF5 look through every open object (the CGNS library
    // keeps one open per node) to rename it: the zone is made anew with the
    // children that stay, and only the old zone is unlinked. The old zone
    // and the removed nodes stay whole (the CGNS library holds it open)
    // until the reopen after the commit, which frees them.
    Hid old(H5Gopen2(base, zoneName.c_str(), H5P_DEFAULT), H5Gclose);
    Hid oldPlist(old < 0 ? -1 : H5Gget_create_plist(old), H5Pclose);
    Hid gcpl(H5Pcreate(H5P_GROUP_CREATE), H5Pclose);
    unsigned linkOrder = 0, attrOrder = 0;
    if (oldPlist < 0 || gcpl < 0 || H5Pget_link_creation_order(oldPlist, &linkOrder) < 0 ||
        H5Pget_attr_creation_order(oldPlist, &attrOrder) < 0 || H5Pset_link_creation_order(gcpl, linkOrder) < 0 ||
        H5Pset_attr_creation_order(gcpl, attrOrder) < 0)
        throw Error("cannot remove the results of " + zoneName);
    Hid fresh(H5Gcreate_anon(base, gcpl, H5P_DEFAULT), H5Gclose);
    hid_t to = fresh;
    const H5_index_t order = (linkOrder & H5P_CRT_ORDER_TRACKED) ? H5_INDEX_CRT_ORDER : H5_INDEX_NAME;
    const H5_index_t attrIndex = (attrOrder & H5P_CRT_ORDER_TRACKED) ? H5_INDEX_CRT_ORDER : H5_INDEX_NAME;
    ZoneCopy z{old, fresh, &dropped, 0, &note};
    if (fresh < 0 || H5Aiterate2(old, attrIndex, H5_ITER_INC, nullptr, copyAttribute, &to) < 0 ||
        H5Literate(old, order, H5_ITER_INC, nullptr, linkKept, &z) < 0 ||
        H5Ldelete(base, zoneName.c_str(), H5P_DEFAULT) < 0 ||
        H5Olink(fresh, base, zoneName.c_str(), H5P_DEFAULT, H5P_DEFAULT) < 0)
        throw Error("cannot remove the results of " + zoneName);
    // The old zone, held until the commit (the CGNS library may not hold it).
    unlinked.push_back(H5Oopen(old, ".", H5P_DEFAULT));
}

void CalcFile::Impl::runRemoval(std::size_t keep)
{
    syncTree();
    removalOpen = true;
    const std::string zp = zonePath();
    const int b = gridBase();
    const std::string zoneName = zp.substr(zp.rfind('/') + 1);
    auto base = nodeAt("/" + baseName(b));
    const hid_t bg = hdfGroup(base->id);
    // Nodes of the removed steps that no kept step names.
    std::set<std::string> kept;
    for (std::size_t s = 0; s < keep; ++s)
        for (const auto* names : {&nodeSols, &cellSols, &gridPtrs})
            if (s < names->size()) kept.insert((*names)[s]);
    std::set<std::string> dropped;
    for (std::size_t s = keep; s < times.size(); ++s) {
        const int step = int(s) + 1;
        for (const char* prefix : {"ParticleSolution", "ParticleGroupSolution", "PolyDataSolution"})
            dropped.insert(stepName(prefix, step));
        for (const auto* names : {&nodeSols, &cellSols, &gridPtrs})
            if (s < names->size() && !(*names)[s].empty() && (*names)[s] != kBaseGrid) dropped.insert((*names)[s]);
    }
    for (const std::string& n : kept) dropped.erase(n);
    // What a run that ended inside the next solution left of it.
    const int next = int(keep) + 1;
    for (const char* prefix :
         {"FlowSolution", "GridCoordinates", "ParticleSolution", "ParticleGroupSolution", "PolyDataSolution"})
        dropped.insert(stepName(prefix, next));
    dropped.insert(cellSolutionName(next));
    char biterName[33] = {}, ziterName[33] = {};
    int steps = 0;
    const bool hasBiter = cg_biter_read(fn, b, biterName, &steps) == CG_OK;
    if (cg_ziter_read(fn, b, 1, ziterName) == CG_OK) dropped.insert(ziterName);
    note.start(path, times.size() - keep, keep > 0 ? times[keep - 1] : -HUGE_VAL);
    if (bg < 0) {
        // Not HDF5: node by node through the CGNS library.
        for (const std::string& n : dropped) dropLeftover(zp, n);
        if (hasBiter) dropLeftover("/" + baseName(b), biterName);
    } else {
        rebuildZone(bg, zoneName, dropped);
        // The history is made anew from what is kept, with the next output.
        if (hasBiter) unlinkHeld(bg, biterName);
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

void CalcFile::Impl::runPendingRemoval(bool history)
{
    const std::size_t keep = *pendingKeep;
    pendingKeep.reset();
    try {
        runRemoval(keep);
        if (history && keep > 0) writeIterationData();
    } catch (const Error& e) {
        keepLastCommit(e.what());
        throw Error(path + ": " + failure);
    }
}

void CalcFile::removeSolutionsAtNextCommit(double time)
{
    d->requireWritable();
    if (d->current) throw Error("a solution is open");
    std::size_t keep = 0;
    // Solutions up to time stay; a NaN time is after none of them (every
    // comparison with it is false), so it removes nothing.
    while (keep < d->times.size() && !(d->times[keep] > time)) ++keep;
    if (d->pendingKeep) keep = std::min(keep, *d->pendingKeep);
    if (keep < d->times.size()) d->pendingKeep = keep;
}

void CalcFile::removeSolutionsAfter(double time)
{
    removeSolutionsAtNextCommit(time);
    if (!d->pendingKeep) return;
    d->runPendingRemoval(true);
    d->removalOpen = false;
    flush();
}

} // namespace umbolib
