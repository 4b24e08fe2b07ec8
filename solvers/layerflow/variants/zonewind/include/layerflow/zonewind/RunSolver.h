#pragma once

// RUN_SOLVER of layerflow_zonewind: the base run with the variant's
// differences. Its start-up allocates the model record (TEMPERATURE,
// CHLORINITY, DENSITY and DO6 with NNODE rows) with the variant's own
// arrays, sets the constants block, reads the hydraulic conditions without
// the pressure option and with the wind held per triangle (uniform or
// zoned), the inflow points, the density conditions without dilution (the
// heat budget from its four constants), with a water-quality model its
// initial values (default vertical ratio 1.0E-3), kinetic parameters (the
// COD-based simple ecosystem model with COD6_PRC) and boundary values, and
// turns the wind of every triangle into a surface stress. Then the run of
// layerflow on the program's stage lists (Stages.h: editStages).

#include "layerflow/driver/SolverMain.h"
#include "layerflow/driver/Variant.h"
#include "layerflow/zonewind/ZonewindArrays.h"

#include <cstdint>
#include <functional>

namespace layerflow::zonewind {

// What the main program of layerflow_zonewind differs in: no
// meteorological series ("T_WIND_NUMBER", "QS_PARA", "T_Q_SURF_NUMBER").
MainOptions mainOptions();

// The differences of layerflow_zonewind from layerflow, with its own
// arrays z.
Variant variant(ZonewindArrays& z);

// The solver routine that SOLVER_MAIN calls once.
void RUN_SOLVER(RunInput& in);
// RUN_SOLVER with the test hook `afterStep` of the variant record, called
// with the run at the end of the start-up and after every step (the host's
// side of a run in the tests, such as its stop request).
void runSolver(RunInput& in, const std::function<void(const Run&)>& afterStep);

} // namespace layerflow::zonewind
