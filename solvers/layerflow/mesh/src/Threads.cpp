/*
 * Gives the corner nodes of a triangle list one owning thread each, and each thread the list
 * positions that touch its nodes, so that threads can work on their own nodes without sharing
 * them. cornerOwners keeps one split per calling thread and rebuilds it when the list or the
 * thread count changes. build derives owners, then position lists, then windows, as each step
 * reads the one before.
 */
#include "layerflow/mesh/Threads.h"

#include <algorithm>
#include <cstring>

#include <omp.h>

namespace layerflow {

int threadNumber() { return omp_get_thread_num(); }

int threadCount() { return omp_get_num_threads(); }

// Works because build stores a thread's positions in ascending order; the result ends the part of
// them below count.
const std::int32_t* CornerOwners::end(int t, std::int32_t count) const
{
    return std::lower_bound(begin(t), end(t), count);
}

bool CornerOwners::same(std::int32_t nact, const std::int32_t* const n[3], int threads) const
{
    const std::size_t na = static_cast<std::size_t>(nact);
    if (threads != threads_ || corners_.size() != 3 * na) return false;
    for (int r = 0; r < 3; ++r)
        if (na > 0 && std::memcmp(corners_.data() + r * na, n[r], na * sizeof(std::int32_t)) != 0) return false;
    return true;
}

void CornerOwners::build(std::int32_t nact, const std::int32_t* const n[3], int threads)
{
    const std::size_t na = static_cast<std::size_t>(nact);
    threads_ = threads;
    corners_.resize(3 * na);
    std::int32_t top = 0;
    for (int r = 0; r < 3; ++r) {
        // The corners are copied so that same can later compare a list by content.
        std::copy(n[r], n[r] + na, corners_.begin() + static_cast<std::ptrdiff_t>(r * na));
        for (std::size_t i = 0; i < na; ++i) top = std::max(top, n[r][i]);
    }
    // Each thread's share of the positions in list order; a node belongs
    // to the share of the first position that has it as a corner.
    owner_.assign(static_cast<std::size_t>(top), -1);
    first_.resize(na);
    // With 10 positions and 4 threads, positions 0-2 go to thread 0, 3-4 to thread 1, 5-7 to
    // thread 2 and 8-9 to thread 3.
    auto share = [&](std::size_t i) { return static_cast<std::int32_t>(i * static_cast<std::size_t>(threads) / na); };
    for (std::size_t i = 0; i < na; ++i) {
        first_[i] = n[0][i] - 1;
        for (int r = 0; r < 3; ++r) {
            std::int32_t& o = owner_[static_cast<std::size_t>(n[r][i] - 1)];
            if (o < 0) o = share(i);
        }
    }
    // Every thread takes the positions with a corner it owns, once each.
    start_.assign(static_cast<std::size_t>(threads) + 1, 0);
    // Corners owned by threads 0, 1 and 1 hand the position once to 0 and once to 1.
    auto eachThread = [&](std::size_t i, auto take) {
        const std::int32_t t[3] = {owner_[static_cast<std::size_t>(n[0][i] - 1)],
                                   owner_[static_cast<std::size_t>(n[1][i] - 1)],
                                   owner_[static_cast<std::size_t>(n[2][i] - 1)]};
        take(t[0]);
        if (t[1] != t[0]) take(t[1]);
        if (t[2] != t[0] && t[2] != t[1]) take(t[2]);
    };
    // Counts go one slot up, so the running sum turns them into start offsets.
    for (std::size_t i = 0; i < na; ++i)
        eachThread(i, [&](std::int32_t t) { ++start_[static_cast<std::size_t>(t) + 1]; });
    for (std::size_t t = 1; t < start_.size(); ++t) start_[t] += start_[t - 1];
    positions_.resize(static_cast<std::size_t>(start_.back()));
    std::vector<std::int32_t> fill(start_.begin(), start_.end() - 1);
    for (std::size_t i = 0; i < na; ++i)
        eachThread(i, [&](std::int32_t t) {
            positions_[static_cast<std::size_t>(fill[static_cast<std::size_t>(t)]++)] = static_cast<std::int32_t>(i);
        });
    // The last entry of its thread at every owned node, then each thread's
    // window.
    std::vector<std::int32_t> last(owner_.size(), 0);
    window_.assign(static_cast<std::size_t>(threads), 0);
    for (int t = 0; t < threads; ++t) {
        const std::int32_t len = start_[static_cast<std::size_t>(t) + 1] - start_[static_cast<std::size_t>(t)];
        const std::int32_t* p = positions_.data() + start_[static_cast<std::size_t>(t)];
        auto eachOwned = [&](std::int32_t j, auto use) {
            for (int r = 0; r < 3; ++r) {
                const std::size_t a = static_cast<std::size_t>(n[r][p[j]] - 1);
                if (owner_[a] == t) use(a);
            }
        };
        // One array serves all threads because a node has a single owner. If a node appears at
        // entries 2, 5 and 9 of its thread, last is 9 and the window is at least 7.
        for (std::int32_t j = 0; j < len; ++j) eachOwned(j, [&](std::size_t a) { last[a] = j; });
        std::int32_t& w = window_[static_cast<std::size_t>(t)];
        for (std::int32_t j = 0; j < len; ++j) eachOwned(j, [&](std::size_t a) { w = std::max(w, last[a] - j); });
    }
}

// The result lives in thread-local storage, and the next call on the same thread may overwrite it.
const CornerOwners& cornerOwners(const ModelArrays& m)
{
    static thread_local CornerOwners owners;
    const std::int32_t nact = m.LAYER_NELEM.extent(1) >= 1 ? std::max(m.LAYER_NELEM(1), 0) : 0;
    const std::int32_t* n[3] = {nullptr, nullptr, nullptr};
    if (nact > 0) {
        const std::int64_t ld = m.ELEM_LIST_NODES.extent(1);
        for (int r = 0; r < 3; ++r) n[r] = m.ELEM_LIST_NODES.data() + r * ld;
    }
    const int threads = loopThreads(nact);
    const std::uint64_t generation = m.listGeneration;
    // A generation of 0 does not take this short way and falls through to the full comparison.
    if (generation != 0 && owners.generation_ == generation && owners.source_ == n[0] && owners.count_ == nact &&
        owners.threads_ == threads)
        return owners;
    // Cleared before the rebuild, so that if build throws, the old stamp cannot vouch for a
    // half-built split.
    owners.generation_ = 0;
    if (!owners.same(nact, n, threads)) owners.build(nact, n, threads);
    owners.generation_ = generation;
    owners.source_ = n[0];
    owners.count_ = nact;
    return owners;
}

} // namespace layerflow
