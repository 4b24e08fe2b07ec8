#include "layerflow/eddy4/Eddy4Arrays.h"

#include "layerflow/core/ArrayListSupport.h"

namespace layerflow::eddy4 {

void Eddy4Arrays::forEachSize(const ArrayExtents& x, const ArraySizeVisitor& f) const
{
    LF_EXTENT_NAMES(x);
#define LF_ARRAY(NAME, TYPE, RANK, EXTENTS) f(LF_ARRAY_SIZE(NAME, TYPE, EXTENTS));
#include "layerflow/eddy4/Eddy4ArrayList.h"
#undef LF_ARRAY
}

void Eddy4Arrays::allocate(const ArrayExtents& x, const char*& current)
{
    LF_EXTENT_NAMES(x);
    Eddy4Arrays& e = *this;
#define LF_ARRAY(NAME, TYPE, RANK, EXTENTS)                                                                            \
    current = #NAME;                                                                                                   \
    LF_ALLOCATE(e, NAME, EXTENTS);
#include "layerflow/eddy4/Eddy4ArrayList.h"
#undef LF_ARRAY
}

void Eddy4Arrays::release()
{
#define LF_ARRAY(NAME, TYPE, RANK, EXTENTS) NAME.deallocate();
#include "layerflow/eddy4/Eddy4ArrayList.h"
#undef LF_ARRAY
}

std::int64_t Eddy4Arrays::allocatedBytes() const
{
    std::int64_t total = 0;
#define LF_ARRAY(NAME, TYPE, RANK, EXTENTS) total += static_cast<std::int64_t>(NAME.bytes());
#include "layerflow/eddy4/Eddy4ArrayList.h"
#undef LF_ARRAY
    return total;
}

ArrayOptions arrayOptions(Eddy4Arrays& e)
{
    ArrayOptions o;
    o.own = &e;
    return o;
}

} // namespace layerflow::eddy4
