/*
 * Sizes, allocates, copies and releases the model's arrays. ModelArrayList.h is included
 * repeatedly with a different LF_ARRAY each time, so one list drives every operation and a new
 * entry there reaches them all. Sizes are checked for overflow before the first allocation. The
 * formed tables, such as ELEM_MATRIX and PRESS_WEIGHT, work from arrays of their own object, so
 * they are bound after those arrays exist and released before they go.
 */
#include "layerflow/core/ModelArrays.h"

#include "layerflow/core/ArrayListSupport.h"
#include "layerflow/core/Messages.h"
#include <solver/Stop.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <new>
#include <utility>
#include <string>
#include <vector>

namespace layerflow {

namespace {

constexpr std::int64_t kInt64Max = std::numeric_limits<std::int64_t>::max();

// 1048576 gives "1048576 BYTES (1.0 MB)"; a megabyte is 1024 * 1024 bytes here.
std::string bytesText(std::int64_t bytes)
{
    char buf[96];
    std::snprintf(buf, sizeof buf, "%lld BYTES (%.1f MB)", static_cast<long long>(bytes),
                  static_cast<double>(bytes) / (1024.0 * 1024.0));
    return buf;
}

} // namespace

// Widens the 32-bit dimensions to 64 bits before sizes are multiplied from them, and turns
// negative ones into 0.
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
    NELEM_EDDY = c(d.NELEM_EDDY);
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
    // With full rows these fields span all nodes even when their model is off and its own
    // dimension is 1.
    const bool full = rows == FieldRows::Full;
    NNODE_DEN_FIELD = full ? NNODE : NNODE_DEN;
    NNODE_WQ6_FIELD = full ? NNODE : NNODE_WQ6;
    // Element arrays shared by the density, water quality and sediment models take the largest of
    // the three sizes.
    NELEM_SCALAR = std::max({NELEM_DEN, NELEM_WQ, NELEM_SED});
}

// Goes through the assignment, because a memberwise copy would leave the formed tables tied to the
// arrays of `o`.
ModelArrays::ModelArrays(const ModelArrays& o) { *this = o; }

ModelArrays& ModelArrays::operator=(const ModelArrays& o)
{
    if (this == &o) return *this;
#define LF_ARRAY(NAME, TYPE, RANK, EXTENTS) NAME = o.NAME;
#include "layerflow/core/ModelArrayList.h"
#undef LF_ARRAY
    // The contents are equal, so the generation may be too; listExtent() also compares addresses
    // and does not confuse the two objects.
    listGeneration = o.listGeneration;
    // Comes after the arrays, since the tables are bound to this object's copies of them.
    bindFormedTables(o);
    return *this;
}

ModelArrays::ModelArrays(ModelArrays&& o) noexcept { *this = std::move(o); }

ModelArrays& ModelArrays::operator=(ModelArrays&& o) noexcept
{
    if (this == &o) return *this;
#define LF_ARRAY(NAME, TYPE, RANK, EXTENTS) NAME = std::move(o.NAME);
#include "layerflow/core/ModelArrayList.h"
#undef LF_ARRAY
    listGeneration = o.listGeneration;
    // Moving the arrays does not carry the formed tables along, so they are bound anew to the
    // arrays this object now owns.
    bindFormedTables(o);
    return *this;
}

// Gives this object's tables the state of those in `o`, but on this object's arrays. A gradient or
// pressure table that is unbound in `o` is released here, so a copy of released arrays has no
// bound ones.
void ModelArrays::bindFormedTables(const ModelArrays& o)
{
    ELEM_MATRIX.rebind(o.ELEM_MATRIX, ELEM_AREA);
    ELEM_MATRIX_3D.rebind(o.ELEM_MATRIX_3D, ELEM_AREA_BED);
    ELEM_MASS3.rebind(o.ELEM_MASS3, ELEM_AREA);
    ELEM_MASS4.rebind(o.ELEM_MASS4, ELEM_AREA);
    auto gradients = [&](GradientTable& t, const GradientTable& from, const solver::FArray<double, 2>& a,
                         const solver::FArray<double, 2>& b) {
        if (from.bound())
            t.bind(ELEM_AREA3, a, b);
        else
            t.release();
    };
    gradients(ELEM_KXX, o.ELEM_KXX, ELEM_DNDX, ELEM_DNDX);
    gradients(ELEM_KYY, o.ELEM_KYY, ELEM_DNDY, ELEM_DNDY);
    gradients(ELEM_KXY, o.ELEM_KXY, ELEM_DNDX, ELEM_DNDY);
    if (o.PRESS_WEIGHT.bound())
        PRESS_WEIGHT.bind(ELEM_NODE_THICK, LAYER_GRAV_RATIO);
    else
        PRESS_WEIGHT.release();
}

