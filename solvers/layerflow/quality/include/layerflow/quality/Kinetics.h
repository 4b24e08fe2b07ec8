#pragma once

// The sources and sinks of the water-quality models, run in each step
// between the model's diffusion routine and its update. Rates are in mass
// per second per node layer: the loss arrays gather the element integrals
// (volume terms over LAYER_ELEM_MASS, fluxes per area over ELEM_MATRIX,
// bed terms at each listed triangle's lowest layer), the gain arrays take
// the loads of the water-quality inflow points at layer 1.
//
// The bed rates BRG_COD, BRG_RIN6, BRG_TNT6 and CNB_DO6 hold the values the
// start-up coefficient pass left in them: already times a third of the
// triangle's area, so they are subtracted per corner as they stand.

#include "layerflow/core/Conditions.h"
#include "layerflow/core/ModelArrays.h"
#include "layerflow/quality/Zooplankton.h"

#include <solver/FArray.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace layerflow {

// DO_SATURATION: saturation of dissolved oxygen (g/m3) at temperature T
// (degrees C) and chlorinity Cl (per mille).
double DO_SATURATION(const double& T, const double& Cl);

// One load column of the water-quality inflow points: its series and the
// concentration and gain array of its constituent.
struct InflowLoad {
    const solver::FArray<double, 2>* series;
    const solver::FArray<double, 2>* C;
    solver::FArray<double, 2>* gain;
};

// The inflow-point loads: for every water-quality point active at TIME
// (first series time <= TIME <= last) whose node has a surface layer and a
// positive inflow section, gain(n, 1) := load - C(n, 1) q, q the surface
// discharge through the section. With resetInactive an inactive point sets
// gain(n, 1) := 0.
void inflowLoads(ModelArrays& m, const GlobalConditions& gc, std::initializer_list<InflowLoad> loads,
                 bool resetInactive);

// WQ1_KINETICS: decay, settling, production and bed release of COD and the
// COD loads of the inflow points.
void WQ1_KINETICS(ModelArrays& m, const GlobalConditions& gc);

// WQ6_KINETICS: production, decay and settling of the simple ecosystem
// model, its bed terms, the reaeration of the surface layer and the loads
// of the inflow points. Needs TEMPERATURE and CHLORINITY at every node.
void WQ6_KINETICS(ModelArrays& m, const GlobalConditions& gc);

// WQ10_KINETICS: the detailed ecosystem model: phytoplankton growth,
// respiration, mortality, excretion and settling; zooplankton grazing and
// losses; decomposition, plankton exchange, settling and bed terms of the
// phosphorus and nitrogen pools; the oxygen balance with reaeration and bed
// demand; settling and resuspension of the suspended solids; the loads of
// the inflow points. USTAR must be set for the step. The per-node terms go
// through the kept work arrays PHY_RATE ... WQ10_BED_TERMS of the model
// record, one layer at a time (they hold the lowest listed layer after the
// call); nothing is allocated. `zooGain` is the zooplankton net rate's
// form: Transfer for layerflow, OwnGrazing for layerflow_zonewind.
void WQ10_KINETICS(ModelArrays& m, const GlobalConditions& gc, ZooplanktonGain zooGain = ZooplanktonGain::Transfer);

} // namespace layerflow
