#pragma once

// READ_INFLOW_POINTS: the inflow/outflow points of "IN_OUT_FLOW_CB", read
// once at start-up (only with ICON(10) = 1) into the inflow entry tables:
// one entry per node of a point, each carrying its share of the point's
// discharge and water-quality loads. Sets NINFLOW and NINFLOW_WQ of the
// global conditions. Every error it finds ends the run.

#include "layerflow/core/Conditions.h"
#include "layerflow/core/Dimensions.h"
#include "layerflow/core/ModelArrays.h"

#include <solver/FArray.h>

#include <cstdint>

namespace layerflow {

using IntTable1 = solver::FArray<std::int32_t, 1>;
using RealTable1 = solver::FArray<double, 1>;
using RealTable2 = solver::FArray<double, 2>;

// Reads into the tables of the model record (INFLOW_NODE, INFLOW_NQ,
// INFLOW_QTIME, INFLOW_Q, INFLOW_TEMP, INFLOW_CHLOR, WQ_INFLOW_NODE,
// INFLOW_WQ_NROW, INFLOW_WQ_TIME and the load tables of the active
// water-quality model), with the capacities of d: NINFLOW_PT entries (first
// extent), NSERIES series rows (second extent), NPHYTO and NZOO columns of
// INFLOW_CHL10 and INFLOW_ZPN10. Tables smaller than that, more entries
// than NINFLOW_PT or a series longer than NSERIES - 1 stop the run instead
// of writing past a table. The switches come from gc.
void READ_INFLOW_POINTS(const Dimensions& d, ModelArrays& m, int fid, int& ier, GlobalConditions& gc);

} // namespace layerflow
