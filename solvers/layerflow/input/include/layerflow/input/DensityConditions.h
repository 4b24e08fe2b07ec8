#pragma once

// READ_DENSITY_CONDITIONS: the conditions of the density model, read once
// at start-up after the hydraulic conditions (and the inflow points): the
// initial temperature and chlorinity, their diffusion coefficients, the
// surface heat budget, the density boundary conditions and RHO_WATER; with
// the density model off, the constant density of each layer. Writes
// DEN_INT_P, IDH_PARA, IDV_PARA and RHO_WATER of the global conditions.
// Every check that fails ends the run.

#include "layerflow/core/Conditions.h"
#include "layerflow/core/Constants.h"
#include "layerflow/core/Dimensions.h"
#include "layerflow/core/ModelArrays.h"

#include <solver/FArray.h>

#include <cstdint>

namespace layerflow {

// Reads into the model arrays of the density model: DEN_INT (the constant
// density of each layer), TTT_INT and SAL_INT (initial temperature and
// chlorinity), DEN_DIFF_H1/H2/V, DEN_BND_TYPE, TMP_BND/SAL_BND,
// TMP_BND_NODE/SAL_BND_NODE, the heat series HEAT_SER_* and DEN_RATE, with
// the extents of d (NHEAT_SERIES rows of the heat series). NLAYER, NBOUND
// and the switches are taken from gc, PER_DAY from k. Tables smaller than
// what the reader must write, region numbers outside the groups of their
// condition, a boundary group with more nodes than NBND_NODE_MAX and a heat
// series whose length is not NHEAT_SERIES stop the run.
//
// With the density model off and two or more layers, a layer density of 0
// or less stops the run (the start-up coefficients divide by it).
//
// Without dilution (layerflow_zonewind) every boundary group must have
// "IBCON_06" = 1: 2 stops with the message of an unset boundary, and
// "DEN_RATE" is never read.
//
// With checkUnreadHeatSeries (layerflow_zonewind, whose heat budget is the
// constants "QQS_SURF" .. "QSDP_SURF" whatever "QS_PARA" says), a file's
// "QS_PARA" = 1 with a series "TIME_Q_SURF" whose times ("LAY_NM03") do not
// cover the run from START_TIME to END_TIME stops the run with the messages
// of a series that is read; the constants are read either way.
struct DensityOptions {
    bool dilution = true;
    bool checkUnreadHeatSeries = false;
};

void READ_DENSITY_CONDITIONS(const Dimensions& d, ModelArrays& m, int fid, int& ier, GlobalConditions& gc,
                             const Constants& k, const DensityOptions& options = {});

} // namespace layerflow
