#pragma once

// READ_INFLOW_POINTS: the inflow/outflow points of "IN_OUT_FLOW_CB", read
// once at start-up (only with ICON(10) = 1) into the inflow entry tables:
// one entry per node of a point, each carrying its share of the point's
// discharge and water-quality loads. Sets NINFLOW and NINFLOW_WQ of the
// global conditions. Every error it finds ends the run.

#include "layerflow/Conditions.h"
#include "layerflow/Dimensions.h"
#include "layerflow/ModelArrays.h"

#include <solver/FArray.h>

#include <cstdint>

namespace layerflow {

using IntTable1 = solver::FArray<std::int32_t, 1>;
using RealTable1 = solver::FArray<double, 1>;
using RealTable2 = solver::FArray<double, 2>;

// The full form. The entry tables have NINFLOW_MAX entries (first extent);
// series tables NSERIES_MAX rows (second extent); INFLOW_CHL10 and
// INFLOW_ZPN10 MPN_COUNT and ZPN_COUNT columns. Tables smaller than that,
// more entries than NINFLOW_MAX or a series longer than NSERIES_MAX - 1
// stop the run instead of writing past a table. The switches come from gc.
void READ_INFLOW_POINTS(std::int32_t NNODE, std::int32_t MPN_COUNT, std::int32_t ZPN_COUNT, std::int32_t NINFLOW_MAX,
                        std::int32_t NSERIES_MAX, IntTable1& INFLOW_NODE, IntTable1& INFLOW_NQ,
                        RealTable1& INFLOW_CHLOR, RealTable1& INFLOW_TEMP, RealTable2& INFLOW_QTIME,
                        RealTable2& INFLOW_Q, IntTable1& INFLOW_WQ_NODE, IntTable1& INFLOW_WQ_NROW,
                        RealTable2& INFLOW_WQ_TIME, RealTable2& INFLOW_COD1, RealTable2& INFLOW_COD6,
                        RealTable2& INFLOW_PI6, RealTable2& INFLOW_PO6, RealTable2& INFLOW_TNI6,
                        RealTable2& INFLOW_TNO6, RealTable1& INFLOW_DO6, RealTable2& INFLOW_PI10,
                        RealTable2& INFLOW_PDO10, RealTable2& INFLOW_PPO10, RealTable2& INFLOW_TNI10,
                        RealTable2& INFLOW_TNDO10, RealTable2& INFLOW_TNPO10, RealTable1& INFLOW_DO10,
                        RealTable2& INFLOW_SS10, RealTable2& INFLOW_CHL10, RealTable2& INFLOW_ZPN10, int fid, int& ier,
                        GlobalConditions& gc = conditions());

// The driver's form: the tables of the model arrays (INFLOW_WQ_NODE is
// WQ_INFLOW_NODE there) with the capacities of d (NINFLOW_PT, NSERIES,
// NPHYTO, NZOO).
void READ_INFLOW_POINTS(const Dimensions& d, ModelArrays& m, int fid, int& ier, GlobalConditions& gc = conditions());

} // namespace layerflow
