#pragma once

// The wind on the water surface: the stress of one wind by the drag law of
// core/Wind.h, the driver's start-up stress, the per-step stress of a wind
// series, and the nodal forces WIND_FORCE_X/Y (stress * ELEM_AREA3 at each
// corner of every surface-list triangle, by list position).

#include "layerflow/core/Conditions.h"
#include "layerflow/core/Constants.h"
#include "layerflow/core/ModelArrays.h"

namespace layerflow {

// WIND_STRESS_COEF: the kinematic stress (TAUX, TAUY) of a wind of speed W
// (m/s) towards direction D (degrees, 0 = +y, 90 = -x); 0 for W <= 0.
void WIND_STRESS_COEF(double W, double D, double& TAUX, double& TAUY, const Constants& c);

// Start-up check of the wind series: with "ICON_14" = 2, times that
// decrease stop the run (the switch itself is checked by SOLVER_MAIN,
// checkWindSwitch).
void checkWindConditions(const ModelArrays& m, const GlobalConditions& gc);

// The driver's start-up wind, after the checks: with "ICON_14" >= 1 the
// stress of the first series entry (speed WIND_SER_SPEED(1), direction
// WIND_SER_DIR(1)) in gc.WIND_STRESS_X/Y and that speed in gc.WIND_SPEED;
// otherwise all three 0. The start-up coefficient pass spreads it.
void startupWindStress(const ModelArrays& m, GlobalConditions& gc, const Constants& c);

// WIND_STRESS_NODES, the wind stage of every step with "ICON_14" = 2: the
// speed and direction of the series at gc.TIME (first interval that holds
// it; the direction along the shorter arc; both 0 outside the series), the
// speed in gc.WIND_SPEED, the stress in gc.WIND_STRESS_X/Y and the forces
// over the current surface list.
void WIND_STRESS_NODES(ModelArrays& m, GlobalConditions& gc, const Constants& c);

// After every re-layering pass: with wind on ("ICON_14" >= 1) spreads the
// stress of gc.WIND_STRESS_X/Y again over the current surface list, so that
// constant-wind forces follow a rebuilt list.
void refreshWindForces(ModelArrays& m, const GlobalConditions& gc);

} // namespace layerflow
