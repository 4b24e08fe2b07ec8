#pragma once

// The model record of a run: every model array, allocated in one pass from
// the dimension counts before anything else runs and released at the end.
// Routines receive the record; routines that are called on different
// arrays take those arrays as arguments.

#include "layerflow/core/Dimensions.h"
#include "layerflow/core/ElementTables.h"

#include <solver/FArray.h>

#include <cstdint>
#include <functional>
#include <string>

namespace layerflow {

struct ModelArrays {
#define LF_ARRAY(NAME, TYPE, RANK, EXTENTS) solver::FArray<TYPE, RANK> NAME;
#include "layerflow/core/ModelArrayList.h"
#undef LF_ARRAY
    // The element matrices of the geometry, formed where they are read from
    // the triangle tables above (ElementTables.h): the element integrals
    // read as zero from the allocation until BOUNDARY_NORMALS binds them.
    ScaledTable<3> ELEM_MATRIX;    // consistent mass matrix ELEM_AREA * M2
    ScaledTable<3> ELEM_MATRIX_3D; // ELEM_AREA_BED * M2
    ScaledTable<4> ELEM_MASS3;     // three-index mass table ELEM_AREA * M3
    ScaledTable<5> ELEM_MASS4;     // four-index mass table ELEM_AREA * M4 (density model)
    GradientTable ELEM_KXX;        // ELEM_AREA3 * dNi/dx * dNj/dx
    GradientTable ELEM_KYY;        // ELEM_AREA3 * dNi/dy * dNj/dy
    GradientTable ELEM_KXY;        // ELEM_AREA3 * dNi/dx * dNj/dy (not symmetric)
    // The pressure weights ELEM_NODE_THICK * LAYER_GRAV_RATIO, formed where
    // they are read: every writer of either table writes both, so that the
    // products are those the weights held when they were stored.
    LayerScaledTable PRESS_WEIGHT;

    // The generation of the active triangle lists (LAYER_NELEM, ELEM_LIST,
    // ELEM_LIST_NODES, ACTIVE_ELEM_NLAYER): a number no other rebuild in the
    // process has had, given by listsRebuilt (Extents.h) whenever they are
    // written; 0 while no rebuild has marked them, and what is kept per
    // generation is then computed on every call.
    std::uint64_t listGeneration = 0;

    ModelArrays() = default;
    // A copy holds copies of every array, its formed tables looking at its
    // own arrays; a moved record's tables follow its arrays.
    ModelArrays(const ModelArrays& o);
    ModelArrays& operator=(const ModelArrays& o);
    ModelArrays(ModelArrays&& o) noexcept;
    ModelArrays& operator=(ModelArrays&& o) noexcept;

private:
    // Binds the formed tables to this record's arrays, with the constants
    // of o's.
    void bindFormedTables(const ModelArrays& o);
};

// Size of one array as the allocation pass computes it.
struct ArraySize {
    const char* name = "";
    std::int64_t elements = 0; // product of the extents, each max(0, count)
    std::int64_t bytes = 0;
    bool overflow = false; // the product does not fit (or exceeds the array limit)
};

struct ArrayExtents;
using ArraySizeVisitor = std::function<void(const ArraySize&)>;

// The node rows of TEMPERATURE, CHLORINITY, DENSITY and DO6: those of their
// model (NNODE_DEN, NNODE_WQ6), or NNODE whatever models are on.
enum class FieldRows { Model, Full };

// A program's own arrays beside the model record, written as a list like
// ModelArrayList.h and expanded with ArrayListSupport.h. They go through
// the same size pass and the same zero-filled allocation as the record.
class ArrayList {
public:
    virtual ~ArrayList() = default;
    // Calls f for every array of the list, in list order.
    virtual void forEachSize(const ArrayExtents& x, const ArraySizeVisitor& f) const = 0;
    // Allocates every array; `current` names the array being allocated.
    virtual void allocate(const ArrayExtents& x, const char*& current) = 0;
    virtual void release() = 0;
    virtual std::int64_t allocatedBytes() const = 0;
    // Calls f with the name, storage and byte length of every array of the
    // list, in list order.
    using ArrayVisitor = std::function<void(const char* name, void* data, std::size_t bytes)>;
    virtual void forEachArray(const ArrayVisitor& f) = 0;
};

// How a program sizes its arrays: the field rows, and its own list (none
// for layerflow).
struct ArrayOptions {
    FieldRows fieldRows = FieldRows::Model;
    ArrayList* own = nullptr;
};

// Calls f for every model array of a run with dimensions d, in list order,
// then for every array of the program's own list.
void forEachArraySize(const Dimensions& d, const ArraySizeVisitor& f, const ArrayOptions& o = {});

// Total bytes of all arrays for d; sets *overflow (when given) when a
// product or the sum overflows 64 bits or an array exceeds the array limit.
std::int64_t modelArraysBytes(const Dimensions& d, bool* overflow = nullptr, const ArrayOptions& o = {});

// The size pass: checks every size and reports the total on standard
// output (" MODEL ARRAYS: <n> BYTES (<MB> MB)"); a size that overflows ends
// the run with a fatal stop naming the array. Returns the total.
std::int64_t reportModelArraysSize(const Dimensions& d, const ArrayOptions& o = {});

// The allocation pass: reports the total size on standard output (unless
// `report` is false), checks every size of both lists, then allocates every
// array (zero-filled). A size that overflows or memory that cannot be had
// ends the run with a fatal stop naming the array.
void allocateModelArrays(ModelArrays& m, const Dimensions& d, bool report = true, const ArrayOptions& o = {});

// Releases every array (of the program's own list too, when given).
void releaseModelArrays(ModelArrays& m, const ArrayOptions& o = {});

// Bytes held by the allocated arrays of m.
std::int64_t allocatedBytes(const ModelArrays& m);

} // namespace layerflow
