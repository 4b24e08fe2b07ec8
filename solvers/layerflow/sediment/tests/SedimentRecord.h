#pragma once

// A model record of the sediment routines' tests: nnode nodes (all
// sediment nodes), ngrain classes, 15 bed layers, one flow layer, with its
// conditions and constants (S_S = 1.65, GRAVITY = 9.8 single).

#include "layerflow/core/Conditions.h"
#include "layerflow/core/Constants.h"
#include "layerflow/core/Dimensions.h"
#include "layerflow/core/ModelArrays.h"

#include <memory>

namespace sedtest {

struct Record {
    layerflow::Dimensions d;
    std::unique_ptr<layerflow::ModelArrays> arrays = std::make_unique<layerflow::ModelArrays>();
    layerflow::ModelArrays& m = *arrays;
    layerflow::GlobalConditions gc;
    layerflow::Constants c;

    Record(int nnode, int ngrain, int nelem = 1)
    {
        layerflow::setConstantsBlock(c);
        d.NNODE = d.NNODE_SED = nnode;
        d.NELEM = d.NELEM_SED = nelem;
        d.NLAYER = 1;
        d.NBOUND = 1;
        d.NBND_NODE_MAX = 1;
        d.NGRAIN_SED = ngrain;
        d.NBED_SED = 15;
        gc.NNODE = nnode;
        gc.NELEM = nelem;
        gc.NLAYER = 1;
        gc.NGRAIN = ngrain;
        gc.S_S = 1.65;
        gc.GRAVITY = layerflow::widen(9.8f);
        gc.DDM = 0.25;
        gc.icon(13) = 1;
        layerflow::allocateModelArrays(m, d, false);
    }
};

} // namespace sedtest
