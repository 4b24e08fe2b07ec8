#pragma once

// The sediment model of layerflow_zonewind. Its main program keeps the
// sediment switches at 0; the test hook of RUN_SOLVER (SedimentTest)
// switches the model on. The start-up stages are layerflow's
// (driver/ModelStages.h); the variant keeps SUS_CONC_PREV, the suspended
// concentrations on the present layers, which the transport terms read,
// and updates every present layer with a volume.

#include "layerflow/zonewind/ZonewindArrays.h"

namespace layerflow {
struct Run;
}

namespace layerflow::zonewind {

// The sediment start before the loop (ICON(13) = 1): layerflow's, then with
// ICON(12) = 1 SUS_CONC_PREV from SUS_CONC on the present layers.
void sedimentStartup(Run& r, ZonewindArrays& z);

// The sediment stage of a step (ICON(13) = 1): the step count, the bed step
// every SED_STEP_INTERVAL steps, and with ICON(12) = 1 the suspended step
// whose transport terms read SUS_CONC_PREV, whose update moves every
// present layer with a volume (whatever ACTIVE_LAYER), and after which
// SUS_CONC_PREV is filled again.
void sedimentStage(Run& r, ZonewindArrays& z);

} // namespace layerflow::zonewind
