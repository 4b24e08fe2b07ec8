#pragma once

// Checks that the tables handed to a routine hold what its counts make it
// read or write: a table too small stops the run with the fatal stop
// naming it, before anything is read past its end.

#include "layerflow/core/Messages.h"
#include "layerflow/core/ModelArrays.h"

#include <solver/FArray.h>

#include <cstdint>

namespace layerflow {

// What the first nact positions of the active list reach.
struct ListExtent {
    std::int32_t maxElem = 0;  // largest ELEM_LIST entry
    std::int32_t maxLayer = 0; // largest ACTIVE_ELEM_NLAYER entry
    std::int32_t maxNode = 0;  // largest ELEM_LIST_NODES entry (when given)
};

// Checks that the list tables hold nact positions with element numbers,
// layer counts and node numbers in range (1.., 0.., 1..) and returns their
// largest values. A bad entry stops the run naming the table.
ListExtent listExtent(std::int32_t nact, const solver::FArray<std::int32_t, 1>& ELEM_LIST,
                      const solver::FArray<std::int32_t, 1>& ACTIVE_ELEM_NLAYER,
                      const solver::FArray<std::int32_t, 2>* ELEM_LIST_NODES = nullptr);

// listExtent of the record's own lists (ELEM_LIST, ACTIVE_ELEM_NLAYER and,
// when `nodes`, ELEM_LIST_NODES), computed once per list generation and
// count and kept for the calling thread; a record whose lists no rebuild
// has marked (listGeneration 0) has them computed on every call.
ListExtent listExtent(const ModelArrays& m, std::int32_t nact, bool nodes);

// Gives the record's lists a new generation: every routine that writes
// LAYER_NELEM, ELEM_LIST, ELEM_LIST_NODES or ACTIVE_ELEM_NLAYER calls it
// once it has written them, so that nothing kept for the lists before
// (their extents, the threads' shares of them) is used again.
void listsRebuilt(ModelArrays& m);

// Calls listsRebuilt(m) when it goes out of scope, also when a stop
// leaves the writer midway.
class ListRebuild {
public:
    explicit ListRebuild(ModelArrays& m) : m_(m) {}
    ~ListRebuild() { listsRebuilt(m_); }
    ListRebuild(const ListRebuild&) = delete;
    ListRebuild& operator=(const ListRebuild&) = delete;

private:
    ModelArrays& m_;
};

// Stops unless table a holds need1 entries in its first dimension, needLast
// in its last (rank 2 and up, when needLast > 0) and 3 in every dimension
// between.
template <typename T, int R>
void requireTable(const solver::FArray<T, R>& a, const char* name, std::int64_t need1, std::int64_t needLast = 0)
{
    requireExtent(a, name, 1, need1);
    if (R > 1 && needLast > 0) requireExtent(a, name, R, needLast);
    for (int d = 2; d < R; ++d) requireExtent(a, name, d, 3);
}

// Stops unless element table a holds need1 triangles (it is formed where
// read, every triangle of the tables it was bound to).
template <int R>
void requireTable(const ScaledTable<R>& a, const char* name, std::int64_t need1, std::int64_t = 0)
{
    requireExtent(a, name, 1, need1);
}
inline void requireTable(const GradientTable& a, const char* name, std::int64_t need1, std::int64_t = 0)
{
    requireExtent(a, name, 1, need1);
}
// The same for a table by position, corner and layer formed from another
// (its positions and layers, and the layers of its factor).
inline void requireTable(const LayerScaledTable& a, const char* name, std::int64_t need1, std::int64_t needLast = 0)
{
    requireExtent(a, name, 1, need1);
    requireExtent(a, name, 3, needLast);
}

// True when table a holds need1 entries in its first dimension, needLast in
// its last and 3 in every dimension between: a table that a run allocates
// in full only where something reads it is filled only then.
template <typename T, int R>
bool holdsTable(const solver::FArray<T, R>& a, std::int64_t need1, std::int64_t needLast)
{
    if (a.extent(1) < need1 || (R > 1 && a.extent(R) < needLast)) return false;
    for (int d = 2; d < R; ++d)
        if (a.extent(d) < 3) return false;
    return true;
}

} // namespace layerflow
