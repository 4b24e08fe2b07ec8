#include "layerflow/core/ModelArrays.h"

#include "layerflow/core/ArrayListSupport.h"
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

std::string bytesText(std::int64_t bytes)
{
    char buf[96];
    std::snprintf(buf, sizeof buf, "%lld BYTES (%.1f MB)", static_cast<long long>(bytes),
                  static_cast<double>(bytes) / (1024.0 * 1024.0));
    return buf;
}

} // namespace

ArrayExtents::ArrayExtents(const Dimensions& d, FieldRows rows)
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
    NTIDE_CONST = c(d.NTIDE_CONST);
    NODE_ELEM_W = c(d.NODE_ELEM_W);
    NODE_ADJ_W2 = c(d.NODE_ADJ_W2);
    NODE_ADJ_W3 = c(d.NODE_ADJ_W3);
    ELEM_ADJ_W1 = c(d.ELEM_ADJ_W1);
    ELEM_ADJ_W2 = c(d.ELEM_ADJ_W2);
    ELEM_ADJ_W3 = c(d.ELEM_ADJ_W3);
    NHEAT_SERIES = c(d.NHEAT_SERIES);
    NWIND_SERIES = c(d.NWIND_SERIES);
    const bool full = rows == FieldRows::Full;
    NNODE_DEN_FIELD = full ? NNODE : NNODE_DEN;
    NNODE_WQ6_FIELD = full ? NNODE : NNODE_WQ6;
    NELEM_SCALAR = std::max({NELEM_DEN, NELEM_WQ, NELEM_SED});
}

void forEachArraySize(const Dimensions& d, const ArraySizeVisitor& f, const ArrayOptions& o)
{
    const ArrayExtents x(d, o.fieldRows);
    LF_EXTENT_NAMES(x);
#define LF_ARRAY(NAME, TYPE, RANK, EXTENTS) f(LF_ARRAY_SIZE(NAME, TYPE, EXTENTS));
#include "layerflow/core/ModelArrayList.h"
#undef LF_ARRAY
    if (o.own) o.own->forEachSize(x, f);
}

std::int64_t modelArraysBytes(const Dimensions& d, bool* overflow, const ArrayOptions& o)
{
    std::int64_t total = 0;
    bool bad = false;
    forEachArraySize(
        d,
        [&](const ArraySize& s) {
            if (s.overflow || total > kInt64Max - s.bytes) {
                bad = true;
                return;
            }
            total += s.bytes;
        },
        o);
    if (overflow) *overflow = bad;
    return bad ? 0 : total;
}

namespace {

// Checks every size before anything is allocated; a size that overflows
// ends the run naming the array. Returns the total.
std::int64_t checkedModelArraysBytes(const Dimensions& d, const ArrayOptions& o)
{
    std::int64_t total = 0;
    std::string bad;
    forEachArraySize(
        d,
        [&](const ArraySize& s) {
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
        },
        o);
    if (!bad.empty()) {
        stopWith({" MODEL ARRAYS: SIZE OF " + bad + " IS TOO LARGE", " MODEL ARRAYS CANNOT BE ALLOCATED"});
    }
    return total;
}

} // namespace

std::int64_t reportModelArraysSize(const Dimensions& d, const ArrayOptions& o)
{
    const std::int64_t total = checkedModelArraysBytes(d, o);
    std::printf(" MODEL ARRAYS: %s\n", bytesText(total).c_str());
    std::fflush(stdout);
    return total;
}

void allocateModelArrays(ModelArrays& m, const Dimensions& d, bool report, const ArrayOptions& o)
{
    if (report)
        reportModelArraysSize(d, o);
    else
        checkedModelArraysBytes(d, o);

    const ArrayExtents x(d, o.fieldRows);
    LF_EXTENT_NAMES(x);
    m.listGeneration = 0;
    const char* current = "";
    try {
#define LF_ARRAY(NAME, TYPE, RANK, EXTENTS)                                                                            \
    current = #NAME;                                                                                                   \
    LF_ALLOCATE(m, NAME, EXTENTS);
#include "layerflow/core/ModelArrayList.h"
#undef LF_ARRAY
        if (o.own) o.own->allocate(x, current);
    } catch (const std::bad_alloc&) {
        stopWith({" MODEL ARRAYS: NOT ENOUGH MEMORY FOR " + std::string(current), " MODEL ARRAYS CANNOT BE ALLOCATED"});
    } catch (const solver::ArrayAllocationError& e) {
        stopWith({" MODEL ARRAYS: " + std::string(current) + ": " + e.what(), " MODEL ARRAYS CANNOT BE ALLOCATED"});
    }
}

void releaseModelArrays(ModelArrays& m, const ArrayOptions& o)
{
    m.listGeneration = 0;
#define LF_ARRAY(NAME, TYPE, RANK, EXTENTS) m.NAME.deallocate();
#include "layerflow/core/ModelArrayList.h"
#undef LF_ARRAY
    if (o.own) o.own->release();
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
