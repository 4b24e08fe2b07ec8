/*
 * Checks that listExtent finds the largest entries of the element lists, and that it stops the run
 * at the first bad entry, whatever the number of threads. Lists builds tables with known maxima,
 * and onThreads sets the thread count and the threading threshold around each call.
 */
#include "layerflow/core/Extents.h"
#include "layerflow/core/LoopThreads.h"
#include "layerflow/testsupport/FatalStop.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <string>

using namespace layerflow;

namespace {

// Leaves one position over when divided by 3 or by 8, so the threads cannot get equal shares.
constexpr std::int32_t kPositions = 3001;

// A list of kPositions positions with small entries everywhere and the
// largest of each table at position `peak`.
struct Lists {
    solver::FArray<std::int32_t, 1> elems, layers;
    solver::FArray<std::int32_t, 2> nodes;
    explicit Lists(std::int32_t peak)
    {
        elems.allocate(kPositions);
        layers.allocate(kPositions);
        nodes.allocate(kPositions, 3);
        for (std::int32_t i = 1; i <= kPositions; ++i) {
            // The ordinary entries stay small: elements 1 to 7, layers 0 to 2, nodes 1 to 7. The
            // values set at the peak are therefore the clear maxima.
            elems(i) = 1 + i % 7;
            layers(i) = i % 3;
            for (int r = 1; r <= 3; ++r) nodes(i, r) = r + i % 5;
        }
        elems(peak) = 90001;
        layers(peak) = 12;
        nodes(peak, 2) = 70003;
    }
};

// Runs body with lists of any length split among `threads` threads.
template <typename Body>
void onThreads(int threads, Body body)
{
    // The thread count is a process-wide setting for later regions, so it is put back for the
    // tests that follow.
    const int before = omp_get_max_threads();
    omp_set_num_threads(threads);
    setThreadedItems(1);
    body();
    setThreadedItems(0);
    omp_set_num_threads(before);
}

} // namespace

TEST(ListExtent, LargestEntriesWhereverTheyLieAndOnAnyThreads)
{
    // First, middle and last position. A peak at 1 also makes the shortened call below run on an
    // empty list, which must give 0.
    for (const std::int32_t peak : {1, 1500, kPositions})
        for (const int threads : {1, 3, 8}) {
            SCOPED_TRACE("peak " + std::to_string(peak) + ", threads " + std::to_string(threads));
            const Lists l(peak);
            onThreads(threads, [&] {
                const ListExtent x = listExtent(kPositions, l.elems, l.layers, &l.nodes);
                EXPECT_EQ(x.maxElem, 90001);
                EXPECT_EQ(x.maxLayer, 12);
                EXPECT_EQ(x.maxNode, 70003);
                // Without a node table the node maximum is 0.
                EXPECT_EQ(listExtent(kPositions, l.elems, l.layers).maxNode, 0);
                // Only the first positions count.
                EXPECT_EQ(listExtent(peak - 1, l.elems, l.layers, &l.nodes).maxElem, peak > 1 ? 7 : 0);
            });
        }
}

TEST(ListExtentDeathTest, TheFirstBadEntryStopsTheRunOnAnyThreads)
{
    struct Case {
        const char* table;
        std::int32_t at, value;
    };
    // Zero is bad for an element number but valid as a layer count, which is why the layer case
    // uses -1.
    for (const Case c :
         {Case{"ELEM_LIST", 2999, 0}, Case{"ACTIVE_ELEM_NLAYER", 3, -1}, Case{"ELEM_LIST_NODES", 2000, -4}}) {
        SCOPED_TRACE(c.table);
        Lists l(10);
        // A second bad entry at the next position must not be the one reported. In the node table
        // it sits in an earlier column, so the position decides, not the column.
        const std::int32_t later = c.at + 1;
        if (std::string(c.table) == "ELEM_LIST") l.elems(c.at) = l.elems(later) = c.value;
        if (std::string(c.table) == "ACTIVE_ELEM_NLAYER") l.layers(c.at) = l.layers(later) = c.value;
        if (std::string(c.table) == "ELEM_LIST_NODES") l.nodes(c.at, 3) = l.nodes(later, 1) = c.value;
        const std::string out = lftest::expectFatalStop(
            [&] { onThreads(3, [&] { listExtent(kPositions, l.elems, l.layers, &l.nodes); }); });
        EXPECT_TRUE(lftest::holds(out, std::string(" Table ") + c.table + " holds" + iw(c.value, 10) + " at position" +
                                           iw(c.at, 10) + "."))
            << out;
    }
}
