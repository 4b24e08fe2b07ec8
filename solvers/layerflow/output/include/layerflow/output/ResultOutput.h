#pragma once

// Results written to the calculation file at a result time: the flow
// (levels, depth, layer velocities, depth-averaged speed, vertical
// velocities), density, the water-quality models and the sediment. Each
// routine fills node work arrays of its own (0 first), masks them and hands
// them to the calculation file under their names (ResultNames.h).
//
// Every write is checked: a write that fails stops the run with a message
// naming the result and the model time (the fatal stop closes the
// calculation file, so the solutions finished before stay readable).

#include "layerflow/core/Conditions.h"
#include "layerflow/core/Dimensions.h"
#include "layerflow/core/ModelArrays.h"

#include <string>

namespace layerflow {

// WRITE_RESULT_FLOW: the solution time, then "Initial Elevation (m)",
// "Water surface elevation (m)", "Depth (m)" (WET_LAYER(j, 1)), the x and y
// velocity of layer 1, and with NLAYER >= 2 those of layers 2..NLAYER,
// "Average_V (m_s)" and the vertical velocities of layers 2..NLAYER
// (ACTIVE_LAYER(j, k)). COLUMN_HEIGHT(j, 2) is the depth below the surface
// layer; LAYER_EDGE_FLAG selects the layers of the depth-averaged speed.
void WRITE_RESULT_FLOW(const Dimensions& d, const ModelArrays& m, int fid, int& ier, const GlobalConditions& gc);

// WRITE_RESULT_DENSITY: density, temperature and salinity (1.805 single x
// CHLORINITY + 0.03 single) of every layer, masked by WET_LAYER.
void WRITE_RESULT_DENSITY(const Dimensions& d, const ModelArrays& m, int fid, int& ier, const GlobalConditions& gc);

// WRITE_RESULT_WQ1: COD of every layer from OUT_COD, masked by WET_LAYER.
void WRITE_RESULT_WQ1(const Dimensions& d, const ModelArrays& m, int fid, int& ier, const GlobalConditions& gc);

// WRITE_RESULT_WQ6: COD (OUT_COD), nitrogen (OUT_TN), phosphorus (OUT_TP)
// and dissolved oxygen (DO6) of every layer, masked by WET_LAYER.
void WRITE_RESULT_WQ6(const Dimensions& d, const ModelArrays& m, int fid, int& ier, const GlobalConditions& gc);

// WRITE_RESULT_WQ10: as WRITE_RESULT_WQ6 with DO10, then suspended solids
// (SS10).
void WRITE_RESULT_WQ10(const Dimensions& d, const ModelArrays& m, int fid, int& ier, const GlobalConditions& gc);

// WRITE_RESULT_SEDIMENT: bottom velocity, friction velocity, bed level and
// change, bedload (x 1000), the central grain size of the three bed layers
// (mm) and, with ICON(12) = 1, the change by suspended load and the
// suspended load of every layer (x 1e6); unmasked.
void WRITE_RESULT_SEDIMENT(const Dimensions& d, const ModelArrays& m, int fid, int& ier, const GlobalConditions& gc);

// One node array into the open solution; `length` is the length of `name`
// as handed over (a table entry is 40 bytes, blank-padded). A failed write
// stops the run naming the result and gc.TIME.
void writeNodeResult(int fid, int& ier, const char* name, int length, const double* values, const GlobalConditions& gc);

// Starts and ends the solution of this result time; a failure stops the run.
void startSolution(int fid, int& ier, const GlobalConditions& gc);
void endSolution(int fid, int& ier, const GlobalConditions& gc);

// Before the first step of a run that writes results: the results of
// earlier runs that lie after the run's start (gc.TIME) leave the file, so
// that its outputs run on from the start without going back; a run from
// the beginning so starts afresh, a continuation keeps the outputs up to
// its restart time. A failure stops the run.
void removeEarlierResults(int fid, int& ier, const GlobalConditions& gc);

} // namespace layerflow
