#pragma once

// The own arrays of layerflow_zonewind (ZonewindArrayList.h): allocated,
// sized and released with the model record, through the same size pass.

#include "layerflow/core/ModelArrays.h"

#include <solver/FArray.h>

#include <cstdint>

namespace layerflow::zonewind {

struct ZonewindArrays : ArrayList {
#define LF_LIST_FILE "layerflow/zonewind/ZonewindArrayList.h"
#include "layerflow/core/ArrayListMembers.h"
};

// The model record and the field rows of layerflow_zonewind with its own
// arrays z: TEMPERATURE, CHLORINITY, DENSITY and DO6 have NNODE rows.
ArrayOptions arrayOptions(ZonewindArrays& z);

} // namespace layerflow::zonewind
