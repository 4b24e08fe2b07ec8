#pragma once

// RUN_SOLVER of layerflow_eddy4: the base run with the variant's
// differences. ICON(9) numbers five eddy-viscosity methods (1 k-epsilon,
// 2 zero-equation, 3 mixing length, 4 Smagorinsky, 5 direct input) in the
// hydraulic reader and the echo; ELEMENT_AREAS_GRADIENTS keeps the plain
// spans in ELEM_SPAN2_X/Y and their squares in ELEM_XSPAN_SQ/ELEM_YSPAN_SQ;
// the echo has no bed-evolution line; EDDY_VISCOSITY runs the mixing-length
// and Smagorinsky methods for 3 and 4 (Viscosity.h). After the condition readers the run
// stops on what this build does not run yet (refuseUnbuiltOptions);
// otherwise the start-up and time loop are the base's.

#include "layerflow/core/Conditions.h"
#include "layerflow/driver/SolverMain.h"
#include "layerflow/driver/Variant.h"
#include "layerflow/eddy4/Eddy4Arrays.h"

namespace layerflow::eddy4 {

// Stops the run (exit status 2) with a message naming the first setting
// this build of layerflow_eddy4 does not run yet: PRSS_FRX = 1 (its
// pressure option), or a vertical diffusion option IDV_PARA, IDVP_PARA or
// DTYPE_SUS of 3 (its Richardson-number diffusivity).
void refuseUnbuiltOptions(const GlobalConditions& gc);

// The differences of layerflow_eddy4 from layerflow, with its own arrays e.
Variant variant(Eddy4Arrays& e);

// The solver routine that SOLVER_MAIN calls once.
void RUN_SOLVER(RunInput& in);

} // namespace layerflow::eddy4
