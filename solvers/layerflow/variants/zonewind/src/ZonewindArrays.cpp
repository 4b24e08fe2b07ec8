/*
 * Expands the array list into the definitions of ZonewindArrays and builds options that point to
 * z, which must outlive them.
 */
#include "layerflow/zonewind/ZonewindArrays.h"

#include "layerflow/core/ArrayListSupport.h"

namespace layerflow::zonewind {

#define LF_LIST_CLASS ZonewindArrays
#define LF_LIST_FILE "layerflow/zonewind/ZonewindArrayList.h"
#include "layerflow/core/ArrayListDefinitions.h"

ArrayOptions arrayOptions(ZonewindArrays& z)
{
    ArrayOptions o;
    o.fieldRows = FieldRows::Full;
    o.own = &z;
    return o;
}

} // namespace layerflow::zonewind
