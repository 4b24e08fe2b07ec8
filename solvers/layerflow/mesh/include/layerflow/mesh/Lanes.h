#pragma once
// W doubles side by side, one per lane, for the kernels that run a batch of
// scalars through the same arithmetic W at a time (W = 1, 2 or 4): every
// lane performs exactly the operations of the plain sweep.
#include <cstdint>

namespace layerflow {
namespace lanes {

#define LAYERFLOW_LANE_INLINE inline __attribute__((always_inline))

// `unaligned` is the same vector at any double's address; as a vector of
// doubles it may alias doubles only, so stores through it leave pointers
// and counts in registers.
template <int W>
struct LaneType {
    typedef double type __attribute__((vector_size(8 * W)));
    typedef double unaligned __attribute__((vector_size(8 * W), aligned(8)));
};
template <>
struct LaneType<1> {
    typedef double type;
    typedef double unaligned;
};

// W copies of x.
template <int W>
LAYERFLOW_LANE_INLINE typename LaneType<W>::type splat(double x)
{
    if constexpr (W == 1) {
        return x;
    } else {
        typename LaneType<W>::type v;
        for (int q = 0; q < W; ++q) v[q] = x;
        return v;
    }
}

// The larger and the smaller of two, lane by lane (b where they compare
// equal or either is not a number).
template <typename V>
LAYERFLOW_LANE_INLINE V larger(V a, V b)
{
    return a > b ? a : b;
}
template <typename V>
LAYERFLOW_LANE_INLINE V smaller(V a, V b)
{
    return a < b ? a : b;
}

// Lane q from p[q][off].
template <int W>
LAYERFLOW_LANE_INLINE typename LaneType<W>::type gather(const double* const* p, std::int64_t off)
{
    if constexpr (W == 1) {
        return p[0][off];
    } else {
        typename LaneType<W>::type v;
        for (int q = 0; q < W; ++q) v[q] = p[q][off];
        return v;
    }
}

// W consecutive doubles from `from`.
template <int W>
LAYERFLOW_LANE_INLINE typename LaneType<W>::type load(const double* from)
{
    return *reinterpret_cast<const typename LaneType<W>::unaligned*>(from);
}

// W lanes to the consecutive doubles at `to`.
template <int W>
LAYERFLOW_LANE_INLINE void put(double* to, typename LaneType<W>::type v)
{
    *reinterpret_cast<typename LaneType<W>::unaligned*>(to) = v;
}

} // namespace lanes
} // namespace layerflow
