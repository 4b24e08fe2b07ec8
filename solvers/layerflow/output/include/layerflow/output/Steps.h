#pragma once

// The result step and the print step of the time loop, and the derivation
// of the water-quality output arrays they share with the plot step.

#include "layerflow/core/Conditions.h"
#include "layerflow/core/Constants.h"
#include "layerflow/core/Dimensions.h"
#include "layerflow/core/ModelArrays.h"
#include "layerflow/core/PlanktonCod.h"

namespace layerflow {

// DERIVE_WQ_OUTPUT: OUT_COD, OUT_TP and OUT_TN of the water-quality model
// ICON(7) (1, 2 or 3) at the present layers 1..NODE_NLAYER(i) of its nodes;
// 0 at the other layers. With ICON(7) = 1 only OUT_COD is derived; with
// ICON(7) = 0 nothing runs. Detailed model: OUT_COD = Z + (P + X) with P, Z
// the plankton terms (planktonCod of `form`: layerflow multiplies by the
// COD ratios, layerflow_zonewind divides) and X the COD10_RATIOS terms.
void DERIVE_WQ_OUTPUT(const Dimensions& d, ModelArrays& m, const GlobalConditions& gc,
                      PlanktonCod form = PlanktonCod::Multiply);

// The check of the state at result times and at the end of the run: every
// value that the results hold (the flow on the present layers of every
// node, the density fields, the water-quality output arrays, the bed
// arrays of the models that are on) must be finite. The first one that is
// not stops the run, naming the array, the node, the layer and gc.TIME,
// before anything of it is written.
void requireFiniteState(const Dimensions& d, const ModelArrays& m, const GlobalConditions& gc);

// The result step: the derivation, the check of the state, then one
// solution in the calculation file holding the flow, density (ICON(6) = 1),
// water-quality (ICON(7)) and sediment (ICON(13) = 1) results, in that
// order; the plankton COD of the detailed model by `form`.
void resultStep(const Dimensions& d, ModelArrays& m, int fid, int& ier, const GlobalConditions& gc,
                PlanktonCod form = PlanktonCod::Multiply);

// The print step: the hydraulic listing (with the COD column when
// ICON(7) = 1; ACTIVE_LAYER as its layer mask), then the simple
// (ICON(7) = 2) or detailed (ICON(7) = 3) water-quality listing, then the
// bedload listing (ICON(13) = 1); the plankton COD of the detailed listing
// by `form`.
void printStep(const Dimensions& d, const ModelArrays& m, const GlobalConditions& gc, const Constants& c,
               PlanktonCod form = PlanktonCod::Multiply);

// The listing after a continuation start, called by the restart stage: the
// notice "Input from RESTART FILE ", then the hydraulic listing (with
// WET_LAYER as the layer mask of PRINT_HYDRAULICS) and the simple or
// detailed water-quality listing (its plankton COD by `form`). Nothing is
// written when the print file is off (ICON(1) not 0).
void restartListing(const Dimensions& d, const ModelArrays& m, const GlobalConditions& gc, const Constants& c,
                    PlanktonCod form = PlanktonCod::Multiply);

} // namespace layerflow
