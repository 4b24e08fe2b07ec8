#pragma once

// The own arrays of layerflow_eddy4 (Eddy4ArrayList.h): allocated, sized
// and released with the model record, through the same size pass.

#include "layerflow/core/ModelArrays.h"

#include <solver/FArray.h>

#include <cstdint>

namespace layerflow::eddy4 {

struct Eddy4Arrays : ArrayList {
#define LF_LIST_FILE "layerflow/eddy4/Eddy4ArrayList.h"
#include "layerflow/core/ArrayListMembers.h"
};

// The model record of layerflow_eddy4 with its own arrays e (the field
// rows of layerflow).
ArrayOptions arrayOptions(Eddy4Arrays& e);

} // namespace layerflow::eddy4
