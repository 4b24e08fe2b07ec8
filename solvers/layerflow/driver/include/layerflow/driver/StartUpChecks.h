#pragma once

// The checks of the conditions that run after the condition readers,
// before the start-up (RunSolver.h).

#include "layerflow/core/Conditions.h"

namespace layerflow {

// Stops the run on a layer-interface mode ("LAY_FRX") other than 0, 1 or 2.
void checkLayerMode(const GlobalConditions& gc);

// Stops the run at start-up when the pressure option ("PRSS_FRX" = 1) is
// set with open boundary groups or inflow points: its one explicit
// correction per step keeps a closed basin, but flowing water through open
// boundaries diverges within minutes.
void checkPressureOption(const GlobalConditions& gc);

} // namespace layerflow
