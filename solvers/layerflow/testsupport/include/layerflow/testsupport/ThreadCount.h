#pragma once

// A number of threads for every sweep, however short, while in scope.

#include "layerflow/core/LoopThreads.h"

#include <omp.h>

namespace lftest {

class OnThreads {
public:
    explicit OnThreads(int threads) : before_(omp_get_max_threads())
    {
        omp_set_num_threads(threads);
        layerflow::setThreadedItems(1);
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
