#pragma once

// The start-up coefficient pass and its per-layer formulas. Each formula is
// a function over a layer range [k1, k2] of the listed triangles
// (positions 1..LAYER_NELEM(1), layers up to ACTIVE_ELEM_NLAYER(i)), so
// that the friction stage (surface layer, every step) and the re-layering
// (layers 2 and below) refresh the same values by the same arithmetic.
// The node thicknesses are LAYER_THICK unless a formula is handed another
// table of the same shape (`thick`, layerflow_zonewind's LAYER_THICK_STEP).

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
void layerThickness(ModelArrays& m, const Constants& c, std::int32_t k1, std::int32_t k2,
                    const solver::FArray<double, 2>* thick = nullptr);

// BOTTOM_VOLUME(e) = ELEM_LAYER_THICK of the bottom layer * ELEM_AREA(e).
void bottomVolumes(ModelArrays& m);

// How bedFriction treats the roughness modes.
enum class BedFrictionForm {
    Startup, // ELEM_DEPTH for modes 1, 2 only; BED_FRICTION for every mode
    Step     // ELEM_DEPTH for every mode; BED_FRICTION for modes 1, 2 only
             // (for 3, 4 the driver keeps the roughness in it)
};

// ELEM_DEPTH (mean COLUMN_HEIGHT(n, 1) of the three nodes) and BED_FRICTION:
// ELEM_GN2(e) * ELEM_DEPTH^(-1/3) with the depth floored at HMIN (modes 1,
// 2), ELEM_MANNING(e) (3, 4), else 0.
void bedFriction(ModelArrays& m, const GlobalConditions& gc, const Constants& c,
                 BedFrictionForm form = BedFrictionForm::Startup);

// LAYER_ELEM_MASS = sum_m ELEM_MASS3(e, r, c, m) h(n_m, k) and ELEM_MASS_INVH
// = sum_m ELEM_MASS3(e, r, c, m) / h(n_m, k), a node without thickness in
// the layer adding nothing to the latter (ELEM_MASS_INVH only where its table
// holds every listed position and layer, its entries r <= c at
// symmetricSlot(r, c)).
void layerMassMatrices(ModelArrays& m, std::int32_t k1, std::int32_t k2,
                       const solver::FArray<double, 2>* thick = nullptr);

// ELEM_MATRIX_ROWSUM for every triangle of the mesh.
void matrixRowSums(ModelArrays& m);

// LUMPED_AREA, LUMPED_MASS (row sums of ELEM_MATRIX) and NODE_VOLUME (row
// sums of LAYER_ELEM_MASS) per node layer over the triangles of each layer,
// and NODE_DT_VOLUME = DT / NODE_VOLUME, 0 where the volume is 0, for the
// layers k1..NLAYER (the other columns are left alone). With areas false
// LUMPED_AREA is left alone too.
void lumpNodeVolumes(ModelArrays& m, const GlobalConditions& gc, std::int32_t k1 = 1, bool areas = true);

// ELEM_NODE_THICK, THICK_SLOPE_X/Y, and ELEM_GRADH_XX/YY/XY and
// ELEM_DIFF_MAT_X/Y/XY where their tables hold every listed position and
// layer (a run allocates them only where something reads them).
void layerNodeWeights(ModelArrays& m, std::int32_t k1, std::int32_t k2,
                      const solver::FArray<double, 2>* thick = nullptr);

// DU_IFACE, DV_IFACE from U_VEL, V_VEL (or the tables U, V handed in) at
// every node and interface.
void interfaceDifferences(ModelArrays& m, const solver::FArray<double, 2>* U = nullptr,
                          const solver::FArray<double, 2>* V = nullptr);

// Where the thickness-dependent interface friction takes its coefficient.
enum class InterfaceBase {
    FromStress, // IFACE_FRICTION_BASE = GRAVITY * INTER_STRESS_COEF(e, k)^2, then used
    Stored      // IFACE_FRICTION_BASE as the start-up pass left it, by position
};

// IFACE_FRICTION_BASE and IFACE_FRICTION of the interfaces k1..k2 (below
// layer k) of the triangles with two or more layers; the thickness power
// uses ELEM_LAYER_THICK floored at HMIN.
void interfaceFriction(ModelArrays& m, const GlobalConditions& gc, const Constants& c, std::int32_t k1, std::int32_t k2,
                       InterfaceBase base = InterfaceBase::FromStress);

