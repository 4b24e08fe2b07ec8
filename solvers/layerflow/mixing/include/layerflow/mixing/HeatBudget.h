#pragma once

// Surface heat budget: the five budget terms from the meteorological
// values and the heat exchange through the water surface.

#include "layerflow/core/Conditions.h"
#include "layerflow/core/Constants.h"
#include "layerflow/core/ModelArrays.h"
#include "layerflow/mixing/StepCoefficients.h"

namespace layerflow {

// SAT_VAPOR_PRESSURE: Tetens' saturation vapour pressure (hPa) at T (degrees C).
double SAT_VAPOR_PRESSURE(double T);

// Sets SOLAR_RAD, AIR_VAPOR, LW_COEF4, LW_COEF3 and AIR_TEMP of gc from
// solar radiation S, cloud fraction C, air temperature Ta and humidity
// fraction RH.
void heatBudgetTerms(double S, double C, double Ta, double RH, GlobalConditions& gc, const Constants& c);

// Sets the five terms to 0: the surface takes no heat exchange.
void clearHeatBudget(GlobalConditions& gc);

// The budget terms are cleared: SOLAR_RAD, AIR_VAPOR, LW_COEF4 and LW_COEF3
// all 0 (LW_COEF3 is never 0 once formed; the air temperature is left out,
// it enters no exchange without them).
bool heatBudgetCleared(const GlobalConditions& gc);

// The start-up form: the terms from entry 1 of the HEAT_SER_* series; a
// solar value at or below 0 clears them instead (with the constant
// conditions, QS_PARA other than 1, the run has no surface exchange).
void startupHeatBudget(const ModelArrays& m, GlobalConditions& gc, const Constants& c);

// HEAT_BUDGET_AT_TIME: the terms from the series interpolated at gc.TIME
// (a solar value of 0 gives SOLAR_RAD 0 and the other four terms, the
// exchange by night); all 0 when TIME lies outside the series or it has
// fewer than two rows.
void HEAT_BUDGET_AT_TIME(const ModelArrays& m, GlobalConditions& gc, const Constants& c);

// SURFACE_HEAT_EXCHANGE: the net surface heat flux per node (HEAT_FLUX_NODE;
// the solar, long-wave, sensible and latent terms in cal/m2/s over DENSITY
// and RHO_WATER, at every node whose surface DENSITY is not 0, with or
// without sun; 0 at every node while the five terms are cleared) from the
// surface layer's TEMPERATURE and DENSITY, spread to HEAT_FORCE per
// listed surface triangle and corner (times ELEM_AREA3); with more than one
// layer it also refreshes the surface layer of ELEM_TENSOR4_H.
//
// What the exchange reads where another program keeps it elsewhere
// (layerflow_zonewind: a wind speed per node, TEMPERATURE_PREV,
// DENSITY_PREV and LAYER_THICK_STEP, and ELEM_TENSOR4_H contracted over the
// second corner index).
struct HeatExchangeInputs {
    const solver::FArray<double, 1>* nodeWind = nullptr;    // gc.WIND_SPEED at every node unless given
    const solver::FArray<double, 2>* temperature = nullptr; // TEMPERATURE unless given
    const solver::FArray<double, 2>* density = nullptr;     // DENSITY unless given
    const solver::FArray<double, 2>* thick = nullptr;       // LAYER_THICK unless given
    Tensor4Index index = Tensor4Index::Last;
};

void SURFACE_HEAT_EXCHANGE(ModelArrays& m, const GlobalConditions& gc, const Constants& c,
                           const HeatExchangeInputs& in = {});

} // namespace layerflow
