#pragma once

// How many threads a loop over independent items runs on.

#include <cstdint>

namespace layerflow {

// Loops over fewer items than this run on one thread: every parallel
// region ends at a barrier that waits for the slowest thread, which on a
// busy machine costs more than a short sweep (a mesh of 10,000 triangles in
// 2 layers ran 8 times slower on 8 threads of a machine loaded twice over).
constexpr std::int64_t kThreadedItems = 50000;

// The smallest loop that runs on several threads: kThreadedItems, or what
// a test sets (0 restores kThreadedItems).
std::int64_t threadedItems();
void setThreadedItems(std::int64_t items);

// Threads for a loop over `items` independent items (1 below
// threadedItems()).
int loopThreads(std::int64_t items);

} // namespace layerflow
