#pragma once

// Transport terms of the scalars of every scalar model in one step:
// horizontal advection and diffusion over the listed triangles of each
// layer, vertical advection and vertical diffusion across the layer
// interfaces. The terms are added to each scalar's loss array (a positive
// term lowers the scalar in the update). All scalars of one routine go
// through one batched call of each element kernel; plankton groups enter
// those calls as (node, layer) views of their group, without a copy.

#include "layerflow/core/Conditions.h"
#include "layerflow/core/ModelArrays.h"
#include "layerflow/mixing/VerticalTransport.h"

#include <solver/FArray.h>

#include <cstdint>
#include <vector>

namespace layerflow {

// The horizontal terms: each triangle's operator in its bounded form
// (ScatterForm::Bounded) alone, or that form with the flux correction that
// takes back, where the bounds allow, what it adds to the Galerkin
// operator, and adds what the consistent vertical diffusion adds to the
// lumped one (HorizontalCorrection.h).
enum class HorizontalTerms { Bounded, FluxCorrected };

// How a model's diffusivities are formed.
struct TransportCoefficients {
    HorizontalDiffusion horizontal; // coefficients: upwind form; any other value: ratio form (times the eddy viscosity)
    VerticalDiffusion vertical;     // richardson: EDDY_DIFF_V is kept; any other form: replaced
    const solver::FArray<double, 2>* DX = nullptr; // horizontal value x per element and layer
    const solver::FArray<double, 2>* DY = nullptr; // horizontal value y per element and layer
    const solver::FArray<double, 2>* DV = nullptr; // vertical ratio per element and layer
    solver::FArray<double, 2>* EX = nullptr;       // effective diffusivity x per position and layer (written)
    solver::FArray<double, 2>* EY = nullptr;       // effective diffusivity y per position and layer (written)
    HorizontalTerms horizontalTerms = HorizontalTerms::FluxCorrected;
};

// The velocities the transport carries the scalars on, those continuity
// took (nullptr: U_VEL, V_VEL, W_VEL).
struct FlowVelocities {
    const solver::FArray<double, 2>* U = nullptr;
    const solver::FArray<double, 2>* V = nullptr;
    const solver::FArray<double, 2>* W = nullptr;
};

// The velocities continuity took in the step: U_VEL, V_VEL and W_VEL; with
// the pressure option (PRSS_FRX = 1), whose correction moves them after the
// water level, those it found on entry (U_ENTRY, V_ENTRY, W_ENTRY), so that
// the scalars go with the water the level and the node-layer thicknesses
// keep.
FlowVelocities continuityVelocities(const ModelArrays& m, const GlobalConditions& gc);

// The scalars of one routine. `vertical` scalars get horizontal terms,
// vertical advection and vertical diffusion; `advectedOnly` ones (the
// plankton groups) horizontal terms and vertical advection only. Their
// vertical differences are written for the first `nodes` nodes.
struct TransportBatch {
    std::vector<TransportScalar> vertical;
    std::vector<TransportScalar> advectedOnly;
    std::int32_t nodes = 0;
    // Heat term per surface position and corner, subtracted from the terms
    // of the first vertical scalar in layer 1 (nullptr: none).
    const solver::FArray<double, 2>* surfaceHeat = nullptr;
    // The velocities of the horizontal advection, of the water across the
    // walls at their bends and of the vertical advection.
    FlowVelocities flow;
};

// The shared engine of the four routines below:
// EX, EY of every listed position i (triangle e) and layer k: upwind form
//    E(DX(e, k), ELEM_UPEAK(i, k)), E(DY(e, k), ELEM_VPEAK(i, k)); ratio
//    form EDDY_VISC_X(i, k) DX(e, k), EDDY_VISC_Y(i, k) DX(e, k).
// Unless vertical = 3, EDDY_DIFF_V(i, k) = EX(i, k) DV(e, k) (upwind
//    form), EX(i, k) / EDY_PAR_H(e, k) DV(e, k) (ratio form, without the
//    division where EDY_PAR_H is 0).
// Horizontal terms of every scalar (SCATTER_ELEMENT_PRODUCTS, bounded
//    form), then the surface heat.
// With two or more layers: vertical differences c(n, k) - c(n, k + 1) of
//    every scalar at the interfaces of each node's layers and 0 at every
//    other interface that a listed triangle reaches; vertical diffusion of
//    the vertical ones on the interfaces' lumped weights (explicit, but
//    implicit in the columns where that would not hold:
//    VerticalTransport.h), then the bounded vertical advection of every
//    scalar (verticalAdvection).
// With HorizontalTerms::FluxCorrected, last the flux correction of the
//    horizontal terms and of the explicit vertical diffusion's consistent
//    part, the interfaces' matrices of SUM_LAYER_NODE_WEIGHTS less their
//    lumped weights (correctHorizontalTerms, HorizontalCorrection.h); the
//    bounded form alone keeps the lumped weights.
// Then every scalar's terms taken into the new volumes
//    (transportIntoNewVolumes).
void diffuseScalars(ModelArrays& m, const TransportCoefficients& co, const TransportBatch& batch);

// The (node, layer) view of group g of a (node, layer, group) array.
solver::FArray<double, 2> groupSlice(solver::FArray<double, 3>& a, std::int64_t g);
solver::FArray<double, 2> groupSlice(const solver::FArray<double, 3>& a, std::int64_t g);

// DEN_DIFFUSION: temperature and chlorinity (options IDH_PARA, IDV_PARA,
// values DEN_DIFF_H1/H2/V, diffusivities DEN_DIFF_EX/EY, differences
// DT_VERT, DCL_VERT) into TEMPERATURE_LOSS and CHLORINITY_LOSS, with the
// surface heat HEAT_FORCE subtracted from the temperature terms.
void DEN_DIFFUSION(ModelArrays& m, const GlobalConditions& gc);
// The same on the given temperature and chlorinity (layerflow_zonewind
// passes its copies TEMPERATURE_PREV, CHLORINITY_PREV).
void DEN_DIFFUSION(ModelArrays& m, const GlobalConditions& gc, const solver::FArray<double, 2>& temperature,
                   const solver::FArray<double, 2>& chlorinity);

// WQ1_DIFFUSION: COD (options IDHP_PARA, IDVP_PARA, values WQ_DIFF_HX/HY/V,
// diffusivities WQ_DIFF_EX/EY, differences COD_VERT) into COD_LOSS.
void WQ1_DIFFUSION(ModelArrays& m, const GlobalConditions& gc);

// WQ6_DIFFUSION: COD, RIN6, RON6, TIN6, TON6, DO6 as WQ1_DIFFUSION.
void WQ6_DIFFUSION(ModelArrays& m, const GlobalConditions& gc);

// WQ10_DIFFUSION: the phytoplankton groups CHL10 and zooplankton groups
// ZPN10 (horizontal terms and vertical advection), then RIN10, RPO10,
// RDO10, TNI10, TNPO10, TNDO10, DO10, SS10 (also vertical diffusion).
void WQ10_DIFFUSION(ModelArrays& m, const GlobalConditions& gc);

} // namespace layerflow
