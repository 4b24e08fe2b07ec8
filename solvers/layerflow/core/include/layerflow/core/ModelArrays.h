#pragma once

// The model record of a run: every model array, allocated in one pass from
// the dimension counts before anything else runs and released at the end.
// Routines receive the record; routines that are called on different
// arrays take those arrays as arguments.

#include "layerflow/core/Dimensions.h"

#include <solver/FArray.h>

#include <cstdint>
#include <functional>
#include <string>

namespace layerflow {

struct ModelArrays {
#define LF_ARRAY(NAME, TYPE, RANK, EXTENTS) solver::FArray<TYPE, RANK> NAME;
#include "layerflow/core/ModelArrayList.h"
#undef LF_ARRAY
};

// Size of one array as the allocation pass computes it.
struct ArraySize {
    const char* name = "";
    std::int64_t elements = 0; // product of the extents, each max(0, count)
    std::int64_t bytes = 0;
    bool overflow = false; // the product does not fit (or exceeds the array limit)
};

// Calls f for every model array of a run with dimensions d, in list order.
void forEachArraySize(const Dimensions& d, const std::function<void(const ArraySize&)>& f);

// Total bytes of all model arrays for d; sets *overflow (when given) when a
// product or the sum overflows 64 bits or an array exceeds the array limit.
std::int64_t modelArraysBytes(const Dimensions& d, bool* overflow = nullptr);

// The size pass: checks every size and reports the total on standard
// output (" MODEL ARRAYS: <n> BYTES (<MB> MB)"); a size that overflows ends
// the run with a fatal stop naming the array. Returns the total.
std::int64_t reportModelArraysSize(const Dimensions& d);

// The allocation pass: reports the total size on standard output (unless
// `report` is false), checks every size, then allocates every array
// (zero-filled). A size that overflows or memory that cannot be had ends
// the run with a fatal stop naming the array.
void allocateModelArrays(ModelArrays& m, const Dimensions& d, bool report = true);

// Releases every array.
void releaseModelArrays(ModelArrays& m);

// Bytes held by the allocated arrays of m.
std::int64_t allocatedBytes(const ModelArrays& m);

} // namespace layerflow
