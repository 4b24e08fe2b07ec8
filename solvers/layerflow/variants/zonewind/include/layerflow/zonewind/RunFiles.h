#pragma once

// The plot record of layerflow_zonewind. Its plot header, mesh files and
// restart files are layerflow's (driver/RunFiles.h); its record has no
// flag lines and always lists the same arrays, whatever models are on.

#include "layerflow/core/Conditions.h"
#include "layerflow/core/Dimensions.h"
#include "layerflow/core/ModelArrays.h"
#include "layerflow/zonewind/ZonewindArrays.h"

namespace layerflow {
struct Run;
}

namespace layerflow::zonewind {

// The output fields of the water-quality model ICON(7) as the plot record
// takes them: DERIVE_WQ_OUTPUT with the plankton COD divided by the group
// ratios (nothing with ICON(7) = 0), and the oxygen column it returns: a
// copy of DO6, with the detailed model DO10 on the present layers (0
// below). DO6 itself is not changed.
solver::FArray<double, 2> plotOutputFields(const Dimensions& d, ModelArrays& m, const GlobalConditions& gc);

// One plot record: the output fields, then TIME (F10.2), WET_LAYER (12I10),
// and in (10E12.5) LAYER_THICK with H_SURF in the first layer
// (recordedThickness), U_VEL, V_VEL, W_VEL, TEMPERATURE, CHLORINITY,
// OUT_COD, OUT_TP, OUT_TN, the oxygen column of plotOutputFields (node and
// layer), BED_ELEV, the pairs BEDLOAD_X, BEDLOAD_Y, and SUS_LOAD. The model
// state is not changed.
void writePlotRecord(Run& r);

// The end of the start-up of a continuation whose restart file carries the
// run state: the state and the flow state as the file gave them are put
// back over what the start-up rebuilt (restartRunState), and the working
// copies on the present layers are taken from them again. Nothing in other
// runs.
void restartContinuation(Run& r, ZonewindArrays& z);

} // namespace layerflow::zonewind
