#pragma once

// RUN_SOLVER of layerflow_eddy4: the base run with the variant's
// differences. ICON(9) numbers five eddy-viscosity methods (1 k-epsilon,
// 2 zero-equation, 3 mixing length, 4 Smagorinsky, 5 direct input) in the
// hydraulic reader and the echo; ELEMENT_AREAS_GRADIENTS keeps the plain
// spans in ELEM_SPAN2_X/Y and their squares in ELEM_XSPAN_SQ/ELEM_YSPAN_SQ;
// the echo has no bed-evolution line; EDDY_VISCOSITY runs the mixing-length
// and Smagorinsky methods for 3 and 4 (Viscosity.h). The pressure option
// (PRSS_FRX = 1) keeps the hydrostatic steps of the start in PRESSURE_STEP
// (pressureStartValues), holds the layer-edge and open-boundary nodes in
// VELOCITY_CORRECTION and applies no boundary conditions again after it; RICHARDSON_KZ takes the shear of the
// velocity vectors; the water-quality output sums are set at start-up
// (qualityStartSums). The rest of the start-up and time loop is the base's.

#include "layerflow/core/Conditions.h"
#include "layerflow/driver/SolverMain.h"
#include "layerflow/driver/Variant.h"
#include "layerflow/eddy4/Eddy4Arrays.h"

namespace layerflow::eddy4 {

// The start values of the pressure option (PRSS_FRX = 1; otherwise
// nothing): PRESSURE_STEP the per-layer steps of the hydrostatic profile
// of every node (hydrostaticPressure). POISSON_PRESSURE, the part beyond
// the hydrostatic pressure, starts at 0 (INIT_SCALARS).
void pressureStartValues(ModelArrays& m, Eddy4Arrays& e, const GlobalConditions& gc);

// The output sums of the water-quality model ICON(7) at start-up, over the
// model's nodes and layers 1..NLAYER: at a wet node layer (WET_LAYER = 1)
// OUT_COD = COD (models 1 and 2); OUT_TP = RIN6 + RON6, OUT_TN = TIN6 +
// TON6 (model 2); with the detailed model OUT_COD = c + z + r1 RPO10 +
// r2 RDO10 + r3 TNPO10 + r4 TNDO10, added in that order (c, z the plankton
// COD of the groups times their COD ratios, r = COD10_RATIOS), OUT_TP =
// RIN10 + RPO10 + RDO10, OUT_TN = TNI10 + TNPO10 + TNDO10; every sum the
// model writes is 0 at the other node layers (model 1 writes OUT_COD only).
void qualityStartSums(ModelArrays& m, const GlobalConditions& gc);

// The differences of layerflow_eddy4 from layerflow, with its own arrays e.
Variant variant(Eddy4Arrays& e);

// The solver routine that SOLVER_MAIN calls once.
void RUN_SOLVER(RunInput& in);

} // namespace layerflow::eddy4
