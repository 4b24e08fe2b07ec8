#pragma once

// The scalar fields of layerflow_zonewind where they differ from layerflow:
// its start-up fields, and its boundary groups of kind 7, which return the
// water that flowed out instead of relaxing towards the initial field.

#include "layerflow/core/Conditions.h"
#include "layerflow/core/ModelArrays.h"
#include "layerflow/mixing/ScalarBoundary.h"
#include "layerflow/quality/Kinetics.h"
#include "layerflow/zonewind/ZonewindArrays.h"

namespace layerflow::zonewind {

// INIT_SCALARS of layerflow_zonewind: the base routine with TEMPERATURE,
// CHLORINITY and DENSITY (Knudsen) of every node and layer set from the
// initial fields whatever ICON(6), DO6 cleared with the flow arrays and the
// plankton COD of OUT_COD divided by the group ratios; every working copy of
// z (the *_PREV arrays and the copies on the present layers) starts at 0.
void INIT_SCALARS(ModelArrays& m, ZonewindArrays& z, const GlobalConditions& gc);

// The return state before the start-up boundary call (also in restart
// runs): for every group w, node position i = 1..BND_NNODE(w) and layer
// k = 1..NLAYER, BND_FLOW_DIR = 1 and the return value of each constituent
// of the model of ICON(7) equal to its concentration at BND_NODES(w, i) in
// layer k (per group for the plankton).
void setupReturnState(const ModelArrays& m, ZonewindArrays& z, const GlobalConditions& gc);

// The kind-7 branch of the water-quality boundary routines for the model of
// ICON(7) = model, on the return state of z. For group g, pass 1 takes, at
// every node position i (node n) and present layer k, whether water enters
// there (GroupInflow: un >= 0, or at a discharge group a positive discharge
// and a normal velocity into the domain); where it enters and
// BND_FLOW_DIR(g, i, k) = -1 the return value of every field becomes
// WQ_BND_RATE(g) ("IPON_RATE") x its present concentration, and
// BND_FLOW_DIR becomes 1 where it enters, -1 otherwise (a NaN too). Pass 2
// sets dry layers to 0 and wet inflowing ones to their return values; wet
// outflowing layers keep theirs.
ReturnBranch returnBranch(ZonewindArrays& z, const GlobalConditions& gc, WaterQualityModel model);

// The water-quality boundary routines of layerflow_zonewind: the base
// routines with returnBranch.
void WQ1_BOUNDARY(ModelArrays& m, ZonewindArrays& z, const GlobalConditions& gc);
void WQ6_BOUNDARY(ModelArrays& m, ZonewindArrays& z, const GlobalConditions& gc);
void WQ10_BOUNDARY(ModelArrays& m, ZonewindArrays& z, const GlobalConditions& gc);

// WQ10_KINETICS of layerflow_zonewind: the base routine with the
// zooplankton of each group growing by their own grazing
// (ZooplanktonGain::OwnGrazing).
void WQ10_KINETICS(ModelArrays& m, const GlobalConditions& gc);

} // namespace layerflow::zonewind
