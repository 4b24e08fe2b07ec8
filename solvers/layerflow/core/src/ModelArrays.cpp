#include "layerflow/core/ModelArrays.h"

#include "layerflow/core/Messages.h"
#include <solver/Stop.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <new>
#include <string>
#include <vector>

namespace layerflow {

namespace {

constexpr std::int64_t kInt64Max = std::numeric_limits<std::int64_t>::max();

// The extents of a run, each as max(0, count).
struct Extents {
    std::int64_t NNODE, NELEM, NLAYER, NBOUND, NBND_NODE_MAX, NNODE_DEN, NELEM_DEN, NNODE_WQ, NELEM_WQ, NNODE_WQ6,
        NELEM_WQ6, NNODE_WQ10, NELEM_WQ10, NPHYTO, NZOO, NNODE_SED, NELEM_SED, NGRAIN_SED, NBED_SED, NSECTION,
        NSECTION_PT, NINFLOW_PT, NSERIES, NODE_ELEM_W, NODE_ADJ_W2, NODE_ADJ_W3, ELEM_ADJ_W1, ELEM_ADJ_W2, ELEM_ADJ_W3,
        NHEAT_SERIES, NWIND_SERIES;

    explicit Extents(const Dimensions& d)
    {
        auto c = [](std::int32_t v) { return std::int64_t(std::max<std::int32_t>(v, 0)); };
        NNODE = c(d.NNODE);
        NELEM = c(d.NELEM);
        NLAYER = c(d.NLAYER);
        NBOUND = c(d.NBOUND);
        NBND_NODE_MAX = c(d.NBND_NODE_MAX);
        NNODE_DEN = c(d.NNODE_DEN);
        NELEM_DEN = c(d.NELEM_DEN);
        NNODE_WQ = c(d.NNODE_WQ);
        NELEM_WQ = c(d.NELEM_WQ);
        NNODE_WQ6 = c(d.NNODE_WQ6);
        NELEM_WQ6 = c(d.NELEM_WQ6);
        NNODE_WQ10 = c(d.NNODE_WQ10);
        NELEM_WQ10 = c(d.NELEM_WQ10);
        NPHYTO = c(d.NPHYTO);
        NZOO = c(d.NZOO);
        NNODE_SED = c(d.NNODE_SED);
        NELEM_SED = c(d.NELEM_SED);
        NGRAIN_SED = c(d.NGRAIN_SED);
        NBED_SED = c(d.NBED_SED);
        NSECTION = c(d.NSECTION);
        NSECTION_PT = c(d.NSECTION_PT);
        NINFLOW_PT = c(d.NINFLOW_PT);
        NSERIES = c(d.NSERIES);
        NODE_ELEM_W = c(d.NODE_ELEM_W);
        NODE_ADJ_W2 = c(d.NODE_ADJ_W2);
        NODE_ADJ_W3 = c(d.NODE_ADJ_W3);
        ELEM_ADJ_W1 = c(d.ELEM_ADJ_W1);
        ELEM_ADJ_W2 = c(d.ELEM_ADJ_W2);
        ELEM_ADJ_W3 = c(d.ELEM_ADJ_W3);
        NHEAT_SERIES = c(d.NHEAT_SERIES);
        NWIND_SERIES = c(d.NWIND_SERIES);
    }
};

template <typename T, typename... E>
ArraySize sizeOf(const char* name, E... extents)
{
    ArraySize s;
    s.name = name;
    std::int64_t n = 1;
    for (std::int64_t e : {static_cast<std::int64_t>(extents)...}) {
        if (e < 0) e = 0;
        if (e != 0 && n > kInt64Max / e) {
            s.overflow = true;
            n = 0;
            break;
        }
        n *= e;
    }
    if (!s.overflow && (n > solver::kMaxArrayElements || n > kInt64Max / std::int64_t(sizeof(T)))) {
        s.overflow = true;
    }
    s.elements = s.overflow ? 0 : n;
    s.bytes = s.overflow ? 0 : n * std::int64_t(sizeof(T));
    return s;
}

template <typename A, typename... E>
void allocateOne(A& array, E... extents)
{
    array.allocate(static_cast<std::int64_t>(extents)...);
}

std::string bytesText(std::int64_t bytes)
{
    char buf[96];
    std::snprintf(buf, sizeof buf, "%lld BYTES (%.1f MB)", static_cast<long long>(bytes),
                  static_cast<double>(bytes) / (1024.0 * 1024.0));
    return buf;
}

} // namespace

// The extent names of the array list as locals taken from x.
#define LF_EXTENT_NAMES(x)                                                                                             \
    const std::int64_t NNODE = x.NNODE, NELEM = x.NELEM, NLAYER = x.NLAYER, NBOUND = x.NBOUND,                         \
                       NBND_NODE_MAX = x.NBND_NODE_MAX, NNODE_DEN = x.NNODE_DEN, NELEM_DEN = x.NELEM_DEN,              \
                       NNODE_WQ = x.NNODE_WQ, NELEM_WQ = x.NELEM_WQ, NNODE_WQ6 = x.NNODE_WQ6, NELEM_WQ6 = x.NELEM_WQ6, \
                       NNODE_WQ10 = x.NNODE_WQ10, NELEM_WQ10 = x.NELEM_WQ10, NPHYTO = x.NPHYTO, NZOO = x.NZOO,         \
                       NNODE_SED = x.NNODE_SED, NELEM_SED = x.NELEM_SED, NGRAIN_SED = x.NGRAIN_SED,                    \
                       NBED_SED = x.NBED_SED, NSECTION = x.NSECTION, NSECTION_PT = x.NSECTION_PT,                      \
                       NINFLOW_PT = x.NINFLOW_PT, NSERIES = x.NSERIES, NODE_ELEM_W = x.NODE_ELEM_W,                    \
                       NODE_ADJ_W2 = x.NODE_ADJ_W2, NODE_ADJ_W3 = x.NODE_ADJ_W3, ELEM_ADJ_W1 = x.ELEM_ADJ_W1,          \
                       ELEM_ADJ_W2 = x.ELEM_ADJ_W2, ELEM_ADJ_W3 = x.ELEM_ADJ_W3, NHEAT_SERIES = x.NHEAT_SERIES,        \
                       NWIND_SERIES = x.NWIND_SERIES

void forEachArraySize(const Dimensions& d, const std::function<void(const ArraySize&)>& f)
{
    const Extents x(d);
    LF_EXTENT_NAMES(x);
#define LF_ARRAY(NAME, TYPE, RANK, EXTENTS) f(sizeOf<TYPE> EXTENTS_WITH_NAME(#NAME, EXTENTS));
#define EXTENTS_WITH_NAME(NAME, EXTENTS) (NAME, LF_UNPAREN EXTENTS)
#define LF_UNPAREN(...) __VA_ARGS__
#include "layerflow/core/ModelArrayList.h"
#undef LF_UNPAREN
#undef EXTENTS_WITH_NAME
#undef LF_ARRAY
}

std::int64_t modelArraysBytes(const Dimensions& d, bool* overflow)
{
    std::int64_t total = 0;
    bool bad = false;
    forEachArraySize(d, [&](const ArraySize& s) {
        if (s.overflow || total > kInt64Max - s.bytes) {
            bad = true;
            return;
        }
        total += s.bytes;
    });
    if (overflow) *overflow = bad;
    return bad ? 0 : total;
}

namespace {

// Checks every size before anything is allocated; a size that overflows
// ends the run naming the array. Returns the total.
std::int64_t checkedModelArraysBytes(const Dimensions& d)
{
    std::int64_t total = 0;
    std::string bad;
    forEachArraySize(d, [&](const ArraySize& s) {
        if (!bad.empty()) return;
        if (s.overflow) {
            bad = s.name;
            return;
        }
        if (total > kInt64Max - s.bytes) {
            bad = "(total)";
            return;
        }
        total += s.bytes;
    });
    if (!bad.empty()) {
        stopWith({" MODEL ARRAYS: SIZE OF " + bad + " IS TOO LARGE", " MODEL ARRAYS CANNOT BE ALLOCATED"});
    }
    return total;
}

} // namespace

std::int64_t reportModelArraysSize(const Dimensions& d)
{
    const std::int64_t total = checkedModelArraysBytes(d);
    std::printf(" MODEL ARRAYS: %s\n", bytesText(total).c_str());
    std::fflush(stdout);
    return total;
}

void allocateModelArrays(ModelArrays& m, const Dimensions& d, bool report)
{
    if (report)
        reportModelArraysSize(d);
    else
        checkedModelArraysBytes(d);

    const Extents x(d);
    LF_EXTENT_NAMES(x);
    const char* current = "";
    try {
#define LF_ARRAY(NAME, TYPE, RANK, EXTENTS)                                                                            \
    current = #NAME;                                                                                                   \
    allocateOne EXTENTS_WITH_ARRAY(m.NAME, EXTENTS);
#define EXTENTS_WITH_ARRAY(A, EXTENTS) (A, LF_UNPAREN EXTENTS)
#define LF_UNPAREN(...) __VA_ARGS__
#include "layerflow/core/ModelArrayList.h"
#undef LF_UNPAREN
#undef EXTENTS_WITH_ARRAY
#undef LF_ARRAY
    } catch (const std::bad_alloc&) {
        stopWith({" MODEL ARRAYS: NOT ENOUGH MEMORY FOR " + std::string(current), " MODEL ARRAYS CANNOT BE ALLOCATED"});
    } catch (const solver::ArrayAllocationError& e) {
        stopWith({" MODEL ARRAYS: " + std::string(current) + ": " + e.what(), " MODEL ARRAYS CANNOT BE ALLOCATED"});
    }
}

void releaseModelArrays(ModelArrays& m)
{
#define LF_ARRAY(NAME, TYPE, RANK, EXTENTS) m.NAME.deallocate();
#include "layerflow/core/ModelArrayList.h"
#undef LF_ARRAY
}

std::int64_t allocatedBytes(const ModelArrays& m)
{
    std::int64_t total = 0;
#define LF_ARRAY(NAME, TYPE, RANK, EXTENTS) total += static_cast<std::int64_t>(m.NAME.bytes());
#include "layerflow/core/ModelArrayList.h"
#undef LF_ARRAY
    return total;
}

} // namespace layerflow
