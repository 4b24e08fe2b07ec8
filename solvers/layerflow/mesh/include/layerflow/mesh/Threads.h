#pragma once

// Threads of the element sweeps. A sweep that adds the terms of every
// listed triangle into its corner nodes splits the nodes among the
// threads: each thread takes, in list order, every list position with a
// corner at one of its own nodes and adds into those nodes only. Every node
// thus takes its terms in list order, as a sweep on one thread does, and
// the results are the same bit for bit whatever the number of threads. A
// position whose corners belong to two or three threads is taken by each
// of them; its own values (tables by position) are written by one, its
// lead thread.

#include "layerflow/core/LoopThreads.h"
#include "layerflow/core/ModelArrays.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace layerflow {

class CornerOwners {
public:
    int threads() const { return threads_; }
    // The list positions (0-based, ascending) thread t takes.
    const std::int32_t* begin(int t) const { return positions_.data() + start_[static_cast<std::size_t>(t)]; }
    const std::int32_t* end(int t) const { return positions_.data() + start_[static_cast<std::size_t>(t) + 1]; }
    // The end of those below position `count` (a sweep over the first
    // `count` positions).
    const std::int32_t* end(int t, std::int32_t count) const;
    // The place of an entry of begin(t)..end(t) among those of all threads:
    // a work slot no other thread uses.
    std::size_t slot(const std::int32_t* p) const { return static_cast<std::size_t>(p - positions_.data()); }
    // Whether thread t adds into node n (0-based).
    bool owns(int t, std::int32_t n) const { return owner_[static_cast<std::size_t>(n)] == t; }
    // Whether thread t writes the own values of position i (0-based).
    bool leads(int t, std::int32_t i) const
    {
        return owner_[static_cast<std::size_t>(first_[static_cast<std::size_t>(i)])] == t;
    }
    // Entries over all threads (at least the positions, at most three times).
    std::size_t entries() const { return positions_.size(); }
    // The largest distance, in thread t's entries, from an entry to the last
    // entry that shares one of its nodes owned by t: a sweep that has
    // taken entry j + window(t) has taken every term of thread t's nodes
    // at entry j.
    std::int32_t window(int t) const { return window_[static_cast<std::size_t>(t)]; }

private:
    friend const CornerOwners& cornerOwners(const ModelArrays& m);
    void build(std::int32_t nact, const std::int32_t* const n[3], int threads);
    bool same(std::int32_t nact, const std::int32_t* const n[3], int threads) const;

    int threads_ = 0;
    std::uint64_t generation_ = 0;         // list generation it was built for, 0 when unmarked
    const std::int32_t* source_ = nullptr; // the corner columns it was built from
    std::int32_t count_ = 0;               // and their positions
    std::vector<std::int32_t> owner_;      // thread of each node (0-based), -1 off the list
    std::vector<std::int32_t> first_;      // first corner of each position (0-based node)
    std::vector<std::int32_t> start_;      // threads + 1 offsets into positions_
    std::vector<std::int32_t> positions_;  // by thread, ascending
    std::vector<std::int32_t> corners_;    // the corner columns the table was built from
    std::vector<std::int32_t> window_;     // by thread
};

// The owners of the nodes of the listed surface triangles (LAYER_NELEM(1)
// positions of ELEM_LIST_NODES) for the current number of threads, kept
// between calls and built again only when the list or the thread count
// changes: a record whose lists carry a generation (listsRebuilt) is
// compared with the kept table once per generation, one without on every
// call. A sweep over the first positions only (the triangles that reach
// a lower layer) stops at its count in each thread's positions.
const CornerOwners& cornerOwners(const ModelArrays& m);

// The calling thread's number inside a parallel region (0 outside).
int threadNumber();

// Runs body(t) on every thread t of the owners.
template <typename Body>
void eachOwner(const CornerOwners& owners, Body body)
{
    const int threads = owners.threads();
#pragma omp parallel num_threads(threads) if (threads > 1)
    body(threads > 1 ? threadNumber() : 0);
}

// The calling thread's team size inside a parallel region (1 outside).
int threadCount();

// The calling thread's fixed share [lo, hi) of `items` items (offsets from
// 0): one of threadCount() runs of nearly equal length, in thread order;
// the whole range outside a parallel region or in a team of one.
struct ThreadShare {
    std::int64_t lo, hi;
};
inline ThreadShare threadShare(std::int64_t items)
{
    const std::int64_t t = threadNumber(), n = threadCount();
    return {items * t / n, items * (t + 1) / n};
}

// Runs body(i, k) for every layer k = 1 .. layers and item i = first ..
// last - 1, items independent of each other, in one parallel region: each
// thread takes a fixed share of the items through every layer, layer by
// layer.
template <typename Index, typename Body>
void parallelLayers(Index first, Index last, std::int32_t layers, Body body)
{
    const std::int64_t items = static_cast<std::int64_t>(last) - static_cast<std::int64_t>(first);
    const int threads = loopThreads(items);
#pragma omp parallel num_threads(threads) if (threads > 1)
    {
        const ThreadShare share = threadShare(items);
        const Index lo = static_cast<Index>(first + share.lo), hi = static_cast<Index>(first + share.hi);
        for (std::int32_t k = 1; k <= layers; ++k)
            for (Index i = lo; i < hi; ++i) body(i, k);
    }
}

// Runs body(i) for i = first .. last - 1, items independent of each other,
// split among the threads in fixed shares.
template <typename Index, typename Body>
void parallelFor(Index first, Index last, Body body)
{
    const int threads = loopThreads(static_cast<std::int64_t>(last) - static_cast<std::int64_t>(first));
#pragma omp parallel for schedule(static) num_threads(threads) if (threads > 1)
    for (Index i = first; i < last; ++i) body(i);
}

// Runs body(b) for every block b = 0 .. ceil(items / block) - 1 of `items`
// independent items, split among the threads in fixed shares of blocks;
// the number of threads follows the items, not the blocks.
template <typename Body>
void parallelBlocks(std::int32_t items, std::int32_t block, Body body)
{
    const std::int32_t blocks = (items + block - 1) / block;
    const int threads = loopThreads(items);
#pragma omp parallel for schedule(static) num_threads(threads) if (threads > 1)
    for (std::int32_t b = 0; b < blocks; ++b) body(b);
}

// Sets every entry of table a to v, long tables on every thread (each a
// fixed share of the storage).
template <typename T, int R>
void parallelFill(solver::FArray<T, R>& a, T v)
{
    constexpr std::int64_t kBlock = 1 << 14;
    const std::int64_t n = static_cast<std::int64_t>(a.size());
    T* p = a.data();
    const std::int64_t blocks = (n + kBlock - 1) / kBlock;
    const int threads = loopThreads(n);
#pragma omp parallel for schedule(static) num_threads(threads) if (threads > 1)
    for (std::int64_t b = 0; b < blocks; ++b) std::fill(p + b * kBlock, p + std::min(n, (b + 1) * kBlock), v);
}

} // namespace layerflow
