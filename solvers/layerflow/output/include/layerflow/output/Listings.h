#pragma once

// The print-file listings of a print time: the hydraulic tables (with the
// COD column under the single-substance model), the simple and detailed
// water-quality tables and the bedload table. Records are written in the
// print file's fixed layouts as CP932 bytes to the print channel; the time
// and clock records of the hydraulic listings also go to standard output.

#include "layerflow/core/Conditions.h"
#include "layerflow/core/Constants.h"
#include "layerflow/core/Dimensions.h"
#include "layerflow/core/ModelArrays.h"
#include "layerflow/core/PlanktonCod.h"

#include <solver/FArray.h>
#include <solver/Format.h>

#include <cstdint>
#include <functional>
#include <string>

namespace layerflow {

// PRINT_HYDRAULICS: the surface-layer table (a data line where
// LAYER_MASK(j, 1) = 1) and the tables of layers 2..NLAYER (a blank line
// where NODE_NLAYER(j) < k), with density columns when ICON(6) = 1. The time
// loop passes ACTIVE_LAYER as the mask, the restart listing WET_LAYER.
void PRINT_HYDRAULICS(const Dimensions& d, const ModelArrays& m, const solver::FArray<std::int32_t, 2>& LAYER_MASK,
                      const GlobalConditions& gc);

// PRINT_HYDRAULICS_COD: the hydraulic tables with the COD column, the
// surface thickness smoothed over the active neighbours (NODE_NNBR,
// NODE_NBRS) and bounded below by HMIN.
void PRINT_HYDRAULICS_COD(const Dimensions& d, const ModelArrays& m, const GlobalConditions& gc, const Constants& c);

// PRINT_WQ_SIMPLE: COD, total, inorganic and organic phosphorus and
// nitrogen, and dissolved oxygen of the simple ecosystem model per layer.
void PRINT_WQ_SIMPLE(const Dimensions& d, const ModelArrays& m, const GlobalConditions& gc);

// PRINT_WQ_DETAILED: per layer the phytoplankton and zooplankton groups and
// the constituents of the detailed model with its COD, total P and total N;
// the plankton COD by planktonCod of `form` (layerflow multiplies by the
// COD ratios, layerflow_zonewind divides).
void PRINT_WQ_DETAILED(const Dimensions& d, const ModelArrays& m, const GlobalConditions& gc,
                       PlanktonCod form = PlanktonCod::Multiply);

// PRINT_BEDLOAD: the bedload table, the grain-size composition of the
// three bed layers (NGRAIN >= 2) and, with ICON(12) = 1, the suspended
// concentration per layer. A node without layers prints 0 as its
// suspended load.
void PRINT_BEDLOAD(const Dimensions& d, const ModelArrays& m, const GlobalConditions& gc);

// Writes one record with `layout` and `values` to the print channel; the
// layout is a text that lives as long as the program (a literal).
void writePrintRecord(const char* layout, const solver::FormatValues& values = {});

// The wall-clock time of the clock record, eight characters (hh:mm:ss);
// a function set here replaces the system clock (nullptr restores it).
void setListingClock(std::function<std::string()> clock);

// Sees every record the listings write, with its layout and values, before
// it is written (nullptr: none).
using ListingTap = std::function<void(const std::string& layout, const solver::FormatValues& values)>;
void setListingTap(ListingTap tap);

} // namespace layerflow
