#pragma once

// What makes layerflow_zonewind and layerflow_eddy4 differ from layerflow.
//
// A routine that differs by a few lines takes an option argument (as
// ELEMENT_AREAS_GRADIENTS takes its ExtentOutput). A routine that differs
// as a whole is a hook of this record: each program's main.cpp fills the
// hooks of the routines it replaces and hands the record to RUN_SOLVER; an
// empty hook runs the base routine.

#include "layerflow/core/Constants.h"
#include "layerflow/core/Dimensions.h"
#include "layerflow/core/ModelArrays.h"
#include "layerflow/input/HydraulicConditions.h"
#include "layerflow/mesh/Geometry.h"

#include <functional>

namespace layerflow {

struct Variant {
    // What ELEMENT_AREAS_GRADIENTS stores beside the element spans.
    ExtentOutput extentOutput = ExtentOutput::Doubled;

    // Fills the constants block (base: setConstantsBlock).
    std::function<void(Constants&)> setConstants;
    // Reads the hydraulic conditions (base: READ_HYDRAULIC_CONDITIONS).
    std::function<void(const Dimensions&, ModelArrays&, int fid, int& ier, const HydraulicStages&)>
        readHydraulicConditions;
    // Reads the density conditions (base: READ_DENSITY_CONDITIONS).
    std::function<void(const Dimensions&, ModelArrays&, int fid, int& ier)> readDensityConditions;
};

} // namespace layerflow
