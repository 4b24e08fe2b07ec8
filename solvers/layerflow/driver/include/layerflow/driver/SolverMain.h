#pragma once

// The entry of the layered solver: command line, calculation file, switches,
// array extents, time schedules and print file, then the run itself.

#include "layerflow/core/Conditions.h"
#include "layerflow/core/Dimensions.h"
#include "layerflow/input/ConditionSizes.h"

#include <solver/FArray.h>

#include <cstdint>
#include <functional>
#include <string>

namespace layerflow {

// What the main program hands to the solver routine: the extents (the
// integer arguments of the run, in the glossary's names), the mesh and the
// open calculation file.
//   NNODE, NELEM, NLAYER, NBOUND           arguments 1 .. 4
//   NBND_NODE_MAX                          5 (sizes result 6)
//   NNODE_DEN .. NELEM_WQ10, NPHYTO, NZOO  6 .. 15
//   NNODE_SED, NELEM_SED, NGRAIN_SED, NBED_SED  16 .. 19 (always 1)
//   NSECTION, NSECTION_PT                  20, 21 (sizes results 9, 10)
//   NINFLOW_PT, NSERIES                    22, 23 (NSERIES = longest series + 1)
//   NTIDE_CONST                            the tide tables' columns (sizes result TIDE_LONGEST)
//   NELEM_EDDY                             the positions of the eddy methods' friction terms (ICON_09)
//   NODE_ELEM_W .. ELEM_ADJ_W3             24 .. 29 (sizes results 11 .. 16)
//   ELEM_N1 .. NODE_Y                      30 .. 34
//   NHEAT_SERIES, NWIND_SERIES             35, 36 (layerflow only)
//   fid, ier                               37, 38
struct RunInput {
    std::string CALC_FILE;
    int fid = 0;
    int ier = 0;
    Dimensions dims;
    ConditionSizes sizes;
    solver::FArray<std::int32_t, 1> ELEM_N1, ELEM_N2, ELEM_N3;
    solver::FArray<double, 1> NODE_X, NODE_Y;
    std::string jobStart; // hh:mm:ss
};

// The solver routine: runs the whole simulation on the prepared input.
using RunSolverFn = std::function<void(RunInput&)>;

// What a program's main differs in. Without meteorological series
// (layerflow_zonewind) the keys "T_WIND_NUMBER", "QS_PARA" and
// "T_Q_SURF_NUMBER" are not read: HEAT_SERIES_MODE stays 0 and the wind and
// heat series have one row.
struct MainOptions {
    bool meteoSeries = true;
    // The simple ecosystem model ("ICON_07" = 2) is refused without the
    // density model: its reaeration reads TEMPERATURE and CHLORINITY at every
    // node, which have one row when the density model is off. False in a
    // program that keeps those fields at full size.
    bool simpleModelNeedsDensity = true;
};

// Stops the run when ICON(14) is not 0, 1 or 2: no reader fills the wind of
// another value.
void checkWindSwitch(const GlobalConditions& gc);

// Opens the calculation file (mode 2) and writes its path;
// a failed open stops the run. Until finishRun closes it, a fatal stop
// closes the file through an exit hook.
void openCalculationFile(RunInput& in, const std::string& path);

// Job start time, title, mesh, switches with their checks,
// extents, the sizes pass, times and schedules, file names and the print
// file, into `in` and the conditions gc. Stops the run on bad input.
void prepareRun(RunInput& in, GlobalConditions& gc, const MainOptions& options = {});

// Releases the mesh, writes the job times, closes the
// print file and the calculation file.
void finishRun(RunInput& in);

// SOLVER_MAIN: the whole program. `run` is the solver routine, called once
// between prepareRun and finishRun; an empty one runs no simulation.
// Returns the exit status of a normal end (0); every failure is a fatal
// stop that ends the process.
int SOLVER_MAIN(int argc, char** argv, const RunSolverFn& run, const MainOptions& options = {});

} // namespace layerflow
