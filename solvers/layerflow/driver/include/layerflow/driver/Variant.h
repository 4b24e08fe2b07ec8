#pragma once

// What makes layerflow_zonewind and layerflow_eddy4 differ from layerflow.
//
// A routine that differs by a few lines takes an option argument (as
// ELEMENT_AREAS_GRADIENTS takes its ExtentOutput). A stage of the start-up,
// the time step or the re-layering pass that differs as a whole, or sits
// elsewhere, is an edit of the base stage lists (`stages`); the readers,
// the echo and the run files take the options and hooks of this record. An
// empty record is layerflow itself.

#include "layerflow/core/Conditions.h"
#include "layerflow/core/Constants.h"
#include "layerflow/core/Dimensions.h"
#include "layerflow/core/EddyMethods.h"
#include "layerflow/core/ModelArrays.h"
#include "layerflow/driver/Stages.h"
#include "layerflow/core/PlanktonCod.h"
#include "layerflow/input/DensityConditions.h"
#include "layerflow/input/HydraulicConditions.h"
#include "layerflow/input/WaterQualityInitial.h"
#include "layerflow/input/WaterQualityKinetics.h"
#include "layerflow/mesh/Geometry.h"
#include "layerflow/output/Echo.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace layerflow {

struct RunInput;
struct Run;

// A test hook of RUN_SOLVER, not a key of the calculation file: the main
// program always stores 0 in the sediment switches ICON(12) and ICON(13);
// with `bed` set the run switches the sediment model on (and, with
// `suspended`, its suspended load) before its arrays are sized, with room
// for `grainClasses` grain classes, so that the sediment stages run.
struct SedimentTest {
    bool bed = false;
    bool suspended = false;
    std::int32_t grainClasses = 1;
};

struct Variant {
    // The field rows of the model record and the program's own arrays,
    // sized, allocated and released with it.
    ArrayOptions arrays;
    // What ELEMENT_AREAS_GRADIENTS stores beside the element spans, and
    // where it writes the squares of SpanAndSquare.
    ExtentOutput extentOutput = ExtentOutput::Doubled;
    ExtentSquares extentSquares;
    // The numbering of the eddy-viscosity methods (ICON(9)) in the
    // hydraulic reader's coefficient tables and the echo's method line.
    EddyMethods eddyMethods = EddyMethods::Three;

    // Adds the program's options and stages to those of the hydraulic
    // reader (HydraulicStages); its stages read the run's conditions.
    std::function<void(RunInput&, ModelArrays&, const GlobalConditions&, HydraulicStages&)> hydraulicStages;
    // The options of the density reader.
    DensityOptions density;
    // The options of the water-quality initial-value and kinetics readers.
    WqInitialOptions wqInitial;
    WqKineticsOptions wqKinetics;
    // The options of the start-up echo (echoRunConditions).
    EchoOptions echo;
    // The plankton COD of the detailed model in the results and listings:
    // the group concentrations multiplied (layerflow) or divided
    // (layerflow_zonewind) by their COD ratios.
    PlanktonCod planktonCod = PlanktonCod::Multiply;
    // Runs at the end of the start-up, after the condition readers.
    std::function<void(RunInput&, ModelArrays&, const GlobalConditions&, const Constants&)> endOfStartUp;

    // Switches the sediment model on in tests (SedimentTest).
    SedimentTest sedimentTest;
    // A test hook, not a key of the calculation file: the host's side of a
    // run in the tests (a stop request, a look at the state), called with
    // the run at the end of the start-up and after every step.
    std::function<void(const Run&)> afterStep;

    // The program's edits of the base stage lists (Stages.h): the start-up,
    // the time step and the re-layering pass of layerflow with the stages
    // the program replaces, inserts, removes or moves.
    std::function<void(RunStages&)> stages;
    // Whether a run starting at 0 s from a restart file (outside the
    // one-layer start) checks the file's time (layerflow) or takes a file
    // of any time (layerflow_zonewind).
    bool timeCheckAtZero = true;
    // The plot record of a plot step (base: writePlotRecord, RunFiles.h).
    std::function<void(Run&)> writePlotRecord;
    // The program's own arrays (of arrays.own) that a step reads from the
    // step before: the restart file's run state carries them after
    // layerflow's, by name (RunFiles.h: restartOutput).
    std::vector<std::string> runState;
};

} // namespace layerflow
