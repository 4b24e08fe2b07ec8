#pragma once

// A number of threads for every sweep of at least `items` items (every
// sweep, however short, by default) while in scope.

#include "layerflow/core/LoopThreads.h"

#include <cstdint>

#include <omp.h>

namespace lftest {

class OnThreads {
public:
    explicit OnThreads(int threads, std::int64_t items = 1) : before_(omp_get_max_threads())
    {
        omp_set_num_threads(threads);
        layerflow::setThreadedItems(items);
    }
    ~OnThreads()
    {
        layerflow::setThreadedItems(0);
        omp_set_num_threads(before_);
    }
    OnThreads(const OnThreads&) = delete;
    OnThreads& operator=(const OnThreads&) = delete;

private:
    int before_;
};

} // namespace lftest