// Visits the arrays in list order and then those of o.own, if given. Nothing is allocated, so
// sizes can be asked for in advance.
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
            // Comparing with the room left before adding keeps the sum itself from overflowing.
            if (s.overflow || total > kInt64Max - s.bytes) {
                bad = true;
                return;
            }
            total += s.bytes;
        },
        o);
    if (overflow) *overflow = bad;
    // On overflow the result is 0, the same as for no bytes at all; only the `overflow` flag
    // separates the two.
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
            // Keeps the first offender, so the message names the array at which the sizes first
            // went wrong. "(total)" stands for sizes that fit singly but not as a sum.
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
    // Flushed at once so that the size is visible even if the allocation that follows ends the
    // run.
    std::fflush(stdout);
    return total;
}

void allocateModelArrays(ModelArrays& m, const Dimensions& d, bool report, const ArrayOptions& o)
{
    // Both branches check the sizes; `report` only decides whether the total is printed.
    if (report)
        reportModelArraysSize(d, o);
    else
        checkedModelArraysBytes(d, o);

    const ArrayExtents x(d, o.fieldRows);
    LF_EXTENT_NAMES(x);
    // The new lists have no announced contents yet, so listExtent() must not keep results for them
    // until listsRebuilt() is called.
    m.listGeneration = 0;
    // Set to each array's name just before its allocation, so the handlers below can say which one
    // failed.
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
    // The element matrices read as zero until BOUNDARY_NORMALS gives them
    // the element integrals, the gradient products until the geometry pass
    // has filled the gradients.
    static const double zeros[ScaledTable<5>::kEntries] = {};
    m.ELEM_MATRIX.bind(m.ELEM_AREA, zeros);
    m.ELEM_MATRIX_3D.bind(m.ELEM_AREA_BED, zeros);
    m.ELEM_MASS3.bind(m.ELEM_AREA, zeros);
    m.ELEM_MASS4.bind(m.ELEM_AREA, zeros);
    // Each gradient table forms its products from two gradient arrays: x with x, y with y, and x
    // with y for the mixed one.
    m.ELEM_KXX.bind(m.ELEM_AREA3, m.ELEM_DNDX, m.ELEM_DNDX);
    m.ELEM_KYY.bind(m.ELEM_AREA3, m.ELEM_DNDY, m.ELEM_DNDY);
    m.ELEM_KXY.bind(m.ELEM_AREA3, m.ELEM_DNDX, m.ELEM_DNDY);
    m.PRESS_WEIGHT.bind(m.ELEM_NODE_THICK, m.LAYER_GRAV_RATIO);
}

void releaseModelArrays(ModelArrays& m, const ArrayOptions& o)
{
    // Switches off the reuse of kept extents, whose table addresses are about to become invalid.
    m.listGeneration = 0;
    // The tables go first, so that none is still bound to an array when its storage is freed.
    for (auto* t : {&m.ELEM_MATRIX, &m.ELEM_MATRIX_3D}) t->release();
    m.ELEM_MASS3.release();
    m.ELEM_MASS4.release();
    for (auto* t : {&m.ELEM_KXX, &m.ELEM_KYY, &m.ELEM_KXY}) t->release();
    m.PRESS_WEIGHT.release();
#define LF_ARRAY(NAME, TYPE, RANK, EXTENTS) m.NAME.deallocate();
#include "layerflow/core/ModelArrayList.h"
#undef LF_ARRAY
    if (o.own) o.own->release();
}

// Sums what the listed arrays hold now, not what the dimensions ask for. Extra arrays allocated
// through ArrayOptions are not included.
std::int64_t allocatedBytes(const ModelArrays& m)
{
    std::int64_t total = 0;
#define LF_ARRAY(NAME, TYPE, RANK, EXTENTS) total += static_cast<std::int64_t>(m.NAME.bytes());
#include "layerflow/core/ModelArrayList.h"
#undef LF_ARRAY
    return total;
}

} // namespace layerflow
