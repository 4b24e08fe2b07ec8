#pragma once

// Collapse of over-steep bed at a bed step (IBK_00 = 1). A node collapses
// towards its steepest lower ring neighbour, the toe, when that slope is
// steeper than the node's repose angle (BED_ANGLE, radians) and the flow
// moves sediment at the toe (COLLAPSE_TAU above TAUSTAR_CM there). The
// material is spread over the toe and the toe's neighbours that lie low
// enough, in the mix of the collapsing bed; volumes are plan area
// (COLLAPSE_AREA) times thickness, so the volume taken equals the volume
// spread, class by class. Both operations find their collapses from the
// bed on entry and move the material in one pass.

#include "layerflow/core/Conditions.h"
#include "layerflow/core/Constants.h"
#include "layerflow/core/Dimensions.h"
#include "layerflow/core/ModelArrays.h"
#include "layerflow/mesh/Grid.h"

#include <solver/FArray.h>

#include <cstdint>

namespace layerflow {

// What the collapse of a bed step works on: per node the plan area and the
// dimensionless shear of the collapse test (set by the step), per node and
// class the wet collapse's bed change DZ_COLL, and the accumulators.
struct CollapseFields {
    solver::FArray<double, 1> COLLAPSE_AREA, COLLAPSE_TAU;
    solver::FArray<double, 2> DZ_COLL;
    solver::FArray<double, 2> LOWER, GAIN, DZC; // work, node x class
    solver::FArray<double, 1> DZN, TOT;         // work, per node
    solver::FArray<std::int32_t, 1> RECV;       // work, per node

    void allocate(const Dimensions& d);
};

// COLLAPSE_AREA(i) = one third of the area of every triangle that has i as
// a corner, active or not (nodes 1 .. NNODE_SED).
void collapseAreas(const Grid& grid, const ModelArrays& m, CollapseFields& f);

// WET_SLOPE_COLLAPSE: slopes between wet nodes; DZ_COLL per node and class
// (negative where a node collapses, positive where material lands). The
// lowering is at most 0.9 of the exchange layer (one class: of the
// erodible thickness) and never below GRAIN_STORE per class; what each
// class actually lost is spread. BED_ELEV is not changed.
void WET_SLOPE_COLLAPSE(const Dimensions& d, ModelArrays& m, CollapseFields& f, const GlobalConditions& gc,
                        const Constants& c);

// BANK_SLOPE_COLLAPSE: dry bank nodes (that have been wet at a bed step)
// next to wet toes; updates the bed layers of donors and receivers,
// BED_CHANGE and BED_ELEV. A lowering of HSURF_MIN or less is ignored; a
// donor with nothing to remove, or without receiving area, is skipped.
void BANK_SLOPE_COLLAPSE(const Dimensions& d, ModelArrays& m, CollapseFields& f, const GlobalConditions& gc,
                         const Constants& c);

} // namespace layerflow
