#pragma once

// The dimension counts of a run: the integer arguments that the main
// program hands to the run driver and from which every model array is
// sized. A count that belongs to a switched-off model is 1.

#include "layerflow/core/EddyMethods.h"
#include "layerflow/core/Switches.h"

#include <cstdint>

namespace layerflow {

struct Dimensions {
    std::int32_t NNODE = 0;         // mesh nodes
    std::int32_t NELEM = 0;         // triangles
    std::int32_t NLAYER = 0;        // layers, at most 100
    std::int32_t NBOUND = 0;        // "IPON_PARM" boundary groups
    std::int32_t NBND_NODE_MAX = 0; // largest node count of a boundary group
    std::int32_t NNODE_DEN = 1;     // NNODE with the density model on, else 1
    std::int32_t NELEM_DEN = 1;     // NELEM with the density model on, else 1
    std::int32_t NNODE_WQ = 1;      // NNODE with any water-quality model, else 1
    std::int32_t NELEM_WQ = 1;      // NELEM with any water-quality model, else 1
    std::int32_t NNODE_WQ6 = 1;     // NNODE with the simple ecosystem model, else 1
    std::int32_t NELEM_WQ6 = 1;     // NELEM with the simple ecosystem model, else 1
    std::int32_t NNODE_WQ10 = 1;    // NNODE with the detailed ecosystem model, else 1
    std::int32_t NELEM_WQ10 = 1;    // NELEM with the detailed ecosystem model, else 1
    std::int32_t NPHYTO = 1;        // phytoplankton groups (detailed model, at most 6)
    std::int32_t NZOO = 1;          // zooplankton groups (detailed model, at most 6)
    std::int32_t NNODE_SED = 1;     // NNODE with the sediment model, else 1
    std::int32_t NELEM_SED = 1;     // NELEM with the sediment model, else 1
    std::int32_t NELEM_EDDY = 1;    // NELEM with an eddy method that reads the friction terms, else 1
    std::int32_t NGRAIN_SED = 1;    // grain-size classes of the sediment model
    std::int32_t NBED_SED = 1;      // bed layers of the graded bed (15)
    std::int32_t NSECTION = 1;      // first size of the layer-level section tables
    std::int32_t NSECTION_PT = 1;   // second size of the layer-level section tables
    std::int32_t NINFLOW_PT = 1;    // inflow/outflow points, 1 when off
    std::int32_t NSERIES = 1;       // longest boundary or inflow series plus 1
    std::int32_t NTIDE_CONST = 1;   // largest TIDE_COUNT of a tide group, at least 1
    std::int32_t NODE_ELEM_W = 1;   // width of the per-node neighbour rings
    std::int32_t NODE_ADJ_W2 = 1;   // width of the two-step node neighbourhoods
    std::int32_t NODE_ADJ_W3 = 1;   // width of the triangles-at-node lists
    std::int32_t ELEM_ADJ_W1 = 1;   // width of the one-step triangle stencils
    std::int32_t ELEM_ADJ_W2 = 1;   // width of the two-step triangle stencils
    std::int32_t ELEM_ADJ_W3 = 1;   // width of the four-step triangle rings
    std::int32_t NHEAT_SERIES = 1;  // rows of the heat-budget series, 1 when unused
    std::int32_t NWIND_SERIES = 1;  // rows of the wind series, 1 when unused
};

// What the main program knows when it fills the model-switched counts.
struct SizingInputs : Switches<SizingInputs>, KeySwitches<SizingInputs> {
    std::int32_t NNODE = 0;
    std::int32_t NELEM = 0;
    std::int32_t NLAYER = 0;
    std::int32_t ICON[16] = {};        // ICON(1) .. ICON(16)
    std::int32_t MPN_COUNT = 1;        // key "MPN_COUNT"
    std::int32_t ZPN_COUNT = 1;        // key "ZPN_COUNT"
    std::int32_t NGRAIN_MAX = 1;       // largest grain-size list "IGS_CORD_EX"
    std::int32_t NINFLOW = 1;          // inflow/outflow points
    std::int32_t HEAT_SERIES_MODE = 0; // key "QS_PARA"
    std::int32_t T_Q_SURF_NUMBER = 1;  // rows of the heat-budget series
    std::int32_t T_WIND_NUMBER = 1;    // rows of the wind series
};

// Fills the model-switched counts of d from the switches:
// density ICON(6) = 1; water quality ICON(7) = 1, 2, 3 (6: ICON(7) = 2,
// 10: ICON(7) = 3, plankton groups capped at 6); sediment ICON(13) = 1,
// whatever water-quality model runs (15 bed layers); inflow points ICON(10) = 1; heat series
// ICON(6) = 1 and QS_PARA = 1; wind series ICON(14) = 2. The counts
// NBOUND, NBND_NODE_MAX, NSECTION, NSECTION_PT, NSERIES, NTIDE_CONST, NELEM_EDDY
// (which the run sets from its program's numbering of the eddy methods:
// eddyTermPositions) and the six
// table
// widths are left as they are (the sizes pass computes them).
void applySwitchCounts(Dimensions& d, const SizingInputs& in);

// NELEM_EDDY of a run: NELEM when its eddy method (ICON(9) in the
// program's numbering) computes the viscosity from "Parameter A", the
// friction terms FRIC_X/Y and the velocity ranges ELEM_URANGE/VRANGE, else 1.
std::int32_t eddyTermPositions(std::int32_t method, EddyMethods numbering, std::int32_t nelem);

} // namespace layerflow
