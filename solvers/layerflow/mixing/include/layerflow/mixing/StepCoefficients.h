#pragma once

// The start-up coefficient pass and its per-layer formulas. Each formula is
// a function over a layer range [k1, k2] of the listed triangles
// (positions 1..LAYER_NELEM(1), layers up to ACTIVE_ELEM_NLAYER(i)), so
// that the friction stage (surface layer, every step) and the re-layering
// (layers 2 and below) refresh the same values by the same arithmetic.

#include "layerflow/core/Conditions.h"
#include "layerflow/core/Constants.h"
#include "layerflow/core/ModelArrays.h"
#include "layerflow/mesh/Grid.h"

#include <cstdint>

namespace layerflow {

// WIND_FORCE_X/Y(i, r) = stress * ELEM_AREA3(e) for every listed surface
// triangle and corner.
void spreadWindStress(ModelArrays& m, double stressX, double stressY);

// ELEM_LAYER_THICK_SUM(i, k) = sum of the three node thicknesses and
// ELEM_LAYER_THICK = that * ONE_THIRD.
void layerThickness(ModelArrays& m, const Constants& c, std::int32_t k1, std::int32_t k2);

// BOTTOM_VOLUME(e) = ELEM_LAYER_THICK of the bottom layer * ELEM_AREA(e).
void bottomVolumes(ModelArrays& m);

// ELEM_DEPTH (ROUGH_MODE 1, 2: mean NODE_DEPTH of the nodes' first layer
// position) and BED_FRICTION: ELEM_GN2(e) * ELEM_DEPTH^(-1/3) with the depth
// floored at HMIN (modes 1, 2), ELEM_MANNING(e) (3, 4), else 0.
void bedFriction(ModelArrays& m, const GlobalConditions& gc, const Constants& c);

// LAYER_ELEM_MASS = sum_m ELEM_MASS3(e, r, c, m) h(n_m, k) and ELEM_MASS_INVH
// = sum_m ELEM_MASS3(e, r, c, m) / h(n_m, k), a node without thickness in
// the layer adding nothing to the latter.
void layerMassMatrices(ModelArrays& m, std::int32_t k1, std::int32_t k2);

// ELEM_MATRIX_ROWSUM for every triangle of the mesh.
void matrixRowSums(ModelArrays& m);

// LUMPED_AREA, LUMPED_MASS (row sums of ELEM_MATRIX) and NODE_VOLUME (row
// sums of LAYER_ELEM_MASS) per node layer over the triangles of each layer,
// and NODE_DT_VOLUME = DT / NODE_VOLUME, 0 where the volume is 0.
void lumpNodeVolumes(ModelArrays& m, const GlobalConditions& gc);

// ELEM_NODE_THICK, ELEM_GRADH_XX/YY/XY, THICK_SLOPE_X/Y and
// ELEM_DIFF_MAT_X/Y/XY.
void layerNodeWeights(ModelArrays& m, std::int32_t k1, std::int32_t k2);

// DU_IFACE, DV_IFACE from U_VEL, V_VEL at every node and interface.
void interfaceDifferences(ModelArrays& m);

// IFACE_FRICTION_BASE and IFACE_FRICTION of the interfaces k1..k2 (below
// layer k) of the triangles with two or more layers; the thickness power
// uses ELEM_LAYER_THICK floored at HMIN.
void interfaceFriction(ModelArrays& m, const GlobalConditions& gc, const Constants& c, std::int32_t k1,
                       std::int32_t k2);

// ELEM_TENSOR4_H(i, a, b, c, k) = sum_m ELEM_MASS4(e, a, b, c, m) h(n_m, k).
void layerTensor4(ModelArrays& m, std::int32_t k1, std::int32_t k2);

// LAYER_GRAV_RATIO for every layer and PRESS_WEIGHT of layers k1..k2.
void pressWeights(ModelArrays& m, const GlobalConditions& gc, std::int32_t k1, std::int32_t k2);

// VEG_HEIGHT of every layer of the listed triangles from VEG_TOP and
// ELEM_LAYER_THICK, filled from the bottom up.
void vegetatedHeights(ModelArrays& m);

// INIT_STEP_COEFFICIENTS: every coefficient above for all layers, the
// start-up heat budget (density model) and the water-quality bed weights,
// once before the first step. The detailed model's bed weights run over
// every triangle of grid.
void INIT_STEP_COEFFICIENTS(const Grid& grid, ModelArrays& m, GlobalConditions& gc = conditions(),
                            const Constants& c = constants());

} // namespace layerflow
