#pragma once

// The sediment model's spine: the bed set-up, the start-up of the critical
// shear, the initial state, and the per-step work (the step count, every
// SED_STEP_INTERVAL steps the bed step SEDIMENT_TRANSPORT, with ICON(12) = 1
// the suspended step of every step). The bed step turns bedload, the
// suspended exchange and slope collapse into a new bed elevation, a new
// graded bed and a thinner or thicker bottom flow layer at the same water
// level.
//
// The bed step's per-step change is INIT_SCALARS_A95 (all contributions)
// and INIT_SCALARS_A96 (suspended), its per-class change
// SEDIMENT_TRANSPORT_A63 and the per-class sum since the start
// INIT_SCALARS_A98; GRAIN_STORE is minus the erodible thickness of each
// class, MOVABLE_DEPTH the lowest allowed BED_CHANGE, SURF_THICK_MAX the
// largest surface-layer thickness since the last bed step and DRY_MARK 1
// until a node has carried water at a bed step.

#include "layerflow/core/Conditions.h"
#include "layerflow/core/Constants.h"
#include "layerflow/core/Dimensions.h"
#include "layerflow/core/ModelArrays.h"
#include "layerflow/mesh/Grid.h"
#include "layerflow/sediment/BedShear.h"
#include "layerflow/sediment/Bedload.h"
#include "layerflow/sediment/Entrainment.h"
#include "layerflow/sediment/SlopeCollapse.h"
#include "layerflow/sediment/Suspended.h"

#include <solver/FArray.h>

namespace layerflow {

// Everything the sediment model keeps beside the model record, allocated
// once for the run: the work of the bed step and of the suspended step.
struct SedimentWork {
    BedShearFields shear;
    BedloadFields load;
    EntrainmentFields exchange;
    CollapseFields collapse;
    SuspendedWork suspended;
    solver::FArray<double, 1> HB0; // bottom-layer thickness on entry to the bed step
    solver::FArray<double, 1> SUPPLY_IN, SUPPLY_OUT, DEPOSIT_SUM, EROSION_SUM; // per class: A, B, D, E

    // Allocates every array for the extents of d (the suspended work for
    // NSUS_CLASS classes with ICON(12) = 1) and fills COLLAPSE_AREA.
    void allocate(const Dimensions& d, const Grid& grid, const ModelArrays& m, const GlobalConditions& gc);
};

// The bed set-up (after the element areas; ICON(13) = 1): one class takes
// its exchange-layer share from percent and GRAIN_STORE = MOVABLE_DEPTH;
// several classes lay the bed out in layers of DDM down to |MOVABLE_DEPTH|,
// turn the shares of layers 1 to 3 into fractions (0 in a layer thinner
// than 0.001), give layers 4 and deeper layer 3's fractions, and set
// GRAIN_STORE from the exchange layer. The bed-boundary ratios and (with
// ICON(12) = 1) the suspended boundary ratios go from percent to factors.
void sedimentBedSetup(const Dimensions& d, ModelArrays& m, const GlobalConditions& gc);

// The start-up of the bed step (ICON(13) = 1): BED_DT, EXNER_COEF,
// SLOPE_COEF, SGD_FIRST, with ICON(12) = 1 SETTLE_DIST and SETTLE_DEPOSIT,
// TAUSTAR_C of every class, MEAN_DIAM and the per-node thresholds.
void sedimentShearSetup(const Dimensions& d, ModelArrays& m, GlobalConditions& gc, const Constants& c);

// The suspended boundary values at start-up (ICON(12) = 1): every group
// node's bottom-layer concentration into SUS_BND.
void startupSuspendedBoundaryValues(const Dimensions& d, ModelArrays& m, const GlobalConditions& gc);

// The initial state (ICON(13) = 1): USTAR from the bottom-layer speed, the
// thresholds again with I_TAU = 1, BED_ANGLE in radians with IBK_00 = 1,
// SUS_CONC cleared with ICON(12) = 1.
void sedimentInitialState(const Dimensions& d, ModelArrays& m, SedimentWork& w, const GlobalConditions& gc,
                          const Constants& c);

// SEDIMENT_TRANSPORT: one bed step.
void SEDIMENT_TRANSPORT(const Dimensions& d, const Grid& grid, ModelArrays& m, SedimentWork& w,
                        const GlobalConditions& gc, const Constants& c);

// The sediment work of one time step (ICON(13) = 1): the step count, the
// water depth, at the count SED_STEP_INTERVAL the bed step with the
// surface-thickness record of the collapse, then with ICON(12) = 1 the
// suspended step (with the options o).
void sedimentTimeStep(const Dimensions& d, const Grid& grid, ModelArrays& m, SedimentWork& w, GlobalConditions& gc,
                      const Constants& c, const SuspendedOptions& o = {});

} // namespace layerflow
