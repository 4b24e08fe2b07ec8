#pragma once

// What expands an array list (ModelArrayList.h, or a program's own list
// written the same way) into its size pass and its allocation: the extents
// of a run as 64-bit counts, the size of one array with its overflow check,
// and the allocation of one array. A program's own list is expanded with
// these, so every list is sized and allocated by the same code.

#include "layerflow/core/Dimensions.h"
#include "layerflow/core/ModelArrays.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace layerflow {

// The extents of a run, each as max(0, count). NNODE_DEN_FIELD and
// NNODE_WQ6_FIELD are the node rows of TEMPERATURE, CHLORINITY, DENSITY and
// DO6: NNODE_DEN and NNODE_WQ6, or NNODE where the program keeps these
// fields at full size (FieldRows::Full). NELEM_SCALAR is NELEM when the
// density, a water-quality or the sediment model transports a scalar (the
// largest of NELEM_DEN, NELEM_WQ, NELEM_SED), else 1. NELEM_EDDY is NELEM
// where the eddy method reads the friction terms and velocity ranges.
struct ArrayExtents {
    std::int64_t NNODE, NELEM, NLAYER, NBOUND, NBND_NODE_MAX, NNODE_DEN, NELEM_DEN, NNODE_WQ, NELEM_WQ, NNODE_WQ6,
        NELEM_WQ6, NNODE_WQ10, NELEM_WQ10, NPHYTO, NZOO, NNODE_SED, NELEM_SED, NELEM_EDDY, NGRAIN_SED, NBED_SED,
        NSECTION, NSECTION_PT, NINFLOW_PT, NSERIES, NTIDE_CONST, NODE_ELEM_W, NODE_ADJ_W2, NODE_ADJ_W3, ELEM_ADJ_W1,
        ELEM_ADJ_W2, ELEM_ADJ_W3, NHEAT_SERIES, NWIND_SERIES, NNODE_DEN_FIELD, NNODE_WQ6_FIELD, NELEM_SCALAR;

    ArrayExtents(const Dimensions& d, FieldRows rows);
};

// Size of one array of element type T with the given extents (a negative
// extent counts as 0); overflow is set when the product or its bytes do
// not fit or the array exceeds the array limit.
template <typename T, typename... E>
ArraySize arraySizeOf(const char* name, E... extents)
{
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    ArraySize s;
    s.name = name;
    std::int64_t n = 1;
    for (std::int64_t e : {static_cast<std::int64_t>(extents)...}) {
        if (e < 0) e = 0;
        if (e != 0 && n > kMax / e) {
            s.overflow = true;
            n = 0;
            break;
        }
        n *= e;
    }
    if (!s.overflow && (n > solver::kMaxArrayElements || n > kMax / std::int64_t(sizeof(T)))) s.overflow = true;
    s.elements = s.overflow ? 0 : n;
    s.bytes = s.overflow ? 0 : n * std::int64_t(sizeof(T));
    return s;
}

template <typename A, typename... E>
void allocateArray(A& array, E... extents)
{
    array.allocate(static_cast<std::int64_t>(extents)...);
}

} // namespace layerflow

// The extent names of an array list as locals taken from x (ArrayExtents).
#define LF_EXTENT_NAMES(x)                                                                                             \
    [[maybe_unused]] const std::int64_t NNODE = x.NNODE, NELEM = x.NELEM, NLAYER = x.NLAYER, NBOUND = x.NBOUND,        \
                                        NBND_NODE_MAX = x.NBND_NODE_MAX, NNODE_DEN = x.NNODE_DEN,                      \
                                        NELEM_DEN = x.NELEM_DEN, NNODE_WQ = x.NNODE_WQ, NELEM_WQ = x.NELEM_WQ,         \
                                        NNODE_WQ6 = x.NNODE_WQ6, NELEM_WQ6 = x.NELEM_WQ6, NNODE_WQ10 = x.NNODE_WQ10,   \
                                        NELEM_WQ10 = x.NELEM_WQ10, NPHYTO = x.NPHYTO, NZOO = x.NZOO,                   \
                                        NNODE_SED = x.NNODE_SED, NELEM_SED = x.NELEM_SED, NELEM_EDDY = x.NELEM_EDDY,   \
                                        NGRAIN_SED = x.NGRAIN_SED, NBED_SED = x.NBED_SED, NSECTION = x.NSECTION,       \
                                        NSECTION_PT = x.NSECTION_PT, NINFLOW_PT = x.NINFLOW_PT, NSERIES = x.NSERIES,   \
                                        NTIDE_CONST = x.NTIDE_CONST, NODE_ELEM_W = x.NODE_ELEM_W,                      \
                                        NODE_ADJ_W2 = x.NODE_ADJ_W2, NODE_ADJ_W3 = x.NODE_ADJ_W3,                      \
                                        ELEM_ADJ_W1 = x.ELEM_ADJ_W1, ELEM_ADJ_W2 = x.ELEM_ADJ_W2,                      \
                                        ELEM_ADJ_W3 = x.ELEM_ADJ_W3, NHEAT_SERIES = x.NHEAT_SERIES,                    \
                                        NWIND_SERIES = x.NWIND_SERIES, NNODE_DEN_FIELD = x.NNODE_DEN_FIELD,            \
                                        NNODE_WQ6_FIELD = x.NNODE_WQ6_FIELD, NELEM_SCALAR = x.NELEM_SCALAR

// Inside an LF_ARRAY definition: the size of the array NAME, and its
// allocation in the record `r`.
#define LF_UNPAREN(...) __VA_ARGS__
#define LF_SIZE_ARGS(NAME, EXTENTS) (NAME, LF_UNPAREN EXTENTS)
#define LF_ARRAY_SIZE(NAME, TYPE, EXTENTS) ::layerflow::arraySizeOf<TYPE> LF_SIZE_ARGS(#NAME, EXTENTS)
#define LF_ALLOCATE(r, NAME, EXTENTS) ::layerflow::allocateArray LF_SIZE_ARGS(r.NAME, EXTENTS)
