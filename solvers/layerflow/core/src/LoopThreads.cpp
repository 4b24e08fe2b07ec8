/*
 * Picks a loop's thread count: one below an adjustable item threshold, otherwise OpenMP's maximum.
 * A threshold of zero or less restores the default.
 */
#include "layerflow/core/LoopThreads.h"

#include <algorithm>

#include <omp.h>

namespace layerflow {

namespace {
std::int64_t smallest = kThreadedItems;
}

std::int64_t threadedItems() { return smallest; }

void setThreadedItems(std::int64_t items) { smallest = items > 0 ? items : kThreadedItems; }

int loopThreads(std::int64_t items) { return items < smallest ? 1 : std::max(1, omp_get_max_threads()); }

} // namespace layerflow
