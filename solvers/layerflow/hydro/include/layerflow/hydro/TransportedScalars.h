#pragma once

// The transported scalars of the switched-on models, as the routines that
// move water outside the transport (the wet and dry pass, the level rules
// of the discharge groups) carry them along.

#include "layerflow/core/Conditions.h"
#include "layerflow/core/ModelArrays.h"

#include <solver/FArray.h>

#include <vector>

namespace layerflow {

struct TransportedScalars {
    std::vector<solver::FArray<double, 2>*> fields; // (node, layer)
    std::vector<solver::FArray<double, 3>*> groups; // (node, layer, group): the plankton groups
    solver::FArray<double, 3>* sediment = nullptr;  // (node, class, layer): SUS_CONC
};

// Whether the list holds the detailed model's suspended solids SS10 (the
// wet and dry pass leaves them to the transport).
enum class SuspendedSolids { Left, Carried };

// CHLORINITY, TEMPERATURE (density model); COD, TIN6, TON6, RIN6, RON6, DO6
// (by the water-quality model); CHL10 and ZPN10 as groups with RIN10,
// RPO10, RDO10, TNI10, TNPO10, TNDO10, DO10 (and SS10 where carried); and
// SUS_CONC with the suspended load.
TransportedScalars transportedScalars(ModelArrays& m, const GlobalConditions& gc,
                                      SuspendedSolids solids = SuspendedSolids::Carried);

} // namespace layerflow
