#pragma once

// READ_DENSITY_CONDITIONS: the conditions of the density model, read once
// at start-up after the hydraulic conditions (and the inflow points): the
// initial temperature and chlorinity, their diffusion coefficients, the
// surface heat budget, the density boundary conditions and RHO_WATER; with
// the density model off, the constant density of each layer. Writes
// DEN_INT_P, IDH_PARA, IDV_PARA and RHO_WATER of the global conditions.
// Every check that fails ends the run.

#include "layerflow/Conditions.h"
#include "layerflow/Constants.h"
#include "layerflow/Dimensions.h"
#include "layerflow/ModelArrays.h"

#include <solver/FArray.h>

#include <cstdint>

namespace layerflow {

// The full form, arguments in the reader's order. NLAYER, NBOUND and the
// switches are taken from gc, PER_DAY from k. Tables smaller than what the
// reader must write, region numbers outside the groups of their condition,
// a boundary group with more nodes than BND_NODE_MAX and a heat series
// whose length is not T_Q_SURF_NUMBER stop the run.
void READ_DENSITY_CONDITIONS(std::int32_t NNODE, std::int32_t NLAYER, std::int32_t NBOUND, std::int32_t BND_NODE_MAX,
                             std::int32_t NNODE_DEN, std::int32_t NELEM_DEN,
                             const solver::FArray<std::int32_t, 1>& BND_NNODE, std::int32_t T_Q_SURF_NUMBER,
                             solver::FArray<double, 1>& LAYER_DENSITY, solver::FArray<double, 2>& DEN_DIFF_H1,
                             solver::FArray<double, 2>& DEN_DIFF_H2, solver::FArray<double, 2>& DEN_DIFF_V,
                             solver::FArray<double, 2>& TEMP_INIT, solver::FArray<double, 2>& CHL_INIT,
                             solver::FArray<std::int32_t, 1>& DEN_BC_KIND, solver::FArray<double, 2>& DEN_BC_TEMP,
                             solver::FArray<double, 2>& DEN_BC_CHL, solver::FArray<double, 3>& DEN_BC_NODE_TEMP,
                             solver::FArray<double, 3>& DEN_BC_NODE_CHL, solver::FArray<double, 1>& HEAT_TIME,
                             solver::FArray<double, 1>& HEAT_SOLAR, solver::FArray<double, 1>& HEAT_CLOUD,
                             solver::FArray<double, 1>& HEAT_AIR_TEMP, solver::FArray<double, 1>& HEAT_HUMIDITY,
                             solver::FArray<double, 1>& DEN_BC_RATE, int fid, int& ier,
                             GlobalConditions& gc = conditions(), const Constants& k = constants());

// The driver's form: the model arrays of the density model (LAYER_DENSITY
// is DEN_INT, TEMP_INIT and CHL_INIT are TTT_INT and SAL_INT, DEN_BC_KIND
// DEN_BND_TYPE, DEN_BC_TEMP/CHL TMP_BND/SAL_BND, DEN_BC_NODE_TEMP/CHL
// TMP_BND_NODE/SAL_BND_NODE, the heat series HEAT_SER_*, DEN_BC_RATE
// DEN_RATE) with the extents of d.
void READ_DENSITY_CONDITIONS(const Dimensions& d, ModelArrays& m, int fid, int& ier,
                             GlobalConditions& gc = conditions(), const Constants& k = constants());

} // namespace layerflow
