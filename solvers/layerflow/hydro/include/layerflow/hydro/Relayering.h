#pragma once

// Re-layering of the water column: the section layer levels of the layer
// groups, the target level of the lower face of the surface layer, and the
// remap of the flow and of the transported scalars onto the new layers.
//
// REMAP_FLOW_LAYERS decides the new layering of every node and records it
// in REMAP_NLAYER (layer count), REMAP_THICK (thicknesses) and
// REMAP_NODE_WORK (the interface shift); the scalar remaps read that
// record and map their fields the same way; SETLY2 then installs it.

#include "layerflow/core/Conditions.h"
#include "layerflow/core/Constants.h"
#include "layerflow/core/ModelArrays.h"
#include "layerflow/mesh/Grid.h"

namespace layerflow {

using RealField2 = solver::FArray<double, 2>;
using RealField3 = solver::FArray<double, 3>;

// SECTION_LAYER_LEVELS: for every layer group g = 1..NLAY_AREA, splits its
// nodes into the spans between consecutive sections (STRETCH_NNODE,
// STRETCH_NODES) and gives every span node its relative position from the
// first section of its span: STRETCH_COEF_A (distance, parallel sections,
// STRETCH_FLAG = 1) or STRETCH_COEF_B (angle about the crossing point).
void SECTION_LAYER_LEVELS(const Grid& grid, ModelArrays& m, const GlobalConditions& gc);

// SET_LAYER_TARGETS: TARGET_LEVEL of every node (the present Z_BOT(n,1)
// outside the spans, the bed at dry span nodes, else the section targets
// interpolated along the span, lowered so that every wet multi-layer node
// keeps a surface layer of at least LAYER_REF) and REF_LEVEL of the span
// nodes. A section with neither a given level nor an active node in its
// mean-level range gives no target in that call: its spans keep their
// present interface and reference level.
void SET_LAYER_TARGETS(ModelArrays& m, const GlobalConditions& gc);

// REMAP_FLOW_LAYERS: the new layering of every wet node towards
// TARGET_LEVEL and the velocities mapped onto it; LAYER_THICK(:,1) = H_SURF.
// A move that would leave a surface layer (or a merged layer) thinner than
// HMIN keeps the node's layering in that pass (shift 0).
void REMAP_FLOW_LAYERS(ModelArrays& m, const GlobalConditions& gc, const Constants& c);

// The scalar remaps: each field (each group or size class) mapped onto the
// layering recorded by REMAP_FLOW_LAYERS.
void REMAP_DENSITY_LAYERS(const ModelArrays& m, RealField2& TEMPERATURE, RealField2& CHLORINITY,
                          const GlobalConditions& gc, const Constants& c);
void REMAP_WQ1_LAYERS(const ModelArrays& m, RealField2& COD, const GlobalConditions& gc, const Constants& c);
void REMAP_WQ6_LAYERS(const ModelArrays& m, RealField2& COD, RealField2& TIN6, RealField2& TON6, RealField2& RIN6,
                      RealField2& RON6, RealField2& DO6, const GlobalConditions& gc, const Constants& c);
void REMAP_WQ10_LAYERS(const ModelArrays& m, RealField3& CHL10, RealField3& ZPN10, RealField2& RIN10, RealField2& RPO10,
                       RealField2& RDO10, RealField2& TNI10, RealField2& TNPO10, RealField2& TNDO10, RealField2& DO10,
                       RealField2& SS10, const GlobalConditions& gc, const Constants& c);
// SUS_CONC is stored (node, class, layer); classes 1..NGRAIN are mapped.
void REMAP_SEDIMENT_LAYERS(const ModelArrays& m, RealField3& SUS_CONC, std::int32_t NGRAIN, const GlobalConditions& gc,
                           const Constants& c);

// The scalar remaps of the models that are on, in this order: density
// (ICON_06 = 1), one water-quality model (ICON_07 = 1, 2, 3), suspended
// sediment (ICON_13 = 1); each on its fields of the model record.
void remapScalarLayers(ModelArrays& m, const GlobalConditions& gc, const Constants& c);

} // namespace layerflow
