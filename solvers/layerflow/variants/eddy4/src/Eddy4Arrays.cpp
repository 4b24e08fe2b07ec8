/*
 * Generates the member definitions of Eddy4Arrays from its list and wraps a caller-owned record,
 * by pointer, in ArrayOptions.
 */
#include "layerflow/eddy4/Eddy4Arrays.h"

#include "layerflow/core/ArrayListSupport.h"

namespace layerflow::eddy4 {

#define LF_LIST_CLASS Eddy4Arrays
#define LF_LIST_FILE "layerflow/eddy4/Eddy4ArrayList.h"
#include "layerflow/core/ArrayListDefinitions.h"

ArrayOptions arrayOptions(Eddy4Arrays& e)
{
    ArrayOptions o;
    o.own = &e;
    return o;
}

} // namespace layerflow::eddy4
