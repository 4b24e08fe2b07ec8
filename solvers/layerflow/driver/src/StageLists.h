#pragma once

// layerflow's four stage lists, each beside the routines of its stages:
// the start-up of the mesh and of the state (StartUpStages.cpp), the time
// step (StepStages.cpp) and the wet/dry and re-layering pass
// (PassStages.cpp). baseStages() (Stages.h) hands them out.

#include "layerflow/driver/Stages.h"

namespace layerflow {

StageList baseMeshStages();
StageList baseStateStages();
StageList baseStepStages();
StageList basePassStages();

} // namespace layerflow
