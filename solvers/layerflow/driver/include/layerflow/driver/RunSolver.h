#pragma once

// RUN_SOLVER: the run after the main program has read the switches, counts
// and times. Its start-up allocates the model record, sets the constants
// block and calls the condition readers in their order: the hydraulic
// conditions (with the survey cross sections and the variable-interface
// reference sections), the inflow points (only with ICON(10) = 1), the
// density conditions and, with a water-quality model (ICON(7) not 0), the
// water-quality initial values, kinetic parameters and boundary
// conditions and, with the sediment model (ICON(13) = 1), the sediment
// conditions. A layer-interface mode other than 0, 1 or 2 stops there
// (checkLayerMode); then the mesh geometry, the start-up state and the time
// loop follow (TimeLoop.h), and the model record is released at the end.
// Every error a reader finds ends the run.

#include "layerflow/core/ModelArrays.h"
#include "layerflow/driver/SolverMain.h"
#include "layerflow/driver/Variant.h"
#include "layerflow/input/HydraulicConditions.h"
#include "layerflow/mesh/Grid.h"

namespace layerflow {

// The survey and reference-section stages of the hydraulic reader, working
// on the model record m, the mesh of `in` and the run's records.
HydraulicStages surveyStages(RunInput& in, ModelArrays& m, GlobalConditions& gc, const Constants& c);

// The condition readers of the start-up in the driver's order, on a model
// record allocated with the extents of in.dims, filling gc; the variant's
// hooks stand in for the readers it replaces.
void readRunConditions(RunInput& in, ModelArrays& m, GlobalConditions& gc, Constants& c, const Variant& variant = {});

// The start-up of a run: allocates the model record (with the variant's
// field rows and own arrays), sets the constants block c, calls the
// condition readers on gc and the variant's end of start-up.
void startUpRun(RunInput& in, ModelArrays& m, GlobalConditions& gc, Constants& c, const Variant& variant = {});

// The grid of the mesh that the main program read.
Grid inputGrid(const RunInput& in);

// The sediment test hook (Variant::sedimentTest): ICON(13) of gc := 1 and
// ICON(12) as asked, and the sediment extents of in.dims for that model and
// its grain classes. Does nothing when the hook is off.
void applySedimentTest(RunInput& in, GlobalConditions& gc, const SedimentTest& test);

// The solver routine that SOLVER_MAIN calls once, for the program whose
// differences `variant` holds (an empty record is layerflow itself). It
// takes the process's conditions (as prepareRun filled them) and constants
// block once and hands them to every routine of the run.
void RUN_SOLVER(RunInput& in, const Variant& variant = {});

} // namespace layerflow
