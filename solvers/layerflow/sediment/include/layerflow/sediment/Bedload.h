#pragma once

// Bedload of the graded bed: the rate vector of every class at every node
// by the formula that IFCS_00 selects (BEDLOAD_RATES, with the resistance
// law of the Meyer-Peter and Mueller branch), and the bed change of every
// class by the Exner balance of the rate divergence on the triangles
// (BEDLOAD_VECTORS), with the node bedload for the results.
//
// The bed change per class of the bed step is SEDIMENT_TRANSPORT_A63 and
// its sum since the start INIT_SCALARS_A98 (node x class); GRAIN_STORE is
// minus the thickness of each class that can still be eroded, MOVABLE_DEPTH
// the lowest allowed BED_CHANGE.

#include "layerflow/core/Conditions.h"
#include "layerflow/core/Constants.h"
#include "layerflow/core/Dimensions.h"
#include "layerflow/core/ModelArrays.h"
#include "layerflow/sediment/BedShear.h"

#include <solver/FArray.h>

#include <cstdint>

namespace layerflow {

// The bedload rates of one bed step (m2/s per node and class, NNODE rows)
// and the nodes of the open boundaries that supply bed material in this
// step (1 = supply).
struct BedloadFields {
    solver::FArray<double, 2> QB_CLASS_X, QB_CLASS_Y;
    solver::FArray<std::int32_t, 1> SUPPLY_FLAG;

    void allocate(const Dimensions& d);
};

// The effective dimensionless shear of the Meyer-Peter and Mueller branch:
// tau* times the ratio of the total to the grain resistance coefficient,
// |Us / u*| / (7.66 R^(1/6)), to the power 3/2 for R < 500, and
// |Us / u*| / (11.59 R^0.1) to the power 5/3 from R = 500 on.
double RESISTANCE_LAW(double tauStar, double R, double ustar, double Us);

// The rate vector of every class 1 .. NGRAIN at every node of
// 1 .. NNODE_SED with USTAR not 0 whose shear exceeds TAUSTAR_CK; the
// other pairs keep what they hold (the bed step clears them).
void BEDLOAD_RATES(const Dimensions& d, const ModelArrays& m, const BedShearFields& s, BedloadFields& q,
                   const GlobalConditions& gc);

// The bed change of every class over the bed step (SEDIMENT_TRANSPORT_A63,
// cleared by the bed step), the rates as the erosion limits leave them and
// BEDLOAD_X/Y, with EXNER_COEF.
void BEDLOAD_VECTORS(const Dimensions& d, ModelArrays& m, BedloadFields& q, const GlobalConditions& gc);

} // namespace layerflow
