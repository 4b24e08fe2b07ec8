// The five overrides of a program's own ArrayList over its list, included
// in its source (after ArrayListSupport.h, in the class's namespace) with
// LF_LIST_CLASS naming the class and LF_LIST_FILE its list. No include
// guard.
//
//   #define LF_LIST_CLASS MyArrays
//   #define LF_LIST_FILE "layerflow/my/MyArrayList.h"
//   #include "layerflow/core/ArrayListDefinitions.h"

void LF_LIST_CLASS::forEachSize(const ArrayExtents& x, const ArraySizeVisitor& f) const
{
    LF_EXTENT_NAMES(x);
#define LF_ARRAY(NAME, TYPE, RANK, EXTENTS) f(LF_ARRAY_SIZE(NAME, TYPE, EXTENTS));
#include LF_LIST_FILE
#undef LF_ARRAY
}

void LF_LIST_CLASS::allocate(const ArrayExtents& x, const char*& current)
{
    LF_EXTENT_NAMES(x);
    LF_LIST_CLASS& own = *this;
#define LF_ARRAY(NAME, TYPE, RANK, EXTENTS)                                                                            \
    current = #NAME;                                                                                                   \
    LF_ALLOCATE(own, NAME, EXTENTS);
#include LF_LIST_FILE
#undef LF_ARRAY
}

void LF_LIST_CLASS::release()
{
#define LF_ARRAY(NAME, TYPE, RANK, EXTENTS) NAME.deallocate();
#include LF_LIST_FILE
#undef LF_ARRAY
}

std::int64_t LF_LIST_CLASS::allocatedBytes() const
{
    std::int64_t total = 0;
#define LF_ARRAY(NAME, TYPE, RANK, EXTENTS) total += static_cast<std::int64_t>(NAME.bytes());
#include LF_LIST_FILE
#undef LF_ARRAY
    return total;
}

void LF_LIST_CLASS::forEachArray(const ArrayVisitor& f)
{
#define LF_ARRAY(NAME, TYPE, RANK, EXTENTS) f(#NAME, NAME.data(), NAME.bytes());
#include LF_LIST_FILE
#undef LF_ARRAY
}

#undef LF_LIST_CLASS
#undef LF_LIST_FILE
