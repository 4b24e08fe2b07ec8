#pragma once

// The record of the graded bed at one node: a stack of NBED_SED bed layers
// (BED_LAYER_THICK) with the volume fractions of classes 1 .. NGRAIN in
// each (BED_FRACTION). Layer 1 is the exchange layer of thickness DDM,
// layer 2 the transition layer, layers 3 and below deposited layers of
// DDM; below the last layer lies the substrate with the mix of the last
// layer, down to MOVABLE_DEPTH. The two operations bring the stack of node
// i into line with its bed change of a call: DZ(i) for thicknesses, the
// per-class changes DZK(i, k) as mixing weights. Neither changes the bed
// elevation, BED_CHANGE or the changes themselves. A stack of fewer than
// three layers (the sediment arrays of a run without the model) is left
// as it is.

#include "layerflow/core/Conditions.h"
#include "layerflow/core/Dimensions.h"
#include "layerflow/core/ModelArrays.h"

#include <solver/FArray.h>

#include <cstdint>

namespace layerflow {

// A deposit, DZ(i) >= 0. A deposit of (NBED_SED - 1) DDM or more leaves the
// deposit's mix in layers of DDM from the top (the last one the remainder,
// up to DDM) and the old material leaves the record.
void BED_LAYERS_DEPOSIT(const Dimensions& d, ModelArrays& m, const GlobalConditions& gc, std::int32_t i,
                        const solver::FArray<double, 1>& DZ, const solver::FArray<double, 2>& DZK);

// An erosion, DZ(i) < 0; BED_CHANGE(i) (already including the change) and
// MOVABLE_DEPTH(i) bound the layers drawn from the substrate.
void BED_LAYERS_ERODE(const Dimensions& d, ModelArrays& m, const GlobalConditions& gc, std::int32_t i,
                      const solver::FArray<double, 1>& DZ, const solver::FArray<double, 2>& DZK);

} // namespace layerflow
