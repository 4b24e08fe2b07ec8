#pragma once

// The starting values of the state arrays.

#include "layerflow/core/Conditions.h"
#include "layerflow/core/ModelArrays.h"

namespace layerflow {

// INIT_SCALARS: clears the flow state and the layer counts, copies BED_ELEV
// into INIT_ELEV, sets TEMPERATURE, CHLORINITY, DENSITY and POISSON_PRESSURE
// from TTT_INT and SAL_INT (density model on), and the constituents of the
// water-quality model of ICON(7) from their initial values, clearing its
// kinetics arrays and deriving OUT_COD, OUT_TP and OUT_TN.
void INIT_SCALARS(ModelArrays& m, const GlobalConditions& gc = conditions());

} // namespace layerflow
