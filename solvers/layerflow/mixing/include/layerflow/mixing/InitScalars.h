#pragma once

// The starting values of the state arrays.

#include "layerflow/core/Conditions.h"
#include "layerflow/core/ModelArrays.h"
#include "layerflow/core/PlanktonCod.h"

namespace layerflow {

// What the programs differ in at start-up.
struct InitScalarsOptions {
    // Temperature, chlorinity and density of every node and layer from the
    // initial fields whatever ICON(6); DO6 cleared with the flow arrays,
    // POISSON_PRESSURE left as it is (layerflow_zonewind, whose four fields
    // have NNODE rows and which has no pressure option). Off: only with the
    // density model.
    bool densityAlways = false;
    // The plankton COD of the detailed model's OUT_COD.
    PlanktonCod planktonCod = PlanktonCod::Multiply;
};

// INIT_SCALARS: clears the flow state (and the pressure of the Poisson
// pressure option, the part beyond the hydrostatic pressure) and
// the layer counts, copies BED_ELEV into INIT_ELEV, sets TEMPERATURE,
// CHLORINITY and DENSITY from TTT_INT and SAL_INT (density model on), and the constituents of the
// water-quality model of ICON(7) from their initial values, clearing its
// kinetics arrays and deriving OUT_COD, OUT_TP and OUT_TN.
void INIT_SCALARS(ModelArrays& m, const GlobalConditions& gc, const InitScalarsOptions& o = {});

} // namespace layerflow
