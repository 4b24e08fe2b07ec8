#include "layerflow/zonewind/ZonewindArrays.h"

#include "layerflow/core/ArrayListSupport.h"

namespace layerflow::zonewind {

void ZonewindArrays::forEachSize(const ArrayExtents& x, const ArraySizeVisitor& f) const
{
    LF_EXTENT_NAMES(x);
#define LF_ARRAY(NAME, TYPE, RANK, EXTENTS) f(LF_ARRAY_SIZE(NAME, TYPE, EXTENTS));
#include "layerflow/zonewind/ZonewindArrayList.h"
#undef LF_ARRAY
}

void ZonewindArrays::allocate(const ArrayExtents& x, const char*& current)
{
    LF_EXTENT_NAMES(x);
    ZonewindArrays& z = *this;
#define LF_ARRAY(NAME, TYPE, RANK, EXTENTS)                                                                            \
    current = #NAME;                                                                                                   \
    LF_ALLOCATE(z, NAME, EXTENTS);
#include "layerflow/zonewind/ZonewindArrayList.h"
#undef LF_ARRAY
}

void ZonewindArrays::release()
{
#define LF_ARRAY(NAME, TYPE, RANK, EXTENTS) NAME.deallocate();
#include "layerflow/zonewind/ZonewindArrayList.h"
#undef LF_ARRAY
}

std::int64_t ZonewindArrays::allocatedBytes() const
{
    std::int64_t total = 0;
#define LF_ARRAY(NAME, TYPE, RANK, EXTENTS) total += static_cast<std::int64_t>(NAME.bytes());
#include "layerflow/zonewind/ZonewindArrayList.h"
#undef LF_ARRAY
    return total;
}

ArrayOptions arrayOptions(ZonewindArrays& z)
{
    ArrayOptions o;
    o.fieldRows = FieldRows::Full;
    o.own = &z;
    return o;
}

} // namespace layerflow::zonewind
