#pragma once

// The sizes pass: what fixes the extents of the model arrays, read before
// any of them exists.

#include "layerflow/core/Conditions.h"

#include <cstdint>

namespace layerflow {

// Results 6 .. 16 of the sizes pass.
struct ConditionSizes {
    std::int32_t BND_NODE_MAX = 0;     // largest node count of a boundary group, 0 with none
    std::int32_t NINFLOW_MAX = 0;      // nodes of the active inflow/outflow groups
    std::int32_t SERIES_LONGEST = 1;   // longest series (at least 1), water-quality loads included; NSERIES is this + 1
    std::int32_t TIDE_LONGEST = 1;     // largest "TIDE_COUNT" of a tide group (at least 1); NTIDE_CONST
    std::int32_t NAREA = 1;            // survey items, or variable-interface areas when more
    std::int32_t MAXROW = 1;           // largest section count of a survey file or an area
    std::int32_t RING_WIDTH = 1;       // 1 + largest |A(n)|: neighbour nodes plus 2
    std::int32_t NBR2_WIDTH = 1;       // largest two-step node set |B(n)|
    std::int32_t NODE_ELEMS_WIDTH = 1; // most triangles at a node
    std::int32_t STENCIL1_WIDTH = 1;   // largest node patch of a triangle and its first ring
    std::int32_t STENCIL2_WIDTH = 1;   // largest node patch over two rings
    std::int32_t RING4_WIDTH = 1;      // largest four-step triangle ring
};

// The six neighbourhood widths of a mesh (part of the sizes pass); node
// numbers must lie in 1 .. nnode. Counted without fixed tables, so any mesh
// fits.
void meshNeighbourhoodWidths(const std::int32_t* ELEM_N1, const std::int32_t* ELEM_N2, const std::int32_t* ELEM_N3,
                             std::int32_t nelem, std::int32_t nnode, ConditionSizes& sizes);

// READ_CONDITION_SIZES: sets NBOUND, SURVEY_MODE, LAYER_MODE and
// NLEVEL_GROUP of the global conditions gc and returns the extents. The
// triangle node lists are 0-based arrays of 1-based node numbers. nphyto and
// nzoo are the capped plankton group counts. Bad series sizes, a missing
// survey file and a zero-node boundary group stop the run.
ConditionSizes READ_CONDITION_SIZES(const std::int32_t* ELEM_N1, const std::int32_t* ELEM_N2,
                                    const std::int32_t* ELEM_N3, std::int32_t NELEM, std::int32_t NNODE,
                                    std::int32_t nphyto, std::int32_t nzoo, int fid, int& ier, GlobalConditions& gc);

} // namespace layerflow
