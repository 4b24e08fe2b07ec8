/*
 * Finds the largest element, layer and node numbers that the active lists hold and stops the run
 * when an entry is too low. Results are kept per thread and looked up by list generation, count
 * and table addresses. Code that rebuilds the lists must call listsRebuilt(), or a kept result for
 * the old contents may be returned.
 */
#include "layerflow/core/Extents.h"

#include "layerflow/core/LoopThreads.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <string>

namespace layerflow {

ListExtent listExtent(std::int32_t nact, const solver::FArray<std::int32_t, 1>& ELEM_LIST,
                      const solver::FArray<std::int32_t, 1>& ACTIVE_ELEM_NLAYER,
                      const solver::FArray<std::int32_t, 2>* ELEM_LIST_NODES)
{
    requireTable(ELEM_LIST, "ELEM_LIST", nact);
    requireTable(ACTIVE_ELEM_NLAYER, "ACTIVE_ELEM_NLAYER", nact);
    if (ELEM_LIST_NODES) requireTable(*ELEM_LIST_NODES, "ELEM_LIST_NODES", nact, 3);
    auto bad = [](const char* table, std::int32_t i, std::int32_t v) {
        stopWith({std::string(" Table ") + table + " holds" + iw(v, 10) + " at position" + iw(i, 10) + "."});
    };
    // One pass over raw columns for the extremes, long lists on every
    // thread (minima and maxima are the same in any order); the position
    // of an offender is looked for only when there is one.
    const std::int32_t *list = ELEM_LIST.data(), *layers = ACTIVE_ELEM_NLAYER.data();
    const std::int32_t* nodes[3] = {nullptr, nullptr, nullptr};
    // The address of a column's first entry is taken only when the list has one.
    if (ELEM_LIST_NODES && nact > 0)
        for (int r = 0; r < 3; ++r) nodes[r] = &(*ELEM_LIST_NODES)(1, r + 1);
    // The minima start at the lowest allowed values, so they move only for an offender. An empty
    // list passes and reports maxima of 0.
    std::int32_t lowElem = 1, lowLayer = 0, lowNode = 1, maxElem = 0, maxLayer = 0, maxNode = 0;
    const int threads = loopThreads(nact);
#pragma omp parallel for schedule(static) num_threads(threads) if (threads > 1)                                        \
    reduction(min                                                                                                      \
              : lowElem, lowLayer, lowNode) reduction(max                                                              \
                                                      : maxElem, maxLayer, maxNode)
    for (std::int32_t i = 0; i < nact; ++i) {
        lowElem = std::min(lowElem, list[i]);
        lowLayer = std::min(lowLayer, layers[i]);
        maxElem = std::max(maxElem, list[i]);
        maxLayer = std::max(maxLayer, layers[i]);
        if (nodes[0])
            for (int r = 0; r < 3; ++r) {
                lowNode = std::min(lowNode, nodes[r][i]);
                maxNode = std::max(maxNode, nodes[r][i]);
            }
    }
    ListExtent x;
    x.maxElem = maxElem;
    x.maxLayer = maxLayer;
    x.maxNode = maxNode;
    if (lowElem >= 1 && lowLayer >= 0 && lowNode >= 1) return x;
    // This serial second pass names the first offending position, which the reduction cannot tell.
    for (std::int32_t i = 1; i <= nact; ++i) {
        if (ELEM_LIST(i) < 1) bad("ELEM_LIST", i, ELEM_LIST(i));
        if (ACTIVE_ELEM_NLAYER(i) < 0) bad("ACTIVE_ELEM_NLAYER", i, ACTIVE_ELEM_NLAYER(i));
        if (ELEM_LIST_NODES)
            for (int r = 1; r <= 3; ++r)
                if ((*ELEM_LIST_NODES)(i, r) < 1) bad("ELEM_LIST_NODES", i, (*ELEM_LIST_NODES)(i, r));
    }
    return x;
}

namespace {

// One kept extent: the lists it was taken from and what they reached.
struct KeptExtent {
    // Zero marks an empty slot; the lookup never runs with generation 0.
    std::uint64_t generation = 0;
    std::int32_t nact = 0;
    const std::int32_t* lists[3] = {nullptr, nullptr, nullptr};
    ListExtent extent;
};

// Shared by all model arrays and atomic, so rebuilds on different threads get different numbers.
// The first one given out is 1.
std::atomic<std::uint64_t> lastGeneration{0};

} // namespace

ListExtent listExtent(const ModelArrays& m, std::int32_t nact, bool nodes)
{
    const solver::FArray<std::int32_t, 2>* listNodes = nodes ? &m.ELEM_LIST_NODES : nullptr;
    // Generation 0 means that no rebuild has been announced since allocation, so the lists are
    // scanned afresh on each call.
    if (m.listGeneration == 0) return listExtent(nact, m.ELEM_LIST, m.ACTIVE_ELEM_NLAYER, listNodes);
    // The few counts a step asks for (the surface list, the lower layers'),
    // with and without the nodes.
    static thread_local std::array<KeptExtent, 8> kept;
    static thread_local std::size_t next = 0;
    const std::int32_t* lists[3] = {m.ELEM_LIST.data(), m.ACTIVE_ELEM_NLAYER.data(),
                                    nodes ? m.ELEM_LIST_NODES.data() : nullptr};
    // Addresses are compared as well because a copied ModelArrays carries the same generation in
    // other storage. The null third address keeps results with and without nodes apart.
    for (const KeptExtent& k : kept)
        if (k.generation == m.listGeneration && k.nact == nact && std::equal(lists, lists + 3, k.lists))
            return k.extent;
    KeptExtent& k = kept[next];
    // Slots are reused in turn, so a ninth distinct request replaces the oldest.
    next = (next + 1) % kept.size();
    // The slot is invalid while it is refilled; if the scan throws, no half-written entry can
    // match later.
    k.generation = 0;
    k.extent = listExtent(nact, m.ELEM_LIST, m.ACTIVE_ELEM_NLAYER, listNodes);
    k.nact = nact;
    std::copy(lists, lists + 3, k.lists);
    k.generation = m.listGeneration;
    return k.extent;
}

void listsRebuilt(ModelArrays& m) { m.listGeneration = ++lastGeneration; }

} // namespace layerflow
