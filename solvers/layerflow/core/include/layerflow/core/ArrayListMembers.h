// The members of a program's own ArrayList, included inside its class with
// LF_LIST_FILE naming its list (a header written like ModelArrayList.h):
// one FArray per line of the list and the five overrides, which
// ArrayListDefinitions.h defines. No include guard.
//
//   struct MyArrays : ArrayList {
//   #define LF_LIST_FILE "layerflow/my/MyArrayList.h"
//   #include "layerflow/core/ArrayListMembers.h"
//   };

#define LF_ARRAY(NAME, TYPE, RANK, EXTENTS) solver::FArray<TYPE, RANK> NAME;
#include LF_LIST_FILE
#undef LF_ARRAY

void forEachSize(const ArrayExtents& x, const ArraySizeVisitor& f) const override;
void allocate(const ArrayExtents& x, const char*& current) override;
void release() override;
std::int64_t allocatedBytes() const override;
void forEachArray(const ArrayVisitor& f) override;

#undef LF_LIST_FILE
