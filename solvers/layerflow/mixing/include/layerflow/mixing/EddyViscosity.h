#pragma once

// Horizontal eddy viscosity of momentum and the explicit momentum terms of
// each step. Every stage adds its node contributions to MOM_RHS_U and
// MOM_RHS_V (a positive value decelerates a positive velocity), which the
// driver clears before EDDY_VISCOSITY. The pressure terms take g / 1000 as
// the constant GRAVITY / 1000 in every use.

#include "layerflow/core/Conditions.h"
#include "layerflow/core/Constants.h"
#include "layerflow/core/ModelArrays.h"

#include <functional>

namespace layerflow {

// KEPS_VISCOSITY: the simplified k-epsilon viscosity (ICON(9) = 1) of every
// listed triangle and layer into EDDY_VISC_X/Y.
void KEPS_VISCOSITY(ModelArrays& m, const Constants& c);

// MOMENTUM_FORCING: LEVEL_SLOPE_X/Y, the initial-slope force (REF_SLOPE_X/Y),
// bed friction of the bottom layer (BED_FRICTION_FX/FY), wind on the surface
// layer (ICON(14) >= 1) and Coriolis.
void MOMENTUM_FORCING(ModelArrays& m, const GlobalConditions& gc);

// Bed friction of the bottom layer b of every listed surface triangle from
// the friction products QX, QY: F(r) = sum_q ELEM_MATRIX_3D(e, r, q) *
// QX(n_q, b) * BED_FRICTION(i), kept in loadX/Y(i, r) and added to
// accX/Y(n_r, b).
void bedFrictionForces(ModelArrays& m, const solver::FArray<double, 2>& QX, const solver::FArray<double, 2>& QY,
                       solver::FArray<double, 2>& accX, solver::FArray<double, 2>& accY,
                       solver::FArray<double, 2>& loadX, solver::FArray<double, 2>& loadY);

// Coriolis of every layer of the listed triangles with M = LAYER_ELEM_MASS:
// accY(n_r, k) += CORIOLIS * (M U)(r), accX(n_r, k) -= CORIOLIS * (M V)(r).
void coriolisForces(ModelArrays& m, const GlobalConditions& gc, const solver::FArray<double, 2>& U,
                    const solver::FArray<double, 2>& V, solver::FArray<double, 2>& accX,
                    solver::FArray<double, 2>& accY);

// Vegetation drag (form = ICON(15): 1 consistent, 2 lumped) of every layer
// of the listed triangles with a vegetated height. When loadX/Y are given
// they keep the drag of each triangle's bottom layer (0 where that layer
// holds no vegetation), by position and corner; EDDY_VISCOSITY keeps it in
// EDDY_VISCOSITY_A63/A64.
void vegetationDrag(ModelArrays& m, std::int32_t form, solver::FArray<double, 2>* loadX = nullptr,
                    solver::FArray<double, 2>* loadY = nullptr);

// EDDY_PRSS_TERMS: the pressure of the Poisson pressure option
// (PRSS_FRX = 1), POISSON_PRESSURE in pascals, the part beyond the
// hydrostatic pressure that the level and density terms carry: every
// listed triangle and layer adds ELEM_NODE_THICK(i, r, k) times the
// triangle's gradient of that layer's pressure, over the reference density
// 1000 kg/m3, to the momentum terms of its corners r in the layer.
void EDDY_PRSS_TERMS(ModelArrays& m, const GlobalConditions& gc);

// EDDY_DENSITY_TERMS: the hydrostatic pressure of the density field
// (density model on) at the middle of each layer: the surface part and
// half the layer's own density (half its node thicknesses, LAYER_THICK,
// times its density gradient) in every layer, then the internal part of
// the layers above (each by its nominal thickness), one position at a time.
// ELEM_TENSOR4_H of LAYER_THICK is formed block by block where it is read
// (tensor4Block), and DEN_PRESS_SUM, its row sums, one layer at a time in
// a work buffer: the layer's internal part follows its surface part.
void EDDY_DENSITY_TERMS(ModelArrays& m, const GlobalConditions& gc);

// VERTICAL_SHEAR: DU_IFACE, DV_IFACE, SHEAR_MAG and the interface shear
// stress between adjacent layers.
// U, V: the velocities (U_VEL, V_VEL unless given).
void VERTICAL_SHEAR(ModelArrays& m, const solver::FArray<double, 2>* U = nullptr,
                    const solver::FArray<double, 2>* V = nullptr);

// The vertical exchange of momentum between adjacent layers: for every
// listed triangle of two or more layers and each interface j below its
// layer j, half the ELEM_MASS3 products of W (layer j) and DU_IFACE /
// DV_IFACE (interface j) at each corner, added into MOM_RHS_U/V of the
// corner's node in layer j and again in layer j + 1. Every node layer takes
// the terms of the interface below it in list order, then those of the
// interface above it in list order (the order of
// BUILD_LAYER_ELEMENT_MATRICES on these terms), on any number of threads.
// W: the vertical velocities (W_VEL unless given).
void verticalExchange(ModelArrays& m, const solver::FArray<double, 2>* W = nullptr);

// EDDY_ELEMENT_TERMS: advection and horizontal viscosity, the latter with
// the diffusion matrices ELEM_KXX/KYY times ELEM_LAYER_THICK_SUM (the
// products ELEM_DIFF_MAT_X/Y holds). U, V: the velocities (U_VEL, V_VEL
// unless given).
void EDDY_ELEMENT_TERMS(ModelArrays& m, const solver::FArray<double, 2>* U = nullptr,
                        const solver::FArray<double, 2>* V = nullptr);

// The advection matrices of the scalar transport, ELEM_ADV_MAT of every
// listed position and layer (nothing where the table does not hold them
// all, as in a run: the transport forms the same entries where it reads
// them, scalarAdvectionRows below): the rows of LAYER_ELEM_MASS times the
// triangle's shape-function gradients dotted with U_VEL, V_VEL at its
// corners (the operator EDDY_ELEMENT_TERMS applies to the momentum), each
// column of LAYER_ELEM_MASS shifted by a third of what its sum lacks of
// ELEM_NODE_THICK (the integrals of N h continuity takes; the two differ
// by the rounding of their single-precision constants). Run with the
// velocities and thickness weights from which the continuity of the step
// formed the volumes, so that the transport of a scalar carries the water
// continuity moves (its column sums are that divergence to round-off, less
// the flow continuity lets across the walls at their bends, which
// wallBendExchange of WallBends.h carries).
// The velocities are U, V where given (the transport's, ScalarDiffusion.h:
// continuityVelocities), U_VEL, V_VEL otherwise.
void scalarAdvectionMatrices(ModelArrays& m, const solver::FArray<double, 2>* U = nullptr,
                             const solver::FArray<double, 2>* V = nullptr);

// The same operators where the transport reads them, for the nb listed
// positions from list index i0 (0-based) in layer k: entry (r, c) of block
// index b at A[r - 1 + 3 (c - 1)][b], bit for bit the entries of
// ELEM_ADV_MAT; 0 for the positions with fewer than k layers.
void scalarAdvectionRows(const ModelArrays& m, std::int32_t k, std::int32_t i0, std::int32_t nb, double* const A[9],
                         const solver::FArray<double, 2>* U = nullptr, const solver::FArray<double, 2>* V = nullptr);

// The methods a program adds for ICON(9) = 3 and 4 (layerflow_eddy4:
// mixing length and Smagorinsky). Without them (layerflow) these values
// are direct input.
// With `viscosityMinimum` every method ends by storing the smaller of
// EDDY_VISC_X and EDDY_VISC_Y of each listed position and layer in
// EDDY_VISCOSITY_A31 (layerflow_eddy4's EDDY_VISC_MIN).
struct EddyOptions {
    std::function<void(ModelArrays&, const Constants&)> mixingLength; // ICON(9) = 3
    std::function<void(ModelArrays&, const Constants&)> smagorinsky;  // ICON(9) = 4
    bool viscosityMinimum = false;
};

// EDDY_VISC_X/Y of the step by the method of ICON(9): 1 k-epsilon, 2
// zero-equation, 3 and 4 the methods of `options` where given, other direct
// input (EDY_PAR_H/A with the upwind factor).
void eddyViscosityMethod(ModelArrays& m, const GlobalConditions& gc, const Constants& c,
                         const EddyOptions& options = {});

// EDDY_VISCOSITY: EDDY_VISC_X/Y by the method of ICON(9) (1 k-epsilon,
// 2 zero-equation, 3 and 4 those of `options`, other direct input), then the stages in order: forcing,
// vegetation drag (ICON(15) = 1, 2; the bottom layer's terms into
// EDDY_VISCOSITY_A63/A64), pressure (Poisson, density or uniform
// form), interface shear and vertical exchange (two or more layers), and the
// element terms.
void EDDY_VISCOSITY(ModelArrays& m, const GlobalConditions& gc, const Constants& c, const EddyOptions& options = {});

} // namespace layerflow