// Which corner index of ELEM_MASS4 layerTensor4 contracts with the thickness.
enum class Tensor4Index {
    Last,  // ELEM_TENSOR4_H(i, a, b, c, k) = sum_m ELEM_MASS4(e, a, b, c, m) h(n_m, k)
    Second // ELEM_TENSOR4_H(i, a, b, c, k) = sum_m ELEM_MASS4(e, a, m, b, c) h(n_m, k)
};

// ELEM_TENSOR4_H of layers k1..k2, entry (i, a, b, c, k) in the slot
// tensor4Slot(a, b, c) (both index forms give every order of a, b, c the
// same value). The density terms form the entries where they read them
// (tensor4Block), so the formula fills the table only where it holds every
// listed position and layer (tests allocate it in full to check it).
void layerTensor4(ModelArrays& m, std::int32_t k1, std::int32_t k2, Tensor4Index index = Tensor4Index::Last,
                  const solver::FArray<double, 2>* thick = nullptr);

// The most positions tensor4Block forms at once.
constexpr std::int32_t kTensor4Block = 512;

// The ten entries of ELEM_TENSOR4_H of layer k for the list positions
// i0 + 1 .. i0 + nb (nb <= kTensor4Block) from the corner thicknesses
// H(n_m, k), by the products and sums layerTensor4 takes: the entry of slot
// s of position i0 + 1 + p at out[(s - 1) * ld + p]. Positions without
// layer k get values no one is to read.
void tensor4Block(const ModelArrays& m, const solver::FArray<double, 2>& H, std::int32_t k, std::int32_t i0,
                  std::int32_t nb, Tensor4Index index, double* out, std::size_t ld);

// Which triangles and layers pressWeights sets.
enum class PressLayers {
    All,  // every listed triangle, layers k1..k2; LAYER_GRAV_RATIO of every layer
    Lower // the triangles of layer 2 (the first LAYER_NELEM(2)), layers max(k1, 2)..k2;
          // LAYER_GRAV_RATIO(1) = 0 (layerflow_zonewind: layer 1 takes its slope force elsewhere)
};

// LAYER_GRAV_RATIO (unless refreshRatios is false: then as it stands) for
// PRESS_WEIGHT of layers k1..k2, which the record forms where it is read as
// ELEM_NODE_THICK times LAYER_GRAV_RATIO (the weights of the positions and
// layers set here; the formula fills no table).
void pressWeights(ModelArrays& m, const GlobalConditions& gc, std::int32_t k1, std::int32_t k2,
                  bool refreshRatios = true, PressLayers layers = PressLayers::All);

// The water-quality bed weights of the start-up pass (ICON(7) = 1, 2: the
// per-triangle rates times ELEM_AREA3; 3: WQ10_BED_WEIGHT over every
// triangle of grid).
void waterQualityWeights(const Grid& grid, ModelArrays& m, const GlobalConditions& gc);

// Which layers vegetatedHeights sets, and how.
enum class VegetationLayers {
    All,    // every layer, filled from the bottom up; the surface layer by the same rule
    Lower,  // triangles with two or more layers: layers 1..L cleared, then L..2
            // filled from the bottom up; layer 1 stays 0
    Surface // layer 1 only, from the water depth: ELEM_LAYER_THICK(i, 1) where
            // ELEM_DEPTH < VEG_TOP, else ELEM_LAYER_THICK(i, 1) - (ELEM_DEPTH -
            // VEG_TOP), and 0 where that is negative (top below the layer)
};

// VEG_HEIGHT of the listed triangles from VEG_TOP and ELEM_LAYER_THICK.
void vegetatedHeights(ModelArrays& m, VegetationLayers layers = VegetationLayers::All);

// INIT_STEP_COEFFICIENTS: every coefficient above for all layers, the
// start-up heat budget (density model) and the water-quality bed weights,
// once before the first step. The detailed model's bed weights run over
// every triangle of grid.
void INIT_STEP_COEFFICIENTS(const Grid& grid, ModelArrays& m, GlobalConditions& gc, const Constants& c);

} // namespace layerflow
