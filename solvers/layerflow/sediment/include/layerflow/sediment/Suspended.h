#pragma once

// The suspended-sediment step of every time step: the loss rates SUS_LOSS
// of every suspended class from horizontal advection and diffusion and
// vertical advection and diffusion (SUS_DIFFUSION), settling between the
// layers and exchange with the bed (SUS_ELEMENT_TERMS), the update
// (SUS_UPDATE of the scalar transport), the open-boundary values
// (SUS_BOUNDARY) and the load summed over the classes (SUS_LOAD).
//
// SUS_CONC is (node, class, layer); its classes 1 .. NSUS_CLASS are
// suspended. SUS_DIFFUSION_A15 holds the vertical differences,
// SUS_DIFFUSION_A21/_A22 the effective horizontal diffusivities; the bed
// exchange of the last bed step is SEDIMENT_TRANSPORT_A89 (pick-up) and
// _A90 (reference concentration).

#include "layerflow/core/Conditions.h"
#include "layerflow/core/Dimensions.h"
#include "layerflow/core/ModelArrays.h"
#include "layerflow/mixing/Density.h"

#include <solver/FArray.h>

#include <vector>

namespace layerflow {

// The work of the suspended step, kept between steps: one (node, layer)
// field, terms and differences array per suspended class for the batched
// transport, the per-triangle coefficients spread over the layers (once,
// at the first step: the coefficients are read at start-up), and the
// discharges of the boundary values.
struct SuspendedWork {
    std::vector<solver::FArray<double, 2>> field, terms, diffs;
    solver::FArray<double, 2> DX, DY, DV;
    bool coefficientsSpread = false;
    solver::FArray<double, 1> nodeFlow, layerFlow;
    solver::FArray<double, 2> layerFlux;

    void allocate(const Dimensions& d, std::int32_t classes);
};

// How a program runs the suspended step (layerflow: the defaults).
struct SuspendedOptions {
    // A copy of SUS_CONC on the present layers (layerflow_zonewind's
    // SUS_CONC_PREV) that SUS_DIFFUSION and SUS_ELEMENT_TERMS read in its
    // place, filled again after every step (suspendedCopy); none: they read
    // SUS_CONC.
    solver::FArray<double, 3>* copy = nullptr;
    // The node layers SUS_UPDATE moves.
    UpdateLayers update = UpdateLayers::Active;
};

// SUS_DIFFUSION: the transport terms of the classes 1 .. NSUS_CLASS of the
// concentrations C (SUS_CONC when none) added to SUS_LOSS, with the options
// ITYPE_SUS and DTYPE_SUS on SUS_DIFF_H, SUS_DIFF_H2 (x, y) and
// SUS_DIFF_V; writes SUS_DIFFUSION_A15/_A21/_A22 and, unless DTYPE_SUS = 3,
// EDDY_DIFF_V.
void SUS_DIFFUSION(ModelArrays& m, SuspendedWork& w, const GlobalConditions& gc,
                   const solver::FArray<double, 3>* C = nullptr);

// SUS_ELEMENT_TERMS: the bed exchange w0 (ca - E) of the last bed step in
// each listed triangle's bottom layer, and the settling w0 M C of every
// layer into the layer below it, of the concentrations C (SUS_CONC when
// none).
void SUS_ELEMENT_TERMS(ModelArrays& m, const GlobalConditions& gc, const solver::FArray<double, 3>* C = nullptr);

// copy := 0 at every node, class 1 .. NGRAIN and layer, then
// copy(i, c, k) := SUS_CONC(i, c, k) for the classes 1 .. NSUS_CLASS on the
// present layers k = 1 .. NODE_NLAYER(i) of the nodes 1 .. NNODE_SED.
void suspendedCopy(const Dimensions& d, const ModelArrays& m, solver::FArray<double, 3>& copy,
                   const GlobalConditions& gc);

// SUS_BOUNDARY: the concentrations at the nodes of the open-boundary groups
// by their kind BND_SUS_TYPE: 0 the equilibrium values SUS_BND of the bed
// step, 1 BND_SUS_CONC, 2 the discharge curve BND_QPS_SS 10^BND_IQS_SS Q^2,
// 3 what leaves through group BND_LINN_ES times SUS_BND_RATIO.
void SUS_BOUNDARY(const Dimensions& d, ModelArrays& m, SuspendedWork& w, const GlobalConditions& gc);

// The suspended step: SUS_LOSS cleared, SUS_DIFFUSION, SUS_ELEMENT_TERMS,
// SUS_UPDATE, SUS_BOUNDARY, then SUS_LOAD of every node's layers and, with
// a copy in the options, the copy refilled.
void suspendedStep(const Dimensions& d, ModelArrays& m, SuspendedWork& w, const GlobalConditions& gc,
                   const SuspendedOptions& o = {});

} // namespace layerflow
