#pragma once

// The layered state of the water column and the per-layer triangle list:
// the split of the initial depth into layers, the surface-layer refresh of
// the list, and the rebuild of every layer after a re-layering.
//
// The list: ELEM_LIST is a permutation of all triangles, those with the
// most layers first (ascending number within one count), the inactive ones
// last; the triangles active in layer k are positions 1..LAYER_NELEM(k).
// A triangle is active in layer k when its three corners are wet in k and
// none is a pinch node of k (a wet node whose wet ring neighbours form two
// or more separate runs of at least two).

#include "layerflow/core/Conditions.h"
#include "layerflow/core/Constants.h"
#include "layerflow/core/ModelArrays.h"
#include "layerflow/mesh/Grid.h"

namespace layerflow {

// The records of the failed list checks of SETLY1 and SETLY2 (written to
// the console before the run stops).
enum class ListCheckRecords {
    // layerflow: "SETLY1", the layer-1 count, the positions filled and the
    // triangle count, then the stop text " DO NOT CONVERGE !! ";
    // "IEL1(L) .NE. IEL0(L)" with the layer and the two counts.
    Base,
    // layerflow_zonewind: "SETLY1", the positions filled and the triangle
    // count, no stop text; " IEL1(L) .NE. IEL0(L)" (leading blank).
    Zonewind,
};

// INIT_LAYER_LEVELS: splits DEPTH_INIT over the layers by LAY_DEP and sets
// LAYER_THICK, H_SURF, Z_BOT, REF_LEVEL, LEVEL_RISE, COLUMN_HEIGHT,
// LAYER_BOT_DEPTH, WET_LAYER, NODE_NLAYER, LAYER_BOT_NNODE/NODES, the
// triangle list (ELEM_LIST, ELEM_LIST_NODES, ACTIVE_ELEM_NLAYER,
// LAYER_NELEM), ACTIVE_LAYER, BND_AREA_PREV/NEXT and REF_SLOPE_X/Y, and
// gc.LAYER_REF = 0.2 * LAY_DEP(1).
void INIT_LAYER_LEVELS(const Grid& grid, ModelArrays& m, GlobalConditions& gc, const Constants& c);

// SETLY1: keeps positions 1..LAYER_NELEM(2) of the list (all of it when
// NLAYER = 1 keeps none), chooses the triangles active in layer 1 alone
// again from WET_LAYER(:,1), appends the inactive rest and rebuilds
// ACTIVE_LAYER(:,1) and LAYER_NELEM(1). A list that is not a permutation of
// the triangles stops the run.
void SETLY1(const Grid& grid, ModelArrays& m, const GlobalConditions& gc,
            ListCheckRecords records = ListCheckRecords::Base);

// SETLY2: installs the pending layering (REMAP_THICK, REMAP_NLAYER) and
// rebuilds the levels, WET_LAYER(:, 2..), the bottom-layer node lists, the
// whole triangle list, ACTIVE_LAYER and the boundary face areas; the
// velocity of a bottom layer left without triangles moves one layer up.
void SETLY2(const Grid& grid, ModelArrays& m, const GlobalConditions& gc, const Constants& c,
            ListCheckRecords records = ListCheckRecords::Base);

// The check of one layer's new triangle list (the `count` triangles of
// elems[0..count - 1]): when it names a triangle twice, the run stops with
// the record of the layer, the count and the number of distinct triangles.
// `flags` holds a 0 for every triangle and is left so.
void checkLayerListDistinct(const std::int32_t* elems, std::int32_t count, std::int32_t layer,
                            solver::FArray<std::int32_t, 1>& flags, ListCheckRecords records);

// Number of runs of at least two consecutive wet ring neighbours of node n
// in layer k (the padded ends count as dry at a boundary node); two or more
// make n a pinch node.
int wetRunCount(const ModelArrays& m, std::int32_t n, std::int32_t k);

} // namespace layerflow
