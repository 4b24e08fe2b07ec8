#pragma once

// The echo of the run conditions in the print file, written once at the
// start of a run.

#include "layerflow/core/Conditions.h"
#include "layerflow/core/Dimensions.h"
#include "layerflow/core/ModelArrays.h"

namespace layerflow {

// ECHO_RUN_CONDITIONS: title, counts, layer-interface mode, times, print
// and plot steps, restart and model switches, eddy viscosity, vegetation
// (the number of elements with a vegetation coefficient other than 0),
// constants, the layer header, initial densities and layer thicknesses,
// wind, the open boundaries with their kind names (a kind outside 0 to 7
// after removing the offsets 10 and 20 shows 40 blanks), tides (the phases
// of more than ten constituents continue on further lines under the first
// value), level, discharge and H-Q series, the inflow points and, with the
// density model on, its parameters, heat budget and boundaries (at most 12
// layers). The sediment section is not written yet.
void ECHO_RUN_CONDITIONS(const Dimensions& d, const ModelArrays& m, const GlobalConditions& gc = conditions());

// The name of a boundary kind as the echo shows it: 40 bytes of CP932.
std::string boundaryKindName(std::int32_t kind);

} // namespace layerflow
